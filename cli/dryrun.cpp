#include "cli/dryrun.h"

#include "cli/batchconverter.h"
#include "cli/consoledesktop.h"
#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/conversionrun.h"
#include "cli/reportlines.h"
#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversioncommand.h"
#include "engine/conversionengine.h"
#include "engine/outputpath.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace {
constexpr int Success = 0;
constexpr int FailedExit = 1;

// A word for a POSIX shell: as it is when no shell gives any of its characters a
// meaning, else in single quotes, where only a single quote needs care ('\'').
QString shellWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Empty when a word holds a line break: quoted or not, it would split the command
// in two for a runner that reads one command a line.
QString shellLine(const ConversionCommand &command)
{
    QStringList words{shellWord(command.program)};
    for (const QString &argument : command.arguments)
        words << shellWord(argument);
    for (const QString &word : std::as_const(words)) {
        if (word.contains(QLatin1Char('\n')) || word.contains(QLatin1Char('\r')))
            return {};
    }
    return words.join(QLatin1Char(' '));
}
}

int RunDryRun(const ConversionRequest &request)
{
    if (!PrepareRun(request))
        return UnusableOutputFolderExit;

    ConsoleDesktop desktop;
    ConversionEngine engine(desktop);
    BatchConverter batch(engine, desktop, request);
    // Folders are walked on the event loop; nothing else runs in this one.
    QEventLoop adding;
    QObject::connect(&batch, &BatchConverter::sourcesAdded, &adding, &QEventLoop::quit);
    QTimer::singleShot(0, &batch, &BatchConverter::addSources);
    adding.exec();
    if (batch.files().empty()) {
        desktop.showMessage(NothingFoundMessage());
        return FailedExit;
    }

    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(request.profileID))];
    const QString params = profile.paramsText();
    const QString extension = profile.extensionText();
    // The commands may all run at once, so a name that one line writes is taken for the next.
    QSet<QString> outputs;
    int status = Success;
    for (const BatchFile &file : batch.files()) {
        if (file.left == BatchFile::Left::Skipped) {
            status = FailedExit; // AddVideo has said why
            continue;
        }
        const QString output = OutputPath::freePath(
            request.outputFolder, file.sourcePath, extension, nullptr,
            [&outputs](const QString &path) { return OutputPath::fileExists(path) || outputs.contains(path); });
        const QString line = shellLine(ConversionCommand::build(
            EncoderPath(), QFileInfo(file.sourcePath).absoluteFilePath(), params, output));
        if (line.isEmpty()) {
            desktop.showMessage(QStringLiteral("Left out, as a line break in a name cannot stand on one "
                                               "command line: %1")
                                    .arg(PrintableText(file.sourcePath)));
            status = FailedExit;
            continue;
        }
        outputs.insert(output);
        if (!WriteToStdout((line + QLatin1Char('\n')).toUtf8())) {
            WriteToStderr(QStringLiteral("orvanta-convert: could not write the output.\n"));
            return FailedExit;
        }
    }
    return status;
}

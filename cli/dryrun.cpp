#include "cli/dryrun.h"

#include "cli/batchconverter.h"
#include "cli/consoledesktop.h"
#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/conversionrun.h"
#include "cli/reportlines.h"
#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversionengine.h"
#include "engine/outputreservations.h"
#include "engine/preparedconversion.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int Success = 0;
constexpr int FailedExit = 1;

// A word for a POSIX shell, in the bytes the system names the file with (a name
// that is not UTF-8 keeps its own bytes): as it is when no shell gives any of its
// characters a meaning, else in single quotes, where only a single quote needs
// care ('\'').
QByteArray shellWord(const QString &word)
{
    const QByteArray bytes = SystemFileName::toBytes(word);
    static const QByteArray plainBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@%+:,./-");
    const bool plain = !bytes.isEmpty()
                       && std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return plainBytes.contains(byte); });
    if (plain)
        return bytes;
    QByteArray quoted = bytes;
    quoted.replace('\'', QByteArrayLiteral("'\\''"));
    return '\'' + quoted + '\'';
}

// The line fills the empty placeholder that reserves its output and never
// overwrites a file with content, nor writes through a link or into a device or
// a pipe put at the name: the encoder's -y opens whatever stands there, so the
// line first tests that the name is still an empty regular file of its own.
// Empty when a word holds a line break: quoted or not, it would split the
// command in two for a runner that reads one command a line.
QByteArray shellLine(const ConversionCommand &command, const QString &output)
{
    const QByteArray target = shellWord(output);
    QList<QByteArray> words{"test", "-f", target, "&&", "test", "!", "-L", target, "&&", "test", "!", "-s", target,
                            "&&", shellWord(command.program)};
    for (const QString &argument : command.arguments)
        words << shellWord(argument);
    for (const QByteArray &word : std::as_const(words)) {
        if (word.contains('\n') || word.contains('\r'))
            return {};
    }
    return words.join(' ');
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
    // The names are reserved as a conversion reserves them, with an empty file
    // each, and kept for the lines to fill: the lines may all run at once, and
    // another dry run or a conversion into the same folder finds them taken.
    OutputReservations reservations;
    int status = Success;
    for (const BatchFile &file : batch.files()) {
        if (file.left == BatchFile::Left::Skipped) {
            status = FailedExit; // AddVideo has said why
            continue;
        }
        // The line writes the output's own name: whoever runs the lines checks them.
        const PreparedConversion prepared = PreparedConversion::prepare(
            reservations, profile,
            file.outputSubfolder.isEmpty() ? request.outputFolder
                                           : QDir(request.outputFolder).filePath(file.outputSubfolder),
            file.sourcePath, OutputReservations::Writes::ToReservedName);
        const OutputReservations::Reservation &reservation = prepared.output;
        if (reservation.path.isEmpty()) {
            desktop.showMessage(PrintableText(SystemFileName::forDisplay(reservation.error)));
            status = FailedExit;
            continue;
        }
        const QByteArray line = shellLine(prepared.command, reservation.path);
        if (line.isEmpty()) {
            reservations.release(reservation.path, OutputReservations::Fate::Discard);
            desktop.showMessage(QStringLiteral("Left out, as a line break in a name cannot stand on one "
                                               "command line: %1")
                                    .arg(PrintableText(file.sourcePath)));
            status = FailedExit;
            continue;
        }
        if (!WriteToStdout(line + '\n')) {
            WriteToStderr(QStringLiteral("orvanta-convert: could not write the output.\n"));
            return FailedExit;
        }
    }
    if (batch.foldersSkipped() > 0)
        status = FailedExit;
    return status;
}

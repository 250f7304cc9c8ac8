#include "cli/dryrun.h"

#include "cli/batchconverter.h"
#include "cli/consoledesktop.h"
#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/conversionrun.h"
#include "cli/dryrunrecord.h"
#include "cli/reportlines.h"
#include "cli/shellword.h"
#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversionengine.h"
#include "engine/outputreservations.h"
#include "engine/preparedconversion.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
constexpr int Success = 0;
constexpr int FailedExit = 1;

// A line for a POSIX shell that is safe to run anywhere, again and again, by any
// runner (one shell for all lines, sh -c, a job array's "sed | sh", a while-read
// loop). Laid out, it reads:
//
//   ( o=OUT; i=INODE
//     if OUT is a regular file with content: print "already done: OUT"; exit 0
//     OUT must be the empty placeholder of inode i, else refuse (exit 1)
//     t=$(mktemp -d DIR/.orvanta-partial-XXXXXX)      private, mode 0700
//     trap: remove $t at every end; a signal ends the line with 128 + its number
//     (SIGPIPE too: the shell tells of a killed encoder on a stderr whose reader
//     may be gone, and would die of it without removing $t)
//     ENCODER -nostdin ARGS... "$t"/NAME </dev/null || exit
//     OUT still the placeholder of inode i: mv -fT "$t"/NAME OUT, else refuse )
//
// The encoder writes only in the private folder, where nobody can plant a link
// or a device, and the output takes its name by a rename, which replaces the name
// itself and never writes through what stands there, and only once the encoder
// ended well: a stopped encoder (which may close a short file that plays) leaves
// nothing under the name. -nostdin and </dev/null keep the encoder off the lines
// a runner feeds through the standard input. The subshell keeps the exits to the
// line. Empty when a word holds a line break: quoted or not, it would split the
// command in two for a runner that reads one command a line.
QByteArray shellLine(const ConversionCommand &command, const QString &output, quint64 inode)
{
    const QFileInfo info(output);
    const QByteArray name = ShellWord(info.fileName());
    const QByteArray written = "\"$t\"/" + name;
    const QByteArray isPlaceholder = "test -f \"$o\" && test ! -L \"$o\" && test ! -s \"$o\" && "
                                     "test \"$(ls -di -- \"$o\" | awk '{print $1; exit}')\" = \"$i\"";
    QList<QByteArray> words{ShellWord(command.program), "-nostdin"};
    for (const QString &argument : command.arguments.mid(0, command.arguments.size() - 1))
        words << ShellWord(argument);
    words << written;
    QByteArray line = "(o=" + ShellWord(output) + "; i=" + QByteArray::number(inode)
                      + "; if test -f \"$o\" && test ! -L \"$o\" && test -s \"$o\"; then printf 'already done: "
                        "%s\\n' \"$o\"; exit 0; fi; "
                      + isPlaceholder
                      + " || { printf 'not converted: %s is not its empty placeholder\\n' \"$o\" >&2; exit 1; }; "
                        "t=$(mktemp -d "
                      + ShellWord(info.path() + QStringLiteral("/.orvanta-partial-XXXXXX"))
                      + ") || exit 1; trap 'rm -rf \"$t\"' EXIT; trap 'exit 129' HUP; trap 'exit 130' INT; "
                        "trap 'exit 141' PIPE; trap 'exit 143' TERM; "
                      + words.join(' ') + " </dev/null || exit; test -s " + written + " && " + isPlaceholder
                      + " && mv -fT " + written
                      + " \"$o\" || { printf 'not converted: %s is no longer its empty placeholder\\n' \"$o\" >&2; "
                        "exit 1; })";
    if (line.contains('\n') || line.contains('\r'))
        return {};
    return line;
}
}

int RunDryRun(const ConversionRequest &request)
{
    if (!PrepareRun(request))
        return UnusableOutputFolderExit;

    ConsoleDesktop desktop;
    ConversionEngine engine(desktop);
    BatchConverter batch(engine, desktop, request);
    batch.addSourcesAndWait();
    if (batch.files().empty()) {
        desktop.showMessage(NothingFoundMessage());
        return FailedExit;
    }

    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(request.profileID))];
    // The names are reserved as a conversion reserves them, with an empty file
    // each, and kept for the lines to fill: the lines may all run at once, and
    // another dry run or a conversion into the same folder finds them taken.
    OutputReservations reservations;
    DryRunRecord record;
    QString recordError;
    if (!record.open(request.outputFolder, &recordError)) {
        WriteToStderr(QStringLiteral("orvanta-convert: cannot write into the output folder %1: %2.\n")
                          .arg(PrintableText(SystemFileName::forDisplay(request.outputFolder)), recordError));
        return UnusableOutputFolderExit;
    }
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
        const std::optional<PartialFolder::FileId> placeholder = PartialFolder::idOf(reservation.path);
        const QByteArray line =
            placeholder ? shellLine(prepared.command, reservation.path, quint64(placeholder->inode)) : QByteArray();
        if (line.isEmpty()) {
            reservations.release(reservation.path, OutputReservations::Fate::Discard);
            desktop.showMessage(QStringLiteral("Left out, as a line break in a name cannot stand on one "
                                               "command line: %1")
                                    .arg(PrintableText(file.sourcePath)));
            status = FailedExit;
            continue;
        }
        // Recorded before its line is out, so that --release finds every placeholder made.
        record.add(reservation.path);
        if (!WriteToStdout(line + '\n')) {
            WriteToStderr(QStringLiteral("orvanta-convert: could not write the output.\n"));
            return FailedExit;
        }
    }
    if (batch.foldersSkipped() > 0)
        status = FailedExit;
    return status;
}

/*
 * Turns the command line into one action and its exit status. main parses the arguments, then
 * tries the listings, then the commands on an existing plan, and only then resolves a conversion
 * request, which becomes a new plan, a dry run or a conversion. The first step that applies
 * returns, so the order decides which option wins.
 */
#include "cli/cataloguelisting.h"
#include "cli/commandline.h"
#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/conversionrun.h"
#include "cli/dryrun.h"
#include "cli/placeholderrelease.h"
#include "cli/plannedrun.h"
#include "cli/planning.h"
#include "shell/buildsettings.h"
#include "shell/systemfilename.h"

#include <QCoreApplication>
#include <QDir>

namespace {
enum ExitCode {
    Success = 0,
    WriteFailed = 1,
    UsageError = 2
};

// Returns the usage status itself, so that a caller can report and leave in one statement.
int Fail(const QString &message)
{
    WriteToStderr(QStringLiteral("orvanta-convert: %1\nTry 'orvanta-convert --help'.\n").arg(message));
    return UsageError;
}

// Help wins over the version, and both win over the listings. The two listings can be asked for
// together and then come out in one write, formats first.
int PrintListings(const CommandLine &commandLine)
{
    QByteArray output;
    if (commandLine.helpRequested())
        output = commandLine.helpText().toUtf8();
    else if (commandLine.versionRequested())
        output = QStringLiteral("orvanta-convert %1\n").arg(ProgramVersion).toUtf8();
    else {
        if (commandLine.listFormatsRequested())
            output += FormatListing();
        if (commandLine.listProfilesRequested())
            output += ProfileListing();
    }

    if (!WriteToStdout(output)) {
        WriteToStderr(QStringLiteral("orvanta-convert: could not write the output.\n"));
        return WriteFailed;
    }
    return Success;
}

// The commands on a plan that exists; -1 when none is asked for.
int RunPlanAction(const CommandLine &commandLine)
{
    // Each option counts 0 or 1: --run with --status makes 2 and is refused. --plan and --dry-run
    // are counted here only to exclude the others; main carries them out later.
    const int asked = int(commandLine.runGiven()) + int(commandLine.statusGiven()) + int(commandLine.sbatchGiven())
                      + int(commandLine.parallelLinesGiven()) + int(commandLine.releaseGiven())
                      + int(commandLine.planGiven()) + int(commandLine.dryRunRequested());
    if (asked > 1)
        return Fail(QStringLiteral("Choose one of --plan, --run, --status, --sbatch, --parallel-lines, --release "
                                   "and --dry-run."));
    // An option of one command given to another would be passed over without a word.
    const bool taskOptions =
        commandLine.taskGiven() || commandLine.tasksGiven() || commandLine.taskFromEnvRequested();
    // This also catches an option given with no command at all: --pending alone stops here instead
    // of falling through to a conversion.
    if ((taskOptions && !commandLine.runGiven())
        || (commandLine.taskStrideGiven() && !commandLine.runGiven() && !commandLine.sbatchGiven())
        || (commandLine.pendingRequested() && !commandLine.statusGiven())
        || (commandLine.throttleGiven() && !commandLine.sbatchGiven())
        || (commandLine.toolGiven() && !commandLine.sbatchGiven() && !commandLine.parallelLinesGiven()))
        return Fail(QStringLiteral("--task, --tasks and --task-from-env go with --run, --task-stride with --run or "
                                   "--sbatch, --pending with --status, --throttle with --sbatch, --tool with "
                                   "--sbatch or --parallel-lines."));
    const QString current = QDir::currentPath();
    if (commandLine.runGiven())
        return RunPlannedTasks(commandLine, current);
    if (commandLine.statusGiven())
        return PrintPlanStatus(commandLine, current);
    if (commandLine.sbatchGiven())
        return PrintJobScript(commandLine, current);
    if (commandLine.parallelLinesGiven())
        return PrintParallelLines(commandLine, current);
    if (commandLine.releaseGiven())
        return ReleasePlaceholders(commandLine, current);
    // No exit status is negative, so main can tell "nothing asked for" from Success, which is 0,
    // and goes on to the conversion request.
    return -1;
}
}

int main(int argc, char *argv[])
{
    // Comes before the loop over argv: Qt takes argc by reference and may remove arguments it
    // recognizes itself.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanta-convert"));
    QCoreApplication::setApplicationVersion(ProgramVersion);

    // File names are taken as the system's bytes: QCoreApplication::arguments()
    // would turn a name that is not UTF-8 into one that names no file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << SystemFileName::fromBytes(QByteArray(argv[i]));
    CommandLine commandLine;
    if (!commandLine.parse(arguments))
        return Fail(commandLine.errorText());
    if (commandLine.anyActionRequested())
        return PrintListings(commandLine);
    // The first argument is the program's own name, so a size of 1 means that nothing was given.
    if (arguments.size() == 1)
        return Fail(QStringLiteral("Nothing to do."));
    if (const int status = RunPlanAction(commandLine); status >= 0)
        return status;

    QString error;
    const std::optional<ConversionRequest> request = ResolveRequest(commandLine, QDir::currentPath(), &error);
    if (!request)
        return Fail(error);
    // A plan is made only from a request that has passed its checks. The name is taken from the
    // current folder: night.plan given in /data becomes /data/night.plan. An empty name would
    // resolve to the folder itself, so it is refused first.
    if (commandLine.planGiven()) {
        if (commandLine.plan().isEmpty())
            return Fail(QStringLiteral("--plan needs a file name."));
        return MakePlan(*request, QDir::cleanPath(QDir::current().absoluteFilePath(commandLine.plan())));
    }
    return request->dryRun ? RunDryRun(*request) : RunConversion(*request);
}

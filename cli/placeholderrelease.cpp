/*
 * Gives up output names that empty files hold. A path that is a folder goes to DryRunRecord in one
 * call; any other path is read as a plan, whose tasks are handled one at a time. A task still to
 * do passes through its lock, a test of its output, the removal of the empty file and the record
 * of its new state. The plan's marker goes last, once no task is left to run.
 */
#include "cli/placeholderrelease.h"

#include "cli/commandline.h"
#include "cli/consoleoutput.h"
#include "cli/dryrunrecord.h"
#include "cli/planning.h"
#include "cli/reportlines.h"
#include "cli/taskplan.h"
#include "cli/taskstates.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The empty file that reserved a task's name, when it still is one of ours.
bool removeEmptyFileOfOurs(const QString &path)
{
    struct stat info
    {
    };
    const QByteArray bytes = SystemFileName::toBytes(path);
    // lstat judges the name itself, so a link is not followed and fails the regular-file test. A
    // file with even one byte, or with another owner, stays.
    return ::lstat(bytes.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0
           && info.st_uid == ::geteuid() && ::unlink(bytes.constData()) == 0;
}
}

int ReleasePlaceholders(const CommandLine &commandLine, const QString &currentFolder)
{
    const QString given = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(commandLine.release()));
    if (SystemFileName::status(given).isDir) {
        const int released = DryRunRecord::releaseIn(given);
        WriteToStdout(QStringLiteral("Released %1 placeholders in %2.\n")
                          .arg(released)
                          .arg(PrintableText(SystemFileName::forDisplay(given)))
                          .toUtf8());
        return 0;
    }

    QString error;
    const std::optional<TaskPlan> plan = TaskPlan::load(given, &error);
    if (!plan) {
        WriteToStderr(QStringLiteral("orvanta-convert: %1\n").arg(PrintableText(error)));
        return PlanUsageExit;
    }
    const TaskStates states(given);
    int released = 0;
    int kept = 0;
    for (const PlannedTask &task : plan->tasks) {
        if (states.look(task).state == TaskStates::State::Done) {
            ++kept;
            continue;
        }
        // Held while the name goes, so that no run of the task starts meanwhile.
        const TaskStates::Lock lock = states.tryLock(task.number, &error);
        // The output may have been completed since the look, so it is tested under the lock. A
        // lock that could not be taken counts as kept, whatever the reason.
        if (!lock.isHeld() || TaskStates::outputComplete(task.outputPath)) {
            ++kept;
            continue;
        }
        if (removeEmptyFileOfOurs(task.outputPath))
            ++released;
        // Recorded even where no file was removed, so the count can be lower than the number of
        // tasks marked here.
        states.record(task.number, TaskStates::State::Released);
    }
    // Nothing of the plan will write into the folder any more.
    const bool allEnded = std::all_of(plan->tasks.cbegin(), plan->tasks.cend(), [&states](const PlannedTask &task) {
        const TaskStates::State state = states.look(task).state;
        return state == TaskStates::State::Done || state == TaskStates::State::Released;
    });
    // RunPlannedTasks refuses to convert without this marker, so one pending or failed task is
    // enough to keep it.
    if (allEnded)
        SystemFileName::remove(plan->markerPath());
    WriteToStdout(QStringLiteral("Released %1 placeholders of the plan; %2 tasks done or running keep theirs.\n")
                      .arg(released)
                      .arg(kept)
                      .toUtf8());
    return 0;
}

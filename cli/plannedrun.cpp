/*
 * Converts chosen tasks of a saved plan and records how each ended. The options are first turned
 * into a list of task numbers. Each number is then sifted: done, running, released or unfit tasks
 * are reported and dropped, and the rest are locked and grouped by profile. Groups go to
 * RunConversion one at a time, and a callback maps the file endings back to task states. The locks
 * live in the groups, so they are held from the sifting until the whole run returns.
 */
#include "cli/plannedrun.h"

#include "cli/batchconverter.h"
#include "cli/commandline.h"
#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/conversionrun.h"
#include "cli/planning.h"
#include "cli/reportlines.h"
#include "cli/tasknumbers.h"
#include "cli/taskplan.h"
#include "cli/taskstates.h"
#include "encoder/ffmpegprofiles.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace {
constexpr int FailedExit = 1;

int usage(const QString &message)
{
    WriteToStderr(QStringLiteral("orvanta-convert: %1\nTry 'orvanta-convert --help'.\n").arg(PrintableText(message)));
    return PlanUsageExit;
}

void say(const QString &line)
{
    WriteToStdout((line + QLatin1Char('\n')).toUtf8());
}

QString shown(const QString &path)
{
    return PrintableText(SystemFileName::forDisplay(path));
}

// Text that is no whole decimal number, or that overflows an int, leaves ok false; 0 and negatives
// parse but fail the range test. " 7 " gives 7, while "0" and "1e3" give nothing.
std::optional<int> positiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok && value >= 1 ? std::optional<int>(value) : std::nullopt;
}

// The tasks the options choose, in order; nothing, with *error, when they are wrong.
std::optional<QList<int>> chosenTasks(const CommandLine &commandLine, int taskCount, QString *error)
{
    // Contradictory options are refused before any number is read. Of the three ways to name
    // tasks, only --tasks and --task-from-env may come together.
    if (commandLine.taskGiven() && (commandLine.tasksGiven() || commandLine.taskFromEnvRequested())) {
        *error = QStringLiteral("--task names one task: give it without --tasks or --task-from-env.");
        return std::nullopt;
    }
    if (commandLine.taskStrideGiven() && !commandLine.taskFromEnvRequested()) {
        *error = QStringLiteral("--task-stride goes with --task-from-env.");
        return std::nullopt;
    }
    QList<int> chosen;
    if (commandLine.taskGiven()) {
        const std::optional<int> number = positiveNumber(commandLine.task());
        if (!number || *number > taskCount) {
            *error = QStringLiteral("There is no task '%1': the plan has %2.").arg(commandLine.task()).arg(taskCount);
            return std::nullopt;
        }
        return QList<int>{*number};
    }
    // With both options the list comes from --tasks and the environment only picks a slice of it,
    // which is the form PrintJobScript writes. With --task-from-env alone the slice is cut from
    // the whole plan.
    if (commandLine.tasksGiven()) {
        const std::optional<QList<int>> listed = TaskNumbers::parse(commandLine.tasks(), taskCount, error);
        if (!listed)
            return std::nullopt;
        chosen = *listed;
    } else if (commandLine.taskFromEnvRequested()) {
        for (int number = 1; number <= taskCount; ++number)
            chosen << number;
    } else {
        *error = QStringLiteral("Name the tasks to run with --task N, --tasks LIST or --task-from-env.");
        return std::nullopt;
    }
    if (!commandLine.taskFromEnvRequested())
        return chosen;

    // Slurm sets this for each task of an array. Unset, it reads as empty text, which
    // positiveNumber refuses.
    const QString fromEnv = qEnvironmentVariable("SLURM_ARRAY_TASK_ID");
    const std::optional<int> slice = positiveNumber(fromEnv);
    if (!slice) {
        *error = QStringLiteral("--task-from-env needs SLURM_ARRAY_TASK_ID, a number from 1 (it is '%1').")
                     .arg(fromEnv);
        return std::nullopt;
    }
    int stride = 1;
    if (commandLine.taskStrideGiven()) {
        const std::optional<int> given = positiveNumber(commandLine.taskStride());
        if (!given) {
            *error = QStringLiteral("--task-stride takes a number from 1, not '%1'.").arg(commandLine.taskStride());
            return std::nullopt;
        }
        stride = *given;
    }
    // Slices count positions in the list, not task numbers. With 10 tasks chosen and a stride of
    // 4, slice 3 starts at position 8 and gets the last two; slice 4 would start at 12 and gets an
    // empty list, so that run converts nothing and ends with 0. The product is taken in 64 bits
    // because two large ints could overflow.
    const qint64 first = qint64(*slice - 1) * stride;
    return first >= chosen.size() ? QList<int>{} : chosen.mid(first, stride);
}

// A task that passed the checks, with the lock that keeps other processes off it. The pointer
// leads into the plan's own task list, so the plan must outlive the attempt and its list must not
// be resized meanwhile.
struct Attempt
{
    const PlannedTask *task = nullptr;
    TaskStates::Lock lock;
};
}

int RunPlannedTasks(const CommandLine &commandLine, const QString &currentFolder)
{
    if (commandLine.keepPartialRequested())
        return usage(QStringLiteral("--keep-partial cannot go with --run: an unfinished file would take a task's "
                                    "name, and the task would pass for done."));
    const QString planPath = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(commandLine.run()));
    QString error;
    const std::optional<TaskPlan> plan = TaskPlan::load(planPath, &error);
    if (!plan)
        return usage(error);
    const std::optional<QList<int>> chosen = chosenTasks(commandLine, int(plan->tasks.size()), &error);
    if (!chosen)
        return usage(error);

    ConversionRequest request;
    request.outputFolder = plan->outputFolder;
    request.encoderPath = commandLine.encoderGiven()
                              ? QDir::cleanPath(QDir(currentFolder).absoluteFilePath(commandLine.encoder()))
                              : plan->encoderPath;
    // Without the option the request keeps the value it was made with.
    if (commandLine.parallelGiven()) {
        const std::optional<int> parallel = positiveNumber(commandLine.parallel());
        if (!parallel || *parallel > 4)
            return usage(QStringLiteral("--parallel takes a number from 1 to 4, not '%1'.").arg(commandLine.parallel()));
        request.parallel = *parallel;
    }
    if (commandLine.logGiven())
        request.logFile = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(commandLine.log()));
    // A task cut into segments goes on, at its next attempt, from those it finished.
    request.segments = !commandLine.noSegmentsRequested();
    // Text that does not parse gives 0.0 and a negative number is raised to 0.0; neither ends the
    // run here.
    if (commandLine.segmentSecondsGiven())
        request.segmentLeastSeconds = std::max(commandLine.segmentSeconds().toDouble(), 0.0);

    const TaskStates states(planPath);
    // A plan copied without the folder of its states gets a new one.
    (void)states.make(&error);
    // Both flags only gather what happened: trouble with one task does not stop the others, and
    // the exit status is settled at the end.
    bool failed = false;
    bool runningElsewhere = false;
    // Filled at the first task that needs converting and kept for the rest. A run whose tasks are
    // all done never asks for the marker.
    std::optional<bool> folderIsThePlans;
    // By profile: the engine converts a batch with one.
    std::map<int, std::vector<Attempt>> attempts;
    for (const int number : *chosen) {
        // Tasks are numbered from 1 in the order they are stored, as MakePlan numbers them, so
        // number 1 is at index 0.
        const PlannedTask &task = plan->tasks[size_t(number - 1)];
        const QString source = shown(task.sourcePath);
        const TaskStates::Look look = states.look(task);
        if (look.state == TaskStates::State::Done) {
            say(QStringLiteral("Already done: task %1: %2 -> %3").arg(number).arg(source, shown(task.outputPath)));
            continue;
        }
        if (look.state == TaskStates::State::Running) {
            say(QStringLiteral("Running elsewhere: task %1: %2 is being converted by another process right now.")
                    .arg(number)
                    .arg(source));
            runningElsewhere = true;
            continue;
        }
        if (look.state == TaskStates::State::Released) {
            say(QStringLiteral("Failed: task %1: %2\n  Its name was released (--release): it is not converted.")
                    .arg(number)
                    .arg(source));
            failed = true;
            continue;
        }
        // A host that mounts another folder at the output's path would convert into it unseen.
        if (!folderIsThePlans)
            folderIsThePlans = SystemFileName::status(plan->markerPath()).isFile;
        // Only the first cause that applies is told. A reason still empty after the chain means
        // that the task can be tried.
        QString reason;
        if (!*folderIsThePlans)
            reason = QStringLiteral("The output folder %1 on this host is not the plan's (its file %2 is missing): "
                                    "every host must see it at the same path.")
                         .arg(shown(plan->outputFolder), QFileInfo(plan->markerPath()).fileName());
        else if (!SystemFileName::status(task.sourcePath).isFile)
            reason = QStringLiteral("The source is not on this host: every host must see the sources at the "
                                    "paths of the plan.");
        else if (!QFileInfo(request.encoderPath).isExecutable() || !QFileInfo(request.encoderPath).isFile())
            reason = QStringLiteral("No encoder program at %1 on this host.").arg(shown(request.encoderPath));
        else if (ProfileIndexByID(task.profileID) < 0)
            reason = QStringLiteral("Unknown profile %1.").arg(task.profileID);
        if (!reason.isEmpty()) {
            say(QStringLiteral("Failed: task %1: %2\n  %3").arg(number).arg(source, reason));
            // What only this host lacks is no finding about the task.
            if (ProfileIndexByID(task.profileID) < 0)
                states.record(number, TaskStates::State::Failed, reason);
            failed = true;
            continue;
        }
        // An unheld lock with an error text is reported as a failure; one without is taken as a
        // task that another process holds.
        TaskStates::Lock lock = states.tryLock(number, &error);
        if (!lock.isHeld() && !error.isEmpty()) {
            say(QStringLiteral("Failed: task %1: %2\n  Cannot lock the task in %3: %4")
                    .arg(number)
                    .arg(source, shown(states.folder()), PrintableText(error)));
            failed = true;
            continue;
        }
        if (!lock.isHeld()) {
            say(QStringLiteral("Running elsewhere: task %1: %2 is being converted by another process right now.")
                    .arg(number)
                    .arg(source));
            runningElsewhere = true;
            continue;
        }
        // It may have ended between the look and the lock.
        if (TaskStates::outputComplete(task.outputPath)) {
            say(QStringLiteral("Already done: task %1: %2 -> %3").arg(number).arg(source, shown(task.outputPath)));
            // The lock ends with this pass of the loop, so a task found complete does not stay
            // locked for the rest of the run.
            continue;
        }
        // Moving the lock into the group keeps it held while other groups convert, so a task
        // waiting its turn is not started elsewhere.
        attempts[task.profileID].push_back({&task, std::move(lock)});
    }

    int status = 0;
    for (const auto &entry : attempts) {
        const std::vector<Attempt> &group = entry.second;
        // One request serves all groups. Only the profile, the sources and the reserved names
        // differ, so both lists are emptied first, or a group would convert the files of the one
        // before it again.
        request.profileID = entry.first;
        request.sources.clear();
        request.reservedOutputs.clear();
        for (const Attempt &attempt : group) {
            request.sources << attempt.task->sourcePath;
            request.reservedOutputs.insert(attempt.task->sourcePath, attempt.task->outputPath);
        }
        status = RunConversion(request, [&](const BatchConverter &batch) {
            for (const BatchFile &file : batch.files()) {
                // The batch deals in files and knows no task numbers, so the source path is what
                // leads back to the task.
                const auto attempt = std::find_if(group.cbegin(), group.cend(), [&file](const Attempt &each) {
                    return each.task->sourcePath == file.sourcePath;
                });
                if (attempt == group.cend())
                    continue;
                const int number = attempt->task->number;
                // A stop (scancel, a time limit) reaches the encoder too, which may end
                // on its own first: that is no failure of the task, which stays to do.
                const bool failedOnItsOwn = !batch.interrupted();
                // A finished output counts as done even in a stopped batch. In such a batch any
                // other ending goes back to pending, so the task is offered again instead of being
                // listed as failed.
                if (file.ending == Ending::Done)
                    states.record(number, TaskStates::State::Done);
                else if (failedOnItsOwn && file.ending == Ending::Failed)
                    states.record(number, TaskStates::State::Failed, file.failureReason);
                else if (failedOnItsOwn && file.left == BatchFile::Left::Skipped)
                    states.record(number, TaskStates::State::Failed,
                                  QStringLiteral("The source is empty or not a regular file."));
                else
                    states.record(number, TaskStates::State::Pending);
            }
        });
        // A stop ends the whole run. Groups not yet begun keep their recorded states, and their
        // locks go when the map is destroyed.
        if (status >= 128)
            return status;
        if (status != 0)
            failed = true;
    }
    // A failure outweighs a task that runs elsewhere: with one of each, the status is 1 and not 3.
    if (failed)
        return FailedExit;
    return runningElsewhere ? RunningElsewhereExit : 0;
}

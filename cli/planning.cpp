/*
 * Lays a batch out as a plan of numbered tasks and prints what is needed to follow or run them.
 * MakePlan walks the sources, reserves an output name per usable file and writes the plan last,
 * undoing its work if that fails. The printing commands all load the plan through loadPlan; the
 * status and the job script also read the task states kept beside it. The job script and the
 * parallel lines hold command lines that lead back to RunPlannedTasks, so their options must stay
 * in step with what it accepts.
 */
#include "cli/planning.h"

#include "cli/batchconverter.h"
#include "cli/commandline.h"
#include "cli/consoledesktop.h"
#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/conversionrun.h"
#include "cli/reportlines.h"
#include "cli/shellword.h"
#include "cli/tasknumbers.h"
#include "cli/taskplan.h"
#include "cli/taskstates.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversionengine.h"
#include "engine/outputreservations.h"
#include "shell/systemfilename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int Success = 0;
constexpr int FailedExit = 1;
// Slurm's MaxArraySize is 1001 by default: array indices stay below it.
constexpr int MaxArrayTasks = 1000;
// Sources of about this size make an array task of a few minutes at common
// encoding speeds, long beside the second or so that a task costs Slurm.
constexpr qint64 BytesPerArrayTask = qint64(1) << 30;

// Returns the status it is given, so that a caller can report and leave in one statement.
int fail(const QString &message, int status)
{
    WriteToStderr(QStringLiteral("orvanta-convert: %1\n").arg(PrintableText(message)));
    return status;
}

QString newPlanId()
{
    // Padded to a fixed 16 hex digits: a value of 255 becomes 00000000000000ff.
    const quint64 value = QRandomGenerator::system()->generate64();
    return QString::number(value, 16).rightJustified(16, QLatin1Char('0'));
}

// Creates the marker only where nothing stands, never through a link.
bool createMarker(const QString &path, QString *error)
{
    return SystemFileName::createNew(path, error);
}

// A plan with its absolute, cleaned path. The path is kept because TaskStates is built from it and
// because the printed commands must work from any folder.
struct LoadedPlan
{
    QString path;
    TaskPlan plan;
};

std::optional<LoadedPlan> loadPlan(const QString &given, const QString &currentFolder, QString *error)
{
    // An empty name would otherwise resolve to the current folder itself.
    if (given.isEmpty()) {
        *error = QStringLiteral("Name the plan file.");
        return std::nullopt;
    }
    LoadedPlan loaded;
    loaded.path = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(given));
    std::optional<TaskPlan> plan = TaskPlan::load(loaded.path, error);
    if (!plan)
        return std::nullopt;
    loaded.plan = std::move(*plan);
    return loaded;
}

// The tasks still to do: neither done nor running nor given up.
QList<int> tasksToDo(const LoadedPlan &loaded)
{
    const TaskStates states(loaded.path);
    QList<int> numbers;
    // Failed tasks count as still to do, so a new job script tries them again. The numbers come
    // out in plan order.
    for (const PlannedTask &task : loaded.plan.tasks) {
        const TaskStates::State state = states.look(task).state;
        if (state == TaskStates::State::Pending || state == TaskStates::State::Failed)
            numbers << task.number;
    }
    return numbers;
}

// The program that printed commands call: the one --tool names, taken from the current folder if
// relative, or else the one running now.
QString toolPath(const CommandLine &commandLine, const QString &currentFolder)
{
    if (commandLine.toolGiven())
        return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(commandLine.tool()));
    return QCoreApplication::applicationFilePath();
}

bool write(const QByteArray &bytes)
{
    if (WriteToStdout(bytes))
        return true;
    WriteToStderr(QStringLiteral("orvanta-convert: could not write the output.\n"));
    return false;
}
}

// Steps run from the least to the most binding: refuse an existing plan, find the sources, create
// the marker, reserve the names, write the plan. A failure before the marker has no names to give
// back; one while the plan is being written is undone below.
int MakePlan(const ConversionRequest &request, const QString &planPath)
{
    const QString stateFolder = TaskPlan::stateFolderOf(planPath);
    // A plan made again over an old one would orphan the old one's names.
    const SystemFileName::Status planThere = SystemFileName::status(planPath);
    // The link test also catches a link that leads nowhere, which may not count as existing. A
    // leftover state folder is refused as well, since its records would be read as those of the
    // new tasks.
    if (planThere.exists || planThere.isLink || SystemFileName::status(stateFolder).exists)
        return fail(QStringLiteral("The plan '%1' exists already: --status tells how its tasks stand, and "
                                   "--release gives up the names of those that will not run.")
                        .arg(SystemFileName::forDisplay(planPath)),
                    PlanUsageExit);
    if (!PrepareRun(request))
        return UnusableOutputFolderExit;

    // The engine refers to the desktop and the batch to both, so they are declared in this order
    // and destroyed in the reverse one.
    ConsoleDesktop desktop;
    ConversionEngine engine(desktop);
    BatchConverter batch(engine, desktop, request);
    batch.addSourcesAndWait();
    if (batch.files().empty()) {
        desktop.showMessage(NothingFoundMessage());
        return FailedExit;
    }

    TaskPlan plan;
    plan.id = newPlanId();
    plan.encoderPath = request.encoderPath;
    plan.outputFolder = request.outputFolder;
    QString error;
    // Made before any name is reserved. RunPlannedTasks later looks for this file to tell that a
    // host sees the same output folder.
    if (!createMarker(plan.markerPath(), &error))
        return fail(QStringLiteral("cannot create %1: %2").arg(plan.markerPath(), error), UnusableOutputFolderExit);

    // The profile must be one that ProfileIndexByID knows, since its index is used as it comes.
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(request.profileID))];
    OutputReservations reservations;
    // A source that is skipped or gets no name turns this to failed, but the plan is still made
    // from the others. The caller can thus get a failed status along with a usable plan.
    int status = Success;
    for (const BatchFile &file : batch.files()) {
        if (file.left == BatchFile::Left::Skipped) {
            status = FailedExit; // AddVideo has said why
            continue;
        }
        const QString folder = file.outputSubfolder.isEmpty()
                                   ? request.outputFolder
                                   : QDir(request.outputFolder).filePath(file.outputSubfolder);
        // Reserving in a loop through one object lets it settle the names of the whole batch, and
        // the path it returns is the one the task must later write to.
        const OutputReservations::Reservation reservation = reservations.reserve(
            folder, file.sourcePath, profile.extensionText(), OutputReservations::Writes::ToReservedName);
        if (reservation.path.isEmpty()) {
            desktop.showMessage(PrintableText(SystemFileName::forDisplay(reservation.error)));
            status = FailedExit;
            continue;
        }
        PlannedTask task;
        // Counted from the tasks kept, so skipped files leave no gaps: if the second of three
        // sources is skipped, the third becomes task 2. Other code relies on this when it takes
        // number - 1 as the index.
        task.number = int(plan.tasks.size()) + 1;
        task.state = TaskStates::word(TaskStates::State::Pending);
        task.profileID = request.profileID;
        task.sourcePath = file.sourcePath;
        task.outputPath = reservation.path;
        plan.tasks.push_back(task);
    }

    const TaskStates states(planPath);
    // The tests stop at the first that fails, and saving comes last, so a plan file is written
    // only once its state folder and the logs folder exist.
    if (plan.tasks.empty() || !states.make(&error) || !QDir().mkpath(QDir(states.folder()).filePath("logs"))
        || !plan.save(planPath, &error)) {
        // Names that no plan holds would only push later runs to other names.
        for (const PlannedTask &task : plan.tasks)
            reservations.release(task.outputPath, OutputReservations::Fate::Discard);
        SystemFileName::remove(plan.markerPath());
        // The check at the top found no such folder, so what is removed here was made by this
        // call.
        QDir(states.folder()).removeRecursively();
        // Each source that fell out has been reported already, so no further message is needed.
        if (plan.tasks.empty())
            return FailedExit;
        return fail(QStringLiteral("cannot write the plan '%1': %2").arg(SystemFileName::forDisplay(planPath), error),
                    FailedExit);
    }

    const QString tool = QCoreApplication::applicationFilePath();
    const QString shownPlan = QString::fromLocal8Bit(ShellWord(planPath));
    const QString count = QString::number(plan.tasks.size());
    // All three texts go in through one arg call, so a "%1" inside a path is not taken for a place
    // to fill.
    const QString text = QStringLiteral("Planned %1 tasks in %2.\n"
                                        "Run one with: %3 --run %2 --task N (N from 1 to %1)\n"
                                        "On Slurm:     %3 --sbatch %2 | sbatch\n"
                                        "With GNU parallel: %3 --parallel-lines %2 | parallel --joblog %2.joblog\n"
                                        "How they stand: %3 --status %2\n")
                             .arg(count, shownPlan, QString::fromLocal8Bit(ShellWord(tool)));
    if (!write(text.toUtf8()))
        return FailedExit;
    return status;
}

int PrintPlanStatus(const CommandLine &commandLine, const QString &currentFolder)
{
    QString error;
    const std::optional<LoadedPlan> loaded = loadPlan(commandLine.status(), currentFolder, &error);
    if (!loaded)
        return fail(error, PlanUsageExit);
    const TaskStates states(loaded->path);
    // Indexed by the number of the state, so a further state would need a further slot.
    int counts[5] = {};
    QList<int> toDo;
    QString failures;
    // A copy takes the fresh states while the loaded plan stays as read, which lets the two texts
    // be compared below. The file is rewritten only if a state word changed.
    TaskPlan refreshed = loaded->plan;
    for (PlannedTask &task : refreshed.tasks) {
        const TaskStates::Look look = states.look(task);
        task.state = TaskStates::word(look.state);
        ++counts[int(look.state)];
        if (look.state == TaskStates::State::Pending || look.state == TaskStates::State::Failed)
            toDo << task.number;
        if (look.state == TaskStates::State::Failed)
            failures += QStringLiteral("Failed: task %1: %2\n  %3\n")
                            .arg(task.number)
                            .arg(PrintableText(SystemFileName::forDisplay(task.sourcePath)), PrintableText(look.reason));
    }
    // The plan's state column tells what was seen last, for a reader of the file. Only
    // this command writes it, in one step, and no task reads it: a lost write costs
    // nothing but an older word.
    if (refreshed.text() != loaded->plan.text())
        (void)refreshed.save(loaded->path, &error);
    // Prints the numbers alone, without counts or failures, so that the line can be passed on as a
    // task list. The refresh above has happened by then.
    if (commandLine.pendingRequested())
        return write((TaskNumbers::format(toDo) + QLatin1Char('\n')).toUtf8()) ? Success : FailedExit;

    using State = TaskStates::State;
    const qsizetype total = qsizetype(loaded->plan.tasks.size());
    QString text = (total == 1 ? QStringLiteral("1 task: ") : QStringLiteral("%1 tasks: ").arg(total))
                   + QStringLiteral("%1 done, %2 running, %3 failed, %4 pending")
                         .arg(counts[int(State::Done)])
                         .arg(counts[int(State::Running)])
                         .arg(counts[int(State::Failed)])
                         .arg(counts[int(State::Pending)]);
    // Shown only when there are some, so the usual line keeps its four counts, such as "3 tasks: 1
    // done, 0 running, 1 failed, 1 pending".
    if (counts[int(State::Released)] > 0)
        text += QStringLiteral(", %1 released").arg(counts[int(State::Released)]);
    text += QLatin1Char('\n') + failures;
    return write(text.toUtf8()) ? Success : FailedExit;
}

int PrintJobScript(const CommandLine &commandLine, const QString &currentFolder)
{
    QString error;
    const std::optional<LoadedPlan> loaded = loadPlan(commandLine.sbatch(), currentFolder, &error);
    if (!loaded)
        return fail(error, PlanUsageExit);
    // Stays 0 when no limit is asked for, and the array line then carries no "%" part.
    int throttle = 0;
    if (commandLine.throttleGiven()) {
        bool ok = false;
        throttle = commandLine.throttle().toInt(&ok);
        if (!ok || throttle < 1)
            return fail(QStringLiteral("--throttle takes a number from 1, not '%1'.").arg(commandLine.throttle()),
                        PlanUsageExit);
    }
    const QList<int> toDo = tasksToDo(*loaded);
    if (toDo.isEmpty()) {
        // Goes to stderr because stdout is meant for sbatch, which would take the message for a
        // script.
        WriteToStderr(QStringLiteral("orvanta-convert: every task of the plan is done or running: nothing to "
                                     "submit.\n"));
        return Success;
    }

    int stride = 0;
    if (commandLine.taskStrideGiven()) {
        bool ok = false;
        stride = commandLine.taskStride().toInt(&ok);
        if (!ok || stride < 1)
            return fail(QStringLiteral("--task-stride takes a number from 1, not '%1'.").arg(commandLine.taskStride()),
                        PlanUsageExit);
    } else {
        // Without a given stride, the slice size follows the average size of the sources to do. A
        // negative size counts as 0.
        qint64 bytes = 0;
        for (const int number : toDo)
            bytes += std::max<qint64>(0, SystemFileName::status(loaded->plan.tasks[size_t(number - 1)].sourcePath).size);
        const qint64 average = std::max<qint64>(1, bytes / toDo.size());
        // With an average of 100 MiB, 1 GiB holds 10 sources, so 25 tasks go in slices of 10, 10
        // and 5. An average of 4 GiB divides to 0 and is raised to 1. The average is at least 1,
        // so the division cannot be by zero.
        stride = int(std::clamp<qint64>(BytesPerArrayTask / average, 1, toDo.size()));
    }
    // Never more array tasks than Slurm takes by default.
    stride = std::max(stride, int((toDo.size() + MaxArrayTasks - 2) / (MaxArrayTasks - 1)));
    // Rounded up, so that a shorter last slice still gets an array task. For 2000 tasks the line
    // above raises a stride of 1 to 3, which gives 667 array tasks.
    const int arrayTasks = int((toDo.size() + stride - 1) / stride);

    const QByteArray plan = ShellWord(loaded->path);
    const QByteArray logs = ShellWord(QDir(TaskStates(loaded->path).folder()).filePath(QStringLiteral("logs")));
    QByteArray script = "#!/bin/sh\n";
    script += "# Made by orvanta-convert --sbatch: converts the " + QByteArray::number(toDo.size())
              + " tasks still to do of the plan that the last line names, " + QByteArray::number(stride)
              + " an array task.\n"
                "# Submit it again to finish what is left: a task that is done says \"already done\".\n"
                "# Exit status of a task: 0 done, 1 failed, 3 converted by another job right now.\n";
    script += "#SBATCH --job-name=orvanta-convert\n";
    // The indices start at 1 because chosenTasks counts slices from 1. With 3 array tasks and a
    // throttle of 2 the line ends in 1-3%2.
    script += "#SBATCH --array=1-" + QByteArray::number(arrayTasks)
              + (throttle > 0 ? "%" + QByteArray::number(throttle) : QByteArray()) + '\n';
    // The log is opened below, where a path needs no care beyond the shell's quotes.
    script += "#SBATCH --output=/dev/null\n";
    script += "logs=" + logs + "\n";
    // Appending keeps what an earlier start of the same array task wrote. If the folder cannot be
    // made, the redirection is skipped and the conversion still runs, with its output going to
    // /dev/null.
    script += "mkdir -p \"$logs\" && exec >>\"$logs/job-${SLURM_ARRAY_JOB_ID}_${SLURM_ARRAY_TASK_ID}.log\" 2>&1\n";
    // The list is fixed when the script is printed, and each array task cuts its slice from it by
    // position. Tasks that finish later therefore do not shift the slices of the others.
    script += "exec " + ShellWord(toolPath(commandLine, currentFolder)) + " --run " + plan + " --tasks "
              + TaskNumbers::format(toDo).toLatin1() + " --task-stride " + QByteArray::number(stride)
              + " --task-from-env\n";
    return write(script) ? Success : FailedExit;
}

int PrintParallelLines(const CommandLine &commandLine, const QString &currentFolder)
{
    QString error;
    const std::optional<LoadedPlan> loaded = loadPlan(commandLine.parallelLines(), currentFolder, &error);
    if (!loaded)
        return fail(error, PlanUsageExit);
    const QByteArray head =
        ShellWord(toolPath(commandLine, currentFolder)) + " --run " + ShellWord(loaded->path) + " --task ";
    QByteArray lines;
    // States are not looked at, so finished tasks get a line too; running such a line only reports
    // that the task is done. Leaving them out would change the lines between calls.
    for (const PlannedTask &task : loaded->plan.tasks)
        lines += head + QByteArray::number(task.number) + '\n';
    return write(lines) ? Success : FailedExit;
}

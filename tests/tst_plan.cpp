/*
 * Runs the built conversion tool as a separate process against a fake encoder and judges it by
 * exit code, printed text and the files left behind. plan() makes a plan, which reserves the
 * output names with empty placeholders and converts nothing; tests then run, list, script or
 * release its tasks. What the fake encoder does is told through m_environment, which startTool()
 * copies, so a test changes it before starting the tool. The record read by runs() then shows
 * which conversions really took place. cleanup() requires that no process still mentions the
 * temporary folder before the folder goes.
 */
#include "support/dummymedia.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"
#include "support/partialoutputs.h"
#include "support/processesmentioning.h"
#include "support/rawfilenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");

struct Run
{
    // Stays -1 when the tool times out, cannot start or dies from a signal; a real exit code is
    // not negative, so the two cannot be mixed up.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array, so comparing with real content is
    // what proves a file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names in a folder, hidden ones too, but not "." and "..".
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The visible files of a folder and their sizes: what a user finds there.
QMap<QString, qint64> visibleIn(const QString &folder)
{
    // Without QDir::Hidden the names that begin with a dot stay out; QDir::System lets in pipes
    // and links that lead nowhere. A size of 0 is how a placeholder shows.
    QMap<QString, qint64> files;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::System))
        files.insert(file.fileName(), file.size());
    return files;
}
}

// Plans and their tasks, run by the built tool against the fake encoder.
class TestPlan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void taskRunsOnceAndThenIsDone();
    void exitCodes_data();
    void exitCodes();
    void stoppedTaskLeavesNothingAndRunsAgain_data();
    void stoppedTaskLeavesNothingAndRunsAgain();
    void slicesOfTasks_data();
    void slicesOfTasks();
    void optionsBelongToTheirCommand_data();
    void optionsBelongToTheirCommand();
    void namesOfAnyBytesSurviveThePlan();
    void planIsNotMadeTwice();
    void jobScriptRunsWhatIsLeft();
    void jobArrayStaysUnderSlurmsLimit();
    void parallelLinesStayTheSame();
    void dryRunLinesWriteOnlyTheirOwnPlaceholder_data();
    void dryRunLinesWriteOnlyTheirOwnPlaceholder();
    void stoppedDryRunLineLeavesNothing();
    void releaseGivesUpOnlyUnfilledPlaceholders();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The QVERIFY below returns from this helper alone: the test is marked failed, but its caller
    // runs on.
    void makeFile(const QString &name, const QByteArray &content = "not really a video")
    {
        QVERIFY(WriteDummyMedia(path(name), content));
    }
    Run runTool(const QStringList &arguments);
    QProcess *startTool(const QStringList &arguments);
    // Plans the files of in/ into out/; the plan is plan.tsv.
    void plan(const QStringList &names);
    QList<FakeEncoderRun> runs() const { return ReadFakeEncoderRuns(path("runs")); }
    QStringList convertedSources() const;
    // Waits until the fake encoder has been started count times.
    bool waitForRuns(int count);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Begins as the system's environment before a test; changes apply to tools started afterwards,
    // not to a running one.
    QProcessEnvironment m_environment;
    // Holds the tool started last. Replacing it destroys the QProcess, which kills a process still
    // running, so two tools cannot run side by side through it.
    std::unique_ptr<QProcess> m_tool;
};

void TestPlan::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert("FAKE_ARGS_FILE", path("runs"));
    // The nine bytes of "converted" are the size that visibleIn() shows for a finished output.
    m_environment.insert("FAKE_SCRIPT", "write converted\n");
    m_environment.insert("FAKE_EXIT_CODE", "0");
    // The tests may themselves run inside a Slurm array job, whose task id would otherwise reach
    // the tool.
    m_environment.remove("SLURM_ARRAY_TASK_ID");
}

void TestPlan::cleanup()
{
    FailOnProcessLeftRunning();
    if (m_tool && m_tool->state() != QProcess::NotRunning) {
        m_tool->kill();
        m_tool->waitForFinished();
    }
    m_tool.reset();
    // An encoder can outlive the tool for a moment, so this waits. The folder goes afterwards, so
    // that no encoder writes into one being removed.
    QTRY_VERIFY2(ProcessesMentioning(m_dir->path()).isEmpty(), "an encoder was left running");
    m_dir.reset();
}

QProcess *TestPlan::startTool(const QStringList &arguments)
{
    // The returned pointer stays owned by m_tool and is valid until the next start or reset.
    m_tool = std::make_unique<QProcess>();
    m_tool->setProcessEnvironment(m_environment);
    m_tool->setWorkingDirectory(m_dir->path());
    m_tool->start(Tool, arguments);
    return m_tool.get();
}

Run TestPlan::runTool(const QStringList &arguments)
{
    QProcess *tool = startTool(arguments);
    Run run;
    if (!tool->waitForFinished(60000) || tool->exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool->exitCode();
    run.out = tool->readAllStandardOutput();
    run.err = tool->readAllStandardError();
    return run;
}

// Tasks are numbered from 1 in the order of the names, which the tests rely on when they run task
// 2 and expect b.avi. The names have to differ, or the count in the message would not match.
void TestPlan::plan(const QStringList &names)
{
    for (const QString &name : names)
        makeFile("in/" + name);
    const Run made =
        runTool({"--plan", "plan.tsv", "--profile", "880", "--encoder", FAKE_ENCODER_PATH, "--output", "out", "in"});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    QVERIFY2(made.out.startsWith(QStringLiteral("Planned %1 tasks").arg(names.size()).toUtf8()), made.out.constData());
    QVERIFY(runs().isEmpty());
}

QStringList TestPlan::convertedSources() const
{
    QStringList sources;
    for (const FakeEncoderRun &run : runs()) {
        // Reading an output back also starts the encoder, with null as its output format; leaving
        // those runs out keeps the conversions. The list follows the order of the runs.
        if (!run.arguments.contains("null"))
            sources << QFileInfo(run.arguments.value(run.arguments.indexOf("-i") + 1)).fileName();
    }
    return sources;
}

bool TestPlan::waitForRuns(int count)
{
    QElapsedTimer waited;
    waited.start();
    // The record is read again about every 20 ms, for some 20 s at most; read-backs count too, so
    // its callers ask for the first run alone.
    while (runs().size() < count) {
        if (waited.elapsed() > 20000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The plan reserves each name once; a task converts through a private folder into
// that very name, and a second run of it converts nothing.
void TestPlan::taskRunsOnceAndThenIsDone()
{
    plan({"a.avi", "b.avi", "c.avi"});
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 0}, {"b.mp4", 0}, {"c.mp4", 0}}));
    QCOMPARE(runTool({"--status", "plan.tsv"}).out, QByteArray("3 tasks: 0 done, 0 running, 0 failed, 3 pending\n"));

    const Run first = runTool({"--run", "plan.tsv", "--task", "2"});
    QVERIFY2(first.exitCode == 0, first.out + first.err);
    QCOMPARE(convertedSources(), QStringList{"b.avi"});
    // The last argument is where the encoder writes: a partial path, not the final name.
    // FinalPathOf() leads from it back to b.mp4.
    QVERIFY(runs().first().arguments.last() != path("out/b.mp4"));
    QCOMPARE(FinalPathOf(runs().first().arguments.last()), path("out/b.mp4"));
    QCOMPARE(readFile(path("out/b.mp4")), QByteArray("converted"));

    const Run again = runTool({"--run", "plan.tsv", "--task", "2"});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.startsWith("Already done: task 2: "), again.out.constData());
    QCOMPARE(convertedSources(), QStringList{"b.avi"});
    QCOMPARE(runTool({"--status", "plan.tsv"}).out, QByteArray("3 tasks: 1 done, 0 running, 0 failed, 2 pending\n"));
    // Task 2 is done, so the pending list has a gap and reads 1,3; neighbours are joined as a
    // range, 1-2, in the stopped task's test.
    QCOMPARE(runTool({"--status", "plan.tsv", "--pending"}).out, QByteArray("1,3\n"));
    // The plan's own column tells what --status saw, for whoever reads the file.
    const QByteArray text = readFile(path("plan.tsv"));
    QVERIFY2(text.contains("\n1\tpending\t880\t") && text.contains("\n2\tdone\t880\t"), text.constData());
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 0}, {"b.mp4", 9}, {"c.mp4", 0}}));
    QVERIFY(PartialFoldersIn(path("out")).isEmpty());
}

namespace {
enum class Setup {
    None,
    LockHeldElsewhere,
    SourceMissing,
    OutputFolderNotShared,
    Released,
    EncoderMissing,
    StateFolderGone
};
}

void TestPlan::exitCodes_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    // What --status says of the task afterwards.
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("encoderRuns");

    QTest::newRow("done") << Setup::None << "write converted\n"
                          << 0 << "Done: a.avi"
                          << "1 done, 0 running, 0 failed, 0 pending" << 1;
    // An encoder that ran and failed marks the task failed. The rows below where the encoder could
    // not be tried, for want of a source or a program, leave it pending for another host or a
    // later run.
    QTest::newRow("the encoder failed") << Setup::None << "err Invalid data found when processing input\\n\nexit 1\n"
                                        << 1 << "Invalid data found when processing input"
                                        << "0 done, 0 running, 1 failed, 0 pending" << 1;
    // Status 3 keeps a task that is busy elsewhere apart from status 1 for a failure and 2 for a
    // wrong command line.
    QTest::newRow("another process converts it") << Setup::LockHeldElsewhere << "write converted\n"
                                                 << 3
                                                 << "Running elsewhere: task 1: "
                                                 << "0 done, 1 running, 0 failed, 0 pending" << 0;
    QTest::newRow("the source is not on this host")
        << Setup::SourceMissing << "write converted\n"
        << 1 << "The source is not on this host"
        << "0 done, 0 running, 0 failed, 1 pending" << 0;
    QTest::newRow("another output folder at its path")
        << Setup::OutputFolderNotShared << "write converted\n"
        << 1 << "is not the plan's"
        << "0 done, 0 running, 0 failed, 1 pending" << 0;
    // Released tasks are counted on their own, in a fifth number that the other rows do not print.
    QTest::newRow("released") << Setup::Released << "write converted\n"
                              << 1 << "Its name was released"
                              << "0 done, 0 running, 0 failed, 0 pending, 1 released" << 0;
    // The placeholder in the output folder still stands, so the plan's text is enough to convert
    // the task and note it done.
    QTest::newRow("plan copied without its states")
        << Setup::StateFolderGone << "write converted\n"
        << 0 << "Done: a.avi"
        << "1 done, 0 running, 0 failed, 0 pending" << 1;
    QTest::newRow("no encoder on this host") << Setup::EncoderMissing << "write converted\n"
                                             << 1
                                             << "No encoder program at "
                                             << "0 done, 0 running, 0 failed, 1 pending" << 0;
}

void TestPlan::exitCodes()
{
    QFETCH(Setup, setup);
    QFETCH(QString, script);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, counts);
    QFETCH(int, encoderRuns);

    plan({"a.avi"});
    int heldLock = -1;
    // Runs on leaving the function, early returns of a failed QVERIFY included; closing the
    // descriptor gives up the flock.
    const auto releaseLock = qScopeGuard([&heldLock] {
        if (heldLock >= 0)
            ::close(heldLock);
    });
    QStringList encoder;
    switch (setup) {
    case Setup::None:
        break;
    case Setup::LockHeldElsewhere:
        // The test process holds the lock of task 1 the way another converting process would.
        // O_CREAT because the lock file may not exist before a first run.
        heldLock = ::open(QFile::encodeName(path("plan.tsv.tasks/1.lock")).constData(), O_RDWR | O_CREAT, 0644);
        QVERIFY(heldLock >= 0 && ::flock(heldLock, LOCK_EX) == 0);
        break;
    case Setup::SourceMissing:
        QVERIFY(QFile::remove(path("in/a.avi")));
        break;
    case Setup::OutputFolderNotShared: {
        // What another host would see: a folder of the same path that is not the plan's.
        QVERIFY(QDir(path("out")).removeRecursively());
        QVERIFY(QDir().mkpath(path("out")));
        break;
    }
    case Setup::Released: {
        const Run released = runTool({"--release", "plan.tsv"});
        QCOMPARE(released.exitCode, 0);
        QVERIFY(!QFileInfo::exists(path("out/a.mp4")));
        break;
    }
    case Setup::EncoderMissing:
        encoder = QStringList{"--encoder", path("no-such-ffmpeg")};
        break;
    case Setup::StateFolderGone:
        QVERIFY(QDir(path("plan.tsv.tasks")).removeRecursively());
        break;
    }
    m_environment.insert("FAKE_SCRIPT", script);

    const Run run = runTool(QStringList{"--run", "plan.tsv", "--task", "1"} + encoder);
    QVERIFY2(run.exitCode == status, run.out + run.err);
    QVERIFY2(run.out.contains(said.toUtf8()), run.out.constData());
    QCOMPARE(convertedSources().size(), encoderRuns);
    QCOMPARE(runTool({"--status", "plan.tsv"}).out.split('\n').first(), ("1 task: " + counts).toUtf8());
    // Whatever the ending, nothing but a whole output stands under the name.
    const QFileInfo output(path("out/a.mp4"));
    if (status == 0)
        QCOMPARE(readFile(output.filePath()), QByteArray("converted"));
    else
        QVERIFY(!output.exists() || output.size() == 0);
    QVERIFY(PartialFoldersIn(path("out")).isEmpty());
}

void TestPlan::stoppedTaskLeavesNothingAndRunsAgain_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("status");
    // The tool catches SIGTERM, cleans up and exits by itself with 128 + 15 = 143.
    QTest::newRow("time limit or scancel (SIGTERM)") << SIGTERM << 128 + SIGTERM;
    // A kill leaves the private folder, which a later run into the folder removes;
    // the task's name must outlive that.
    QTest::newRow("killed") << SIGKILL << -1;
}

void TestPlan::stoppedTaskLeavesNothingAndRunsAgain()
{
    QFETCH(int, signalNumber);
    QFETCH(int, status);

    plan({"a.avi", "b.avi"});
    // The encoder writes part of an output and then sleeps, so the signal meets a conversion that
    // is under way.
    m_environment.insert("FAKE_SCRIPT", "write half of it\nsleep 30000\n");
    QProcess *tool = startTool({"--run", "plan.tsv", "--task", "1"});
    QVERIFY(waitForRuns(1));
    QVERIFY(::kill(pid_t(tool->processId()), signalNumber) == 0);
    QVERIFY(tool->waitForFinished(20000));
    // SIGKILL cannot be caught, so there is no exit code of the tool's own to compare; -1 marks
    // that row.
    if (status >= 0) {
        QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool->exitCode(), status);
    }
    m_tool.reset();
    // Nothing here ends the encoder itself: it has to go with its tool, even when the tool was
    // killed.
    QTRY_VERIFY(ProcessesMentioning(m_dir->path()).isEmpty());
    // The name holds its empty placeholder, nothing more.
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 0}, {"b.mp4", 0}}));
    QCOMPARE(runTool({"--status", "plan.tsv", "--pending"}).out, QByteArray("1-2\n"));

    // Another task into the folder clears what the killed run left; then the task
    // itself converts into its own name.
    m_environment.insert("FAKE_SCRIPT", "write converted\n");
    QCOMPARE(runTool({"--run", "plan.tsv", "--task", "2"}).exitCode, 0);
    QVERIFY(PartialFoldersIn(path("out")).isEmpty());
    // Clearing must spare the empty a.mp4, which belongs to a task still to run.
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 0}, {"b.mp4", 9}}));
    const Run again = runTool({"--run", "plan.tsv", "--task", "1"});
    QVERIFY2(again.exitCode == 0, again.out + again.err);
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 9}, {"b.mp4", 9}}));
    QCOMPARE(runTool({"--status", "plan.tsv"}).out, QByteArray("2 tasks: 2 done, 0 running, 0 failed, 0 pending\n"));
}

void TestPlan::slicesOfTasks_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("arrayTaskId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("converted");

    const QStringList fromEnv{"--task-from-env"};
    QTest::newRow("one task an array task") << fromEnv << "4" << 0 << QStringList{"d.avi"};
    // Id 2 with stride 2 skips (2 - 1) * 2 = 2 tasks and takes tasks 3 and 4.
    QTest::newRow("second slice of two") << fromEnv + QStringList{"--task-stride", "2"} << "2" << 0
                                         << QStringList{"c.avi", "d.avi"};
    QTest::newRow("last slice, shorter") << fromEnv + QStringList{"--task-stride", "2"} << "3" << 0
                                         << QStringList{"e.avi"};
    // Id 4 would begin at task 7 of 5: nothing to do, and that is a success.
    QTest::newRow("beyond the last slice") << fromEnv + QStringList{"--task-stride", "2"} << "4" << 0 << QStringList{};
    // The stride counts places in the list, not task numbers: of 1, 3, 4, 5 the second pair is 4
    // and 5.
    QTest::newRow("slice of a list") << fromEnv + QStringList{"--tasks", "1,3-5", "--task-stride", "2"} << "2" << 0
                                     << QStringList{"d.avi", "e.avi"};
    QTest::newRow("a list") << QStringList{"--tasks", "2,4-5"} << "" << 0 << QStringList{"b.avi", "d.avi", "e.avi"};
    QTest::newRow("no array task id") << fromEnv << "" << 2 << QStringList{};
    // Array ids count from 1 here, so 0 is refused and not taken as a first slice.
    QTest::newRow("array task id 0") << fromEnv << "0" << 2 << QStringList{};
    // The whole command is refused: tasks 4 and 5 exist but are not run.
    QTest::newRow("a task past the plan") << QStringList{"--tasks", "4-6"} << "" << 2 << QStringList{};
    QTest::newRow("task 0") << QStringList{"--task", "0"} << "" << 2 << QStringList{};
    QTest::newRow("stride without the array") << QStringList{"--task-stride", "2", "--tasks", "1-2"} << "" << 2
                                              << QStringList{};
    QTest::newRow("no task named") << QStringList{} << "" << 2 << QStringList{};
}

void TestPlan::slicesOfTasks()
{
    QFETCH(QStringList, options);
    QFETCH(QString, arrayTaskId);
    QFETCH(int, status);
    QFETCH(QStringList, converted);

    plan({"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"});
    if (!arrayTaskId.isEmpty())
        m_environment.insert("SLURM_ARRAY_TASK_ID", arrayTaskId);
    const Run run = runTool(QStringList{"--run", "plan.tsv"} + options);
    QVERIFY2(run.exitCode == status, run.out + run.err);
    QStringList sources = convertedSources();
    sources.sort();
    QCOMPARE(sources, converted);
}

void TestPlan::optionsBelongToTheirCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a task to a conversion") << QStringList{"--profile", "880", "--task", "1", "in"};
    QTest::newRow("a throttle to --status") << QStringList{"--status", "plan.tsv", "--throttle", "2"};
    QTest::newRow("--pending to --sbatch") << QStringList{"--sbatch", "plan.tsv", "--pending"};
    QTest::newRow("--tool to --run") << QStringList{"--run", "plan.tsv", "--task", "1", "--tool", "/x"};
    QTest::newRow("two commands") << QStringList{"--status", "plan.tsv", "--sbatch", "plan.tsv"};
    QTest::newRow("a source to --run") << QStringList{"--run", "plan.tsv", "--task", "1", "in/a.avi"};
    QTest::newRow("--keep-partial to --run") << QStringList{"--run", "plan.tsv", "--task", "1", "--keep-partial"};
}

// An option that its command does not read is refused, not passed over.
void TestPlan::optionsBelongToTheirCommand()
{
    QFETCH(QStringList, arguments);
    // The plan exists, so a status of 2 cannot come from a missing one.
    plan({"a.avi"});
    const Run run = runTool(arguments);
    QVERIFY2(run.exitCode == 2, run.out + run.err);
    QVERIFY(runs().isEmpty());
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 0}}));
}

// Tabs, line breaks, backslashes and bytes that are not UTF-8 are kept through the
// plan's text, so each task converts its own file into its own name.
void TestPlan::namesOfAnyBytesSurviveThePlan()
{
    // The names are handled as raw bytes, because a QString cannot carry bytes that are not valid
    // UTF-8 back to the same file name.
    const QByteArray root = QFile::encodeName(m_dir->path());
    // A backslash followed by t or x41 is part of these names, so reading the plan must not turn
    // it into a tab or an A. The literal after \xc3\xbc is split because the b and e of "ber"
    // would otherwise be read as further hex digits.
    const QList<QByteArray> names{"tab\there.avi", "line\nbreak.avi", "back\\slash \\t.avi", "bad\xff\xfe.avi",
                                  "\xc3\xbc"
                                  "ber \\x41.avi",
                                  "it's \"quoted\".avi"};
    QVERIFY(MakeRawFolder(root + "/in"));
    for (const QByteArray &name : names)
        QVERIFY(MakeRawFile(root + "/in/" + name, "source"));
    const auto cleanRaw = qScopeGuard([&root] {
        RemoveRawTree(root + "/in");
        RemoveRawTree(root + "/out");
    });
    const Run made =
        runTool({"--plan", "plan.tsv", "--profile", "880", "--encoder", FAKE_ENCODER_PATH, "--output", "out", "in"});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    const QByteArray text = readFile(path("plan.tsv"));
    // Six names give 12 newlines: a name takes one line, so its own line break must be stored in
    // another form.
    QCOMPARE(text.count('\n'), 3 + 3 + names.size());

    // copyinput gives the output the source's bytes, and "source" is 6 long, which st_size is
    // compared with below.
    m_environment.insert("FAKE_SCRIPT", "copyinput\n");
    const Run run = runTool({"--run", "plan.tsv", "--tasks", "1-" + QString::number(names.size())});
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    for (const QByteArray &name : names) {
        const QByteArray output = root + "/out/" + name.chopped(4) + ".mp4";
        struct stat info
        {
        };
        QVERIFY2(::lstat(output.constData(), &info) == 0 && info.st_size == 6, output.constData());
    }
    QCOMPARE(runTool({"--status", "plan.tsv"}).out,
             QStringLiteral("%1 tasks: %1 done, 0 running, 0 failed, 0 pending\n").arg(names.size()).toUtf8());
}

void TestPlan::planIsNotMadeTwice()
{
    plan({"a.avi"});
    // The same command as plan() used, on the same sources: it has to stop before reserving
    // a_1.mp4.
    const Run again =
        runTool({"--plan", "plan.tsv", "--profile", "880", "--encoder", FAKE_ENCODER_PATH, "--output", "out", "in"});
    QCOMPARE(again.exitCode, 2);
    QVERIFY2(again.err.contains("exists already"), again.err.constData());
    // The first plan's names are the only ones.
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 0}}));
}

// The script runs the tasks still to do when it was made, a slice per array task,
// and the same script run again converts nothing twice.
void TestPlan::jobScriptRunsWhatIsLeft()
{
    plan({"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"});
    QCOMPARE(runTool({"--run", "plan.tsv", "--task", "2"}).exitCode, 0);
    const Run made = runTool({"--sbatch", "plan.tsv", "--task-stride", "3", "--throttle", "2"});
    QCOMPARE(made.exitCode, 0);
    const QByteArray script = made.out;
    QVERIFY2(script.startsWith("#!/bin/sh\n"), script.constData());
    // Task 2 is done, which leaves four; in slices of 3 they fill two array tasks, 1-2. The %2 is
    // the throttle.
    QVERIFY2(script.contains("\n#SBATCH --array=1-2%2\n"), script.constData());
    QVERIFY2(script.contains(" --run " + QFile::encodeName(path("plan.tsv")) + " --tasks 1,3-5 --task-stride 3 "
                                                                               "--task-from-env\n"),
             script.constData());
    // exec puts the tool in the shell's place, so a signal meant for the job's process reaches the
    // tool itself.
    QVERIFY2(script.contains("exec " + QFile::encodeName(Tool) + " --run"), script.constData());

    QFile file(path("job.sh"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script) == script.size());
    file.close();
    // Plays Slurm's part: the #SBATCH lines are comments to sh, and the two ids are set by hand.
    // No working directory is set, so the script has to name its plan by a full path. Gives -1
    // when the script hangs or dies from a signal.
    const auto runArrayTask = [this](int index) {
        QProcess shell;
        QProcessEnvironment environment = m_environment;
        environment.insert("SLURM_ARRAY_JOB_ID", "77");
        environment.insert("SLURM_ARRAY_TASK_ID", QString::number(index));
        shell.setProcessEnvironment(environment);
        shell.start("sh", {path("job.sh")});
        return shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    };
    // Of the list 1,3,4,5 the first slice holds 1, 3 and 4 and the second holds 5, which is why
    // their logs are searched for a.avi and e.avi.
    QCOMPARE(runArrayTask(1), 0);
    QCOMPARE(runArrayTask(2), 0);
    QStringList sources = convertedSources();
    sources.sort();
    QCOMPARE(sources, (QStringList{"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"}));
    // One log an array task, beside the plan.
    QVERIFY(readFile(path("plan.tsv.tasks/logs/job-77_1.log")).contains("Done: a.avi"));
    QVERIFY(readFile(path("plan.tsv.tasks/logs/job-77_2.log")).contains("Done: e.avi"));
    QCOMPARE(runArrayTask(1), 0);
    QCOMPARE(convertedSources().size(), 5);
    QVERIFY(readFile(path("plan.tsv.tasks/logs/job-77_1.log")).contains("Already done: task 1"));

    const Run nothingLeft = runTool({"--sbatch", "plan.tsv"});
    QCOMPARE(nothingLeft.exitCode, 0);
    // Standard output stays empty, so a pipe into sbatch gets no script; the reason goes to
    // standard error.
    QCOMPARE(nothingLeft.out, QByteArray());
    QVERIFY2(nothingLeft.err.contains("nothing to submit"), nothingLeft.err.constData());
}

void TestPlan::jobArrayStaysUnderSlurmsLimit()
{
    const int count = 2500;
    for (int i = 1; i <= count; ++i)
        makeFile(QStringLiteral("in/clip%1.avi").arg(i), "x");
    QCOMPARE(
        runTool({"--plan", "plan.tsv", "--profile", "880", "--encoder", FAKE_ENCODER_PATH, "--output", "out", "in"})
            .exitCode,
        0);
    // A stride of 1 would need 2500 array tasks, so the tool has to choose a larger one.
    const Run made = runTool({"--sbatch", "plan.tsv", "--task-stride", "1"});
    const QRegularExpressionMatch array = QRegularExpression("\n#SBATCH --array=1-(\\d+)\n").match(made.out);
    const QRegularExpressionMatch stride = QRegularExpression(" --task-stride (\\d+) ").match(made.out);
    QVERIFY2(array.hasMatch() && stride.hasMatch(), made.out.constData());
    // At most 999 array tasks for 2500 tasks needs a stride of at least 3: 834 * 3 = 2502 covers
    // them. The exact stride is left open.
    QVERIFY(array.captured(1).toInt() <= 999);
    QVERIFY(array.captured(1).toInt() * stride.captured(1).toInt() >= count);
    QVERIFY(made.out.contains(" --tasks 1-2500 "));
}

// GNU parallel's --resume-failed matches jobs by their line: a run changes none.
void TestPlan::parallelLinesStayTheSame()
{
    plan({"a.avi", "b.avi"});
    const Run before = runTool({"--parallel-lines", "plan.tsv", "--tool", "/opt/orvanta/orvanta-convert"});
    QCOMPARE(before.out, "/opt/orvanta/orvanta-convert --run " + QFile::encodeName(path("plan.tsv")) + " --task 1\n"
                                                                                                       "/opt/orvanta/orvanta-convert --run "
                             + QFile::encodeName(path("plan.tsv"))
                             + " --task 2\n");
    QCOMPARE(runTool({"--run", "plan.tsv", "--task", "1"}).exitCode, 0);
    // Task 1 is done by now and keeps its line, where --sbatch would leave it out.
    QCOMPARE(runTool({"--parallel-lines", "plan.tsv", "--tool", "/opt/orvanta/orvanta-convert"}).out, before.out);
}

namespace {
enum class Planted {
    LinkToAFileOutside,
    LinkIntoAnotherFolder,
    NamedPipe,
    SomeoneElsesEmptyFile
};
}

void TestPlan::dryRunLinesWriteOnlyTheirOwnPlaceholder_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::newRow("a link to a file outside") << Planted::LinkToAFileOutside;
    QTest::newRow("a link into another folder") << Planted::LinkIntoAnotherFolder;
    QTest::newRow("a named pipe") << Planted::NamedPipe;
    QTest::newRow("another empty file") << Planted::SomeoneElsesEmptyFile;
}

// What a stranger puts at a line's placeholder in a shared folder is never written
// through, nor replaced: the line refuses, and leaves nothing of its own behind.
void TestPlan::dryRunLinesWriteOnlyTheirOwnPlaceholder()
{
    QFETCH(Planted, planted);
    makeFile("in/a.avi");
    makeFile("victim/precious.txt", "precious");
    QVERIFY(QDir().mkpath(path("elsewhere")));
    // A dry run converts nothing: it reserves the names and prints one shell command line per
    // source.
    const Run dry = runTool({"--dry-run", "--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "in"});
    QCOMPARE(dry.exitCode, 0);

    const QByteArray placeholder = QFile::encodeName(path("out/a.mp4"));
    // Put in place by a rename, as an attacker would: a file made after an unlink
    // may get the placeholder's inode number again.
    if (planted == Planted::SomeoneElsesEmptyFile)
        makeFile("out/other.mp4", "");
    // Neither QFile::link nor QFile::rename overwrites a file, and mkfifo fails on a taken name,
    // so the placeholder has to go first.
    QVERIFY(::unlink(placeholder.constData()) == 0);
    switch (planted) {
    case Planted::LinkToAFileOutside:
        QVERIFY(QFile::link(path("victim/precious.txt"), path("out/a.mp4")));
        break;
    case Planted::LinkIntoAnotherFolder:
        // The link's target does not exist; writing through it would create planted.mp4, which the
        // look into elsewhere below would find.
        QVERIFY(QFile::link(path("elsewhere/planted.mp4"), path("out/a.mp4")));
        break;
    case Planted::NamedPipe:
        // Opening a pipe for writing blocks until someone reads, so a line that tried it would run
        // into the 20 s wait.
        QVERIFY(::mkfifo(placeholder.constData(), 0666) == 0);
        break;
    case Planted::SomeoneElsesEmptyFile:
        QVERIFY(QFile::rename(path("out/other.mp4"), path("out/a.mp4")));
        break;
    }

    QProcess shell;
    shell.setProcessEnvironment(m_environment);
    shell.start("sh", {"-c", QString::fromUtf8(dry.out.trimmed())});
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.exitCode(), 1);
    QVERIFY(shell.readAllStandardError().contains("not converted"));
    QVERIFY(runs().isEmpty());
    QCOMPARE(readFile(path("victim/precious.txt")), QByteArray("precious"));
    QCOMPARE(namesIn(path("elsewhere")), QStringList{});
    QVERIFY(PartialFoldersIn(path("out")).isEmpty());
    const QFileInfo standing(path("out/a.mp4"));
    // isSymLink() comes first because size() of a link is that of its target, 8 for precious.txt.
    QVERIFY(standing.isSymLink() || standing.size() == 0);
}

// Slurm's scancel or a time limit sends SIGTERM to every process of the task: the
// encoder may close a short file that plays, which must not take the name.
void TestPlan::stoppedDryRunLineLeavesNothing()
{
    makeFile("in/a.avi");
    const Run dry = runTool({"--dry-run", "--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "in"});
    QCOMPARE(dry.exitCode, 0);
    m_environment.insert("FAKE_SCRIPT", "write the first half\nsleep 30000\n");
    QProcess shell;
    shell.setProcessEnvironment(m_environment);
    // setsid puts the line into a process group of its own, numbered like the shell's process, so
    // the negative id below signals the shell and its children but not the test.
    shell.start("setsid", {"sh", "-c", QString::fromUtf8(dry.out.trimmed())});
    QVERIFY(waitForRuns(1));
    QVERIFY(::kill(-pid_t(shell.processId()), SIGTERM) == 0);
    QVERIFY(shell.waitForFinished(20000));
    // The shell around the line may go with the signal itself.
    QVERIFY(shell.exitStatus() == QProcess::CrashExit || shell.exitCode() == 128 + SIGTERM);
    // The line's own subshell may outlive the shell around it for a moment.
    QTRY_VERIFY(PartialFoldersIn(path("out")).isEmpty());
    // The empty placeholder has to stay, since the same printed line looks for it when run again.
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 0}}));

    // The same line again finishes it.
    m_environment.insert("FAKE_SCRIPT", "write converted\n");
    shell.setProcessEnvironment(m_environment);
    shell.start("sh", {"-c", QString::fromUtf8(dry.out.trimmed())});
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(readFile(path("out/a.mp4")), QByteArray("converted"));
}

// A dry run stopped early (| head -1) leaves names nobody will fill; --release
// gives up exactly those, never a filled output or a user's own empty file.
void TestPlan::releaseGivesUpOnlyUnfilledPlaceholders()
{
    makeFile("in/a.avi");
    makeFile("in/b.avi");
    makeFile("in/c.avi");
    // An empty file of the user's own, in place before the dry run; its size alone does not tell
    // it from a placeholder.
    makeFile("out/mine.mp4", "");
    const Run dry = runTool({"--dry-run", "--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "in"});
    QCOMPARE(dry.exitCode, 0);
    QProcess shell;
    shell.setProcessEnvironment(m_environment);
    shell.start("sh", {"-c", QString::fromUtf8(dry.out.split('\n').first())});
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.exitCode(), 0);

    const Run released = runTool({"--release", "out"});
    QCOMPARE(released.exitCode, 0);
    QVERIFY2(released.out.startsWith("Released 2 placeholders"), released.out.constData());
    QCOMPARE(visibleIn(path("out")), (QMap<QString, qint64>{{"a.mp4", 9}, {"mine.mp4", 0}}));
    // The names are free again for the next run.
    const Run next = runTool({"--dry-run", "--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "in"});
    // b.mp4 without a number shows that the released name is taken again.
    QVERIFY2(next.out.contains(QFile::encodeName(path("out/b.mp4"))), next.out.constData());
    // Three this time: a.mp4 is filled, so the new dry run reserved another name for a.avi beside
    // b.mp4 and c.mp4.
    QCOMPARE(runTool({"--release", "out"}).out.left(20), QByteArray("Released 3 placehold"));
}

// Uses QCoreApplication, so no display is needed; the moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlan)
#include "tst_plan.moc"

/*
 * Converts a batch of generated clips through child processes and checks that the outputs are
 * complete after a crash, or when a shell loop runs the commands. Both tests have the converter
 * print command lines into lines.txt, which GNU parallel or the loop then reads from standard
 * input. The temporary folder is the shared state: the tool, parallel and the shell all work in
 * it, so relative names such as out and plan.tsv mean the same to each of them.
 */
#include "support/clusterbatch.h"
#include "support/failonprocessleftrunning.h"
#include "support/processesmentioning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");
constexpr int ClipCount = 20;

// Returns one line for each damaged output and an empty string when none is found. An output is
// matched to its source by base name, so out/clip07.mp4 is checked against clips/clip07.mkv.
QString outputProblems(const QDir &dir)
{
    QString problems;
    for (const QFileInfo &output : ClusterBatch::VisibleOutputs(dir.filePath("out"))) {
        // Zero-size files are passed over, so an empty result does not prove that the batch is
        // finished; callers also count the complete outputs.
        if (output.size() == 0)
            continue;
        const QString problem = ClusterBatch::WholenessProblem(
            output.filePath(), dir.filePath("clips/" + output.completeBaseName() + ".mkv"));
        if (!problem.isEmpty())
            problems += problem + QLatin1Char('\n');
    }
    return problems;
}
}

// A plan's tasks run by GNU parallel on this machine, three at a time: the
// machine that runs parallel dies in the middle (parallel and its jobs killed at
// once), and parallel --resume-failed with the same lines finishes the batch.
class TestClusterParallel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test row, so a process left by one row is
    // not blamed on the next.
    void init() { FailOnProcessLeftRunning(); }
    void cleanup() { FailOnProcessLeftRunning(); }

    void killedRunResumes();
    void dryRunLinesInAReadLoop_data();
    void dryRunLinesInAReadLoop();
};

void TestClusterParallel::killedRunResumes()
{
    const QString parallel = QStandardPaths::findExecutable("parallel");
    const QString setsid = QStandardPaths::findExecutable("setsid");
    if (parallel.isEmpty() || setsid.isEmpty())
        QSKIP("GNU parallel (package parallel) or setsid is not installed");
    if (!QFileInfo(ClusterBatch::Encoder).isExecutable() || !QFileInfo(ClusterBatch::Prober).isExecutable())
        QSKIP("ffmpeg and ffprobe are not installed");

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir dir(work.path());
    QVERIFY(ClusterBatch::MakeClips(dir.filePath("clips"), ClipCount));
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(Tool, {"--plan", "plan.tsv", "--profile", "880", "--encoder", ClusterBatch::Encoder, "--output", "out",
                      "clips"});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    tool.start(Tool, {"--parallel-lines", "plan.tsv"});
    QVERIFY(tool.waitForFinished(60000));
    QFile lines(dir.filePath("lines.txt"));
    QVERIFY(lines.open(QIODevice::WriteOnly) && lines.write(tool.readAllStandardOutput()) > 0);
    lines.close();

    // Both runs use the same joblog and the same input lines. The joblog is what --resume-failed
    // reads to tell finished jobs from those still to run.
    const auto runParallel = [&](const QStringList &extra) {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(dir.path());
        process->setStandardInputFile(dir.filePath("lines.txt"));
        // A session of its own, so that the whole of it can be killed at once.
        process->start(setsid, QStringList{parallel, "--will-cite", "-j3", "--joblog", dir.filePath("joblog")} + extra);
        return process;
    };

    std::unique_ptr<QProcess> first = runParallel({});
    // The process id used for the kill below is valid only once the process has started.
    QVERIFY(first->waitForStarted());
    const QString out = dir.filePath("out");
    QTRY_VERIFY_WITH_TIMEOUT(ClusterBatch::CompleteOutputs(out) >= 3, 120000);
    // A negative pid addresses a process group. The process started through setsid leads its own
    // group, so its pid is also the group's id and the test itself is not hit.
    QVERIFY(::kill(-pid_t(first->processId()), SIGKILL) == 0);
    QVERIFY(first->waitForFinished(20000));
    // Killed processes may take a moment to vanish; judging the files earlier could catch one
    // still being written.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesMentioning(dir.path()).isEmpty(), 30000);
    QVERIFY2(ClusterBatch::CompleteOutputs(out) < ClipCount, "parallel ended before it could be killed");
    const QString afterKill = outputProblems(dir);
    QVERIFY2(afterKill.isEmpty(), qPrintable(afterKill));

    std::unique_ptr<QProcess> second = runParallel({"--resume-failed"});
    QVERIFY(second->waitForFinished(180000));
    QVERIFY2(second->exitCode() == 0, second->readAllStandardError().constData());

    QStringList names;
    for (const QFileInfo &output : ClusterBatch::VisibleOutputs(out))
        names << output.fileName();
    QStringList expected;
    for (int i = 1; i <= ClipCount; ++i)
        expected << QStringLiteral("clip%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
    // The list comparison also checks order and extra files: exactly clip01.mp4 to clip20.mp4,
    // with no second name for a clip that was converted again.
    QCOMPARE(names, expected);
    QCOMPARE(ClusterBatch::CompleteOutputs(out), ClipCount);
    const QString problems = outputProblems(dir);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    tool.start(Tool, {"--status", "plan.tsv"});
    QVERIFY(tool.waitForFinished(60000));
    // The text is compared byte for byte and spells out 20, so it has to change together with
    // ClipCount.
    QCOMPARE(tool.readAllStandardOutput(), QByteArray("20 tasks: 20 done, 0 running, 0 failed, 0 pending\n"));
}

void TestClusterParallel::dryRunLinesInAReadLoop_data()
{
    QTest::addColumn<QString>("loop");
    // An empty IFS and read -r keep leading blanks and backslashes of a line intact. This row
    // starts a new shell per line, the next one runs the line in the loop's own shell; in both,
    // the command inherits lines.txt as its standard input.
    QTest::newRow("sh -c") << R"(while IFS= read -r line; do sh -c "$line"; done < lines.txt)";
    QTest::newRow("eval") << R"(while IFS= read -r line; do eval "$line"; done < lines.txt)";
}

// The usual chunking idiom feeds the lines through the standard input, which an
// encoder reading it would eat: every line must still run.
void TestClusterParallel::dryRunLinesInAReadLoop()
{
    QFETCH(QString, loop);
    if (!QFileInfo(ClusterBatch::Encoder).isExecutable() || !QFileInfo(ClusterBatch::Prober).isExecutable())
        QSKIP("ffmpeg and ffprobe are not installed");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir dir(work.path());
    const int count = 6;
    QVERIFY(ClusterBatch::MakeClips(dir.filePath("clips"), count));
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.setStandardOutputFile(dir.filePath("lines.txt"));
    tool.start(Tool, {"--dry-run", "--profile", "880", "--encoder", ClusterBatch::Encoder, "--output", "out", "clips"});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);

    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    shell.start("sh", {"-c", loop});
    QVERIFY(shell.waitForFinished(120000));
    // A command that swallowed the rest of lines.txt would end the loop early and leave fewer than
    // 6 outputs.
    QCOMPARE(ClusterBatch::CompleteOutputs(dir.filePath("out")), count);
    const QString problems = outputProblems(dir);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_GUILESS_MAIN(TestClusterParallel)
#include "tst_cluster_parallel.moc"

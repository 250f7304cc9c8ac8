/*
 * Takes a batch of clips through a Slurm job array, cancels it halfway and submits the same script
 * again. The converter writes a plan, then prints a batch script from it, which is saved as job.sh
 * and handed to sbatch in the temporary folder. Progress is followed from outside, by counting
 * complete outputs and asking the cluster how many jobs are left. The files are judged after the
 * jobs and their processes are gone, first for damage and at the end for completeness.
 */
#include "support/clusterbatch.h"
#include "support/failonprocessleftrunning.h"
#include "support/processesmentioning.h"
#include "support/runtool.h"
#include "support/slurmcluster.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");
constexpr int ClipCount = 20;

// Runs the converter in the given folder, against which the relative names in the arguments
// resolve, with a limit of 120000 ms.
ToolRun runTool(const QString &folder, const QStringList &arguments)
{
    return RunTool(Tool, arguments, 120000, folder);
}
}

// A plan run as a job array on a real one-node Slurm cluster that the test starts
// and stops itself: cancelled in the middle, then submitted again.
class TestClusterSlurm : public QObject
{
    Q_OBJECT

private slots:
    void init() { FailOnProcessLeftRunning(); }
    void cleanup() { FailOnProcessLeftRunning(); }

    void cancelledArrayFinishesWhenSubmittedAgain();
};

void TestClusterSlurm::cancelledArrayFinishesWhenSubmittedAgain()
{
    if (const QString missing = SlurmCluster::missing(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no Slurm cluster can start here: ") + missing));
    if (!QFileInfo(ClusterBatch::Encoder).isExecutable() || !QFileInfo(ClusterBatch::Prober).isExecutable())
        QSKIP("ffmpeg and ffprobe are not installed");

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir dir(work.path());
    QVERIFY(ClusterBatch::MakeClips(dir.filePath("clips"), ClipCount));

    SlurmCluster cluster;
    QVERIFY2(cluster.isUp(), qPrintable(cluster.error()));
    // A failed QVERIFY returns from the function at once, so the guard is what stops the cluster
    // on those paths. Being declared last, it runs before the cluster object and the folder are
    // destroyed.
    const auto stopCluster = qScopeGuard([&cluster] { cluster.stop(); });

    const ToolRun planned = runTool(dir.path(), {"--plan", "plan.tsv", "--profile", "880", "--encoder",
                                                 ClusterBatch::Encoder, "--output", "out", "clips"});
    QVERIFY2(planned.exitCode == 0, planned.out + planned.err);
    // Two array tasks at a time, so that the cancel finds some done and some not begun.
    const ToolRun script = runTool(dir.path(), {"--sbatch", "plan.tsv", "--task-stride", "1", "--throttle", "2"});
    QVERIFY2(script.exitCode == 0, script.err.constData());
    QFile file(dir.filePath("job.sh"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script.out) == script.out.size());
    file.close();

    QByteArray errors;
    const std::optional<QByteArray> submitted =
        cluster.run("sbatch", {"--parsable", "--chdir", dir.path(), dir.filePath("job.sh")}, &errors);
    QVERIFY2(submitted, errors.constData());
    // With --parsable, sbatch prints the job id, followed by a semicolon and the cluster name
    // where there is one: both "12" and "12;name" give "12".
    const QString jobId = QString::fromLatin1(submitted->trimmed().split(';').first());

    const QString out = dir.filePath("out");
    QTRY_VERIFY_WITH_TIMEOUT(ClusterBatch::CompleteOutputs(out) >= 3, 120000);
    QVERIFY(cluster.run("scancel", {jobId}, &errors));
    QTRY_VERIFY_WITH_TIMEOUT(cluster.jobsLeft() == 0, 60000);
    // An empty queue does not yet mean that the encoders have exited, so the outputs are looked at
    // only after no process mentions their folder.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesMentioning(dir.filePath("out")).isEmpty(), 30000);

    // Cancelled in the middle: what stands under a name is whole or an empty placeholder.
    const int doneBeforeCancel = ClusterBatch::CompleteOutputs(out);
    QVERIFY2(doneBeforeCancel < ClipCount, "the array ended before it could be cancelled");
    for (const QFileInfo &output : ClusterBatch::VisibleOutputs(out)) {
        if (output.size() == 0)
            continue;
        const QString source = dir.filePath("clips/" + output.completeBaseName() + ".mkv");
        const QString problem = ClusterBatch::WholenessProblem(output.filePath(), source);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The same script again finishes the batch, into the same names.
    const std::optional<QByteArray> again =
        cluster.run("sbatch", {"--parsable", "--chdir", dir.path(), dir.filePath("job.sh")}, &errors);
    QVERIFY2(again, errors.constData());
    QTRY_VERIFY_WITH_TIMEOUT(cluster.jobsLeft() == 0, 180000);

    QStringList names;
    for (const QFileInfo &output : ClusterBatch::VisibleOutputs(out)) {
        names << output.fileName();
        const QString source = dir.filePath("clips/" + output.completeBaseName() + ".mkv");
        // Unlike the loop after the cancel, this one does not skip zero-size files, so a leftover
        // placeholder is put to the check as well.
        const QString problem = ClusterBatch::WholenessProblem(output.filePath(), source);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QStringList expected;
    for (int i = 1; i <= ClipCount; ++i)
        expected << QStringLiteral("clip%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
    // A repeated task that picked a new name instead of reusing its old one would show up here as
    // an extra entry.
    QCOMPARE(names, expected);
    const ToolRun status = runTool(dir.path(), {"--status", "plan.tsv"});
    QCOMPARE(status.out, QByteArray("20 tasks: 20 done, 0 running, 0 failed, 0 pending\n"));
}

QTEST_GUILESS_MAIN(TestClusterSlurm)
#include "tst_cluster_slurm.moc"

// The cost of cutting a plan into tasks: every task of a batch of short clips run
// as a process of its own (one task an array task, as a job array of one line a
// task runs them) against the same tasks run by one process a slice
// (--tasks 1-N, as the job script of --sbatch runs them), and a second run of the
// finished batch, which must only find every task done. A job array adds the
// scheduler's own cost per array task on top (about a second each on Slurm), which
// slices divide the same way.
//
// Usage: bench_cli_plan_slices [clips=40] [rounds=3]
#include "bench/median.h"
#include "bench/testclip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");

bool runTool(const QString &folder, const QStringList &arguments)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(Tool, arguments);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(stderr, "orvanta-convert %s failed: %s\n", qPrintable(arguments.join(' ')),
                     tool.readAll().constData());
        return false;
    }
    return true;
}

bool plan(const QString &folder, const QString &planName, const QString &output)
{
    return runTool(folder, {"--plan", planName, "--profile", "880", "--encoder", SystemEncoder, "--output", output,
                            "clips"});
}

// Seconds, or a negative number when a run failed.
double timed(const std::function<bool()> &work)
{
    QElapsedTimer timer;
    timer.start();
    return work() ? double(timer.nsecsElapsed()) / 1e9 : -1;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int clips = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 40;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QDir dir(work.path());
    QDir().mkpath(dir.filePath("clips"));
    for (int i = 1; i <= clips; ++i) {
        if (!MakeTestClip(SystemEncoder, dir.filePath(QStringLiteral("clips/clip%1.avi").arg(i)),
                          TestClip{1, QStringLiteral("testsrc"), QStringLiteral("160x120"), QStringLiteral("10"), 3}))
            return 1;
    }

    std::vector<double> oneEach;
    std::vector<double> oneSlice;
    std::vector<double> doneAgain;
    for (int round = 0; round < rounds; ++round) {
        const QString a = QStringLiteral("each%1").arg(round);
        const QString b = QStringLiteral("slice%1").arg(round);
        if (!plan(dir.path(), a + ".tsv", a) || !plan(dir.path(), b + ".tsv", b))
            return 1;
        oneEach.push_back(timed([&] {
            for (int task = 1; task <= clips; ++task) {
                if (!runTool(dir.path(), {"--run", a + ".tsv", "--task", QString::number(task)}))
                    return false;
            }
            return true;
        }));
        oneSlice.push_back(
            timed([&] { return runTool(dir.path(), {"--run", b + ".tsv", "--tasks", QStringLiteral("1-%1").arg(clips)}); }));
        doneAgain.push_back(
            timed([&] { return runTool(dir.path(), {"--run", b + ".tsv", "--tasks", QStringLiteral("1-%1").arg(clips)}); }));
    }
    const double each = median(oneEach);
    const double slice = median(oneSlice);
    const double again = median(doneAgain);
    if (each < 0 || slice < 0 || again < 0)
        return 1;
    std::printf("%d clips, median of %d rounds\n", clips, rounds);
    std::printf("one process a task:     %.2f s (%.0f ms a task)\n", each, 1000 * each / clips);
    std::printf("one process a slice:    %.2f s (%.0f ms a task)\n", slice, 1000 * slice / clips);
    std::printf("slice / one each:       %.2f\n", slice / each);
    std::printf("the done batch again:   %.2f s (%.1f ms a task)\n", again, 1000 * again / clips);
    return 0;
}

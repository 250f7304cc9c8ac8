// One conversion through the engine against the same encoder call run directly
// with QProcess, in one run of this program. The engine's wall time is counted
// from the encoder's launch to the end of the run (the row turning "play"); the
// wait for the once-a-second tick and the start delay are reported apart.
// Target: engine / direct at most 1.03.
//
// The engine runs its encoders at idle priority, so the direct call is timed
// both at normal and at idle priority; on a busy machine only the idle one is a
// fair comparison.
//
// Then the engine's read-back of each output (the encoder copying the output's
// streams to the null muxer before the row may turn "play") is timed apart: one
// short and one long conversion through the engine, with and without it.
//
// Usage: bench_engine_vs_direct [rounds=3] [source seconds=60]
// The source is lengthened until one conversion takes at least 10 s.
#include "bench/idlepriority.h"
#include "bench/median.h"
#include "bench/testclip.h"
#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversioncommand.h"
#include "engine/conversionengine.h"
#include "shell/desktop.h"
#include "shell/programfolder.h"
#include "tests/support/programfolderwithencoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
constexpr int ProfileID = 8; // AVI H.264 640x360, MP3
constexpr double MinimumRunSeconds = 10.0;

class SilentDesktop : public Desktop
{
public:
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool askYesNo(const QString &text) override
    {
        std::fprintf(stderr, "question: %s\n", qPrintable(text));
        return false;
    }
    bool open(const QString &) override { return true; }
};

// Processor time of this program and of its ended children, in seconds.
struct CpuTimes
{
    double self = 0;
    double children = 0;

    static CpuTimes now()
    {
        CpuTimes times;
#if defined(Q_OS_LINUX)
        const auto seconds = [](const rusage &usage) {
            return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        };
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        times.self = seconds(usage);
        getrusage(RUSAGE_CHILDREN, &usage);
        times.children = seconds(usage);
#endif
        return times;
    }
    CpuTimes operator-(const CpuTimes &other) const { return {self - other.self, children - other.children}; }
};

struct DirectRun
{
    double seconds = 0;
    int exitCode = -1;
    CpuTimes cpu;
};

// The encoder call run as plainly as QProcess allows, its console read and dropped.
DirectRun runDirect(const ConversionCommand &command, bool idle)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(ProgramFolder());
    if (idle)
        RunAtIdlePriority(process);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&process] { process.readAll(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    const CpuTimes before = CpuTimes::now();
    QElapsedTimer clock;
    clock.start();
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return {};
    loop.exec();
    DirectRun run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.cpu = CpuTimes::now() - before;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

struct EngineRun
{
    double tickWait = 0;   // queued -> the tick that starts it
    double startDelay = 0; // that tick -> encoder launch
    double seconds = 0;    // encoder launch -> end of the run
    bool played = false;
    CpuTimes cpu; // from the click to the end of the run
};

// One conversion of the source through the engine with its real tick.
EngineRun runEngine(const QString &source, const QString &outputFolder, bool readBack = true)
{
    SilentDesktop desktop;
    ConversionEngine engine(desktop);
    engine.setOutputsReadBack(readBack);
    engine.setOutputFolder(outputFolder);
    engine.setMaxParallel(1);
    engine.setSelectedProfileReader([] { return ProfileID; });

    engine.rows().addEntry(source);
    engine.rows().markReady(engine.rows().videoIdAt(0));

    QElapsedTimer clock;
    qint64 started = -1, launched = -1, ended = -1;
    EngineRun run;
    QEventLoop loop;
    QObject::connect(&engine.rows(), &EntryRows::changed, &loop, [&](const QString &, RowState, RowState state) {
        if (state == RowState::Starting && started < 0) {
            started = clock.nsecsElapsed();
        } else if (state == RowState::Running && launched < 0) {
            // Shown right before the launch; nothing between the two waits.
            launched = clock.nsecsElapsed();
        } else if (launched >= 0 && (state == RowState::Done || state == RowState::Failed)) {
            ended = clock.nsecsElapsed();
            run.played = state == RowState::Done;
            loop.quit();
        }
    });

    const CpuTimes before = CpuTimes::now();
    clock.start();
    engine.convertAll();
    loop.exec();
    run.cpu = CpuTimes::now() - before;
    run.tickWait = double(started) / 1e9;
    run.startDelay = double(launched - started) / 1e9;
    run.seconds = double(ended - launched) / 1e9;
    return run;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    int sourceSeconds = argc > 2 ? std::max(5, atoi(argv[2])) : 60;

    if (!QFileInfo(SystemEncoder).isExecutable()) {
        std::printf("no encoder at %s; nothing measured\n", qPrintable(SystemEncoder));
        return 0;
    }
    QTemporaryDir dir;
    UseProgramFolderWithEncoder(dir.path(), SystemEncoder);

    const int index = ProfileIndexByID(ProfileID);
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(index)];
    const QString source = dir.filePath("source.avi");
    const auto directCommand = [&](int round) {
        const QString output = dir.filePath(QStringLiteral("direct/run%1%2").arg(round).arg(profile.extensionText()));
        return ConversionCommand::build(EncoderPath(), source, profile.paramsText(), output);
    };
    QDir().mkpath(dir.filePath("direct"));

    // Lengthen the source until one direct conversion takes long enough.
    DirectRun probe;
    for (;;) {
        if (!MakeTestClip(SystemEncoder, source, {.seconds = sourceSeconds}))
            return 1;
        probe = runDirect(directCommand(0), true);
        if (probe.exitCode != 0) {
            std::fprintf(stderr, "the encoder rejected the profile (exit %d)\n", probe.exitCode);
            return 1;
        }
        std::printf("source %d s: direct conversion %.2f s\n", sourceSeconds, probe.seconds);
        // Some margin, so that a run that happens to be quicker still lasts long enough.
        if (probe.seconds >= MinimumRunSeconds * 1.2)
            break;
        sourceSeconds = int(sourceSeconds * (MinimumRunSeconds * 1.4) / std::max(probe.seconds, 0.5)) + 1;
    }
    std::printf("profile %d: %s\n\n", ProfileID, qPrintable(profile.paramsText()));

    std::vector<double> engineSeconds, directNormal, directIdle, ticks, delays, engineSelf, directSelf;
    for (int round = 1; round <= rounds; ++round) {
        // The order turns each round, so that a change in the machine's load
        // does not always fall on the same contender.
        DirectRun normal, idle;
        EngineRun engine;
        for (int step = 0; step < 3; ++step) {
            switch ((step + round) % 3) {
            case 0: normal = runDirect(directCommand(round), false); break;
            case 1: engine = runEngine(source, dir.filePath(QStringLiteral("engine%1").arg(round))); break;
            default: idle = runDirect(directCommand(round), true); break;
            }
        }
        if (!engine.played || normal.exitCode != 0 || idle.exitCode != 0) {
            std::fprintf(stderr, "round %d: a conversion failed\n", round);
            return 1;
        }
        std::printf("round %d: engine %.3f s (tick wait %.3f s, start delay %.3f s), direct normal %.3f s, "
                    "direct idle %.3f s\n",
                    round, engine.seconds, engine.tickWait, engine.startDelay, normal.seconds, idle.seconds);
        std::printf("         processor time, this program / encoder: engine %.3f / %.2f s, direct normal "
                    "%.3f / %.2f s, direct idle %.3f / %.2f s\n",
                    engine.cpu.self, engine.cpu.children, normal.cpu.self, normal.cpu.children, idle.cpu.self,
                    idle.cpu.children);
        engineSeconds.push_back(engine.seconds);
        directNormal.push_back(normal.seconds);
        directIdle.push_back(idle.seconds);
        ticks.push_back(engine.tickWait);
        delays.push_back(engine.startDelay);
        engineSelf.push_back(engine.cpu.self);
        directSelf.push_back(idle.cpu.self);
    }

    const double engineMedian = median(engineSeconds);
    std::printf("\nmedians over %d rounds, launch to end of run:\n", rounds);
    std::printf("  engine            %.3f s\n", engineMedian);
    std::printf("  direct, idle      %.3f s   ratio engine/direct %.4f (target <= 1.03)\n", median(directIdle),
                engineMedian / median(directIdle));
    std::printf("  direct, normal    %.3f s   ratio engine/direct %.4f\n", median(directNormal),
                engineMedian / median(directNormal));
    std::printf("  apart: tick wait %.3f s, start delay %.3f s\n", median(ticks), median(delays));
    std::printf("  this program's processor time per run: engine %.3f s, direct %.3f s\n", median(engineSelf),
                median(directSelf));

    // The read-back's cost, on a clip of two seconds and on the long source.
    const QString shortSource = dir.filePath("short.avi");
    if (!MakeTestClip(SystemEncoder, shortSource, {.seconds = 2}))
        return 1;
    std::printf("\nread-back of the output, launch to end of run (medians over %d rounds):\n", rounds);
    const struct
    {
        const char *name;
        QString path;
    } readBackSources[] = {{"short (2 s)", shortSource}, {"long", source}};
    int folder = 0;
    for (const auto &readBackSource : readBackSources) {
        std::vector<double> with, without, withEncoderCpu, withoutEncoderCpu;
        for (int round = 1; round <= rounds; ++round) {
            for (int step = 0; step < 2; ++step) {
                const bool readBack = (step + round) % 2 == 0;
                const EngineRun run = runEngine(readBackSource.path,
                                                dir.filePath(QStringLiteral("readback%1").arg(++folder)), readBack);
                if (!run.played) {
                    std::fprintf(stderr, "%s: a conversion failed\n", readBackSource.name);
                    return 1;
                }
                (readBack ? with : without).push_back(run.seconds);
                (readBack ? withEncoderCpu : withoutEncoderCpu).push_back(run.cpu.children);
            }
        }
        const double added = median(with) - median(without);
        std::printf("  %-12s with %.3f s, without %.3f s: +%.3f s (%+.1f %%); encoder processor time %.3f / %.3f s\n",
                    readBackSource.name, median(with), median(without), added, 100.0 * added / median(without),
                    median(withEncoderCpu), median(withoutEncoderCpu));
    }
    return 0;
}

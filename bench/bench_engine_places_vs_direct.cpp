// A list of short clips through the engine, paced as the window paces it, against
// the same encoder lines run two at a time by a plain runner with two places, in one
// run of this program: 60 one-second clips, profile 880 (MP4 H.264), two conversions
// at a time. Both sides are timed from the first start to the last end.
// Target: engine / direct at most 1.10.
//
// The engine runs its encoders at idle priority, so the direct lines are timed both at
// normal priority (as `parallel -j2` runs them) and at idle priority; on a busy
// machine only the idle one is a fair comparison.
//
// The engine reads each output back before it calls it done, in-process and after
// the encoder's place is free. A fourth side runs each line followed by the
// encoder's own read-back in one place, as the engine once did: what that second
// start of the encoder cost.
//
// Usage: bench_engine_places_vs_direct [rounds=3] [clips=60] [places=2] [seconds=1] [size=640x360]
#include "bench/idlepriority.h"
#include "bench/median.h"
#include "bench/testclip.h"
#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversioncommand.h"
#include "engine/conversionengine.h"
#include "engine/readbackreport.h"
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
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
constexpr int ProfileID = 880;
int Places = 2; // set from the command line

class SilentDesktop : public Desktop
{
public:
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool askYesNo(const QString &) override { return false; }
    bool open(const QString &) override { return true; }
};

enum class Lines {
    EncoderOnly,
    WithReadBack
};

// The encoder lines, run Places at a time, each started as soon as a place is free.
// With the read-back, each line's place is held until the encoder has read its output
// back, as the engine holds it.
double runDirect(const std::vector<ConversionCommand> &commands, bool idle, Lines lines, int *failures)
{
    std::deque<ConversionCommand> waiting(commands.begin(), commands.end());
    int running = 0;
    QEventLoop loop;
    std::function<void()> fill;
    const auto placeFreed = [&] {
        --running;
        if (running == 0 && waiting.empty())
            loop.quit();
        else
            fill();
    };
    const auto run = [&](const QString &program, const QStringList &arguments, const std::function<void()> &then) {
        auto *process = new QProcess(&loop);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setProgram(program);
        process->setArguments(arguments);
        process->setWorkingDirectory(ProgramFolder());
        if (idle)
            RunAtIdlePriority(*process);
        QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process] { process->readAll(); });
        QObject::connect(process, &QProcess::finished, &loop,
                         [failures, process, then](int code, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || code != 0)
                                 ++*failures;
                             process->deleteLater();
                             then();
                         });
        process->start(QIODevice::ReadWrite);
    };
    fill = [&] {
        while (running < Places && !waiting.empty()) {
            const ConversionCommand command = waiting.front();
            waiting.pop_front();
            ++running;
            if (lines == Lines::EncoderOnly) {
                run(command.program, command.arguments, placeFreed);
                continue;
            }
            const QString output = command.arguments.last();
            run(command.program, command.arguments,
                [&, program = command.program, output] { run(program, ReadBackReport::arguments(output), placeFreed); });
        }
    };
    QElapsedTimer clock;
    clock.start();
    fill();
    loop.exec();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The clips through the engine with its real tick and the window's pacing.
double runEngine(const QStringList &sources, const QString &outputFolder, int *failures)
{
    SilentDesktop desktop;
    ConversionEngine engine(desktop);
    engine.setOutputFolder(outputFolder);
    engine.setMaxParallel(Places);
    engine.setSelectedProfileReader([] { return ProfileID; });
    for (const QString &source : sources) {
        engine.rows().addEntry(source);
        engine.rows().markReady(engine.rows().videoIdAt(engine.rows().count() - 1));
    }
    QEventLoop loop;
    QObject::connect(&engine, &ConversionEngine::listFinished, &loop, [&](int, int failed) {
        *failures += failed;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    engine.convertAll();
    loop.exec();
    return double(clock.nsecsElapsed()) / 1e9;
}
}

int main(int argc, char **argv)
{
    // Rounds are printed as they end, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int clips = argc > 2 ? std::max(2, atoi(argv[2])) : 60;
    if (!QFileInfo(SystemEncoder).isExecutable()) {
        std::printf("no encoder at %s; nothing measured\n", qPrintable(SystemEncoder));
        return 0;
    }
    QTemporaryDir dir;
    UseProgramFolderWithEncoder(dir.path(), SystemEncoder);
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(ProfileID))];

    // One clip, under as many names: each output gets a name of its own.
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    Places = argc > 3 ? std::clamp(atoi(argv[3]), 1, 4) : 2;
    TestClip made;
    made.seconds = argc > 4 ? std::max(1, atoi(argv[4])) : 1;
    if (argc > 5)
        made.size = QString::fromLocal8Bit(argv[5]);
    if (!MakeTestClip(SystemEncoder, clip, made))
        return 1;
    QStringList sources;
    for (int i = 0; i < clips; ++i) {
        sources << dir.filePath(QStringLiteral("clip%1.avi").arg(i, 3, 10, QLatin1Char('0')));
        QFile::link(clip, sources.last());
    }
    const auto directCommands = [&](const QString &folder) {
        QDir().mkpath(folder);
        std::vector<ConversionCommand> commands;
        for (const QString &source : sources) {
            const QString output = folder + QLatin1Char('/') + QFileInfo(source).completeBaseName() + profile.extensionText();
            commands.push_back(ConversionCommand::build(EncoderPath(), source, profile.paramsText(), output));
        }
        return commands;
    };
    std::printf("%d clips of %d s at %s, profile %d, %d at a time: %s\n\n", clips, made.seconds,
                qPrintable(made.size), ProfileID, Places,
                qPrintable(profile.paramsText()));

    std::vector<double> engineSeconds, normalSeconds, idleSeconds, readBackSeconds;
    constexpr int Sides = 4;
    for (int round = 1; round <= rounds; ++round) {
        double engine = 0, normal = 0, idle = 0, readBack = 0;
        int failures = 0;
        // The order turns each round, so a change in the machine's load falls on each in turn.
        for (int step = 0; step < Sides; ++step) {
            const QString folder = dir.filePath(QStringLiteral("round%1-%2").arg(round).arg(step));
            switch ((step + round) % Sides) {
            case 0: normal = runDirect(directCommands(folder), false, Lines::EncoderOnly, &failures); break;
            case 1: engine = runEngine(sources, folder, &failures); break;
            case 2: idle = runDirect(directCommands(folder), true, Lines::EncoderOnly, &failures); break;
            default: readBack = runDirect(directCommands(folder), true, Lines::WithReadBack, &failures); break;
            }
        }
        if (failures > 0) {
            std::fprintf(stderr, "round %d: %d conversions failed\n", round, failures);
            return 1;
        }
        std::printf("round %d: engine %.2f s, direct normal %.2f s, direct idle %.2f s, direct idle with read-back "
                    "%.2f s\n",
                    round, engine, normal, idle, readBack);
        std::fflush(stdout);
        engineSeconds.push_back(engine);
        normalSeconds.push_back(normal);
        idleSeconds.push_back(idle);
        readBackSeconds.push_back(readBack);
    }
    const double engine = median(engineSeconds);
    std::printf("\nmedians over %d rounds, first start to last end:\n", rounds);
    std::printf("  engine, the window's pacing   %.2f s\n", engine);
    std::printf("  direct, normal priority       %.2f s   ratio %.2f (target <= 1.10)\n", median(normalSeconds),
                engine / median(normalSeconds));
    std::printf("  direct, idle priority         %.2f s   ratio %.2f\n", median(idleSeconds),
                engine / median(idleSeconds));
    std::printf("  direct, idle, with read-back  %.2f s   ratio %.2f (the same processes the engine runs)\n",
                median(readBackSeconds), engine / median(readBackSeconds));
    return 0;
}

// A batch of short clips through orvanta-convert against the same encoder commands
// run directly, two at a time as `xargs -P2` would run them, at the same idle
// priority, in one run of this program. On a batch of short files the tool's own
// pacing is what shows: each file must start as soon as a place is free.
// Target: tool / direct at most 1.10.
//
// Usage: bench_cli_vs_direct [rounds=3] [clips=30] [parallel=2] [seconds=1] [size=320x240]
#include "bench/idlepriority.h"
#include "bench/median.h"
#include "bench/testclip.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversioncommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");
constexpr int ProfileID = 880; // MP4, video copied, audio to AAC
int Parallel = 2;              // set from the command line

// Runs the commands, at most Parallel at a time, each started as soon as a place is
// free; their console output is read and dropped. Seconds, or a negative number
// when a command failed.
double runDirect(const std::vector<ConversionCommand> &commands)
{
    QEventLoop loop;
    size_t next = 0;
    int running = 0;
    bool failed = false;
    std::vector<std::unique_ptr<QProcess>> processes;
    std::function<void()> startNext = [&] {
        while (running < Parallel && next < commands.size()) {
            auto process = std::make_unique<QProcess>();
            QProcess *raw = process.get();
            raw->setProcessChannelMode(QProcess::MergedChannels);
            raw->setStandardInputFile(QProcess::nullDevice()); // as xargs gives it
            raw->setProgram(commands[next].program);
            raw->setArguments(commands[next].arguments);
            RunAtIdlePriority(*raw);
            QObject::connect(raw, &QProcess::readyReadStandardOutput, raw, [raw] { raw->readAll(); });
            QObject::connect(raw, &QProcess::finished, &loop, [&, raw](int exitCode, QProcess::ExitStatus status) {
                failed = failed || status != QProcess::NormalExit || exitCode != 0;
                --running;
                startNext();
                if (running == 0)
                    loop.quit();
            });
            raw->start(QIODevice::ReadOnly);
            processes.push_back(std::move(process));
            ++running;
            ++next;
        }
    };
    QElapsedTimer clock;
    clock.start();
    startNext();
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    return failed ? -1 : seconds;
}

// Seconds from starting the tool to its end, or a negative number when it failed.
double runTool(const QString &clips, const QString &output)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    tool.start(Tool, {"--profile", QString::number(ProfileID), "--parallel", QString::number(Parallel),
                      "--encoder", SystemEncoder, "--output", output, clips});
    tool.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(stderr, "orvanta-convert failed:\n%s\n", tool.readAll().constData());
        return -1;
    }
    return seconds;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int clipCount = argc > 2 ? std::max(2, atoi(argv[2])) : 30;

    if (!QFileInfo(SystemEncoder).isExecutable() || !QFileInfo(Tool).isExecutable()) {
        std::printf("needs %s and %s; nothing measured\n", qPrintable(SystemEncoder), qPrintable(Tool));
        return 0;
    }
    QTemporaryDir dir;
    const QString clips = dir.filePath("clips");
    QDir().mkpath(clips);
    // One clip, copied: every file costs the encoder the same.
    const QString first = clips + "/clip00.avi";
    Parallel = argc > 3 ? std::clamp(atoi(argv[3]), 1, 4) : 2;
    TestClip made{.size = QStringLiteral("320x240"), .quality = 0};
    made.seconds = argc > 4 ? std::max(1, atoi(argv[4])) : 1;
    if (argc > 5)
        made.size = QString::fromLocal8Bit(argv[5]);
    if (!MakeTestClip(SystemEncoder, first, made))
        return 1;
    QStringList sources{first};
    for (int i = 1; i < clipCount; ++i) {
        sources << clips + QStringLiteral("/clip%1.avi").arg(i, 2, 10, QLatin1Char('0'));
        QFile::copy(first, sources.last());
    }

    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(ProfileID))];
    const auto commandsInto = [&](const QString &folder) {
        std::vector<ConversionCommand> commands;
        for (const QString &source : std::as_const(sources)) {
            const QString output = folder + "/" + QFileInfo(source).completeBaseName() + profile.extensionText();
            commands.push_back(ConversionCommand::build(SystemEncoder, source, profile.paramsText(), output));
        }
        return commands;
    };
    std::printf("%d clips of %d s at %s, profile %d, %d at a time: %s\n\n", clipCount, made.seconds,
                qPrintable(made.size), ProfileID, Parallel,
                qPrintable(profile.paramsText()));

    std::vector<double> toolSeconds, directSeconds;
    for (int round = 1; round <= rounds; ++round) {
        const QString toolOutput = dir.filePath(QStringLiteral("tool%1").arg(round));
        const QString directOutput = dir.filePath(QStringLiteral("direct%1").arg(round));
        QDir().mkpath(directOutput);
        double tool = 0, direct = 0;
        // The order turns each round, so that a change in the machine's load does not
        // always fall on the same contender.
        for (int step = 0; step < 2; ++step) {
            if ((step + round) % 2 == 0)
                tool = runTool(clips, toolOutput);
            else
                direct = runDirect(commandsInto(directOutput));
        }
        if (tool < 0 || direct < 0) {
            std::fprintf(stderr, "round %d: a conversion failed\n", round);
            return 1;
        }
        std::printf("round %d: orvanta-convert %.3f s, direct %.3f s, ratio %.3f\n", round, tool, direct,
                    tool / direct);
        toolSeconds.push_back(tool);
        directSeconds.push_back(direct);
    }

    const double tool = median(toolSeconds);
    const double direct = median(directSeconds);
    std::printf("\nmedians over %d rounds:\n", rounds);
    std::printf("  orvanta-convert  %.3f s\n", tool);
    std::printf("  direct           %.3f s   ratio tool/direct %.3f (target <= 1.10)\n", direct, tool / direct);
    std::printf("  the tool's own cost per file: %.1f ms\n", (tool - direct) * 1000.0 / clipCount);
    return 0;
}

// A long clip through the engine cut into segments, through the engine in one
// piece, and with the same profile arguments run directly by the encoder (those the
// engine gives a source it did not probe: ProfileParamsFor), in one
// alternated run of this program, for a few default profiles. The engine is timed
// from "Convert" to the row turning "play": the read of the source's key frames,
// every run, the join and the read-back included. The direct call is the encoder
// alone, at the idle priority the engine gives its runs.
//
// Targets, on a share of six processors (taskset -c 0-5): segmented / direct at most
// 0.4 for WMV and 0.65 for AVI; a profile that is not cut within 1.05 of direct.
//
// Usage: bench_segments_vs_direct [rounds=1] [source seconds=180] [profile ids=121,1,131,91,880]
// The clip (1080p, 25 fps) is made once and kept in the temporary folder.
#include "bench/idlepriority.h"
#include "bench/median.h"
#include "bench/testclip.h"
#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "encoder/profileparams.h"
#include "engine/conversioncommand.h"
#include "engine/conversionengine.h"
#include "engine/segmentpolicy.h"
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

#include <cstdio>
#include <map>
#include <vector>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");

class SilentDesktop : public Desktop
{
public:
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool askYesNo(const QString &) override { return false; }
    bool open(const QString &) override { return true; }
};

// Seconds, or a negative number when the conversion failed.
double runDirect(const ConversionCommand &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(ProgramFolder());
    RunAtIdlePriority(process);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&process] { process.readAll(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    loop.exec();
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return ok ? double(clock.nsecsElapsed()) / 1e9 : -1;
}

double runEngine(const QString &source, const QString &outputFolder, int profileId, bool segments)
{
    SilentDesktop desktop;
    ConversionEngine engine(desktop);
    engine.setOutputFolder(outputFolder);
    engine.setSelectedProfileReader([profileId] { return profileId; });
    engine.setSegmentsAllowed(segments);
    engine.rows().addEntry(source);
    engine.rows().markReady(engine.rows().videoIdAt(0));
    QEventLoop loop;
    bool done = false;
    QObject::connect(&engine.rows(), &EntryRows::changed, &loop, [&](const QString &, RowState, RowState state) {
        if (state == RowState::Done || state == RowState::Failed) {
            done = state == RowState::Done;
            loop.quit();
        }
    });
    QElapsedTimer clock;
    clock.start();
    engine.convertAll();
    loop.exec();
    return done ? double(clock.nsecsElapsed()) / 1e9 : -1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    const int sourceSeconds = argc > 2 ? std::max(10, atoi(argv[2])) : 180;
    QList<int> profiles{121, 1, 131, 91, 880};
    if (argc > 3) {
        profiles.clear();
        for (const QString &id : QString::fromLocal8Bit(argv[3]).split(QLatin1Char(',')))
            profiles << id.toInt();
    }
    if (!QFileInfo(SystemEncoder).isExecutable()) {
        std::printf("no encoder at %s; nothing measured\n", qPrintable(SystemEncoder));
        return 0;
    }
    QTemporaryDir dir;
    UseProgramFolderWithEncoder(dir.path(), SystemEncoder);

    const QString cache = QDir::temp().filePath(QStringLiteral("orvanta-bench-segments"));
    QDir().mkpath(cache);
    const QString source = QDir(cache).filePath(QStringLiteral("clip-%1s-1080p.avi").arg(sourceSeconds));
    if (!QFileInfo::exists(source)) {
        std::printf("making the %d s 1080p clip once, in %s\n", sourceSeconds, qPrintable(cache));
        if (!MakeTestClip(SystemEncoder, source, {.seconds = sourceSeconds, .size = QStringLiteral("1920x1080")}))
            return 1;
    }
    std::printf("processors of this share: %d\n\n", ConversionSettings::coresAvailable());

    std::map<int, std::vector<double>> direct, whole, cut;
    int folder = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (const int id : profiles) {
            const int index = ProfileIndexByID(id);
            if (index < 0) {
                std::fprintf(stderr, "no profile %d\n", id);
                return 1;
            }
            const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(index)];
            double seconds[3] = {};
            // The order turns with the round and the profile, so that a change in the
            // machine's load does not always fall on the same contender.
            for (int step = 0; step < 3; ++step) {
                const QString output = dir.filePath(QStringLiteral("run%1").arg(++folder));
                switch ((step + round + index) % 3) {
                case 0:
                    QDir().mkpath(output);
                    seconds[0] = runDirect(ConversionCommand::build(EncoderPath(), source, ProfileParamsFor(profile, {}),
                                                                    QDir(output).filePath("out" + profile.extensionText())));
                    break;
                case 1: seconds[1] = runEngine(source, output, id, false); break;
                default: seconds[2] = runEngine(source, output, id, true); break;
                }
                QDir(output).removeRecursively();
            }
            if (seconds[0] < 0 || seconds[1] < 0 || seconds[2] < 0) {
                std::fprintf(stderr, "round %d, profile %d: a conversion failed\n", round, id);
                return 1;
            }
            direct[id].push_back(seconds[0]);
            whole[id].push_back(seconds[1]);
            cut[id].push_back(seconds[2]);
            std::printf("round %d, profile %3d: direct %6.2f s, engine whole %6.2f s, engine segmented %6.2f s\n",
                        round, id, seconds[0], seconds[1], seconds[2]);
            std::fflush(stdout);
        }
    }

    std::printf("\nmedians over %d rounds (ratios against direct):\n", rounds);
    for (const int id : profiles) {
        const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(id))];
        const QString refused = SegmentPolicy::refusal(ProfileParamsFor(profile, {}), profile.extensionText());
        const double plain = median(direct[id]);
        std::printf("  %3d %-48s direct %6.2f s | whole %6.2f s, %.3f | segmented %6.2f s, %.3f%s\n", id,
                    profile.Name, plain, median(whole[id]), median(whole[id]) / plain, median(cut[id]),
                    median(cut[id]) / plain, refused.isEmpty() ? "" : qPrintable(" (not cut: " + refused + ")"));
    }
    return 0;
}

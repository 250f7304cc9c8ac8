// How true the "Ready in:" estimate is on a slow conversion: a clip through the
// engine, its encoder at idle priority as always, by default a 1080p clip through
// the H.264 1920x1080 profile. At 25, 50 and 75 % of the conversion the estimate
// the row showed is set against the time the conversion then really took, and so
// is what frames left over the encoder's average speed said (read again from the
// progress lines in the log). Target: the median error of the estimates shown
// from 25 to 80 % is at most 25 %; the exit code is 2 when it is not.
//
// Usage: bench_estimate_accuracy [source seconds=48] [profile=6] [size=1920x1080]
//                                [rate=30000/1001] [processors=all]
// For example "60 881 2560x1440 10 1": x264 with a 60-frame lookahead on one
// processor. The row shows an estimate only after 10 s of the source are done.
#include "bench/testclip.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversionengine.h"
#include "shell/desktop.h"
#include "shell/log.h"
#include "tests/support/programfolderwithencoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sched.h>
#include <vector>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
constexpr int ProfileID = 6; // AVI H.264 1920x1080, MP3, at 29.97 frames a second
constexpr int Marks[] = {25, 50, 75};

class SilentDesktop : public Desktop
{
public:
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool askYesNo(const QString &) override { return false; }
    bool open(const QString &) override { return true; }
};

struct Shown
{
    double at; // seconds since the launch
    int percent;
    qint64 remaining; // the estimate shown, seconds
};

struct ProgressLine
{
    double at; // seconds since the launch, from the log's time stamp
    qint64 frame;
    QString fps;
    double time; // seconds of the source converted
};

double secondsOfDay(const QString &stamp)
{
    const QTime time = QTime::fromString(stamp, QStringLiteral("H:mm:ss.zzz"));
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000.0 : -1;
}

// The progress lines the engine logged, with their times.
std::vector<ProgressLine> loggedProgress(const QString &logPath, double launchedAt)
{
    QFile log(logPath);
    std::vector<ProgressLine> lines;
    if (!log.open(QIODevice::ReadOnly))
        return lines;
    static const QRegularExpression progress(
        QStringLiteral("^(\\d+:\\d\\d:\\d\\d\\.\\d\\d\\d): Inf - .*frame=\\s*(\\d+)\\s+fps=\\s*(\\S+)\\s+q=.*"
                       "time=(\\d+):(\\d\\d):(\\d\\d\\.\\d+)"));
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = progress.match(line);
        if (match.hasMatch())
            lines.push_back({secondsOfDay(match.captured(1)) - launchedAt, match.captured(2).toLongLong(),
                             match.captured(3),
                             match.captured(4).toDouble() * 3600 + match.captured(5).toDouble() * 60
                                 + match.captured(6).toDouble()});
    }
    return lines;
}

// Frames left over the encoder's average speed, as the progress line prints it.
std::optional<double> byAverageSpeed(qint64 totalFrames, const ProgressLine &line)
{
    bool ok = false;
    const double fps = line.fps.toDouble(&ok);
    if (!ok || fps <= 0)
        return std::nullopt;
    return double(totalFrames - line.frame) / fps;
}

// The median of the relative errors; nothing for none.
std::optional<double> medianError(std::vector<double> errors)
{
    if (errors.empty())
        return std::nullopt;
    std::sort(errors.begin(), errors.end());
    const size_t middle = errors.size() / 2;
    return errors.size() % 2 ? errors[middle] : (errors[middle - 1] + errors[middle]) / 2;
}

// Keeps this process and the encoders it starts on the first `count` processors.
bool useProcessors(int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < count; ++cpu)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sourceSeconds = argc > 1 ? std::max(8, atoi(argv[1])) : 48;
    const int profileId = argc > 2 ? atoi(argv[2]) : 6;
    const QString size = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("1920x1080");
    const QString rate = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("30000/1001");
    const int processors = argc > 5 ? atoi(argv[5]) : 0;
    if (ProfileIndexByID(profileId) < 0) {
        std::fprintf(stderr, "no profile %d\n", profileId);
        return 1;
    }
    if (processors > 0 && !useProcessors(processors)) {
        std::fprintf(stderr, "cannot keep to %d processors\n", processors);
        return 1;
    }
    if (!QFileInfo(SystemEncoder).isExecutable()) {
        std::printf("no encoder at %s; nothing measured\n", qPrintable(SystemEncoder));
        return 0;
    }
    const QStringList rateParts = rate.split(QLatin1Char('/'));
    const double framesPerSecond = rateParts.size() == 2 ? rateParts[0].toDouble() / rateParts[1].toDouble() : rate.toDouble();
    QTemporaryDir dir;
    UseProgramFolderWithEncoder(dir.path(), SystemEncoder);
    const QString source = dir.filePath("source.avi");
    if (!MakeTestClip(SystemEncoder, source,
                      {.seconds = sourceSeconds, .picture = QStringLiteral("testsrc2"), .size = size, .rate = rate, .quality = 4}))
        return 1;
    LogEnabled = true;
    SetLogFilePath(dir.filePath("engine.log"));

    SilentDesktop desktop;
    ConversionEngine engine(desktop);
    engine.setOutputFolder(dir.filePath("out"));
    engine.setSelectedProfileReader([profileId] { return profileId; });
    engine.rows().addEntry(source);
    engine.rows().markReady(engine.rows().videoIdAt(0));

    QElapsedTimer clock;
    double launchedAtOfDay = -1;
    double endedAt = -1;
    bool done = false;
    std::vector<Shown> shown;
    QEventLoop loop;
    QObject::connect(&engine.rows(), &EntryRows::changed, &loop,
                     [&](const QString &videoId, RowState, RowState state) {
                         const int percent = engine.rows().percent(videoId);
                         const qint64 remaining = engine.rows().remainingSeconds(videoId);
                         if (state == RowState::Running && launchedAtOfDay < 0) {
                             clock.start();
                             launchedAtOfDay = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
                         } else if (state == RowState::Running && remaining >= 0) {
                             shown.push_back({clock.nsecsElapsed() / 1e9, percent, remaining});
                         } else if (state == RowState::Done || state == RowState::Failed) {
                             endedAt = clock.nsecsElapsed() / 1e9;
                             done = state == RowState::Done;
                             loop.quit();
                         }
                     });
    std::printf("source: %d s of %s at %s frames a second; %s processors; profile %d: %s\n", sourceSeconds,
                qPrintable(size), qPrintable(rate), processors > 0 ? qPrintable(QString::number(processors)) : "all",
                profileId, qPrintable(FFMPEG_Profiles[size_t(ProfileIndexByID(profileId))].paramsText()));
    std::fflush(stdout);
    engine.convertAll();
    loop.exec();
    if (!done) {
        std::fprintf(stderr, "the conversion failed\n");
        return 1;
    }
    std::printf("conversion: %.1f s from launch to end\n\n", endedAt);

    const qint64 totalFrames = qint64(std::nearbyint(sourceSeconds * framesPerSecond));
    const std::vector<ProgressLine> lines = loggedProgress(dir.filePath("engine.log"), launchedAtOfDay);
    std::printf("mark  at (s)  real left (s)  shown (s)  error   by average speed (s)  error\n");
    for (const int mark : Marks) {
        const auto at = std::find_if(shown.cbegin(), shown.cend(), [mark](const Shown &s) { return s.percent >= mark; });
        if (at == shown.cend() || at->percent >= mark + 10) {
            std::printf("%3d %%  no estimate\n", mark);
            continue;
        }
        const double realLeft = endedAt - at->at;
        // The line the average speed would have been read from: the last one logged by then.
        const auto line = std::find_if(lines.crbegin(), lines.crend(), [&](const ProgressLine &l) { return l.at <= at->at + 0.05; });
        const std::optional<double> average = line != lines.crend() ? byAverageSpeed(totalFrames, *line) : std::nullopt;
        std::printf("%3d %%  %6.1f  %13.1f  %9lld  %+5.0f %%  %20s  %s\n", mark, at->at, realLeft, at->remaining,
                    (double(at->remaining) - realLeft) / realLeft * 100,
                    average ? qPrintable(QString::number(*average, 'f', 1)) : "-",
                    average ? qPrintable(QStringLiteral("%1 %").arg((*average - realLeft) / realLeft * 100, 0, 'f', 0)) : "-");
    }

    // Every estimate shown from 25 to 80 %, and what the average speed said on every
    // line logged over the same part of the source.
    std::vector<double> shownErrors;
    for (const Shown &s : shown)
        if (s.percent >= 25 && s.percent <= 80)
            shownErrors.push_back(std::abs((double(s.remaining) - (endedAt - s.at)) / (endedAt - s.at)));
    std::vector<double> averageErrors;
    for (const ProgressLine &line : lines)
        if (line.time >= 0.25 * sourceSeconds && line.time <= 0.8 * sourceSeconds)
            if (const auto average = byAverageSpeed(totalFrames, line))
                averageErrors.push_back(std::abs((*average - (endedAt - line.at)) / (endedAt - line.at)));
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        for (const Shown &s : shown)
            std::printf("at %6.1f s  %3d %%  shown %4lld s  real %6.1f s\n", s.at, s.percent, s.remaining,
                        endedAt - s.at);
    const auto shownMedian = medianError(shownErrors);
    const auto averageMedian = medianError(averageErrors);
    std::printf("\nmedian error from 25 to 80 %%: shown %s over %zu estimates (target <= 25 %%); "
                "by average speed %s over %zu lines\n",
                shownMedian ? qPrintable(QStringLiteral("%1 %").arg(*shownMedian * 100, 0, 'f', 0)) : "-",
                shownErrors.size(),
                averageMedian ? qPrintable(QStringLiteral("%1 %").arg(*averageMedian * 100, 0, 'f', 0)) : "-",
                averageErrors.size());
    return shownMedian && *shownMedian <= 0.25 ? 0 : 2;
}

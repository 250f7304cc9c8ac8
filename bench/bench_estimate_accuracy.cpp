// How true the "Ready in:" estimate is on a slow conversion: a 1080p clip through
// the engine with the H.264 1920x1080 profile, its encoder at idle priority as
// always. At 25, 50 and 75 % of the conversion the estimate the row showed is
// set against the time the conversion then really took. The encoder's progress
// lines (from the log) are read again by the old rule, which counted a speed
// with decimals as one frame a second, to show what it said at the same moments.
// Target: within 25 % from 25 % on.
//
// Usage: bench_estimate_accuracy [source seconds=48]
// The row shows an estimate only after 10 s of the source are converted: with a
// source under 44 s the early marks have none, and the bench works out what the
// reader's rule gives for the progress line logged by then instead (marked "*").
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

// What the old rule made of a line: a speed that is not a whole number counted as 1.
std::optional<qint64> oldEstimate(qint64 totalFrames, const ProgressLine &line)
{
    bool whole = false;
    const qint64 fps = line.fps.toLongLong(&whole);
    const qint64 divisor = whole ? fps : 1;
    if (divisor == 0)
        return std::nullopt;
    return (totalFrames - line.frame) / divisor;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sourceSeconds = argc > 1 ? std::max(8, atoi(argv[1])) : 48;
    if (!QFileInfo(SystemEncoder).isExecutable()) {
        std::printf("no encoder at %s; nothing measured\n", qPrintable(SystemEncoder));
        return 0;
    }
    QTemporaryDir dir;
    UseProgramFolderWithEncoder(dir.path(), SystemEncoder);
    const QString source = dir.filePath("source.avi");
    if (!MakeTestClip(SystemEncoder, source,
                      // At the profile's own frame rate, so that the frames counted match the source's.
                      {.seconds = sourceSeconds, .picture = QStringLiteral("testsrc2"), .size = QStringLiteral("1920x1080"), .rate = QStringLiteral("30000/1001"), .quality = 4}))
        return 1;
    LogEnabled = true;
    SetLogFilePath(dir.filePath("engine.log"));

    SilentDesktop desktop;
    ConversionEngine engine(desktop);
    engine.setOutputFolder(dir.filePath("out"));
    engine.setSelectedProfileReader([] { return ProfileID; });
    engine.rows().addEntry(source);
    engine.rows().markReady(engine.rows().videoIdAt(0));

    QElapsedTimer clock;
    double launchedAtOfDay = -1;
    double endedAt = -1;
    bool done = false;
    std::vector<Shown> shown;
    qint64 lastRemaining = -1;
    QEventLoop loop;
    QObject::connect(&engine.rows(), &EntryRows::changed, &loop,
                     [&](const QString &videoId, RowState, RowState state) {
                         const int percent = engine.rows().percent(videoId);
                         const qint64 remaining = engine.rows().remainingSeconds(videoId);
                         if (state == RowState::Running && launchedAtOfDay < 0) {
                             clock.start();
                             launchedAtOfDay = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
                         } else if (state == RowState::Running && remaining >= 0 && remaining != lastRemaining) {
                             shown.push_back({clock.nsecsElapsed() / 1e9, percent, remaining});
                             lastRemaining = remaining;
                         } else if (state == RowState::Done || state == RowState::Failed) {
                             endedAt = clock.nsecsElapsed() / 1e9;
                             done = state == RowState::Done;
                             loop.quit();
                         }
                     });
    std::printf("source: %d s of 1920x1080 at 29.97 frames a second; profile %d: %s\n", sourceSeconds, ProfileID,
                qPrintable(FFMPEG_Profiles[size_t(ProfileIndexByID(ProfileID))].paramsText()));
    std::fflush(stdout);
    engine.convertAll();
    loop.exec();
    if (!done) {
        std::fprintf(stderr, "the conversion failed\n");
        return 1;
    }
    std::printf("conversion: %.1f s from launch to end\n\n", endedAt);

    const qint64 totalFrames = qint64(std::nearbyint(sourceSeconds * 30000.0 / 1001.0));
    const std::vector<ProgressLine> lines = loggedProgress(dir.filePath("engine.log"), launchedAtOfDay);
    std::printf("mark  at (s)  real left (s)  shown (s)  error   old rule (s)  error\n");
    double worst = 0;
    for (const int mark : Marks) {
        auto reached = std::find_if(shown.cbegin(), shown.cend(), [mark](const Shown &s) { return s.percent >= mark; });
        std::optional<Shown> worked;
        // An estimate first shown well past the mark says nothing about the mark.
        if (reached == shown.cend() || reached->percent >= mark + 10) {
            // The first logged line at the mark, read by the rule: frames left over the decimal speed.
            const auto first = std::find_if(lines.cbegin(), lines.cend(), [&](const ProgressLine &l) {
                return l.time * 100 >= double(mark) * sourceSeconds;
            });
            bool ok = false;
            const double fps = first != lines.cend() ? first->fps.toDouble(&ok) : 0;
            if (!ok || fps <= 0) {
                std::printf("%3d %%  no estimate\n", mark);
                continue;
            }
            worked = Shown{first->at, mark, qint64((totalFrames - first->frame) / fps)};
            std::printf("*");
        }
        const Shown &at = worked ? *worked : *reached;
        const double realLeft = endedAt - at.at;
        const double error = (double(at.remaining) - realLeft) / realLeft;
        worst = std::max(worst, std::abs(error));
        // The line the old rule would have read at the same moment: the last one logged by then.
        const auto line = std::find_if(lines.crbegin(), lines.crend(), [&](const ProgressLine &l) { return l.at <= at.at + 0.05; });
        QString old = QStringLiteral("-");
        QString oldError = QStringLiteral("-");
        if (line != lines.crend()) {
            if (const auto estimate = oldEstimate(totalFrames, *line)) {
                old = QString::number(*estimate);
                oldError = QStringLiteral("%1 %").arg((double(*estimate) - realLeft) / realLeft * 100, 0, 'f', 0);
            }
        }
        std::printf("%3d %%  %6.1f  %13.1f  %9lld  %+5.0f %%  %12s  %s (fps=%s)\n", mark, at.at, realLeft,
                    at.remaining, error * 100, qPrintable(old), qPrintable(oldError),
                    line != lines.crend() ? qPrintable(line->fps) : "?");
    }
    std::printf("\nworst error from 25 %% on: %.0f %% (target <= 25 %%)\n", worst * 100);
    return 0;
}

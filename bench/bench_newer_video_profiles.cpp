// How long each of the newer video profiles takes on a 60-second 1080p clip, and how
// large a file it writes, beside the AVI and MP4 defaults, on this machine.
//
//   bench_newer_video_profiles [ENCODER] [PROFILE_ID ...]
//
// The clip is H.264 and AAC at 30 fps, as a camera or a phone writes it. Each profile
// runs once, with the argument list the program itself builds, at normal priority so
// that the figures say what the encoder needs rather than what the machine had left.

#include "encoder/ffmpegprofiles.h"
#include "engine/conversioncommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int ClipSeconds = 60;

// The defaults the newer profiles are measured against: the first profile of AVI and of MP4.
const QList<int> Baselines{1, 880};

bool MakeClip(const QString &encoder, const QString &path)
{
    const QString length = QString::number(ClipSeconds);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(encoder, {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=duration=" + length + ":size=1920x1080:rate=30", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=" + length, "-ac", "2", "-c:v",
                            "libx264", "-preset", "veryfast", "-crf", "20", "-pix_fmt", "yuv420p", "-c:a",
                            "aac", "-b:a", "160k", path});
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "cannot make the clip: %s\n", process.readAll().constData());
        return false;
    }
    return true;
}

struct Measure
{
    bool ok = false;
    double seconds = 0;
    qint64 bytes = 0;
};

Measure Convert(const QString &encoder, const QString &source, const TFFMPEG_Params_2 &profile,
                const QString &output)
{
    const ConversionCommand command = ConversionCommand::build(encoder, source, profile.paramsText(), output);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(command.program, QStringList{"-nostdin", "-v", "error"} + command.arguments);
    process.waitForFinished(-1);
    Measure measure;
    measure.seconds = double(clock.nsecsElapsed()) / 1e9;
    measure.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    measure.bytes = QFileInfo(output).size();
    if (!measure.ok)
        std::fprintf(stderr, "profile %d failed: %s\n", profile.ProfileID, process.readAll().constData());
    return measure;
}

bool IsVideoProfile(const TFFMPEG_Params_2 &profile)
{
    return !profile.paramsText().split(u' ', Qt::SkipEmptyParts).contains(QLatin1String("-vn"));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const QString encoder = arguments.isEmpty() ? QStringLiteral("/usr/bin/ffmpeg") : arguments.takeFirst();

    QList<int> profiles = Baselines;
    if (!arguments.isEmpty()) {
        for (const QString &id : arguments)
            profiles.append(id.toInt());
    } else {
        for (int index = LegacyProfileCount; index < FFMPEG_ProfileCount; ++index) {
            if (IsVideoProfile(FFMPEG_Profiles[size_t(index)]))
                profiles.append(FFMPEG_Profiles[size_t(index)].ProfileID);
        }
    }

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("clip.mp4"));
    if (!dir.isValid() || !MakeClip(encoder, source))
        return 1;
    std::printf("clip: %d s, 1920x1080, 30 fps, H.264 + AAC, %.1f MB\n", ClipSeconds,
                double(QFileInfo(source).size()) / 1e6);
    std::printf("%-5s %-62s %9s %9s %8s %8s\n", "id", "profile", "seconds", "MB", "x AVI", "x MP4");

    double aviSeconds = 0;
    double mp4Seconds = 0;
    bool allOk = true;
    for (const int id : profiles) {
        const int index = ProfileIndexByID(id);
        if (index < 0) {
            std::fprintf(stderr, "no profile %d\n", id);
            allOk = false;
            continue;
        }
        const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(index)];
        const QString output = dir.filePath(QStringLiteral("out-%1%2").arg(id).arg(profile.extensionText()));
        const Measure measure = Convert(encoder, source, profile, output);
        QFile::remove(output);
        allOk = allOk && measure.ok;
        if (id == Baselines.at(0))
            aviSeconds = measure.seconds;
        if (id == Baselines.at(1))
            mp4Seconds = measure.seconds;
        std::printf("%-5d %-62s %9.2f %9.2f %8.2f %8.2f%s\n", id, profile.Name, measure.seconds,
                    double(measure.bytes) / 1e6, aviSeconds > 0 ? measure.seconds / aviSeconds : 0.0,
                    mp4Seconds > 0 ? measure.seconds / mp4Seconds : 0.0, measure.ok ? "" : "  FAILED");
        std::fflush(stdout);
    }
    return allOk ? 0 : 1;
}

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

// A batch of short real clips for the tests that run a plan on a cluster or
// through GNU parallel, and the checks of what they left.
namespace ClusterBatch {

inline const QString Encoder = QStringLiteral("/usr/bin/ffmpeg");
inline const QString Prober = QStringLiteral("/usr/bin/ffprobe");

// Makes count clips of one or two seconds (small picture and a tone) in folder:
// clip01.mkv, clip02.mkv, ... False when the encoder could not make one.
inline bool MakeClips(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        const QString seconds = QString::number(1 + i % 2);
        QProcess encoder;
        encoder.start(Encoder, {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                "testsrc=size=64x48:rate=10:duration=" + seconds, "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=" + seconds, "-shortest", "-c:v", "mpeg4", "-c:a",
                                "pcm_s16le",
                                QDir(folder).filePath(QStringLiteral("clip%1.mkv").arg(i, 2, 10, QLatin1Char('0')))});
        if (!encoder.waitForFinished(30000) || encoder.exitCode() != 0)
            return false;
    }
    return true;
}

// The duration the container tells, in seconds; nothing when it cannot be read.
inline std::optional<double> DurationOf(const QString &path)
{
    QProcess prober;
    prober.start(Prober, {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    if (!prober.waitForFinished(30000) || prober.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double seconds = prober.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

// Empty when every packet of path decodes without a word from the decoder; else its words.
inline QByteArray DecodingErrors(const QString &path)
{
    QProcess decoder;
    decoder.start(Encoder, {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    if (!decoder.waitForFinished(60000))
        return "did not end";
    const QByteArray errors = decoder.readAllStandardError();
    return decoder.exitCode() == 0 ? errors : "exit " + QByteArray::number(decoder.exitCode()) + ": " + errors;
}

// Empty when output is whole: it decodes cleanly and lasts as long as source.
inline QString WholenessProblem(const QString &output, const QString &source)
{
    const QByteArray errors = DecodingErrors(output);
    if (!errors.isEmpty())
        return output + QStringLiteral(": ") + QString::fromLocal8Bit(errors);
    const std::optional<double> made = DurationOf(output);
    const std::optional<double> wanted = DurationOf(source);
    if (!made || !wanted || qAbs(*made - *wanted) > 0.25)
        return QStringLiteral("%1 lasts %2 s, its source %3 s")
            .arg(output)
            .arg(made.value_or(-1))
            .arg(wanted.value_or(-1));
    return {};
}

// The outputs a user sees in folder: the names that are not hidden.
inline QFileInfoList VisibleOutputs(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name);
}

// How many visible outputs in folder have content.
inline int CompleteOutputs(const QString &folder)
{
    int complete = 0;
    for (const QFileInfo &file : VisibleOutputs(folder))
        complete += file.size() > 0 ? 1 : 0;
    return complete;
}

} // namespace ClusterBatch

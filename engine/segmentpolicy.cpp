#include "engine/segmentpolicy.h"

#include "engine/sourcelayout.h"

#include <QProcess>
#include <QSet>

#include <cmath>

namespace {
// Encoders that already keep every core busy on their own: more runs beside them
// only share the same cores and add the joins. x264 keeps two or three of six busy
// at 1080p (its lookahead and the decoding before it run one frame after the
// other), and its segments join cleanly in MP4, so there it is cut.
const QSet<QString> ThreadedEncoders{QStringLiteral("libx264"), QStringLiteral("libx265"),
                                     QStringLiteral("libvpx-vp9"), QStringLiteral("libsvtav1")};
const QString CutInMp4 = QStringLiteral("libx264");
const QSet<QString> CodecOptions{QStringLiteral("-vcodec"), QStringLiteral("-c:v"), QStringLiteral("-acodec"),
                                 QStringLiteral("-c:a"), QStringLiteral("-c"), QStringLiteral("-codec")};

QString valueAfter(const QStringList &arguments, const QString &option)
{
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}
}

QString SegmentPolicy::refusal(const QString &params, const QString &extension)
{
    const QStringList arguments = QProcess::splitCommand(params);
    if (arguments.contains(QStringLiteral("-vn")))
        return QStringLiteral("sound only");
    // The disc targets write program streams with their own clock and buffer
    // model, which a stream copy of joined pieces does not keep.
    if (arguments.contains(QStringLiteral("-target")))
        return QStringLiteral("a disc target");
    if (arguments.contains(QStringLiteral("-pass")))
        return QStringLiteral("two passes");
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (!CodecOptions.contains(arguments.at(i)))
            continue;
        if (arguments.at(i + 1) == QLatin1String("copy"))
            return QStringLiteral("a stream copy");
        const QString muxer = valueAfter(arguments, QStringLiteral("-f"));
        const bool mp4 = muxer == QLatin1String("mp4") || muxer == QLatin1String("ipod")
                         || (muxer.isEmpty() && extension == QLatin1String(".mp4"));
        if (ThreadedEncoders.contains(arguments.at(i + 1)) && !(arguments.at(i + 1) == CutInMp4 && mp4))
            return QStringLiteral("an encoder that uses every core");
    }
    return {};
}

QString SegmentPolicy::refusal(const QString &params, const QString &extension, const SourceLayout &source,
                               double leastSeconds)
{
    if (QString refused = refusal(params, extension); !refused.isEmpty())
        return refused;
    if (!source.hasVideo)
        return QStringLiteral("no video");
    if (source.seconds <= 0)
        return QStringLiteral("no duration");
    if (source.seconds < leastSeconds)
        return QStringLiteral("too short");
    // Measured: an MPEG-TS source gained a fifth more frames at the joins, and one
    // whose video starts after its sound gained a frame or two per join.
    if (!source.exactSeek)
        return QStringLiteral("a container without an index");
    if (source.videoStart > 0.001)
        return QStringLiteral("video that starts after the sound");
    // A profile that sets its own frame rate makes frames on a grid of its own; each
    // segment would start that grid afresh, and a join could gain or lose a frame.
    // Where the source already has that rate, nothing is made or dropped.
    const QString rate = valueAfter(QProcess::splitCommand(params), QStringLiteral("-r"));
    if (!rate.isEmpty()) {
        const double wanted = rate.toDouble();
        if (source.frameRate <= 0 || std::abs(wanted - source.frameRate) > source.frameRate * 0.002)
            return QStringLiteral("a frame rate of its own");
    }
    return {};
}

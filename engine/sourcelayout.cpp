/*
 * Opens a media file through the library PacketReader provides and measures what the cutting
 * needs. read() takes the duration, the first real video stream and its rate from the headers,
 * then seeks to each even cut to see which key frame lies there; firstPacketSeconds() reads a
 * single packet. Both give times counted from the container's own start, so startSeconds() is
 * taken off packet times and added again to seek targets. Each closes the context it opened before
 * it returns.
 */
#include "engine/sourcelayout.h"

#include "engine/avlibrary.h"
#include "engine/packetreader.h"
#include "engine/segmentplan.h"
#include "shell/systemfilename.h"

#include <QStringList>

#include <algorithm>

namespace {
// Cover art is stored as a video stream too; taken for the video, it would give a wrong rate and
// no useful key frames.
bool isPicture(const AVStream *stream)
{
    return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// The source opened with its streams read; null when it cannot be. closeInput frees it.
AVFormatContext *openWithStreams(const AvLibrary &av, const QString &path)
{
    AVFormatContext *context = nullptr;
    const QByteArray file = SystemFileName::toBytes(path);
    if (av.openInput(&context, file.constData(), nullptr, nullptr) < 0)
        return nullptr;
    // closeInput() also sets context to null, so the return below reports this failure as well.
    if (av.findStreamInfo(context, nullptr) < 0)
        av.closeInput(&context);
    return context;
}

// Where the container's time line begins, in seconds: packet times count from there.
double startSeconds(const AVFormatContext *context)
{
    // The container's start_time is in microseconds (AV_TIME_BASE), unlike a stream's, which is in
    // its own time base.
    return context->start_time != AV_NOPTS_VALUE ? double(context->start_time) / AV_TIME_BASE : 0;
}
}

std::optional<SourceLayout> SourceLayout::read(const QString &path, int segments)
{
    const AvLibrary *av = PacketReader::library();
    AVFormatContext *context = av ? openWithStreams(*av, path) : nullptr;
    if (!context)
        return std::nullopt;
    SourceLayout layout;
    static const QStringList Indexed{QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"), QStringLiteral("matroska,webm"),
                                     QStringLiteral("avi"), QStringLiteral("asf"), QStringLiteral("flv")};
    // The demuxer's name is compared whole, so the lists of names above must match it exactly.
    layout.exactSeek = Indexed.contains(QString::fromLatin1(context->iformat->name));
    const double start = startSeconds(context);
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        layout.seconds = double(context->duration) / AV_TIME_BASE;
    int video = -1;
    for (unsigned int i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO)
            layout.hasAudio = true;
        // Only the first such stream counts; later ones change nothing.
        if (type == AVMEDIA_TYPE_VIDEO && !isPicture(stream) && video < 0) {
            video = int(i);
            layout.hasVideo = true;
            if (stream->start_time != AV_NOPTS_VALUE)
                layout.videoStart = std::max(stream->start_time * av_q2d(stream->time_base) - start, 0.0);
            // The average rate is preferred; r_frame_rate stands in where no average is known.
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                layout.frameRate = av_q2d(rate);
        }
    }
    if (video >= 0 && layout.seconds > 0) {
        const AVStream *stream = context->streams[video];
        AVPacket *packet = av->packetAlloc();
        // Four segments of 120 seconds give seeks to 30, 60 and 90; one segment gives none.
        for (const double cut : SegmentPlan::evenCuts(layout.seconds, segments)) {
            // With a start of 1.5, a time base of 1/1000 and a cut at 10, the target is 11500.
            const auto target = int64_t((cut + start) / av_q2d(stream->time_base));
            if (av->seekFrame(context, video, target, AVSEEK_FLAG_BACKWARD) < 0)
                continue;
            // The first video packet after a seek backward is the key frame it landed on.
            for (int read = 0; packet && read < 1000 && av->readFrame(context, packet) >= 0; ++read) {
                const bool found = packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY)
                                   && packet->pts != AV_NOPTS_VALUE;
                // Two cuts can land on the same key frame and list it twice; SegmentPlan::cut()
                // takes a key only when it lies past the previous cut.
                if (found)
                    layout.keyFrames << packet->pts * av_q2d(stream->time_base) - start;
                // The search ends at the first packet of the video, key frame or not: a later key
                // frame could lie past the cut. Packets of other streams are passed over, up to
                // 1000.
                const bool otherVideo = packet->stream_index == video;
                av->packetUnref(packet);
                if (found || otherVideo)
                    break;
            }
        }
        av->packetFree(&packet);
    }
    av->closeInput(&context);
    return layout;
}

std::optional<double> SourceLayout::firstPacketSeconds(const QString &path)
{
    const AvLibrary *av = PacketReader::library();
    AVFormatContext *context = av ? openWithStreams(*av, path) : nullptr;
    if (!context)
        return std::nullopt;
    std::optional<double> first;
    AVPacket *packet = av->packetAlloc();
    if (packet && av->readFrame(context, packet) >= 0) {
        // The first packet of whichever stream comes first; its decoding time serves when it has
        // no presentation time.
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (stamp != AV_NOPTS_VALUE)
            first = stamp * av_q2d(context->streams[packet->stream_index]->time_base) - startSeconds(context);
        av->packetUnref(packet);
    }
    av->packetFree(&packet);
    av->closeInput(&context);
    return first;
}

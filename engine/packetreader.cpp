/*
 * Demuxes a media file through FFmpeg and gathers findings from its packets, its header and the
 * library's own error messages. read() gets the library first, which also installs the log
 * callback, and then blocks on it while two callbacks serve it: one ends blocking calls on
 * cancellation or at the deadline, the other stores error messages in the reading of the same
 * thread. The pointer behind the second refers to a local of read(), so it is cleared before
 * read() returns.
 */
#include "engine/packetreader.h"

#include "engine/avlibrary.h"
#include "shell/systemfilename.h"
#include "shell/texthelpers.h"

#include <algorithm>
#include <mutex>

namespace {
// The library logs through one process-wide callback; each reading thread names
// where its complaints go.
thread_local ReadBackFindings *complaintsTo = nullptr;

// Set inside the call_once of library() before logCallback is installed, so the callback finds it
// filled.
const AvLibrary *av = nullptr;

void logCallback(void *context, int level, const char *format, va_list arguments)
{
    // Graver messages have lower levels in FFmpeg: errors and worse pass, warnings and chatter are
    // dropped.
    if (!complaintsTo || level > AV_LOG_ERROR)
        return;
    char line[1024];
    int printPrefix = 0;
    // Without the "[matroska @ 0x...]" prefix: the same words as the encoder's read-back gives.
    av->logFormatLine(nullptr, level, format, arguments, line, sizeof line, &printPrefix);
    (void)context;
    const QString message = Trim(QString::fromUtf8(line));
    if (!message.isEmpty())
        complaintsTo->lastError = message;
}

// FFmpeg holds the address of this while the context is open, so it has to outlive the context.
struct Interrupt
{
    const std::atomic<bool> &cancelled;
    std::chrono::steady_clock::time_point deadline;
    bool timedOut = false;
};

// A nonzero result makes FFmpeg give up the blocking call. Only the deadline sets timedOut, which
// is how read() tells a timeout from a cancellation.
int interrupted(void *opaque)
{
    auto *interrupt = static_cast<Interrupt *>(opaque);
    if (interrupt->cancelled.load())
        return 1;
    if (std::chrono::steady_clock::now() > interrupt->deadline) {
        interrupt->timedOut = true;
        return 1;
    }
    return 0;
}

bool isPlayable(const AVStream *stream)
{
    const AVMediaType type = stream->codecpar->codec_type;
    return (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
           || type == AVMEDIA_TYPE_AUDIO;
}
}

const AvLibrary *PacketReader::library()
{
    static std::once_flag quiet;
    // Threads arriving together wait here until the load is done. A failed load is not tried
    // again: later calls return null as well.
    std::call_once(quiet, [] {
        av = AvLibrary::get();
        if (av)
            av->logSetCallback(logCallback);
    });
    return av;
}

PacketReader::Reading PacketReader::read(const QString &path, const std::atomic<bool> &cancelled,
                                         std::chrono::steady_clock::time_point deadline)
{
    Reading reading;
    if (!library())
        return reading;
    Interrupt interrupt{cancelled, deadline};
    AVFormatContext *context = av->allocContext();
    if (!context)
        return reading;
    // Set before opening, so that cancellation and the deadline cover the open too.
    context->interrupt_callback = {interrupted, &interrupt};
    const QByteArray file = SystemFileName::toBytes(path);
    // Freed by avformat_open_input when it fails.
    if (av->openInput(&context, file.constData(), nullptr, nullptr) < 0) {
        if (interrupt.timedOut)
            reading.outcome = Outcome::TimedOut;
        else if (cancelled.load())
            reading.outcome = Outcome::Cancelled;
        return reading;
    }
    const auto closeInput = [&context] { av->closeInput(&context); };
    complaintsTo = &reading.found;
    if (av->findStreamInfo(context, nullptr) < 0) {
        complaintsTo = nullptr;
        closeInput();
        reading.found = {};
        return reading;
    }

    // Some demuxers add streams while packets are read; the loop checks the index against this
    // size.
    std::vector<bool> counted(context->nb_streams);
    for (unsigned int i = 0; i < context->nb_streams; ++i)
        counted[i] = isPlayable(context->streams[i]);
    reading.found.noStreams = std::none_of(counted.cbegin(), counted.cend(), [](bool playable) { return playable; });
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        reading.found.headerSeconds = double(context->duration) / AV_TIME_BASE;
    const double start = context->start_time != AV_NOPTS_VALUE ? double(context->start_time) / AV_TIME_BASE : 0;

    qint64 packets = 0;
    double lastSeconds = 0;
    AVPacket *packet = av->packetAlloc();
    int status = 0;
    while (packet && (status = av->readFrame(context, packet)) >= 0) {
        const unsigned int index = unsigned(packet->stream_index);
        if (index < counted.size() && counted[index]) {
            ++packets;
            const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            // Packets may come out of display order, hence the maximum. A stamp of 180000 in units
            // of 1/90000 is 2 seconds; with a start of 0.5 it counts as 1.5.
            if (stamp != AV_NOPTS_VALUE)
                lastSeconds = std::max(lastSeconds, stamp * av_q2d(context->streams[index]->time_base) - start);
        }
        av->packetUnref(packet);
    }
    av->packetFree(&packet);
    complaintsTo = nullptr;
    closeInput();

    if (status == AVERROR_EXIT) {
        reading.outcome = interrupt.timedOut ? Outcome::TimedOut : Outcome::Cancelled;
        return reading;
    }
    if (status < 0 && status != AVERROR_EOF) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av->strError(status, text, sizeof text);
        reading.found.lastError = QString::fromUtf8(text);
    }
    reading.found.packets = packets;
    reading.found.timeSeconds = lastSeconds;
    reading.outcome = Outcome::Read;
    return reading;
}

#pragma once

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

// The few functions of FFmpeg's libraries that PacketReader reads outputs back
// with, and SourceLayout finds a source's key frames with. They are loaded at the first read-back, not with the program: with their
// own dependencies (codecs, TLS, SVG) they are some hundred libraries and 24 MB of
// memory, which a window that only lists files has no use for. Loaded by the major
// version the build's headers describe, so their structures are the ones compiled
// against.
struct AvLibrary
{
    decltype(&avformat_alloc_context) allocContext = nullptr;
    decltype(&avformat_open_input) openInput = nullptr;
    decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&avformat_close_input) closeInput = nullptr;
    decltype(&av_read_frame) readFrame = nullptr;
    decltype(&av_seek_frame) seekFrame = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_packet_unref) packetUnref = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&av_log_set_callback) logSetCallback = nullptr;
    decltype(&av_log_format_line2) logFormatLine = nullptr;
    decltype(&av_strerror) strError = nullptr;

    // Loads them once, from any thread; null when they cannot be loaded (then the
    // encoder reads outputs back).
    static const AvLibrary *get();
};

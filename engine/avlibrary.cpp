/*
 * Opens FFmpeg's avutil, avcodec and avformat at run time and gathers the addresses of the
 * functions the program calls into one table. The first call of get() triggers the load; later
 * calls return the stored outcome, a failure included, so nothing is tried twice. The outcome is
 * whole or absent: callers get a table with each pointer set, or null.
 */
#include "engine/avlibrary.h"

#include <QLibrary>
#include <QString>

#include <optional>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
}

namespace {

// The file name FFmpeg's build gives a library of a major version.
bool loadLibrary(QLibrary &library, const char *name, int major)
{
#ifdef Q_OS_WIN
    library.setFileName(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(major));
#else
    library.setFileNameAndVersion(QLatin1String(name), major);
#endif
    return library.load();
}

template <typename Function>
bool resolve(QLibrary &library, const char *symbol, Function &into)
{
    // The cast takes its type from the AvLibrary member, so the compiler cannot notice a symbol
    // name paired with the wrong member.
    into = reinterpret_cast<Function>(library.resolve(symbol));
    return into != nullptr;
}

std::optional<AvLibrary> load()
{
    // Never unloaded: the library's log callback and its threads stay with the process.
    static QLibrary util, codec, format;
    // Dependencies come first: avcodec needs avutil, and avformat needs both.
    if (!loadLibrary(util, "avutil", LIBAVUTIL_VERSION_MAJOR) || !loadLibrary(codec, "avcodec", LIBAVCODEC_VERSION_MAJOR)
        || !loadLibrary(format, "avformat", LIBAVFORMAT_VERSION_MAJOR))
        return std::nullopt;
    AvLibrary av;
    const bool all = resolve(format, "avformat_alloc_context", av.allocContext)
                     && resolve(format, "avformat_open_input", av.openInput)
                     && resolve(format, "avformat_find_stream_info", av.findStreamInfo)
                     && resolve(format, "avformat_close_input", av.closeInput)
                     && resolve(format, "av_read_frame", av.readFrame)
                     && resolve(format, "av_seek_frame", av.seekFrame)
                     && resolve(codec, "av_packet_alloc", av.packetAlloc)
                     && resolve(codec, "av_packet_unref", av.packetUnref)
                     && resolve(codec, "av_packet_free", av.packetFree)
                     && resolve(util, "av_log_set_callback", av.logSetCallback)
                     && resolve(util, "av_log_format_line2", av.logFormatLine)
                     && resolve(util, "av_strerror", av.strError);
    if (!all)
        return std::nullopt;
    return av;
}

} // namespace

const AvLibrary *AvLibrary::get()
{
    // A function-local static is initialised once, and threads that arrive meanwhile wait until it
    // is ready.
    static const std::optional<AvLibrary> library = load();
    return library ? &*library : nullptr;
}

/*
 * Reads a file's identity, size and change time with one stat() call, which follows symbolic links
 * to the file itself.
 */
#include "engine/sourcestamp.h"

#include "shell/systemfilename.h"

#include <sys/stat.h>

std::optional<SourceStamp> SourceStamp::of(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(SystemFileName::toBytes(path).constData(), &info) != 0)
        return std::nullopt;
    // Seconds are widened to 64 bits before the multiplication.
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return SourceStamp{info.st_dev, info.st_ino, qint64(info.st_size), nanoseconds(info.st_mtim)};
}

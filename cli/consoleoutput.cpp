/*
 * Writes whole byte blocks to the C standard streams and flushes after each one.
 */
#include "cli/consoleoutput.h"

#include <cstdio>

namespace {
bool WriteAll(std::FILE *stream, const QByteArray &bytes)
{
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Buffered bytes may fail only when flushed, so both results count. Empty input succeeds.
    return std::fflush(stream) == 0 && written == size_t(bytes.size());
}
}

bool WriteToStdout(const QByteArray &bytes)
{
    return WriteAll(stdout, bytes);
}

void WriteToStderr(const QString &text)
{
    WriteAll(stderr, text.toUtf8());
}

#include "engine/lastencodermessage.h"

#include "shell/texthelpers.h"

#include <QRegularExpression>

namespace {
// Beginnings of lines that tell nothing about why a run failed: the frame of a
// run, and the generic lines that follow its cause.
const QLatin1String FramingLines[] = {
    QLatin1String("Conversion failed!"),
    QLatin1String("Error initializing output stream"),
    QLatin1String("Input #"),
    QLatin1String("Output #"),
    QLatin1String("Stream mapping:"),
    QLatin1String("Press [q] to stop"),
    QLatin1String("Could not write header for output file"),
    QLatin1String("Error marking filters as finished"),
    QLatin1String("Error while opening encoder for output stream"),
    QLatin1String("Error setting profile "),
    QLatin1String("Possible profiles:"),
    // Warnings about how the options are spelt, printed before anything runs.
    QLatin1String("Please use -"),
};

// What encoders report of their work as they close or set out, failed or not:
//   "Qavg: nan", "final ratefactor: 24.11", "2 frames left in the queue on closing",
//   libx264's "frame I:1 Avg QP:..." and "using cpu capabilities: ...",
//   "video:0kB audio:1kB subtitle:0kB other streams:0kB global headers:0kB ...".
bool IsStatistic(const QString &message)
{
    static const QRegularExpression statistic(QStringLiteral(
        R"(^(Qavg: |final ratefactor: |\d+ frames left in the queue on closing|video:\S+ audio:\S+ )"
        R"(|frame [IPB]:\d|mb [IPB] |8x8 transform |coded y,|i16 v,h|i8 v,h|i4 v,h|i8c dc,|Weighted P-Frames:)"
        R"(|ref [PB] L[01]|kb/s:|consecutive B-frames:|direct mvs |using SAR=|using cpu capabilities:)"
        R"(|profile \S+, level |264 - core ))"));
    return statistic.match(message).hasMatch();
}
}

void LastEncoderMessage::setHiddenName(const QString &hiddenPath, const QString &shownPath)
{
    m_hiddenPath = hiddenPath;
    m_shownPath = shownPath;
}

QString LastEncoderMessage::text() const
{
    if (m_hiddenPath.isEmpty())
        return m_text;
    return QString(m_text).replace(m_hiddenPath, m_shownPath);
}

void LastEncoderMessage::read(const QString &line, bool startsOnNewLine)
{
    if (startsOnNewLine)
        m_beforeLine = m_text;
    else
        m_text = m_beforeLine;
    // "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s": part of the report.
    if (line.startsWith(QLatin1Char(' ')))
        return;
    // "[mp2 @ 0x55ae582ef740] " and libx264's own "x264 [error]: " say who spoke, not what went wrong.
    static const QRegularExpression context(QStringLiteral(R"(^(\[[^\]]* @ 0x[0-9a-fA-F]+\]\s*|x264 \[\w+\]: ))"));
    QString message = Trim(line);
    message.remove(context);
    if (message.isEmpty())
        return;
    // frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s
    if (message.contains(QLatin1String("size=")) && message.contains(QLatin1String("time=")))
        return;
    for (const QLatin1String &framing : FramingLines) {
        if (message.startsWith(framing))
            return;
    }
    if (IsStatistic(message))
        return;
    m_text = message;
}

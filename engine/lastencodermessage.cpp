#include "engine/lastencodermessage.h"

#include "shell/texthelpers.h"

#include <QRegularExpression>

namespace {
// Beginnings of lines that tell nothing about why a run failed.
const QLatin1String FramingLines[] = {
    QLatin1String("Conversion failed!"),
    QLatin1String("Error initializing output stream"),
    QLatin1String("Input #"),
    QLatin1String("Output #"),
    QLatin1String("Stream mapping:"),
    QLatin1String("Press [q] to stop"),
};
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
    static const QRegularExpression context(QStringLiteral(R"(^\[[^\]]* @ 0x[0-9a-fA-F]+\]\s*)"));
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
    m_text = message;
}

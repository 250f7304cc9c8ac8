#include "intake/probeparser.h"

#include "i18n/translate.h"
#include "shell/log.h"
#include "shell/texthelpers.h"

#include <QRegularExpression>
#include <optional>

namespace {
// The part of item before its first stop character, trimmed; empty for a missing item.
QString ItemHead(const QStringList &items, qsizetype index, QChar stop)
{
    if (index >= items.size())
        return {};
    const QString &item = items.at(index);
    return Trim(item.left(item.indexOf(stop)));
}

// "00:01:23", as cut from the duration line; anything else ("N/A", a cut line) is no time.
bool IsTime(const QString &text)
{
    static const QRegularExpression time(QStringLiteral("^[0-9]+:[0-9]+:[0-9]+$"));
    return time.match(text).hasMatch();
}

// "yuv420p(tv, bt709, progressive), 1920x1080 [SAR 1:1 DAR 16:9]": the size is the
// first item after the pixel format that reads WIDTHxHEIGHT, however many commas
// the colour details hold. Nothing when no item does.
std::optional<QString> FrameSize(const QStringList &items)
{
    static const QRegularExpression size(QStringLiteral("^[0-9]+x[0-9]+$"));
    for (qsizetype index = 2; index < items.size(); ++index) {
        const QString head = ItemHead(items, index, QLatin1Char('['));
        if (size.match(head).hasMatch())
            return head;
    }
    return std::nullopt;
}

QString UpperAscii(QString text)
{
    for (QChar &c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}
}

QStringList ReadProbeLine(ProbeDetails &probe, const QString &line)
{
    QStringList log;
    if (probe.Metadata.isMetadata(line))
        return log;
    const bool detailsAlreadyRead = probe.DetailsRead;

    // "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1205 kb/s" gives 00:01:23.
    // The container may repeat it; the last one wins.
    if (line.contains(QLatin1String("Duration:"))) {
        const QString duration = Trim(TextBetween(line, QStringLiteral("Duration:"), QStringLiteral(".")));
        log << QStringLiteral("Video %1 - Duration: %2").arg(probe.VideoID, duration);
        probe.DurationText = IsTime(duration) ? duration : QStringLiteral("Unknown");
    }

    // "  Stream #0:0(und): Video: h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 25 fps"
    // The input's stream comes first; the picture the probe writes is described
    // later as a second video stream and must not replace it.
    if (!detailsAlreadyRead && line.contains(QLatin1String("Stream"))
        && line.contains(QLatin1String("Video:"))) {
        const QString marker = QStringLiteral("Video:");
        const QString details = Trim(line.mid(line.indexOf(marker) + marker.size()));
        log << QStringLiteral("Video %1 - Details: %2").arg(probe.VideoID, details);
        const QStringList items = Explode(details, QStringLiteral(","));
        probe.Codec = ItemHead(items, 0, QLatin1Char('('));
        if (const auto frameSize = FrameSize(items)) {
            probe.Resolution = *frameSize;
        } else {
            // No plain size: the third item, or the fourth when the third holds no "x".
            probe.Resolution = ItemHead(items, 2, QLatin1Char('['));
            if (!probe.Resolution.contains(QLatin1Char('x')))
                probe.Resolution = ItemHead(items, 3, QLatin1Char('['));
        }
        probe.DetailsRead = true;
    }
    return log;
}

void VideoInfoRead(ProbeDetails &probe, const QString &line)
{
    for (const QString &message : ReadProbeLine(probe, line))
        WriteLog(message);
}

QString ProbeSizeText(qint64 fileSize, const QLocale &regional)
{
    // Thousands separators always, also where the locale (such as "C") leaves them out by default.
    QLocale locale = regional;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const double mb = double(fileSize) / 1048576.0;
    if (mb > 1000.0)
        return locale.toString(mb / 1024.0, 'f', 2) + QStringLiteral(" GB");
    return locale.toString(mb, 'f', 2) + QStringLiteral(" MB");
}

QString ProbeKind(const QString &sourceExt, const QString &codec)
{
    return Trim(UpperAscii(sourceExt) + QLatin1Char(' ') + UpperAscii(codec));
}

QString ProbeDetailsLine(const ProbeDetails &probe, const QLocale &locale)
{
    QString format = Translate(QStringLiteral("Format:")) + QLatin1Char(' ')
                     + ProbeKind(probe.SourceExt, probe.Codec);
    if (!Trim(probe.Resolution).isEmpty())
        format += QStringLiteral(" - ") + probe.Resolution;
    const QString gap = QStringLiteral("   ");
    return format + gap + Translate(QStringLiteral("Duration:")) + QLatin1Char(' ') + probe.DurationText
           + gap + Translate(QStringLiteral("Filesize:")) + QLatin1Char(' ')
           + ProbeSizeText(probe.FileSize, locale);
}

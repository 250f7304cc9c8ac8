#include "intake/probeparser.h"

#include "shell/log.h"
#include "shell/texthelpers.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <utility>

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
// the colour details hold. Nothing when no item does: a stream whose size is not
// known yet ("h264 ([27][0][0][0] / 0x001B), none, 90k tbr, 90k tbn") has none.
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

// "      displaymatrix: rotation of -90.00 degrees": a player turns the picture a
// quarter, so the size it shows is the coded one on its side.
bool TurnsOnItsSide(const QString &line)
{
    static const QRegularExpression rotation(QStringLiteral("displaymatrix: rotation of (-?[0-9]+(?:\\.[0-9]+)?) degrees"));
    const QRegularExpressionMatch match = rotation.match(line);
    if (!match.hasMatch())
        return false;
    const long quarters = std::lround(match.captured(1).toDouble() / 90.0);
    return quarters % 2 != 0;
}

QString OnItsSide(const QString &size)
{
    const qsizetype x = size.indexOf(QLatin1Char('x'));
    return size.mid(x + 1) + QLatin1Char('x') + size.left(x);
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

    // "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':" comes only once the
    // encoder has made sense of the file.
    if (line.startsWith(QLatin1String("Input #")))
        probe.InputFound = true;
    if (line.startsWith(QLatin1String("Output #"))) {
        probe.OutputsBegun = true;
        probe.InChosenStream = false;
    }

    // "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1205 kb/s" gives 00:01:23.
    // The container may repeat it; the last one wins.
    if (line.contains(QLatin1String("Duration:"))) {
        const QString duration = Trim(TextBetween(line, QStringLiteral("Duration:"), QStringLiteral(".")));
        log << QStringLiteral("Video %1 - Duration: %2").arg(probe.VideoID, duration);
        probe.DurationText = IsTime(duration) ? duration : QStringLiteral("Unknown");
    }

    const bool streamLine = line.contains(QLatin1String("Stream"));
    if (streamLine)
        probe.InChosenStream = false;
    // "  Stream #0:0(und): Video: h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 25 fps"
    // The input's stream comes first; the picture the probe writes is described
    // later as a second video stream and must not replace it. Cover art (an
    // attached picture) is a picture of an audio file, not its video.
    if (!detailsAlreadyRead && !probe.OutputsBegun && streamLine && line.contains(QLatin1String("Video:"))
        && !line.contains(QLatin1String("(attached pic)"))) {
        const QString marker = QStringLiteral("Video:");
        const QString details = Trim(line.mid(line.indexOf(marker) + marker.size()));
        log << QStringLiteral("Video %1 - Details: %2").arg(probe.VideoID, details);
        const QStringList items = Explode(details, QStringLiteral(","));
        probe.Codec = ItemHead(items, 0, QLatin1Char('('));
        probe.Resolution = FrameSize(items).value_or(QString());
        probe.DetailsRead = true;
        probe.InChosenStream = true;
    } else if (probe.InChosenStream && !probe.Resolution.isEmpty() && TurnsOnItsSide(line)) {
        // A phone held upright stores its picture lying and says so in the stream's side data.
        probe.Resolution = OnItsSide(probe.Resolution);
        probe.InChosenStream = false;
    }
    return log;
}

QStringList ReadProbeDelivery(ProbeDetails &probe, const QString &line, bool startsOnNewLine)
{
    QStringList log;
    if (startsOnNewLine && probe.HasUnfinishedLine)
        log = ReadProbeLine(probe, probe.UnfinishedLine);
    probe.UnfinishedLine = line;
    probe.HasUnfinishedLine = true;
    return log;
}

QStringList FinishProbeOutput(ProbeDetails &probe)
{
    if (!std::exchange(probe.HasUnfinishedLine, false))
        return {};
    return ReadProbeLine(probe, std::exchange(probe.UnfinishedLine, QString()));
}

void VideoInfoRead(ProbeDetails &probe, const QString &line, bool startsOnNewLine)
{
    for (const QString &message : ReadProbeDelivery(probe, line, startsOnNewLine))
        WriteLog(message);
}

void VideoInfoFinish(ProbeDetails &probe)
{
    for (const QString &message : FinishProbeOutput(probe))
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
    // English labels: the slide shows them in the language of the moment (DetailsText).
    QString format = QStringLiteral("Format: ") + ProbeKind(probe.SourceExt, probe.Codec);
    if (!Trim(probe.Resolution).isEmpty())
        format += QStringLiteral(" - ") + probe.Resolution;
    const QString gap = QStringLiteral("   ");
    return format + gap + QStringLiteral("Duration: ") + probe.DurationText + gap + QStringLiteral("Filesize: ")
           + ProbeSizeText(probe.FileSize, locale);
}

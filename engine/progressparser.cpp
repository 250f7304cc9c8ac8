#include "engine/progressparser.h"

#include "shell/log.h"
#include "shell/texthelpers.h"

#include <QRegularExpression>
#include <QtNumeric>
#include <cmath>
#include <limits>

// A console line can carry any number (a crafted tag or file name is printed as
// it stands), so no step below may trap or wrap: a result that does not fit
// makes the value unreadable or, for the percentage, saturates.
namespace {
constexpr qint64 Largest = std::numeric_limits<qint64>::max();
constexpr qint64 Smallest = std::numeric_limits<qint64>::min();

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// "4.2", "0.5", "13": "." is the decimal separator whatever the locale says.
std::optional<double> decimalNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Truncates toward zero; nothing for a zero divisor or the one quotient that does not fit.
std::optional<qint64> quotient(qint64 dividend, qint64 divisor)
{
    if (divisor == 0 || (dividend == Smallest && divisor == -1))
        return std::nullopt;
    return dividend / divisor;
}

qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (qMulOverflow(a, b, &product))
        return (a < 0) != (b < 0) ? Smallest : Largest;
    return product;
}

// Rounds to the nearest integer, halves to the even neighbour; nothing when out of range.
std::optional<qint64> roundedToInteger(double value)
{
    const double rounded = std::nearbyint(value);
    // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        return std::nullopt;
    return qint64(rounded);
}

// Truncates toward zero; nothing when out of range.
std::optional<qint64> truncatedToInteger(double value)
{
    const double truncated = std::trunc(value);
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
        return std::nullopt;
    return qint64(truncated);
}

// Frames left over the encoder's speed, in whole seconds. A whole speed divides
// exactly in integers (no rounding of large frame counts through a double); a
// fractional one, which a slow encoder prints, divides as a decimal.
std::optional<qint64> secondsLeft(qint64 framesLeft, double framesPerSecond)
{
    const auto wholeSpeed = truncatedToInteger(framesPerSecond);
    if (wholeSpeed && double(*wholeSpeed) == framesPerSecond)
        return quotient(framesLeft, *wholeSpeed);
    return truncatedToInteger(double(framesLeft) / framesPerSecond);
}

// "00:01:23.45" -> 83.45; nothing unless hours, minutes and seconds are all there.
std::optional<double> exactSeconds(const QString &text)
{
    static const QRegularExpression exact(QStringLiteral(R"(^(\d+):(\d\d):(\d\d(?:\.\d+)?)$)"));
    const QRegularExpressionMatch match = exact.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double seconds = match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble();
    return std::isfinite(seconds) ? std::optional<double>(seconds) : std::nullopt;
}
}

std::optional<qint64> ProgressParser::TimeToSeconds(const QString &text)
{
    QString colons = text;
    colons.replace(QLatin1Char('.'), QLatin1Char(':'));
    const TExplodeArray pieces = Explode(colons, QStringLiteral(":"));
    if (pieces.size() < 3)
        return std::nullopt;
    const auto hours = wholeNumber(pieces[0]);
    const auto minutes = wholeNumber(pieces[1]);
    const auto seconds = wholeNumber(pieces[2]);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    qint64 hourSeconds = 0;
    qint64 minuteSeconds = 0;
    qint64 total = 0;
    if (qMulOverflow(*hours, qint64(3600), &hourSeconds) || qMulOverflow(*minutes, qint64(60), &minuteSeconds)
        || qAddOverflow(hourSeconds, minuteSeconds, &total) || qAddOverflow(total, *seconds, &total))
        return std::nullopt;
    return total;
}

std::optional<ProgressReading> ProgressParser::read(ProgressState &state, const QString &line, bool logLine)
{
    if (logLine)
        WriteLog(QStringLiteral("Inf - ") + line.left(LoggedLineLength));
    if (state.Metadata.isMetadata(line))
        return std::nullopt;
    const qint64 durationBefore = state.DurationSec;
    const bool streamSeenBefore = state.StreamSeen;

    if (line.contains(QLatin1String("Duration:")))
        readDuration(state, line);
    if (!streamSeenBefore && line.contains(QLatin1String("Stream")) && line.contains(QLatin1String("Video:")))
        readVideoStream(state, line);
    // The final summary reads "Lsize=", which counts as a progress line too.
    if (line.contains(QLatin1String("size=")) && line.contains(QLatin1String("time=")))
        return readProgress(state, durationBefore, line);
    return std::nullopt;
}

// "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1205 kb/s"
void ProgressParser::readDuration(ProgressState &state, const QString &line)
{
    const QString duration = Trim(TextBetween(line, QStringLiteral("Duration:"), QStringLiteral(",")));
    const std::optional<qint64> seconds = TimeToSeconds(duration);
    state.DurationSec = seconds.value_or(100);
    // Hundredths count here: a half-second clip has a duration too.
    state.SourceSeconds = exactSeconds(duration).value_or(0);
}

// "Stream #0:0: Video: h264 (High), yuv420p, 1280x720, 29.97 fps, 29.97 tbr, 90k tbn"
void ProgressParser::readVideoStream(ProgressState &state, const QString &line)
{
    const QString end = QStringLiteral("$end$");
    const QString details = Trim(TextBetween(line + end, QStringLiteral("Video:"), end));
    WriteLog(QStringLiteral("Video ") + state.VideoID + QStringLiteral(" - Details: ") + details);

    const TExplodeArray items = Explode(details, QStringLiteral(","));
    const auto tbrItem = std::find_if(items.cbegin(), items.cend(),
                                      [](const QString &item) { return item.contains(QLatin1String("tbr")); });
    if (tbrItem == items.cend())
        return; // a later stream line is looked at again

    QString rate = Trim(tbrItem->left(tbrItem->indexOf(QLatin1String("tbr"))));
    rate.replace(QLatin1String("1k"), QLatin1String("25"));
    bool ok = false;
    const double framesPerSecond = rate.toDouble(&ok); // always "." as the decimal separator
    const auto frames = ok ? roundedToInteger(framesPerSecond * double(state.DurationSec)) : std::nullopt;
    state.TotalFrames = frames.value_or(-1);
    state.StreamSeen = true;
}

// "frame= 1000 fps= 50 q=28.0 size= 2048kB time=00:00:40.00 bitrate= 419.4kbits/s"
ProgressReading ProgressParser::readProgress(const ProgressState &state, qint64 durationBefore, const QString &line)
{
    const QString timeText = Trim(TextBetween(line, QStringLiteral("time="), QStringLiteral("bitrate=")));
    const QString frameText = Trim(TextBetween(line, QStringLiteral("frame="), QStringLiteral("fps=")));
    const QString fpsText = Trim(TextBetween(line, QStringLiteral("fps="), QStringLiteral("q=")));

    qint64 remaining = -1;
    const auto frames = wholeNumber(frameText);
    // A speed of 0 ("fps=0.0" while the encoder warms up) or none readable gives no estimate.
    const auto fps = decimalNumber(fpsText);
    if (state.TotalFrames >= 0 && frames && fps && *fps != 0) {
        qint64 framesLeft = 0;
        const auto seconds = qSubOverflow(state.TotalFrames, *frames, &framesLeft) ? std::nullopt
                                                                                   : secondsLeft(framesLeft, *fps);
        if (seconds)
            remaining = *seconds;
        else
            WriteLog(QStringLiteral("Err - Error calculating remaining time"));
    }
    const qint64 elapsed = TimeToSeconds(timeText).value_or(0);

    ProgressReading reading;
    reading.sourceSecondsDone = exactSeconds(timeText);
    reading.estimateDue = elapsed > 10;
    const QString sizeText = Trim(TextBetween(line, QStringLiteral("size="), QStringLiteral("time=")));
    if (sizeText.endsWith(QLatin1String("kB")))
        reading.outputKiloBytes = wholeNumber(sizeText.chopped(2));
    // Without a known duration there is nothing to divide by; the bar keeps its value.
    if (durationBefore != 0) {
        qint64 percent = quotient(saturatedProduct(100, elapsed), durationBefore).value_or(Largest);
        if (percent <= 0)
            percent = 1;
        // 101 and 102 stay visible; anything further holds at 99 until the end is reported.
        if (percent > 102)
            percent = 99;
        reading.percent = percent;
    }
    // A negative estimate means the encoder has outrun the frame count: show nothing new.
    if (reading.estimateDue && remaining >= 0)
        reading.remainingSeconds = remaining;
    return reading;
}

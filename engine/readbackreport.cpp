#include "engine/readbackreport.h"

#include "engine/failurereasons.h"
#include "i18n/translate.h"
#include "shell/texthelpers.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

const QString ReadBackReport::NothingToPlay = QStringLiteral("the output holds no audio or video");

namespace {
// "-v level+verbose" puts the level in brackets after the context of a line:
//   [AVIOContext @ 0x5612121d8500] [verbose] Statistics: 2942 bytes read, 0 seeks
// Tag values of the output are printed on [info] lines, so a title can never pose
// as one of the lines read below.
const QRegularExpression TaggedLine(QStringLiteral(R"(^(?:\[[^\]]* @ 0x[0-9a-fA-F]+\] )?\[([a-z]+)\] (.*)$)"));
const QRegularExpression MuxedTotal(QStringLiteral(R"(^\s+Total: (\d+) packets \(\d+ bytes\) muxed)"));
const QRegularExpression HeaderDuration(QStringLiteral(R"(^\s+Duration: (\d+):(\d\d):(\d\d(?:\.\d+)?))"));
// A progress line rewritten in place can end up behind a later, shorter line; only
// one that starts the console line is read (the final one always ends with a line feed).
const QRegularExpression ProgressTime(
    QStringLiteral(R"(^(?:frame=|size=).*\btime=(-?)(\d+):(\d\d):(\d\d(?:\.\d+)?) bitrate=)"));
const QRegularExpression UnmatchedMap(QStringLiteral(R"(^Stream map '([^']*)' matches no streams)"));

double secondsOf(const QRegularExpressionMatch &match, int firstPiece)
{
    return match.captured(firstPiece).toDouble() * 3600 + match.captured(firstPiece + 1).toDouble() * 60
           + match.captured(firstPiece + 2).toDouble();
}
}

QStringList ReadBackReport::arguments(const QString &outputPath)
{
    // 0:V leaves out attached pictures: cover art alone is nothing to play.
    // Without running statistics the reader's complaints come on lines of their own
    // (the final statistics line, which tells the time read, still comes).
    return {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
            QStringLiteral("-v"), QStringLiteral("level+verbose"),
            QStringLiteral("-i"), outputPath,
            QStringLiteral("-map"), QStringLiteral("0:V?"),
            QStringLiteral("-map"), QStringLiteral("0:a?"),
            QStringLiteral("-c"), QStringLiteral("copy"),
            QStringLiteral("-f"), QStringLiteral("null"),
            QStringLiteral("-")};
}

void ReadBackReport::read(const QString &line)
{
    // A line cut in two arrives cut first, then whole: every reading below is
    // either kept from the last line that had it or only matches a whole line.
    const QRegularExpressionMatch tagged = TaggedLine.match(line);
    if (!tagged.hasMatch())
        return;
    const QString level = tagged.captured(1);
    const QString text = tagged.captured(2);

    if (level == QLatin1String("error") || level == QLatin1String("fatal") || level == QLatin1String("panic")) {
        const QString message = Trim(text);
        if (!message.isEmpty())
            m_found.lastError = message;
    } else if (level == QLatin1String("verbose")) {
        if (const QRegularExpressionMatch total = MuxedTotal.match(text); total.hasMatch())
            m_found.packets = total.captured(1).toLongLong();
        else if (const QRegularExpressionMatch map = UnmatchedMap.match(text); map.hasMatch())
            m_unmatchedMaps.insert(map.captured(1));
    } else if (level == QLatin1String("info")) {
        if (const QRegularExpressionMatch duration = HeaderDuration.match(text); duration.hasMatch()) {
            m_found.headerSeconds = secondsOf(duration, 1);
        } else if (const QRegularExpressionMatch time = ProgressTime.match(text); time.hasMatch()) {
            // The time of the last packet read, which runs below zero at the start of some files.
            m_found.timeSeconds = time.captured(1).isEmpty() ? secondsOf(time, 2) : 0;
        }
    }
}

QString ReadBackReport::failure(int exitCode, double sourceSeconds) const
{
    ReadBackFindings found = m_found;
    // Both maps (audio, video) found nothing.
    found.noStreams = m_unmatchedMaps.size() >= 2;
    return verdict(found, exitCode, sourceSeconds);
}

QString ReadBackReport::verdict(const ReadBackFindings &found, int exitCode, double sourceSeconds)
{
    if (exitCode != 0) {
        // Without streams the reader only says that its own output would be empty,
        // which tells the user less.
        if (found.noStreams)
            return NothingToPlay;
        if (!found.lastError.isEmpty())
            return found.lastError;
        return QStringLiteral("reading the output back ended with exit code %1").arg(exitCode);
    }
    if (found.noStreams || found.packets.value_or(0) <= 0)
        return NothingToPlay;
    const double outputSeconds = std::max(found.headerSeconds, found.timeSeconds);
    if (sourceSeconds > 0 && outputSeconds <= 0)
        return NothingToPlay;
    // The reader ends well also where it met damage on the way (a file cut short,
    // invalid data skipped): what it reported as an error counts all the same.
    if (!found.lastError.isEmpty())
        return found.lastError;
    // Shorter than its source is cut short. Longer is whole: audio frames of low
    // sample rates and encoder delay pad an output by a frame or two.
    if (sourceSeconds > 0 && sourceSeconds - outputSeconds > std::max(0.15, sourceSeconds / 10))
        return Translate(ReasonText::ShorterThanSource)
            .arg(outputSeconds, 0, 'f', 2)
            .arg(sourceSeconds, 0, 'f', 2);
    return {};
}

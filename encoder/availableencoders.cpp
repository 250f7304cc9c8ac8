/*
 * Finds out which encoders an ffmpeg has and which ones a profile asks for in vain. query runs the
 * program and hands its output to fromListing; a failed run or an unreadable listing ends in an
 * unknown list, for which has() says yes and missingFor() finds nothing.
 */
#include "encoder/availableencoders.h"

#include <QProcess>

namespace {
// Options are matched whole, so a profile that spells one differently needs that spelling added
// here.
const QSet<QString> CodecOptions{"-c:v", "-vcodec", "-codec:v", "-c:a", "-acodec", "-codec:a"};
}

QStringList AvailableEncoders::listingArguments()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")};
}

AvailableEncoders AvailableEncoders::fromListing(const QByteArray &listing)
{
    // " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC ..." follows a line
    // of six dashes that ends the legend of the flags.
    AvailableEncoders encoders;
    bool pastLegend = false;
    QSet<QString> names;
    for (const QByteArray &line : listing.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The legend must be skipped: its line "V..... = Video" has a six-character first field
        // too and would add an encoder named "=".
        if (!pastLegend) {
            pastLegend = trimmed == "------";
            continue;
        }
        const QList<QByteArray> fields = trimmed.simplified().split(' ');
        if (fields.size() >= 2 && fields.at(0).size() == 6)
            names.insert(QString::fromLatin1(fields.at(1)));
    }
    if (pastLegend && !names.isEmpty())
        encoders.m_names = names;
    return encoders;
}

AvailableEncoders AvailableEncoders::query(const QString &encoderPath, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(encoderPath, listingArguments(), QIODevice::ReadOnly);
    if (!process.waitForFinished(timeoutMs)) {
        // Also reached when the program cannot be started. The second wait lets a killed process
        // end before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return fromListing(process.readAll());
}

bool AvailableEncoders::has(const QString &encoder) const
{
    return !m_names || m_names->contains(encoder);
}

QStringList AvailableEncoders::missingFor(const TFFMPEG_Params_2 &profile) const
{
    QStringList missing;
    for (const QString &encoder : EncodersNamedBy(profile.paramsText())) {
        if (!has(encoder) && !missing.contains(encoder))
            missing.append(encoder);
    }
    return missing;
}

QStringList EncodersNamedBy(const QString &params)
{
    QStringList encoders;
    const QStringList tokens = QProcess::splitCommand(params);
    // Stops one short, as an option needs a value after it: "-c:v libx264 -c:a copy" gives libx264
    // alone.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (CodecOptions.contains(tokens.at(i)) && tokens.at(i + 1) != QLatin1String("copy"))
            encoders.append(tokens.at(i + 1));
    }
    return encoders;
}

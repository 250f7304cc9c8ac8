#pragma once

#include "encoder/ffmpegprofiles.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The encoders an ffmpeg build has, as "ffmpeg -hide_banner -encoders" lists them.
// Builds differ (a distribution's, a static one, one made without the patented codecs),
// so a profile whose encoder is missing is told apart before it is offered.
class AvailableEncoders
{
public:
    // Not known: every encoder counts as present. A list that could not be had hides
    // nothing, and the encoder's own error stays the judge.
    AvailableEncoders() = default;

    // Reads the encoder's listing; not known when it is not one.
    static AvailableEncoders fromListing(const QByteArray &listing);
    // Runs the encoder for its listing and waits for it, at most timeoutMs; for the
    // command-line tool, which has nothing else to do meanwhile.
    static AvailableEncoders query(const QString &encoderPath, int timeoutMs = 10000);
    static QStringList listingArguments();

    bool known() const { return m_names.has_value(); }
    bool has(const QString &encoder) const;
    // The encoders the profile names that this build lacks, in the order named.
    QStringList missingFor(const TFFMPEG_Params_2 &profile) const;

private:
    std::optional<QSet<QString>> m_names;
};

// The encoders an argument text names with -c:v, -vcodec, -c:a, -acodec and their
// kin; "copy" is none.
QStringList EncodersNamedBy(const QString &params);

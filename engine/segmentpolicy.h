#pragma once

#include <QString>

struct SourceLayout;

// Which conversions are cut into segments. Each refusal is one of the reasons
// listed in ARCHITECTURE.md ("Segmented conversions"), measured on this program's
// profiles.
class SegmentPolicy
{
public:
    // Why conversions with these profile arguments (ProfileParamsFor) are never
    // cut; empty when they may be. extension: the output's, which names the muxer
    // where the arguments do not.
    static QString refusal(const QString &params, const QString &extension);
    // Why this source is not cut with these arguments; empty when it may be.
    static QString refusal(const QString &params, const QString &extension, const SourceLayout &source,
                           double leastSeconds);
};

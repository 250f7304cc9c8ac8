#pragma once

#include <QString>

struct SourceLayout;
struct TFFMPEG_Params_2;

// Which conversions are cut into segments. Each refusal is one of the reasons
// listed in ARCHITECTURE.md ("Segmented conversions"), measured on this program's
// profiles.
class SegmentPolicy
{
public:
    // Why the profile's conversions are never cut; empty when they may be.
    static QString refusal(const TFFMPEG_Params_2 &profile);
    // Why this source is not cut with this profile; empty when it may be.
    static QString refusal(const TFFMPEG_Params_2 &profile, const SourceLayout &source, double leastSeconds);
};

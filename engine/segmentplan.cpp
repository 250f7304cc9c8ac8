#include "engine/segmentplan.h"

#include <algorithm>
#include <cmath>

QList<double> SegmentPlan::evenCuts(double seconds, int count)
{
    QList<double> cuts;
    for (int i = 1; i < count; ++i)
        cuts << seconds * i / count;
    return cuts;
}

QList<Segment> SegmentPlan::cut(double seconds, double frameRate, QList<double> keyFrames, int count,
                                double firstFrame)
{
    QList<Segment> segments;
    if (seconds <= 0 || count < 2) {
        segments << Segment{0, 0, 0};
        return segments;
    }
    std::sort(keyFrames.begin(), keyFrames.end());
    const double frame = frameRate > 0 ? 1 / frameRate : 0;
    // A key frame farther than a quarter segment from the even cut would make the
    // segments, and so the runs, too uneven.
    const double reach = seconds / count / 4;
    QList<double> cuts;
    double previous = 0;
    for (const double even : evenCuts(seconds, count)) {
        // A cut between two frames would start its segment up to a frame late, which
        // a muxer of constant rate fills with a copy of the first frame.
        double chosen = frame > 0 ? firstFrame + std::round((even - firstFrame) / frame) * frame : even;
        double best = reach;
        for (const double key : keyFrames) {
            if (std::abs(key - even) <= best && key > previous) {
                best = std::abs(key - even);
                chosen = key;
            }
        }
        // Every segment holds at least a frame, and the last one too.
        const double least = std::max(frame, 0.001);
        if (chosen - previous < least || seconds - chosen < least)
            continue;
        cuts << chosen;
        previous = chosen;
    }
    double start = 0;
    for (const double at : cuts) {
        segments << Segment{int(segments.size()), start, at - start};
        start = at;
    }
    segments << Segment{int(segments.size()), start, 0};
    return segments;
}

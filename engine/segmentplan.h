#pragma once

#include <QList>

// One time piece of a source that an encoder run of its own converts.
struct Segment
{
    int index = 0;
    // Where it starts in the source, in seconds from the source's start.
    double start = 0;
    // How long it lasts; 0 for the last one, which runs to the source's end.
    double length = 0;

    bool operator==(const Segment &) const = default;
};

// Cuts a source into segments whose joins fall on whole frames, at the source's key
// frames where one lies near the even cut, so that no segment begins by decoding a
// long stretch only to throw it away.
class SegmentPlan
{
public:
    // seconds: the source's duration; frameRate: its video's (0 when unknown: the
    // cuts are then not moved to frames); firstFrame: when its video's first frame
    // comes, the grid the frames stand on; keyFrames: key frame times near the even
    // cuts, in any order. Fewer than count segments when the source is too short
    // for them to be a frame apart; one segment means no cut.
    static QList<Segment> cut(double seconds, double frameRate, QList<double> keyFrames, int count,
                              double firstFrame = 0);

    // The even cuts of count segments: where key frames are worth looking for.
    static QList<double> evenCuts(double seconds, int count);
};

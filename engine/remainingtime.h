#pragma once

#include <deque>
#include <optional>

#include <QtGlobal>

struct ProgressReading;

// The time a conversion still needs, from its recent rate of progress: seconds of
// the source done per second of wall time, over the last few seconds, and what the
// encoder still holds back.
//
// The encoder's "frame=" and "time=" count what it has read. Frames left over its
// average speed misses a speed that changes on the way (the start, a hard scene,
// segments that end one after another) and the frames an encoder holds back
// (x264's lookahead keeps tens of frames before the first one is written, and
// encodes them after the last one is read). Several encoder runs of one
// conversion report the sum of what each has done.
class RemainingTime
{
public:
    // By wallSeconds after the conversion began, doneSeconds of the source are done.
    // Samples come in wall-time order; a later one that says less done (a segment
    // starting over) keeps the rate seen so far apart from it.
    void record(double wallSeconds, double doneSeconds);
    // Records what a progress line read at wallSeconds tells: the seconds done, and
    // at the first output, what the encoder holds back.
    void read(double wallSeconds, const ProgressReading &reading);

    // The encoder had read heldSeconds of the source when its first output appeared:
    // that much it holds back, to be encoded after the source's last second is read.
    // Counted up to MostHeldBack, since an output that is written in large pieces
    // shows nothing for a while too.
    void setHeldBack(double heldSeconds);

    // Wall seconds the conversion takes after its last second of the source is done:
    // the join and read-back of a segmented conversion.
    void setTail(double tailSeconds);

    // Seconds of wall time still needed to reach totalSeconds of the source; nothing
    // until a rate has been seen over a second at least, or when nothing moves.
    std::optional<qint64> secondsLeft(double totalSeconds) const;

    // How far back the rate looks: a quarter of the time so far, within these limits,
    // so that a short conversion still gets a steady figure and a long one follows a
    // change within half a minute.
    static constexpr double ShortestWindow = 2;
    static constexpr double LongestWindow = 30;
    static constexpr double ShortestSpan = 1;
    static constexpr double MostHeldBack = 10;

private:
    struct Sample
    {
        double wall;
        double done;
    };
    std::deque<Sample> m_samples;
    double m_heldBack = 0;
    bool m_outputSeen = false;
    double m_tail = 0;
};

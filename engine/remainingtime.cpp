/*
 * Estimates the wall time left from a sliding window of samples. A progress line goes through read
 * into record, which also trims the window, and secondsLeft takes the rate between the window's
 * first and last sample. Held-back seconds count as source still to be done at that rate, while
 * the tail is added as plain wall time.
 */
#include "engine/remainingtime.h"

#include "engine/progressparser.h"

#include <algorithm>
#include <cmath>
#include <limits>

void RemainingTime::record(double wallSeconds, double doneSeconds)
{
    if (!std::isfinite(wallSeconds) || !std::isfinite(doneSeconds))
        return;
    if (!m_samples.empty() && (wallSeconds < m_samples.back().wall || doneSeconds < m_samples.back().done))
        m_samples.clear();
    m_samples.push_back({wallSeconds, doneSeconds});
    // At 60 s the window is 15 s, at 4 s it is raised to 2 s, and at 200 s it is cut to 30 s.
    const double window = std::clamp(wallSeconds / 4, ShortestWindow, LongestWindow);
    // Keep one sample at or before the window's start, so the span covers it all.
    while (m_samples.size() > 2 && m_samples[1].wall <= wallSeconds - window)
        m_samples.pop_front();
}

void RemainingTime::read(double wallSeconds, const ProgressReading &reading)
{
    if (!reading.sourceSecondsDone)
        return;
    record(wallSeconds, *reading.sourceSecondsDone);
    if (!m_outputSeen && reading.outputKiloBytes.value_or(0) > 0) {
        m_outputSeen = true;
        setHeldBack(*reading.sourceSecondsDone);
    }
}

void RemainingTime::setHeldBack(double heldSeconds)
{
    if (std::isfinite(heldSeconds))
        m_heldBack = std::clamp(heldSeconds, 0.0, MostHeldBack);
}

void RemainingTime::setTail(double tailSeconds)
{
    if (std::isfinite(tailSeconds))
        m_tail = std::max(tailSeconds, 0.0);
}

std::optional<qint64> RemainingTime::secondsLeft(double totalSeconds) const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const Sample &first = m_samples.front();
    const Sample &last = m_samples.back();
    const double span = last.wall - first.wall;
    const double rate = (last.done - first.done) / span;
    // A span of zero is caught here too, and the negated comparison also turns away a rate that is
    // not a number.
    if (span < ShortestSpan || !(rate > 0))
        return std::nullopt;
    // With 100 s in total, 40 done, 2 held back, a rate of 2 and a tail of 3, this gives 62 / 2 +
    // 3 = 34.
    const double left = (std::max(0.0, totalSeconds - last.done) + m_heldBack) / rate + m_tail;
    if (!(left < double(std::numeric_limits<qint64>::max())))
        return std::nullopt;
    return qint64(std::llround(left));
}

/*
 * Keeps running totals of the listed entries, so that questions about the whole list are answered
 * without walking it. add() and take() mirror each other: take() must get the same Standing that
 * add() got before, or the totals drift for good. The other methods only read the totals.
 */
#include "engine/entrysummary.h"

#include <algorithm>

int EntrySummary::active() const
{
    return count(RowState::Waiting) + running();
}

int EntrySummary::running() const
{
    return count(RowState::Starting) + count(RowState::Running);
}

int EntrySummary::toProcess() const
{
    return idle() + count(RowState::Waiting);
}

int EntrySummary::idle() const
{
    return count(RowState::Ready) + count(RowState::Failed) + count(RowState::Stopped);
}

std::optional<int> EntrySummary::overallPercent() const
{
    if (m_rows == 0)
        return std::nullopt;
    // Past this test some slide is neither idle nor waiting, so the divisor below is at least 1.
    // One done with its bar at 0, one running at 50 and one ready give 150 / 2 = 75. A failure
    // kept at 80 beside one running at 50 gives 130 / 1, hence the clamp.
    if (toProcess() == m_rows)
        return 0;
    // Every slide's bar counts, also that of a failed one; the idle ones only do not divide.
    return int(std::clamp<qint64>(m_percentSum / (m_rows - idle() + m_cameBackStopped), 0, 100));
}

qint64 EntrySummary::longestRemainingSeconds() const
{
    return m_estimates.empty() ? -1 : m_estimates.rbegin()->first;
}

void EntrySummary::add(const Standing &standing)
{
    ++m_rows;
    ++m_byState[size_t(standing.state)];
    m_cameBackStopped += standing.cameBackStopped ? 1 : 0;
    m_percentSum += standing.percent + (standing.state == RowState::Done ? 100 : 0);
    if (IsActive(standing.state))
        m_activePercentSum += std::clamp(standing.percent, 0, 100);
    if (ActionOf(standing.state) == RowAction::Stop && standing.remainingSeconds >= 0)
        ++m_estimates[standing.remainingSeconds];
}

void EntrySummary::take(const Standing &standing)
{
    --m_rows;
    --m_byState[size_t(standing.state)];
    m_cameBackStopped -= standing.cameBackStopped ? 1 : 0;
    m_percentSum -= standing.percent + (standing.state == RowState::Done ? 100 : 0);
    if (IsActive(standing.state))
        m_activePercentSum -= std::clamp(standing.percent, 0, 100);
    if (ActionOf(standing.state) == RowAction::Stop && standing.remainingSeconds >= 0) {
        const auto estimate = m_estimates.find(standing.remainingSeconds);
        // An estimate that no entry holds any more has to leave the map, as the longest one is
        // read from its last key.
        if (estimate != m_estimates.end() && --estimate->second == 0)
            m_estimates.erase(estimate);
    }
}

#pragma once

#include "engine/rowstate.h"

#include <QtGlobal>
#include <array>
#include <map>
#include <optional>

// How the listed entries stand as a whole: what the counters, the overall bar, the
// tray's tooltip, the taskbar, the sleep lock and the questions before stopping show.
// EntryRows keeps it, taking out what an entry stood for before a change and putting
// in what it stands for after, so a change costs the same in a list of any length.
class EntrySummary
{
public:
    // What one listed entry adds to the summary.
    struct Standing
    {
        RowState state = RowState::Probing;
        int percent = 0;
        qint64 remainingSeconds = -1;
        // A stopped entry that came back from the last run stopped: still to do.
        bool cameBackStopped = false;

        bool operator==(const Standing &) const = default;
    };

    // Listed entries, the slides.
    int rows() const { return m_rows; }
    int count(RowState state) const { return m_byState[size_t(state)]; }
    // Waiting, starting or running: what quitting or emptying the list would stop.
    int active() const;
    // Starting or running: an encoder is launched or about to be.
    int running() const;
    // Slides whose icon offers to convert: ready, waiting, failed or stopped.
    int toProcess() const;
    // Slides that can be queued: ready, failed or stopped.
    int idle() const;
    // The overall bar: the bars of all slides, each done one counting 100 besides,
    // divided by the slides that are not idle; 0 when every slide offers to convert.
    // Slides that came back stopped from the last run divide too: they are still to do.
    // None without slides, when the bar keeps what it shows.
    std::optional<int> overallPercent() const;
    // The bars of the active entries, each within 0 to 100.
    qint64 activePercentSum() const { return m_activePercentSum; }
    // The longest remaining time estimated for a starting or running entry; -1 while
    // none has an estimate.
    qint64 longestRemainingSeconds() const;

    void add(const Standing &standing);
    void take(const Standing &standing);
    void reset() { *this = EntrySummary(); }

private:
    std::array<int, 8> m_byState{};
    int m_rows = 0;
    int m_cameBackStopped = 0;
    // The bar of every slide plus 100 for each done one, as the overall bar adds them.
    qint64 m_percentSum = 0;
    qint64 m_activePercentSum = 0;
    // How many starting or running entries have each estimate. Few run at once, so
    // the map stays as small as the number of encoders.
    std::map<qint64, int> m_estimates;
};

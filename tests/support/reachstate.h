#pragma once

#include "engine/entryrows.h"

// Gives a listed entry a state through the mark that makes it, as the engine would;
// a probing entry stays as it is, since no mark leads back there.
inline void ReachState(EntryRows &rows, const QString &videoId, RowState state)
{
    switch (state) {
    case RowState::Probing: break;
    case RowState::Ready: rows.markReady(videoId); break;
    case RowState::Waiting: rows.markWaiting(videoId); break;
    case RowState::Starting: rows.markStarting(videoId); break;
    case RowState::Running: rows.markRunning(videoId); break;
    case RowState::Done: rows.markEnded(videoId, Ending::Done); break;
    case RowState::Failed: rows.markEnded(videoId, Ending::Failed); break;
    case RowState::Stopped: rows.markEnded(videoId, Ending::Stopped); break;
    }
}

#pragma once

#include <QMetaType>

// Where an entry stands, as the window and the command-line tool follow it.
enum class RowState {
    Probing,  // the file's details are being read
    Ready,    // can be queued
    Waiting,  // queued, its turn has not come
    Starting, // its turn has come, the encoder is about to be launched
    Running,  // the encoder runs
    Done,     // converted; the output can be played
    Failed,   // the last attempt failed; can be queued again
    Stopped,  // the last attempt was stopped; can be queued again
};
Q_DECLARE_METATYPE(RowState)

// How a conversion attempt ended, for the window, the engine and the tool alike.
enum class Ending {
    Done,
    Failed,
    Stopped
};
Q_DECLARE_METATYPE(Ending)

// What the action icon of a slide offers in a state.
enum class RowAction {
    None,
    Convert,
    Stop,
    Play
};

constexpr RowAction ActionOf(RowState state)
{
    switch (state) {
    case RowState::Probing:
        return RowAction::None;
    case RowState::Starting:
    case RowState::Running:
        return RowAction::Stop;
    case RowState::Done:
        return RowAction::Play;
    case RowState::Ready:
    case RowState::Waiting:
    case RowState::Failed:
    case RowState::Stopped:
        return RowAction::Convert;
    }
    return RowAction::None;
}

// The entry's conversion has ended and its slide can be converted (again).
constexpr bool IsIdle(RowState state)
{
    return state == RowState::Ready || state == RowState::Failed || state == RowState::Stopped;
}

// The entry's conversion is under way: queued, starting or converting. Quitting or
// emptying the list would stop it.
constexpr bool IsActive(RowState state)
{
    return state == RowState::Waiting || ActionOf(state) == RowAction::Stop;
}

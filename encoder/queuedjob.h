#pragma once

#include <QObject>

// Work that holds one place of a JobQueue from begin() until it emits
// placeReleased(). A job gives its place back exactly once, also when it ends
// without ever having had one (taken off the queue while it waited).
class QueuedJob : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The queue has given the job a place. The place comes back later, never from
    // inside begin(): a job that fails at once says so from the event loop.
    virtual void begin() = 0;

signals:
    void placeReleased();
};

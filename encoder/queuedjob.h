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

    // The queue has given the job a place.
    virtual void begin() = 0;

signals:
    void placeReleased();
};

#pragma once

#include <QObject>
#include <deque>
#include <vector>

class QueuedJob;

// Runs jobs in the order they were queued, at most places() at once. A job that
// gives its place back lets the next one begin at once, before anything else
// happens, so a place never stays free while a job waits. The queue owns no job:
// its owner takes a waiting job off the queue before it deletes it.
class JobQueue : public QObject
{
    Q_OBJECT

public:
    explicit JobQueue(int places, QObject *parent = nullptr);

    void setPlaces(int places);
    int places() const { return m_places; }

    // Appends job; it begins once startWhileFree() finds a place for it.
    void enqueue(QueuedJob *job);
    // Takes a waiting job off the queue; false when it is not waiting.
    bool withdraw(QueuedJob *job);
    // Gives free places to the jobs at the head of the queue.
    void startWhileFree();
    // No job begins from now on; those that run go on.
    void hold() { m_held = true; }

    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waiting.size()); }
    const std::deque<QueuedJob *> &waiting() const { return m_waiting; }
    bool isIdle() const { return m_running.empty() && m_waiting.empty(); }

signals:
    // The last job gave its place back, or left the queue, and nothing waits.
    void drained();

private:
    void released(QueuedJob *job);

    std::deque<QueuedJob *> m_waiting;
    std::vector<QueuedJob *> m_running;
    int m_places;
    bool m_held = false;
};

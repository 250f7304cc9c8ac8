/*
 * Moves jobs from a waiting list to a running one while places are free. A job's placeReleased()
 * drives the queue: released() takes the job out, fills the place and emits drained() once both
 * lists are empty. Neither enqueue() nor setPlaces() starts a job, so a call of startWhileFree()
 * has to follow.
 */
#include "encoder/jobqueue.h"

#include "encoder/queuedjob.h"

#include <algorithm>

JobQueue::JobQueue(int places, QObject *parent)
    : QObject(parent)
    , m_places(std::max(1, places))
{
}

void JobQueue::setPlaces(int places)
{
    // Running jobs are not stopped: with three running and places cut to 1, the next begins only
    // after all three have released.
    m_places = std::max(1, places);
}

void JobQueue::enqueue(QueuedJob *job)
{
    m_waiting.push_back(job);
    connect(job, &QueuedJob::placeReleased, this, [this, job] { released(job); });
}

bool JobQueue::withdraw(QueuedJob *job)
{
    const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), job);
    if (waiting == m_waiting.end())
        return false;
    m_waiting.erase(waiting);
    disconnect(job, nullptr, this, nullptr);
    if (isIdle())
        emit drained();
    return true;
}

void JobQueue::startWhileFree()
{
    while (!m_held && !m_waiting.empty() && runningCount() < m_places) {
        QueuedJob *job = m_waiting.front();
        m_waiting.pop_front();
        // Listed as running before begin(), so that released() finds the job there even if it
        // gives its place back within that call.
        m_running.push_back(job);
        job->begin();
    }
}

void JobQueue::released(QueuedJob *job)
{
    disconnect(job, nullptr, this, nullptr);
    const auto running = std::find(m_running.begin(), m_running.end(), job);
    if (running != m_running.end()) {
        m_running.erase(running);
    } else {
        // Ended while it waited: it leaves the queue.
        const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), job);
        if (waiting == m_waiting.end())
            return;
        m_waiting.erase(waiting);
    }
    startWhileFree();
    if (isIdle())
        emit drained();
}

/*
 * Runs a one-shot delay on a QBasicTimer: timerEvent() stops it and then emits fired().
 */
#include "engine/tloadtimer.h"

#include <QTimerEvent>

TLoadTimer::TLoadTimer(QObject *parent)
    : QObject(parent)
{
}

TLoadTimer::TLoadTimer(const QString &videoId, QObject *parent)
    : QObject(parent)
    , VideoID(videoId)
{
}

void TLoadTimer::start(int delayMs)
{
    // Starting again while the delay runs replaces it, so a single fired() follows.
    m_timer.start(delayMs, Qt::PreciseTimer, this);
}

void TLoadTimer::cancel()
{
    m_timer.stop();
}

void TLoadTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    // Stopped before the handler runs, so it can never fire twice.
    m_timer.stop();
    emit fired(VideoID);
}

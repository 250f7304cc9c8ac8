#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT (Ctrl+C), SIGTERM and SIGHUP (a closed terminal) into a Qt signal
// on the main thread. The handler only writes the signal's number into a pipe;
// everything else happens when the event loop reads it. One watcher at a time;
// the previous handlers come back when it is destroyed.
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // False when the pipe could not be made; the signals then keep their default action.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void interrupted(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    int m_readEnd = -1;
};

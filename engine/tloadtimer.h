#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

// The short delay between a job's start request and its start: fires once,
// DelayMs after start(), with the job's VideoID. cancel() before then means
// it never fires. A fired() handler may delete the timer.
class TLoadTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DelayMs = 150;

    explicit TLoadTimer(QObject *parent = nullptr);
    explicit TLoadTimer(const QString &videoId, QObject *parent = nullptr);

    QString VideoID;

    void start(int delayMs = DelayMs);
    void cancel();
    bool isActive() const { return m_timer.isActive(); }

signals:
    void fired(const QString &videoId);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
};

/*
 * Checks that a load timer fires once with the video id it was given, stays silent after a cancel,
 * and may be deleted from its own signal handler. The waits run a real event loop, so the delays
 * are real time.
 */
#include "engine/tloadtimer.h"

#include <QPointer>
#include <QtTest>

class TestLoadTimer : public QObject
{
    Q_OBJECT

private slots:
    void firesOnceWithItsVideoId();
    void cancelledTimerNeverFires();
    void handlerMayDeleteTheTimer();
};

void TestLoadTimer::firesOnceWithItsVideoId()
{
    TLoadTimer timer(QStringLiteral("V17"));
    QSignalSpy fired(&timer, &TLoadTimer::fired);
    timer.start();
    QVERIFY(timer.isActive());
    QCoreApplication::processEvents();
    QCOMPARE(fired.size(), 0);
    QVERIFY(fired.wait(5000));
    QCOMPARE(fired.constFirst().constFirst().toString(), QStringLiteral("V17"));
    QVERIFY(!timer.isActive());
    // Waiting two full delays gives a repeating timer time to fire again.
    QTest::qWait(2 * TLoadTimer::DelayMs);
    QCOMPARE(fired.size(), 1);
}

void TestLoadTimer::cancelledTimerNeverFires()
{
    TLoadTimer timer(QStringLiteral("V3"));
    QSignalSpy fired(&timer, &TLoadTimer::fired);
    timer.start();
    timer.cancel();
    QVERIFY(!timer.isActive());
    QTest::qWait(2 * TLoadTimer::DelayMs);
    QCOMPARE(fired.size(), 0);
}

void TestLoadTimer::handlerMayDeleteTheTimer()
{
    auto *timer = new TLoadTimer(QStringLiteral("V1"));
    QPointer<TLoadTimer> watch(timer);
    QString started;
    connect(timer, &TLoadTimer::fired, this, [&started, timer](const QString &videoId) {
        // The id is copied before the delete, because the reference may point into the timer.
        started = videoId;
        delete timer;
    });
    timer->start(1);
    QTRY_VERIFY(watch.isNull());
    QCOMPARE(started, QStringLiteral("V1"));
}

QTEST_GUILESS_MAIN(TestLoadTimer)
#include "tst_tloadtimer.moc"

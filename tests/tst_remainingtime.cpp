#include "engine/remainingtime.h"

#include <QtTest>
#include <cmath>
#include <vector>

namespace {
struct Sample
{
    double wall;
    double done;
};
using Samples = std::vector<Sample>;

// A progress line every half second at `rate` seconds of the source per second,
// from `from` to `to` seconds of wall time, starting at `done`.
Samples steady(double from, double to, double rate, double done = 0)
{
    Samples samples;
    for (double wall = from; wall <= to + 1e-9; wall += 0.5)
        samples.push_back({wall, done + (wall - from) * rate});
    return samples;
}

Samples joined(Samples first, const Samples &second)
{
    first.insert(first.end(), second.cbegin(), second.cend());
    return first;
}
}
Q_DECLARE_METATYPE(Samples)

class TestRemainingTime : public QObject
{
    Q_OBJECT

private slots:
    void secondsLeft_data();
    void secondsLeft();
};

void TestRemainingTime::secondsLeft_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<double>("total");
    QTest::addColumn<qint64>("expected"); // -1: no estimate
    QTest::addColumn<double>("heldBack");
    QTest::addColumn<double>("tail");

    QTest::newRow("steady rate") << steady(0, 20, 2) << 100.0 << qint64(30) << 0.0 << 0.0;
    // An encoder that takes its first seconds to warm up, then runs at its true
    // rate: the average since the start would say 40 % slower.
    QTest::newRow("slow start") << joined(steady(0, 6, 0), steady(6.5, 30, 1, 0.5)) << 60.0 << qint64(36) << 0.0 << 0.0;
    // A rate that halves is followed once the window has passed over it.
    QTest::newRow("rate halves") << joined(steady(0, 40, 2), steady(40.5, 60, 1, 81)) << 200.0 << qint64(100) << 0.0 << 0.0;
    QTest::newRow("rate doubles") << joined(steady(0, 40, 1), steady(40.5, 60, 2, 41)) << 200.0 << qint64(60) << 0.0 << 0.0;
    // What the encoder read before its first output is still to be encoded at the end.
    QTest::newRow("held back") << steady(0, 20, 2) << 100.0 << qint64(33) << 6.0 << 0.0;
    QTest::newRow("held back at most 10 s") << steady(0, 20, 2) << 100.0 << qint64(35) << 25.0 << 0.0;
    // The join after the last segment takes wall time of its own.
    QTest::newRow("tail") << steady(0, 20, 2) << 100.0 << qint64(34) << 0.0 << 4.0;
    QTest::newRow("tail at the end") << steady(0, 20, 2) << 40.0 << qint64(4) << 0.0 << 4.0;
    QTest::newRow("one sample") << Samples{{3, 5}} << 60.0 << qint64(-1) << 0.0 << 0.0;
    QTest::newRow("under a second apart") << Samples{{3, 5}, {3.5, 6}} << 60.0 << qint64(-1) << 0.0 << 0.0;
    QTest::newRow("nothing moves") << steady(0, 10, 0, 12) << 60.0 << qint64(-1) << 0.0 << 0.0;
    QTest::newRow("past the end") << steady(0, 10, 1) << 8.0 << qint64(0) << 0.0 << 0.0;
    // A sum that drops (a run started over) starts the rate afresh.
    QTest::newRow("done drops") << joined(steady(0, 10, 5), steady(10.5, 14, 1, 2)) << 20.0 << qint64(15) << 0.0 << 0.0;
    QTest::newRow("clock goes back") << joined(steady(0, 10, 5), Samples{{4, 60}}) << 100.0 << qint64(-1) << 0.0 << 0.0;
    QTest::newRow("not a number ignored") << joined(steady(0, 10, 1), Samples{{NAN, 3}, {11, INFINITY}}) << 20.0
                                          << qint64(10) << 0.0 << 0.0;
    QTest::newRow("too large to tell") << Samples{{0, 0}, {1e9, 1e-6}} << 1e300 << qint64(-1) << 0.0 << 0.0;
}

void TestRemainingTime::secondsLeft()
{
    QFETCH(Samples, samples);
    QFETCH(double, total);
    QFETCH(qint64, expected);
    QFETCH(double, heldBack);
    QFETCH(double, tail);

    RemainingTime remaining;
    remaining.setHeldBack(heldBack);
    remaining.setTail(tail);
    for (const Sample &sample : samples)
        remaining.record(sample.wall, sample.done);
    QCOMPARE(remaining.secondsLeft(total).value_or(-1), expected);
}

QTEST_APPLESS_MAIN(TestRemainingTime)
#include "tst_remainingtime.moc"

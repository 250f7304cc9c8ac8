/*
 * Scripted steps drive an EntryRows list, to check that its EntrySummary stays equal to a full
 * recount of the rows and that its signals tell the right changes in the right order. Each data
 * row holds steps in words, which take() turns into calls on the list. The first test compares the
 * kept summary with a recount after each step, both written in one text format, then checks the
 * end state against the row's own figures. The second test logs the signals as short strings and
 * compares the whole log.
 */
#include "engine/entryrows.h"

#include <QtTest>
#include <algorithm>

namespace {
// Indexed by the numeric value of RowState, so the order must follow the enum; a name out of place
// would mislabel the counts and the logged changes. The array in recounted() has the same eight
// slots.
const QStringList StateNames{"probing", "ready", "waiting", "starting", "running", "done", "failed", "stopped"};

// One step of a test row, in words: "add", "probed 1", "ready 1", "wait 1", "start 1",
// "run 1 [percent [seconds]]", "done 1", "fail 1", "stop 1", "output 1", "move 0 2",
// "remove 1", "clear".
void take(EntryRows &rows, const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    const QString &what = words.at(0);
    // value() gives an empty string when the step has no second word, as in "add" and "clear",
    // where at() would assert.
    const QString id = words.value(1);
    // Entries all get the same path, so only their ids tell them apart. For "run", the word count
    // decides how many arguments are passed; what is missing is left to the defaults of
    // markRunning(), so "run 1 40" gives a percent but no seconds.
    if (what == "add")
        rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    else if (what == "probed")
        rows.markProbed(id, QStringLiteral("Format: mp4"), {});
    else if (what == "ready")
        rows.markReady(id);
    else if (what == "wait")
        rows.markWaiting(id);
    else if (what == "start")
        rows.markStarting(id);
    else if (what == "run" && words.size() == 2)
        rows.markRunning(id);
    else if (what == "run" && words.size() == 3)
        rows.markRunning(id, words.at(2).toInt());
    else if (what == "run")
        rows.markRunning(id, words.at(2).toInt(), words.at(3).toInt());
    else if (what == "done")
        rows.markEnded(id, Ending::Done);
    else if (what == "fail")
        rows.markEnded(id, Ending::Failed, QStringLiteral("disk full"));
    else if (what == "stop")
        rows.markEnded(id, Ending::Stopped);
    else if (what == "output")
        rows.markOutput(id, QStringLiteral("/nowhere/clip.avi"));
    else if (what == "move")
        QVERIFY(rows.move(words.at(1).toInt(), words.at(2).toInt()));
    else if (what == "remove")
        rows.remove(id);
    else if (what == "clear")
        rows.clear();
    else
        QFAIL(qPrintable("unknown step " + step));
}

// "waiting 1, running 2": the states that have entries, in the enum's order.
QString countsOf(const EntrySummary &summary)
{
    QStringList counts;
    for (int state = 0; state < StateNames.size(); ++state) {
        // States without entries are skipped, so an empty list yields the empty text that the rows
        // "no slides" and "emptied" expect.
        if (const int count = summary.count(RowState(state)))
            counts << StateNames.at(state) + QLatin1Char(' ') + QString::number(count);
    }
    return counts.join(QStringLiteral(", "));
}

// The summary counted again from the slides, as a walk over all of them finds it.
QString recounted(const EntryRows &rows)
{
    std::array<int, 8> byState{};
    qint64 sum = 0;
    qint64 activeSum = 0;
    // Stays -1 when no starting or running entry has an estimate.
    qint64 longest = -1;
    for (int row = 0; row < rows.count(); ++row) {
        const Tconv_video &entry = *rows.entryAt(row);
        ++byState[size_t(entry.State)];
        // A done entry adds 100 on top of its own Percent, so that Percent has to be 0 by then:
        // after "run 1 10 300", "run 2 20 300", "done 1" the expected overall is (100 + 20) / 2 =
        // 60, while a leftover 10 would give 65.
        sum += entry.Percent + (entry.State == RowState::Done ? 100 : 0);
        if (entry.State == RowState::Starting || entry.State == RowState::Running)
            longest = std::max(longest, entry.RemainingSeconds);
        // Clamped for each entry, unlike the sum above, which is clamped only after the division:
        // a bar at 250 adds 100 here but 250 there.
        if (entry.State == RowState::Waiting || entry.State == RowState::Starting || entry.State == RowState::Running)
            activeSum += std::clamp(entry.Percent, 0, 100);
    }
    // Idle entries do not count in the divisor below, though what their bars show stays in the
    // sum.
    const int idle = byState[size_t(RowState::Ready)] + byState[size_t(RowState::Failed)]
                     + byState[size_t(RowState::Stopped)];
    const int toProcess = idle + byState[size_t(RowState::Waiting)];
    // No rows give "none". Rows that are all idle or waiting give 0, which also catches the
    // all-idle list, where the divisor would be zero. Otherwise the sum is divided by the rows
    // that are not idle, truncating: 33 + 33 + 100 over 3 rows is 55.
    const QString overall = rows.count() == 0 ? QStringLiteral("none")
                            : toProcess == rows.count()
                                ? QStringLiteral("0")
                                : QString::number(std::clamp<qint64>(sum / (rows.count() - idle), 0, 100));
    QStringList text;
    for (int count : byState)
        text << QString::number(count);
    // The arg() calls bind to the literal alone, before the texts are joined, so the counts in
    // front are not searched for place markers.
    return text.join(QLatin1Char(' ')) + QStringLiteral(" | %1 | %2 | %3").arg(overall).arg(longest).arg(activeSum);
}

// Must write the same fields in the same order as recounted(), since the two texts are compared as
// a whole.
QString asRecounted(const EntrySummary &summary)
{
    // The counts are read through count() for each state, including those at zero, so that a state
    // wrongly left with entries shows up too.
    QStringList text;
    for (int state = 0; state < StateNames.size(); ++state)
        text << QString::number(summary.count(RowState(state)));
    const std::optional<int> overall = summary.overallPercent();
    return text.join(QLatin1Char(' '))
           + QStringLiteral(" | %1 | %2 | %3")
                 .arg(overall ? QString::number(*overall) : QStringLiteral("none"))
                 .arg(summary.longestRemainingSeconds())
                 .arg(summary.activePercentSum());
}
}

// Qt Test runs each private slot as a test, once for each row that the slot of the same name
// ending in _data provides.
class TestEntrySummary : public QObject
{
    Q_OBJECT

private slots:
    void summaryFollowsTheList_data();
    void summaryFollowsTheList();
    void changesTellTheStateBeforeAndAfter_data();
    void changesTellTheStateBeforeAndAfter();
};

void TestEntrySummary::summaryFollowsTheList_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("overall"); // -1: no slides, the bar keeps what it shows
    // The values streamed into this column have to be written as qint64, because Qt Test checks
    // their type against the column's.
    QTest::addColumn<qint64>("longest");

    QTest::newRow("no slides") << QStringList{} << "" << 0 << 0 << -1 << qint64(-1);
    QTest::newRow("slides being probed") << QStringList{"add", "add"} << "probing 2" << 0 << 0 << 0 << qint64(-1);
    // The failed bar still holds 30, yet the overall percent is 0 because all three entries are
    // idle.
    QTest::newRow("every slide idle, a failed bar included")
        << QStringList{"add", "add", "add", "ready 1", "run 2 30", "fail 2", "stop 3"}
        << "ready 1, failed 1, stopped 1" << 0 << 0 << 0 << qint64(-1);
    QTest::newRow("one done, one at 40, one waiting: (100 + 40 + 0) div 3")
        << QStringList{"add", "add", "add", "done 1", "start 2", "run 2 40 90", "ready 3", "wait 3"}
        << "waiting 1, running 1, done 1" << 2 << 1 << 46 << qint64(90);
    QTest::newRow("the division truncates") << QStringList{"add", "add", "add", "run 1 33", "run 2 33", "done 3"}
                                            << "running 2, done 1" << 2 << 2 << 55 << qint64(-1);
    // (50 + 10) / (2 - 1) = 60: the failed entry's 50 stays in the sum while the entry itself
    // leaves the divisor.
    QTest::newRow("a failed bar counts, the failed slide does not divide")
        << QStringList{"add", "add", "run 1 50", "fail 1", "run 2 10"} << "running 1, failed 1" << 1 << 1 << 60
        << qint64(-1);
    QTest::newRow("a bar beyond 100 shows full") << QStringList{"add", "run 1 250"} << "running 1" << 1 << 1 << 100
                                                 << qint64(-1);
    QTest::newRow("starting counts as running") << QStringList{"add", "add", "wait 1", "start 2"}
                                                << "waiting 1, starting 1" << 2 << 1 << 0 << qint64(-1);
    QTest::newRow("longest estimate of the running ones")
        << QStringList{"add", "add", "add", "run 1 10 300", "run 2 20 45", "start 3"} << "starting 1, running 2" << 3
        << 3 << 10 << qint64(300);
    // The longest estimate has to fall from 300 to 45, which belongs to the other entry, so
    // remembering only the highest value seen would not do.
    QTest::newRow("a new estimate replaces the old")
        << QStringList{"add", "add", "run 1 10 300", "run 2 20 45", "run 1 50 30"} << "running 2" << 2 << 2 << 35
        << qint64(45);
    // Both hold 300, so the end of one must not take the value away from the other.
    QTest::newRow("two at the same estimate, one ends")
        << QStringList{"add", "add", "run 1 10 300", "run 2 20 300", "done 1"} << "running 1, done 1" << 1 << 1 << 60
        << qint64(300);
    QTest::newRow("an ended one's estimate goes") << QStringList{"add", "run 1 10 300", "stop 1"} << "stopped 1" << 0
                                                  << 0 << 0 << qint64(-1);
    QTest::newRow("the output mark keeps the state")
        << QStringList{"add", "run 1 40 10", "output 1"} << "running 1" << 1 << 1 << 40 << qint64(10);
    QTest::newRow("moves change nothing")
        << QStringList{"add", "add", "add", "run 2 40 20", "done 3", "move 0 2", "move 2 1"} << "probing 1, running 1, done 1"
        << 1 << 1 << 46 << qint64(20);
    QTest::newRow("a removed slide leaves the summary")
        << QStringList{"add", "add", "run 1 40 60", "done 2", "remove 1"} << "done 1" << 0 << 0 << 100 << qint64(-1);
    QTest::newRow("a done slide removed") << QStringList{"add", "add", "done 1", "run 2 50", "remove 1"}
                                          << "running 1" << 1 << 1 << 50 << qint64(-1);
    QTest::newRow("the last slide removed") << QStringList{"add", "wait 1", "remove 1"} << "" << 0 << 0 << -1
                                            << qint64(-1);
    // Marks for an id that is gone must neither bring the entry back nor touch the counts.
    QTest::newRow("marks after the removal change nothing")
        << QStringList{"add", "add", "remove 1", "run 1 50 5", "done 1"} << "probing 1" << 0 << 0 << 0 << qint64(-1);
    QTest::newRow("emptied") << QStringList{"add", "add", "run 1 20 5", "wait 2", "clear"} << "" << 0 << 0 << -1
                             << qint64(-1);
    // The entry added after the clear is addressed as 2: ids go on counting and are not handed out
    // again.
    QTest::newRow("emptied, then added again")
        << QStringList{"add", "run 1 20 5", "clear", "add", "wait 2"} << "waiting 1" << 1 << 0 << 0 << qint64(-1);
}

void TestEntrySummary::summaryFollowsTheList()
{
    QFETCH(QStringList, steps);
    EntryRows rows;
    for (const QString &step : steps) {
        // A failed check inside take() returns only from that helper; the failure is still
        // recorded for this test.
        take(rows, step);
        // Kept one change at a time, it must stay what a walk over the slides finds.
        QCOMPARE(asRecounted(rows.summary()), recounted(rows));
    }
    const EntrySummary &summary = rows.summary();
    QTEST(countsOf(summary), "counts");
    QTEST(summary.active(), "active");
    QTEST(summary.running(), "running");
    // The missing value of an empty list is mapped to the -1 used in the data rows.
    QTEST(summary.overallPercent().value_or(-1), "overall");
    QTEST(summary.longestRemainingSeconds(), "longest");
    QCOMPARE(summary.rows(), rows.count());
}

void TestEntrySummary::changesTellTheStateBeforeAndAfter_data()
{
    QTest::addColumn<QStringList>("steps"); // after one "add"
    QTest::addColumn<QStringList>("told");

    QTest::newRow("probed") << QStringList{"probed 1"} << QStringList{"probing>ready", "summary"};
    // The late probe is told as a change from done to done, with no "summary" after it because no
    // figure moved.
    QTest::newRow("a restored state outlives the probe")
        << QStringList{"done 1", "probed 1"} << QStringList{"probing>done", "summary", "done>done"};
    QTest::newRow("a whole conversion")
        << QStringList{"ready 1", "wait 1", "start 1", "run 1", "run 1 40 5", "output 1", "done 1"}
        << QStringList{"probing>ready", "summary", "ready>waiting", "summary", "waiting>starting",
                       "summary", "starting>running", "summary", "running>running", "summary",
                       "running>running", "running>done", "summary"};
    // The third step leaves out the seconds and still must not move the summary, so the earlier
    // estimate of 5 has to survive it.
    QTest::newRow("the same progress again moves no summary")
        << QStringList{"run 1 40 5", "run 1 40 5", "run 1 40"}
        << QStringList{"probing>running", "summary", "running>running", "running>running"};
    QTest::newRow("stopped and queued again")
        << QStringList{"run 1 30", "stop 1", "wait 1"}
        << QStringList{"probing>running", "summary", "running>stopped", "summary", "stopped>waiting", "summary"};
    QTest::newRow("a failure, and failing again") << QStringList{"run 1 30", "fail 1", "fail 1"}
                                                  << QStringList{"probing>running", "summary", "running>failed",
                                                                 "summary", "failed>failed"};
    QTest::newRow("nothing after the removal")
        << QStringList{"remove 1", "run 1 50", "done 1", "output 1"} << QStringList{"removed 0", "summary"};
    // The first entry was added before the signals were connected, so the log starts with id 2 at
    // row 1. A move tells no "summary".
    QTest::newRow("added and moved") << QStringList{"add", "move 1 0", "clear"}
                                     << QStringList{"added 2 1", "summary", "moved 2 1>0", "cleared", "summary"};
}

void TestEntrySummary::changesTellTheStateBeforeAndAfter()
{
    QFETCH(QStringList, steps);
    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));

    QStringList told;
    QObject listening; // ends the connections with this function, also when a check fails
    connect(&rows, &EntryRows::changed, &listening, [&](const QString &videoId, RowState before, RowState after) {
        // A check that fails in here leaves the lambda before the change is logged, so the final
        // comparison fails as well. Only entry 1 may change state in these rows.
        QCOMPARE(videoId, QStringLiteral("1"));
        // Told after the fact: the entry already is what it became.
        QCOMPARE(rows.state(videoId), after);
        told << StateNames.at(int(before)) + QLatin1Char('>') + StateNames.at(int(after));
    });
    connect(&rows, &EntryRows::summaryChanged, &listening, [&] { told << QStringLiteral("summary"); });
    connect(&rows, &EntryRows::added, &listening,
            [&](const QString &videoId, int row) { told << QStringLiteral("added %1 %2").arg(videoId).arg(row); });
    connect(&rows, &EntryRows::removed, &listening, [&](const QString &videoId, int row) {
        // By the time the removal is told, the id must already be unknown; the row passed along is
        // the one it had.
        QVERIFY(!rows.contains(videoId));
        told << QStringLiteral("removed %1").arg(row);
    });
    connect(&rows, &EntryRows::moved, &listening, [&](const QString &videoId, int from, int to) {
        // Told after the move, so looking up the id must already give the new row.
        QCOMPARE(rows.rowOf(videoId), to);
        told << QStringLiteral("moved %1 %2>%3").arg(videoId).arg(from).arg(to);
    });
    connect(&rows, &EntryRows::cleared, &listening, [&] { told << QStringLiteral("cleared"); });
    for (const QString &step : steps)
        take(rows, step);
    QTEST(told, "told");
}

// Runs without a GUI. The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestEntrySummary)
#include "tst_entrysummary.moc"

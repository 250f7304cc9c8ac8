/*
 * Takes entries of an EntryRows object through sequences of mark calls and checks what can be read
 * back afterwards: the state, the cell texts of its model, the failure reason and the entryChanged
 * signal. The table-driven test writes each sequence as a list of Step values, which take() turns
 * into the real calls on a fresh object. The expected texts are the English ones, so the tests
 * depend on the program folder and language that cleanup() restores.
 */
#include "engine/entryrows.h"
#include "engine/gridcolumn.h"
#include "i18n/language.h"
#include "shell/programfolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(EntryRows::Ending)

namespace {
// The id is text and differs from the row: the entry "7" sits in row 0, so code that mixes the two
// up fails here.
const QString Id = QStringLiteral("7");

// The steps an entry can take, in the order of a test row's list.
enum class Step { Ready, Waiting, Starting, Running, Progress, Done, Failed, Stopped };

// Makes the call without checking whether the step fits the current state, so a test row may list
// steps in an unusual order or leave some out.
void take(EntryRows &rows, Step step)
{
    switch (step) {
    case Step::Ready: rows.markReady(Id); break;
    case Step::Waiting: rows.markWaiting(Id); break;
    case Step::Starting: rows.markStarting(Id); break;
    case Step::Running: rows.markRunning(Id); break;
    // The same method as Running, but with 48 percent and 29 seconds left; the expected "48" and
    // "0 min 29 sec" come from here.
    case Step::Progress: rows.markRunning(Id, 48, 29); break;
    case Step::Done: rows.markEnded(Id, EntryRows::Ending::Done); break;
    case Step::Failed: rows.markEnded(Id, EntryRows::Ending::Failed, QStringLiteral("disk full")); break;
    case Step::Stopped: rows.markEnded(Id, EntryRows::Ending::Stopped); break;
    }
}
}
// The test table stores the lists by meta type. The macro specializes a Qt template, so it has to
// stand at global scope, after the namespace that defines Step.
Q_DECLARE_METATYPE(QList<Step>)

class TestEntryRows : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void newEntryIsProbing();
    void stepsShowTheirTexts_data();
    void stepsShowTheirTexts();
    void changesAreCompleteWhenAnnounced();
    void progressWithoutPercentKeepsTheBar();
    void statesOutliveALanguageChange();
    void marksOnARemovedEntryChangeNothing();
    void rowsAreNumberedFromOne();
};

// Qt Test runs this after every test function and every data row, also when a check has failed, so
// the German texts of one test can't reach another that compares English ones.
void TestEntryRows::cleanup()
{
    SetProgramFolder(QString());
    SetCurrentLanguage(QStringLiteral("English"));
}

void TestEntryRows::newEntryIsProbing()
{
    EntryRows rows;
    // The size is 2^32 + 2 = 4294967298, which leaves 2 in the low 32 bits.
    rows.addEntry(Id, QStringLiteral("clip.mp4"), 0x100000002LL);
    const VideoGridModel &cells = rows.model();
    QCOMPARE(rows.state(Id), RowState::Probing);
    QCOMPARE(cells.text(0, nx_nume_video), QStringLiteral("clip.mp4"));
    QCOMPARE(cells.text(0, nx_quality), QStringLiteral("Getting file details..."));
    // While the entry is probing this cell holds "-1" in place of a word such as "convert",
    // "stopconv" or "play".
    QCOMPARE(cells.text(0, nx_download_image), QStringLiteral("-1"));
    QCOMPARE(cells.text(0, nx_video_ID), Id);
    // Only the low 32 bits of the size are kept.
    QCOMPARE(cells.text(0, nx_video_size), QStringLiteral("2"));
}

void TestEntryRows::stepsShowTheirTexts_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<RowState>("state");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("hint");

    const QString waiting = "Waiting to be converted...";
    // Becoming ready also empties the status cell, which showed "Getting file details..." until
    // then.
    QTest::newRow("ready") << QList<Step>{Step::Ready} << RowState::Ready << "convert" << "0" << "" << "";
    QTest::newRow("waiting") << QList<Step>{Step::Ready, Step::Waiting} << RowState::Waiting << "convert" << "0"
                             << waiting << "";
    QTest::newRow("starting keeps the waiting line")
        << QList<Step>{Step::Ready, Step::Waiting, Step::Starting} << RowState::Starting << "stopconv" << "0"
        << waiting << "";
    // Running without a percentage puts the bar at 1, not 0.
    QTest::newRow("running") << QList<Step>{Step::Ready, Step::Waiting, Step::Starting, Step::Running}
                             << RowState::Running << "stopconv" << "1" << "Converting file..." << "";
    QTest::newRow("progress") << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress}
                              << RowState::Running << "stopconv" << "48" << "Ready in: 0 min 29 sec" << "";
    // Done and stopped set the bar from 48 back to 0; a failure leaves it at 48.
    QTest::newRow("done") << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Done}
                          << RowState::Done << "play" << "0" << "File ready to play" << "";
    QTest::newRow("failure keeps the bar and gives the reason")
        << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Failed}
        << RowState::Failed << "convert" << "48" << "Conversion failed." << "disk full";
    QTest::newRow("stopped") << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Stopped}
                             << RowState::Stopped << "convert" << "0" << "Conversion stopped." << "";
    // The entry fails without ever having run, so the bar is still at 0 here.
    QTest::newRow("a new attempt drops the old reason")
        << QList<Step>{Step::Ready, Step::Failed, Step::Waiting} << RowState::Waiting << "convert" << "0" << waiting
        << "";
    QTest::newRow("a new attempt starts from 1 percent")
        << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Stopped, Step::Starting,
                       Step::Running}
        << RowState::Running << "stopconv" << "1" << "Converting file..." << "";
}

void TestEntryRows::stepsShowTheirTexts()
{
    QFETCH(QList<Step>, steps);
    EntryRows rows;
    rows.addEntry(Id, QStringLiteral("clip.mp4"), 1);
    for (Step step : steps)
        take(rows, step);

    const VideoGridModel &cells = rows.model();
    QTEST(rows.state(Id), "state");
    // The model offers the state through a role as well, and it must agree with the one asked for
    // by id.
    QTEST(cells.data(cells.index(0, nx_nume_video), VideoGridModel::StateRole).value<RowState>(), "state");
    QTEST(cells.text(0, nx_download_image), "word");
    QTEST(cells.text(0, NxProgressColumn1), "percent");
    QTEST(cells.text(0, nx_file_size), "status");
    QTEST(cells.hint(0, nx_file_size), "hint");
    // Compared with the same column as the hint cell: both give the reason after a failure and are
    // empty otherwise.
    QTEST(rows.failureReason(Id), "hint");
}

void TestEntryRows::changesAreCompleteWhenAnnounced()
{
    EntryRows rows;
    rows.addEntry(Id, QStringLiteral("clip.mp4"), 1);
    rows.markReady(Id);
    rows.markStarting(Id);
    rows.markRunning(Id);

    // What a listener finds in the entry when told, next to what it is told.
    QStringList seen;
    // Sender and receiver share a thread, so the lambda runs inside the mark call. If the signal
    // went out before the entry was updated, the values read back here would be the old ones.
    connect(&rows, &EntryRows::entryChanged, this,
            [&](const QString &videoId, RowState state, int percent, qint64 remaining) {
                seen << QStringLiteral("%1 %2/%3 %4 %5 %6")
                            .arg(videoId)
                            .arg(int(state))
                            .arg(int(rows.state(videoId)))
                            .arg(percent)
                            .arg(remaining)
                            .arg(rows.failureReason(videoId));
            });
    rows.markRunning(Id, 48, 29);
    rows.markRunning(Id, 50, std::nullopt);
    rows.markEnded(Id, EntryRows::Ending::Failed, QStringLiteral("disk full"));
    // One arg() call fills both %1 places, so the state told and the state found must be equal.
    const QString running = QStringLiteral("7 %1/%1").arg(int(RowState::Running));
    const QString failed = QStringLiteral("7 %1/%1").arg(int(RowState::Failed));
    // The first two texts end in a blank because an empty reason follows it. After the failure no
    // estimate is left, which is told as -1.
    QCOMPARE(seen, (QStringList{running + " 48 29 ",
                                // the estimate stands until a new one comes
                                running + " 50 29 ",
                                // a failure keeps the bar and has its reason in place
                                failed + " 50 -1 disk full"}));
}

void TestEntryRows::progressWithoutPercentKeepsTheBar()
{
    EntryRows rows;
    rows.addEntry(Id, QStringLiteral("clip.mp4"), 1);
    rows.markRunning(Id);
    rows.markRunning(Id, 30);
    // Each value is optional by itself: this call brings only the seconds, and the 30 from the
    // call before stays.
    rows.markRunning(Id, std::nullopt, 5);
    QCOMPARE(rows.percent(Id), 30);
    QCOMPARE(rows.remainingSeconds(Id), 5);
}

// The state is no text: rows queued before the language changes are still waiting after it.
void TestEntryRows::statesOutliveALanguageChange()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Languages")));
    QFile german(folder.filePath(QStringLiteral("Languages/German.lng")));
    QVERIFY(german.open(QIODevice::WriteOnly));
    german.write("[Messages]\nWaiting to be converted...=Wartet auf Umwandlung...\n");
    // Closing writes the buffered text to disk before the language is loaded from it.
    german.close();
    SetProgramFolder(folder.path());

    EntryRows rows;
    rows.addEntry(Id, QStringLiteral("clip.mp4"), 1);
    rows.markReady(Id);
    rows.markWaiting(Id);
    SetCurrentLanguage(QStringLiteral("German"));
    QCOMPARE(rows.state(Id), RowState::Waiting);
    QCOMPARE(rows.stateAt(0), RowState::Waiting);
    // An entry marked after the change gets the German text, yet its state is the same as that of
    // the first one.
    rows.addEntry(QStringLiteral("8"), QStringLiteral("b.mp4"), 1);
    rows.markWaiting(QStringLiteral("8"));
    QCOMPARE(rows.model().text(1, nx_file_size), QStringLiteral("Wartet auf Umwandlung..."));
    QCOMPARE(rows.state(QStringLiteral("8")), RowState::Waiting);
}

void TestEntryRows::marksOnARemovedEntryChangeNothing()
{
    EntryRows rows;
    rows.addEntry(Id, QStringLiteral("clip.mp4"), 1);
    rows.remove(Id);
    // Created after the removal, so that adding and removing the entry are not counted.
    QSignalSpy changed(&rows, &EntryRows::entryChanged);
    rows.markReady(Id);
    rows.markRunning(Id, 50, 5);
    rows.markEnded(Id, EntryRows::Ending::Failed, QStringLiteral("x"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(rows.count(), 0);
    QVERIFY(!rows.contains(Id));
}

void TestEntryRows::rowsAreNumberedFromOne()
{
    EntryRows rows;
    for (const char *id : {"11", "12", "13", "14"})
        rows.addEntry(QLatin1String(id), QStringLiteral("clip.mp4"), 1);
    const auto numbers = [&rows] {
        QStringList list;
        for (int row = 0; row < rows.count(); ++row)
            list << rows.videoIdAt(row) + QLatin1Char(':') + rows.model().text(row, nx_count);
        return list;
    };
    QCOMPARE(numbers(), (QStringList{"11:1", "12:2", "13:3", "14:4"}));
    // Moves the last row in front of row 0; the numbers follow the new order at once, so "14"
    // becomes 1.
    QVERIFY(rows.model().moveRows({}, 3, 1, {}, 0));
    QCOMPARE(numbers(), (QStringList{"14:1", "11:2", "12:3", "13:4"}));
    rows.remove(QStringLiteral("11"));
    // Removals renumber once the event is over, so emptying a long list stays linear.
    QTRY_COMPARE(numbers(), (QStringList{"14:1", "12:2", "13:3"}));
}

// Needs no display, but still creates the application object whose event loop QTRY_COMPARE runs.
QTEST_GUILESS_MAIN(TestEntryRows)
#include "tst_entryrows.moc"

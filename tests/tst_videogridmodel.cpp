/*
 * Checks what the rows of an entry list show and announce while an entry goes from probing to its
 * end. The tests drive EntryRows through its mark calls and read the outcome back twice: as cell
 * texts of its grid model, and through direct lookups such as state and percent. The program
 * folder and the language are shared by the whole process, so they are reset after each test. Most
 * entries use paths that need not exist; files are made only where a size or a translation
 * matters.
 */
#include "engine/entryrows.h"
#include "engine/gridcolumn.h"
#include "i18n/language.h"
#include "shell/programfolder.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The first entry of a fresh EntryRows gets this ID, so tests with one entry use it without asking
// for it.
const QString Id = QStringLiteral("1");

// The steps an entry can take, in the order of a test row's list.
enum class Step {
    Ready,
    Unreadable,
    Waiting,
    Starting,
    Running,
    Progress,
    Done,
    Failed,
    Stopped
};

void take(EntryRows &rows, Step step)
{
    switch (step) {
    case Step::Ready: rows.markReady(Id); break;
    // An unreadable source has no mark of its own: it is reported as a probe result whose flag is
    // set. The entry still becomes Ready, and only its status line tells the difference.
    case Step::Unreadable: rows.markProbed(Id, QStringLiteral("Format: MP4"), {}, {}, ProbedSource{{}, true}); break;
    case Step::Waiting: rows.markWaiting(Id); break;
    case Step::Starting: rows.markStarting(Id); break;
    case Step::Running: rows.markRunning(Id); break;
    // The same mark as for Running, but with 48 percent and 29 seconds left; the bare call above
    // gives neither.
    case Step::Progress: rows.markRunning(Id, 48, 29); break;
    case Step::Done: rows.markEnded(Id, Ending::Done); break;
    case Step::Failed: rows.markEnded(Id, Ending::Failed, QStringLiteral("disk full")); break;
    case Step::Stopped: rows.markEnded(Id, Ending::Stopped); break;
    }
}
}
// Lets the list travel through QVariant as a column of test data. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestVideoGridModel : public QObject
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

// Runs after every test function and every data row, also after a failed one, so the German texts
// and the temporary folder of one test cannot leak into the next.
void TestVideoGridModel::cleanup()
{
    SetProgramFolder(QString());
    SetCurrentLanguage(QStringLiteral("English"));
}

void TestVideoGridModel::newEntryIsProbing()
{
    // Sparse files: the sizes cost no disk.
    QTemporaryDir folder;
    // Gives an empty string when the file cannot be made or sized, which leaves it to the caller
    // to fail (small file) or to skip (large file).
    const auto fileOf = [&folder](const QString &name, qint64 size) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.resize(size) ? file.fileName() : QString();
    };
    const QString small = fileOf(QStringLiteral("clip.final.mkv"), 1234);
    QVERIFY(!small.isEmpty());
    EntryRows rows;
    rows.addEntry(small);
    const VideoGridModel &cells = rows.model();
    QCOMPARE(rows.state(Id), RowState::Probing);
    // The texts of a fresh row, indexed by column number. Comparing the column count first makes
    // an added or dropped column fail here instead of going unnoticed.
    const QStringList expected{"0", "clip.final.mkv", "Getting file details...", "0", "", "-1", "0", "1", "0", "1234", "1"};
    QCOMPARE(cells.columnCount(), expected.size());
    for (int column = 0; column < expected.size(); ++column)
        QCOMPARE(cells.text(0, column), expected[column]);
    // A name whose bytes are no UTF-8 shows them as replacement characters.
    rows.addEntry(SystemFileName::fromBytes("/nowhere/bad\xff\xfe.mkv"));
    // Two invalid bytes, two replacement characters: each byte is replaced by itself.
    QCOMPARE(cells.text(1, nx_nume_video), QStringLiteral(u"bad\ufffd\ufffd.mkv"));
    // Only the low 32 bits of the size are kept, as a signed value.
    const QString large = fileOf(QStringLiteral("large.mkv"), 0x1'8000'0005LL);
    if (large.isEmpty())
        QSKIP("the file system cannot hold a sparse 6 GiB file");
    rows.addEntry(large);
    // The entry keeps all 6442450949 bytes. The cell checked next keeps only 0x80000005, which
    // reads as -2147483643 when taken as signed.
    QCOMPARE(rows.entryAt(2)->FileSize, 0x1'8000'0005LL);
    QCOMPARE(cells.text(2, nx_video_size), QString::number(qint32(0x8000'0005u)));
    // Three rows exist, so 3 is one past the end and -1 is before the start. Both give a null
    // string, which differs from the empty text of a valid cell.
    QVERIFY(cells.text(3, 0).isNull());
    QVERIFY(cells.text(-1, 0).isNull());
}

void TestVideoGridModel::stepsShowTheirTexts_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<RowState>("state");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("hint");

    const QString waiting = "Waiting to be converted...";
    QTest::newRow("ready") << QList<Step>{Step::Ready} << RowState::Ready << "convert"
                           << "0"
                           << ""
                           << "";
    QTest::newRow("unreadable") << QList<Step>{Step::Unreadable} << RowState::Ready << "convert"
                                << "0"
                                << "This file cannot be read."
                                << "";
    // The bar stays at the 1 percent that Running set, since a failure does not reset it, and an
    // earlier unreadable source does not block the attempt.
    QTest::newRow("unreadable, then tried and failed")
        << QList<Step>{Step::Unreadable, Step::Starting, Step::Running, Step::Failed} << RowState::Failed << "convert"
        << "1"
        << "Conversion failed."
        << "disk full";
    QTest::newRow("waiting") << QList<Step>{Step::Ready, Step::Waiting} << RowState::Waiting << "convert"
                             << "0"
                             << waiting << "";
    QTest::newRow("starting keeps the waiting line")
        << QList<Step>{Step::Ready, Step::Waiting, Step::Starting} << RowState::Starting << "stopconv"
        << "0"
        << waiting << "";
    // The bare running mark lifts the bar from 0 to 1 before any progress is known.
    QTest::newRow("running") << QList<Step>{Step::Ready, Step::Waiting, Step::Starting, Step::Running}
                             << RowState::Running << "stopconv"
                             << "1"
                             << "Converting file..."
                             << "";
    QTest::newRow("progress") << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress}
                              << RowState::Running << "stopconv"
                              << "48"
                              << "Ready in: 0 min 29 sec"
                              << "";
    // A finished conversion puts the bar back from 48 to 0, as a stopped one does; only a failure
    // leaves it standing.
    QTest::newRow("done") << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Done}
                          << RowState::Done << "play"
                          << "0"
                          << "File ready to play"
                          << "";
    QTest::newRow("failure keeps the bar and gives the reason")
        << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Failed}
        << RowState::Failed << "convert"
        << "48"
        << "Conversion failed."
        << "disk full";
    QTest::newRow("stopped") << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Stopped}
                             << RowState::Stopped << "convert"
                             << "0"
                             << "Conversion stopped."
                             << "";
    // Failed puts "disk full" in the hint; the Waiting mark after it must empty the hint again.
    QTest::newRow("a new attempt drops the old reason")
        << QList<Step>{Step::Ready, Step::Failed, Step::Waiting} << RowState::Waiting << "convert"
        << "0" << waiting
        << "";
    // The first attempt reaches 48 and stopping resets it to 0, so the 1 seen here comes from the
    // second Running mark alone.
    QTest::newRow("a new attempt starts from 1 percent")
        << QList<Step>{Step::Ready, Step::Starting, Step::Running, Step::Progress, Step::Stopped, Step::Starting,
                       Step::Running}
        << RowState::Running << "stopconv"
        << "1"
        << "Converting file..."
        << "";
}

void TestVideoGridModel::stepsShowTheirTexts()
{
    QFETCH(QList<Step>, steps);
    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    for (Step step : steps)
        take(rows, step);

    const VideoGridModel &cells = rows.model();
    QTEST(rows.state(Id), "state");
    // The state is held against the same column twice, once from the rows and once from the
    // model's role, so the two cannot drift apart.
    QTEST(cells.data(cells.index(0, nx_nume_video), VideoGridModel::StateRole).value<RowState>(), "state");
    QTEST(cells.text(0, nx_download_image), "word");
    QTEST(cells.text(0, NxProgressColumn1), "percent");
    QTEST(cells.text(0, nx_file_size), "status");
    QTEST(cells.hint(0, nx_file_size), "hint");
    // The hint on the status cell is the failure reason itself, and both are empty when nothing
    // failed.
    QTEST(rows.failureReason(Id), "hint");
}

void TestVideoGridModel::changesAreCompleteWhenAnnounced()
{
    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    rows.markReady(Id);
    rows.markStarting(Id);
    rows.markRunning(Id);

    // What a listener finds in the entry when told, next to what it is told.
    QStringList seen;
    QObject listening; // ends the connection with this function, also when a check fails
    // The listener reads the entry while the signal is being sent. A signal sent before all fields
    // are set would therefore leave old values in the recorded text.
    connect(&rows, &EntryRows::changed, &listening, [&](const QString &videoId, RowState before, RowState after) {
        seen << QStringLiteral("%1 %2>%3/%4 %5 %6 %7")
                    .arg(videoId)
                    .arg(int(before))
                    .arg(int(after))
                    .arg(int(rows.state(videoId)))
                    .arg(rows.percent(videoId))
                    .arg(rows.remainingSeconds(videoId))
                    .arg(rows.failureReason(videoId));
    });
    rows.markRunning(Id, 48, 29);
    // No estimate is passed here, so the 29 seconds from the call before must still be there.
    rows.markRunning(Id, 50, std::nullopt);
    rows.markEnded(Id, Ending::Failed, QStringLiteral("disk full"));
    // The parts are ID, state before, state after and the state found in the entry. Progress is
    // announced although before and after are equal.
    const QString running = QStringLiteral("1 %1>%1/%1").arg(int(RowState::Running));
    const QString failed = QStringLiteral("1 %1>%2/%2").arg(int(RowState::Running)).arg(int(RowState::Failed));
    QCOMPARE(seen, (QStringList{running + " 48 29 ",
                                // the estimate stands until a new one comes
                                running + " 50 29 ",
                                // a failure keeps the bar and has its reason in place
                                failed + " 50 -1 disk full"}));
}

void TestVideoGridModel::progressWithoutPercentKeepsTheBar()
{
    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    rows.markRunning(Id);
    rows.markRunning(Id, 30);
    // The mirror case of a percent without an estimate: each of the two values can be left out
    // without touching the other.
    rows.markRunning(Id, std::nullopt, 5);
    QCOMPARE(rows.percent(Id), 30);
    QCOMPARE(rows.remainingSeconds(Id), 5);
}

// The state is no text: rows queued before the language changes are still waiting
// after it, and every slide speaks the new language.
void TestVideoGridModel::statesOutliveALanguageChange()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Languages")));
    QFile german(folder.filePath(QStringLiteral("Languages/German.lng")));
    QVERIFY(german.open(QIODevice::WriteOnly));
    // A section header, then one line per text with the English wording as the key and the
    // translation after the equals sign.
    german.write("[Messages]\nWaiting to be converted...=Wartet auf Umwandlung...\n");
    german.close();
    // Set before the language is chosen, so that German.lng can be found below this folder.
    SetProgramFolder(folder.path());

    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    rows.markReady(Id);
    rows.markWaiting(Id);
    SetCurrentLanguage(QStringLiteral("German"));
    // The row was marked under English and gets no new mark; its state must hold and its cell must
    // still come out in German.
    QCOMPARE(rows.state(Id), RowState::Waiting);
    QCOMPARE(rows.stateAt(0), RowState::Waiting);
    QCOMPARE(rows.model().text(0, nx_file_size), QStringLiteral("Wartet auf Umwandlung..."));
    rows.addEntry(QStringLiteral("/nowhere/b.mp4"));
    // The second entry goes to Waiting straight from probing and under German, so the state holds
    // whichever language was set when the mark was made.
    rows.markWaiting(QStringLiteral("2"));
    QCOMPARE(rows.model().text(1, nx_file_size), QStringLiteral("Wartet auf Umwandlung..."));
    QCOMPARE(rows.state(QStringLiteral("2")), RowState::Waiting);
}

void TestVideoGridModel::marksOnARemovedEntryChangeNothing()
{
    EntryRows rows;
    rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    rows.remove(Id);
    // The spies start after the removal, so the signals of the removal itself are not counted.
    QSignalSpy changed(&rows, &EntryRows::changed);
    QSignalSpy summaryChanged(&rows, &EntryRows::summaryChanged);
    rows.markReady(Id);
    rows.markRunning(Id, 50, 5);
    rows.markEnded(Id, Ending::Failed, QStringLiteral("x"));
    rows.markOutput(Id, QStringLiteral("/nowhere/out.mp4"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(summaryChanged.size(), 0);
    // The entry outlives its row in the list of videos, which is why it can still be looked up
    // here. The mark must not have written the output path into it.
    QVERIFY(rows.videos().find(Id)->OutputPath.isEmpty());
    QCOMPARE(rows.count(), 0);
    QVERIFY(!rows.contains(Id));
}

void TestVideoGridModel::rowsAreNumberedFromOne()
{
    EntryRows rows;
    // The same path four times: duplicates are taken, and each gets an ID of its own.
    for (int i = 0; i < 4; ++i)
        rows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    // Pairs each row's ID with the number shown in it, so "4:1" means that entry 4 stands in the
    // first row.
    const auto numbers = [&rows] {
        QStringList list;
        for (int row = 0; row < rows.count(); ++row)
            list << rows.videoIdAt(row) + QLatin1Char(':') + rows.model().text(row, nx_count);
        return list;
    };
    QCOMPARE(numbers(), (QStringList{"1:1", "2:2", "3:3", "4:4"}));
    // The IDs travel with their entries while the shown numbers stay 1 to 4 from the top.
    QVERIFY(rows.move(3, 0));
    QCOMPARE(numbers(), (QStringList{"4:1", "1:2", "2:3", "3:4"}));
    // Removing the second row closes the gap: entries 2 and 3 move up and take the numbers 2 and
    // 3.
    rows.remove(QStringLiteral("1"));
    QCOMPARE(numbers(), (QStringList{"4:1", "2:2", "3:3"}));
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestVideoGridModel)
#include "tst_videogridmodel.moc"

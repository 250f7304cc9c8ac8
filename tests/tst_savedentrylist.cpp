/*
 * Checks, with real files in a temporary folder, how the rows of an EntryRows list are written to
 * disk, read back and given their states again. A SavedEntryList is tied to the rows and to one
 * path, and after startSaving() it writes from the event loop, so the tests poll with the QTRY
 * macros instead of looking right after a change. read() returns the entries with the states they
 * were saved in. Turning those into states that make sense in a new run is left to restoreState(),
 * which works on a row already added.
 */
#include "engine/entryrows.h"
#include "engine/savedentrylist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSavedEntryList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listComesBackInItsOrder();
    void progressAloneSavesNothing();
    void changesAreSavedAtMostOnceAnInterval();
    void damagedFileIsKeptAside_data();
    void damagedFileIsKeptAside();
    void statesComeBackAsTheyCan_data();
    void statesComeBackAsTheyCan();
    void linkAtTheListIsReplaced();
    void overallBarCountsWhatCameBackStopped();

private:
    QString listPath() const { return m_dir->filePath(QStringLiteral("list.json")); }
    QString makeFile(const QString &name, const QByteArray &content = "data");

    // Replaced before each test function and each data row. Dropping the old object deletes its
    // folder, so no list.json of one case is seen by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSavedEntryList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Opening for writing truncates, so a second call with the same name replaces the content.
QString TestSavedEntryList::makeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void TestSavedEntryList::listComesBackInItsOrder()
{
    EntryRows rows;
    SavedEntryList saved(rows, listPath());
    saved.startSaving();
    // The ids are kept because positions shift: after the move and the removal below, no row is
    // where it was added.
    const QString a = rows.addEntry(makeFile("a.mp4")).VideoID;
    const QString b = rows.addEntry(makeFile("b.mp4")).VideoID;
    const QString c = rows.addEntry(makeFile("c.mp4")).VideoID;
    rows.markReady(a);
    rows.markEnded(b, Ending::Failed, QStringLiteral("disk full"));
    rows.markRunning(c, 40, 12);
    // The order a, b, c becomes c, a, b; taking a away leaves c, b, which is the order expected in
    // the file.
    QVERIFY(rows.move(2, 0));
    rows.remove(a);
    // Saved once the changes are over, without a call.
    QTRY_VERIFY(QFile::exists(listPath()));
    // That the file exists does not tell which changes it holds, so the content is polled as well.
    QTRY_COMPARE(saved.read(nullptr).size(), 2);

    const QList<SavedEntryList::Entry> list = saved.read(nullptr);
    QCOMPARE(list.at(0).source, m_dir->filePath("c.mp4"));
    // The file keeps Running as it was; only restoreState() makes it Stopped.
    QCOMPARE(list.at(0).state, RowState::Running);
    QCOMPARE(list.at(1).source, m_dir->filePath("b.mp4"));
    QCOMPARE(list.at(1).state, RowState::Failed);
    QCOMPARE(list.at(1).failureReason, QStringLiteral("disk full"));

    rows.clear();
    QTRY_COMPARE(saved.read(nullptr).size(), 0);
    // An emptied list is saved as a file without entries. The size alone would not show this,
    // since a damaged file also reads as no entries and is moved away.
    QVERIFY(QFile::exists(listPath()));
}

void TestSavedEntryList::progressAloneSavesNothing()
{
    EntryRows rows;
    SavedEntryList saved(rows, listPath());
    const QString id = rows.addEntry(makeFile("a.mp4")).VideoID;
    // Running before saving starts, so the later call changes only the numbers and not the state.
    rows.markRunning(id);
    saved.startSaving();
    QTRY_VERIFY(QFile::exists(listPath()));
    // With the file gone, any further write would show as a new file.
    QFile::remove(listPath());
    rows.markRunning(id, 50, 20);
    QTest::qWait(50);
    QVERIFY(!QFile::exists(listPath()));
}

// Changes that come in many events are written together, once the interval since
// the last save is over; with no change, nothing is written at all.
void TestSavedEntryList::changesAreSavedAtMostOnceAnInterval()
{
    EntryRows rows;
    SavedEntryList saved(rows, listPath());
    // Long enough for the whole loop of changes below to fit between two saves.
    saved.setMinimumIntervalMs(400);
    const QString id = rows.addEntry(makeFile("a.mp4")).VideoID;
    saved.startSaving();
    QTRY_VERIFY(QFile::exists(listPath()));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QFile::remove(listPath());

    // Thirty rounds of at least 5 ms take 150 ms or more. Each wait returns to the event loop, so
    // the changes arrive in separate events and cannot be merged merely by coming in one.
    for (int i = 0; i < 30; ++i) {
        rows.markWaiting(id);
        rows.markStarting(id);
        // The last change leaves it starting.
        if (i < 29)
            rows.markRunning(id);
        QTest::qWait(5);
    }
    // On a slow machine the loop may outlast the interval, and a second save is then correct. The
    // check therefore counts only while the time is well below 400 ms.
    if (sinceFirst.elapsed() < 350)
        QVERIFY(!QFile::exists(listPath()));
    QVERIFY(saved.savePending());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(listPath()), 2000);
    QVERIFY(sinceFirst.elapsed() >= 400);
    QFile file(listPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The state of the last round is in the file, so the save takes the rows as they are when it
    // is written, not as they were at the first change.
    QVERIFY(file.readAll().contains("\"starting\""));

    QFile::remove(listPath());
    // Longer than the interval, so a save still waiting would have been written by now.
    QTest::qWait(600);
    QVERIFY(!QFile::exists(listPath()));
    QVERIFY(!saved.savePending());
}

void TestSavedEntryList::damagedFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"entries\": [");
    QTest::newRow("no list") << QByteArray("{\"entries\": 3}");
    // Well-formed JSON is not enough: an entry that cannot be understood makes the file count as
    // damaged.
    QTest::newRow("unknown state") << QByteArray(R"({"entries": [{"source": "/a.mp4", "state": "flying"}]})");
    QTest::newRow("no source") << QByteArray(R"({"entries": [{"state": "done"}]})");
    // The length is given because the content holds a zero byte, at which a plain C string would
    // end after two bytes.
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4);
}

void TestSavedEntryList::damagedFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    makeFile("list.json", content);
    EntryRows rows;
    SavedEntryList saved(rows, listPath());
    QString problem;
    QCOMPARE(saved.read(&problem).size(), 0);
    QVERIFY(problem.contains(QStringLiteral("could not be read")));
    // The path is free again, so a later save cannot overwrite the damaged content.
    QVERIFY(!QFile::exists(listPath()));
    // read() chooses the end of the name, so the file is found by a pattern. Exactly one may
    // match.
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("list.json.damaged-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(m_dir->filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
}

void TestSavedEntryList::statesComeBackAsTheyCan_data()
{
    QTest::addColumn<RowState>("saved");
    QTest::addColumn<bool>("outputThere");
    QTest::addColumn<RowState>("restored");
    // Every row is saved with the reason "disk full"; an empty value here means that
    // restoreState() must drop it.
    QTest::addColumn<QString>("reason");

    QTest::newRow("ready") << RowState::Ready << false << RowState::Probing << "";
    // Done holds only while the output file exists. Without it the row starts over as Probing,
    // like a new one.
    QTest::newRow("done, output there") << RowState::Done << true << RowState::Done << "";
    QTest::newRow("done, output gone") << RowState::Done << false << RowState::Probing << "";
    QTest::newRow("failed keeps its reason") << RowState::Failed << false << RowState::Failed << "disk full";
    QTest::newRow("waiting") << RowState::Waiting << false << RowState::Stopped << "";
    QTest::newRow("starting") << RowState::Starting << false << RowState::Stopped << "";
    // An output file is there, but the conversion had not ended, so it does not make the row Done.
    QTest::newRow("running") << RowState::Running << true << RowState::Stopped << "";
    QTest::newRow("stopped") << RowState::Stopped << false << RowState::Stopped << "";
}

void TestSavedEntryList::statesComeBackAsTheyCan()
{
    QFETCH(RowState, saved);
    QFETCH(bool, outputThere);
    QFETCH(RowState, restored);
    QFETCH(QString, reason);

    const QString output = m_dir->filePath("out.avi");
    if (outputThere)
        makeFile("out.avi", "converted");
    EntryRows rows;
    const QString id = rows.addEntry(makeFile("a.mp4")).VideoID;
    SavedEntryList::restoreState(rows, id, {m_dir->filePath("a.mp4"), saved, output, QStringLiteral("disk full")});
    QCOMPARE(rows.state(id), restored);
    QCOMPARE(rows.failureReason(id), reason);
    if (restored == RowState::Done)
        QCOMPARE(rows.entry(id)->OutputPath, output);
    // The probe that follows fills the slide and keeps the state given back.
    rows.markProbed(id, QStringLiteral("Format: MP4"), QImage());
    QCOMPARE(rows.state(id), restored == RowState::Probing ? RowState::Ready : restored);
}

// A link put where the list is saved: the list takes the link's place, and what
// the link pointed at stays as it was.
void TestSavedEntryList::linkAtTheListIsReplaced()
{
    const QString victim = makeFile(QStringLiteral("victim.txt"), "keep me");
    QVERIFY(QFile::link(victim, listPath()));
    EntryRows rows;
    SavedEntryList saved(rows, listPath());
    saved.startSaving();
    rows.addEntry(makeFile("a.mp4"));
    // A new QFileInfo is made at each try, as one object would keep its first answer about the
    // link.
    QTRY_VERIFY(!QFileInfo(listPath()).isSymLink());
    QTRY_COMPARE(saved.read(nullptr).size(), 1);
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    // No hidden helper file named after the list may stay behind once the save is over.
    QCOMPARE(QDir(m_dir->path()).entryList({".list.json*"}, QDir::Files | QDir::Hidden), QStringList());
}

// Five done and five that the end of the last run stopped: half the list is done.
// Once one of those is queued and stopped by the user, it is idle as any stopped one.
void TestSavedEntryList::overallBarCountsWhatCameBackStopped()
{
    // One output serves all ten rows; it has to exist, or the done ones would come back as
    // Probing.
    const QString output = makeFile("out.avi", "converted");
    EntryRows rows;
    QStringList unfinished;
    for (int i = 0; i < 10; ++i) {
        const QString id = rows.addEntry(makeFile(QStringLiteral("%1.mp4").arg(i))).VideoID;
        // Rows 0 to 4 are done, 5, 7 and 9 were running, 6 and 8 were waiting. The last five all
        // come back Stopped.
        const RowState saved = i < 5 ? RowState::Done : (i % 2 ? RowState::Running : RowState::Waiting);
        SavedEntryList::restoreState(rows, id, {m_dir->filePath("a.mp4"), saved, output, {}});
        rows.markProbed(id, QStringLiteral("Format: MP4"), QImage());
        if (i >= 5)
            unfinished << id;
    }
    // Five rows at 100 and five at 0 give 500 / 10 = 50.
    QCOMPARE(rows.summary().overallPercent(), 50);
    QCOMPARE(rows.summary().toProcess(), 5);

    rows.markWaiting(unfinished.first());
    rows.markEnded(unfinished.first(), Ending::Stopped);
    // The row stopped in this run leaves the count, so 500 is shared by nine rows: 55 in whole
    // numbers.
    QCOMPARE(rows.summary().overallPercent(), 500 / 9);
    // A slide added in this run that is stopped counts as before: idle.
    const QString fresh = rows.addEntry(makeFile("fresh.mp4")).VideoID;
    rows.markProbed(fresh, QStringLiteral("Format: MP4"), QImage());
    QCOMPARE(rows.summary().overallPercent(), 500 / 9);
    // A removed slide takes its count with it.
    rows.remove(unfinished.last());
    // The removed row was one of the four still counted as unfinished, which leaves eight: 500 / 8
    // is 62.
    QCOMPARE(rows.summary().overallPercent(), 500 / 8);
}

// Delayed saves and QTRY waits need an event loop, which a QCoreApplication gives without a
// display.
QTEST_GUILESS_MAIN(TestSavedEntryList)
#include "tst_savedentrylist.moc"

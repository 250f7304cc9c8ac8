/*
 * Checks how entries are made, numbered and looked up, and how their rows move. Two layers are
 * compared: VideoList holds the entries in the order of their creation and keeps them after their
 * rows are gone, while EntryRows and its grid model hold the order of the rows now shown. An
 * entry's list index and its row are therefore different numbers, and the ID links the two. Real
 * files are made only where a size is checked.
 */
#include "engine/entryrows.h"
#include "engine/videolist.h"

#include <QTemporaryDir>
#include <QtTest>

class TestVideoList : public QObject
{
    Q_OBJECT

private slots:
    void createEntryFillsTheEntry();
    void sourceExt_data();
    void sourceExt();
    void videoIdsAreNeverReused();
    void lookupsFollowMovedRows();
    void removedRowKeepsEntry();
    void sizeAbove4GiBIsKept();
    void unreadableSourceGivesSizeZero();
    void moveRowsRejectsBadRanges();
};

void TestVideoList::createEntryFillsTheEntry()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.final.mkv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    // Closing writes out what is still buffered, so the entry finds the full 1234 bytes on disk.
    file.close();

    EntryRows rows;
    const VideoList &list = rows.videos();
    const Tconv_video &entry = rows.addEntry(path);

    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.state(entry.VideoID), RowState::Probing);
    QCOMPARE(rows.percent(entry.VideoID), 0);
    // A fresh entry has no details yet.
    QVERIFY(!entry.Details);
    QCOMPARE(entry.VideoID, QString("1"));
    QCOMPARE(entry.FileName, QString("clip.final.mkv"));
    QCOMPARE(entry.SourcePath, path);
    QCOMPARE(entry.SourceExt, QString("mkv"));
    QCOMPARE(entry.FileSize, 1234);
    QVERIFY(entry.OutputPath.isEmpty());
    QCOMPARE(list.NextVideoID(), 2);
}

void TestVideoList::sourceExt_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("ext");
    QTest::newRow("plain") << "clip.avi"
                           << "avi";
    QTest::newRow("several dots") << "clip.final.mkv"
                                  << "mkv";
    QTest::newRow("no dot") << "clip"
                            << "";
    // The extension is whatever follows the last dot, even when that dot is the first character. A
    // name that ends in a dot, or has none, gives an empty one.
    QTest::newRow("leading dot") << ".clip"
                                 << "clip";
    QTest::newRow("trailing dot") << "clip."
                                  << "";
}

void TestVideoList::sourceExt()
{
    QFETCH(QString, fileName);
    QFETCH(QString, ext);
    QCOMPARE(VideoList::SourceExtOf(fileName), ext);
}

void TestVideoList::videoIdsAreNeverReused()
{
    EntryRows rows;
    rows.addEntry("/nowhere/a.avi");
    rows.addEntry("/nowhere/b.avi");
    rows.clear();
    const Tconv_video &third = rows.addEntry("/nowhere/c.avi");
    QCOMPARE(third.VideoID, QString("3"));
    QCOMPARE(rows.videoIdAt(0), QString("3"));
    // Clearing took away the rows but not the entries: one row is shown, three entries are kept,
    // and so the next ID was 3 and not 1.
    QCOMPARE(rows.videos().size(), 3);
}

void TestVideoList::lookupsFollowMovedRows()
{
    EntryRows rows;
    VideoGridModel &grid = rows.model();
    const VideoList &list = rows.videos();
    for (const char *name : {"a.avi", "b.avi", "c.avi", "d.avi"})
        rows.addEntry(QString("/nowhere/") + name);
    QCOMPARE(grid.GetRowbyVideoID("4"), 3);

    // The last row to the top, then the (new) second row below the third, as a drag
    // in the view asks for it: before the row that was fourth.
    QVERIFY(rows.move(3, 0));
    // The two calls count differently: move takes the row where the entry ends up, moveRows the
    // row before which it is put. The order goes from 4 1 2 3 to 4 2 1 3.
    QVERIFY(grid.moveRows({}, 1, 1, {}, 3));
    QStringList order;
    for (int row = 0; row < rows.count(); ++row)
        order << rows.videoIdAt(row);
    QCOMPARE(order, QStringList({"4", "2", "1", "3"}));
    for (int row = 0; row < rows.count(); ++row) {
        const QString id = rows.videoIdAt(row);
        QCOMPARE(grid.GetRowbyVideoID(id), row);
        // Goes from the ID to the list index and to the row, and both must lead to the same file
        // although the numbers differ after the moves.
        QCOMPARE(list.at(list.GetListIndexbyVideoID(id)).FileName, grid.entryAt(row)->FileName);
    }
    QCOMPARE(grid.GetRowbyVideoID("5"), -1);
    QCOMPARE(list.GetListIndexbyVideoID("5"), -1);
    // IDs are matched as text: "01" has the numeric value of an ID in use but is not that ID.
    QCOMPARE(list.GetListIndexbyVideoID("01"), -1);
    QCOMPARE(list.GetListIndexbyVideoID(""), -1);
}

void TestVideoList::removedRowKeepsEntry()
{
    EntryRows rows;
    rows.addEntry("/nowhere/a.avi");
    rows.addEntry("/nowhere/b.avi");
    rows.remove("1");
    QVERIFY(!rows.contains("1"));
    QCOMPARE(rows.rowOf("2"), 0);
    // Entry 1 keeps its list index 0 while entry 2 moves up to row 0.
    QCOMPARE(rows.videos().GetListIndexbyVideoID("1"), 0);
    QVERIFY(!rows.entry("1"));
    // A removed entry reports the same state as a new one, so only contains or entry tells them
    // apart.
    QCOMPARE(rows.state("1"), RowState::Probing);
}

void TestVideoList::sizeAbove4GiBIsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.mp4");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 size = 0x1'8000'0000LL + 5; // sparse: 6 GiB and 5 bytes
    if (!file.resize(size))
        QSKIP("the file system cannot hold a sparse 6 GiB file");
    file.close();

    VideoList list;
    // The size needs more than 32 bits; cut to its low 32 bits it would be 2147483653.
    QCOMPARE(list.createEntry(path).FileSize, size);
}

void TestVideoList::unreadableSourceGivesSizeZero()
{
    VideoList list;
    // A missing file is no error here: the entry is still made, with the size an empty file would
    // have.
    QCOMPARE(list.createEntry("/nowhere/missing.avi").FileSize, 0);
}

void TestVideoList::moveRowsRejectsBadRanges()
{
    EntryRows rows;
    VideoGridModel &grid = rows.model();
    rows.addEntry("/nowhere/a.avi");
    rows.addEntry("/nowhere/b.avi");
    QVERIFY(!rows.move(0, 0)); // onto itself
    // With two rows the last target of move is 1, while moveRows accepts 2 as "after the last
    // row", as used further down.
    QVERIFY(!rows.move(0, 2));
    QVERIFY(!rows.move(-1, 0));
    QVERIFY(!grid.moveRows({}, 0, 1, {}, 1)); // onto itself
    // Two rows from row 1 would reach past the end; in the next line it is the target 3 that lies
    // past it.
    QVERIFY(!grid.moveRows({}, 1, 2, {}, 0));
    QVERIFY(!grid.moveRows({}, 0, 1, {}, 3));
    // The refused calls must have left the order as it was.
    QCOMPARE(rows.videoIdAt(0), QStringLiteral("1"));
    QVERIFY(grid.moveRows({}, 0, 1, {}, 2));
    QCOMPARE(rows.videoIdAt(0), QStringLiteral("2"));
    QVERIFY(rows.move(1, 0));
    QCOMPARE(rows.videoIdAt(0), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestVideoList)
#include "tst_videolist.moc"

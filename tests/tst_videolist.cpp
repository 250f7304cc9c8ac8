#include "engine/gridcolumn.h"
#include "engine/entryrows.h"
#include "engine/statewords.h"
#include "engine/videogridmodel.h"
#include "engine/videolist.h"

#include <QTemporaryDir>
#include <QtTest>

class TestVideoList : public QObject
{
    Q_OBJECT

private slots:
    void createEntryFillsRowAndEntry();
    void sourceExt_data();
    void sourceExt();
    void videoIdsAreNeverReused();
    void lookupsFollowMovedRows();
    void removedRowKeepsEntry();
    void sizeAbove4GiBKeepsOnlyLow32BitsInRow();
    void unreadableSourceGivesSizeZero();
    void moveRowsRejectsBadRanges();
};

void TestVideoList::createEntryFillsRowAndEntry()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.final.mkv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();

    EntryRows rows;

    VideoGridModel &grid = rows.model();
    VideoList list;
    const Tconv_video &entry = list.createEntry(rows, path);

    QCOMPARE(grid.rowCount(), 1);
    const QStringList expected{"0", "clip.final.mkv", "Getting file details...", "0", "", "-1", "0", "1", "0", "1234"};
    for (int column = 0; column < expected.size(); ++column)
        QCOMPARE(grid.text(0, column), expected[column]);
    QCOMPARE(entry.VideoID, QString("1"));
    QCOMPARE(entry.FileName, QString("clip.final.mkv"));
    QCOMPARE(entry.SourcePath, path);
    QCOMPARE(entry.SourceExt, QString("mkv"));
    QCOMPARE(entry.FileSize, 1234);
    QVERIFY(entry.OutputPath.isEmpty());
    QVERIFY(entry.Converter == nullptr);
    QCOMPARE(list.NextVideoID(), 2);
}

void TestVideoList::sourceExt_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("ext");
    QTest::newRow("plain") << "clip.avi" << "avi";
    QTest::newRow("several dots") << "clip.final.mkv" << "mkv";
    QTest::newRow("no dot") << "clip" << "";
    QTest::newRow("leading dot") << ".clip" << "clip";
    QTest::newRow("trailing dot") << "clip." << "";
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
    VideoGridModel &grid = rows.model();
    VideoList list;
    list.createEntry(rows, "/nowhere/a.avi");
    list.createEntry(rows, "/nowhere/b.avi");
    grid.clear();
    const Tconv_video &third = list.createEntry(rows, "/nowhere/c.avi");
    QCOMPARE(third.VideoID, QString("3"));
    QCOMPARE(grid.text(0, nx_video_ID), QString("3"));
    QCOMPARE(list.size(), 3);
}

void TestVideoList::lookupsFollowMovedRows()
{
    EntryRows rows;
    VideoGridModel &grid = rows.model();
    VideoList list;
    for (const char *name : {"a.avi", "b.avi", "c.avi", "d.avi"})
        list.createEntry(rows, QString("/nowhere/") + name);
    QCOMPARE(grid.GetRowbyVideoID("4"), 3);

    // The last row to the top, then the (new) second row below the third.
    QVERIFY(grid.moveRows({}, 3, 1, {}, 0));
    QVERIFY(grid.moveRows({}, 1, 1, {}, 3));
    QStringList order;
    for (int row = 0; row < grid.rowCount(); ++row)
        order << grid.text(row, nx_video_ID);
    QCOMPARE(order, QStringList({"4", "2", "1", "3"}));
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString id = grid.text(row, nx_video_ID);
        QCOMPARE(grid.GetRowbyVideoID(id), row);
        QCOMPARE(list.at(list.GetListIndexbyVideoID(id)).FileName, grid.text(row, nx_nume_video));
    }
    QCOMPARE(grid.GetRowbyVideoID("5"), -1);
    QCOMPARE(list.GetListIndexbyVideoID("5"), -1);
    QCOMPARE(list.GetListIndexbyVideoID("01"), -1);
    QCOMPARE(list.GetListIndexbyVideoID(""), -1);
}

void TestVideoList::removedRowKeepsEntry()
{
    EntryRows rows;
    VideoGridModel &grid = rows.model();
    VideoList list;
    list.createEntry(rows, "/nowhere/a.avi");
    list.createEntry(rows, "/nowhere/b.avi");
    QVERIFY(grid.removeRow(0));
    QCOMPARE(grid.GetRowbyVideoID("1"), -1);
    QCOMPARE(grid.GetRowbyVideoID("2"), 0);
    QCOMPARE(list.GetListIndexbyVideoID("1"), 0);
    QVERIFY(!grid.setText(5, nx_file_size, "gone"));
    QVERIFY(grid.text(-1, 0).isNull());
}

void TestVideoList::sizeAbove4GiBKeepsOnlyLow32BitsInRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.mp4");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 size = 0x1'8000'0000LL + 5; // sparse: 6 GiB and 5 bytes
    if (!file.resize(size))
        QSKIP("the file system cannot hold a sparse 6 GiB file");
    file.close();

    EntryRows rows;

    VideoGridModel &grid = rows.model();
    VideoList list;
    const Tconv_video &entry = list.createEntry(rows, path);
    QCOMPARE(entry.FileSize, size);
    QCOMPARE(grid.text(0, nx_video_size), QString::number(qint32(0x8000'0005u)));
}

void TestVideoList::unreadableSourceGivesSizeZero()
{
    EntryRows rows;
    VideoGridModel &grid = rows.model();
    VideoList list;
    const Tconv_video &entry = list.createEntry(rows, "/nowhere/missing.avi");
    QCOMPARE(entry.FileSize, 0);
    QCOMPARE(grid.text(0, nx_video_size), QString("0"));
}

void TestVideoList::moveRowsRejectsBadRanges()
{
    EntryRows rows;
    VideoGridModel &grid = rows.model();
    grid.appendRow();
    grid.appendRow();
    QVERIFY(!grid.moveRows({}, 0, 1, {}, 1)); // onto itself
    QVERIFY(!grid.moveRows({}, 1, 2, {}, 0));
    QVERIFY(!grid.moveRows({}, 0, 1, {}, 3));
    QVERIFY(grid.moveRows({}, 0, 1, {}, 2));
}

QTEST_GUILESS_MAIN(TestVideoList)
#include "tst_videolist.moc"

#include "engine/outputreservations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Output names held for running conversions, in this program and on disk.
class TestOutputReservations : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sameSourceTwiceGetsTwoNames();
    void anotherHolderFindsTheNameTaken();
    void folderAtTheNameIsSkipped();
    void release_data();
    void release();
    void releaseLeavesNamesItDoesNotHold();
    void unusableFolder_data();
    void unusableFolder();
    void writableFolderHasNoProblem();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOutputReservations::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOutputReservations::sameSourceTwiceGetsTwoNames()
{
    OutputReservations reservations;
    const OutputReservations::Reservation first = reservations.reserve(path("out"), "/cam1/MVI_0001.MOV", ".mp4");
    const OutputReservations::Reservation second = reservations.reserve(path("out"), "/cam2/MVI_0001.MOV", ".mp4");
    QCOMPARE(first.path, path("out/MVI_0001.mp4"));
    QVERIFY(!first.renamed);
    QCOMPARE(second.path, path("out/MVI_0001_1.mp4"));
    QVERIFY(second.renamed);
    // Held on disk as empty files, before any encoder has written a byte.
    QCOMPARE(QFileInfo(first.path).size(), qint64(0));
    QVERIFY(QFileInfo(second.path).isFile());
    QVERIFY(reservations.isHeld(first.path) && reservations.isHeld(second.path));
}

void TestOutputReservations::anotherHolderFindsTheNameTaken()
{
    // Two programs converting into one folder know nothing of each other's memory.
    OutputReservations window;
    OutputReservations tool;
    const QString first = window.reserve(path("out"), "/x/clip.avi", ".mp4").path;
    const QString second = tool.reserve(path("out"), "/y/clip.avi", ".mp4").path;
    QCOMPARE(first, path("out/clip.mp4"));
    QCOMPARE(second, path("out/clip_1.mp4"));
}

void TestOutputReservations::folderAtTheNameIsSkipped()
{
    QVERIFY(QDir().mkpath(path("out/clip.mp4")));
    OutputReservations reservations;
    QCOMPARE(reservations.reserve(path("out"), "/in/clip.avi", ".mp4").path, path("out/clip_1.mp4"));
}

void TestOutputReservations::release_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("discard");
    QTest::addColumn<bool>("kept");
    QTest::newRow("placeholder never written") << QByteArray() << false << false;
    QTest::newRow("output with content") << QByteArray("converted") << false << true;
    QTest::newRow("partial output discarded") << QByteArray("partial") << true << false;
}

void TestOutputReservations::release()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, discard);
    OutputReservations reservations;
    const QString output = reservations.reserve(path("out"), "/in/clip.avi", ".mp4").path;
    QFile file(output);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    reservations.release(output, discard);
    QTEST(QFileInfo::exists(output), "kept");
    QVERIFY(!reservations.isHeld(output));
    // Given back, the name is free for the next conversion again when nothing stands there.
    QCOMPARE(reservations.reserve(path("out"), "/in/clip.avi", ".mp4").renamed, QFileInfo::exists(output));
}

void TestOutputReservations::releaseLeavesNamesItDoesNotHold()
{
    QVERIFY(QDir().mkpath(path("out")));
    QFile someoneElses(path("out/clip.mp4"));
    QVERIFY(someoneElses.open(QIODevice::WriteOnly));
    someoneElses.close();
    OutputReservations reservations;
    reservations.release(path("out/clip.mp4"), true);
    QVERIFY(QFileInfo::exists(path("out/clip.mp4")));
}

void TestOutputReservations::unusableFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no folder") << "" << "the output folder is empty";
    QTest::newRow("below a file") << "file/out" << "cannot create the output folder";
    // Not even the superuser may create files there.
    QTest::newRow("not writable") << "/proc" << "cannot write into the output folder /proc";
}

void TestOutputReservations::unusableFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, problem);
    QFile file(path("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString absolute = folder.isEmpty() || folder.startsWith('/') ? folder : path(folder);

    const QString found = OutputReservations::folderProblem(absolute);
    QVERIFY2(found.startsWith(problem), qPrintable(found));
    OutputReservations reservations;
    const OutputReservations::Reservation reservation = reservations.reserve(absolute, "/in/clip.avi", ".mp4");
    QVERIFY(reservation.path.isEmpty());
    QVERIFY(!reservation.error.isEmpty());
}

void TestOutputReservations::writableFolderHasNoProblem()
{
    QCOMPARE(OutputReservations::folderProblem(path("new/out")), QString());
    // The test leaves nothing behind in the user's folder.
    QCOMPARE(QDir(path("new/out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestOutputReservations)
#include "tst_outputreservations.moc"

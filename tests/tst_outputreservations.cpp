/*
 * Exercises the holding of output names for conversions: a reserved name is held in the object's
 * memory and by an empty placeholder on disk, while the encoder's bytes go to a partial path in a
 * private folder beside it. reserve() finds a free name, numbering past taken ones, and adopt()
 * takes over a placeholder made earlier. Either kind of holding ends with release(), whose Fate
 * decides what then stands under the name; failures come back as text, an empty text meaning none.
 * The tests work on real files below a temporary folder that init() makes anew.
 */
#include "engine/outputreservations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Output names held for running conversions, in this program and on disk.
Q_DECLARE_METATYPE(OutputReservations::Fate)

class TestOutputReservations : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sameSourceTwiceGetsTwoNames();
    void anotherHolderFindsTheNameTaken();
    void manyOfOneNameAreNumberedInTurn();
    void folderAtTheNameIsSkipped();
    void release_data();
    void release();
    void releaseLeavesNamesItDoesNotHold();
    void adoptedNameOutlivesItsAttempts_data();
    void adoptedNameOutlivesItsAttempts();
    void adoptRefusesWhatIsNoPlaceholder_data();
    void adoptRefusesWhatIsNoPlaceholder();
    void unusableFolder_data();
    void unusableFolder();
    void writableFolderHasNoProblem();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOutputReservations::init()
{
    // The assignment also destroys the folder of the test before, which is why no cleanup() is
    // needed.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestOutputReservations::sameSourceTwiceGetsTwoNames()
{
    OutputReservations reservations;
    // The output folder does not exist yet, so reserve() has to make it. The name comes from the
    // source's base name and the given suffix, so MVI_0001.MOV from two cameras asks twice for
    // MVI_0001.mp4.
    const OutputReservations::Reservation first = reservations.reserve(path("out"), "/cam1/MVI_0001.MOV", ".mp4");
    const OutputReservations::Reservation second = reservations.reserve(path("out"), "/cam2/MVI_0001.MOV", ".mp4");
    QCOMPARE(first.path, path("out/MVI_0001.mp4"));
    QVERIFY(!first.renamed);
    QCOMPARE(second.path, path("out/MVI_0001_1.mp4"));
    QVERIFY(second.renamed);
    // Held on disk as empty files, before any encoder has written a byte.
    QCOMPARE(QFileInfo(first.path).size(), qint64(0));
    // QFileInfo gives size 0 for a missing file too, so isFile() is what shows a placeholder
    // really stands there.
    QVERIFY(QFileInfo(second.path).isFile());
    QVERIFY(reservations.isHeld(first.path) && reservations.isHeld(second.path));
}

void TestOutputReservations::manyOfOneNameAreNumberedInTurn()
{
    OutputReservations reservations;
    QStringList given;
    for (int i = 0; i < 6; ++i)
        given << reservations.reserve(path("out"), QStringLiteral("/cam%1/clip.avi").arg(i), ".mp4").path;
    QCOMPARE(given, (QStringList{path("out/clip.mp4"), path("out/clip_1.mp4"), path("out/clip_2.mp4"),
                                 path("out/clip_3.mp4"), path("out/clip_4.mp4"), path("out/clip_5.mp4")}));

    // A name another program takes meanwhile is passed by ...
    QFile other(path("out/clip_6.mp4"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QCOMPARE(reservations.reserve(path("out"), "/cam6/clip.avi", ".mp4").path, path("out/clip_7.mp4"));
    // ... and one this program gives back is found again, below the last number given.
    reservations.release(path("out/clip_2.mp4"), OutputReservations::Fate::Discard);
    QCOMPARE(reservations.reserve(path("out"), "/cam7/clip.avi", ".mp4").path, path("out/clip_2.mp4"));
    // clip_2 is held again and 3 to 7 are still taken, so the next free number is 8.
    QCOMPARE(reservations.reserve(path("out"), "/cam8/clip.avi", ".mp4").path, path("out/clip_8.mp4"));
    // Another name counts from the start.
    QCOMPARE(reservations.reserve(path("out"), "/cam0/other.avi", ".mp4").path, path("out/other.mp4"));
}

void TestOutputReservations::anotherHolderFindsTheNameTaken()
{
    // Two programs converting into one folder know nothing of each other's memory.
    OutputReservations window;
    OutputReservations tool;
    const QString first = window.reserve(path("out"), "/x/clip.avi", ".mp4").path;
    // The second object has no record of the first name, so the placeholder on disk alone moves it
    // on to clip_1.
    const QString second = tool.reserve(path("out"), "/y/clip.avi", ".mp4").path;
    QCOMPARE(first, path("out/clip.mp4"));
    QCOMPARE(second, path("out/clip_1.mp4"));
}

void TestOutputReservations::folderAtTheNameIsSkipped()
{
    // A folder cannot be replaced by a file, so the name counts as taken though no file has it.
    QVERIFY(QDir().mkpath(path("out/clip.mp4")));
    OutputReservations reservations;
    QCOMPARE(reservations.reserve(path("out"), "/in/clip.avi", ".mp4").path, path("out/clip_1.mp4"));
}

void TestOutputReservations::release_data()
{
    using Fate = OutputReservations::Fate;
    // What the encoder wrote; null means it never made the partial file.
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<Fate>("fate");
    // What stands under the reserved name afterwards; null for nothing.
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("complete") << QByteArray("converted") << Fate::Complete << QByteArray("converted");
    // Completing without a partial file leaves nothing, so an empty placeholder is not passed off
    // as an output.
    QTest::newRow("complete, never written") << QByteArray() << Fate::Complete << QByteArray();
    QTest::newRow("discarded") << QByteArray("partial") << Fate::Discard << QByteArray();
    QTest::newRow("discarded, never written") << QByteArray() << Fate::Discard << QByteArray();
    // KeepPartial puts the unfinished bytes under the reserved name, where Discard drops them
    // along with the placeholder.
    QTest::newRow("kept partial") << QByteArray("partial") << Fate::KeepPartial << QByteArray("partial");
    QTest::newRow("kept partial, never written") << QByteArray() << Fate::KeepPartial << QByteArray();
}

// The encoder writes under the partial name; the reserved name shows nothing but the
// empty placeholder until the end, and then only what the ending lets through.
void TestOutputReservations::release()
{
    QFETCH(QByteArray, written);
    QFETCH(OutputReservations::Fate, fate);
    QFETCH(QByteArray, output);
    OutputReservations reservations;
    const OutputReservations::Reservation reserved = reservations.reserve(path("out"), "/in/clip.avi", ".mp4");
    // In a private folder of its own beside the output, under the output's name.
    const QFileInfo partial(reserved.partialPath);
    QCOMPARE(partial.fileName(), QStringLiteral("clip.mp4"));
    QVERIFY(QFileInfo(partial.path()).fileName().startsWith(PartialFolder::Prefix));
    // Qt reports the owner's rights twice, as Owner and as User for whoever runs the program; the
    // six flags together mean mode 0700, with nothing for group or others.
    QCOMPARE(QFileInfo(partial.path()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                 | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // The file closes with this block, so its bytes have left Qt's buffer before release() looks
    // at it.
    if (!written.isNull()) {
        QFile file(reserved.partialPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    QCOMPARE(QFileInfo(reserved.path).size(), 0);

    QCOMPARE(reservations.release(reserved.path, fate), QString());
    QVERIFY(!reservations.isHeld(reserved.path));
    // The private folder has to go whatever the fate, also when the partial output is kept.
    QVERIFY(!QFileInfo::exists(partial.path()));
    QFile left(reserved.path);
    QCOMPARE(left.exists(), !output.isNull());
    if (left.open(QIODevice::ReadOnly))
        QCOMPARE(left.readAll(), output);
    // Given back, the name is free for the next conversion again when nothing stands there.
    QCOMPARE(reservations.reserve(path("out"), "/in/clip.avi", ".mp4").renamed, left.exists());
}

void TestOutputReservations::releaseLeavesNamesItDoesNotHold()
{
    QVERIFY(QDir().mkpath(path("out")));
    QFile someoneElses(path("out/clip.mp4"));
    QVERIFY(someoneElses.open(QIODevice::WriteOnly));
    someoneElses.close();
    OutputReservations reservations;
    // The file is empty just like a placeholder, so what spares it is that this object does not
    // hold the name.
    reservations.release(path("out/clip.mp4"), OutputReservations::Fate::Discard);
    QVERIFY(QFileInfo::exists(path("out/clip.mp4")));
}

void TestOutputReservations::adoptedNameOutlivesItsAttempts_data()
{
    using Fate = OutputReservations::Fate;
    QTest::addColumn<bool>("placeholderMade");
    QTest::addColumn<Fate>("fate");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("complete") << true << Fate::Complete << QByteArray("converted");
    QTest::newRow("stopped or failed") << true << Fate::Discard << QByteArray("");
    // adopt() has to make the missing placeholder itself, and Discard has to leave it standing.
    QTest::newRow("placeholder gone, made again") << false << Fate::Discard << QByteArray("");
}

// A planned task's name was reserved by another run; every attempt writes into it,
// and one that does not complete leaves the placeholder for the next.
void TestOutputReservations::adoptedNameOutlivesItsAttempts()
{
    QFETCH(bool, placeholderMade);
    QFETCH(OutputReservations::Fate, fate);
    QFETCH(QByteArray, output);
    QVERIFY(QDir().mkpath(path("out")));
    if (placeholderMade) {
        QFile placeholder(path("out/clip.mp4"));
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
    }
    OutputReservations reservations;
    const OutputReservations::Reservation adopted = reservations.adopt(path("out/clip.mp4"));
    QCOMPARE(adopted.error, QString());
    QCOMPARE(adopted.path, path("out/clip.mp4"));
    QVERIFY(reservations.isHeld(adopted.path));
    // A name held already cannot be adopted a second time; the refusal shows as an empty path.
    QCOMPARE(reservations.adopt(path("out/clip.mp4")).path, QString());
    QFile partial(adopted.partialPath);
    QVERIFY(partial.open(QIODevice::WriteOnly) && partial.write("converted") == 9);
    partial.close();

    QCOMPARE(reservations.release(adopted.path, fate), QString());
    // Hidden entries and folders are listed too, so this also shows that the private folder is
    // gone. The placeholder stays after Discard, unlike in release(), where a name from reserve()
    // disappears.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"clip.mp4"});
    QFile left(path("out/clip.mp4"));
    QVERIFY(left.open(QIODevice::ReadOnly));
    QCOMPARE(left.readAll(), output);
}

void TestOutputReservations::adoptRefusesWhatIsNoPlaceholder_data()
{
    QTest::addColumn<QString>("standing");
    QTest::newRow("a file with content") << "content";
    QTest::newRow("a link") << "link";
    QTest::newRow("a folder") << "folder";
}

void TestOutputReservations::adoptRefusesWhatIsNoPlaceholder()
{
    QFETCH(QString, standing);
    QVERIFY(QDir().mkpath(path("out")));
    // An empty target would pass for a placeholder if adopt() followed the link, so the link
    // itself has to be looked at.
    QFile target(path("target"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.close();
    if (standing == "content") {
        QFile file(path("out/clip.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("someone's") > 0);
    } else if (standing == "link") {
        QVERIFY(QFile::link(path("target"), path("out/clip.mp4")));
    } else {
        QVERIFY(QDir().mkpath(path("out/clip.mp4")));
    }
    OutputReservations reservations;
    const OutputReservations::Reservation adopted = reservations.adopt(path("out/clip.mp4"));
    QCOMPARE(adopted.path, QString());
    QVERIFY(adopted.error.contains("not the empty file that reserved the name"));
    // Nothing may be added or removed by the refusal: neither a private folder nor the thing that
    // stood there.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"clip.mp4"});
    QCOMPARE(QFileInfo(path("target")).size(), 0);
}

void TestOutputReservations::unusableFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no folder") << ""
                               << "the output folder is empty";
    // "file" is a plain file that the test makes, so no folder can be created below it.
    QTest::newRow("below a file") << "file/out"
                                  << "cannot create the output folder";
    // Not even the superuser may create files there.
    QTest::newRow("not writable") << "/proc"
                                  << "cannot write into the output folder /proc";
}

void TestOutputReservations::unusableFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, problem);
    QFile file(path("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty name and an absolute one are passed on as they are; file/out is placed in the
    // temporary folder.
    const QString absolute = folder.isEmpty() || folder.startsWith('/') ? folder : path(folder);

    const QString found = OutputReservations::folderProblem(absolute);
    QVERIFY2(found.startsWith(problem), qPrintable(found));
    OutputReservations reservations;
    // reserve() has to refuse by itself with an error and no path, whether or not folderProblem()
    // was asked before.
    const OutputReservations::Reservation reservation = reservations.reserve(absolute, "/in/clip.avi", ".mp4");
    QVERIFY(reservation.path.isEmpty());
    QVERIFY(!reservation.error.isEmpty());
}

void TestOutputReservations::writableFolderHasNoProblem()
{
    // Neither new nor out exists yet, so a folder that can still be made counts as usable.
    QCOMPARE(OutputReservations::folderProblem(path("new/out")), QString());
    // The test leaves nothing behind in the user's folder.
    QCOMPARE(QDir(path("new/out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestOutputReservations)
#include "tst_outputreservations.moc"

/*
 * Checks that file names which are not valid UTF-8 survive the way through QString and still lead
 * to their files. fromBytes makes a QString from which toBytes gets the exact bytes back, while
 * forDisplay gives a readable text that may no longer name the file. The tests go from the
 * conversion alone, over listing and opening real files, to the argument handed to another
 * program. Files with such names are made and removed through helpers that take raw bytes.
 */
#include "shell/systemfilename.h"
#include "shell/texthelpers.h"
#include "support/rawfilenames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Names as the system's bytes. CTest runs this once as it finds the locale and
// once under LC_ALL=C: Qt decodes names as UTF-8 either way, so both must hold.
class TestSystemFileName : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void badNameIsListedAndOpened();
    void encoderArgumentLeadsToTheBytes();
};

void TestSystemFileName::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("qtKeepsIt"); // QFile::decodeName and encodeName give the bytes back
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII") << QByteArray("clip.mp4") << true << "clip.mp4";
    QTest::newRow("UTF-8") << QByteArray("Vid\xc3\xa9os/\xe6\x97\xa5.mkv") << true << QStringLiteral(u"Vidéos/日.mkv");
    QTest::newRow("bytes that are no UTF-8") << QByteArray("bad\xff\xfe.mp4") << false << QStringLiteral(u"bad\ufffd\ufffd.mp4");
    // The byte e9 is not followed by the bytes it announces, so it alone is replaced; the valid
    // pair c3 a9 later in the name still reads as é.
    QTest::newRow("Latin-1 between UTF-8") << QByteArray("Vid\xe9os \xc3\xa9.avi") << false
                                           << QStringLiteral(u"Vid\ufffdos é.avi");
    // e6 announces three bytes and only two are there. Both are kept, and each shows as its own
    // replacement character.
    QTest::newRow("cut sequence at the end") << QByteArray("a\xe6\x97") << false << QStringLiteral(u"a\ufffd\ufffd");
    // c0 af is a forbidden longer spelling of the slash. Decoding it as one would split the name
    // into a folder and a file.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << false << QStringLiteral(u"a\ufffd\ufffd");
    // These three bytes would spell U+DCFF, half of a surrogate pair, which UTF-8 does not allow.
    // They have to come back as three single bytes.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xbf") << false << QStringLiteral(u"\ufffd\ufffd\ufffd");
    QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x8e\xac.mov") << true << QStringLiteral(u"🎬.mov");
    // A real replacement character in a name looks like the sign for a bad byte but is valid
    // UTF-8, so it must not count as a kept byte.
    QTest::newRow("U+FFFD itself") << QByteArray("\xef\xbf\xbd.ts") << true << QStringLiteral(u"\ufffd.ts");
}

void TestSystemFileName::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, qtKeepsIt);
    QFETCH(QString, shown);
    // Tests the table's statement about Qt first: names that Qt alone would lose are the ones
    // expected to hold kept bytes below.
    QCOMPARE(QFile::encodeName(QFile::decodeName(bytes)) == bytes, qtKeepsIt);
    const QString name = SystemFileName::fromBytes(bytes);
    QCOMPARE(SystemFileName::toBytes(name), bytes);
    QCOMPARE(SystemFileName::holdsKeptBytes(name), !qtKeepsIt);
    QCOMPARE(SystemFileName::forDisplay(name), shown);
    // An ordinary name is the same text Qt would make, so it can be mixed with names that come
    // from Qt.
    if (qtKeepsIt)
        QCOMPARE(name, QFile::decodeName(bytes));
}

void TestSystemFileName::badNameIsListedAndOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(MakeRawFolder(folder + "/sub\xfe"));
    // Bad bytes in the folder and in the file name, so that both parts of the path have to be
    // carried through.
    QVERIFY(MakeRawFile(folder + "/sub\xfe/bad\xff\xfe.mp4", "12345"));
    QVERIFY(MakeRawFile(folder + "/good.mp4", "1"));

    const QList<SystemFileName::Entry> top = SystemFileName::entries(dir.path());
    QCOMPARE(top.size(), 2);
    // The checks rely on this order: the plain file first, then the folder.
    QCOMPARE(top.at(0).name, QStringLiteral("good.mp4"));
    QVERIFY(top.at(1).isDir);
    // Paths are joined as ordinary text, and the kept byte in the middle must still turn back into
    // the right one.
    const QString sub = dir.path() + QLatin1Char('/') + top.at(1).name;
    QCOMPARE(SystemFileName::toBytes(sub), folder + "/sub\xfe");
    QCOMPARE(SystemFileName::canonicalPath(sub), sub);

    const QList<SystemFileName::Entry> inner = SystemFileName::entries(sub);
    QCOMPARE(inner.size(), 1);
    QVERIFY(inner.at(0).isFile);
    const QString file = sub + QLatin1Char('/') + inner.at(0).name;
    QCOMPARE(SystemFileName::toBytes(file), folder + "/sub\xfe/bad\xff\xfe.mp4");
    QVERIFY(SystemFileName::status(file).isFile);
    // The five bytes of "12345", which shows that the right file was reached.
    QCOMPARE(ReadFileSize(file), std::optional<qint64>(5));
    // What Qt alone makes of the same name names no file.
    QVERIFY(!QFile::exists(SystemFileName::forDisplay(file)));
    // Removed by its bytes before the temporary folder goes, because Qt's own removal would decode
    // the name and not find it.
    RemoveRawTree(folder + "/sub\xfe");
}

// The encoder gets a plain name that leads to the bytes: to an existing source,
// and to an output that writing through the link creates under its own name.
void TestSystemFileName::encoderArgumentLeadsToTheBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(MakeRawFile(folder + "/in\xff.mkv", "source"));
    const QString source = SystemFileName::fromBytes(folder + "/in\xff.mkv");
    // The output does not exist yet, and an argument for it has to be found all the same.
    const QString output = SystemFileName::fromBytes(folder + "/out\xff.avi");

    const std::optional<QString> sourceArgument = SystemFileName::argumentFor(source);
    const std::optional<QString> outputArgument = SystemFileName::argumentFor(output);
    QVERIFY(sourceArgument && outputArgument);
    // The endings are kept, so a program that chooses the format by the file ending still sees the
    // right one.
    QVERIFY(sourceArgument->endsWith(QLatin1String(".mkv")));
    QVERIFY(outputArgument->endsWith(QLatin1String(".avi")));
    QFile in(*sourceArgument);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("source"));
    QFile out(*outputArgument);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("converted");
    // Closed before the size is read, since QFile may still hold the text in its buffer.
    out.close();
    // The nine bytes of "converted" are found under the output's real name, although they were
    // written through the argument.
    QCOMPARE(ReadFileSize(output), std::optional<qint64>(9));
    RemoveRawTree(folder + "/in\xff.mkv");
    RemoveRawTree(folder + "/out\xff.avi");

    // A name without bad bytes is passed on unchanged, even with a space in it and no such file on
    // disk.
    const QString plain = dir.filePath(QStringLiteral("plain name.mkv"));
    QCOMPARE(SystemFileName::argumentFor(plain), std::optional<QString>(plain));
}

QTEST_GUILESS_MAIN(TestSystemFileName)
#include "tst_systemfilename.moc"

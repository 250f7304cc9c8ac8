/*
 * Pins down the edge cases of four small helpers: Trim, TextBetween, Explode and ReadFileSize. The
 * three text helpers run from tables, where each _data() method fills rows that the test of the
 * same name fetches and compares with one call. ReadFileSize works on a real file in a temporary
 * folder, because its result depends on whether the file exists and can be read.
 */
#include "shell/texthelpers.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void trim_data();
    void trim();
    void textBetween_data();
    void textBetween();
    void explode_data();
    void explode();
    void readFileSize();
};

void TestTextHelpers::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc"
                           << "abc";
    // Everything from the space down through the control characters goes, at both ends. The space
    // after \x01 is needed in the literal too: without it the compiler would read the letters abc
    // as further hex digits.
    QTest::newRow("spaces and controls") << QString(" \t\r\n\x01 abc \x1f") << "abc";
    QTest::newRow("inner spaces kept") << "  a b  "
                                       << "a b";
    QTest::newRow("only controls") << QString("\x02 \x03") << "";
    QTest::newRow("empty") << ""
                           << "";
    // QString::trimmed() would strip U+00A0, so this row fails if Trim is replaced by it.
    QTest::newRow("no-break space kept") << QStringLiteral(u"\u00a0abc\u00a0") << QStringLiteral(u"\u00a0abc\u00a0");
}

void TestTextHelpers::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Trim(text), expected);
}

void TestTextHelpers::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("startTag");
    QTest::addColumn<QString>("endTag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("simple") << "Duration: 00:01:23.45, start"
                            << "Duration: "
                            << ","
                            << "00:01:23.45";
    // The search takes the "[" at 0 and the nearest "]" after it, at 2, which leaves "a" and not
    // "a][b".
    QTest::newRow("first start tag wins") << "[a][b]"
                                          << "["
                                          << "]"
                                          << "a";
    QTest::newRow("missing start") << "abc"
                                   << "x"
                                   << "c"
                                   << "";
    QTest::newRow("missing end") << "abc"
                                 << "a"
                                 << "x"
                                 << "";
    // The start tag ends at 3 and "bc" begins at 1; the end tag is looked for only from 3 on,
    // where just "d" is left.
    QTest::newRow("end tag inside start tag") << "abcd"
                                              << "abc"
                                              << "bc"
                                              << "";
    // The same rule with a partial overlap: "ba" begins at 1, but the search starts at 2, in the
    // second "ab".
    QTest::newRow("end tag overlaps start tag end") << "abab"
                                                    << "ab"
                                                    << "ba"
                                                    << "";
    // The closing "|" must be searched for behind the opening one, or the tag would match itself.
    QTest::newRow("same tag twice") << "|x|"
                                    << "|"
                                    << "|"
                                    << "x";
    // Adjacent tags give the same empty string as a missing tag, so callers cannot tell the two
    // apart.
    QTest::newRow("empty between") << "ab"
                                   << "a"
                                   << "b"
                                   << "";
    // Ignoring case would start at "Time=" and return "1 time=2".
    QTest::newRow("case-sensitive") << "Time=1 time=2;"
                                    << "time="
                                    << ";"
                                    << "2";
}

void TestTextHelpers::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, startTag);
    QFETCH(QString, endTag);
    QFETCH(QString, expected);
    QCOMPARE(TextBetween(text, startTag, endTag), expected);
}

void TestTextHelpers::explode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty pieces kept") << "a,,b"
                                       << "," << QStringList{"a", "", "b"};
    // A delimiter at the end opens one more piece, an empty one; n delimiters give n + 1 pieces.
    QTest::newRow("trailing delimiter") << "a,"
                                        << "," << QStringList{"a", ""};
    QTest::newRow("no delimiter") << "abc"
                                  << "," << QStringList{"abc"};
    // Empty text yields a list with one empty string, not an empty list, so the first piece can be
    // read in this case too.
    QTest::newRow("empty text") << ""
                                << "," << QStringList{""};
    // The delimiter is matched as a whole; splitting at the comma alone would leave " b" and " c".
    QTest::newRow("long delimiter") << "a, b, c"
                                    << ", " << QStringList{"a", "b", "c"};
}

void TestTextHelpers::explode()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, expected);
    QCOMPARE(Explode(text, delimiter), expected);
}

void TestTextHelpers::readFileSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("five.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12345");
    // Closing flushes the buffered bytes; until then the file on disk may still be empty.
    file.close();

    QCOMPARE(ReadFileSize(path), std::optional<qint64>(5));
    // A missing file gives no value, which stays distinct from a size of 0.
    QCOMPARE(ReadFileSize(dir.filePath("missing.bin")), std::nullopt);

    // Takes the read permission away while the file and its five bytes remain.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    // Permissions do not bind root, so the test first tries to open the file and skips the last
    // check if that works.
    if (QFile(path).open(QIODevice::ReadOnly))
        QSKIP("running as a user who reads unreadable files (root)");
    // The size must depend on read access: a lookup of the file's metadata alone would still
    // answer 5.
    QCOMPARE(ReadFileSize(path), std::nullopt);
}

QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"

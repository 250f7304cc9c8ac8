/*
 * Checks the single message that IntakeRefusals builds from everything an intake turned down. The
 * table feeds notes, files, folders and duplicates through the add methods and compares the text,
 * whose lines are parted by carriage returns and whose paragraphs by two. The second test joins
 * two collections with append and checks that the count stays exact while the list of names stays
 * short.
 */
#include "intake/addvideo.h"
#include "intake/intakerefusals.h"

#include <QtTest>

// What one intake could not take is told in one message at its end.
class TestIntakeRefusals : public QObject
{
    Q_OBJECT

private slots:
    void message_data();
    void message();
    void appendKeepsTheCountsAndTheFirstNames();
};

namespace {
// Numbered from 1, so files(12) ends with empty12.mp4. In message() the fetched column of the same
// name hides this function.
QStringList files(int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/clips/empty%1.mp4").arg(i);
    return paths;
}
}

void TestIntakeRefusals::message_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders"); // "path|reason"
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("duplicates");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{} << QStringList{} << QString();
    // A single refused file must give the same words as NotValidFileMessage, so the user sees one
    // wording in both places.
    QTest::newRow("one file: the message of a rejected file")
        << QStringList{"/clips/a b.mp4"} << QStringList{} << QStringList{} << QStringList{}
        << NotValidFileMessage(QStringLiteral("/clips/a b.mp4"));
    QTest::newRow("several files")
        << QStringList{"/a.mp4", "/b.avi"} << QStringList{} << QStringList{} << QStringList{}
        << "The following files are not valid video or audio files:\r\"/a.mp4\"\r\"/b.avi\"";
    // Twelve files: ten are named and 12 - 10 = 2 are counted. The expression puts quotation marks
    // around each expected path.
    QTest::newRow("ten listed, the rest counted")
        << files(12) << QStringList{} << QStringList{} << QStringList{}
        << "The following files are not valid video or audio files:\r" + files(10).replaceInStrings(QRegularExpression("^(.*)$"), "\"\\1\"").join('\r')
               + "\r... and 2 more.";
    QTest::newRow("a folder with its reason")
        << QStringList{} << QStringList{"/clips/private|Permission denied"} << QStringList{} << QStringList{}
        << "The following folder could not be read:\r\"/clips/private\" (Permission denied)";
    // The note is given twice and shown once. Notes come first, then files, then folders, whatever
    // the headings' number.
    QTest::newRow("note, files and folders, each in a paragraph")
        << QStringList{"/a.mp4"} << QStringList{"/x|Permission denied", "/y|No such file or directory"}
        << QStringList{"Only local files.", "Only local files."} << QStringList{}
        << "Only local files.\r\r"
           "The following file is not a valid video or audio file:\r\"/a.mp4\"\r\r"
           "The following folders could not be read:\r\"/x\" (Permission denied)\r\"/y\" (No such file or directory)";
    // The same path twice counts as one duplicate, hence the singular heading.
    QTest::newRow("a file already listed, twice")
        << QStringList{} << QStringList{} << QStringList{} << QStringList{"/a.mp4", "/a.mp4"}
        << "The following file is already in the list:\r\"/a.mp4\"";
    QTest::newRow("files already listed, after the refused ones")
        << QStringList{"/bad.mp4"} << QStringList{} << QStringList{} << QStringList{"/a.mp4", "/b.mp4"}
        << "The following file is not a valid video or audio file:\r\"/bad.mp4\"\r\r"
           "The following files are already in the list:\r\"/a.mp4\"\r\"/b.mp4\"";
}

void TestIntakeRefusals::message()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, duplicates);

    IntakeRefusals refusals;
    for (const QString &note : notes)
        refusals.addNote(note);
    for (const QString &file : files)
        refusals.addFile(file);
    // The second section runs to the end of the text, so a reason could itself hold a '|'.
    for (const QString &folder : folders)
        refusals.addFolder(folder.section('|', 0, 0), folder.section('|', 1));
    for (const QString &file : duplicates)
        refusals.addDuplicate(file);
    QCOMPARE(refusals.isEmpty(), files.isEmpty() && folders.isEmpty() && notes.isEmpty() && duplicates.isEmpty());
    // Done after the check above, to match duplicates(), which keeps the first of equal paths in
    // the order they came.
    duplicates.removeDuplicates();
    QCOMPARE(refusals.duplicates(), duplicates);
    QTEST(refusals.message(), "expected");
}

void TestIntakeRefusals::appendKeepsTheCountsAndTheFirstNames()
{
    IntakeRefusals shown;
    for (const QString &file : files(8))
        shown.addFile(file);
    IntakeRefusals later;
    // Refused files are counted each time, even under the same path, unlike duplicates.
    for (int i = 0; i < 4000; ++i)
        later.addFile(QStringLiteral("/flood.mp4"));
    shown.append(later);
    QCOMPARE(shown.fileCount(), 4008);
    const QString message = shown.message();
    // Eight names are there already, so two of the later ones fill the list up to ten, and 4008 -
    // 10 = 3998 are left to count.
    QVERIFY(message.contains(QStringLiteral("\"/clips/empty8.mp4\"\r\"/flood.mp4\"\r\"/flood.mp4\"\r... and 3998 more.")));
    // Twelve lines, so eleven separators between them.
    QCOMPARE(message.count('\r'), 11); // the heading, ten names and the count

    shown.clear();
    QVERIFY(shown.isEmpty());
    QCOMPARE(shown.message(), QString());
}

QTEST_GUILESS_MAIN(TestIntakeRefusals)
#include "tst_intakerefusals.moc"

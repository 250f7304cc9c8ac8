/*
 * Checks, with QtTest, how ConsoleLineAssembler turns raw console bytes into line deliveries. The
 * table-driven tests push chunks in with assembleChunk(), optionally end the output with finish(),
 * and compare the result as marked text. The buffering tests go through append() and
 * assembleNextChunk(), or through feed(), so they also cover cutting reads into chunks and the
 * limits on unread bytes and on line length. Each test builds its own assembler, because line,
 * cursor and unread bytes carry over from one call to the next.
 */
#include "encoder/consolelineassembler.h"

#include <QtTest>

// Deliveries are written as text: "+" when the delivery starts on a new line,
// "~" when it continues or rewrites the last one, then the line itself.
static QStringList written(const ConsoleLineAssembler::Deliveries &deliveries)
{
    QStringList out;
    // worthLogging does not show in this text, so the logging tests have to read that flag from
    // the deliveries themselves.
    for (const auto &delivery : deliveries)
        out << (delivery.startsOnNewLine ? QStringLiteral("+") : QStringLiteral("~")) + delivery.line;
    return out;
}

// A printable pattern whose every position can be told apart from its neighbours.
static QByteArray pattern(qsizetype from, qsizetype length)
{
    // The bytes start out uninitialized, which is fine only because the loop below writes each of
    // them.
    QByteArray bytes(length, Qt::Uninitialized);
    // Letters depend on the offset in the whole stream, so separately made pieces join without a
    // seam: pattern(24, 4) gives "yzab", and pattern(28, 1) goes on with "c".
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char('a' + (from + i) % 26);
    return bytes;
}

// QtTest runs the private slots as tests and pairs a slot with the one of the same name plus
// "_data", which supplies its rows; renaming one without the other breaks the pair. Q_OBJECT in a
// .cpp file is also why the generated .moc is included at the end, after the class is complete.
class TestConsoleLineAssembler : public QObject
{
    Q_OBJECT

private slots:
    void chunks_data();
    void chunks();
    void readsAreCutIntoChunks();
    void boundedBuffer_data();
    void boundedBuffer();
    void resetStartsANewRun();
    void logging_data();
    void logging();
    void longLineIsBounded();
    void cursorPastTheBound();
};

void TestConsoleLineAssembler::chunks_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("expected");

    const QString eightSpaces(8, u' ');

    // The carriage return only moves the cursor to column 0, so "xy" overwrites "ab" and the "c"
    // stays. The text "abc" is not delivered, since nothing goes out until the line feed.
    QTest::newRow("carriage return rewrites, line feed ends, empty delivery at chunk end")
        << QByteArrayList{"abc\rxy\n"} << false << QStringList{"+xyc", "+"};
    QTest::newRow("rewrite across chunks keeps the old tail")
        << QByteArrayList{"12345\r", "ab"} << false << QStringList{"+12345", "~ab345"};
    QTest::newRow("backspace moves left without erasing")
        << QByteArrayList{"ab\bc"} << false << QStringList{"+ac"};
    // The cursor goes from column 4 back to column 1, where X replaces the "b".
    QTest::newRow("backspace leaves the tail standing")
        << QByteArrayList{"abcd\b\b\bX"} << false << QStringList{"+aXcd"};
    QTest::newRow("backspace stops at column 0")
        << QByteArrayList{"\b\bx"} << false << QStringList{"+x"};
    QTest::newRow("backspace across chunks")
        << QByteArrayList{"ab", "\bc"} << false << QStringList{"+ab", "~ac"};
    QTest::newRow("tab is eight spaces")
        << QByteArrayList{"a\tb"} << false << QStringList{"+a" + eightSpaces + "b"};
    QTest::newRow("tab is eight spaces, not up to a tab stop")
        << QByteArrayList{"abc\t|"} << false << QStringList{"+abc" + eightSpaces + "|"};
    // The tab writes spaces over columns 0 to 7, X replaces the "i" in column 8, and the "j" in
    // column 9 survives.
    QTest::newRow("tab overwrites after carriage return")
        << QByteArrayList{"abcdefghij\r\tX"} << false << QStringList{"+" + eightSpaces + "Xj"};
    // The explicit length of 5 is needed: without it the QByteArray would end at the NUL and hold
    // just "a".
    QTest::newRow("NUL and BEL show as spaces")
        << QByteArrayList{QByteArray("a\0b\ac", 5)} << false << QStringList{"+a b c"};
    QTest::newRow("line split over two chunks arrives cut, then whole")
        << QByteArrayList{"Duration: 00:0", "1:23.45, start: 0.000000\n"} << false
        << QStringList{"+Duration: 00:0", "~Duration: 00:01:23.45, start: 0.000000", "+"};
    QTest::newRow("several lines in one chunk")
        << QByteArrayList{"one\ntwo\nthr"} << false << QStringList{"+one", "+two", "+thr"};
    // If the old text or cursor were kept, the second line would come out as "xycdef" or start
    // further right.
    QTest::newRow("line ending cleans the line and the cursor")
        << QByteArrayList{"abcdef\nxy"} << false << QStringList{"+abcdef", "+xy"};
    QTest::newRow("carriage return and line feed")
        << QByteArrayList{"abc\r\n"} << false << QStringList{"+abc", "+"};
    QTest::newRow("empty line between two line feeds")
        << QByteArrayList{"a\n\nb"} << false << QStringList{"+a", "+", "+b"};
    QTest::newRow("chunk ending in a line feed: the empty delivery is the one that starts the line")
        << QByteArrayList{"a\n", "b"} << false << QStringList{"+a", "+", "~b"};
    // The text of frame 10 is overwritten before its chunk ends, so frame 20 is the first to be
    // delivered. The trailing carriage return erases nothing, so the text is still there to
    // deliver at the end of the chunk.
    QTest::newRow("progress rewrites, one delivery per chunk with the latest text")
        << QByteArrayList{"frame=   10 time=00:00:01.00\rframe=   20 time=00:00:02.00\r",
                          "frame=   30 time=00:00:03.00\r"}
        << false
        << QStringList{"+frame=   20 time=00:00:02.00", "~frame=   30 time=00:00:03.00"};
    // The repeat matters to the log: the first delivery could still have grown, and only the end
    // of output settles that "abc" is the whole line.
    QTest::newRow("end of output delivers an unfinished line again")
        << QByteArrayList{"abc"} << true << QStringList{"+abc", "~abc"};
    QTest::newRow("end of output after a carriage return delivers the line again")
        << QByteArrayList{"size=1kB\r"} << true << QStringList{"+size=1kB", "~size=1kB"};
    QTest::newRow("end of output after a line feed adds nothing")
        << QByteArrayList{"abc\n"} << true << QStringList{"+abc", "+"};
    QTest::newRow("end of empty output delivers nothing")
        << QByteArrayList{} << true << QStringList{};
}

void TestConsoleLineAssembler::chunks()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(bool, finished);
    QFETCH(QStringList, expected);

    ConsoleLineAssembler assembler;
    ConsoleLineAssembler::Deliveries deliveries;
    // The deliveries of all chunks are joined into one list, so a row checks the sequence but not
    // which chunk a delivery came from.
    for (const QByteArray &chunk : chunks)
        deliveries += assembler.assembleChunk(chunk);
    if (finished)
        deliveries += assembler.finish();
    QCOMPARE(written(deliveries), expected);
}

void TestConsoleLineAssembler::readsAreCutIntoChunks()
{
    // 2000 bytes of one line and its line feed, read at once: the first
    // chunk holds 1024 bytes, the second the rest.
    ConsoleLineAssembler assembler;
    const QByteArray line(2000, 'x');
    const QStringList deliveries = written(assembler.feed(line + '\n'));
    // The inner parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(deliveries,
             (QStringList{"+" + QString(1024, u'x'), "~" + QString(2000, u'x'), "+"}));
}

void TestConsoleLineAssembler::boundedBuffer_data()
{
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<bool>("takenBetweenReads");
    QTest::addColumn<int>("kept");

    // The three reads add up to exactly 131072 bytes, so the bound itself still fits.
    QTest::newRow("up to the bound nothing is lost")
        << QList<int>{1000, 50000, 80072} << false << 131072;
    // The whole unread backlog goes, not just the oldest byte, so only the newly arrived one
    // remains.
    QTest::newRow("one byte past the bound drops what was unread")
        << QList<int>{131072, 1} << false << 1;
    // A single oversized read follows the same rule: the first 131072 bytes are lost and the last
    // 8928 stay.
    QTest::newRow("far past the bound keeps only what came after the drop")
        << QList<int>{140000} << false << 140000 - 131072;
    // The bound applies to unread bytes, not to the total: each read is drained before the next,
    // so 200000 bytes pass through.
    QTest::newRow("output taken in time is never dropped")
        << QList<int>{100000, 100000} << true << 200000;
}

void TestConsoleLineAssembler::boundedBuffer()
{
    QFETCH(QList<int>, reads);
    QFETCH(bool, takenBetweenReads);
    QFETCH(int, kept);

    ConsoleLineAssembler assembler;
    QString lastLine;
    const auto keepLast = [&](const ConsoleLineAssembler::Deliveries &deliveries) {
        // A chunk may deliver nothing once the line is full, and constLast() must not be called on
        // an empty list.
        if (!deliveries.isEmpty())
            lastLine = deliveries.constLast().line;
    };
    qsizetype total = 0;
    for (int length : reads) {
        assembler.append(pattern(total, length));
        total += length;
        if (takenBetweenReads) {
            while (assembler.hasPending())
                keepLast(assembler.assembleNextChunk());
        }
    }
    // This has to come before finish(), which uses up the pending bytes. When the output was taken
    // between reads nothing is pending, so the total stands for what got through.
    QCOMPARE(assembler.pendingSize() + (takenBetweenReads ? total : 0), qsizetype(kept));
    keepLast(assembler.finish());
    // No line feed anywhere: the last delivery is the line that got through, up to its bound.
    QCOMPARE(lastLine, QString::fromLatin1(pattern(total - kept, std::min<qsizetype>(kept, ConsoleLineAssembler::LineBound))));
}

void TestConsoleLineAssembler::resetStartsANewRun()
{
    ConsoleLineAssembler assembler;
    // Leaves an unfinished line behind, and the append() after it leaves unread bytes, so reset()
    // has both to clear. A surviving line would show below as "~half a lineab".
    assembler.assembleChunk("half a line");
    assembler.append("never taken");
    assembler.reset();
    QVERIFY(!assembler.hasPending());
    QCOMPARE(written(assembler.assembleChunk("ab\n")), (QStringList{"+ab", "+"}));
}

// Which deliveries the log takes: each line once, when it ends or is rewritten.
void TestConsoleLineAssembler::logging_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("a line delivered in parts is logged once, whole")
        << QByteArrayList{"Dura", "tion: 00", ":00:01.00\n"} << QStringList{"Duration: 00:00:01.00"};
    QTest::newRow("each progress update once")
        << QByteArrayList{"frame= 1 fps=0\r", "frame= 2 fps=9\r", "\n"} << QStringList{"frame= 1 fps=0", "frame= 2 fps=9"};
    // "frame= 2" is delivered at the end of its chunk but not marked for the log, because no
    // carriage return has completed it yet. The next chunk makes it "frame= 22" and completes it.
    QTest::newRow("an update split over two reads: logged when complete")
        << QByteArrayList{"frame= 1\r", "frame= 2", "2\r"} << QStringList{"frame= 1", "frame= 22"};
    QTest::newRow("end of output logs the unfinished line once")
        << QByteArrayList{"abc", "def"} << QStringList{"abcdef"};
    QTest::newRow("end of output after a logged update adds nothing")
        << QByteArrayList{"frame= 1\r"} << QStringList{"frame= 1"};
    QTest::newRow("carriage returns alone log nothing again")
        << QByteArrayList{"a\r", "\r", "\r\n"} << QStringList{"a"};
    QTest::newRow("empty lines are not logged") << QByteArrayList{"\n\n", "x\n"} << QStringList{"x"};
}

void TestConsoleLineAssembler::logging()
{
    QFETCH(QByteArrayList, chunks);
    ConsoleLineAssembler assembler;
    ConsoleLineAssembler::Deliveries deliveries;
    for (const QByteArray &chunk : chunks)
        deliveries += assembler.assembleChunk(chunk);
    // Every row ends its output here, so a row without a final line feed also tests what finish()
    // marks for the log.
    deliveries += assembler.finish();
    QStringList logged;
    for (const auto &delivery : deliveries) {
        if (delivery.worthLogging)
            logged << delivery.line;
    }
    // QTEST fetches the expected column itself, which leaves the name "logged" free for the local
    // list.
    QTEST(logged, "logged");
}

// 300 kB of one line, taken as the runner takes it: the line stops growing at its
// bound, a full line is not delivered again until it changes, and it is logged once.
void TestConsoleLineAssembler::longLineIsBounded()
{
    const qsizetype bound = ConsoleLineAssembler::LineBound;
    ConsoleLineAssembler assembler;
    qsizetype deliveries = 0;
    qsizetype logged = 0;
    qsizetype longest = 0;
    const auto count = [&](const ConsoleLineAssembler::Deliveries &taken) {
        for (const auto &delivery : taken) {
            ++deliveries;
            logged += delivery.worthLogging ? 1 : 0;
            longest = std::max(longest, delivery.line.size());
        }
    };
    // Makes 75 reads of 4096 bytes, each drained as four chunks before the next arrives, so the
    // buffer bound plays no part and only the line bound is tested.
    for (qsizetype from = 0; from < 300 * 1024; from += 4096) {
        assembler.append(pattern(from, 4096));
        while (assembler.hasPending())
            count(assembler.assembleNextChunk());
    }
    QCOMPARE(longest, bound);
    // One delivery for each chunk that still lengthened the line; the chunks after that changed
    // nothing and must add none.
    QCOMPARE(deliveries, bound / ConsoleLineAssembler::ChunkSize);
    // No carriage return or line feed has come yet, so the line does not count as complete.
    QCOMPARE(logged, 0);

    const ConsoleLineAssembler::Deliveries end = assembler.feed("\n");
    QCOMPARE(end.size(), 2);
    QCOMPARE(end.at(0).line, QString::fromLatin1(pattern(0, bound)));
    QVERIFY(end.at(0).worthLogging);
    // "next" carries "~" because the empty delivery after the previous line feed has already
    // started its line.
    QCOMPARE(written(assembler.feed("next\n")), (QStringList{"~next", "+"}));
}

// Bytes past the bound are dropped, but the cursor still counts them, as it would
// move on an unbounded line.
void TestConsoleLineAssembler::cursorPastTheBound()
{
    const qsizetype bound = ConsoleLineAssembler::LineBound;
    ConsoleLineAssembler assembler;
    // Taken in two reads: one read beyond the buffer bound would drop its start.
    assembler.feed(QByteArray(bound, 'a'));
    // These two bytes leave the text as it is but move the cursor to bound + 2. If it stopped at
    // the bound instead, the Z below would land two columns too early.
    assembler.feed("aa");
    // Three columns back from bound + 2 is the last kept column.
    const ConsoleLineAssembler::Deliveries deliveries = assembler.feed("\b\b\bZ\rB");
    QCOMPARE(deliveries.size(), 1);
    // B in column 0, bound - 2 untouched letters and the Z add up to exactly the bound.
    QCOMPARE(deliveries.at(0).line, "B" + QString(bound - 2, u'a') + "Z");
}

// The appless main creates no application object; the tests call the assembler directly and need
// no event loop.
QTEST_APPLESS_MAIN(TestConsoleLineAssembler)
#include "tst_consolelineassembler.moc"

/*
 * Checks how the console lines of a running conversion become the percentage and the estimate
 * shown for an entry. Data rows feed single lines or short sequences to ProgressParser::read,
 * which keeps what it learns, such as duration and frame total, in a ProgressState that the caller
 * passes in again with the next line. ConvertingEntry hands a returned reading on to EntryRows, so
 * lines and hostileLines can check the parser's state and the row's texts together. Other tests
 * call the parser directly and look at its state or its reading. No ProgressState is shared
 * between tests, so lines read in one cannot affect another.
 */
#include "engine/entryrows.h"
#include "engine/progressparser.h"
#include "shell/log.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// An entry as its conversion starts: 1 percent, "Converting file...". Lines are read
// and shown as the engine does.
struct ConvertingEntry
{
    // Must stay declared before id: members are initialised in this order, and the initialiser of
    // id adds the entry to rows.
    EntryRows rows;
    const QString id = rows.addEntry(QStringLiteral("/nowhere/clip.mp4")).VideoID;

    ConvertingEntry() { rows.markRunning(id); }

    // The state stays with the caller, so a test can preset it, pass it through several lines and
    // inspect it afterwards. A line that gives no reading may still change the state, but leaves
    // the row alone.
    void read(ProgressState &state, const QString &line)
    {
        // Percentage and estimate are handed over as the parser gave them, either of them possibly
        // empty. What the row then shows is up to markRunning, and the tables below check it
        // through percent() and status().
        if (const auto reading = ProgressParser::read(state, line))
            rows.markRunning(id, reading->percent, reading->remainingSeconds);
    }

    QString percent() const { return QString::number(rows.percent(id)); }
    // The estimate as the slide words it, or the line shown while there is none.
    QString status() const
    {
        // A negative value means that the row has no estimate. Zero is a real one and is worded
        // "Ready in: 0 min 0 sec", hence the comparison with >= below.
        const qint64 remaining = rows.remainingSeconds(id);
        return remaining >= 0 ? EntryRows::estimateText(remaining) : QStringLiteral("Converting file...");
    }
};
}

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there. Renaming one without the other would leave the test without its table.
class TestProgressParser : public QObject
{
    Q_OBJECT

private slots:
    void timeToSeconds_data();
    void timeToSeconds();
    void estimateText_data();
    void estimateText();
    void lines_data();
    void lines();
    void hostileLines_data();
    void hostileLines();
    void laterStreamLinesAreIgnored();
    void streamWithoutTbrIsExaminedAgain();
    void onlyProgressLinesGiveAReading();
    void sourceHasDuration_data();
    void sourceHasDuration();
    void whatTheRateIsMadeOf_data();
    void whatTheRateIsMadeOf();
};

void TestProgressParser::timeToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds"); // -1: fails
    // One minute and 23 seconds make 83; the .45 is dropped, not rounded.
    QTest::newRow("hundredths ignored") << "00:01:23.45" << qint64(83);
    QTest::newRow("hours") << "01:02:05" << qint64(3725);
    QTest::newRow("two pieces fail") << "01:02" << qint64(-1);
    QTest::newRow("N/A fails") << "N/A" << qint64(-1);
    QTest::newRow("not a number") << "00:xx:10" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("many hours stay exact") << "1000000:00:00" << qint64(3600000000LL);
    // The largest qint64 is 9223372036854775807. This many hours times 3600 is
    // 9223372036854777600, so the multiplication itself no longer fits.
    QTest::newRow("hours that overflow fail") << "2562047788015216:00:00" << qint64(-1);
    // Times 60 this gives 9223372036854775860, which is 53 above the limit, so the minutes need a
    // check of their own.
    QTest::newRow("minutes that overflow fail") << "0:153722867280912931:00" << qint64(-1);
    // The hours alone fit, as the next row shows, with 1807 seconds to spare. Adding 59 minutes
    // and 59 seconds, 3599 in all, passes the limit, so the additions have to be checked as well
    // as the products.
    QTest::newRow("a sum that overflows fails") << "2562047788015215:59:59" << qint64(-1);
    QTest::newRow("largest hours that fit") << "2562047788015215:00:00" << qint64(9223372036854774000LL);
    QTest::newRow("a number beyond 64 bits fails") << "99999999999999999999:00:00" << qint64(-1);
}

void TestProgressParser::timeToSeconds()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    // An empty result is turned into the -1 of the table, which no readable text in these rows
    // amounts to.
    QCOMPARE(ProgressParser::TimeToSeconds(text).value_or(-1), seconds);
}

void TestProgressParser::estimateText_data()
{
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<QString>("text");
    QTest::newRow("minutes") << qint64(150) << "Ready in: 2 min 30 sec";
    // 3725 is 3600 + 2 * 60 + 5. The hours appear only when there are some, while minutes and
    // seconds are written even when they are zero, as in the row below.
    QTest::newRow("hours") << qint64(3725) << "Ready in: 1 h 2 min 5 sec";
    QTest::newRow("zero") << qint64(0) << "Ready in: 0 min 0 sec";
}

void TestProgressParser::estimateText()
{
    QFETCH(qint64, remaining);
    QFETCH(QString, text);
    QCOMPARE(EntryRows::estimateText(remaining), text);
}

// One line read against a row that shows "Converting file..." at 1 percent.
void TestProgressParser::lines_data()
{
    // The two "before" columns preset the state; the columns after the line hold what state and
    // row must show once it has been read. A line that should not touch a value therefore repeats
    // its "before" value.
    QTest::addColumn<qint64>("durationBefore");
    QTest::addColumn<qint64>("framesBefore");
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<bool>("streamSeen");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("status");

    const QString converting = "Converting file...";
    const QString stream = "    Stream #0:0: Video: h264 (High), yuv420p, 1280x720, 29.97 fps, 29.97 tbr, 90k tbn, 59.94 tbc";
    const QString progress = "frame= 1000 fps= 50 q=28.0 size= 2048kB time=00:00:40.00 bitrate= 419.4kbits/s";

    QTest::newRow("duration") << qint64(0) << qint64(0) << "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1205 kb/s"
                              << qint64(83) << qint64(0) << false << "1" << converting;
    // A duration that cannot be read is replaced by 100 seconds, so later progress lines still
    // have something to be measured against. The next row shows the same for a line cut off in the
    // middle of its time.
    QTest::newRow("duration N/A") << qint64(0) << qint64(0) << "  Duration: N/A, bitrate: N/A"
                                  << qint64(100) << qint64(0) << false << "1" << converting;
    QTest::newRow("partial duration line") << qint64(0) << qint64(0) << "  Duration: 00:01:2"
                                           << qint64(100) << qint64(0) << false << "1" << converting;
    // The frame total is duration times tbr: 83 * 29.97 = 2487.51, rounded to 2488. The fps in the
    // same line has the same value here, so the rows below use lines with tbr alone.
    QTest::newRow("stream tbr") << qint64(83) << qint64(0) << stream << qint64(83) << qint64(2488) << true << "1" << converting;
    // A tbr of 1k is not taken as a thousand frames a second but replaced by 25, giving 10 * 25 =
    // 250 frames.
    QTest::newRow("1k tbr counts 25") << qint64(10) << qint64(0) << "Stream #0:0: Video: mpeg4, yuv420p, 320x240, 1k tbr, 1k tbn"
                                      << qint64(10) << qint64(250) << true << "1" << converting;
    // A tbr that is present but unreadable gives a total of -1 and still counts as the stream
    // having been seen, so no later stream line gets a try.
    QTest::newRow("unreadable tbr") << qint64(10) << qint64(0) << "Stream #0:0: Video: mpeg4, yuv420p, 320x240, abc tbr"
                                    << qint64(10) << qint64(-1) << true << "1" << converting;
    // 1 * 2.5 lies exactly between two whole numbers and goes to the even one, 2. Rounding halves
    // up would give 3.
    QTest::newRow("half rounds to even") << qint64(1) << qint64(0) << "Stream #0:0: Video: x, 2.5 tbr"
                                         << qint64(1) << qint64(2) << true << "1" << converting;
    // 40 of 83 seconds is 48.19 percent, and the 2488 - 1000 = 1488 frames left at 50 a second
    // take 29.76 seconds. Both are cut to whole numbers, giving 48 and 29.
    QTest::newRow("progress with estimate") << qint64(83) << qint64(2488) << progress
                                            << qint64(83) << qint64(2488) << false << "48"
                                            << "Ready in: 0 min 29 sec";
    // 8 of 83 seconds is 9.6 percent, cut to 9. The percentage is shown from the start, but the
    // estimate waits until more than ten seconds of the source are done.
    QTest::newRow("ten seconds or less: no estimate") << qint64(83) << qint64(2488)
                                                      << QString(progress).replace("00:00:40.00", "00:00:08.00")
                                                      << qint64(83) << qint64(2488) << false << "9" << converting;
    // 1488 frames left.
    QTest::newRow("fps 4.2 is a decimal speed") << qint64(83) << qint64(2488)
                                                << QString(progress).replace("fps= 50", "fps=4.2")
                                                << qint64(83) << qint64(2488) << false << "48"
                                                << "Ready in: 5 min 54 sec";
    // 1488 / 0.5 = 2976 seconds. Cut to a whole number the speed would be zero, and there would be
    // no estimate at all.
    QTest::newRow("fps 0.5 is below one frame a second") << qint64(83) << qint64(2488)
                                                         << QString(progress).replace("fps= 50", "fps=0.5")
                                                         << qint64(83) << qint64(2488) << false << "48"
                                                         << "Ready in: 49 min 36 sec";
    QTest::newRow("fps 13 after a space") << qint64(83) << qint64(2488)
                                          << QString(progress).replace("fps= 50", "fps= 13")
                                          << qint64(83) << qint64(2488) << false << "48"
                                          << "Ready in: 1 min 54 sec";
    // A speed of zero cannot be divided by, so the estimate is left out, however the zero is
    // written. The percentage does not depend on the speed and stays at 48.
    QTest::newRow("fps 0.0: no estimate") << qint64(83) << qint64(2488)
                                          << QString(progress).replace("fps= 50", "fps=0.0")
                                          << qint64(83) << qint64(2488) << false << "48" << converting;
    QTest::newRow("fps 0.00: no estimate") << qint64(83) << qint64(2488)
                                           << QString(progress).replace("fps= 50", "fps=0.00")
                                           << qint64(83) << qint64(2488) << false << "48" << converting;
    QTest::newRow("fps N/A: no estimate") << qint64(83) << qint64(2488)
                                          << QString(progress).replace("fps= 50", "fps=N/A")
                                          << qint64(83) << qint64(2488) << false << "48" << converting;
    QTest::newRow("fps 0: no estimate") << qint64(83) << qint64(2488) << QString(progress).replace("fps= 50", "fps=0")
                                        << qint64(83) << qint64(2488) << false << "48" << converting;
    // Zero percent is raised to 1, the value the row started with, so the display does not fall
    // back. An unreadable time, in the next row, ends the same way.
    QTest::newRow("elapsed 0 shows 1") << qint64(83) << qint64(2488) << QString(progress).replace("00:00:40.00", "00:00:00.00")
                                       << qint64(83) << qint64(2488) << false << "1" << converting;
    QTest::newRow("unreadable time shows 1") << qint64(83) << qint64(2488) << QString(progress).replace("00:00:40.00", "N/A")
                                             << qint64(83) << qint64(2488) << false << "1" << converting;
    // 85 of 83 seconds is 102.4 percent, cut to 102 and still shown as it is. One second more
    // makes 103, the first value replaced by 99, as the next row shows. The unknown frame total of
    // -1 keeps the estimate out of both.
    QTest::newRow("102 is shown") << qint64(83) << qint64(-1) << QString(progress).replace("00:00:40.00", "00:01:25.00")
                                  << qint64(83) << qint64(-1) << false << "102" << converting;
    QTest::newRow("103 shows 99") << qint64(83) << qint64(-1) << QString(progress).replace("00:00:40.00", "00:01:26.00")
                                  << qint64(83) << qint64(-1) << false << "99" << converting;
    // The closing line writes Lsize instead of size and must still be recognised. With 2488 of
    // 2488 frames done nothing is left, and zero seconds is shown as an estimate, not taken as
    // missing.
    QTest::newRow("final summary counts") << qint64(83) << qint64(2488)
                                          << "frame= 2488 fps= 60 q=-1.0 Lsize= 4096kB time=00:01:23.00 bitrate= 404.2kbits/s"
                                          << qint64(83) << qint64(2488) << false << "100"
                                          << "Ready in: 0 min 0 sec";
    // The time counts in whole seconds: 41 of 83 is 49 percent, whereas 41.5 would be exactly 50.
    QTest::newRow("audio only: no frames, no estimate") << qint64(83) << qint64(0)
                                                        << "size=     512kB time=00:00:41.50 bitrate= 101.0kbits/s"
                                                        << qint64(83) << qint64(0) << false << "49" << converting;
    // 900 - 1000 leaves -100 frames, or -2 seconds at 50 a second. The total is only calculated
    // from duration and tbr, so more frames than expected can turn up.
    QTest::newRow("negative remaining is not shown") << qint64(83) << qint64(900) << progress
                                                     << qint64(83) << qint64(900) << false << "48" << converting;
    QTest::newRow("no duration yet keeps the value") << qint64(0) << qint64(0) << progress
                                                     << qint64(0) << qint64(0) << false << "1" << converting;
    QTest::newRow("other lines are only logged") << qint64(83) << qint64(2488) << "Press [q] to stop, [?] for help"
                                                 << qint64(83) << qint64(2488) << false << "1" << converting;
}

void TestProgressParser::lines()
{
    QFETCH(qint64, durationBefore);
    QFETCH(qint64, framesBefore);
    QFETCH(QString, line);
    QFETCH(qint64, duration);
    QFETCH(qint64, frames);
    QFETCH(bool, streamSeen);
    QFETCH(QString, percent);
    QFETCH(QString, status);

    ConvertingEntry entry;
    ProgressState state{"7", durationBefore, framesBefore, false};
    entry.read(state, line);
    // The state is compared before the row, so a line that was read wrongly is reported at its
    // source and not through the texts that follow from it.
    QCOMPARE(state.DurationSec, duration);
    QCOMPARE(state.TotalFrames, frames);
    QCOMPARE(state.StreamSeen, streamSeen);
    QCOMPARE(entry.percent(), percent);
    QCOMPARE(entry.status(), status);
}

// Lines a crafted file can put on the console (tag values, a file name), read in
// order against a row at 1 percent showing "Converting file...". None may trap,
// overflow or pass a tag off as the report.
void TestProgressParser::hostileLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qint64>("durationBefore");
    QTest::addColumn<qint64>("framesBefore");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("errorLogged"); // "Err - Error calculating remaining time"

    const QString converting = "Converting file...";
    const QString crafted = "frame=-9223372036854775808 fps=-1 q= size= time=";
    // 0 minus -9223372036854775808 would be 9223372036854775808, one more than a qint64 holds. The
    // subtraction is caught and logged as an error, and the empty time leaves the row at 1
    // percent.
    QTest::newRow("crafted title outside a tag block: no estimate")
        << QStringList{crafted} << qint64(83) << qint64(0) << qint64(83) << qint64(0) << "1" << converting << true;
    // The frames left are -9223372036854775807, and dividing by -1 makes them positive again. The
    // result is the largest qint64: 2562047788015215 hours and 1807 seconds, which are 30 min 7
    // sec.
    QTest::newRow("largest frame count over fps -1")
        << QStringList{"frame=9223372036854775807 fps=-1 q= size= time=00:00:40.00 bitrate="}
        << qint64(83) << qint64(0) << qint64(83) << qint64(0) << "48"
        << "Ready in: 2562047788015215 h 30 min 7 sec"
        << false;
    QTest::newRow("frames left beyond 64 bits")
        << QStringList{"frame=-2 fps=1 q= size= time=00:00:40.00 bitrate="}
        << qint64(83) << qint64(9223372036854775807LL) << qint64(83) << qint64(9223372036854775807LL) << "48"
        << converting << true;
    // Lines indented deeper than "Metadata:" belong to its tag block, including the continuation
    // line that starts with a colon. None of them may set duration or frames, so both stay 0, and
    // no error is logged since nothing is calculated.
    QTest::newRow("crafted title under Metadata: is a tag")
        << QStringList{"Input #0, matroska,webm, from 'clip.mkv':", "  Metadata:",
                       "    title           : " + crafted, "                    : Duration: 0:0:-1, x",
                       "    title           : Stream #0:0: Video: h264, yuv420p, 2x2, 1e300 tbr"}
        << qint64(0) << qint64(0) << qint64(0) << qint64(0) << "1" << converting << false;
    // The last line is indented less than this "Metadata:", which ends the block, so its 83
    // seconds are taken. The -1 inside the title must not be.
    QTest::newRow("stream title under the stream's Metadata: is a tag")
        << QStringList{"  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s", "    Metadata:",
                       "      title           : Duration: 0:0:-1,", "  Duration: 00:01:23.45, start: 0.000000"}
        << qint64(0) << qint64(0) << qint64(83) << qint64(0) << "1" << converting << false;
    // The time itself reads without failing, so -1 is stored and not replaced by 100. Measured
    // against it, 40 seconds would be a negative percentage, and the row stays at 1.
    QTest::newRow("negative duration")
        << QStringList{"  Duration: 0:0:-1, start: 0", "frame= 1000 fps= 50 q=28.0 size= 2048kB time=00:00:40.00 bitrate= 1"}
        << qint64(0) << qint64(0) << qint64(-1) << qint64(0) << "1" << converting << false;
    QTest::newRow("duration hours that overflow are unreadable")
        << QStringList{"  Duration: 9223372036854775807:00:00.00, start: 0"}
        << qint64(0) << qint64(0) << qint64(100) << qint64(0) << "1" << converting << false;
    // These hours still fit as seconds, 9223372036854774000, but not once multiplied by 100. The
    // percentage is held at a limit instead of wrapping round, and like other values above 102 it
    // shows as 99.
    QTest::newRow("elapsed time that saturates the percentage")
        << QStringList{"size= 1kB time=2562047788015215:00:00.00 bitrate= 1"}
        << qint64(83) << qint64(0) << qint64(83) << qint64(0) << "99" << converting << false;
    QTest::newRow("saturated percentage over a duration of -1")
        << QStringList{"size= 1kB time=-2562047788015215:00:00.00 bitrate= 1"}
        << qint64(-1) << qint64(0) << qint64(-1) << qint64(0) << "99" << converting << false;
    // This is a valid floating-point number, but 83 times it is far beyond a 64-bit frame count,
    // so it is treated like an unreadable tbr. Infinity and nan, below, have no whole number to
    // convert to either.
    QTest::newRow("tbr 1e300 is unreadable")
        << QStringList{"  Stream #0:0: Video: h264, yuv420p, 2x2, 1e300 tbr"}
        << qint64(83) << qint64(0) << qint64(83) << qint64(-1) << "1" << converting << false;
    QTest::newRow("tbr inf is unreadable")
        << QStringList{"  Stream #0:0: Video: h264, yuv420p, 2x2, inf tbr"}
        << qint64(83) << qint64(0) << qint64(83) << qint64(-1) << "1" << converting << false;
    QTest::newRow("tbr nan is unreadable")
        << QStringList{"  Stream #0:0: Video: h264, yuv420p, 2x2, nan tbr"}
        << qint64(83) << qint64(0) << qint64(83) << qint64(-1) << "1" << converting << false;
    // "Duration" is indented exactly as far as "Metadata:", and that is enough to end the block.
    // If it did not, the duration would stay 0 and the progress line would have nothing to measure
    // against.
    QTest::newRow("the report after a tag block is read")
        << QStringList{"  Metadata:", "    title           : x", "  Duration: 00:01:23.45, start: 0.000000",
                       "frame= 1000 fps= 50 q=28.0 size= 2048kB time=00:00:40.00 bitrate= 419.4kbits/s"}
        << qint64(0) << qint64(2488) << qint64(83) << qint64(2488) << "48"
        << "Ready in: 0 min 29 sec" << false;
}

void TestProgressParser::hostileLines()
{
    QFETCH(QStringList, lines);
    QFETCH(qint64, durationBefore);
    QFETCH(qint64, framesBefore);
    QFETCH(bool, errorLogged);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The log path and LogEnabled are global, so the run is pointed at a file of its own for every
    // row; otherwise an error logged by an earlier row could be found here.
    SetLogFilePath(dir.filePath("test.log"));
    LogEnabled = true;
    ConvertingEntry entry;
    ProgressState state{"7", durationBefore, framesBefore, false};
    for (const QString &line : lines)
        entry.read(state, line);
    // Logging is reset before the first comparison, because a failing check leaves the function at
    // once. Done later, a failure would leave the log pointing into a directory that dir deletes
    // on its way out.
    LogEnabled = false;
    SetLogFilePath(QString());

    QTEST(state.DurationSec, "duration");
    QTEST(state.TotalFrames, "frames");
    QTEST(entry.percent(), "percent");
    QTEST(entry.status(), "status");
    QFile log(dir.filePath("test.log"));
    // Opening for reading fails when the file does not exist, so rows that expect no error still
    // need a log to have been written.
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().contains("Err - Error calculating remaining time"), errorLogged);
}

void TestProgressParser::laterStreamLinesAreIgnored()
{
    ProgressState state{"7", 83, 0, false};
    ProgressParser::read(state, "Stream #0:0: Video: h264, yuv420p, 1280x720, 29.97 tbr");
    ProgressParser::read(state, "Stream #1:0: Video: mpeg4, yuv420p, 1280x720, 10 tbr");
    // The first line gives 83 * 29.97, rounded to 2488. Had the second one been used, the total
    // would be 830.
    QCOMPARE(state.TotalFrames, 2488);
}

void TestProgressParser::streamWithoutTbrIsExaminedAgain()
{
    ProgressState state{"7", 10, 0, false};
    ProgressParser::read(state, "Stream #0:0: Video: h264, yuv420p, 1280x720");
    // A video stream line without a tbr does not use up the one chance. The next line can still
    // supply it: 10 * 25 = 250 frames.
    QVERIFY(!state.StreamSeen);
    ProgressParser::read(state, "Stream #0:1: Video: h264, yuv420p, 1280x720, 25 tbr");
    QVERIFY(state.StreamSeen);
    QCOMPARE(state.TotalFrames, 250);
}

void TestProgressParser::onlyProgressLinesGiveAReading()
{
    ProgressState state{"7", 0, 0, false};
    QVERIFY(!ProgressParser::read(state, "  Duration: 00:00:10.00, start"));
    const auto reading = ProgressParser::read(state, "frame= 10 fps= 5 q=1 size= 1kB time=00:00:01.00 bitrate= 1");
    QVERIFY(reading);
    // One second of the ten stored by the line before. The duration line gave no reading itself,
    // but its effect shows here through the shared state.
    QCOMPARE(reading->percent.value_or(-1), 10);
    QVERIFY(!reading->remainingSeconds);
}

void TestProgressParser::sourceHasDuration_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("hasDuration");
    QTest::newRow("none told") << QStringList{"Stream #0:0: Audio: pcm_s16le"} << false;
    QTest::newRow("seconds") << QStringList{"  Duration: 00:01:23.45, start: 0.000000"} << true;
    // In whole seconds this would be 0 and look like no duration at all, so SourceSeconds has to
    // keep the fraction.
    QTest::newRow("under a second") << QStringList{"  Duration: 00:00:00.50, start: 0.000000"} << true;
    QTest::newRow("zero") << QStringList{"  Duration: 00:00:00.00, bitrate: N/A"} << false;
    // The 100 seconds that stand in for an unreadable DurationSec must not appear in
    // SourceSeconds, which tells whether the source really gave a duration.
    QTest::newRow("N/A") << QStringList{"  Duration: N/A, bitrate: N/A"} << false;
    QTest::newRow("only in a tag") << QStringList{"  Metadata:", "    title           : Duration: 00:01:00.00, x"}
                                   << false;
}

void TestProgressParser::sourceHasDuration()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, hasDuration);
    ProgressState state{"7"};
    for (const QString &line : lines)
        ProgressParser::read(state, line, false);
    QCOMPARE(state.SourceSeconds > 0, hasDuration);
}

void TestProgressParser::whatTheRateIsMadeOf_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("done");      // -1: none told
    QTest::addColumn<qint64>("kiloBytes"); // -1: none told
    QTest::addColumn<bool>("due");
    // A size of 0kB is a known size and must come out as 0, not as missing. At 5.48 seconds the
    // estimate is not due yet.
    QTest::newRow("held back")
        << "frame=   56 fps= 26 q=0.0 size=       0kB time=00:00:05.48 bitrate=   0.1kbits/s speed=2.54x" << 5.48
        << qint64(0) << false;
    QTest::newRow("first output")
        << "frame=   67 fps= 18 q=17.0 size=     768kB time=00:00:06.59 bitrate= 954.5kbits/s" << 6.59 << qint64(768) << false;
    QTest::newRow("past ten seconds") << "frame= 1000 fps= 50 q=28.0 size= 2048kB time=00:00:11.00 bitrate= 419.4kbits/s"
                                      << 11.0 << qint64(2048) << true;
    // The fraction is kept in the seconds done but not counted for the limit: 10.5 counts as 10,
    // which is not more than ten. The 11 seconds of the row above are.
    QTest::newRow("ten and a half is not past ten")
        << "frame= 1000 fps= 50 q=28.0 size= 2048kB time=00:00:10.50 bitrate= 419.4kbits/s" << 10.5 << qint64(2048) << false;
    QTest::newRow("summary") << "frame=  200 fps=7.4 q=17.0 Lsize=   25170kB time=00:00:20.01 bitrate=10304.1kbits/s"
                             << 20.01 << qint64(25170) << true;
    // A time before zero is reported as no time at all, while the size in the same line is still
    // read.
    QTest::newRow("negative start") << "frame=    0 fps=0.0 q=0.0 size=       0kB time=-577014:32:22.77 bitrate=N/A"
                                    << -1.0 << qint64(0) << false;
    QTest::newRow("no size") << "frame=   10 fps=0.0 q=0.0 size=N/A time=00:00:01.00 bitrate=N/A" << 1.0 << qint64(-1)
                             << false;
}

void TestProgressParser::whatTheRateIsMadeOf()
{
    QFETCH(QString, line);
    QFETCH(double, done);
    QFETCH(qint64, kiloBytes);
    QFETCH(bool, due);
    // Duration, frame total and stream are preset as if the header lines had been read already, so
    // only the progress line decides the outcome.
    ProgressState state{"7", 100, 2500, true};
    const auto reading = ProgressParser::read(state, line, false);
    QVERIFY(reading);
    QCOMPARE(reading->sourceSecondsDone.value_or(-1), done);
    QCOMPARE(reading->outputKiloBytes.value_or(-1), kiloBytes);
    QCOMPARE(reading->estimateDue, due);
}

QTEST_GUILESS_MAIN(TestProgressParser)
#include "tst_progressparser.moc"

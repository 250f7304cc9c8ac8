/*
 * Feeds console output of an encoder, delivery by delivery, to a LastEncoderMessage and checks
 * which single line remains as the reason of a failure. Each table row holds a small console in
 * its order of arrival and the text expected at the end. The check replays the row through read(),
 * whose flag tells a new line from a longer version of the line before, and then asks text() once.
 * The rows pin down that later noise, such as progress, statistics and closing lines, does not
 * displace an earlier cause. A separate case covers a file name that must be replaced by another
 * one in the text.
 */
#include "engine/lastencodermessage.h"

#include <QtTest>

// Which console line of a failed run is kept as its reason.
class TestLastEncoderMessage : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheCause_data();
    void keepsTheCause();
    void hiddenNameIsNeverShown();
};

// QtTest pairs this table with keepsTheCause() by the "_data" suffix and runs that function once
// per row, so renaming one means renaming both.
void TestLastEncoderMessage::keepsTheCause_data()
{
    // One delivery per item; a leading "+" marks a delivery that continues the line before.
    QTest::addColumn<QStringList>("deliveries");
    // The whole of text() is compared with this column, so a row also fixes which prefix is
    // dropped and which is kept.
    QTest::addColumn<QString>("expected");

    // Three things follow the cause here, and the last is an empty delivery; none may replace it.
    // The context "[mp2 @ 0x55ae582ef740] " is cut from the kept line.
    QTest::newRow("the cause before the closing lines")
        << QStringList{"Input #0, avi, from 'a.avi':",
                       "  Duration: 00:00:01.10, start: 0.000000, bitrate: 299 kb/s",
                       "Output #0, mpeg, to 'a.mpg':",
                       "Stream mapping:",
                       "Press [q] to stop, [?] for help",
                       "[mp2 @ 0x55ae582ef740] bitrate 448 is not allowed in mp2",
                       "Error initializing output stream 0:1 -- Error while opening encoder for output stream #0:1",
                       "Conversion failed!",
                       ""}
        << "bitrate 448 is not allowed in mp2";
    // Both the running form with "size=" and the final form with "Lsize=" have to be passed over.
    QTest::newRow("progress updates say nothing")
        << QStringList{"Unknown encoder 'nonesuch'",
                       "frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s",
                       "frame=  250 fps= 50 q=28.0 Lsize=     500kB time=00:00:10.00 bitrate= 409.6kbits/s"}
        << "Unknown encoder 'nonesuch'";
    // Stream and duration lines describe the input and give no reason, so the result is empty
    // rather than the last line seen.
    QTest::newRow("only the report of the input")
        << QStringList{"  Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s",
                       "    Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr"}
        << "";
    // A continuation carries the line again from its start, not just the missing part. The second
    // delivery therefore replaces "a.mkv: Invalid data" instead of being appended to it.
    QTest::newRow("a line first cut, then whole")
        << QStringList{"a.mkv: Invalid data", "+a.mkv: Invalid data found when processing input"}
        << "a.mkv: Invalid data found when processing input";
    // "Conversion fai" cannot yet be recognised as the full closing line. Once the complete line
    // arrives, the message from before the cut piece must still be available.
    QTest::newRow("a cut closing line takes nothing away")
        << QStringList{"Unknown encoder 'nonesuch'", "Conversion fai", "+Conversion failed!"}
        << "Unknown encoder 'nonesuch'";
    // The same holds for progress: the piece stops at "fps= 5", before the size and time fields,
    // and the earlier error has to survive both deliveries.
    QTest::newRow("a cut progress update takes nothing away")
        << QStringList{"Error while decoding stream #0:0", "frame=  100 fps= 5",
                       "+frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s"}
        << "Error while decoding stream #0:0";
    // Only a context with an "@ 0x..." address is cut off; "[out#0/mp4]" has none and remains part
    // of the text.
    QTest::newRow("a context without an address stays")
        << QStringList{"[out#0/mp4] Could not write header"} << "[out#0/mp4] Could not write header";
    // Consoles of ffmpeg 5.1 with the arguments of the profiles that failed on them.
    QTest::newRow("codec the container cannot hold")
        << QStringList{"Stream mapping:",
                       "[mp4 @ 0x5643f1199640] Could not find tag for codec vp8 in stream #0, codec not currently "
                       "supported in container",
                       "Could not write header for output file #0 (incorrect codec parameters ?): Invalid argument",
                       "Error initializing output stream 0:1 -- ", "[aac @ 0x5643f116cc00] Qavg: nan",
                       "Conversion failed!"}
        << "Could not find tag for codec vp8 in stream #0, codec not currently supported in container";
    // The cause stands between libx264 lines that bear the same kind of context, so a bracketed
    // prefix alone does not make a line the reason. Information before it and "final ratefactor"
    // after it both have to lose.
    QTest::newRow("encoder statistics after the cause")
        << QStringList{"Please use -b:a or -b:v, -b is ambiguous", "Stream mapping:",
                       "[libx264 @ 0x55d62e446bc0] using SAR=1/1",
                       "[libx264 @ 0x55d62e446bc0] using cpu capabilities: MMX2 SSE2Fast SSSE3",
                       "[libx264 @ 0x55d62e446bc0] profile High, level 3.0, 4:2:0, 8-bit",
                       "[libx264 @ 0x55d62e446bc0] 264 - core 164 r3095 baee400 - H.264/MPEG-4 AVC codec",
                       "[psp @ 0x55d62e447e40] PSP mode need one video and one audio stream",
                       "Could not write header for output file #0 (incorrect codec parameters ?): Invalid argument",
                       "Error initializing output stream 0:0 -- ",
                       "[libx264 @ 0x55d62e446bc0] final ratefactor: 24.11", "Conversion failed!"}
        << "PSP mode need one video and one audio stream";
    // The general "Could not write header" line comes after the specific one and must not replace
    // it, nor may the queue count of the audio encoder.
    QTest::newRow("frames left in the queue")
        << QStringList{"[flv @ 0x55d9fb9d6640] FLV does not support sample rate 8000, choose from (44100, 22050, 11025)",
                       "Could not write header for output file #0 (incorrect codec parameters ?): Function not implemented",
                       "Error initializing output stream 0:0 -- ",
                       "[libmp3lame @ 0x55d9fb9f0a80] 5 frames left in the queue on closing", "Conversion failed!"}
        << "FLV does not support sample rate 8000, choose from (44100, 22050, 11025)";
    // The prefix "x264 [error]: " is dropped as well. The following lines also speak of errors,
    // yet the first one is the reason.
    QTest::newRow("libx264's own error before its follow-ups")
        << QStringList{"x264 [error]: main profile doesn't support 4:4:4",
                       "[libx264 @ 0x55f7a6e47240] Error setting profile main.",
                       "[libx264 @ 0x55f7a6e47240] Possible profiles: baseline main high high10 high422 high444",
                       "Error initializing output stream 0:0 -- Error while opening encoder for output stream #0:0 - "
                       "maybe incorrect parameters such as bit_rate, rate, width or height",
                       "[aac @ 0x55f7a6e59740] Qavg: 1250.006", "[aac @ 0x55f7a6e59740] 2 frames left in the queue on closing",
                       "Conversion failed!"}
        << "main profile doesn't support 4:4:4";
    // "Error marking filters as finished" begins like a cause but yields to the line before it, as
    // do the summary lines.
    QTest::newRow("filters and the x264 summary")
        << QStringList{"Decoder (codec none) not found for input stream #0:0", "Error marking filters as finished",
                       "[libx264 @ 0x1] frame I:1     Avg QP:20.00  size:  1234", "[libx264 @ 0x1] kb/s:123.45",
                       "video:0kB audio:1kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown"}
        << "Decoder (codec none) not found for input stream #0:0";
}

// The hidden name must be set before the line is read here; the line then holds the hidden path,
// and text() gives the shown path with the rest of the line unchanged.
void TestLastEncoderMessage::hiddenNameIsNeverShown()
{
    LastEncoderMessage message;
    message.setHiddenName(QStringLiteral("/out/.a.mp4.orvanta-1-2-3.mp4"), QStringLiteral("/out/a.mp4"));
    message.read(QStringLiteral("/out/.a.mp4.orvanta-1-2-3.mp4: No space left on device"), true);
    QCOMPARE(message.text(), QStringLiteral("/out/a.mp4: No space left on device"));
}

void TestLastEncoderMessage::keepsTheCause()
{
    QFETCH(QStringList, deliveries);
    LastEncoderMessage message;
    for (const QString &delivery : deliveries) {
        // The "+" belongs to the table only and is removed before read(). A console line that
        // really starts with "+" therefore cannot be written as a row.
        const bool continues = delivery.startsWith('+');
        message.read(continues ? delivery.mid(1) : delivery, !continues);
    }
    // QTEST fetches the "expected" value of the current row itself, which is why there is no
    // QFETCH for it above.
    QTEST(message.text(), "expected");
}

QTEST_GUILESS_MAIN(TestLastEncoderMessage)
#include "tst_lastencodermessage.moc"

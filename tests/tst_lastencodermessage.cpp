/*
 * Feeds console output of an encoder, piece by piece, to a LastEncoderMessage and checks which
 * text it holds at the end. Each data row is a list of deliveries with the text expected after the
 * last one. The loop in the test turns every delivery into one read() call, so order matters: a
 * later line may replace the kept one or leave it alone.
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
};

void TestLastEncoderMessage::keepsTheCause_data()
{
    // One delivery per item; a leading "+" marks a delivery that continues the line before.
    QTest::addColumn<QStringList>("deliveries");
    QTest::addColumn<QString>("expected");

    // The closing lines and the empty delivery must not displace the encoder's complaint. Its
    // "[mp2 @ 0x55ae582ef740] " prefix is missing from the expected text.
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
    // Both forms of the progress line are covered, with "size=" and with "Lsize=".
    QTest::newRow("progress updates say nothing")
        << QStringList{"Unknown encoder 'nonesuch'",
                       "frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s",
                       "frame=  250 fps= 50 q=28.0 Lsize=     500kB time=00:00:10.00 bitrate= 409.6kbits/s"}
        << "Unknown encoder 'nonesuch'";
    QTest::newRow("only the report of the input")
        << QStringList{"  Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s",
                       "    Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr"}
        << "";
    QTest::newRow("a line first cut, then whole")
        << QStringList{"a.mkv: Invalid data", "+a.mkv: Invalid data found when processing input"}
        << "a.mkv: Invalid data found when processing input";
    // "Conversion fai" cannot yet be recognised as a closing line. Once the whole line arrives,
    // the earlier cause must still be there.
    QTest::newRow("a cut closing line takes nothing away")
        << QStringList{"Unknown encoder 'nonesuch'", "Conversion fai", "+Conversion failed!"}
        << "Unknown encoder 'nonesuch'";
    QTest::newRow("a cut progress update takes nothing away")
        << QStringList{"Error while decoding stream #0:0", "frame=  100 fps= 5",
                       "+frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s"}
        << "Error while decoding stream #0:0";
    // Brackets alone are no reason to cut: this prefix holds no "@ 0x..." part.
    QTest::newRow("a context without an address stays")
        << QStringList{"[out#0/mp4] Could not write header"} << "[out#0/mp4] Could not write header";
}

void TestLastEncoderMessage::keepsTheCause()
{
    QFETCH(QStringList, deliveries);
    LastEncoderMessage message;
    for (const QString &delivery : deliveries) {
        const bool continues = delivery.startsWith('+');
        // The marker is stripped before the call and passed on as the second argument, which is
        // true for a delivery that starts a new line.
        message.read(continues ? delivery.mid(1) : delivery, !continues);
    }
    QTEST(message.text(), "expected");
}

QTEST_GUILESS_MAIN(TestLastEncoderMessage)
#include "tst_lastencodermessage.moc"

/*
 * Checks how an encoder's output is read back and judged playable or not, with a fake encoder that
 * prints prepared reports in place of the real one. verdict() takes a script, a source duration
 * and the expected failure from its data table, hands the script over in an environment variable,
 * and lets check() turn the asynchronous finished signal into one string; an empty string means
 * playable. The remaining tests look at what surrounds that verdict: arguments, a failed start,
 * the time limit and cancelling. init() and cleanup() reset folder and environment around a test,
 * since the variables belong to the whole test process.
 */
#include "engine/outputcheck.h"
#include "engine/readbackreport.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// What the encoder printed reading back outputs of a few degenerate sources, line for line.
const QString HeaderWithoutSamplesInAvi = R"(err [info] Input #0, avi, from '/tmp/out/empty.avi':\n
err [info]   Duration: N/A, start: 0.000000, bitrate: N/A\n
err [info]   Stream #0:0: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, mono, fltp, 64 kb/s\n
err [info] size=N/A time=00:00:00.00 bitrate=N/A speed=N/A    \n
err [info] video:0kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n
err [warning] Output file is empty, nothing was encoded \n
err [verbose] Output file #0 (pipe:):\n
err [verbose]   Output stream #0:0 (audio): 0 packets muxed (0 bytes); \n
err [verbose]   Total: 0 packets (0 bytes) muxed\n
)";
// The script has an [error] line and ends with 1, yet verdict_data() expects NothingToPlay here
// and not that line's words.
const QString Mp4WithoutStreams = R"(err [info] Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/tmp/out/empty.mp4':\n
err [info]   Duration: 00:00:00.00, bitrate: N/A\n
err [verbose] Stream map '0:V?' matches no streams; ignoring.\n
err [verbose] Stream map '0:a?' matches no streams; ignoring.\n
err [info] Output #0, null, to 'pipe:':\n
err [error] Output file #0 does not contain any stream\n
err [AVIOContext @ 0x560cb8929500] [verbose] Statistics: 258 bytes read, 0 seeks\n
exit 1
)";
// Three [error] lines, and the expected failure is the last, which carries no component in
// brackets before its level.
const QString BrokenMatroska = R"(err [matroska,webm @ 0x55f048fe8900] [error] Duplicate element\n
err [matroska,webm @ 0x55f048fe8900] [error] 0x00 at pos 204 (0xcc) invalid as first byte of an EBML number\n
err [error] /tmp/out/empty.mkv: End of file\n
err [AVIOContext @ 0x560cb8929500] [verbose] Statistics: 477 bytes read, 0 seeks\n
exit 1
)";
// The reason stands at level [fatal] here, so looking for [error] alone would miss it.
const QString FlvWithoutParameters = R"(err [flv @ 0x55f048fe8900] [verbose] Format flv probed with size=2048 and score=100\n
err [fatal] /tmp/out/empty.flv: could not find codec parameters\n
exit 1
)";
const QString Mp3WithoutFrames = R"(err [mp3 @ 0x557bf5667900] [error] Failed to read frame size: Could not seek to 1026.\n
err [error] /tmp/out/empty.mp3: Invalid argument\n
exit 1
)";

// A clip read back well: the report's closing lines, with progress lines between.
QString healthy(const QString &duration, const QStringList &times, int packets)
{
    // The doubled backslash leaves a two-character \n in the script, which ends the printed line;
    // the real newline after it ends the script's own line.
    QString script = "err [info] Input #0, matroska,webm, from '/tmp/out/a.mkv':\\n\n";
    script += "err [info]   Duration: " + duration + ", start: 0.000000, bitrate: 23 kb/s\\n\n";
    // Rewritten in place while it runs; the final one ends its line.
    for (qsizetype i = 0; i < times.size(); ++i) {
        const bool last = i + 1 == times.size();
        script += QString("err [info] frame=   10 fps=0.0 q=-1.0 %1=N/A time=%2 bitrate=N/A speed=2x    %3\n")
                      .arg(last ? "Lsize" : "size", times.at(i), last ? "\\n" : "\\r");
    }
    script += "err [verbose] Output file #0 (pipe:):\\n\n";
    script += QString("err [verbose]   Total: %1 packets (1948 bytes) muxed\\n\n").arg(packets);
    return script;
}
}

// Reads outputs back through the fake encoder, which replays what the real one said.
class TestOutputCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void verdict_data();
    void verdict();
    void outputReachesTheEncoderAsOneArgument();
    void encoderThatCannotStart();
    void readBackThatHangsIsEnded();
    void cancelledReadBack();
    void timeLimitGrowsWithTheOutput();

private:
    QString check(OutputCheck &check, const QString &encoder, double sourceSeconds = 10);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOutputCheck::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("FAKE_READBACK_ARGS_FILE", m_dir->filePath("readbacks").toLocal8Bit());
    // A test that sets no script relies on the fake encoder's own behaviour, so a value inherited
    // from outside must not reach it.
    qunsetenv("FAKE_READBACK_SCRIPT");
}

void TestOutputCheck::cleanup()
{
    FailOnProcessLeftRunning();
    qunsetenv("FAKE_READBACK_SCRIPT");
    qunsetenv("FAKE_READBACK_ARGS_FILE");
    m_dir.reset();
}

QString TestOutputCheck::check(OutputCheck &check, const QString &encoder, double sourceSeconds)
{
    QSignalSpy finished(&check, &OutputCheck::finished);
    check.start(encoder, m_dir->filePath("out.mkv"), m_dir->path(), sourceSeconds);
    // wait() counts signals that arrive while it runs, so finished has to come from the event
    // loop: one emitted inside start() would end here as no verdict after 30 s. A second signal by
    // then is refused as well.
    if (!finished.wait(30000) || finished.size() != 1)
        return QStringLiteral("<no verdict>");
    return finished.first().first().toString();
}

void TestOutputCheck::verdict_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<double>("sourceSeconds"); // 0: the source told no duration
    QTest::addColumn<QString>("failure");      // empty: playable
    const QString nothing = ReadBackReport::NothingToPlay;

    QTest::newRow("healthy") << healthy("00:00:01.00", {"-00:00:00.19", "00:00:00.70"}, 10) << 1.0 << QString();
    QTest::newRow("one still, no duration in the header")
        << healthy("N/A", {"00:00:00.00"}, 1) << 0.0 << QString();
    // Same script as the row above: with the source's duration unknown one packet at time zero
    // passes as a still, with 1 s known it is nothing to play.
    QTest::newRow("one still from a source that lasted")
        << healthy("N/A", {"00:00:00.00"}, 1) << 1.0 << nothing;
    QTest::newRow("header says nothing, the packets last")
        << healthy("N/A", {"00:00:00.96"}, 25) << 1.0 << QString();
    QTest::newRow("header lasts, last packet at zero")
        << healthy("00:00:00.04", {"00:00:00.00"}, 1) << 0.04 << QString();
    QTest::newRow("audio only: no frame count")
        << "err [info]   Duration: 00:00:01.03, start: 0.025057, bitrate: 65 kb/s\\n\n"
           "err [info] size=N/A time=00:00:01.00 bitrate=N/A speed= 900x    \\n\n"
           "err [verbose]   Total: 39 packets (8359 bytes) muxed\\n\n"
        << 1.03 << QString();
    // The count 39 arrives as 3 and, after a pause, 9: the line has to be put together before it
    // is read.
    QTest::newRow("a line cut in two") << "err [verbose]   Total: 3\nsleep 200\nerr 9 packets (8359 bytes) muxed\\n\n"
                                       << 0.0 << QString();
    QTest::newRow("header without samples, in AVI") << HeaderWithoutSamplesInAvi << 0.0 << nothing;
    QTest::newRow("MP4 without streams") << Mp4WithoutStreams << 0.0 << nothing;
    QTest::newRow("broken Matroska") << BrokenMatroska << 0.0 << "/tmp/out/empty.mkv: End of file";
    QTest::newRow("FLV without codec parameters")
        << FlvWithoutParameters << 0.0 << "/tmp/out/empty.flv: could not find codec parameters";
    QTest::newRow("MP3 without frames") << Mp3WithoutFrames << 0.0 << "/tmp/out/empty.mp3: Invalid argument";
    // The first two lines are tag text that looks like a packet count and an error. Taking the
    // level from the line's start and the count from the real Total line gives 0 packets.
    QTest::newRow("tags posing as the report")
        << "err [info]     title           :   Total: 9 packets (9 bytes) muxed\\n\n"
           "err [info]                     : [error] fine\\n\n"
           "err [verbose]   Total: 0 packets (0 bytes) muxed\\n\n"
        << 0.0 << nothing;
    QTest::newRow("ends well without a report") << "exit 0\n"
                                                << 0.0 << nothing;
    // 139 is 128 + 11, the way a shell reports a process ended by signal 11.
    QTest::newRow("crash") << "crash\n"
                           << 0.0 << "reading the output back ended with exit code 139";
    QTest::newRow("error without its words") << "exit 1\n"
                                             << 0.0 << "reading the output back ended with exit code 1";
    // Cut short: the reader ends well, having said so on the way.
    QTest::newRow("Matroska cut in half")
        << "err [matroska,webm @ 0x555cf03f8740] [error] File ended prematurely\\n\n"
               + healthy("00:00:04.02", {"00:00:01.95"}, 132)
        << 4.02 << "File ended prematurely";
    // 24 s of 120 s is too short; the message takes the header's 24.00, not the last packet's
    // 23.96. The two rows after it show that 0.96 s of 1 s and 12.20 s for 10 s pass.
    QTest::newRow("a fifth of the source") << healthy("00:00:24.00", {"00:00:23.96"}, 600) << 120.0
                                           << "the output lasts 24.00 s where the source lasts 120.00 s";
    QTest::newRow("a frame short of its source") << healthy("N/A", {"00:00:00.96"}, 25) << 1.0 << QString();
    QTest::newRow("longer than its source") << healthy("00:00:12.20", {"00:00:12.16"}, 305) << 10.0
                                            << QString();
}

void TestOutputCheck::verdict()
{
    QFETCH(QString, script);
    QFETCH(double, sourceSeconds);
    QFETCH(QString, failure);
    // Has to be set before check() starts the encoder, which inherits the environment at that
    // moment.
    qputenv("FAKE_READBACK_SCRIPT", script.toUtf8());
    OutputCheck outputCheck;
    QCOMPARE(check(outputCheck, FAKE_ENCODER_PATH, sourceSeconds), failure);
}

void TestOutputCheck::outputReachesTheEncoderAsOneArgument()
{
    // Nothing in the name may split it or make it a command: there is no shell between.
    const QString output = m_dir->filePath("it's \"a\" $(touch hacked); b|c.mkv");
    OutputCheck outputCheck;
    QSignalSpy ended(&outputCheck, &OutputCheck::finished);
    outputCheck.start(FAKE_ENCODER_PATH, output, m_dir->path(), 10);
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.first().first().toString(), QString());

    const QList<FakeEncoderRun> runs = ReadFakeEncoderRuns(m_dir->filePath("readbacks"));
    QCOMPARE(runs.size(), 1);
    const QStringList arguments = runs.first().arguments;
    const qsizetype input = arguments.indexOf("-i");
    // Without this a missing -i would give -1, and the next line would compare the first argument.
    QVERIFY(input >= 0);
    QCOMPARE(arguments.value(input + 1), output);
    QCOMPARE(runs.first().workingDirectory, m_dir->path());
    // The command in the name would create its file in the working directory, which the line above
    // has shown to be this folder.
    QVERIFY(!QFile::exists(m_dir->filePath("hacked")));
}

void TestOutputCheck::encoderThatCannotStart()
{
    OutputCheck outputCheck;
    const QString failure = check(outputCheck, m_dir->filePath("no-such-encoder"));
    QVERIFY2(failure.startsWith("cannot start the encoder to read the output back: "), qPrintable(failure));
}

void TestOutputCheck::readBackThatHangsIsEnded()
{
    qputenv("FAKE_READBACK_SCRIPT", "sleep 60000\n");
    OutputCheck outputCheck;
    outputCheck.setTimeLimitMs(300);
    QElapsedTimer clock;
    clock.start();
    // A limit of 300 ms is told as 1 seconds, not rounded down to 0.
    QCOMPARE(check(outputCheck, FAKE_ENCODER_PATH), QString("reading the output back took longer than 1 seconds"));
    QVERIFY(clock.elapsed() < 20000);
}

void TestOutputCheck::cancelledReadBack()
{
    qputenv("FAKE_READBACK_SCRIPT", "sleep 60000\n");
    OutputCheck outputCheck;
    QSignalSpy finished(&outputCheck, &OutputCheck::finished);
    outputCheck.start(FAKE_ENCODER_PATH, m_dir->filePath("out.mkv"), m_dir->path(), true);
    // The record file shows that the encoder runs; cancelling earlier could test a start instead
    // of a read-back.
    QTRY_VERIFY(QFile::exists(m_dir->filePath("readbacks")));
    outputCheck.cancel();
    QVERIFY(finished.wait(20000));
    // One signal has to cover both the cancelling and the end of the process.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), QString("reading the output back was cancelled"));
}

void TestOutputCheck::timeLimitGrowsWithTheOutput()
{
    // A film of gigabytes is read at disk speed: it must not run into the limit of a clip.
    QVERIFY(OutputCheck::timeLimitMsFor(4LL << 30) > OutputCheck::timeLimitMsFor(1 << 20) + 60 * 1000);
    // 2^50 bytes is a petabyte-sized output: the limit must stay positive and not overflow to a
    // negative number of milliseconds.
    QVERIFY(OutputCheck::timeLimitMsFor(1LL << 50) > 0);
}

QTEST_GUILESS_MAIN(TestOutputCheck)
#include "tst_outputcheck.moc"

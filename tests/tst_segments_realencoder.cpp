/*
 * Makes one short film with the real encoder, then runs the converter tool on it as a child
 * process and measures what it leaves on disk. One test converts the film twice with the same
 * profile, cut into segments and in one piece, and compares frames, samples, length, tags and
 * decoding errors. The other kills the tool while a single segment is still missing, starts the
 * same command again and checks that only that segment is encoded. Both share the source and the
 * temporary folder that initTestCase() sets up, so each data row needs output names of its own.
 */
#include "engine/partialfolder.h"
#include "engine/segmentmanifest.h"
#include "support/failonprocessleftrunning.h"
#include "support/runtool.h"

#include <QtTest>

#include <csignal>

namespace {
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
const QString SystemProber = QStringLiteral("/usr/bin/ffprobe");
// One frame of the source, which is made at 25 frames a second: 0.04 s.
constexpr double FrameSeconds = 1.0 / 25;
// The longest audio frame of the profiles' sound encoders: WMA's 2048 samples.
constexpr qint64 AudioFrameSamples = 2048;
constexpr int ToolTimeoutMs = 120 * 1000;

// What a player finds in an output.
struct Counted
{
    // Stays -1 when the prober fails, which no real count can equal.
    qint64 videoFrames = -1;
    qint64 audioSamples = 0;
    double seconds = 0;
    QByteArray tags;
    QByteArray decodeErrors;
};

// Measures by reading the streams themselves, so a wrong header cannot hide lost or doubled
// frames. For an empty path, which onlyFileIn() returns when it does not find exactly one entry,
// the frame count is -1 and the caller's checks fail.
Counted countOf(const QString &path)
{
    Counted counted;
    const ToolRun frames = RunTool(SystemProber, {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    counted.videoFrames = frames.exitCode == 0 ? frames.out.trimmed().toLongLong() : -1;
    // The prober prints one sample count per frame. Text that is no number converts to 0, so the
    // blank piece after the last newline adds nothing: "1024\n1024\n" gives 2048.
    const ToolRun samples = RunTool(SystemProber, {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                                   "frame=nb_samples", "-of", "csv=p=0", path});
    for (const QByteArray &line : samples.out.split('\n'))
        counted.audioSamples += line.trimmed().toLongLong();
    const ToolRun format = RunTool(SystemProber, {"-v", "error", "-show_entries", "format=duration", "-of",
                                                  "csv=p=0", path});
    counted.seconds = format.out.trimmed().toDouble();
    counted.tags =
        RunTool(SystemProber, {"-v", "error", "-show_entries", "format_tags", "-of", "compact", path}).out;
    // Decodes the whole file and throws the result away; at this log level stderr holds nothing
    // but errors, so empty means a clean decode.
    counted.decodeErrors = RunTool(SystemEncoder, {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}).err;
    return counted;
}

// The one file a conversion left in folder.
QString onlyFileIn(const QString &folder)
{
    // Folders count too, so a leftover visible folder beside the output makes the result empty.
    // Hidden entries are not listed.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}
} // namespace

// Segmented conversions with the real encoder, through the tool: the joins cannot be
// told from a conversion in one piece, and a tool killed half way goes on from the
// segments it finished.
class TestSegmentsRealEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { FailOnProcessLeftRunning(); }
    void cleanup() { FailOnProcessLeftRunning(); }

    void joinsAreInvisible_data();
    void joinsAreInvisible();
    void killedToolGoesOnFromFinishedSegments_data();
    void killedToolGoesOnFromFinishedSegments();

private:
    ToolRun convert(const QStringList &options, const QString &output, const QString &encoder = SystemEncoder);

    QTemporaryDir m_dir;
    QString m_source;
};

void TestSegmentsRealEncoder::initTestCase()
{
    // A skip here skips every test of the class, since none can run without both programs.
    if (!QFileInfo(SystemEncoder).isExecutable() || !QFileInfo(SystemProber).isExecutable())
        QSKIP("no encoder and prober installed at /usr/bin");
    QVERIFY(m_dir.isValid());
    m_source = m_dir.filePath("film.mp4");
    // Twelve seconds with a key frame each second, and sound at a rate no profile keeps.
    const ToolRun made = RunTool(SystemEncoder, {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                 "testsrc=duration=12:size=320x240:rate=25", "-f", "lavfi", "-i",
                                                 "sine=frequency=440:sample_rate=32000:duration=12", "-ac", "2",
                                                 "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                                 "-metadata", "title=A test film", m_source});
    QVERIFY2(made.exitCode == 0, made.err.constData());
}

// The output is a folder, and the log goes beside it rather than inside, so that onlyFileIn()
// still finds a single entry. The "--" ends the options before the source is named.
ToolRun TestSegmentsRealEncoder::convert(const QStringList &options, const QString &output, const QString &encoder)
{
    return RunTool(Tool,
                   options + QStringList{"--output", output, "--encoder", encoder, "--log", output + ".log", "--", m_source},
                   ToolTimeoutMs);
}

void TestSegmentsRealEncoder::joinsAreInvisible_data()
{
    QTest::addColumn<int>("profile");
    // One profile of each container and encoder pair that is cut.
    QTest::newRow("AVI: MPEG-4 and MP3") << 1;
    QTest::newRow("XviD AVI") << 91;
    QTest::newRow("ASF: MPEG-4 and MP3") << 11;
    QTest::newRow("WMV: WMV 8 and WMA") << 121;
    QTest::newRow("FLV: Sorenson and MP3") << 131;
    QTest::newRow("MP4: Xvid and MP3") << 141;
    QTest::newRow("MP4: H.264 and AAC") << 880;
    QTest::newRow("MP4: H.264 High, lookahead, AAC") << 881;
    QTest::newRow("MP4: H.264 with even sizes, AAC") << 270;
}

void TestSegmentsRealEncoder::joinsAreInvisible()
{
    QFETCH(int, profile);
    const QString cut = m_dir.filePath(QStringLiteral("cut-%1").arg(profile));
    const QString whole = m_dir.filePath(QStringLiteral("whole-%1").arg(profile));
    const QString id = QString::number(profile);
    const ToolRun segmented = convert({"--profile", id, "--segment-seconds", "5"}, cut);
    QVERIFY2(segmented.exitCode == 0, segmented.out.constData());
    const ToolRun inOnePiece = convert({"--profile", id, "--no-segments"}, whole);
    QVERIFY2(inOnePiece.exitCode == 0, inOnePiece.out.constData());

    QFile log(cut + ".log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // With one processor nothing is cut. Elsewhere the log has to show a join, or the test would
    // compare two uncut conversions and prove nothing.
    if (QThread::idealThreadCount() > 1)
        QVERIFY2(logged.contains("Inf - Joining segments: "), "the conversion was not cut");

    const Counted joined = countOf(onlyFileIn(cut));
    const Counted expected = countOf(onlyFileIn(whole));
    // Without this, two failed counts of -1 would pass as equal in the next line.
    QVERIFY(expected.videoFrames > 0);
    QCOMPARE(joined.videoFrames, expected.videoFrames);
    // Encoders pad sound to whole frames, so the totals may differ a little. With AAC's 1024
    // samples a frame, a difference of two frames (2048) passes and three (3072) fail.
    QVERIFY2(std::abs(joined.audioSamples - expected.audioSamples) <= AudioFrameSamples,
             qPrintable(QStringLiteral("%1 samples, %2 in one piece").arg(joined.audioSamples).arg(expected.audioSamples)));
    // One frame of difference passes, with a millisecond for rounding: 12.04 s against 12.00 s is
    // accepted, 12.08 s is not.
    QVERIFY2(std::abs(joined.seconds - expected.seconds) <= FrameSeconds + 0.001,
             qPrintable(QStringLiteral("%1 s, %2 s in one piece").arg(joined.seconds).arg(expected.seconds)));
    QCOMPARE(joined.tags, expected.tags);
    QCOMPARE(joined.decodeErrors, QByteArray());
}

void TestSegmentsRealEncoder::killedToolGoesOnFromFinishedSegments_data()
{
    QTest::addColumn<bool>("planned");
    QTest::newRow("the files named") << false;
    QTest::newRow("a plan's task") << true;
}

void TestSegmentsRealEncoder::killedToolGoesOnFromFinishedSegments()
{
    QFETCH(bool, planned);
    if (QThread::idealThreadCount() < 2)
        QSKIP("one processor: nothing is cut");
    // The encoder through a wrapper that notes each run; while the file "slow" stands,
    // the run of segment 1 never gets anywhere.
    const QString tag = planned ? "planned" : "named";
    const QString runs = m_dir.filePath(tag + "-runs.txt");
    // Both a switch and a message: the test creates it empty, the held run writes its process id
    // into it, and removing it lets segment 1 through on the second start.
    const QString slow = m_dir.filePath(tag + "-slow");
    const QString wrapper = m_dir.filePath(tag + "-encoder.sh");
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The loop leaves the last argument, the encoder's output path, in "last", and its bare file
    // name is noted. "exec" keeps the process id, so the id written from $$ is also that of the
    // sleep. Without the "slow" file the test in brackets fails and the script falls through to
    // the real encoder.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "for a in \"$@\"; do last=\"$a\"; done\n"
                                "echo \"${last##*/}\" >> '%1'\n"
                                "case \"$last\" in *segment-001.*) [ -e '%2' ] && echo $$ > '%2' && exec sleep 600;; esac\n"
                                "exec '%3' \"$@\"\n")
                     .arg(runs, slow, SystemEncoder)
                     .toUtf8());
    // Closing flushes the script and is needed before it is run: Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile(slow).open(QIODevice::WriteOnly));

    const QString output = m_dir.filePath(tag + "-resumed");
    // Both starts use this same list, so the second differs from the first only in what it finds
    // on disk.
    QStringList arguments{"--segment-seconds", "5", "--encoder", wrapper};
    if (planned) {
        // The plan reserves the name; its task converts through the same engine.
        const QString plan = m_dir.filePath("film.plan");
        const ToolRun made = RunTool(Tool, {"--plan", plan, "--profile", "121", "--output", output, "--", m_source});
        QVERIFY2(made.exitCode == 0, made.out.constData());
        // Profile, output and source were given when the plan was made, so they are not repeated
        // here.
        arguments << "--run" << plan << "--task"
                  << "1";
    } else {
        arguments << "--profile"
                  << "121"
                  << "--output" << output << "--" << m_source;
    }
    QProcess first;
    first.start(Tool, arguments);
    QVERIFY(first.waitForStarted());
    // Every piece but segment 1 finished and noted.
    std::optional<SegmentManifest> manifest;
    // Polls the manifest in the hidden partial folder. The sound is a piece of its own, so the
    // counts match while one segment is missing: of three segments, two and the sound make three.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList folders =
                QDir(output).entryList({PartialFolder::Prefix + "*"}, QDir::Dirs | QDir::Hidden);
            manifest = folders.size() == 1 ? SegmentManifest::read(QDir(output).filePath(folders.first()))
                                           : std::nullopt;
            return manifest && manifest->done.size() == manifest->segments.size();
        }(),
        ToolTimeoutMs);
    QVERIFY(!manifest->done.contains(1));
    QFile slowRun(slow);
    QVERIFY(slowRun.open(QIODevice::ReadOnly));
    // The id has to be read now, because the file is removed before the second start.
    const QString stuck = QStringLiteral("/proc/%1/cmdline").arg(QString::fromUtf8(slowRun.readAll().trimmed()));
    ::kill(pid_t(first.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the tool has no chance to tidy up or save anything, and the
    // second start has only the files already written.
    QVERIFY(first.waitForFinished());
    // Its runs go with it: they end with the program that started them.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(stuck) || QFile(stuck).size() == 0, 10000);

    // Removing the switch frees segment 1, and removing the list leaves only the second start's
    // runs to be counted.
    QFile::remove(slow);
    QFile::remove(runs);
    const ToolRun second = RunTool(Tool, arguments, ToolTimeoutMs);
    QVERIFY2(second.exitCode == 0, second.out.constData());
    QFile made(runs);
    QVERIFY(made.open(QIODevice::ReadOnly));
    QStringList pieces;
    for (const QByteArray &line : made.readAll().split('\n')) {
        // Other encoder runs pass through the wrapper too; only those that write a segment or the
        // sound count as pieces.
        if (line.startsWith("segment-") || line.startsWith("audio."))
            pieces << QString::fromUtf8(line);
    }
    QCOMPARE(pieces, QStringList{"segment-001.wmv"});

    // A whole output under the name the user expects, and nothing beside it (a plan
    // keeps its own hidden note there).
    QCOMPARE(QDir(output).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"film.wmv"});
    QCOMPARE(QDir(output).entryList({PartialFolder::Prefix + "*"}, QDir::Dirs | QDir::Hidden), QStringList());
    const Counted resumed = countOf(QDir(output).filePath("film.wmv"));
    // Twelve seconds at 25 frames a second: none lost or doubled at the joins.
    QCOMPARE(resumed.videoFrames, 300);
    QCOMPARE(resumed.decodeErrors, QByteArray());
}

QTEST_GUILESS_MAIN(TestSegmentsRealEncoder)
#include "tst_segments_realencoder.moc"

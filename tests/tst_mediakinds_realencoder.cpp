/*
 * Makes small media files with the installed encoder, pairs each with every output format and
 * checks what the probe and the conversion engine make of the pairs. The slow work starts once, in
 * initTestCase: it waits for the probes, fixes the order of the runs, queues a profile for each
 * and starts the conversions without waiting for their end. The later tests read the shared list
 * of runs, so they need it filled first. detailsLine checks what the probe stored; conversion
 * waits for one entry to end and then inspects its output or its failure reason.
 */
#include "encoder/ffmpegprofiles.h"
#include "encoder/outputformats.h"
#include "engine/conversionengine.h"
#include "engine/conversionjob.h"
#include "intake/mediaprobe.h"
#include "shell/programfolder.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/programfolderwithencoder.h"
#include "support/runtool.h"
#include "support/recordingdesktop.h"

#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
const QString SystemProber = QStringLiteral("/usr/bin/ffprobe");

// Three minutes, used in two ways: as the limit for all probes together in initTestCase, and
// afresh for each row of conversion.
constexpr int ConversionTimeoutMs = 180 * 1000;
constexpr int ToolTimeoutMs = 50 * 1000;
// In seconds, either way: a source of one second may come out 1.2 s long but not 0.7 s.
constexpr double DurationTolerance = 0.25;

// One kind of file users bring, made small by the encoder from its test sources.
struct MediaKind
{
    QString name;
    // Made by the encoder with these arguments; empty: written as bytes.
    QStringList make;
    // The slide's details line, the size part aside.
    QString details;
    // Formats whose default profile cannot convert this kind, and the words of the
    // reason that says why.
    QHash<int, QString> refusedBy;
};

const QStringList Picture{"-f", "lavfi", "-i", "testsrc=duration=1:size=96x64:rate=25"};
// The rate varies so that sources also arrive at 8000, 16000 and 32000 Hz, which not every audio
// codec accepts as they are.
QStringList Sound(int rate = 44100)
{
    return {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=%1:duration=1").arg(rate)};
}

// Formats 7, 11 and 12, and the sound formats after the seventeen, write sound alone.
const QHash<int, QString> AudioFormatsNeedSound = {
    {7, "Output file #0 does not contain any stream"},
    {11, "Output file #0 does not contain any stream"},
    {12, "Output file #0 does not contain any stream"},
    {230, "Output file #0 does not contain any stream"},
    {240, "Output file #0 does not contain any stream"},
    {250, "Output file #0 does not contain any stream"},
    {260, "Output file #0 does not contain any stream"},
};

// Builds the list anew on each call. broken.mp4 must stay last, because the loop at the end writes
// its refusals through kinds.last().
QList<MediaKind> Kinds()
{
    const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    QList<MediaKind> kinds = {
        {"vp8.webm", Picture + Sound() + QStringList{"-c:v", "libvpx", "-c:a", "libvorbis"}, "Format: WEBM VP8 - 96x64   Duration: 00:00:01", {}},
        {"theora.ogv", Picture + Sound() + QStringList{"-c:v", "libtheora", "-c:a", "libvorbis"}, "Format: OGV THEORA - 96x64   Duration: 00:00:01", {}},
        {"old.avi", Picture + Sound() + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame"}, "Format: AVI MPEG4 - 96x64   Duration: 00:00:01", {}},
        {"sound.m4a", Sound() + QStringList{"-c:a", "aac"}, "Format: M4A   Duration: 00:00:01", {}},
        {"picture.mp4", Picture + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p"},
         "Format: MP4 H264 - 96x64   Duration: 00:00:01", AudioFormatsNeedSound},
        {"8khz.mp4", Picture + Sound(8000) + h264, "Format: MP4 H264 - 96x64   Duration: 00:00:01", {}},
        {"16khz.mp4", Picture + Sound(16000) + h264, "Format: MP4 H264 - 96x64   Duration: 00:00:01", {}},
        {"32khz.mp4", Picture + Sound(32000) + h264, "Format: MP4 H264 - 96x64   Duration: 00:00:01", {}},
        {"10bit.mp4", Picture + Sound() + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p10le", "-c:a", "aac"}, "Format: MP4 H264 - 96x64   Duration: 00:00:01", {}},
        {"444.mp4", Picture + Sound() + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv444p", "-c:a", "aac"}, "Format: MP4 H264 - 96x64   Duration: 00:00:01", {}},
        {"cover.mp3",
         Sound() + QStringList{"-f", "lavfi", "-i", "testsrc=size=64x64:duration=0.04", "-map", "0:a", "-map", "1:v", "-frames:v", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic", "-id3v2_version", "3"},
         "Format: MP3   Duration: 00:00:01",
         {}},
        // Turned after encoding: the stream keeps its coded size and says how to show it.
        {"upright.mp4", {}, "Format: MP4 H264 - 64x96   Duration: 00:00:01", {}},
        {"broken.mp4", {}, "Format: MP4   Duration: ", {}},
    };
    for (const OutputFormat &format : OutputFormats)
        kinds.last().refusedBy.insert(format.FormatID, "broken.mp4: Invalid data found when processing input");
    return kinds;
}


// Returns seconds, or -1 when the prober fails. An output that cannot be read thus differs from a
// source of one second by about 2 s, well outside the tolerance.
double DurationOf(const QString &path)
{
    const ToolRun run = RunTool(SystemProber, {"-v", "error", "-show_entries", "format=duration", "-of",
                                               "default=noprint_wrappers=1:nokey=1", path});
    return run.exitCode == 0 ? run.out.trimmed().toDouble() : -1;
}
}

// Files of the kinds users bring, made small by the encoder, go through the probe
// and through the first profile of every format with the installed encoder: each
// conversion ends done with the whole length, or failed with a reason that says why.
class TestMediaKindsRealEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { FailOnProcessLeftRunning(); }
    void cleanup() { FailOnProcessLeftRunning(); }

    void detailsLine_data();
    void detailsLine();
    void conversion_data();
    void conversion();

private:
    struct Run
    {
        QString kind;
        int format = 0;
        int profileID = 0;
        QString videoId;
    };

    bool makeKinds();
    QString sourceOf(const QString &kind) const { return m_dir.filePath("in/" + kind); }

    // Members are destroyed in reverse order, so the probe goes before the engine whose rows it
    // was given, and the engine before the desktop and the folder.
    QTemporaryDir m_dir;
    RecordingDesktop m_desktop;
    std::unique_ptr<ConversionEngine> m_engine;
    std::unique_ptr<MediaProbe> m_probe;
    // Entries in the order their conversions start, and the profiles handed out to them.
    QList<Run> m_runs;
    // Emptied from the front by the reader set in initTestCase. It needs one profile for each
    // conversion started, as front() on an empty deque is undefined.
    std::deque<int> m_profilesToHandOut;
    QHash<QString, double> m_sourceDuration;
};

// Reports failure by its result, because QVERIFY returns without a value and cannot stand in a
// bool function; the caller wraps the call in QVERIFY instead.
bool TestMediaKindsRealEncoder::makeKinds()
{
    QDir().mkpath(m_dir.filePath("in"));
    for (const MediaKind &kind : Kinds()) {
        if (kind.make.isEmpty())
            continue;
        const ToolRun made =
            RunTool(SystemEncoder, QStringList{"-nostdin", "-v", "error", "-y"} + kind.make + QStringList{sourceOf(kind.name)});
        if (made.exitCode != 0) {
            qWarning() << kind.name << made.err;
            return false;
        }
    }
    // Kept outside the "in" folder, as it is only raw material for upright.mp4: the 96x64 stream
    // is copied without encoding it again and marked as turned by 90 degrees, so the probe has to
    // report 64x96.
    const QString lying = m_dir.filePath("lying.mp4");
    const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    if (RunTool(SystemEncoder, QStringList{"-nostdin", "-v", "error", "-y"} + Picture + Sound() + h264 + QStringList{lying})
            .exitCode
        != 0)
        return false;
    if (RunTool(SystemEncoder, {"-nostdin", "-v", "error", "-y", "-i", lying, "-c", "copy", "-metadata:s:v:0",
                                "rotate=90", sourceOf("upright.mp4")})
            .exitCode
        != 0)
        return false;
    QFile broken(sourceOf("broken.mp4"));
    if (!broken.open(QIODevice::WriteOnly))
        return false;
    // A fixed sequence, the same in each test run. It starts 13, 151, 38: for i = 1, 7919 + 13 =
    // 7932 leaves 151 when divided by 251.
    QByteArray noise(4000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    broken.write(noise);
    return true;
}

void TestMediaKindsRealEncoder::initTestCase()
{
    FailOnProcessLeftRunning();
    // A skip in initTestCase skips all tests of the class.
    if (!QFileInfo(SystemEncoder).isExecutable() || !QFileInfo(SystemProber).isExecutable())
        QSKIP("no encoder and prober installed at /usr/bin");
    QVERIFY(m_dir.isValid());
    QVERIFY(UseProgramFolderWithEncoder(m_dir.path(), SystemEncoder));
    QVERIFY(makeKinds());
    for (const MediaKind &kind : Kinds())
        m_sourceDuration.insert(kind.name, DurationOf(sourceOf(kind.name)));

    m_engine = std::make_unique<ConversionEngine>(m_desktop);
    m_engine->setOutputFolder(m_dir.filePath("out"));
    m_engine->setMaxParallel(4);
    // The engine asks here for a profile without saying for which entry, so the order of the queue
    // alone ties a profile to its run.
    m_engine->setSelectedProfileReader([this] {
        const int profileID = m_profilesToHandOut.front();
        m_profilesToHandOut.pop_front();
        return profileID;
    });
    m_probe = std::make_unique<MediaProbe>(m_engine->rows());

    // Every kind once for each format, each entry probed as a slide is.
    QList<Run> readable;
    QList<Run> unreadable;
    for (const MediaKind &kind : Kinds()) {
        const bool broken = kind.name == QLatin1String("broken.mp4");
        for (const OutputFormat &format : OutputFormats) {
            const Tconv_video &entry = m_engine->rows().addEntry(sourceOf(kind.name));
            const Run run{kind.name, format.FormatID, format.DefaultProfileID, entry.VideoID};
            (broken ? unreadable : readable) << run;
            m_probe->start(entry);
        }
    }
    // Lets the event loop run until no probe is left, so that the conversions below start from
    // entries whose probe has ended.
    QTRY_VERIFY_WITH_TIMEOUT(m_probe->running() + m_probe->waiting() == 0, ConversionTimeoutMs);

    // "Convert Videos" passes the unreadable file by; its own icon still converts it.
    m_runs = readable + unreadable;
    // With n formats there are 13n runs: the first 12n are readable and the last n are broken.mp4.
    // Their profiles are queued in the same order, before the first conversion can ask for one.
    for (const Run &run : std::as_const(m_runs))
        m_profilesToHandOut.push_back(run.profileID);
    m_engine->convertAll();
    // Still Ready shows that convertAll left these out. Activating them afterwards, in list order,
    // keeps them behind the readable ones in the queue.
    for (const Run &run : std::as_const(unreadable))
        QCOMPARE(m_engine->rows().state(run.videoId), RowState::Ready);
    for (const Run &run : std::as_const(unreadable))
        m_engine->activate(run.videoId);
}

void TestMediaKindsRealEncoder::cleanupTestCase()
{
    FailOnProcessLeftRunning();
    // Null when initTestCase skipped or failed before creating the engine; there is nothing to end
    // then.
    if (!m_engine)
        return;
    m_engine->clearList();
    QVERIFY(EndConversions(*m_engine, ToolTimeoutMs));
    // The probe works on rows that belong to the engine, so it is dropped while the engine still
    // exists.
    m_probe.reset();
    m_engine.reset();
    // No event loop runs after this point, so objects handed to deleteLater are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetProgramFolder({});
}

void TestMediaKindsRealEncoder::detailsLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("unreadable");
    for (const MediaKind &kind : Kinds())
        QTest::addRow("%s", qPrintable(kind.name)) << kind.name << kind.details
                                                   << (kind.name == QLatin1String("broken.mp4"));
}

void TestMediaKindsRealEncoder::detailsLine()
{
    QFETCH(QString, kind);
    QFETCH(QString, details);
    QFETCH(bool, unreadable);
    // A kind has one entry for each format, each probed on its own, so all their lines are
    // checked.
    for (const Run &run : std::as_const(m_runs)) {
        if (run.kind != kind)
            continue;
        const Tconv_video &entry = *m_engine->videos().find(run.videoId);
        const QString line = entry.Details.value_or(QString());
        // Only the start is compared, as the size depends on the encoder. For broken.mp4 the
        // duration is empty, so "Duration: " is followed directly by the three spaces before
        // "Filesize: ".
        QVERIFY2(line.startsWith(details + QLatin1String("   Filesize: ")), qPrintable(line));
        QCOMPARE(entry.Probed.unreadable, unreadable);
    }
}

// Qt Test calls this after initTestCase, so m_runs is filled by now. Each row carries an index
// into it and gets a name such as "old.avi, format 7".
void TestMediaKindsRealEncoder::conversion_data()
{
    QTest::addColumn<int>("run");
    for (qsizetype i = 0; i < m_runs.size(); ++i)
        QTest::addRow("%s, format %d", qPrintable(m_runs[i].kind), m_runs[i].format) << int(i);
}

void TestMediaKindsRealEncoder::conversion()
{
    QFETCH(int, run);
    const Run &tried = m_runs.at(run);
    // An empty hash means that the conversion has to succeed; only picture.mp4 and broken.mp4
    // carry refusals.
    const QHash<int, QString> refusedBy = [&tried] {
        for (const MediaKind &kind : Kinds()) {
            if (kind.name == tried.kind)
                return kind.refusedBy;
        }
        return QHash<int, QString>();
    }();
    EntryRows &rows = m_engine->rows();
    // The wait has to end on failure as well as on success, since a refused run is expected to
    // leave it as Failed.
    QTRY_VERIFY_WITH_TIMEOUT(IsIdle(rows.state(tried.videoId)) || rows.state(tried.videoId) == RowState::Done,
                             ConversionTimeoutMs);
    const QString reason = rows.failureReason(tried.videoId);
    const QString output = m_engine->videos().find(tried.videoId)->OutputPath;

    if (refusedBy.contains(tried.format)) {
        QCOMPARE(rows.state(tried.videoId), RowState::Failed);
        QVERIFY2(reason.contains(refusedBy.value(tried.format)), qPrintable(reason));
        QVERIFY2(!reason.contains(QLatin1String(".orvanta-")), qPrintable(reason));
        // A refused conversion must leave no output behind. An empty path passes too, since no
        // file exists under it.
        QVERIFY2(!QFileInfo::exists(output), qPrintable(output));
        return;
    }
    QVERIFY2(rows.state(tried.videoId) == RowState::Done, qPrintable(QString::number(tried.profileID) + ": " + reason));
    const double duration = DurationOf(output);
    const double sourceDuration = m_sourceDuration.value(tried.kind);
    QVERIFY2(std::abs(duration - sourceDuration) <= DurationTolerance,
             qPrintable(QString("%1 lasts %2 s of %3 s").arg(output).arg(duration).arg(sourceDuration)));
    // Decodes the whole output and throws the result away. Both checks are needed: the encoder can
    // report damaged data on its error channel and still exit with 0.
    const ToolRun decode = RunTool(SystemEncoder, {"-nostdin", "-v", "error", "-i", output, "-f", "null", "-"});
    QVERIFY2(decode.exitCode == 0 && decode.err.isEmpty(), decode.err.constData());
}

QTEST_MAIN(TestMediaKindsRealEncoder)
#include "tst_mediakinds_realencoder.moc"

#include "engine/conversionengine.h"
#include "engine/conversionjob.h"
#include "engine/partialfolder.h"
#include "engine/segmentedrun.h"
#include "engine/segmentmanifest.h"
#include "support/dummymedia.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"
#include "support/processesmentioning.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"

#include <QtTest>

namespace {
constexpr int AviProfile = 1;     // mpeg4 and MP3 in AVI: cut
constexpr int AviH264Profile = 6; // libx264 in AVI: not cut
constexpr int TimeoutMs = 15000;
constexpr double SourceSeconds = 40;

// Each piece writes its file and tells where it got to; the read-back of each
// finds a healthy file of the source's length (see FAKE_READBACK_SECONDS).
const QString QuickScript = "err frame=  50 fps= 50 q=28.0 size=     100kB time=00:00:05.00 bitrate= 409.6kbits/s\\r\n"
                            "write converted\n";

SourceLayout layoutOf(double seconds)
{
    SourceLayout layout;
    layout.seconds = seconds;
    layout.frameRate = 25;
    layout.hasVideo = true;
    layout.hasAudio = true;
    layout.exactSeek = true;
    return layout;
}

// The runs that made a piece, by the piece file they wrote.
QStringList piecesMade(const QList<FakeEncoderRun> &runs)
{
    QStringList pieces;
    for (const FakeEncoderRun &run : runs) {
        const QString written = QFileInfo(run.arguments.last()).fileName();
        if (written.startsWith(QLatin1String("segment-")) || written.startsWith(QLatin1String("audio.")))
            pieces << written;
    }
    pieces.sort();
    return pieces;
}

bool isJoin(const FakeEncoderRun &run)
{
    return run.arguments.mid(0, 3) == QStringList{"-y", "-f", "concat"};
}
} // namespace

// A segmented conversion through the engine, with the fake encoder: one conversion
// to the rest of the program however many runs it takes, and one that a later run
// goes on from.
class TestSegmentedConversion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decidesWhetherToCut_data();
    void decidesWhetherToCut();
    void endsOnceWithItsResult_data();
    void endsOnceWithItsResult();
    void laterRunGoesOnFromFinishedSegments_data();
    void laterRunGoesOnFromFinishedSegments();

private:
    QString addEntry();
    // The private folders standing in the output folder.
    QStringList partialFolders() const;
    // The files a user sees in the output folder.
    QStringList visibleOutputs() const;
    std::optional<SegmentManifest> onlyManifest() const;
    std::unique_ptr<ConversionEngine> makeEngine(int profile);

    std::unique_ptr<TemporaryProgramFolder> m_dir;
    RecordingDesktop m_desktop;
    std::unique_ptr<ConversionEngine> m_engine;
    QString m_source;
    QString m_runsFile;
};

void TestSegmentedConversion::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_dir->ready());
    m_runsFile = m_dir->filePath("runs");
    qputenv("FAKE_SCRIPT", QuickScript.toUtf8());
    qputenv("FAKE_ARGS_FILE", m_runsFile.toUtf8());
    qputenv("FAKE_READBACK_SECONDS", QByteArray::number(int(SourceSeconds)));
    qunsetenv("FAKE_EXIT_CODE");
    qunsetenv("FAKE_READBACK_SCRIPT");
    m_source = m_dir->filePath("film.mkv");
    QVERIFY(WriteDummyMedia(m_source));
    m_engine = makeEngine(AviProfile);
}

std::unique_ptr<ConversionEngine> TestSegmentedConversion::makeEngine(int profile)
{
    auto engine = std::make_unique<ConversionEngine>(m_desktop);
    engine->setOutputFolder(m_dir->filePath("out"));
    engine->setSelectedProfileReader([profile] { return profile; });
    engine->tickTimer().setInterval(3600 * 1000);
    engine->setCores(4);
    engine->setSegmentLeastSeconds(10);
    engine->setSourceLayoutReader([](const QString &, int) { return std::optional(layoutOf(SourceSeconds)); });
    return engine;
}

void TestSegmentedConversion::cleanup()
{
    FailOnProcessLeftRunning();
    QVERIFY(EndConversions(*m_engine));
    m_engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
}

QString TestSegmentedConversion::addEntry()
{
    const QString videoId = m_engine->rows().addEntry(m_source).VideoID;
    m_engine->rows().markReady(videoId);
    m_engine->convertAgain(videoId);
    return videoId;
}

QStringList TestSegmentedConversion::partialFolders() const
{
    return QDir(m_dir->filePath("out")).entryList({PartialFolder::Prefix + "*"}, QDir::Dirs | QDir::Hidden);
}

QStringList TestSegmentedConversion::visibleOutputs() const
{
    return QDir(m_dir->filePath("out")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

std::optional<SegmentManifest> TestSegmentedConversion::onlyManifest() const
{
    const QStringList folders = partialFolders();
    if (folders.size() != 1)
        return std::nullopt;
    return SegmentManifest::read(QDir(m_dir->filePath("out")).filePath(folders.first()));
}

void TestSegmentedConversion::decidesWhetherToCut_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("cores");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("segments"); // 0: one run of the whole

    QTest::newRow("cut, one segment a core") << AviProfile << 4 << true << SourceSeconds << 4;
    QTest::newRow("one core: whole") << AviProfile << 1 << true << SourceSeconds << 0;
    QTest::newRow("switched off: whole") << AviProfile << 4 << false << SourceSeconds << 0;
    QTest::newRow("shorter than the least: whole") << AviProfile << 4 << true << 9.5 << 0;
    QTest::newRow("no duration: whole") << AviProfile << 4 << true << 0.0 << 0;
    QTest::newRow("x264 in AVI: whole") << AviH264Profile << 4 << true << SourceSeconds << 0;
}

void TestSegmentedConversion::decidesWhetherToCut()
{
    QFETCH(int, profile);
    QFETCH(int, cores);
    QFETCH(bool, allowed);
    QFETCH(double, seconds);
    QFETCH(int, segments);
    m_engine = makeEngine(profile);
    m_engine->setCores(cores);
    m_engine->setSegmentsAllowed(allowed);
    m_engine->setSourceLayoutReader([seconds](const QString &, int) { return std::optional(layoutOf(seconds)); });
    qputenv("FAKE_READBACK_SECONDS", QByteArray::number(std::max(int(seconds), 1)));
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    const QString videoId = addEntry();
    // One percentage for the whole conversion, however many runs tell theirs.
    QList<qint64> percents;
    connect(m_engine->job(videoId), &ConversionJob::progressed, this,
            [&percents](std::optional<qint64> percent, std::optional<qint64>) {
                if (percent)
                    percents << *percent;
            });
    QVERIFY(finished.wait(TimeoutMs));
    QCOMPARE(m_engine->rows().state(videoId), RowState::Done);
    if (segments > 0) {
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        QCOMPARE(percents.last(), 100);
    }

    const QList<FakeEncoderRun> runs = ReadFakeEncoderRuns(m_runsFile);
    QStringList expected;
    for (int i = 0; i < segments; ++i)
        expected << QStringLiteral("segment-%1.avi").arg(i, 3, 10, QLatin1Char('0'));
    if (segments > 0)
        expected.prepend("audio.avi");
    QCOMPARE(piecesMade(runs), expected);
    // Segments, the sound, the delay probe and the join; or the one run.
    QCOMPARE(runs.size(), segments > 0 ? segments + 3 : 1);
    for (const FakeEncoderRun &run : runs)
        QCOMPARE(run.policy, QStringLiteral("idle"));
    if (segments > 0) {
        QVERIFY(isJoin(runs.last()));
        // Each segment starts where the one before it ends, and together they make the source.
        double covered = 0;
        for (const FakeEncoderRun &run : runs) {
            const qsizetype length = run.arguments.indexOf("-t");
            if (!piecesMade({run}).value(0).startsWith("segment-") || length < 0)
                continue;
            covered += run.arguments.at(length + 1).toDouble();
        }
        QVERIFY(covered > seconds * (segments - 1) / segments - 0.01 && covered < seconds);
    }
    QCOMPARE(visibleOutputs(), QStringList{"film.avi"});
    QVERIFY(partialFolders().isEmpty());
}

void TestSegmentedConversion::endsOnceWithItsResult_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("reason");

    // Segment 2 fails at once; the others would take long.
    QTest::newRow("a segment fails: the conversion fails with its words")
        << "only segment-002\nerr [mpeg4 @ 0x55d1] the third piece could not be written\\n\nexit 1\nonly\n"
           "sleep 20000\nwrite converted\n"
        << false << Ending::Failed << "the third piece could not be written";
    QTest::newRow("stopped: every segment goes") << "sleep 20000\nwrite converted\n"
                                                 << true << Ending::Stopped << "";
    QTest::newRow("the join fails") << "only concat\nerr Impossible to open 'segment-000.avi'\\n\nexit 1\nonly\n" + QuickScript
                                    << false << Ending::Failed << "Impossible to open 'segment-000.avi'";
}

void TestSegmentedConversion::endsOnceWithItsResult()
{
    QFETCH(QString, script);
    QFETCH(bool, stop);
    QFETCH(Ending, ending);
    QFETCH(QString, reason);
    qputenv("FAKE_SCRIPT", script.toUtf8());
    // Every end the slide is told of, from before the conversion starts.
    int ends = 0;
    connect(&m_engine->rows(), &EntryRows::changed, this, [&ends](const QString &, RowState, RowState after) {
        ends += IsIdle(after) && after != RowState::Ready ? 1 : 0;
    });
    const QString videoId = addEntry();
    if (stop) {
        // A segment a core, and the sound's run beside them.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesMentioning(m_dir->path()).size(), 5, TimeoutMs);
        m_engine->StopEntry(videoId);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, TimeoutMs);
    const QString shown = m_engine->rows().entry(videoId)->FailureReason;
    QVERIFY2(shown.contains(reason), qPrintable(shown));
    QCOMPARE(m_engine->rows().state(videoId), ending == Ending::Stopped ? RowState::Stopped : RowState::Failed);
    // No encoder run of it outlives it, and it ends only once.
    QVERIFY(ProcessesMentioning(m_dir->path()).isEmpty());
    QTRY_COMPARE(m_engine->jobCount(), 0);
    QTest::qWait(100);
    QCOMPARE(ends, 1);
    // Nothing of it under a name the user sees.
    QCOMPARE(visibleOutputs(), QStringList());
}

void TestSegmentedConversion::laterRunGoesOnFromFinishedSegments_data()
{
    QTest::addColumn<bool>("newProgram");   // the first run's program ended (a crash, a quit)
    QTest::addColumn<bool>("changeSource"); // the source changed in between
    QTest::addColumn<int>("keptSeconds");   // how long finished segments are kept
    QTest::addColumn<int>("ageSeconds");    // how old they are when the program starts again
    QTest::addColumn<QStringList>("madeAgain");

    const QStringList all{"audio.avi", "segment-000.avi", "segment-001.avi", "segment-002.avi", "segment-003.avi"};
    QTest::newRow("after a stop: only the missing segment")
        << false << false << 3600 << 0 << QStringList{"segment-002.avi"};
    QTest::newRow("after the program ended") << true << false << 3600 << 0 << QStringList{"segment-002.avi"};
    QTest::newRow("a changed source is made again") << true << true << 3600 << 0 << all;
    QTest::newRow("kept no time: made again") << true << false << 0 << 0 << all;
    QTest::newRow("older than kept: made again") << true << false << 3600 << 7200 << all;
}

void TestSegmentedConversion::laterRunGoesOnFromFinishedSegments()
{
    QFETCH(bool, newProgram);
    QFETCH(bool, changeSource);
    QFETCH(int, keptSeconds);
    QFETCH(int, ageSeconds);
    QFETCH(QStringList, madeAgain);
    m_engine->setResumableKeptSeconds(keptSeconds);
    // Every piece but segment 2 finishes; that one is still at work when it stops.
    qputenv("FAKE_SCRIPT", ("only segment-002\nsleep 20000\nonly\n" + QuickScript).toUtf8());
    const QString videoId = addEntry();
    QTRY_VERIFY_WITH_TIMEOUT(onlyManifest() && onlyManifest()->done.size() == 4, TimeoutMs);
    if (ageSeconds > 0) {
        QFile manifest(QDir(m_dir->filePath("out")).filePath(partialFolders().first() + "/" + SegmentManifest::FileName));
        QVERIFY(manifest.open(QIODevice::ReadWrite));
        QVERIFY(manifest.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    }
    if (newProgram) {
        // The program goes without a word, as at a quit or a crash.
        m_engine.reset();
        m_engine = makeEngine(AviProfile);
        m_engine->setResumableKeptSeconds(keptSeconds);
    } else {
        m_engine->StopEntry(videoId);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->rows().state(videoId), RowState::Stopped, TimeoutMs);
    }
    QCOMPARE(visibleOutputs(), QStringList());
    QVERIFY(ProcessesMentioning(m_dir->path()).isEmpty());
    if (changeSource)
        QVERIFY(WriteDummyMedia(m_source, "a longer version of the film"));

    QFile::remove(m_runsFile);
    qputenv("FAKE_SCRIPT", QuickScript.toUtf8());
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    const QString again = newProgram ? addEntry() : videoId;
    if (!newProgram)
        m_engine->convertAgain(videoId);
    QVERIFY(finished.wait(TimeoutMs));
    QCOMPARE(m_engine->rows().state(again), RowState::Done);
    const QList<FakeEncoderRun> runs = ReadFakeEncoderRuns(m_runsFile);
    QCOMPARE(piecesMade(runs), madeAgain);
    QVERIFY(isJoin(runs.last()));
    // The output under the name the user expects, and nothing left beside it.
    QCOMPARE(visibleOutputs(), QStringList{"film.avi"});
    QVERIFY(partialFolders().isEmpty());
}

QTEST_GUILESS_MAIN(TestSegmentedConversion)
#include "tst_segmentedconversion.moc"

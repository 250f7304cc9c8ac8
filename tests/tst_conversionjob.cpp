/*
 * Drives conversions through a real engine against a scripted fake encoder and checks how each one
 * ends. Environment variables choose what the fake encoder does, and a row of test data picks the
 * moment at which the test stops or removes the entry. Each row gets a new program folder and
 * engine, queues one clip, waits in the event loop for the wanted step, acts, then compares the
 * reported result with the engine's rows and the files left behind. A second test puts a shell
 * script between engine and encoder and looks for surviving processes.
 */
#include "engine/conversionengine.h"
#include "engine/conversionjob.h"
#include "support/dummymedia.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderscripts.h"
#include "support/processesmentioning.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"

#include <QtTest>

namespace {
constexpr int AviProfile = 1;
// Limits each single wait, not a whole test.
constexpr int TimeoutMs = 10000;

// Converting, then a long wait before the end.
const QString LongScript = ProgressScript + "sleep 20000\n";
// The doubled backslash keeps \n as two characters inside the script line; the real newline after
// it ends that line.
const QString NoPacketReadBack = "err [verbose]   Total: 0 packets (0 bytes) muxed\\n\n";
const QString SlowReadBack = "sleep 60000\n";

// The moment at which the test steps in. With None the conversion ends by itself, through success,
// failure or the time limit.
enum class Trigger {
    None,
    StopWhileStarting,
    StopWhileRunning,
    StopWhileReadingBack,
    Remove
};
} // namespace

// Has to stand outside the unnamed namespace; it lets Trigger be a column type in the test data.
Q_DECLARE_METATYPE(Trigger)

// Every way a conversion can end, through the engine that owns the jobs: each job
// tells its end once, with what became of it, and nothing it started outlives it.
class TestConversionJob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void endsOnceWithItsResult_data();
    void endsOnceWithItsResult();
    void nothingOutlivesAWrappedEncoder_data();
    void nothingOutlivesAWrappedEncoder();

private:
    QString addQueuedEntry();
    // Writes the encoder as a shell script that runs the fake encoder as its child
    // (not in its place), as packaged encoders and user wrappers do.
    bool wrapEncoder();
    bool stepReached(const QString &videoId, ConversionJob::Step step) const;

    std::unique_ptr<TemporaryProgramFolder> m_dir;
    // Declared before the engine that is constructed with it, so it is destroyed after it. Unlike
    // the folder and the engine, it is not renewed between rows.
    RecordingDesktop m_desktop;
    std::unique_ptr<ConversionEngine> m_engine;
};

void TestConversionJob::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_dir->ready());
    // The environment belongs to the whole test process, so whatever an earlier row set must be
    // put back before the next one starts.
    qputenv("FAKE_SCRIPT", ProgressScript.toUtf8());
    qunsetenv("FAKE_ARGS_FILE");
    qunsetenv("FAKE_EXIT_CODE");
    qunsetenv("FAKE_READBACK_SCRIPT");
    m_engine = std::make_unique<ConversionEngine>(m_desktop);
    m_engine->setOutputFolder(m_dir->filePath("out"));
    m_engine->setSelectedProfileReader([] { return AviProfile; });
    // One hour, longer than any row takes, so the periodic tick plays no part in the results.
    m_engine->tickTimer().setInterval(3600 * 1000);
}

void TestConversionJob::cleanup()
{
    FailOnProcessLeftRunning();
    QVERIFY(EndConversions(*m_engine));
    m_engine.reset();
    // Objects handed to deleteLater() are deleted here, while the folder still exists, and not
    // during a later row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
}

// Queues one clip and returns its ID without running the event loop itself, so the caller can
// still act before the encoder's start is reported.
QString TestConversionJob::addQueuedEntry()
{
    const QString source = m_dir->filePath("clip.mkv");
    WriteDummyMedia(source);
    const QString videoId = m_engine->rows().addEntry(source).VideoID;
    m_engine->rows().markReady(videoId);
    m_engine->convertAll();
    return videoId;
}

bool TestConversionJob::wrapEncoder()
{
    const QString encoder = m_dir->filePath("files/ffmpeg");
    // Makes the script a new file. Were the entry a link, opening it for writing would change the
    // link's target instead.
    QFile::remove(encoder);
    QFile script(encoder);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // "$@" hands the arguments on unchanged. The lines after the call keep the shell alive as the
    // parent until the encoder ends, then pass its exit code on.
    script.write("#!/bin/sh\n\"" FAKE_ENCODER_PATH "\" \"$@\"\nstatus=$?\nexit $status\n");
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Looks the job up anew on each call, so polling gives false once the engine has dropped the job.
bool TestConversionJob::stepReached(const QString &videoId, ConversionJob::Step step) const
{
    const ConversionJob *job = m_engine->job(videoId);
    return job && job->step() == step;
}

void TestConversionJob::endsOnceWithItsResult_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("readBack"); // null: the report of a healthy output
    QTest::addColumn<bool>("launchable");
    QTest::addColumn<int>("readBackTimeLimitMs"); // 0: the default
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("reason"); // what the reason starts with
    QTest::addColumn<bool>("encoderStarted");

    // A null string has two meanings in the rows: no read-back script is set, and the reason must
    // be empty.
    const QString none;
    QTest::newRow("done") << ProgressScript << none << true << 0 << Trigger::None << Ending::Done << none << true;
    QTest::newRow("encoder failure") << RefusedBitrateScript << none << true << 0 << Trigger::None << Ending::Failed
                                     << "bitrate 448 is not allowed in mp2" << true;
    QTest::newRow("launch failure") << ProgressScript << none << false << 0 << Trigger::None << Ending::Failed
                                    << "cannot start the encoder: " << false;
    QTest::newRow("read-back failure") << ProgressScript << NoPacketReadBack << true << 0 << Trigger::None
                                       << Ending::Failed << "the output holds no audio or video" << true;
    // The limit of 300 ms is worded as "1 seconds" in the expected reason.
    QTest::newRow("read-back time limit") << ProgressScript << SlowReadBack << true << 300 << Trigger::None
                                          << Ending::Failed << "reading the output back took longer than 1 seconds"
                                          << true;
    QTest::newRow("stop while starting") << LongScript << none << true << 0 << Trigger::StopWhileStarting
                                         << Ending::Stopped << none << false;
    QTest::newRow("stop while running") << LongScript << none << true << 0 << Trigger::StopWhileRunning
                                        << Ending::Stopped << none << true;
    // Keeps the default limit, so that the stop ends the read-back and not the time limit.
    QTest::newRow("stop while reading back") << ProgressScript << SlowReadBack << true << 0
                                             << Trigger::StopWhileReadingBack << Ending::Stopped << none << true;
    QTest::newRow("removal while running") << LongScript << none << true << 0 << Trigger::Remove << Ending::Stopped
                                           << none << true;
}

void TestConversionJob::endsOnceWithItsResult()
{
    QFETCH(QString, script);
    QFETCH(QString, readBack);
    QFETCH(bool, launchable);
    QFETCH(int, readBackTimeLimitMs);
    QFETCH(Trigger, trigger);
    QFETCH(Ending, ending);
    QFETCH(QString, reason);
    QFETCH(bool, encoderStarted);

    qputenv("FAKE_SCRIPT", script.toUtf8());
    if (!readBack.isNull())
        qputenv("FAKE_READBACK_SCRIPT", readBack.toUtf8());
    if (!launchable) {
        const QString encoder = m_dir->filePath("files/ffmpeg");
        // Writing over the existing file would keep its right to execute, so it is removed first.
        QVERIFY(QFile::remove(encoder));
        QVERIFY(WriteDummyMedia(encoder, "#!/bin/sh\nexit 0\n")); // without the right to run it
    }
    m_engine->setReadBackTimeLimitMs(readBackTimeLimitMs);

    const QString videoId = addQueuedEntry();
    const ConversionJob *job = m_engine->job(videoId);
    QVERIFY(job);
    // The job has not moved on yet, so the connection below is made before any end can be
    // reported.
    QCOMPARE(job->step(), ConversionJob::Step::Starting);
    QList<ConversionJob::Result> results;
    // Declared after results and so destroyed before it: an end reported during cleanup cannot
    // reach a list that is gone.
    QObject listening; // ends the connection with this function, also when a check fails
    connect(job, &ConversionJob::ended, &listening,
            [&results](const ConversionJob::Result &result) { results << result; });

    switch (trigger) {
    case Trigger::None:
        break;
    case Trigger::StopWhileStarting:
        // Called before the event loop runs again, which is why this row expects encoderStarted to
        // be false.
        m_engine->StopEntry(videoId);
        break;
    case Trigger::StopWhileRunning:
    case Trigger::Remove:
        // A percentage above zero shows that progress has been read from the encoder.
        // stepReached() comes first, so job is read only while the engine still holds one for this
        // ID.
        QTRY_VERIFY_WITH_TIMEOUT(stepReached(videoId, ConversionJob::Step::Running) && job->percent() > 0, TimeoutMs);
        if (trigger == Trigger::Remove)
            m_engine->remove(videoId);
        else
            m_engine->StopEntry(videoId);
        break;
    case Trigger::StopWhileReadingBack:
        QTRY_VERIFY_WITH_TIMEOUT(stepReached(videoId, ConversionJob::Step::ReadingBack), TimeoutMs);
        m_engine->StopEntry(videoId);
        break;
    }

    QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), TimeoutMs);
    // A second end would come from the event loop.
    QTest::qWait(100);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().ending, ending);
    // Any text starts with an empty string, so rows without a reason need the separate check for
    // emptiness.
    QVERIFY2(reason.isEmpty() ? results.first().reason.isEmpty() : results.first().reason.startsWith(reason),
             qPrintable(results.first().reason));
    QCOMPARE(results.first().encoderStarted, encoderStarted);
    // The engine has let go of the job by now; the pointer taken above must not be used from here
    // on.
    QVERIFY(!m_engine->job(videoId));

    // The slide shows the same end; a removed one has none to show.
    const RowState shown = ending == Ending::Done     ? RowState::Done
                           : ending == Ending::Failed ? RowState::Failed
                                                      : RowState::Stopped;
    if (trigger == Trigger::Remove)
        QVERIFY(!m_engine->rows().contains(videoId));
    else
        QCOMPARE(m_engine->rows().state(videoId), shown);
    // Only a done conversion leaves anything in the output folder.
    const QStringList left = QDir(m_dir->filePath("out")).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, ending == Ending::Done ? QStringList{"clip.avi"} : QStringList{});
}

void TestConversionJob::nothingOutlivesAWrappedEncoder_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<bool>("readBackTimesOut");
    QTest::newRow("stop") << Trigger::StopWhileRunning << false;
    QTest::newRow("removal") << Trigger::Remove << false;
    // No trigger is needed here: the 300 ms limit ends the job.
    QTest::newRow("read-back time limit") << Trigger::None << true;
}

// A stop, a removal or the read-back's time limit ends the encoder that a wrapper
// started too, not only the wrapper: otherwise it would go on writing into a file
// that is already deleted, after the slide says "stopped".
void TestConversionJob::nothingOutlivesAWrappedEncoder()
{
    QFETCH(Trigger, trigger);
    QFETCH(bool, readBackTimesOut);
    QVERIFY(wrapEncoder());
    // The time limit row needs an encoder that finishes, so that reading back begins; the others
    // need one that is still converting when they act.
    qputenv("FAKE_SCRIPT", (readBackTimesOut ? ProgressScript : LongScript).toUtf8());
    if (readBackTimesOut) {
        qputenv("FAKE_READBACK_SCRIPT", SlowReadBack.toUtf8());
        m_engine->setReadBackTimeLimitMs(300);
    }

    const QString videoId = addQueuedEntry();
    const ConversionJob::Step underWay = readBackTimesOut ? ConversionJob::Step::ReadingBack
                                                          : ConversionJob::Step::Running;
    // Seeing two processes first gives the final check its meaning: an empty list proves nothing
    // unless wrapper and encoder were both found before.
    QTRY_VERIFY_WITH_TIMEOUT(stepReached(videoId, underWay), TimeoutMs);
    // Both the wrapper and the encoder it started name the output folder.
    QTRY_COMPARE_WITH_TIMEOUT(ProcessesMentioning(m_dir->filePath("out")).size(), 2, TimeoutMs);

    if (trigger == Trigger::Remove)
        m_engine->remove(videoId);
    else if (trigger == Trigger::StopWhileRunning)
        m_engine->StopEntry(videoId);
    QTRY_VERIFY_WITH_TIMEOUT(!m_engine->job(videoId), TimeoutMs);
    // Polled, since processes may take a moment to vanish after the job is gone. On failure the
    // message lists those still there.
    QTRY_VERIFY2_WITH_TIMEOUT(ProcessesMentioning(m_dir->filePath("out")).isEmpty(),
                              qPrintable(ProcessesMentioning(m_dir->filePath("out")).join(u' ')), TimeoutMs);
}

QTEST_GUILESS_MAIN(TestConversionJob)
#include "tst_conversionjob.moc"

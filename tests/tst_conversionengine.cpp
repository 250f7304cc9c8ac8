#include "engine/gridcolumn.h"
#include "engine/tconverterproc.h"
#include "engine/conversionengine.h"
#include "engine/statewords.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/systemfilename.h"
#include "shell/texthelpers.h"
#include "support/dummymedia.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"
#include "support/rawfilenames.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <unistd.h>

namespace {
const QString AviParams = "-qscale 0 -ac 2 -f avi"; // profile 1
constexpr int AviProfile = 1;
constexpr int MkvProfile = 81;

// The console of a 10 s source converted in four updates, then its end and its output.
const QString ProgressScript = R"(err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\n
err     Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr, 90k tbn\n
err frame=   50 fps= 50 q=28.0 size=     100kB time=00:00:02.00 bitrate= 409.6kbits/s\r
sleep 20
err frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s\r
write converted
)";

// What the real encoder prints when a profile asks for a bit rate that its audio encoder refuses.
const QString RefusedBitrateScript = R"(err Input #0, avi, from 'a.mkv':\n
err   Duration: 00:00:01.10, start: 0.000000, bitrate: 299 kb/s\n
err Stream mapping:\n
err Press [q] to stop, [?] for help\n
err [mp2 @ 0x55ae582ef740] bitrate 448 is not allowed in mp2\n
err Error initializing output stream 0:1 -- Error while opening encoder for output stream #0:1 - maybe incorrect parameters such as bit_rate, rate, width or height\n
err Conversion failed!\n
exit 1
)";
}

// Runs the engine against the fake encoder placed where the program looks for its encoder.
class TestConversionEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void convertsToDone();
    void failureKeepsPercentage();
    void stopBelongsToTheClickedEntry();
    void stopDuringStartDelayCancelsStart();
    void startThatCannotLaunchFailsAtOnce_data();
    void startThatCannotLaunchFailsAtOnce();
    void missingEncoderOffersDownload();
    void emptyListShowsMessage();
    void freePlacesFillAtOnceUpToMaxConversions();
    void storedCountIsClamped_data();
    void storedCountIsClamped();
    void nameThatIsNoUtf8Converts();
    void startsWithoutTickOrDelay();
    void queueingTwiceQueuesOnce();
    void doneRowsAreNeverQueued();
    void removedWaitingRowIsDroppedAtItsTurn();
    void emptyListDuringConversionsEndsThem();
    void overallBar_data();
    void overallBar();
    void profileIsReadAtStart();
    void outputNamesAreNumberedOnSecondConversion();
    void sameNamedSourcesGetOutputsOfTheirOwn_data();
    void sameNamedSourcesGetOutputsOfTheirOwn();
    void failureShowsItsReason_data();
    void failureShowsItsReason();
    void listFinishesOnceWhenNothingRunsOrWaits();
    void stoppedConversionsCountInNeither();
    void conversionWithoutOutputCountsAsFailed();

private:
    void tickUntil(const std::function<bool()> &condition);
    int addIdleRow(const QString &name, const QByteArray &content = "not really a video");
    void tickUntilStarted(int row);
    QString state(int row) const { return m_engine->grid().text(row, nx_download_image); }
    QString status(int row) const { return m_engine->grid().text(row, nx_file_size); }
    QList<FakeEncoderRun> runs() const { return ReadFakeEncoderRuns(m_dir->filePath("runs")); }

    std::unique_ptr<TemporaryProgramFolder> m_dir;
    RecordingDesktop m_desktop;
    std::unique_ptr<ConversionEngine> m_engine;
    int m_convertCount = 0;
    int m_profile = AviProfile;
};

void TestConversionEngine::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_dir->ready());
    qputenv("FAKE_ARGS_FILE", m_dir->filePath("runs").toLocal8Bit());
    qputenv("FAKE_SCRIPT", ProgressScript.toUtf8());
    qputenv("FAKE_EXIT_CODE", "0");
    LogEnabled = true;

    m_desktop = RecordingDesktop();
    m_convertCount = 0;
    m_profile = AviProfile;
    m_engine = std::make_unique<ConversionEngine>(m_desktop);
    m_engine->setOutputFolder(m_dir->filePath("out"));
    m_engine->setConvertCountReader([this] { return m_convertCount; });
    m_engine->setSelectedProfileReader([this] { return m_profile; });
    m_engine->tickTimer().setInterval(3600 * 1000); // the tests tick by hand
}

void TestConversionEngine::cleanup()
{
    FailOnProcessLeftRunning();
    // A start still in its delay is cancelled first: on a busy machine it would
    // otherwise launch while we wait.
    QVERIFY(EndConversions(*m_engine));
    m_engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LogEnabled = false;
    m_dir.reset();
}

int TestConversionEngine::addIdleRow(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    WriteDummyMedia(path, content);
    m_engine->videos().createEntry(m_engine->rows(), path);
    const int row = m_engine->grid().rowCount() - 1;
    m_engine->rows().markReady(m_engine->rows().videoIdAt(row));
    return row;
}

void TestConversionEngine::tickUntilStarted(int row)
{
    m_engine->tick();
    QCOMPARE(state(row), StateWord::StopConv);
    QTRY_COMPARE(status(row).isEmpty() || status(row) == "Waiting to be converted...", false);
}

void TestConversionEngine::convertsToDone()
{
    const int row = addIdleRow("clip one.mkv");
    m_engine->convertAll();
    QCOMPARE(status(row), QString("Waiting to be converted..."));
    tickUntilStarted(row);
    QTRY_COMPARE(state(row), StateWord::Play);
    QCOMPARE(status(row), QString("File ready to play"));
    QCOMPARE(m_engine->grid().text(row, NxProgressColumn1), QString("0"));
    QVERIFY(m_engine->videos().at(0).Converter == nullptr);

    const QList<FakeEncoderRun> seen = runs();
    QCOMPARE(seen.size(), 1);
    const QString output = QDir::toNativeSeparators(m_dir->filePath("out/clip one.avi"));
    QCOMPARE(seen[0].arguments, QStringList({"-y", "-i", m_dir->filePath("clip one.mkv"), "-qscale", "0", "-ac", "2",
                                             "-f", "avi", output}));
    QCOMPARE(seen[0].workingDirectory + "/", ProgramFolder());
    QCOMPARE(seen[0].nice, 19);
    QCOMPARE(seen[0].policy, QString("idle"));
    QCOMPARE(m_engine->videos().at(0).OutputPath, output);

    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(m_desktop.opened, QStringList{output});

    QFile log(m_dir->filePath("OrvantaConverter.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    QVERIFY(text.contains("Inf - " + AviParams + "\r\n"));
    QVERIFY(text.contains("Inf - Starting file conversion: 1\r\n"));
    QVERIFY(text.contains("Video 1 - Details: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr, 90k tbn\r\n"));
    QVERIFY(text.contains("Inf - Conversion ProcessTerminate.\r\nInf - Conversion done.\r\n")
            || text.contains("Inf - Conversion done."));
}

void TestConversionEngine::failureKeepsPercentage()
{
    qputenv("FAKE_SCRIPT", "err   Duration: 00:01:40.00, start: 0\\n\nerr frame= 1 fps= 1 q=1 size= 1kB time=00:00:37.00 bitrate= 1\\r\n");
    qputenv("FAKE_EXIT_CODE", "1");
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE(state(row), StateWord::Convert);
    QCOMPARE(status(row), QString("Conversion failed."));
    QCOMPARE(m_engine->grid().text(row, NxProgressColumn1), QString("37"));

    // A failed row can be queued again.
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(status(row), QString("Waiting to be converted..."));
}

void TestConversionEngine::stopBelongsToTheClickedEntry()
{
    m_convertCount = 1;
    // The first file converts slowly; the second ends by itself with code 0.
    qputenv("FAKE_SCRIPT", "only a.mkv\nerr frame= 1 fps= 1 q=1 size= 1kB time=00:00:01.00 bitrate= 1\\r\nsleep 20000\nonly\nwrite converted\n");
    const int first = addIdleRow("a.mkv");
    const int second = addIdleRow("b.mkv");
    m_engine->convertAll();
    tickUntilStarted(first);
    m_engine->tick();
    QTRY_COMPARE(state(second), StateWord::StopConv);

    m_engine->StopEntry(m_engine->rows().videoIdAt(first));
    QTRY_COMPARE(state(second), StateWord::Play);
    QTRY_COMPARE(state(first), StateWord::Convert);
    QCOMPARE(status(first), QString("Conversion stopped."));
    QCOMPARE(status(second), QString("File ready to play"));
    QCOMPARE(m_engine->grid().text(first, NxProgressColumn1), QString("0"));
}

void TestConversionEngine::stopDuringStartDelayCancelsStart()
{
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    m_engine->tick();
    QCOMPARE(state(row), StateWord::StopConv);
    m_engine->activate(m_engine->rows().videoIdAt(row)); // the stop icon
    QCOMPARE(state(row), StateWord::Convert);
    QCOMPARE(status(row), QString("Conversion stopped."));
    QTest::qWait(300);
    QVERIFY(runs().isEmpty());
    QCOMPARE(state(row), StateWord::Convert);
}

void TestConversionEngine::startThatCannotLaunchFailsAtOnce_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty output folder") << "empty folder";
    QTest::newRow("output folder is a file") << "folder is file";
    QTest::newRow("encoder not executable") << "not executable";
}

void TestConversionEngine::startThatCannotLaunchFailsAtOnce()
{
    QFETCH(QString, problem);
    if (problem == "empty folder") {
        m_engine->setOutputFolder("");
    } else if (problem == "folder is file") {
        QFile blocker(m_dir->filePath("out"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QFile::remove(m_dir->filePath("files/ffmpeg"));
        QFile plain(m_dir->filePath("files/ffmpeg"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not a program");
        plain.close();
        QFile::setPermissions(plain.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    m_engine->tick();
    QTRY_COMPARE(state(row), StateWord::Convert);
    QCOMPARE(status(row), QString("Conversion failed."));
    m_engine->tick();
    QCOMPARE(m_engine->videosConverting(), 0);

    QFile log(m_dir->filePath("OrvantaConverter.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Err - "));
    QVERIFY(!m_engine->grid().hint(row, nx_file_size).isEmpty());
    // A name reserved for an encoder that never started is given back.
    QVERIFY(QDir(m_dir->filePath("out")).entryList(QDir::Files).isEmpty());
}

void TestConversionEngine::missingEncoderOffersDownload()
{
    QVERIFY(QFile::remove(m_dir->filePath("files/ffmpeg")));
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    QCOMPARE(m_desktop.questions.size(), 1);
    QVERIFY(m_engine->ConvertQueue().empty());
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(m_desktop.questions.size(), 2);
    QVERIFY(status(row).isEmpty());
}

void TestConversionEngine::emptyListShowsMessage()
{
    m_engine->convertAll();
    QCOMPARE(m_desktop.messages,
             QStringList{"There is no video to convert. Please add a video by pressing the \"Add Video\" button."});
}

void TestConversionEngine::freePlacesFillAtOnceUpToMaxConversions()
{
    m_convertCount = 1;
    qputenv("FAKE_SCRIPT", "sleep 20000\n");
    for (int i = 0; i < 5; ++i)
        addIdleRow(QString("clip%1.mkv").arg(i));

    // The first start reads the stored count, so both places fill at once.
    QCOMPARE(m_engine->MaxConversions(), 1);
    m_engine->convertAll();
    QCOMPARE(m_engine->MaxConversions(), 2);
    QCOMPARE(state(0), StateWord::StopConv);
    QCOMPARE(state(1), StateWord::StopConv);
    QCOMPARE(state(2), StateWord::Convert);
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(3));
    // The tick keeps the counters and starts nothing beyond the places.
    m_engine->tick();
    QCOMPARE(state(2), StateWord::Convert);
    QCOMPARE(m_engine->videosConverting(), 2);
    QCOMPARE(m_engine->videosToProcess(), 3);

    // An end hands its place to the head of the queue without a tick.
    QTRY_VERIFY(m_engine->videos().at(0).Converter != nullptr);
    m_engine->StopEntry(m_engine->rows().videoIdAt(0));
    QTRY_COMPARE(state(0), StateWord::Convert);
    QTRY_COMPARE(state(2), StateWord::StopConv);
    QCOMPARE(state(3), StateWord::Convert);
}

void TestConversionEngine::storedCountIsClamped_data()
{
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<int>("maxConversions");
    QTest::newRow("largest integer") << 2147483647 << 4;
    QTest::newRow("smallest integer") << int(-2147483647 - 1) << 1;
    QTest::newRow("negative") << -1 << 1;
    QTest::newRow("four") << 3 << 4;
}

void TestConversionEngine::storedCountIsClamped()
{
    QFETCH(int, storedCount);
    m_convertCount = storedCount;
    qputenv("FAKE_SCRIPT", "sleep 20000\n");
    addIdleRow("clip.mkv");
    m_engine->convertAll();
    m_engine->tick();
    QTEST(m_engine->MaxConversions(), "maxConversions");
}

// The encoder is handed names it can open, and the output keeps the source's bytes.
void TestConversionEngine::nameThatIsNoUtf8Converts()
{
    const QByteArray source = QFile::encodeName(m_dir->path()) + "/bad\xff\xfe.mkv";
    QVERIFY(MakeRawFile(source));
    qputenv("FAKE_SCRIPT", "write converted\n");
    m_engine->videos().createEntry(m_engine->rows(), SystemFileName::fromBytes(source));
    m_engine->rows().markReady(m_engine->rows().videoIdAt(0));
    QCOMPARE(m_engine->grid().text(0, nx_nume_video), QStringLiteral(u"bad\ufffd\ufffd.mkv"));

    m_engine->convertAll();
    m_engine->tick();
    QTRY_COMPARE(state(0), StateWord::Play);
    const QByteArray output = QFile::encodeName(m_dir->filePath("out")) + "/bad\xff\xfe.avi";
    QCOMPARE(ReadFileSize(SystemFileName::fromBytes(output)), std::optional<qint64>(9));

    const QStringList arguments = runs().value(0).arguments;
    const qsizetype input = arguments.indexOf("-i") + 1;
    QVERIFY(input > 0 && input < arguments.size());
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(arguments.at(input)).constData(), target, sizeof target);
    QCOMPARE(QByteArray(target, qsizetype(std::max<ssize_t>(length, 0))), source);
    RemoveRawTree(source);
    RemoveRawTree(output);
}

void TestConversionEngine::startsWithoutTickOrDelay()
{
    // The tick still runs once a second, for the counters and the overall bar.
    QCOMPARE(ConversionEngine(m_desktop).tickTimer().interval(), 1000);

    // The tests' tick never fires, so every start here comes from queueing or an end.
    m_convertCount = 1;
    qputenv("FAKE_SCRIPT", "only a.mkv\nsleep 20000\nonly\nwrite converted\n");
    for (const QString name : {"a.mkv", "b.mkv", "c.mkv", "d.mkv"})
        addIdleRow(name);

    m_engine->convertAll();
    QCOMPARE(state(0), StateWord::StopConv);
    QCOMPARE(state(1), StateWord::StopConv);
    QCOMPARE(state(2), StateWord::Convert);
    m_engine->remove(m_engine->rows().videoIdAt(2)); // c leaves the list while it waits
    QTRY_VERIFY(m_engine->videos().at(0).Converter != nullptr);

    // b ends by itself; its place goes to d at once, past the removed c.
    QTRY_COMPARE(state(1), StateWord::Play);
    QTRY_COMPARE(state(2), StateWord::Play);
    QCOMPARE(state(0), StateWord::StopConv);
    QVERIFY(m_engine->ConvertQueue().empty());
    QTRY_COMPARE(runs().size(), 3); // a records itself whenever it gets the processor
}

void TestConversionEngine::queueingTwiceQueuesOnce()
{
    // The one place is taken, so a waits while it is queued again.
    qputenv("FAKE_SCRIPT", "sleep 20000\n");
    addIdleRow("busy.mkv");
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    m_engine->convertAll();
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(1));
}

void TestConversionEngine::doneRowsAreNeverQueued()
{
    const int row = addIdleRow("a.mkv");
    m_engine->rows().markEnded(m_engine->rows().videoIdAt(row), EntryRows::Ending::Done);
    m_engine->convertAll();
    QVERIFY(m_engine->ConvertQueue().empty());
}

void TestConversionEngine::removedWaitingRowIsDroppedAtItsTurn()
{
    qputenv("FAKE_SCRIPT", "only a.mkv\nsleep 20000\nonly\nwrite converted\n");
    addIdleRow("a.mkv");
    addIdleRow("b.mkv");
    addIdleRow("c.mkv");
    m_engine->convertAll();
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(2));
    m_engine->remove(m_engine->rows().videoIdAt(1));
    m_engine->tick();
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(2)); // no place is free yet

    // a's place goes past the removed b to c.
    QTRY_VERIFY(m_engine->videos().at(0).Converter != nullptr);
    m_engine->StopEntry(m_engine->rows().videoIdAt(0));
    QTRY_COMPARE(state(1), StateWord::Play);
    QVERIFY(m_engine->ConvertQueue().empty());
    for (const FakeEncoderRun &run : runs())
        QVERIFY(!run.arguments.join(' ').contains("b.mkv"));
}

void TestConversionEngine::emptyListDuringConversionsEndsThem()
{
    m_convertCount = 1;
    QString script = "err   Duration: 00:01:40.00, start: 0\\n\n";
    for (int i = 0; i < 400; ++i)
        script += "err frame= 1 fps= 1 q=1 size= 1kB time=00:00:01.00 bitrate= 1\\r\nsleep 50\n";
    qputenv("FAKE_SCRIPT", script.toUtf8());
    addIdleRow("a.mkv");
    addIdleRow("b.mkv");
    m_engine->convertAll();
    m_engine->tick();
    m_engine->tick();
    QTRY_VERIFY(m_engine->videos().at(0).Converter && m_engine->videos().at(1).Converter);

    m_engine->clearList();
    QCOMPARE(m_engine->grid().rowCount(), 0);
    QCOMPARE(m_engine->videosConverting(), 0);
    QCOMPARE(m_engine->videosToProcess(), 0);
    QCOMPARE(m_engine->overallProgress(), 0);
    // Both encoders end when their next progress line finds no row.
    QTRY_VERIFY(!m_engine->videos().at(0).Converter && !m_engine->videos().at(1).Converter);
    QCOMPARE(m_engine->videos().size(), 2);
}

void TestConversionEngine::overallBar_data()
{
    QTest::addColumn<QStringList>("states");   // each row's state, with the percentage it reached
    QTest::addColumn<int>("expected");
    QTest::newRow("done, converting at 40, waiting") << QStringList{"done", "running:40", "waiting"} << 46;
    QTest::newRow("every row idle") << QStringList{"ready", "ready"} << 0;
    // A failed row keeps its percentage, which counts in the sum but not in the divisor.
    QTest::newRow("failed row at 37 while another runs at 50") << QStringList{"failed:37", "running:50"} << 87;
}

void TestConversionEngine::overallBar()
{
    QFETCH(QStringList, states);
    QFETCH(int, expected);
    EntryRows &rows = m_engine->rows();
    for (const QString &cell : states) {
        const QString id = rows.videoIdAt(addIdleRow("x.mkv"));
        const QString state = cell.section(':', 0, 0);
        if (state == "waiting") {
            rows.markWaiting(id);
            continue;
        }
        if (state == "ready")
            continue;
        rows.markRunning(id, cell.section(':', 1, 1).toInt());
        if (state == "done")
            rows.markEnded(id, EntryRows::Ending::Done);
        else if (state == "failed")
            rows.markEnded(id, EntryRows::Ending::Failed);
    }
    m_engine->tick();
    QCOMPARE(m_engine->overallProgress(), expected);
}

void TestConversionEngine::profileIsReadAtStart()
{
    const int row = addIdleRow("a.avi");
    m_engine->convertAll();
    m_profile = MkvProfile; // changed while the entry waits
    tickUntilStarted(row);
    QTRY_COMPARE(state(row), StateWord::Play);
    const QStringList args = runs().value(0).arguments;
    QCOMPARE(args.mid(0, 4), QStringList({"-y", "-fflags", "genpts", "-i"}));
    QVERIFY(args.last().endsWith("a.mkv"));
}

void TestConversionEngine::outputNamesAreNumberedOnSecondConversion()
{
    qputenv("FAKE_SCRIPT", "write converted\n");
    qputenv("FAKE_EXIT_CODE", "1");
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE(state(row), StateWord::Convert);
    m_engine->activate(m_engine->rows().videoIdAt(row));
    tickUntilStarted(row);
    QTRY_COMPARE(state(row), StateWord::Convert);
    QCOMPARE(runs().size(), 2);
    QVERIFY(runs().at(1).arguments.last().endsWith("a_1.avi"));
    QVERIFY(QFile::exists(m_dir->filePath("out/a.avi")));
}

void TestConversionEngine::sameNamedSourcesGetOutputsOfTheirOwn_data()
{
    QTest::addColumn<int>("parallel");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("two at a time") << 2;
    QTest::newRow("four at a time") << 4;
}

void TestConversionEngine::sameNamedSourcesGetOutputsOfTheirOwn()
{
    QFETCH(int, parallel);
    m_convertCount = parallel - 1;
    // Each encoder creates its output long after the next conversion has started.
    qputenv("FAKE_SCRIPT", "sleep 300\ncopyinput\n");
    constexpr int Cameras = 4;
    for (int camera = 1; camera <= Cameras; ++camera)
        addIdleRow(QString("cam%1/MVI_0001.mp4").arg(camera), QByteArray("filmed by camera ") + QByteArray::number(camera));
    m_engine->convertAll();
    const auto allDone = [this] {
        m_engine->tick();
        for (int row = 0; row < Cameras; ++row) {
            if (state(row) != StateWord::Play)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allDone(), 60000);

    QSet<QString> outputs;
    for (int i = 0; i < Cameras; ++i) {
        const Tconv_video &entry = m_engine->videos().at(i);
        outputs << entry.OutputPath;
        QFile output(entry.OutputPath);
        QVERIFY(output.open(QIODevice::ReadOnly));
        QCOMPARE(output.readAll(), QByteArray("filmed by camera ") + QByteArray::number(i + 1));
    }
    QCOMPARE(outputs.size(), Cameras);
    QCOMPARE(QDir(m_dir->filePath("out")).entryList(QDir::Files).size(), Cameras);
}

void TestConversionEngine::failureShowsItsReason_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");
    // What stays in the output folder; null when nothing may.
    QTest::addColumn<QByteArray>("leftOutput");

    QTest::newRow("the encoder's cause, not its closing lines")
        << RefusedBitrateScript << "bitrate 448 is not allowed in mp2" << QByteArray();
    QTest::newRow("no message at all") << "exit 1\n" << "the encoder ended with exit code 1" << QByteArray();
    QTest::newRow("crash after the report of the input")
        << "err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\\n\ncrash\n"
        << "the encoder ended with exit code 139" << QByteArray();
    QTest::newRow("exit 0 without writing")
        << "err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\\n\nexit 0\n"
        << "the encoder wrote no output file" << QByteArray();
    QTest::newRow("exit 0 after emptying its output") << "write \nexit 0\n"
                                                      << "the encoder wrote no output file" << QByteArray();
    QTest::newRow("partial output stays")
        << "write partial\nerr a.mkv: Invalid data found when processing input\\n\nexit 1\n"
        << "a.mkv: Invalid data found when processing input" << QByteArray("partial");
}

void TestConversionEngine::failureShowsItsReason()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    QFETCH(QByteArray, leftOutput);
    qputenv("FAKE_SCRIPT", script.toUtf8());
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE_WITH_TIMEOUT(state(row), StateWord::Convert, 30000);
    QCOMPARE(status(row), QString("Conversion failed."));
    QCOMPARE(m_engine->grid().hint(row, nx_file_size), reason);

    QFile log(m_dir->filePath("OrvantaConverter.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    QVERIFY(logText.contains("Inf - Conversion failed.\r\n"));
    QVERIFY2(logText.contains(("Err - Conversion of 1 failed: " + reason + "\r\n").toUtf8()), logText.constData());

    const QStringList left = QDir(m_dir->filePath("out")).entryList(QDir::Files);
    if (leftOutput.isNull()) {
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left, QStringList{"a.avi"});
        QFile output(m_dir->filePath("out/a.avi"));
        QVERIFY(output.open(QIODevice::ReadOnly));
        QCOMPARE(output.readAll(), leftOutput);
    }

    // Queued again, the row no longer gives the old reason.
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(m_engine->grid().hint(row, nx_file_size), QString());
}

void TestConversionEngine::tickUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired()) {
        m_engine->tick();
        QTest::qWait(20);
    }
}

void TestConversionEngine::listFinishesOnceWhenNothingRunsOrWaits()
{
    qputenv("FAKE_SCRIPT", (ProgressScript + "only failing-clip\nexit 1\n").toUtf8());
    m_convertCount = 1;
    const QList<int> rows{addIdleRow("a.mkv"), addIdleRow("failing-clip.mkv"), addIdleRow("c.mkv")};
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    tickUntil([&] { return !finished.isEmpty(); });

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{2, 1}));
    for (int row : rows)
        QVERIFY(state(row) != StateWord::StopConv);
    m_engine->tick();
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);

    // The next conversions of the list count afresh.
    const int more = addIdleRow("d.mkv");
    m_engine->QueueEntry(m_engine->rows().videoIdAt(more));
    tickUntil([&] { return finished.size() > 1; });
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1), (QVariantList{1, 0}));
}

void TestConversionEngine::stoppedConversionsCountInNeither()
{
    qputenv("FAKE_SCRIPT", (ProgressScript + "only stopped-clip\nsleep 10000\n").toUtf8());
    m_convertCount = 1;
    const int done = addIdleRow("a.mkv");
    const int stopped = addIdleRow("stopped-clip.mkv");
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    tickUntil([&] { return state(done) == StateWord::Play && m_engine->videos().at(1).Converter; });
    QVERIFY(finished.isEmpty());
    m_engine->StopEntry(m_engine->rows().videoIdAt(stopped));
    tickUntil([&] { return !finished.isEmpty(); });
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{1, 0}));

    // A list whose only conversion was stopped does not finish.
    const int again = addIdleRow("stopped-clip-2.mkv");
    m_engine->QueueEntry(m_engine->rows().videoIdAt(again));
    tickUntil([&] { return m_engine->videos().at(2).Converter != nullptr; });
    m_engine->StopEntry(m_engine->rows().videoIdAt(again));
    QTRY_COMPARE(state(again), StateWord::Convert);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

void TestConversionEngine::conversionWithoutOutputCountsAsFailed()
{
    // The encoder ends well but writes nothing: no success for the finished list either.
    qputenv("FAKE_SCRIPT", "err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\\n\nexit 0\n");
    const int row = addIdleRow("a.mkv");
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    tickUntil([&] { return !finished.isEmpty(); });
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{0, 1}));
    QCOMPARE(status(row), QString("Conversion failed."));
}

QTEST_GUILESS_MAIN(TestConversionEngine)
#include "tst_conversionengine.moc"

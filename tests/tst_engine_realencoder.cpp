#include "engine/conversionjob.h"
#include "engine/conversionengine.h"
#include "engine/outputcheck.h"
#include "engine/packetreader.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString SystemEncoder = QStringLiteral("/usr/bin/ffmpeg");
constexpr int AviSameQualityProfile = 1; // "-qscale 0 -ac 2 -f avi": encoders every build has
constexpr int RunTimeoutMs = 30000;

// Runs the system encoder to completion; its console output is returned through `output`.
int runEncoder(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(SystemEncoder, QStringList{"-nostdin", "-hide_banner"} + arguments);
    if (!process.waitForFinished(RunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}

// Conversions through the engine with the real encoder, on clips made here.
class TestEngineRealEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inProcessReaderLoadsItsLibraryWhenFirstUsed();
    void convertsToPlayableOutput();
    void stopWhileConvertingEndsTheEncoder();
    void encoderErrorEndsInFailure_data();
    void encoderErrorEndsInFailure();
    void craftedTextsConvert_data();
    void craftedTextsConvert();
    void degenerateSourceIsNeverDoneUnplayable_data();
    void degenerateSourceIsNeverDoneUnplayable();
    void cutOutputIsNotWhole_data();
    void cutOutputIsNotWhole();
    void readersAgree_data();
    void readersAgree();

private:
    int startConversion(const QString &sourcePath);
    RowState stateOf(int row) const { return m_engine->rows().stateAt(row); }
    RowAction action(int row) const { return ActionOf(stateOf(row)); }
    int percentage(int row) const { return m_engine->rows().percentAt(row); }

    QTemporaryDir m_media;
    QString m_clip;
    QString m_longClip;
    std::unique_ptr<TemporaryProgramFolder> m_dir;
    RecordingDesktop m_desktop;
    std::unique_ptr<ConversionEngine> m_engine;
};

void TestEngineRealEncoder::initTestCase()
{
    FailOnProcessLeftRunning();
    if (!QFileInfo(SystemEncoder).isExecutable())
        QSKIP("no encoder installed at /usr/bin/ffmpeg");
    QVERIFY(m_media.isValid());
    // A name a shell would split and unquote: it must reach the encoder whole.
    m_clip = m_media.filePath("clip one's (take 2).mkv");
    QCOMPARE(runEncoder({"-y", "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10", "-f", "lavfi",
                         "-i", "sine=duration=2", "-shortest", m_clip}),
             0);

    // A long source that costs nothing to make: the clip played a thousand times over.
    QVERIFY(QFile::copy(m_clip, m_media.filePath("short.mkv")));
    m_longClip = m_media.filePath("long.mkv");
    QFile list(m_longClip);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("ffconcat version 1.0\n");
    for (int i = 0; i < 1000; ++i)
        list.write("file short.mkv\n");
}

void TestEngineRealEncoder::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>(SystemEncoder);
    QVERIFY(m_dir->ready());

    m_desktop = RecordingDesktop();
    m_engine = std::make_unique<ConversionEngine>(m_desktop);
    m_engine->setOutputFolder(m_dir->filePath("out"));
    m_engine->setMaxParallel(1);
    m_engine->setSelectedProfileReader([] { return AviSameQualityProfile; });
    m_engine->tickTimer().setInterval(3600 * 1000); // the tests tick by hand
}

void TestEngineRealEncoder::cleanup()
{
    FailOnProcessLeftRunning();
    QVERIFY(EndConversions(*m_engine, RunTimeoutMs));
    m_engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
}

// Adds the file as an idle row, queues it and lets the engine start it.
int TestEngineRealEncoder::startConversion(const QString &sourcePath)
{
    m_engine->rows().addEntry(sourcePath);
    const int row = m_engine->grid().rowCount() - 1;
    m_engine->rows().markReady(m_engine->rows().videoIdAt(row));
    m_engine->convertAll();
    m_engine->tick();
    return row;
}

namespace {
bool libraryMapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
} // namespace

// FFmpeg's libraries come with the first output read back, and then read it
// themselves (not the encoder, which is only the reader of last resort).
void TestEngineRealEncoder::inProcessReaderLoadsItsLibraryWhenFirstUsed()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("no /proc to see the loaded libraries in");
    QVERIFY(!libraryMapped("libavformat"));
    const std::atomic<bool> cancelled{false};
    const PacketReader::Reading reading =
        PacketReader::read(m_clip, cancelled, std::chrono::steady_clock::now() + std::chrono::seconds(30));
    QVERIFY(libraryMapped("libavformat"));
    QCOMPARE(int(reading.outcome), int(PacketReader::Outcome::Read));
    QVERIFY(reading.found.packets.has_value());
    QVERIFY2(*reading.found.packets > 20, qPrintable(QString::number(*reading.found.packets)));
    QVERIFY2(qAbs(reading.found.timeSeconds - 2.0) < 0.2, qPrintable(QString::number(reading.found.timeSeconds)));
}

void TestEngineRealEncoder::convertsToPlayableOutput()
{
    // The highest percentage shown on the way: the parser must understand this encoder's lines.
    int highest = 0;
    QObject listening; // ends the connection with this function, also when a check fails
    connect(&m_engine->rows(), &EntryRows::changed, &listening, [this, &highest](const QString &videoId) {
        highest = std::max(highest, m_engine->rows().percent(videoId));
    });

    const int row = startConversion(m_clip);
    QCOMPARE(action(row), RowAction::Stop);
    QTRY_COMPARE_WITH_TIMEOUT(action(row), RowAction::Play, RunTimeoutMs);
    QCOMPARE(stateOf(row), RowState::Done);
    QCOMPARE(percentage(row), 0);
    QCOMPARE(highest, 100);

    const QString output = m_engine->videos().at(0).OutputPath;
    QCOMPARE(QFileInfo(output).absoluteFilePath(), m_dir->filePath("out/clip one's (take 2).avi"));
    QByteArray errors;
    QCOMPARE(runEncoder({"-v", "error", "-i", output, "-f", "null", "-"}, &errors), 0);
    QVERIFY2(errors.isEmpty(), errors.constData());
    QByteArray probe;
    runEncoder({"-i", output}, &probe);
    QVERIFY2(probe.contains("Video: mpeg4") && probe.contains("Audio: mp3"), probe.constData());
    QVERIFY2(probe.contains("Duration: 00:00:02"), probe.constData());
}

void TestEngineRealEncoder::stopWhileConvertingEndsTheEncoder()
{
    const int row = startConversion(m_longClip);
    const QString videoId = m_engine->rows().videoIdAt(row);
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->job(videoId) && m_engine->job(videoId)->step() == ConversionJob::Step::Running,
                             RunTimeoutMs);
    // Stop only once the encoder reports progress, so that it is really converting.
    bool converting = false;
    QObject listening; // ends the connection with this function, also when a check fails
    connect(m_engine->job(videoId), &ConversionJob::progressed, &listening, [&converting] { converting = true; });
    QTRY_VERIFY_WITH_TIMEOUT(converting, RunTimeoutMs);
    QCOMPARE(action(row), RowAction::Stop);

    m_engine->StopEntry(m_engine->rows().videoIdAt(row));
    QTRY_COMPARE_WITH_TIMEOUT(action(row), RowAction::Convert, RunTimeoutMs);
    QCOMPARE(stateOf(row), RowState::Stopped);
    QCOMPARE(percentage(row), 0);
    QVERIFY(!m_engine->job(m_engine->rows().videoIdAt(row)));
    // What the encoder had written goes with the stop, under any name.
    const QString folder = m_engine->outputFolderPath();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestEngineRealEncoder::encoderErrorEndsInFailure_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("source is not media") << "text";
    QTest::newRow("source removed after it was added") << "removed";
}

void TestEngineRealEncoder::encoderErrorEndsInFailure()
{
    QFETCH(QString, problem);
    const QString source = m_dir->filePath("notes.mkv");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("These are notes, not a video.\n");
    file.close();

    m_engine->rows().addEntry(source);
    const int row = 0;
    m_engine->rows().markReady(m_engine->rows().videoIdAt(row));
    if (problem == "removed")
        QVERIFY(QFile::remove(source));
    m_engine->convertAll();
    m_engine->tick();
    QCOMPARE(action(row), RowAction::Stop);

    QTRY_COMPARE_WITH_TIMEOUT(action(row), RowAction::Convert, RunTimeoutMs);
    QCOMPARE(stateOf(row), RowState::Failed);
    QVERIFY(!m_engine->job(m_engine->rows().videoIdAt(row)));
    // The failed row can be converted again.
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(stateOf(row), RowState::Starting);
}

// Tag values and the input's name reach the console as they stand. These once
// divided the smallest 64-bit number by -1 and ended the program with SIGFPE.
void TestEngineRealEncoder::craftedTextsConvert_data()
{
    const QString crafted = "frame=-9223372036854775808 fps=-1 q= size= time=";
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("title") << "tagged.mkv"
                           << QStringList{"-metadata", "title=" + crafted, "-metadata:s:v:0", "title=Duration: 0:0:-1,"};
    QTest::newRow("file name") << crafted + ".mkv" << QStringList{};
}

void TestEngineRealEncoder::craftedTextsConvert()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, tags);
    const QString source = m_dir->filePath(fileName);
    QCOMPARE(runEncoder(QStringList{"-y", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10"} + tags
                        + QStringList{source}),
             0);

    const int row = startConversion(source);
    QTRY_COMPARE_WITH_TIMEOUT(action(row), RowAction::Play, RunTimeoutMs);
    QCOMPARE(stateOf(row), RowState::Done);
}

// Small but valid files of the kinds people meet, converted to containers that each
// handle "nothing" their own way: the encoder often ends well having written a file
// without a packet. Each conversion must end playable or failed with a reason.
void TestEngineRealEncoder::degenerateSourceIsNeverDoneUnplayable_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QStringList>("making"); // the encoder's arguments that make it, before its path
    QTest::addColumn<qint64>("keptBytes");   // cut to this many bytes; 0 keeps it whole
    QTest::addColumn<int>("profileID");

    const QStringList headerOnlyWav{"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0", "-c:a", "pcm_s16le"};
    const QStringList framelessAvi{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-frames:v", "0",
                                   "-c:v", "mpeg4"};
    const QStringList framelessWmv{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-frames:v", "0",
                                   "-c:v", "wmv2"};
    const QStringList mp3{"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame"};
    const struct
    {
        const char *name;
        QString file;
        QStringList making;
        qint64 kept;
    } sources[] = {
        {"WAV header without samples", "empty.wav", headerOnlyWav, 0},
        {"AVI stream without frames", "frameless.avi", framelessAvi, 0},
        {"WMV stream without frames", "frameless.wmv", framelessWmv, 0},
        {"MP3 cut inside a frame", "cut.mp3", mp3, 5000},
    };
    // AVI, Matroska (stream copy), MP4, FLV, MP3.
    const int profiles[] = {1, 81, 880, 131, 111};
    for (const auto &source : sources) {
        for (int profile : profiles)
            QTest::addRow("%s, profile %d", source.name, profile) << source.file << source.making << source.kept << profile;
    }
}

void TestEngineRealEncoder::degenerateSourceIsNeverDoneUnplayable()
{
    QFETCH(QString, sourceName);
    QFETCH(QStringList, making);
    QFETCH(qint64, keptBytes);
    QFETCH(int, profileID);
    const QString source = m_dir->filePath(sourceName);
    QByteArray made;
    QVERIFY2(runEncoder(QStringList{"-y"} + making + QStringList{source}, &made) == 0, made.constData());
    if (keptBytes > 0) {
        QVERIFY(QFileInfo(source).size() > keptBytes);
        QVERIFY(QFile::resize(source, keptBytes));
    }
    m_engine->setSelectedProfileReader([profileID] { return profileID; });

    const int row = startConversion(source);
    QTRY_VERIFY_WITH_TIMEOUT(action(row) != RowAction::Stop, RunTimeoutMs * 4);
    const QString output = m_engine->videos().at(0).OutputPath;
    if (action(row) == RowAction::Convert) {
        QCOMPARE(stateOf(row), RowState::Failed);
        const QString reason = m_engine->rows().failureReason(m_engine->rows().videoIdAt(row));
        QVERIFY(!reason.isEmpty());
        qInfo("failed: %s", qPrintable(reason));
        return;
    }
    QCOMPARE(action(row), RowAction::Play);
    QCOMPARE(stateOf(row), RowState::Done);
    // Done: the output decodes without a complaint and holds audio or video.
    QByteArray errors;
    QCOMPARE(runEncoder({"-v", "error", "-i", output, "-f", "null", "-"}, &errors), 0);
    QVERIFY2(errors.isEmpty(), errors.constData());
    QByteArray probe;
    runEncoder({"-i", output}, &probe);
    QVERIFY2(probe.contains("Audio: ") || probe.contains("Video: "), probe.constData());
    qInfo("done");
}

// An output cut short still reads to its end without a failing exit code; the
// reader's complaint on the way, or a duration short of the source's, is what
// tells it is not whole.
void TestEngineRealEncoder::cutOutputIsNotWhole_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<int>("keptPercent"); // 100: whole
    QTest::addColumn<bool>("whole");
    for (const char *container : {"mkv", "avi", "ts"}) {
        QTest::addRow("%s whole", container) << container << 100 << true;
        QTest::addRow("%s cut in half", container) << container << 50 << false;
        QTest::addRow("%s cut to a tenth", container) << container << 10 << false;
    }
}

void TestEngineRealEncoder::cutOutputIsNotWhole()
{
    QFETCH(QString, container);
    QFETCH(int, keptPercent);
    QFETCH(bool, whole);
    const QString output = m_dir->filePath("out." + container);
    QByteArray made;
    QVERIFY2(runEncoder({"-y", "-f", "lavfi", "-i", "testsrc=duration=4:size=160x120:rate=25", "-f", "lavfi", "-i",
                         "sine=duration=4", "-c:v", "mpeg4", "-c:a", "mp2", output},
                        &made)
                 == 0,
             made.constData());
    QVERIFY(QFile::resize(output, QFileInfo(output).size() * keptPercent / 100));

    OutputCheck check;
    QSignalSpy finished(&check, &OutputCheck::finished);
    check.start(SystemEncoder, output, m_dir->path(), 4.0);
    QVERIFY(finished.wait(RunTimeoutMs));
    const QString failure = finished.first().first().toString();
    qInfo("%s", failure.isEmpty() ? "whole" : qPrintable(failure));
    QCOMPARE(failure.isEmpty(), whole);
}

// The in-process reader and the encoder's read-back give the same verdict, with the
// same reason, on every kind of output: whole, cut short, without samples or frames.
void TestEngineRealEncoder::readersAgree_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("making"); // the encoder's arguments that make it, before its path
    QTest::addColumn<int>("keptPercent");    // 100: whole
    QTest::addColumn<double>("sourceSeconds");

    const QStringList clip{"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25", "-f", "lavfi", "-i",
                           "sine=duration=2"};
    const QStringList tone{"-f", "lavfi", "-i", "sine=duration=2"};
    const struct
    {
        const char *name;
        QStringList arguments;
    } outputs[] = {
        {"out.mkv", clip + QStringList{"-c:v", "mpeg4", "-c:a", "mp2"}},
        {"out.avi", clip + QStringList{"-c:v", "mpeg4", "-c:a", "mp2"}},
        {"out.ts", clip + QStringList{"-c:v", "mpeg4", "-c:a", "mp2"}},
        {"out.mp4", clip + QStringList{"-c:v", "mpeg4", "-c:a", "aac"}},
        {"out.flv", clip + QStringList{"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "44100"}},
        {"out.mp3", tone + QStringList{"-c:a", "libmp3lame"}},
        {"out.wav", tone + QStringList{"-c:a", "pcm_s16le"}},
    };
    for (const auto &output : outputs) {
        for (int kept : {100, 50, 10})
            QTest::addRow("%s, %d %%", output.name, kept) << output.name << output.arguments << kept << 2.0;
    }
    QTest::newRow("WAV header without samples")
        << "empty.wav" << QStringList{"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0", "-c:a", "pcm_s16le"}
        << 100 << 0.0;
    QTest::newRow("AVI stream without frames") << "frameless.avi"
                                               << QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10",
                                                              "-frames:v", "0", "-c:v", "mpeg4"}
                                               << 100 << 0.0;
    QTest::newRow("a longer source") << "out.mkv" << clip + QStringList{"-c:v", "mpeg4", "-c:a", "mp2"} << 100 << 8.0;
}

void TestEngineRealEncoder::readersAgree()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, making);
    QFETCH(int, keptPercent);
    QFETCH(double, sourceSeconds);
    const QString output = m_dir->filePath(fileName);
    QByteArray made;
    QVERIFY2(runEncoder(QStringList{"-y"} + making + QStringList{output}, &made) == 0, made.constData());
    QVERIFY(QFile::resize(output, QFileInfo(output).size() * keptPercent / 100));

    QStringList verdicts;
    for (const OutputCheck::Reader reader : {OutputCheck::Reader::InProcessFirst, OutputCheck::Reader::Encoder}) {
        OutputCheck check;
        check.setReader(reader);
        QSignalSpy finished(&check, &OutputCheck::finished);
        check.start(SystemEncoder, output, m_dir->path(), sourceSeconds);
        QVERIFY(finished.wait(RunTimeoutMs));
        verdicts << finished.first().first().toString();
    }
    qInfo("%s", verdicts.first().isEmpty() ? "whole" : qPrintable(verdicts.first()));
    QCOMPARE(verdicts.first(), verdicts.last());
}

QTEST_GUILESS_MAIN(TestEngineRealEncoder)
#include "tst_engine_realencoder.moc"

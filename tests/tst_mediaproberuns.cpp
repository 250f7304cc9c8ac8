/*
 * Drives MediaProbe from start to filled slide, with a fake encoder whose behaviour init sets
 * through environment variables. Each test adds files as rows, starts probes on them and lets the
 * event loop run until the rows are Ready. The rows are shared by the tests and cleared after each
 * one, while the program folder is made anew.
 */
#include "engine/entryrows.h"
#include "engine/videolist.h"
#include "intake/mediaprobe.h"
#include "intake/thumbnailloader.h"
#include "support/dummymedia.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"
#include "support/temporaryprogramfolder.h"

#include <QImage>
#include <QtTest>

// Probes run through the real runner against the fake encoder.
class TestMediaProbeRuns : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void probeFillsSlide();
    void probesBeyondTheBoundWait();
    void encoderThatCannotStartStillFreesTheSlide();

private:
    void addFile(const QString &name);

    std::unique_ptr<TemporaryProgramFolder> m_dir;
    EntryRows m_rows;
    // Bound to m_rows during construction, so it must be declared after it.
    const VideoList &m_list = m_rows.videos();
};

void TestMediaProbeRuns::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_dir->ready());
    QImage picture(143, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_dir->filePath("picture.jpg")));
    qputenv("FAKE_ARGS_FILE", m_dir->filePath("runs").toLocal8Bit());
    qputenv("FAKE_EXIT_CODE", "1"); // the probe has no output file and the encoder says so
    // One command a line: the escaped backslash leaves a literal \n inside the err text, and the
    // real newline ends the command. The copy command supplies the picture a real encoder would
    // write.
    qputenv("FAKE_SCRIPT", QByteArray("err   Duration: 00:01:23.45, start: 0.000000, bitrate: 1205 kb/s\\n\n"
                                      "err     Stream #0:0(und): Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr\\n\n"
                                      "copy ")
                               + m_dir->filePath("picture.jpg").toLocal8Bit() + "\n");
}

void TestMediaProbeRuns::cleanup()
{
    FailOnProcessLeftRunning();
    m_rows.clear();
    m_dir.reset();
}

void TestMediaProbeRuns::addFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    QVERIFY(WriteDummyMedia(path, "some bytes"));
    m_rows.addEntry(path);
}

void TestMediaProbeRuns::probeFillsSlide()
{
    MediaProbe probe(m_rows);
    addFile("clip.mp4");
    const Tconv_video &entry = m_list.at(m_list.size() - 1);
    probe.start(entry);
    QTRY_COMPARE(entry.State, RowState::Ready);
    // The fraction of 00:01:23.45 is dropped, not rounded.
    QVERIFY(entry.Details->startsWith("Format: MP4 H264 - 320x240   Duration: 00:01:23"));
    QCOMPARE(entry.Thumbnail.size(), ThumbnailBox);
    QVERIFY(!QFile::exists(m_dir->filePath("snap" + entry.VideoID + ".jpg")));

    const QList<FakeEncoderRun> runs = ReadFakeEncoderRuns(m_dir->filePath("runs"));
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].policy, QString("other")); // probes run at normal priority
    QCOMPARE(runs[0].arguments.mid(0, 4), QStringList({"-y", "-ss", "00:00:00", "-i"}));
}

void TestMediaProbeRuns::probesBeyondTheBoundWait()
{
    MediaProbe probe(m_rows);
    probe.setMaxRunning(2);
    // A freed place is taken by the next file before the ended probe's slide is filled.
    QList<int> runningAtFinish;
    // Connected before the first start so that no finish is missed. Of five files three have to
    // wait, so the first three finishes each find a successor and show 2 running; the last two
    // find none and are not compared.
    connect(&probe, &MediaProbe::probeFinished, this, [&] { runningAtFinish << probe.running(); });
    for (int i = 0; i < 5; ++i) {
        addFile(QString("clip%1.mp4").arg(i));
        probe.start(m_list.at(m_list.size() - 1));
    }
    // Checked before the event loop is run by the wait below, while the first two probes still
    // hold their places.
    QCOMPARE(probe.running(), 2);
    QCOMPARE(probe.waiting(), 3);
    QTRY_COMPARE(probe.running() + probe.waiting(), 0);
    QCOMPARE(runningAtFinish.mid(0, 3), QList<int>({2, 2, 2}));
    for (int row = 0; row < m_rows.count(); ++row)
        QCOMPARE(m_rows.stateAt(row), RowState::Ready);
}

void TestMediaProbeRuns::encoderThatCannotStartStillFreesTheSlide()
{
    // Removes the program that the probe starts, so the failure comes at launch and there is no
    // report to parse.
    QVERIFY(QFile::remove(m_dir->filePath("files/ffmpeg")));
    MediaProbe probe(m_rows);
    addFile("clip.mp4");
    probe.start(m_list.at(m_list.size() - 1));
    QTRY_COMPARE(m_rows.stateAt(0), RowState::Ready);
    QCOMPARE(probe.running(), 0);
}

QTEST_MAIN(TestMediaProbeRuns)
#include "tst_mediaproberuns.moc"

/*
 * Drives the conversion engine through whole conversions, with a scripted fake in the encoder's
 * place. Environment variables tell the fake what to print, write and return, and it records its
 * arguments in files that the tests read back. A typical test adds rows, queues them, lets the
 * event loop run until a row reaches a state, then compares rows, records, log and output folder.
 * The engine's own timer is set too slow to fire, so ticks happen where a test asks for them.
 * Starts, process ends and read-backs arrive through the event loop, which is why many checks wait
 * instead of comparing at once.
 */
#include "engine/conversionjob.h"
#include "engine/conversionengine.h"
#include "engine/partialfolder.h"
#include "support/partialoutputs.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/systemfilename.h"
#include "shell/texthelpers.h"
#include "support/dummymedia.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"
#include "support/fakeencoderscripts.h"
#include "support/rawfilenames.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <unistd.h>

namespace {
// These are the options that profile 1 is expected to give; convertsToDone looks for the same text
// in the log.
const QString AviParams = "-qscale 0 -ac 2 -f avi"; // profile 1
constexpr int AviProfile = 1;
// Differs from profile 1 in two ways a test can see: its arguments begin with genpts before the
// input, and its output ends in .mkv.
constexpr int MkvProfile = 81;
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
    void leavingTheListEndsTheConversion_data();
    void leavingTheListEndsTheConversion();
    void leftoversOfDeadRunsAreRemoved();
    void parallelCountIsClamped_data();
    void parallelCountIsClamped();
    void nameThatIsNoUtf8Converts();
    void startsWithoutTickOrDelay();
    void queueingTwiceQueuesOnce();
    void doneRowsAreNeverQueued();
    void unreadableFilesArePassedBy();
    void argumentsFollowTheSourceCodec_data();
    void argumentsFollowTheSourceCodec();
    void outputSubfolderStaysInsideTheOutputFolder_data();
    void outputSubfolderStaysInsideTheOutputFolder();
    void removedWaitingRowLeavesTheQueue();
    void emptyListDuringConversionsEndsThem();
    void overallBar_data();
    void overallBar();
    void profileIsReadAtStart();
    void failedAttemptLeavesItsNameFree();
    void sameNamedSourcesGetOutputsOfTheirOwn_data();
    void sameNamedSourcesGetOutputsOfTheirOwn();
    void failureShowsItsReason_data();
    void failureShowsItsReason();
    void listFinishesOnceWhenNothingRunsOrWaits();
    void stoppedConversionsCountInNeither();
    void conversionWithoutOutputCountsAsFailed();
    void outputReadBackDecidesDone_data();
    void outputReadBackDecidesDone();
    void statisticsWithoutDataFailAtOnce_data();
    void statisticsWithoutDataFailAtOnce();
    void readBackHoldsNoPlace();
    void endWhileReadingBack_data();
    void endWhileReadingBack();

private:
    void tickUntil(const std::function<bool()> &condition);
    // The returned number is the row's position at that moment. Removing an earlier row shifts it,
    // so a test that removes rows must count again or keep the video id.
    int addIdleRow(const QString &name, const QByteArray &content = "not really a video");
    void tickUntilStarted(int row);
    RowState stateOf(int row) const { return m_engine->rows().stateAt(row); }
    // What the slide's icon offers, which a state alone does not say for every test.
    RowAction action(int row) const { return ActionOf(stateOf(row)); }
    int percentOf(int row) const { return m_engine->rows().percentAt(row); }
    QString reasonOf(int row) const { return m_engine->rows().failureReason(m_engine->rows().videoIdAt(row)); }
    // The entry added index-th has an encoder run of its conversion, or its read-back.
    bool hasEncoder(int index) const
    {
        // Ids are handed out from 1 in the order of adding, so index 0 is job "1". Unlike a row
        // number, the index stays right after other rows are removed.
        const ConversionJob *job = m_engine->job(QString::number(index + 1));
        return job && (job->step() == ConversionJob::Step::Running || job->step() == ConversionJob::Step::ReadingBack);
    }
    // A run shows up here once the fake has had time to record itself, so a count taken right
    // after a start may still be short.
    QList<FakeEncoderRun> runs() const { return ReadFakeEncoderRuns(m_dir->filePath("runs")); }
    // Read-backs are recorded in a file of their own, so they do not add to the number of runs.
    QList<FakeEncoderRun> readBacks() const { return ReadFakeEncoderRuns(m_dir->filePath("readbacks")); }

    // Members are destroyed in reverse order, so the engine goes before the desktop it reports to
    // and before the folder its processes work in.
    std::unique_ptr<TemporaryProgramFolder> m_dir;
    RecordingDesktop m_desktop;
    std::unique_ptr<ConversionEngine> m_engine;
    // The engine reads this through the function set in init, so a test can change the profile
    // between queueing and launch.
    int m_profile = AviProfile;
};

// Builds a fresh folder, desktop and engine for each test. The environment belongs to the whole
// test process and is inherited by the encoders, so the variables are set again here; otherwise a
// script or exit code from one test would leak into the next.
void TestConversionEngine::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_dir->ready());
    qputenv("FAKE_ARGS_FILE", m_dir->filePath("runs").toLocal8Bit());
    qputenv("FAKE_SCRIPT", ProgressScript.toUtf8());
    qputenv("FAKE_EXIT_CODE", "0");
    qputenv("FAKE_READBACK_ARGS_FILE", m_dir->filePath("readbacks").toLocal8Bit());
    // With the variable unset the fake reports a healthy output, so a test that does not care
    // about the read-back ends in Done.
    qunsetenv("FAKE_READBACK_SCRIPT");
    LogEnabled = true;

    m_desktop = RecordingDesktop();
    m_profile = AviProfile;
    m_engine = std::make_unique<ConversionEngine>(m_desktop);
    // The folder is named but not created here; the first conversion into it has to make it.
    m_engine->setOutputFolder(m_dir->filePath("out"));
    m_engine->setSelectedProfileReader([this] { return m_profile; });
    // One hour, far longer than a test lasts.
    m_engine->tickTimer().setInterval(3600 * 1000); // the tests tick by hand
}

// The order matters: conversions end first, then the engine goes, and the program folder goes last
// because the encoders and the log use it.
void TestConversionEngine::cleanup()
{
    FailOnProcessLeftRunning();
    // A start still in its delay is cancelled first: on a busy machine it would
    // otherwise launch while we wait.
    QVERIFY(EndConversions(*m_engine));
    m_engine.reset();
    // Objects released with deleteLater wait for an event loop to delete them. None runs between
    // the tests, so their deletion is delivered by hand while the folder still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LogEnabled = false;
    m_dir.reset();
}

// Writes the file, adds it and marks it ready by hand, so no probe has to run first. The new entry
// is taken to be the last row of the grid.
int TestConversionEngine::addIdleRow(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    WriteDummyMedia(path, content);
    m_engine->rows().addEntry(path);
    const int row = m_engine->grid().rowCount() - 1;
    m_engine->rows().markReady(m_engine->rows().videoIdAt(row));
    return row;
}

// Ticks once and waits until the start delay is over. The row must already be starting or running
// when this is called, or the comparison fails. As in any helper, a failed check leaves this
// method but not the test that called it.
void TestConversionEngine::tickUntilStarted(int row)
{
    m_engine->tick();
    QCOMPARE(action(row), RowAction::Stop);
    // Launched: running, or already ended.
    QTRY_VERIFY(stateOf(row) != RowState::Starting);
}

// Follows one file all the way: queued, started, encoded, read back, moved to its final name and
// opened from its row. The later tests each vary one part of this path.
void TestConversionEngine::convertsToDone()
{
    const int row = addIdleRow("clip one.mkv");
    m_engine->convertAll();
    // A free place takes it at once.
    QCOMPARE(stateOf(row), RowState::Starting);
    tickUntilStarted(row);
    QTRY_COMPARE(action(row), RowAction::Play);
    QCOMPARE(stateOf(row), RowState::Done);
    // A finished row no longer shows the percentage it reached; compare failureKeepsPercentage,
    // where the number stays.
    QCOMPARE(percentOf(row), 0);
    QVERIFY(!hasEncoder(0));

    const QList<FakeEncoderRun> seen = runs();
    QCOMPARE(seen.size(), 1);
    const QString output = QDir::toNativeSeparators(m_dir->filePath("out/clip one.avi"));
    // The encoder writes in a folder of its own beside the output, under the output's name.
    const QString partial = seen[0].arguments.last();
    QVERIFY(QFileInfo(QFileInfo(partial).path()).fileName().startsWith(PartialFolder::Prefix));
    QCOMPARE(FinalPathOf(partial), output);
    QCOMPARE(seen[0].arguments, QStringList({"-y", "-i", m_dir->filePath("clip one.mkv"), "-qscale", "0", "-ac", "2",
                                             "-f", "avi", partial}));
    // Hidden entries and folders are listed too, so a private folder left behind would show up
    // beside the finished file.
    QCOMPARE(QDir(m_dir->filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"clip one.avi"});
    // ProgramFolder ends in a slash and the recorded directory does not, hence the added one.
    QCOMPARE(seen[0].workingDirectory + "/", ProgramFolder());
    // 19 is the lowest priority on the nice scale, and the idle policy gives the encoder processor
    // time that other work leaves over.
    QCOMPARE(seen[0].nice, 19);
    QCOMPARE(seen[0].policy, QString("idle"));
    // The entry holds the final path, not the one in the private folder that the encoder was
    // given.
    QCOMPARE(m_engine->videos().at(0).OutputPath, output);

    // Activating a row does what its icon offers. On a finished row that is Play, which opens the
    // output through the desktop.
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
    // The input lasts 00:01:40, which is 100 seconds, and the encoder reports second 37 before it
    // fails: 37 of 100 gives 37 percent. The progress line ends in a carriage return, as ffmpeg's
    // own do.
    qputenv("FAKE_SCRIPT", "err   Duration: 00:01:40.00, start: 0\\n\nerr frame= 1 fps= 1 q=1 size= 1kB time=00:00:37.00 bitrate= 1\\r\n");
    qputenv("FAKE_EXIT_CODE", "1");
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE(action(row), RowAction::Convert);
    QCOMPARE(stateOf(row), RowState::Failed);
    QCOMPARE(percentOf(row), 37);

    // A failed row can be converted again.
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(stateOf(row), RowState::Starting);
}

// Two conversions run side by side and the first is stopped. The second must go on to its own end,
// which shows that a stop reaches the process of the given id and not simply the latest one.
void TestConversionEngine::stopBelongsToTheClickedEntry()
{
    m_engine->setMaxParallel(2);
    // The first file converts slowly; the second ends by itself with code 0.
    qputenv("FAKE_SCRIPT", "only a.mkv\nerr frame= 1 fps= 1 q=1 size= 1kB time=00:00:01.00 bitrate= 1\\r\nsleep 20000\nonly\nwrite converted\n");
    const int first = addIdleRow("a.mkv");
    const int second = addIdleRow("b.mkv");
    m_engine->convertAll();
    tickUntilStarted(first);
    m_engine->tick();
    QTRY_COMPARE(action(second), RowAction::Stop);

    m_engine->StopEntry(m_engine->rows().videoIdAt(first));
    // The second row is awaited first: it has to finish while the first is ending or already
    // stopped.
    QTRY_COMPARE(action(second), RowAction::Play);
    QTRY_COMPARE(action(first), RowAction::Convert);
    QCOMPARE(stateOf(first), RowState::Stopped);
    QCOMPARE(stateOf(second), RowState::Done);
    QCOMPARE(percentOf(first), 0);
}

// Between queueing and launch lies a short delay in which the row already counts as starting. A
// stop in that time has no process to end; it must cancel the pending launch and set the row to
// Stopped at once.
void TestConversionEngine::stopDuringStartDelayCancelsStart()
{
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    m_engine->tick();
    QCOMPARE(action(row), RowAction::Stop);
    m_engine->activate(m_engine->rows().videoIdAt(row)); // the stop icon
    QCOMPARE(action(row), RowAction::Convert);
    QCOMPARE(stateOf(row), RowState::Stopped);
    // Gives a launch that was not cancelled the time to happen and to record itself.
    QTest::qWait(300);
    QVERIFY(runs().isEmpty());
    QCOMPARE(action(row), RowAction::Convert);
}

void TestConversionEngine::startThatCannotLaunchFailsAtOnce_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty output folder") << "empty folder";
    QTest::newRow("output folder is a file") << "folder is file";
    QTest::newRow("encoder not executable") << "not executable";
}

// Three obstacles that show only at launch. In each case the row must fail, give its reason, write
// an error to the log and free its place, instead of staying in the starting state.
void TestConversionEngine::startThatCannotLaunchFailsAtOnce()
{
    QFETCH(QString, problem);
    if (problem == "empty folder") {
        m_engine->setOutputFolder("");
    } else if (problem == "folder is file") {
        // A plain file under the name of the output folder keeps that folder from being created.
        // The file is closed at the end of this block and stays there.
        QFile blocker(m_dir->filePath("out"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        // The encoder must still exist here, only without the right to be executed. If it were
        // missing altogether, the engine would ask about a download instead, as
        // missingEncoderOffersDownload checks.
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
    QTRY_COMPARE(action(row), RowAction::Convert);
    QCOMPARE(stateOf(row), RowState::Failed);
    // The counter of running conversions is refreshed by the tick, so it is read after one.
    m_engine->tick();
    QCOMPARE(m_engine->videosConverting(), 0);

    QFile log(m_dir->filePath("OrvantaConverter.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Err - "));
    QVERIFY(!reasonOf(row).isEmpty());
    // A name reserved for an encoder that never started is given back.
    QVERIFY(QDir(m_dir->filePath("out")).entryList(QDir::Files).isEmpty());
}

// Without an encoder both ways of starting, for the list and for a single row, ask a question and
// queue nothing. The row stays Ready instead of failing, so it can be started once the encoder is
// there.
void TestConversionEngine::missingEncoderOffersDownload()
{
    QVERIFY(QFile::remove(m_dir->filePath("files/ffmpeg")));
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    QCOMPARE(m_desktop.questions.size(), 1);
    QVERIFY(m_engine->ConvertQueue().empty());
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(m_desktop.questions.size(), 2);
    QCOMPARE(stateOf(row), RowState::Ready);
}

void TestConversionEngine::emptyListShowsMessage()
{
    m_engine->convertAll();
    QCOMPARE(m_desktop.messages,
             QStringList{"There is no video to convert. Please add a video by pressing the \"Add Video\" button."});
}

// Five rows and two places: rows 0 and 1 start, and rows 2 to 4 wait in the queue. The test then
// frees one place and follows who gets it.
void TestConversionEngine::freePlacesFillAtOnceUpToMaxConversions()
{
    m_engine->setMaxParallel(2);
    qputenv("FAKE_SCRIPT", "sleep 20000\n");
    for (int i = 0; i < 5; ++i)
        addIdleRow(QString("clip%1.mkv").arg(i));

    // Both places fill at once.
    m_engine->convertAll();
    QCOMPARE(action(0), RowAction::Stop);
    QCOMPARE(action(1), RowAction::Stop);
    QCOMPARE(action(2), RowAction::Convert);
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(3));
    // The tick keeps the counters and starts nothing beyond the places.
    m_engine->tick();
    QCOMPARE(action(2), RowAction::Convert);
    QCOMPARE(m_engine->videosConverting(), 2);
    QCOMPARE(m_engine->videosToProcess(), 3);

    // An end hands its place to the head of the queue without a tick.
    QTRY_VERIFY(hasEncoder(0));
    m_engine->StopEntry(m_engine->rows().videoIdAt(0));
    QTRY_COMPARE(action(0), RowAction::Convert);
    // Row 2 was the head of the queue. One place became free, so row 3 has to go on waiting.
    QTRY_COMPARE(action(2), RowAction::Stop);
    QCOMPARE(action(3), RowAction::Convert);
}

void TestConversionEngine::leavingTheListEndsTheConversion_data()
{
    QTest::addColumn<bool>("whileRunning");
    QTest::addColumn<bool>("emptyTheList");
    QTest::newRow("slide removed during the start delay") << false << false;
    QTest::newRow("slide removed while the encoder writes") << true << false;
    QTest::newRow("list emptied during the start delay") << false << true;
    QTest::newRow("list emptied while the encoder writes") << true << true;
}

// However an entry leaves the list, its conversion ends with it: no encoder is
// launched for it or left running, and no file of it stays in the output folder.
void TestConversionEngine::leavingTheListEndsTheConversion()
{
    QFETCH(bool, whileRunning);
    QFETCH(bool, emptyTheList);
    // The fake writes its output and then sleeps, which leaves time to remove the entry while a
    // partial file is on the disk.
    qputenv("FAKE_SCRIPT", (ProgressScript + "sleep 20000\n").toUtf8());
    const int row = addIdleRow("clip.mkv");
    // Taken now because the row is gone after the removal, and its id with it.
    const QString id = m_engine->rows().videoIdAt(row);
    m_engine->convertAll();
    m_engine->tick();
    QCOMPARE(stateOf(row), RowState::Starting);
    // Waits for bytes in a partial file, not just for a started process, so the later check of the
    // folder has something that had to be cleaned up.
    if (whileRunning)
        QTRY_VERIFY(PartialBytesIn(m_dir->filePath("out")) > 0);

    if (emptyTheList)
        m_engine->clearList();
    else
        m_engine->remove(id);
    QVERIFY(!m_engine->rows().contains(id));
    // A running encoder takes a moment to end, so its job may outlive the row for a short time.
    QTRY_VERIFY(!m_engine->job(id));
    // Longer than the start delay: a start that was not cancelled would launch by now.
    QTest::qWait(400);
    // The run that had begun stays on record, so one is expected in that case; a cancelled start
    // must leave no record.
    QCOMPARE(runs().size(), whileRunning ? 1 : 0);
    QVERIFY(!m_engine->job(id));
    QCOMPARE(QDir(m_dir->filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// What a run that died left in an output folder goes at the next conversion into
// that folder: its private folder and the placeholder it made, when that is still
// the very file. What a living run writes, files named like ours and files of
// others stay: nothing goes by its name alone.
void TestConversionEngine::leftoversOfDeadRunsAreRemoved()
{
    QDir out(m_dir->filePath("out"));
    QVERIFY(out.mkpath("."));
    // Creates a file and reports whether the whole content was written, so that setup steps can be
    // chained with && in one check.
    const auto make = [&out](const QString &name, const QByteArray &content) {
        QFile file(out.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    // A writer that made its folder and placeholder, wrote, and died.
    const auto writer = [&](const QString &name) {
        QString error;
        const std::optional<PartialFolder::FileId> placeholder =
            make(name, "") ? PartialFolder::idOf(out.filePath(name)) : std::nullopt;
        // The folder is tied to the placeholder by its file id, not by its name alone. This is
        // what later tells the dead writer's own placeholder from a stranger's file of the same
        // name.
        std::optional<PartialFolder> folder =
            placeholder ? PartialFolder::create(out.path(), name, *placeholder, &error) : std::nullopt;
        if (folder) {
            QFile partial(folder->outputPath());
            partial.open(QIODevice::WriteOnly);
            partial.write("half");
        }
        return folder;
    };
    std::optional<PartialFolder> dead = writer("dead.avi");
    std::optional<PartialFolder> replaced = writer("replaced.avi");
    std::optional<PartialFolder> living = writer("living.avi");
    QVERIFY(dead && replaced && living);
    // The names are taken before the objects are reset, since the paths cannot be asked for
    // afterwards.
    const QString deadFolder = QFileInfo(dead->path()).fileName();
    const QString replacedFolder = QFileInfo(replaced->path()).fileName();
    const QString livingFolder = QFileInfo(living->path()).fileName();
    // Letting go of these two objects stands for the death of their writers. The third object is
    // kept until the end of the test, so its folder still belongs to a living writer.
    dead.reset();
    replaced.reset();
    // Someone else's file now stands where the dead writer's placeholder stood (made
    // first, so that it cannot take the placeholder's inode number).
    QVERIFY(make("other.tmp", "") && QFile::remove(out.filePath("replaced.avi"))
            && QFile::rename(out.filePath("other.tmp"), out.filePath("replaced.avi")));
    // Named like ours, made by none of our runs.
    QVERIFY(out.mkdir(PartialFolder::Prefix + "decoy"));
    // The right prefix and a lock file with matching text are still not enough for the folder to
    // be removed.
    QVERIFY(make(PartialFolder::Prefix + "decoy/writer.lock", "orvanta partial output\n"));
    QVERIFY(make(".boot.avi.orvanta-000000000000-1-1.avi", "half") && make("boot.avi", ""));
    QVERIFY(make(".gitkeep", "") && make("batch.lock", "") && make("empty.avi", ""));

    qputenv("FAKE_SCRIPT", "write converted\n");
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE(stateOf(row), RowState::Done);
    QStringList left = out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    // Missing from this list are dead.avi and the private folders of the two dead writers. The
    // file replaced.avi stays, because it is no longer the placeholder its writer made.
    QStringList expected{".boot.avi.orvanta-000000000000-1-1.avi", ".gitkeep", "a.avi", "batch.lock", "boot.avi",
                         "empty.avi", "living.avi", "replaced.avi", PartialFolder::Prefix + "decoy", livingFolder};
    // Both lists are sorted the same way here, because QDir's own order ignores case and need not
    // match QStringList's.
    expected.sort();
    QCOMPARE(left, expected);
    QVERIFY(!left.contains(deadFolder) && !left.contains(replacedFolder));
    QVERIFY(QFileInfo::exists(out.filePath(livingFolder + "/living.avi")));
}

void TestConversionEngine::parallelCountIsClamped_data()
{
    QTest::addColumn<int>("parallel");
    QTest::addColumn<int>("maxConversions");
    QTest::newRow("largest integer") << 2147483647 << 4;
    // Written as a subtraction because 2147483648 does not fit in an int, so the smallest value
    // cannot be written as one int literal.
    QTest::newRow("smallest integer") << int(-2147483647 - 1) << 1;
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("four") << 4 << 4;
}

void TestConversionEngine::parallelCountIsClamped()
{
    QFETCH(int, parallel);
    m_engine->setMaxParallel(parallel);
    // QTEST compares with the column of that name in the current row.
    QTEST(m_engine->MaxConversions(), "maxConversions");
}

// The encoder is handed names it can open, and the output keeps the source's bytes.
void TestConversionEngine::nameThatIsNoUtf8Converts()
{
    // The bytes ff and fe occur in no valid UTF-8 text, so this name cannot pass through an
    // ordinary conversion to QString and back unchanged.
    const QByteArray source = QFile::encodeName(m_dir->path()) + "/bad\xff\xfe.mkv";
    QVERIFY(MakeRawFile(source));
    qputenv("FAKE_SCRIPT", "write converted\n");
    m_engine->rows().addEntry(SystemFileName::fromBytes(source));
    m_engine->rows().markReady(m_engine->rows().videoIdAt(0));

    m_engine->convertAll();
    m_engine->tick();
    QTRY_COMPARE(action(0), RowAction::Play);
    const QByteArray output = QFile::encodeName(m_dir->filePath("out")) + "/bad\xff\xfe.avi";
    // The script writes the word "converted", which is 9 bytes long.
    QCOMPARE(ReadFileSize(SystemFileName::fromBytes(output)), std::optional<qint64>(9));

    const QStringList arguments = runs().value(0).arguments;
    // If -i were missing, indexOf would give -1 and the sum 0, which the next check refuses.
    const qsizetype input = arguments.indexOf("-i") + 1;
    QVERIFY(input > 0 && input < arguments.size());
    char target[4096];
    // The encoder was given a link whose own name it can open, and the link must point to the
    // source byte for byte. readlink adds no closing zero, so the length is passed on; its -1 on
    // failure becomes 0 and the comparison fails on an empty array.
    const ssize_t length = ::readlink(QFile::encodeName(arguments.at(input)).constData(), target, sizeof target);
    QCOMPARE(QByteArray(target, qsizetype(std::max<ssize_t>(length, 0))), source);
    // Both files are removed by their raw bytes before cleanup drops the folder.
    RemoveRawTree(source);
    RemoveRawTree(output);
}

void TestConversionEngine::startsWithoutTickOrDelay()
{
    // The tick still runs once a second, for the counters and the overall bar.
    QCOMPARE(ConversionEngine(m_desktop).tickTimer().interval(), 1000);

    // The tests' tick never fires, so every start here comes from queueing or an end.
    m_engine->setMaxParallel(2);
    // Lines after "only a.mkv" apply to the run for that file, and a bare "only" ends the
    // restriction. So a keeps its place during the test while the others write and end quickly.
    qputenv("FAKE_SCRIPT", "only a.mkv\nsleep 20000\nonly\nwrite converted\n");
    for (const QString name : {"a.mkv", "b.mkv", "c.mkv", "d.mkv"})
        addIdleRow(name);

    m_engine->convertAll();
    QCOMPARE(action(0), RowAction::Stop);
    QCOMPARE(action(1), RowAction::Stop);
    QCOMPARE(action(2), RowAction::Convert);
    m_engine->remove(m_engine->rows().videoIdAt(2)); // c leaves the list while it waits
    QTRY_VERIFY(hasEncoder(0));

    // b ends by itself; its place goes to d at once, past the removed c.
    QTRY_COMPARE(action(1), RowAction::Play);
    // With c gone, row 2 is d.
    QTRY_COMPARE(action(2), RowAction::Play);
    QCOMPARE(action(0), RowAction::Stop);
    QVERIFY(m_engine->ConvertQueue().empty());
    QTRY_COMPARE(runs().size(), 3); // a records itself whenever it gets the processor
}

void TestConversionEngine::queueingTwiceQueuesOnce()
{
    // The one place is taken, so a waits while it is queued again.
    qputenv("FAKE_SCRIPT", "sleep 20000\n");
    addIdleRow("busy.mkv");
    const int row = addIdleRow("a.mkv");
    // The first call starts busy.mkv and queues a. The second call and the click on the row then
    // find a already waiting, so the queue must still hold one entry.
    m_engine->convertAll();
    m_engine->convertAll();
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(1));
}

void TestConversionEngine::doneRowsAreNeverQueued()
{
    const int row = addIdleRow("a.mkv");
    // Marks the row done directly, without a conversion, so the state alone has to keep convertAll
    // from queueing it.
    m_engine->rows().markEnded(m_engine->rows().videoIdAt(row), Ending::Done);
    m_engine->convertAll();
    QVERIFY(m_engine->ConvertQueue().empty());
}

// Converting the whole list skips a file whose probe found it unreadable, while a click on that
// row still queues it. The refusal belongs to convertAll, not to the queue.
void TestConversionEngine::unreadableFilesArePassedBy()
{
    qputenv("FAKE_SCRIPT", "sleep 20000\n");
    addIdleRow("a.mkv");
    const int unreadable = addIdleRow("b.mkv");
    addIdleRow("c.mkv");
    const QString videoId = m_engine->rows().videoIdAt(unreadable);
    m_engine->rows().markProbed(videoId, QStringLiteral("Format: MKV   Duration:    Filesize: 0.00 MB"), {}, {},
                                ProbedSource{{}, true});

    m_engine->convertAll();
    QCOMPARE(stateOf(unreadable), RowState::Ready);
    QVERIFY(IsActive(stateOf(0)));
    // There is one place and a holds it, so c can only be waiting here; a waiting row counts as
    // active too.
    QVERIFY(IsActive(stateOf(2)));
    // Its own icon still tries, for a file the probe misjudged.
    m_engine->activate(videoId);
    QVERIFY(IsActive(stateOf(unreadable)));
}

void TestConversionEngine::argumentsFollowTheSourceCodec_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("videoArguments");
    QTest::newRow("H.264 is copied") << "h264"
                                     << "-vcodec|copy";
    QTest::newRow("VP8 is encoded") << "vp8"
                                    << "-vcodec|libx264|-crf|18";
    QTest::newRow("not probed: encoded") << ""
                                         << "-vcodec|libx264|-crf|18";
}

// The same profile gives different video arguments depending on the codec the probe found. With no
// codec known it must encode, since a plain copy might not suit the container.
void TestConversionEngine::argumentsFollowTheSourceCodec()
{
    QFETCH(QString, codec);
    m_profile = 880;
    const int row = addIdleRow("clip.webm");
    m_engine->rows().markProbed(m_engine->rows().videoIdAt(row), QStringLiteral("Format: WEBM"), {}, {},
                                ProbedSource{codec, false});
    m_engine->convertAll();
    QTRY_COMPARE(action(row), RowAction::Play);
    const QList<FakeEncoderRun> recorded = runs();
    QCOMPARE(recorded.size(), 1);
    QFETCH(QString, videoArguments);
    // Joining with | keeps the borders between arguments visible, so "-vcodec|copy" matches two
    // neighbouring arguments and not one that holds both words.
    QVERIFY2(recorded.first().arguments.join('|').contains(videoArguments),
             qPrintable(recorded.first().arguments.join('|')));
}

void TestConversionEngine::outputSubfolderStaysInsideTheOutputFolder_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("output");
    QTest::newRow("none") << ""
                          << "out/a.avi";
    QTest::newRow("two levels") << "subject 042/session"
                                << "out/subject 042/session/a.avi";
    // "x/./y/../z" loses the dot and the pair "y/..", which leaves "x/z".
    QTest::newRow("cleaned") << "x/./y/../z"
                             << "out/x/z/a.avi";
    QTest::newRow("leads out") << "../elsewhere"
                               << "out/a.avi";
    // After "x/.." cancels out, one ".." is left, which would lead above the output folder. Such a
    // path is dropped as a whole and the file goes into the output folder itself.
    QTest::newRow("leads out after a turn") << "x/../.."
                                            << "out/a.avi";
    QTest::newRow("absolute") << "/tmp/elsewhere"
                              << "out/a.avi";
}

void TestConversionEngine::outputSubfolderStaysInsideTheOutputFolder()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, output);
    const int row = addIdleRow("a.mkv");
    const QString id = m_engine->rows().videoIdAt(row);
    // The subfolder is kept per video id and has to be set before the conversion is started.
    m_engine->setOutputSubfolder(id, subfolder);
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE(stateOf(row), RowState::Done);
    QCOMPARE(m_engine->rows().entry(id)->OutputPath, m_dir->filePath(output));
}

// With one place, a runs while b and c wait. Removing b must take it out of the queue at once and
// not leave an id behind that a later start would stumble over.
void TestConversionEngine::removedWaitingRowLeavesTheQueue()
{
    qputenv("FAKE_SCRIPT", "only a.mkv\nsleep 20000\nonly\nwrite converted\n");
    addIdleRow("a.mkv");
    addIdleRow("b.mkv");
    addIdleRow("c.mkv");
    m_engine->convertAll();
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(2));
    // A removed slide leaves the queue at once.
    m_engine->remove(m_engine->rows().videoIdAt(1));
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(1));
    m_engine->tick();
    QCOMPARE(m_engine->ConvertQueue().size(), size_t(1)); // no place is free yet

    // a's place goes past the removed b to c.
    QTRY_VERIFY(hasEncoder(0));
    m_engine->StopEntry(m_engine->rows().videoIdAt(0));
    // Row 1 is c now, since b's row is gone.
    QTRY_COMPARE(action(1), RowAction::Play);
    QVERIFY(m_engine->ConvertQueue().empty());
    for (const FakeEncoderRun &run : runs())
        QVERIFY(!run.arguments.join(' ').contains("b.mkv"));
}

void TestConversionEngine::emptyListDuringConversionsEndsThem()
{
    m_engine->setMaxParallel(2);
    QString script = "err   Duration: 00:01:40.00, start: 0\\n\n";
    // The encoders must keep reporting for as long as the test needs, because a progress line that
    // finds no row is what ends them here. Hence 400 lines with a short sleep after each.
    for (int i = 0; i < 400; ++i)
        script += "err frame= 1 fps= 1 q=1 size= 1kB time=00:00:01.00 bitrate= 1\\r\nsleep 50\n";
    qputenv("FAKE_SCRIPT", script.toUtf8());
    addIdleRow("a.mkv");
    addIdleRow("b.mkv");
    m_engine->convertAll();
    m_engine->tick();
    m_engine->tick();
    QTRY_VERIFY(hasEncoder(0) && hasEncoder(1));

    m_engine->clearList();
    QCOMPARE(m_engine->grid().rowCount(), 0);
    // The counters and the bar are back at 0 without a tick, so the display does not show old
    // numbers until the next one.
    QCOMPARE(m_engine->videosConverting(), 0);
    QCOMPARE(m_engine->videosToProcess(), 0);
    QCOMPARE(m_engine->overallProgress(), 0);
    // Both encoders end when their next progress line finds no row.
    QTRY_VERIFY(!hasEncoder(0) && !hasEncoder(1));
    // Clearing the list removes the rows but keeps the video entries, so ids and indexes of
    // earlier entries stay valid for jobs that are still ending.
    QCOMPARE(m_engine->videos().size(), 2);
}

void TestConversionEngine::overallBar_data()
{
    QTest::addColumn<QStringList>("states"); // each row's state, with the percentage it reached
    QTest::addColumn<int>("expected");
    // The done row counts as 100, so the sum is 100 + 40 + 0 = 140. Divided by 3 rows that is
    // 46.67, cut to 46.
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
    // Sets up the row states directly, without encoders. A cell such as "running:40" is split at
    // the colon; "done" has no second part, which toInt turns into 0.
    for (const QString &cell : states) {
        const QString id = rows.videoIdAt(addIdleRow("x.mkv"));
        const QString state = cell.section(':', 0, 0);
        if (state == "waiting") {
            rows.markWaiting(id);
            continue;
        }
        if (state == "ready")
            continue;
        // Rows that end up done or failed are marked running first, since that is the call that
        // sets the percentage a failed row keeps.
        rows.markRunning(id, cell.section(':', 1, 1).toInt());
        if (state == "done")
            rows.markEnded(id, Ending::Done);
        else if (state == "failed")
            rows.markEnded(id, Ending::Failed);
    }
    m_engine->tick();
    QCOMPARE(m_engine->overallProgress(), expected);
}

void TestConversionEngine::profileIsReadAtStart()
{
    const int row = addIdleRow("a.avi");
    m_engine->convertAll();
    // The row is already starting at this point, with profile 1 selected when it was queued. The
    // arguments and the .mkv name below show that the profile is read at launch.
    m_profile = MkvProfile; // changed while the entry waits
    tickUntilStarted(row);
    QTRY_COMPARE(action(row), RowAction::Play);
    const QStringList args = runs().value(0).arguments;
    QCOMPARE(args.mid(0, 4), QStringList({"-y", "-fflags", "genpts", "-i"}));
    QCOMPARE(QFileInfo(FinalPathOf(args.last())).fileName(), QStringLiteral("a.mkv"));
}

// A failed attempt leaves nothing under its name, so the next one takes the same name.
void TestConversionEngine::failedAttemptLeavesItsNameFree()
{
    qputenv("FAKE_SCRIPT", "write half a video\n");
    qputenv("FAKE_EXIT_CODE", "1");
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE(stateOf(row), RowState::Failed);
    m_engine->activate(m_engine->rows().videoIdAt(row));
    tickUntilStarted(row);
    QTRY_COMPARE(stateOf(row), RowState::Failed);
    QCOMPARE(runs().size(), 2);
    const QString output = QDir::toNativeSeparators(m_dir->filePath("out/a.avi"));
    // The second attempt aims at a.avi again and not at a numbered name, so the first one gave its
    // reserved name back.
    QCOMPARE(FinalPathOf(runs().at(1).arguments.last()), output);
    QCOMPARE(QDir(m_dir->filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestConversionEngine::sameNamedSourcesGetOutputsOfTheirOwn_data()
{
    QTest::addColumn<int>("parallel");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("two at a time") << 2;
    QTest::newRow("four at a time") << 4;
}

// Four sources share one file name in different folders and therefore want the same output name.
// Each must get a file of its own with its own content, also when several encoders have chosen a
// name but not yet written anything.
void TestConversionEngine::sameNamedSourcesGetOutputsOfTheirOwn()
{
    QFETCH(int, parallel);
    m_engine->setMaxParallel(parallel);
    // Each encoder creates its output long after the next conversion has started.
    qputenv("FAKE_SCRIPT", "sleep 300\ncopyinput\n");
    constexpr int Cameras = 4;
    for (int camera = 1; camera <= Cameras; ++camera)
        addIdleRow(QString("cam%1/MVI_0001.mp4").arg(camera), QByteArray("filmed by camera ") + QByteArray::number(camera));
    m_engine->convertAll();
    const auto allDone = [this] {
        // Ticks at each poll, as the running program would do once a second.
        m_engine->tick();
        for (int row = 0; row < Cameras; ++row) {
            if (action(row) != RowAction::Play)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allDone(), 60000);

    QSet<QString> outputs;
    // The video entries are in the order of adding, so entry i belongs to camera i + 1.
    for (int i = 0; i < Cameras; ++i) {
        const Tconv_video &entry = m_engine->videos().at(i);
        outputs << entry.OutputPath;
        QFile output(entry.OutputPath);
        QVERIFY(output.open(QIODevice::ReadOnly));
        QCOMPARE(output.readAll(), QByteArray("filmed by camera ") + QByteArray::number(i + 1));
    }
    // A set drops duplicates, so four elements mean four different paths.
    QCOMPARE(outputs.size(), Cameras);
    QCOMPARE(QDir(m_dir->filePath("out")).entryList(QDir::Files).size(), Cameras);
}

void TestConversionEngine::failureShowsItsReason_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");

    QTest::newRow("the encoder's cause, not its closing lines")
        << RefusedBitrateScript << "bitrate 448 is not allowed in mp2";
    QTest::newRow("no message at all") << "exit 1\n"
                                       << "the encoder ended with exit code 1";
    // 139 is 128 + 11, the usual way to report a process ended by signal 11, a segmentation fault.
    QTest::newRow("crash after the report of the input")
        << "err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\\n\ncrash\n"
        << "the encoder ended with exit code 139";
    QTest::newRow("exit 0 without writing")
        << "err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\\n\nexit 0\n"
        << "the encoder wrote no output file";
    // The script writes nothing into the file, so the output exists but is empty. That counts the
    // same as no output at all.
    QTest::newRow("exit 0 after emptying its output") << "write \nexit 0\n"
                                                      << "the encoder wrote no output file";
    QTest::newRow("partial output goes")
        << "write partial\nerr a.mkv: Invalid data found when processing input\\n\nexit 1\n"
        << "a.mkv: Invalid data found when processing input";
}

// Each row ends in Failed with a reason fit to show to the user. The same words must reach the row
// and the log, and no file may stay behind.
void TestConversionEngine::failureShowsItsReason()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    qputenv("FAKE_SCRIPT", script.toUtf8());
    const int row = addIdleRow("a.mkv");
    m_engine->convertAll();
    tickUntilStarted(row);
    QTRY_COMPARE_WITH_TIMEOUT(action(row), RowAction::Convert, 30000);
    QCOMPARE(stateOf(row), RowState::Failed);
    QCOMPARE(reasonOf(row), reason);
    // Only an output that the encoder ended well with is read back.
    QVERIFY(readBacks().isEmpty());

    QFile log(m_dir->filePath("OrvantaConverter.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    QVERIFY(logText.contains("Inf - Conversion failed.\r\n"));
    QVERIFY2(logText.contains(("Err - Conversion of 1 failed: " + reason + "\r\n").toUtf8()), logText.constData());

    // A failed conversion leaves nothing in the output folder, under any name.
    QCOMPARE(QDir(m_dir->filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Queued again, the row no longer gives the old reason.
    m_engine->activate(m_engine->rows().videoIdAt(row));
    QCOMPARE(reasonOf(row), QString());
}

// Ticks and runs the event loop until the condition holds or 30 seconds have passed. It gives no
// sign of a timeout, so the caller has to check the result afterwards.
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
    m_engine->setMaxParallel(2);
    // Elements of a braced list are evaluated from left to right, so the rows are added in the
    // order written.
    const QList<int> rows{addIdleRow("a.mkv"), addIdleRow("failing-clip.mkv"), addIdleRow("c.mkv")};
    // The spy has to exist before the conversions start, or it could miss the signal.
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    tickUntil([&] { return !finished.isEmpty(); });

    QCOMPARE(finished.size(), 1);
    // The signal carries the number done and then the number failed: a and c against failing-clip.
    QCOMPARE(finished.first(), (QVariantList{2, 1}));
    for (int row : rows)
        QVERIFY(action(row) != RowAction::Stop);
    m_engine->tick();
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);

    // The next conversions of the list count afresh.
    const int more = addIdleRow("d.mkv");
    // Queues one entry and not the list, so the failed row is not tried again and the new count is
    // one done and none failed.
    m_engine->QueueEntry(m_engine->rows().videoIdAt(more));
    tickUntil([&] { return finished.size() > 1; });
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1), (QVariantList{1, 0}));
}

void TestConversionEngine::stoppedConversionsCountInNeither()
{
    // The filter matches part of a name, so it holds back both stopped-clip.mkv and
    // stopped-clip-2.mkv.
    qputenv("FAKE_SCRIPT", (ProgressScript + "only stopped-clip\nsleep 10000\n").toUtf8());
    m_engine->setMaxParallel(2);
    const int done = addIdleRow("a.mkv");
    const int stopped = addIdleRow("stopped-clip.mkv");
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    tickUntil([&] { return action(done) == RowAction::Play && hasEncoder(1); });
    QVERIFY(finished.isEmpty());
    m_engine->StopEntry(m_engine->rows().videoIdAt(stopped));
    tickUntil([&] { return !finished.isEmpty(); });
    QCOMPARE(finished.size(), 1);
    // One done and none failed: the stopped conversion is in neither number, but its end is still
    // what lets the list finish.
    QCOMPARE(finished.first(), (QVariantList{1, 0}));

    // A list whose only conversion was stopped does not finish.
    const int again = addIdleRow("stopped-clip-2.mkv");
    m_engine->QueueEntry(m_engine->rows().videoIdAt(again));
    // Index 2 is the third entry added. Waiting for its encoder makes sure that a running
    // conversion is stopped and not a pending start.
    tickUntil([&] { return hasEncoder(2); });
    m_engine->StopEntry(m_engine->rows().videoIdAt(again));
    QTRY_COMPARE(action(again), RowAction::Convert);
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
    QCOMPARE(stateOf(row), RowState::Failed);
}

void TestConversionEngine::outputReadBackDecidesDone_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("readBack"); // null: the fake's report of a healthy output
    QTest::addColumn<QString>("reason");   // empty: done
    const QString nothing = "the output holds no audio or video";
    // One packet and no duration, as a single picture gives. The same report is used twice below:
    // it means failure when the source had a duration and success when it had none.
    const QString stillWithoutDuration = "err [info]   Duration: N/A, bitrate: N/A\\n\n"
                                         "err [info] frame=    1 size=N/A time=00:00:00.00 bitrate=N/A\\n\n"
                                         "err [verbose]   Total: 1 packets (300 bytes) muxed\\n\n";

    // A null string leaves the fake's default report in place. An empty one would count as a
    // script, so the test asks isNull and not isEmpty.
    QTest::newRow("healthy") << ProgressScript << QString() << QString();
    QTest::newRow("not a packet")
        << ProgressScript << "err [verbose]   Total: 0 packets (0 bytes) muxed\\n\n"
        << nothing;
    QTest::newRow("the source lasted, the output does not") << ProgressScript << stillWithoutDuration << nothing;
    QTest::newRow("a still from a source without a duration") << "write still\n"
                                                              << stillWithoutDuration << QString();
    QTest::newRow("what the read-back said")
        << ProgressScript << "err [error] out.mkv: End of file\\n\nexit 1\n"
        << "out.mkv: End of file";
}

// After the encoder ends well, a second run reads its output, and that run's findings decide
// between Done and Failed. The rows vary what the first run wrote and what the second one reports.
void TestConversionEngine::outputReadBackDecidesDone()
{
    QFETCH(QString, script);
    QFETCH(QString, readBack);
    QFETCH(QString, reason);
    qputenv("FAKE_SCRIPT", script.toUtf8());
    if (!readBack.isNull())
        qputenv("FAKE_READBACK_SCRIPT", readBack.toUtf8());
    const int row = addIdleRow("a.mkv");
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    tickUntil([&] { return !finished.isEmpty(); });
    QCOMPARE(finished.size(), 1);

    // The encoder that wrote the output read it, from the program folder.
    const QString output = m_engine->videos().at(0).OutputPath;
    const QList<FakeEncoderRun> seen = readBacks();
    QCOMPARE(seen.size(), 1);
    // The argument after -i is what was read; FinalPathOf turns it into the name the output bears
    // in the end.
    QCOMPARE(FinalPathOf(seen[0].arguments.value(seen[0].arguments.indexOf("-i") + 1)), output);
    QCOMPARE(seen[0].workingDirectory + "/", ProgramFolder());
    QCOMPARE(runs().size(), 1);

    QFile log(m_dir->filePath("OrvantaConverter.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    if (reason.isEmpty()) {
        QCOMPARE(finished.first(), (QVariantList{1, 0}));
        QCOMPARE(action(row), RowAction::Play);
        QCOMPARE(stateOf(row), RowState::Done);
        QVERIFY(logText.contains("Inf - Conversion done.\r\n"));
    } else {
        QCOMPARE(finished.first(), (QVariantList{0, 1}));
        QCOMPARE(action(row), RowAction::Convert);
        QCOMPARE(stateOf(row), RowState::Failed);
        QCOMPARE(reasonOf(row), reason);
        QVERIFY2(logText.contains(("Err - Conversion of 1 failed: " + reason + "\r\n").toUtf8()), logText.constData());
        // A conversion that fails in the read-back must not have been logged as done beforehand.
        QVERIFY(!logText.contains("Inf - Conversion done."));
    }
    QVERIFY(!hasEncoder(0));
}

// The encoder's closing statistics tell an output that holds no data at all: it
// fails at once, without a read-back. A few hundred bytes also show as 0kB, but
// give a known muxing overhead: those are read back.
void TestConversionEngine::statisticsWithoutDataFailAtOnce_data()
{
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<bool>("readBack");
    QTest::newRow("no data") << "video:0kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing "
                                "overhead: unknown"
                             << false;
    QTest::newRow("under a kilobyte") << "video:0kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB "
                                         "muxing overhead: 52.173913%"
                                      << true;
}

void TestConversionEngine::statisticsWithoutDataFailAtOnce()
{
    QFETCH(QString, statistics);
    QFETCH(bool, readBack);
    // The fake writes a small file, so the output is not empty and the statistics line alone has
    // to decide.
    qputenv("FAKE_SCRIPT", ("write tiny\nerr " + statistics + "\\n\n").toUtf8());
    const int row = addIdleRow("a.mkv");
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    tickUntil([&] { return !finished.isEmpty(); });
    // The verdict without data comes from the encoder's last lines, so no second process may have
    // been started.
    QCOMPARE(readBacks().size(), readBack ? 1 : 0);
    QCOMPARE(stateOf(row), readBack ? RowState::Done : RowState::Failed);
    if (!readBack)
        QCOMPARE(reasonOf(row), QStringLiteral("the output holds no audio or video"));
}

// One place: the next conversion starts as soon as the encoder before it has ended,
// while that one's output is still read back; the list ends once both are read.
void TestConversionEngine::readBackHoldsNoPlace()
{
    qputenv("FAKE_SCRIPT", "write converted\n");
    qputenv("FAKE_READBACK_SCRIPT", "sleep 1500\nerr [info]   Duration: 00:00:10.00, start: 0.000000\\n\n"
                                    "err [verbose]   Total: 250 packets (125000 bytes) muxed\\n\n");
    m_engine->setMaxParallel(1);
    const int first = addIdleRow("a.mkv");
    const int second = addIdleRow("b.mkv");
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    // Also stops when the list has finished, so a wrong order fails at the next checks and not
    // after the full 30 seconds.
    tickUntil([&] { return runs().size() == 2 || !finished.isEmpty(); });
    QCOMPARE(runs().size(), 2);
    // The first is still being read back.
    QVERIFY(finished.isEmpty());
    // The row still counts as running while its output is read, although its place already went to
    // the second conversion.
    QCOMPARE(stateOf(first), RowState::Running);
    tickUntil([&] { return !finished.isEmpty(); });
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{2, 0}));
    QCOMPARE(stateOf(first), RowState::Done);
    QCOMPARE(stateOf(second), RowState::Done);
}

void TestConversionEngine::endWhileReadingBack_data()
{
    QTest::addColumn<bool>("removed"); // else stopped with its stop icon
    QTest::newRow("stopped") << false;
    QTest::newRow("slide removed") << true;
}

// The entry is ended in the gap between the encoder's end and the verdict on its output. It must
// then count as neither done nor failed, whether it was stopped or removed.
void TestConversionEngine::endWhileReadingBack()
{
    QFETCH(bool, removed);
    // The stopped read-back sleeps far longer than the test waits for it, so it has to be ended by
    // the stop and cannot simply have run out.
    qputenv("FAKE_READBACK_SCRIPT", removed ? "sleep 1000\n" : "sleep 60000\n");
    const int row = addIdleRow("a.mkv");
    const QString videoId = m_engine->rows().videoIdAt(row);
    QSignalSpy finished(m_engine.get(), &ConversionEngine::listFinished);
    m_engine->convertAll();
    // The record file appears when the read-back has started, which is the moment this test needs.
    tickUntil([&] { return QFile::exists(m_dir->filePath("readbacks")); });
    QVERIFY(QFile::exists(m_dir->filePath("readbacks")));

    // The encoder has ended, the reading back has not: the entry still runs.
    QTest::qWait(100);
    m_engine->tick();
    QCOMPARE(action(row), RowAction::Stop);
    // A tick counts an entry being read back as converting, so the list cannot finish yet.
    QCOMPARE(m_engine->videosConverting(), 1);
    QVERIFY(hasEncoder(0));
    QVERIFY(finished.isEmpty());

    if (removed) {
        m_engine->remove(videoId);
    } else {
        m_engine->StopEntry(videoId);
        QTRY_COMPARE_WITH_TIMEOUT(action(row), RowAction::Convert, 10000);
        QCOMPARE(stateOf(row), RowState::Stopped);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!hasEncoder(0), 10000);
    // Leaves time for a late signal, which would be wrong here.
    QTest::qWait(50);
    QVERIFY(finished.isEmpty()); // neither done nor failed
}

QTEST_GUILESS_MAIN(TestConversionEngine)
#include "tst_conversionengine.moc"

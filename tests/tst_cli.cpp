/*
 * Runs the built command line converter as a child process in a temporary folder and checks what
 * its caller can see: exit status, both output streams, the files left and the encoder calls made.
 * Most tests put a fake encoder in ffmpeg's place, steered by environment variables: FAKE_SCRIPT
 * says what it prints, writes and how it ends, FAKE_ARGS_FILE where its arguments are recorded.
 * init() gives each row a fresh folder and environment; a test then changes the environment and
 * makes its sources before it starts the tool. cleanup() ends a tool still running and fails the
 * row if a process still mentions the folder.
 */
#include "support/partialoutputs.h"
#include "support/dummymedia.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"
#include "support/fakelogind.h"
#include "support/privatebus.h"
#include "support/processesmentioning.h"
#include "support/rawfilenames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {
const QString Tool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");
const QString RealEncoder = QStringLiteral("/usr/bin/ffmpeg");

// The console of a 10 s source: 20 %, 50 %, a repeated 50 % and the final summary line.
// Lines ending in a carriage return overwrite each other when they arrive in one read,
// as on a console; the pauses give each progress line a read of its own.
const QString ProgressScript = R"(err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\n
err     Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr, 90k tbn\n
err frame=   50 fps= 50 q=28.0 size=     100kB time=00:00:02.00 bitrate= 409.6kbits/s\r
sleep 100
err frame=  125 fps= 50 q=28.0 size=     250kB time=00:00:05.00 bitrate= 409.6kbits/s\r
sleep 100
err frame=  130 fps= 50 q=28.0 size=     260kB time=00:00:05.20 bitrate= 409.6kbits/s\r
sleep 100
write converted
err frame=  250 fps= 50 q=28.0 Lsize=     500kB time=00:00:10.00 bitrate= 409.6kbits/s\n
)";

// Like ProgressScript, but a run whose arguments name b.avi fails before its end.
const QString FailsOnBAtTheEnd = R"(err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\n
err frame=   50 fps= 50 q=28.0 size=     100kB time=00:00:02.00 bitrate= 409.6kbits/s\r
sleep 100
err frame=  125 fps= 50 q=28.0 size=     250kB time=00:00:05.00 bitrate= 409.6kbits/s\r
sleep 100
err frame=  130 fps= 50 q=28.0 size=     260kB time=00:00:05.20 bitrate= 409.6kbits/s\r
sleep 100
only b.avi
exit 1
only
write converted
err frame=  250 fps= 50 q=28.0 Lsize=     500kB time=00:00:10.00 bitrate= 409.6kbits/s\n
)";

// Fails any run whose arguments name b.avi, after its first progress line.
const QString FailsOnB = R"(err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\n
err frame=   50 fps= 50 q=28.0 size=     100kB time=00:00:02.00 bitrate= 409.6kbits/s\r
only b.avi
exit 1
only
write converted
)";

// The doubled backslash hands the fake a written \r to interpret, while the plain \n ends a line
// of the script itself; the raw strings above need no doubling. No output is ever written, which
// the row "stopped before writing, kept" relies on. The 30 s sleep is far longer than the tests
// wait after their signal, so an early end shows that the encoder was stopped.
const QString SleepsLong = QStringLiteral("err frame=   1 fps= 1 q=1 size= 1kB time=00:00:00.00 bitrate= 1k\\r\n"
                                          "sleep 30000\n");

// Writes the source's bytes as its output, long after the next conversion has started.
const QString CopiesLate = QStringLiteral("sleep 300\ncopyinput\n");

// The files of a folder and what each holds.
// The output a recorded encoder call writes: its last argument, where a conversion's
// file in its private folder stands for the output's own name.
QString outputOf(const FakeEncoderRun &run)
{
    // A conversion names its output last. The run must have at least one argument, as last() needs
    // a list that is not empty.
    return FinalPathOf(run.arguments.last());
}

// Hidden files are read too, so a leftover under a dot name upsets an exact comparison; subfolders
// are not entered. A folder that does not exist gives the same empty map as an empty one, and a
// file that cannot be opened is left out.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            contents.insert(name, file.readAll());
    }
    return contents;
}

// A missing file and an empty one both give an empty array, so this only proves something when
// compared with content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ToolRun
{
    // Kept when the tool crashed or did not end in time. A process that exits normally reports 0
    // to 255, so -1 cannot be mistaken for an expected status such as 1.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

}

// Runs the built orvanta-convert against the fake encoder (and once against the real one).
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exitStatus_data();
    void exitStatus();
    void helpOptions_data();
    void helpOptions();
    void nothingFound_data();
    void nothingFound();
    void plainOutputOfARun();
    void plainLineShowsTheEstimateOfItsUpdate_data();
    void plainLineShowsTheEstimateOfItsUpdate();
    void toolKeepsTheComputerAwakeWhileConverting();
    void liveLinesFitTheTerminal_data();
    void liveLinesFitTheTerminal();
    void interrupt_data();
    void interrupt();
    void emptyFileIsSkipped();
    void folderIsWalked();
    void nameThatIsNoUtf8OnTheCommandLine();
    void outputFolderAndTheWalk_data();
    void outputFolderAndTheWalk();
    void sameFileIsConvertedOnce();
    void keepTreeMirrorsTheWalkedFolders_data();
    void keepTreeMirrorsTheWalkedFolders();
    void dryRunDoesWhatARunDoes_data();
    void dryRunDoesWhatARunDoes();
    void dryRunLeavesOutLineBreaks();
    void dryRunsReserveTheirNames();
    void dryRunLinesKeepTheBytesOfNames_data();
    void dryRunLinesKeepTheBytesOfNames();
    void unreadableFolderIsToldAndFails();
    void formatChoosesItsDefaultProfile_data();
    void formatChoosesItsDefaultProfile();
    void profileNeedsItsEncoders_data();
    void profileNeedsItsEncoders();
    void logOnlyWhenAsked();
    void realEncoder_data();
    void realEncoder();
    void sameNameInTwoFolders_data();
    void sameNameInTwoFolders();
    void twoRunsIntoOneFolder();
    void failureReasonFollowsFailedLine_data();
    void failureReasonFollowsFailedLine();
    void unfinishedOutputs_data();
    void unfinishedOutputs();
    void killedToolLeavesNoEncoder();
    void realEncoderSameName();

private:
    void makeFile(const QString &name, const QByteArray &content = "not really a video");
    QProcess *startTool(const QStringList &arguments, const QString &workingDirectory = {});
    ToolRun runTool(const QStringList &arguments);
    // Turns a name relative to the test's folder into an absolute path; an empty name gives the
    // folder itself. The name must not be absolute, for which QTemporaryDir returns an empty
    // string.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QList<FakeEncoderRun> runs() const { return ReadFakeEncoderRuns(path("runs")); }
    // The source of each recorded encoder run, in the order of the runs.
    QStringList encodedSources() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to a process when it is started, so a change made afterwards only reaches the next
    // one.
    QProcessEnvironment m_environment;
    // Held here rather than in the test, because a failing check returns from the test at once and
    // cleanup() must still be able to end the tool.
    std::unique_ptr<QProcess> m_tool;
};

void TestCli::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_environment = QProcessEnvironment::systemEnvironment();
    // An absolute path, so it names the same file whatever folder an encoder runs in. The values
    // set here describe a healthy conversion; a test that needs another course replaces
    // FAKE_SCRIPT.
    m_environment.insert("FAKE_ARGS_FILE", path("runs"));
    m_environment.insert("FAKE_SCRIPT", ProgressScript);
    m_environment.insert("FAKE_EXIT_CODE", "0");
}

void TestCli::cleanup()
{
    FailOnProcessLeftRunning();
    // Still running only when a test returned early. It is killed before the search below, which
    // would otherwise be upset by the tool's own processes, and the folder goes last because its
    // path is what the search looks for.
    if (m_tool && m_tool->state() != QProcess::NotRunning) {
        m_tool->kill();
        m_tool->waitForFinished();
    }
    m_tool.reset();
    QVERIFY2(ProcessesMentioning(m_dir->path()).isEmpty(), "an encoder was left running");
    m_dir.reset();
}

// The name may contain folders, as in "clips/sub/x.mp4". A failed QVERIFY returns only from this
// helper: the row is marked as failed, but the calling test goes on.
void TestCli::makeFile(const QString &name, const QByteArray &content)
{
    QVERIFY(WriteDummyMedia(path(name), content));
}

// Returns without waiting for the tool to start or end. m_tool keeps ownership, so the pointer
// holds until the next call or cleanup(). By default the tool works in the test's folder, which is
// where relative names and the default output folder "Converted Videos" then lead.
QProcess *TestCli::startTool(const QStringList &arguments, const QString &workingDirectory)
{
    m_tool = std::make_unique<QProcess>();
    m_tool->setProcessEnvironment(m_environment);
    m_tool->setWorkingDirectory(workingDirectory.isEmpty() ? m_dir->path() : workingDirectory);
    m_tool->start(Tool, arguments);
    return m_tool.get();
}

QStringList TestCli::encodedSources() const
{
    QStringList sources;
    // The source is the argument after "-i". If a run had no "-i", indexOf() would give -1 and the
    // first argument would be taken instead; an "-i" at the very end gives an empty string.
    for (const FakeEncoderRun &run : runs())
        sources << run.arguments.value(run.arguments.indexOf("-i") + 1);
    return sources;
}

ToolRun TestCli::runTool(const QStringList &arguments)
{
    QProcess *tool = startTool(arguments);
    ToolRun run;
    // A timeout or a crash returns the untouched ToolRun, with exit code -1 and no output, so the
    // caller's check of the status fails instead of reading half a run.
    if (!tool->waitForFinished(60000) || tool->exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool->exitCode();
    run.out = tool->readAllStandardOutput();
    run.err = tool->readAllStandardError();
    return run;
}

void TestCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("script");
    // The rows use three values: 0 when each file was converted, 1 when a conversion failed, and 2
    // when the call itself was wrong, in which case the encoder is never run.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("encoderRuns");
    // Part of the message on the standard error; empty when there must be none.
    QTest::addColumn<QString>("mentioned");

    const QStringList fake{"--encoder", FAKE_ENCODER_PATH};
    const QStringList both{"a.avi", "b.avi"};
    QTest::newRow("every file done") << QStringList{"--profile", "1"} + fake + both << ProgressScript << 0 << 2 << "";
    QTest::newRow("four at a time") << QStringList{"--profile", "1", "--parallel", "4"} + fake + both
                                    << ProgressScript << 0 << 2 << "";
    QTest::newRow("one of two fails") << QStringList{"--profile", "1"} + fake + both << FailsOnB << 1 << 2 << "";
    // A crash of the encoder is a failed file, not a failure of the tool, and the file is not
    // tried a second time.
    QTest::newRow("encoder crashes") << QStringList{"--profile", "1"} + fake + QStringList{"a.avi"}
                                     << "crash\n"
                                     << 1 << 1 << "";

    QTest::newRow("unknown profile") << QStringList{"--profile", "9999"} + fake + both << "" << 2 << 0 << "9999";
    QTest::newRow("profile is no number") << QStringList{"--profile", "mp4"} + fake + both << "" << 2 << 0 << "mp4";
    QTest::newRow("unknown format") << QStringList{"--format", "99"} + fake + both << "" << 2 << 0 << "99";
    QTest::newRow("unknown format name") << QStringList{"--format", "mp5"} + fake + both << "" << 2 << 0 << "mp5";
    QTest::newRow("profile named, of another format")
        << QStringList{"--format", "mp4", "--profile", "MP3 audio file [Low Quality 64kbps]"} + fake + both << ""
        << 2 << 0 << "format mp4";
    // Profile 1 writes ".avi" files, while format 8 stands for MP4 (see
    // formatChoosesItsDefaultProfile_data), so the two choices contradict each other and neither
    // is preferred.
    QTest::newRow("profile of another format")
        << QStringList{"--profile", "1", "--format", "8"} + fake + both << "" << 2 << 0 << "format 8";
    QTest::newRow("neither profile nor format") << fake + both << "" << 2 << 0 << "--profile";
    // One wrong path refuses the whole call: a.avi exists, yet it is not converted either.
    QTest::newRow("missing path") << QStringList{"--profile", "1"} + fake + QStringList{"a.avi", "nowhere.avi"}
                                  << "" << 2 << 0 << "nowhere.avi";
    QTest::newRow("no path") << QStringList{"--profile", "1"} + fake << "" << 2 << 0 << "No file";
    QTest::newRow("parallel 0") << QStringList{"--profile", "1", "--parallel", "0"} + fake + both
                                << "" << 2 << 0 << "--parallel";
    // Together with "four at a time" and "parallel 0" this marks out the accepted range, 1 to 4. A
    // value outside it is refused, not moved to the nearest limit.
    QTest::newRow("parallel 5") << QStringList{"--profile", "1", "--parallel", "5"} + fake + both
                                << "" << 2 << 0 << "--parallel";
    QTest::newRow("parallel is no number") << QStringList{"--profile", "1", "--parallel", "two"} + fake + both
                                           << "" << 2 << 0 << "two";
    QTest::newRow("no encoder there") << QStringList{"--profile", "1", "--encoder", "missing/ffmpeg"} + both
                                      << "" << 2 << 0 << "missing/ffmpeg";
    // a.avi is one of the sources the test makes, so the output folder's name is already taken by
    // a plain file.
    QTest::newRow("output is a file") << QStringList{"--profile", "1", "--output", "a.avi"} + fake + both
                                      << "" << 2 << 0 << "not a folder";
    // Every file would fail for the same reason: the run says it once and converts nothing.
    QTest::newRow("output folder cannot be made")
        << QStringList{"--profile", "1", "--output", "a.avi/out"} + fake + both << "" << 2 << 0
        << "orvanta-convert: cannot create the output folder ";
    // Not even the superuser may create files there.
    QTest::newRow("output folder cannot be written")
        << QStringList{"--profile", "1", "--output", "/proc"} + fake + both << "" << 2 << 0
        << "orvanta-convert: cannot write into the output folder /proc: ";
    // One letter away from --profile: a near miss must be refused by name rather than accepted as
    // the option meant.
    QTest::newRow("unknown option") << QStringList{"--profiles", "1"} + fake + both << "" << 2 << 0 << "profiles";
    // The leading dash makes the name look like a group of options. The message has to give the
    // way out, and the next row shows that the same file is converted once it stands after "--".
    QTest::newRow("file name taken for options")
        << QStringList{"--profile", "1"} + fake + QStringList{"-dash.avi"} << "" << 2 << 0
        << "put -- before the file names: orvanta-convert [options] -- -dash.avi";
    QTest::newRow("file name after --") << QStringList{"--profile", "1"} + fake + QStringList{"--", "-dash.avi"}
                                        << ProgressScript << 0 << 1 << "";
    QTest::newRow("log in a missing folder")
        << QStringList{"--profile", "1", "--log", "nowhere/my.log"} + fake + both << "" << 2 << 0 << "nowhere/my.log";
}

void TestCli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, script);
    QFETCH(int, encoderRuns);
    QFETCH(QString, mentioned);
    makeFile("a.avi");
    makeFile("b.avi");
    makeFile("-dash.avi");
    m_environment.insert("FAKE_SCRIPT", script);

    const ToolRun run = runTool(arguments);
    QTEST(run.exitCode, "status");
    QCOMPARE(runs().size(), encoderRuns);
    if (mentioned.isEmpty()) {
        // Empty even in the rows where a conversion fails: a failed file is told in the ordinary
        // output, and the error stream is kept for calls that are refused.
        QCOMPARE(run.err, QByteArray());
        QVERIFY(run.out.contains("Summary: "));
    } else {
        // Wrong usage converts nothing and leaves nothing behind.
        QVERIFY2(run.err.contains(mentioned.toUtf8()), run.err.constData());
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!QFileInfo::exists(path("Converted Videos")));
    }
}

void TestCli::profileNeedsItsEncoders_data()
{
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<QString>("encoders"); // what the encoder lists; "-" for no list
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mentioned");
    // The listing has libopus, so only the video encoder may be named. The text expected ends in
    // "libsvtav1, which", so a second name after the comma would not match.
    QTest::newRow("profile without its video encoder")
        << QStringList{"--profile", "220"} << "libx264 aac libopus" << 2
        << "Profile 220 needs the encoder libsvtav1, which";
    // No profile is given, so the format's default is the one examined. With both encoders
    // missing, one message names them together, separated by a comma.
    QTest::newRow("format whose default lacks two")
        << QStringList{"--format", "220"} << "libx264 aac" << 2 << "needs the encoder libsvtav1, libopus";
    QTest::newRow("an old profile too") << QStringList{"--profile", "2"} << "libx264 aac" << 2 << "libmp3lame";
    QTest::newRow("everything there") << QStringList{"--profile", "220"} << "libsvtav1 libopus" << 0 << "";
    // Without a list nothing can be shown to be missing, so the conversion goes ahead. The other
    // tests here never set FAKE_ENCODERS and count on this.
    QTest::newRow("no list to go by") << QStringList{"--profile", "220"} << "-" << 0 << "";
}

void TestCli::profileNeedsItsEncoders()
{
    QFETCH(QStringList, choice);
    QFETCH(QString, encoders);
    QFETCH(int, status);
    QFETCH(QString, mentioned);
    makeFile("a.avi");
    if (encoders != QLatin1String("-"))
        m_environment.insert("FAKE_ENCODERS", encoders);

    const ToolRun run = runTool(choice + QStringList{"--encoder", FAKE_ENCODER_PATH, "a.avi"});
    QCOMPARE(run.exitCode, status);
    if (mentioned.isEmpty()) {
        QCOMPARE(runs().size(), 1);
        return;
    }
    // Refused before anything is converted: the question for the list is no conversion.
    QVERIFY2(run.err.contains(mentioned.toUtf8()), run.err.constData());
    QVERIFY2(run.err.contains(QByteArray(FAKE_ENCODER_PATH)), run.err.constData());
    // The tool must have started the encoder to learn its list, so an empty record also shows that
    // such a question is not recorded as a run.
    QCOMPARE(runs().size(), 0);
    QVERIFY(!QFileInfo::exists(path("Converted Videos")));
}

void TestCli::helpOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    // Offered by --help itself.
    QTest::newRow("--help-all") << "--help-all";
}

void TestCli::helpOptions()
{
    QFETCH(QString, option);
    const ToolRun run = runTool({option});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // The same three texts are expected from each spelling, so -h may not print a shorter help
    // than --help. No profile or encoder is given: help must come before those are asked for.
    QVERIFY2(run.out.contains("Usage: ") && run.out.contains("--help-all") && run.out.contains("--dry-run"),
             run.out.constData());
}

void TestCli::nothingFound_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("empty folder") << "";
    QTest::newRow("no media file in the folder") << "notes.txt";
}

void TestCli::nothingFound()
{
    QFETCH(QString, content);
    QVERIFY(QDir().mkpath(path("clips")));
    if (!content.isEmpty())
        makeFile("clips/" + content);
    const ToolRun run = runTool({"--profile", "1", "--encoder", FAKE_ENCODER_PATH, "clips"});
    // The call is correct, so the status is 1 and not 2, and the summary is still printed although
    // the message goes to the error stream.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("orvanta-convert: No video or audio file was found.\n"));
    QVERIFY(run.out.contains("Summary: 0 done, 0 failed, 0 stopped\n"));
    QVERIFY(runs().isEmpty());
}

void TestCli::plainLineShowsTheEstimateOfItsUpdate_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QStringList>("lines");

    // A 100 s source at 25 frames a second: 2500 frames, 2000 and 1250 still to do.
    QTest::newRow("whole frames a second")
        << "50" << QStringList{"a.avi: 20% (Ready in: 0 min 40 sec)", "a.avi: 50% (Ready in: 0 min 25 sec)"};
    // A slow encoder prints its speed with decimals.
    QTest::newRow("decimal frames a second")
        << "4.2" << QStringList{"a.avi: 20% (Ready in: 7 min 56 sec)", "a.avi: 50% (Ready in: 4 min 57 sec)"};
}

void TestCli::plainLineShowsTheEstimateOfItsUpdate()
{
    QFETCH(QString, speed);
    QFETCH(QStringList, lines);
    // The same 100 s that the script below prints as the source's duration, where the usual script
    // has 10 s.
    m_environment.insert("FAKE_READBACK_SECONDS", "100");
    m_environment.insert("FAKE_SCRIPT", QString(R"(err   Duration: 00:01:40.00, start: 0.000000, bitrate: 1205 kb/s\n
err     Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr, 90k tbn\n
err frame=  500 fps= SPEED q=28.0 size=     100kB time=00:00:20.00 bitrate= 409.6kbits/s\r
sleep 100
err frame= 1250 fps= SPEED q=28.0 size=     250kB time=00:00:50.00 bitrate= 409.6kbits/s\r
sleep 100
write converted
)")
                                            .replace("SPEED", speed));
    makeFile("a.avi");
    const ToolRun run = runTool({"--profile", "1", "--encoder", FAKE_ENCODER_PATH, "a.avi"});
    QCOMPARE(run.exitCode, 0);
    // Keeps only the percent lines, each with the estimate behind it. They are compared as a
    // whole, so an estimate belonging to an earlier update, or an additional line, fails the test.
    const QStringList progress = QString::fromUtf8(run.out).split('\n').filter(QRegularExpression("^a.avi: \\d+%"));
    QCOMPARE(progress, lines);
}

void TestCli::toolKeepsTheComputerAwakeWhileConverting()
{
    PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon is needed (package dbus-daemon)");
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    FakeLogind logind;
    QVERIFY(logind.serveOn(services));
    // Both bus addresses lead to the private bus, so the tool talks to the fake service and never
    // to the login service of the machine running the tests.
    m_environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    m_environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    // Each conversion lasts 400 ms, which leaves time to see the lock taken while the first one is
    // still at work.
    m_environment.insert("FAKE_SCRIPT", "sleep 400\nwrite converted\n");
    makeFile("a.avi");
    makeFile("b.avi");

    QProcess *tool = startTool({"--profile", "1", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "a.avi", "b.avi"});
    // The fake answers on this test's event loop, so the wait must keep it turning.
    QTRY_COMPARE_WITH_TIMEOUT(logind.inhibitCalls.size(), 1, 10000);
    QCOMPARE(logind.inhibitCalls.first().what, QStringLiteral("sleep:idle"));
    QCOMPARE(logind.inhibitCalls.first().mode, QStringLiteral("block"));
    QCOMPARE(logind.inhibitCalls.first().who, QStringLiteral("orvanta-convert"));
    QCOMPARE(logind.inhibitCalls.first().why, QStringLiteral("Converting files: 2"));
    QTRY_COMPARE_WITH_TIMEOUT(tool->state(), QProcess::NotRunning, 60000);
    QCOMPARE(tool->exitCode(), 0);
    // The lock must be given back by the time the tool has ended.
    QVERIFY(!logind.lockOpen(0));
    // Counted again after both files: one lock covers the whole run, and the second file takes
    // none of its own.
    QCOMPARE(logind.inhibitCalls.size(), 1);
}

void TestCli::liveLinesFitTheTerminal_data()
{
    QTest::addColumn<QString>("name");
    // The start of the name that fits on a live line of a 40-column terminal: the last
    // column stays free and " 20%  " comes first, which leaves 33 columns.
    QTest::addColumn<QString>("shown");

    const QString wide = QString::fromUtf8("映画ファイル名前日本語長い名前のテスト動画");
    const QString accented = QString::fromUtf8("e\xcc\x81");       // e and a combining acute accent
    const QString clapper = QString::fromUtf8("\xf0\x9f\x8e\xac"); // an emoji beyond the first 65536
    // 26 letters and 7 digits make the 33 columns, one for each character.
    QTest::newRow("letters") << "abcdefghijklmnopqrstuvwxyz0123456789.avi"
                             << "abcdefghijklmnopqrstuvwxyz0123456";
    // Each of these characters takes two columns: 16 of them fill 32, and a 17th would need
    // columns 33 and 34. It is left out whole and one column stays empty.
    QTest::newRow("wide character across the edge") << wide + ".avi" << wide.left(16);
    // The leading letter shifts the rest by one column, so 1 + 16 * 2 = 33 and the line is filled
    // exactly.
    QTest::newRow("wide characters up to the edge") << "a" + wide + ".avi"
                                                    << "a" + wide.left(16);
    // The accent takes no column, so 33 pairs fit although they are 66 characters of the string.
    // Counting characters would cut the name in half.
    QTest::newRow("combining marks") << accented.repeated(40) + ".avi" << accented.repeated(33);
    // Each emoji takes two columns and also two units of a QString, so 16 of them fit, as with the
    // other wide characters, and a cut must not fall between the two halves of one.
    QTest::newRow("emoji") << clapper.repeated(20) + ".avi" << clapper.repeated(16);
}

void TestCli::liveLinesFitTheTerminal()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    makeFile(name);

    // The tool draws its live display only on a terminal: its standard output is a pseudo-terminal here.
    int controller = -1;
    int terminal = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 40;
    QCOMPARE(::openpty(&controller, &terminal, nullptr, nullptr, &size), 0);
    // Runs on each way out, a failed check included. It is declared before the notifier, which is
    // therefore destroyed first and never watches a closed descriptor.
    const auto closeBoth = qScopeGuard([&] {
        ::close(controller);
        ::close(terminal);
    });
    ::fcntl(controller, F_SETFL, ::fcntl(controller, F_GETFL) | O_NONBLOCK);
    QByteArray screen;
    QSocketNotifier readable(controller, QSocketNotifier::Read);
    // Reads until nothing is waiting. The controller was made non-blocking above, so the last
    // read() fails at once instead of holding up the test.
    const auto readScreen = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(controller, buffer, sizeof buffer)) > 0;)
            screen.append(buffer, n);
    };
    // The screen is emptied while the tool is running, because a terminal's buffer is small and a
    // writer has to wait once it is full.
    connect(&readable, &QSocketNotifier::activated, this, readScreen);

    m_environment.insert("TERM", "xterm");
    m_tool = std::make_unique<QProcess>();
    m_tool->setProcessEnvironment(m_environment);
    m_tool->setWorkingDirectory(m_dir->path());
    // Runs in the child between fork and exec, where little more than a plain system call such as
    // dup2() is allowed. Only the standard output becomes the terminal.
    m_tool->setChildProcessModifier([terminal] { ::dup2(terminal, STDOUT_FILENO); });
    m_tool->start(Tool, {"--profile", "1", "--encoder", FAKE_ENCODER_PATH, "--", name});
    QTRY_COMPARE_WITH_TIMEOUT(m_tool->state(), QProcess::NotRunning, 60000);
    QCOMPARE(m_tool->exitCode(), 0);
    // Fetches what arrived after the last notification that the event loop delivered.
    readScreen();

    // Takes out the escape sequences and the carriage returns, among them those the terminal
    // itself adds before each line feed, so that splitting at line feeds leaves plain text.
    static const QRegularExpression cursorMoves("\x1b\\[[0-9;]*[A-Za-z]|\r");
    static const QRegularExpression liveLine("^ *\\d+%  ");
    const QStringList lines = QString::fromUtf8(screen).remove(cursorMoves).split('\n').filter(liveLine);
    QVERIFY2(!lines.isEmpty(), screen.constData());
    // The first 6 characters are the percentage and its gap, as in " 20%  " or "100%  "; what
    // follows has to be the shortened name and nothing more.
    for (const QString &line : lines)
        QCOMPARE(line.mid(6), shown);
    // The overall line follows the file, and once the file has ended none is drawn.
    const QString text = QString::fromUtf8(screen).remove(cursorMoves);
    const QStringList overall = text.split('\n').filter(QRegularExpression("^Overall: "));
    QVERIFY(!overall.isEmpty());
    // Looks only at the text from the last "Done: " on, where the overall line must not appear
    // again.
    QVERIFY2(!text.mid(text.lastIndexOf("Done: ")).contains("Overall: "), qPrintable(text));
    static const QRegularExpression percent("^Overall: (\\d+)%");
    QVERIFY2(percent.match(overall.last()).captured(1).toInt() > 0, qPrintable(overall.last()));
}

void TestCli::plainOutputOfARun()
{
    makeFile("a.avi");
    makeFile("b.avi");
    // This script prints no stream line with a frame rate, and the percent lines expected below
    // carry no estimate.
    m_environment.insert("FAKE_SCRIPT", FailsOnBAtTheEnd);

    const ToolRun run = runTool({"--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH,
                                 "a.avi", "b.avi"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());
    const QString out = path("out");
    // The next file starts as soon as the encoder of the one before has ended, while
    // that one's output is read back: each file's lines keep their order.
    const QStringList ofA{
        "Started: a.avi",
        "a.avi: 20%",
        "a.avi: 50%",
        "a.avi: 100%",
        "Done: a.avi -> " + out + "/a.mp4",
    };
    const QStringList ofB{
        "Started: b.avi",
        "b.avi: 20%",
        "b.avi: 50%",
        "Failed: b.avi",
        "  the encoder ended with exit code 1",
    };
    // The last, empty entry comes from the line feed that ends the output, since split() returns
    // what follows it as well.
    const QStringList summary{
        "Summary: 1 done, 1 failed, 0 stopped",
        "  done: " + path("a.avi") + " -> " + out + "/a.mp4",
        "  failed: " + path("b.avi"),
        "Run again with --log FILE to read the encoder's output.",
        "",
    };
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    // Cuts the summary off the end and checks the rest as two separate sequences: the lines naming
    // a.avi must be ofA in order, and what remains without them must be ofB in order. The lines of
    // the two files may be mixed, but an unexpected line is left over and fails the comparison.
    const QStringList files = lines.mid(0, lines.size() - summary.size());
    QCOMPARE(lines.mid(files.size()), summary);
    QCOMPARE(files.filter("a.avi"), ofA);
    QStringList rest = files;
    for (const QString &line : ofA)
        rest.removeOne(line);
    QCOMPARE(rest, ofB);

    QFile converted(out + "/a.mp4");
    QVERIFY(converted.open(QIODevice::ReadOnly));
    QCOMPARE(converted.readAll(), QByteArray("converted"));
    // The paths reach the encoder absolute, as arguments of their own.
    const QList<FakeEncoderRun> recorded = runs();
    QCOMPARE(recorded.size(), 2);
    QVERIFY(recorded.first().arguments.contains(path("a.avi")));
    QCOMPARE(outputOf(recorded.first()), out + "/a.mp4");
}

void TestCli::interrupt_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("parallel");
    // The usual shell convention of 128 plus the signal's number: SIGINT is 2 and gives 130,
    // SIGTERM is 15 and gives 143.
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<bool>("wrapped"); // the encoder is a script that runs the real one as its child

    // With one conversion at a time, b.avi is still waiting when the signal comes, so it is
    // reported as not started rather than stopped.
    const QStringList oneStopped{"Summary: 0 done, 0 failed, 1 stopped, 1 not started", "  stopped: a.avi",
                                 "  not started: b.avi"};
    const QStringList bothStopped{"Summary: 0 done, 0 failed, 2 stopped", "  stopped: a.avi", "  stopped: b.avi"};
    QTest::newRow("Ctrl+C, one at a time") << int(SIGINT) << "1" << 130 << oneStopped << false;
    QTest::newRow("Ctrl+C, both running") << int(SIGINT) << "2" << 130 << bothStopped << false;
    QTest::newRow("terminated") << int(SIGTERM) << "1" << 143 << oneStopped << false;
    QTest::newRow("Ctrl+C, both behind a wrapper script") << int(SIGINT) << "2" << 130 << bothStopped << true;
}

void TestCli::interrupt()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, parallel);
    QFETCH(QStringList, summary);
    QFETCH(bool, wrapped);
    makeFile("a.avi");
    makeFile("b.avi");
    m_environment.insert("FAKE_SCRIPT", SleepsLong);
    QString encoder = FAKE_ENCODER_PATH;
    if (wrapped) {
        // Not exec: the encoder is the script's child, and only its process group reaches it.
        encoder = path("wrapped-encoder");
        // The lines after the encoder's call need the shell to stay, so it remains the encoder's
        // parent, and its exit passes on the encoder's status.
        makeFile("wrapped-encoder", "#!/bin/sh\n\"" FAKE_ENCODER_PATH "\" \"$@\"\nstatus=$?\nexit $status\n");
        QVERIFY(QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcess *tool = startTool({"--profile", "1", "--parallel", parallel, "--output", "out", "--encoder",
                                encoder, "a.avi", "b.avi"});
    QVERIFY(tool->waitForStarted());

    const int running = parallel.toInt();
    // Waits until each conversion that may run at once has reached its encoder. A signal sent
    // earlier would find fewer of them running, and the summary would count differently.
    QTRY_COMPARE_WITH_TIMEOUT(runs().size(), running, 10000);
    QVERIFY(::kill(pid_t(tool->processId()), signalNumber) == 0);
    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(tool->waitForFinished(10000));
    QVERIFY(stopping.elapsed() < 5000); // far less than the encoder's sleep
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QTEST(tool->exitCode(), "status");

    // The summary names each file by its full path.
    QStringList lines = QString::fromUtf8(tool->readAllStandardOutput()).split('\n');
    const qsizetype summaryAt = lines.indexOf(summary.first());
    QVERIFY2(summaryAt >= 0, qPrintable(lines.join('\n')));
    lines = lines.mid(summaryAt, summary.size());
    // Starts at 1 because the heading contains ": " as well. "  stopped: a.avi" becomes "
    // stopped: " followed by the test folder's path and "/a.avi".
    for (qsizetype i = 1; i < summary.size(); ++i)
        summary[i].replace(QLatin1String(": "), QLatin1String(": ") + m_dir->path() + '/');
    QCOMPARE(lines, summary);
    // Unchanged since before the signal: stopping one conversion must not let the next one start.
    QCOMPARE(runs().size(), running);
    QVERIFY2(ProcessesMentioning(m_dir->path()).isEmpty(), "an encoder was left running");
}

void TestCli::emptyFileIsSkipped()
{
    makeFile("empty.avi", "");
    makeFile("a.avi");
    // The empty file comes first, so the run has to go on past it to reach a.avi. Although that
    // one is converted, the skipped file makes the status 1.
    const ToolRun run = runTool({"--profile", "1", "--encoder", FAKE_ENCODER_PATH, "empty.avi", "a.avi"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err),
             "orvanta-convert: The following file is not a valid video or audio file:\n\""
                 + path("empty.avi") + "\"\n");
    QVERIFY(run.out.contains("Summary: 1 done, 0 failed, 0 stopped, 1 skipped\n"));
    QVERIFY(run.out.contains(("  skipped: " + path("empty.avi") + "\n").toUtf8()));
    const QList<FakeEncoderRun> recorded = runs();
    QCOMPARE(recorded.size(), 1);
    QVERIFY(recorded.first().arguments.contains(path("a.avi")));
}

void TestCli::folderIsWalked()
{
    makeFile("clips/sub/x.mp4");
    makeFile("clips/y.mp3");
    makeFile("clips/notes.txt");
    // What an earlier run wrote into the default output folder, inside the walked one.
    makeFile("clips/Converted Videos/x.avi");

    QProcess *tool = startTool({"--profile", "1", "--encoder", FAKE_ENCODER_PATH, "."}, path("clips"));
    QVERIFY(tool->waitForFinished(60000));
    QCOMPARE(tool->exitCode(), 0);

    QStringList inputs;
    // The source stands before the output, so the first argument that names the clips folder is
    // the source.
    for (const FakeEncoderRun &run : runs())
        inputs << run.arguments.filter(path("clips/")).first();
    // Neither notes.txt nor the x.avi of the earlier run is among the sources, and the subfolder's
    // file comes before the folder's own.
    QCOMPARE(inputs, (QStringList{path("clips/sub/x.mp4"), path("clips/y.mp3")}));
    // x.avi was already taken by the earlier run, so the new output is numbered instead of
    // replacing it.
    QVERIFY(QFileInfo(path("clips/Converted Videos/x_1.avi")).size() > 0);
    QVERIFY(QFileInfo(path("clips/Converted Videos/y.avi")).size() > 0);
}

void TestCli::nameThatIsNoUtf8OnTheCommandLine()
{
    const QByteArray folder = QFile::encodeName(m_dir->path());
    QVERIFY(MakeRawFile(folder + "/bad\xff\xfe.avi"));

    // QProcess passes arguments as UTF-8; the shell's printf makes the raw bytes.
    m_tool = std::make_unique<QProcess>();
    m_tool->setProcessEnvironment(m_environment);
    m_tool->setWorkingDirectory(m_dir->path());
    // After -c, the first argument becomes $0, here the tool, and the next one $1, the encoder.
    // The octal \377\376 are the bytes ff fe of the file made above. With exec the tool takes the
    // shell's place, so the exit code read below, and a kill in cleanup(), concern the tool
    // itself.
    m_tool->start("/bin/sh", {"-c", R"sh(exec "$0" --profile 1 --output out --encoder "$1" "$(printf 'bad\377\376.avi')")sh",
                              Tool, FAKE_ENCODER_PATH});
    QVERIFY(m_tool->waitForFinished(60000));
    QCOMPARE(m_tool->exitCode(), 0);
    QVERIFY(m_tool->readAllStandardOutput().contains("Summary: 1 done"));
    struct stat output
    {
    };
    // Asked through the system call with the raw bytes, because a QString cannot be relied on to
    // carry a name that is not UTF-8.
    QVERIFY(::stat((folder + "/out/bad\xff\xfe.avi").constData(), &output) == 0);
    QVERIFY(output.st_size > 0);
    // Removed by its bytes for the same reason, before the temporary folder is deleted through
    // Qt's names.
    RemoveRawTree(folder + "/bad\xff\xfe.avi");
    RemoveRawTree(folder + "/out");
}

void TestCli::outputFolderAndTheWalk_data()
{
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("walked");
    // Relative to the test's folder.
    QTest::addColumn<QStringList>("converted");

    // The output folder lies below the walked one and is left out of the walk, so old.avi in it is
    // not a source.
    QTest::newRow("output inside the walked folder")
        << ""
        << "clips/out"
        << "clips" << QStringList{"clips/sub/x.mp4", "clips/y.mp3"};
    // When the walked folder is itself the output folder it cannot be left out, or nothing would
    // remain to convert. Its subfolder "out" is then a folder like the others.
    QTest::newRow("output is the walked folder")
        << ""
        << "clips"
        << "clips" << QStringList{"clips/out/old.avi", "clips/sub/x.mp4", "clips/y.mp3"};
    // Both names are relative to the working folder "clips", so "." puts the outputs one level
    // above the walked "sub".
    QTest::newRow("output above the walked folder")
        << "clips"
        << "."
        << "sub" << QStringList{"clips/sub/x.mp4"};
    // The walked folder lies inside the output folder. Passing over whatever is below the output
    // folder would lose the named source.
    QTest::newRow("walk inside the output folder")
        << ""
        << "clips"
        << "clips/sub" << QStringList{"clips/sub/x.mp4"};
}

void TestCli::outputFolderAndTheWalk()
{
    QFETCH(QString, workingFolder);
    QFETCH(QString, output);
    QFETCH(QString, walked);
    QFETCH(QStringList, converted);
    makeFile("clips/sub/x.mp4");
    makeFile("clips/y.mp3");
    makeFile("clips/out/old.avi");

    // Profile 1 writes ".avi" files, which a walk still going on would find.
    QProcess *tool = startTool({"--profile", "1", "--output", output, "--encoder", FAKE_ENCODER_PATH, walked},
                               path(workingFolder));
    QVERIFY(tool->waitForFinished(60000));
    QCOMPARE(tool->exitCode(), 0);
    for (QString &input : converted)
        input = path(input);
    // The order counts too: the sources are expected sorted by path, and one at a time, so the
    // record follows the walk. An output picked up as a source would add an entry.
    QCOMPARE(encodedSources(), converted);
}

void TestCli::keepTreeMirrorsTheWalkedFolders_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("converted") << false;
    QTest::newRow("dry run") << true;
}

// A tree given with --keep-tree comes out as the same tree under the output folder;
// a file named alone goes straight into it, as without the option.
void TestCli::keepTreeMirrorsTheWalkedFolders()
{
    QFETCH(bool, dryRun);
    makeFile("study/subject 042/session/run 007.avi");
    makeFile("study/subject 043/session/run 007.avi");
    makeFile("study/top.avi");
    makeFile("alone.avi");
    m_environment.insert("FAKE_SCRIPT", "write converted\n");
    // The given folder's own name is not repeated below the output folder: study/top.avi becomes
    // out/top.mp4, while the folders inside study are kept. That also separates the two files of
    // one name.
    QStringList arguments{"--format", "MP4", "--keep-tree", "--output", "out", "--encoder", FAKE_ENCODER_PATH,
                          "study", "alone.avi"};
    if (dryRun)
        arguments.prepend("--dry-run");
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    // Written in sorted order, since the outputs are sorted before they are compared with this
    // list.
    const QStringList expected{"out/alone.mp4", "out/subject 042/session/run 007.mp4",
                               "out/subject 043/session/run 007.mp4", "out/top.mp4"};
    // Holds for both rows, as a dry run also makes the folders and reserves each output with an
    // empty file.
    for (const QString &output : expected)
        QVERIFY2(QFileInfo(path(output)).isFile(), qPrintable(output + "\n" + run.out));
    if (dryRun) {
        QVERIFY2(run.out.contains("subject 042/session/run 007.mp4"), qPrintable(run.out));
        return;
    }
    QStringList outputs;
    for (const FakeEncoderRun &recorded : runs())
        outputs << QDir(path("out")).relativeFilePath(outputOf(recorded));
    outputs.sort();
    for (QString &output : outputs)
        output = QStringLiteral("out/") + output;
    QCOMPARE(outputs, expected);
}

void TestCli::sameFileIsConvertedOnce()
{
    makeFile("in/a.mp4");
    makeFile("in/b.mp4");
    QVERIFY(QFile::link(path("in/a.mp4"), path("link.mp4")));
    // a.mp4 is reached four ways: through the folder, by its name, by a path with ".." in it and
    // through a symbolic link. The folder itself is also given twice. The path met first, the one
    // from the walk, is the one converted.
    const ToolRun run = runTool({"--profile", "1", "--encoder", FAKE_ENCODER_PATH, "in", "in/a.mp4",
                                 "./in/../in/a.mp4", "link.mp4", "in"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(encodedSources(), (QStringList{path("in/a.mp4"), path("in/b.mp4")}));
    QVERIFY(run.out.contains("Summary: 2 done, 0 failed, 0 stopped\n"));
}

void TestCli::dryRunDoesWhatARunDoes_data()
{
    QTest::addColumn<QString>("runner");
    QTest::addColumn<QStringList>("runnerArguments");
    QTest::newRow("sh") << "sh" << QStringList{};
    // GNU parallel runs each line it reads as a command, here four at once, so no line may depend
    // on another having ended. --will-cite keeps its citation notice away.
    QTest::newRow("GNU parallel") << "parallel" << QStringList{"--will-cite", "--jobs", "4"};
}

void TestCli::dryRunDoesWhatARunDoes()
{
    QFETCH(QString, runner);
    QFETCH(QStringList, runnerArguments);
    const QString runnerPath = QStandardPaths::findExecutable(runner);
    if (runnerPath.isEmpty())
        QSKIP("the runner is not installed");

    // Names a shell or a runner could take for something else, and two that want one output name.
    const QStringList names{"in/plain.avi", "in/two words.mkv", "in/it's.mp4", "in/$(touch pwned).avi",
                            "in/back`tick`.mov", "in/quote\"d.wmv", "in/{}.flv", "in/-dash.avi",
                            "in/same.avi", "in/same.mkv", "in/star*.mpg", "in/sub/über 日本.mp3"};
    for (const QString &name : names)
        makeFile(name);
    // A name already taken in either output folder is not chosen.
    makeFile("out-run/plain.mp4", "earlier");
    makeFile("out-dry/plain.mp4", "earlier");
    m_environment.insert("FAKE_SCRIPT", "write converted\n");

    const ToolRun run = runTool({"--profile", "880", "--output", "out-run", "--encoder", FAKE_ENCODER_PATH, "in"});
    QCOMPARE(run.exitCode, 0);
    const QList<FakeEncoderRun> ranByTheTool = runs();
    QCOMPARE(ranByTheTool.size(), names.size());
    // Starts a new record, so that the runs read after this belong to the dry run and its lines
    // alone.
    QVERIFY(QFile::remove(path("runs")));

    const ToolRun dry =
        runTool({"--dry-run", "--profile", "880", "--output", "out-dry", "--encoder", FAKE_ENCODER_PATH, "in"});
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(dry.err, QByteArray());
    QVERIFY(runs().isEmpty());
    // Each line's output is reserved with an empty placeholder for the line to fill.
    QCOMPARE(QDir(path("out-dry")).entryList(QDir::Files).size(), names.size() + 1);
    // The name taken beforehand keeps its content. It is the one file more in the count above: 12
    // sources give 12 placeholders, and with this one 13 files.
    QCOMPARE(readFile(path("out-dry/plain.mp4")), QByteArray("earlier"));
    QCOMPARE(dry.out.count('\n'), names.size());

    QProcess shell;
    shell.setProcessEnvironment(m_environment);
    // Not the folder the dry run was made in, so the lines must work from anywhere. It is also
    // where an executed "touch pwned" would leave its file, which is looked for below.
    shell.setWorkingDirectory(path("in"));
    shell.start(runnerPath, runnerArguments);
    QVERIFY(shell.waitForStarted());
    shell.write(dry.out);
    // The end of its input tells the runner that no more lines follow; without it the wait below
    // would run into its limit.
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(60000));
    QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    QVERIFY(!QFileInfo::exists(path("in/pwned")));

    // The same calls, but for the output folder; a runner may run them in any order.
    QStringList expected;
    for (const FakeEncoderRun &encoderRun : ranByTheTool) {
        // The last argument is a path in a private folder, which differs between runs, so the
        // final name takes its place before the calls are compared. The other arguments stay as
        // they are.
        const QStringList arguments = encoderRun.arguments.mid(0, encoderRun.arguments.size() - 1) << outputOf(encoderRun);
        expected << arguments.join('|').replace(path("out-run/"), path("out-dry/"));
    }
    // A line's encoder keeps off the runner's standard input and writes in a private
    // folder beside the output, like a conversion.
    QStringList recorded;
    for (const FakeEncoderRun &encoderRun : runs()) {
        QCOMPARE(encoderRun.arguments.value(0), QStringLiteral("-nostdin"));
        QVERIFY2(FinalPathOf(encoderRun.arguments.last()) != encoderRun.arguments.last(),
                 qPrintable(encoderRun.arguments.last()));
        // Drops the first argument, -nostdin, and the last, the private path: of n arguments, n -
        // 2 remain, starting at index 1. What is left must equal the tool's own call.
        const QStringList arguments = encoderRun.arguments.mid(1, encoderRun.arguments.size() - 2)
                                      << outputOf(encoderRun);
        recorded << arguments.join('|');
    }
    QVERIFY(PartialFoldersIn(path("out-dry")).isEmpty());
    // Both lists are sorted because the runner may have run its lines in another order than the
    // tool.
    expected.sort();
    recorded.sort();
    QCOMPARE(recorded, expected);

    QDirIterator files(path("out-run"), QDir::Files);
    QStringList outputs;
    while (files.hasNext())
        outputs << QFileInfo(files.next()).fileName();
    outputs.sort();
    QCOMPARE(QDir(path("out-dry")).entryList(QDir::Files, QDir::Name), outputs);
    // The two sources named "same" share one output name, so the second is numbered, and plain.mp4
    // was taken before the run, so its source gets plain_1.mp4.
    QVERIFY(outputs.contains("same.mp4") && outputs.contains("same_1.mp4") && outputs.contains("plain_1.mp4"));
}

void TestCli::dryRunLeavesOutLineBreaks()
{
    makeFile("in/a.avi");
    makeFile("in/two\nlines.avi");
    const ToolRun dry = runTool({"--dry-run", "--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH,
                                 "in"});
    // One command stands on one line, so a name holding a line break cannot be written out. The
    // file is told on the error stream with "?" for the break, the status becomes 1, and the other
    // file still gets its line.
    QCOMPARE(dry.exitCode, 1);
    QVERIFY2(dry.err.contains("two?lines.avi"), dry.err.constData());
    QCOMPARE(dry.out.count('\n'), 1);
    QVERIFY(dry.out.contains(path("in/a.avi").toUtf8()));
    QVERIFY(runs().isEmpty());
}

// Two dry runs of same-named sources into one folder: each reserves its names with
// an empty file, so the second takes the next name, and a line fills its own
// placeholder but never writes over a file that has content.
void TestCli::dryRunsReserveTheirNames()
{
    makeFile("in1/clip.avi");
    makeFile("in2/clip.avi");
    const QStringList options{"--dry-run", "--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH};
    const ToolRun first = runTool(options + QStringList{"in1"});
    // The first dry run has ended by now, so only its placeholder can tell this one that clip.mp4
    // is taken.
    const ToolRun second = runTool(options + QStringList{"in2"});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(first.out.contains(path("out/clip.mp4").toUtf8()), first.out.constData());
    QVERIFY2(second.out.contains(path("out/clip_1.mp4").toUtf8()), second.out.constData());
    for (const char *placeholder : {"out/clip.mp4", "out/clip_1.mp4"}) {
        QVERIFY(QFileInfo(path(placeholder)).isFile());
        QCOMPARE(QFileInfo(path(placeholder)).size(), 0);
    }

    m_environment.insert("FAKE_SCRIPT", "write converted\n");
    QByteArray said;
    // Runs one printed line in a shell and returns its exit code, or -1 when it crashed or took
    // longer than 20 s. What it printed is left in said, replaced by each call.
    const auto runLine = [this, &said](const QByteArray &line) {
        QProcess shell;
        shell.setProcessEnvironment(m_environment);
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(line)});
        const bool ended = shell.waitForFinished(20000) && shell.exitStatus() == QProcess::NormalExit;
        said = shell.readAllStandardOutput();
        return ended ? shell.exitCode() : -1;
    };
    QCOMPARE(runLine(first.out.trimmed()), 0);
    QCOMPARE(readFile(path("out/clip.mp4")), QByteArray("converted"));
    // Run again (or by another dry run's runner): its output is there, whole, and stays.
    m_environment.insert("FAKE_SCRIPT", "write replaced\n");
    // The encoder would now write other bytes, so an output that was written over would show it.
    QCOMPARE(runLine(first.out.trimmed()), 0);
    QVERIFY2(said.startsWith("already done: "), said.constData());
    QCOMPARE(readFile(path("out/clip.mp4")), QByteArray("converted"));
    // The second call of the line ended before it reached the encoder, so only the first is
    // recorded.
    QCOMPARE(runs().size(), 1);
    // A conversion finds both names taken as well.
    const ToolRun run = runTool({"--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "in1"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(path("out/clip_2.mp4").toUtf8()), run.out.constData());
}

void TestCli::dryRunLinesKeepTheBytesOfNames_data()
{
    QTest::addColumn<QString>("runner");
    QTest::addColumn<QStringList>("runnerArguments");
    QTest::newRow("sh") << "sh" << QStringList{};
    QTest::newRow("GNU parallel") << "parallel" << QStringList{"--will-cite"};
}

// A name that is not UTF-8 stands in the line with its own bytes, so the line
// converts the file that a conversion of the folder would.
void TestCli::dryRunLinesKeepTheBytesOfNames()
{
    QFETCH(QString, runner);
    QFETCH(QStringList, runnerArguments);
    const QString runnerPath = QStandardPaths::findExecutable(runner);
    if (runnerPath.isEmpty())
        QSKIP("the runner is not installed");

    const QByteArray root = QFile::encodeName(m_dir->path());
    QVERIFY(MakeRawFolder(root + "/in"));
    QVERIFY(MakeRawFile(root + "/in/bad\xff\xfe it's.avi"));
    const ToolRun dry = runTool({"--dry-run", "--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "in"});
    QCOMPARE(dry.exitCode, 0);
    // Inside single quotes a shell takes a quote as the end, so the line closes the string, adds
    // an escaped quote and opens it again: it's becomes it'\''s. The bytes ff fe stand there
    // unchanged.
    QVERIFY2(dry.out.contains("bad\xff\xfe it'\\''s.avi'"), dry.out.constData());

    m_environment.insert("FAKE_SCRIPT", "write converted\n");
    QProcess shell;
    shell.setProcessEnvironment(m_environment);
    shell.start(runnerPath, runnerArguments);
    QVERIFY(shell.waitForStarted());
    shell.write(dry.out);
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(60000));
    QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    // Opened by its bytes, as the name is not UTF-8. If the file is missing nothing is read, and
    // the comparison with "converted" fails.
    std::ifstream output((root + "/out/bad\xff\xfe it's.mp4").toStdString(), std::ios::binary);
    std::string content;
    std::getline(output, content);
    QCOMPARE(QByteArray::fromStdString(content), QByteArray("converted"));
    RemoveRawTree(root + "/in");
    RemoveRawTree(root + "/out");
}

// Permission bits do not stop root, so the tool runs as the user nobody there.
void TestCli::unreadableFolderIsToldAndFails()
{
    QStringList prefix;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root, and setpriv is missing to run the tool as another user");
        prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    makeFile("in/a.avi");
    makeFile("in/closed/b.avi");
    makeFile("in/open/c.avi");
    // Each hexadecimal digit stands for one class of users, and 7 is read, write and execute, 4 +
    // 2 + 1.
    const QFileDevice::Permissions everyone(0x7777);
    // A temporary folder is open to its owner only, so another user could neither enter it nor
    // record the encoder's runs in it.
    QVERIFY(QFile::setPermissions(m_dir->path(), everyone));
    QVERIFY(QDir(m_dir->path()).mkdir("out") && QFile::setPermissions(path("out"), everyone));
    // With no permission left the folder cannot be listed, while its name is still seen from "in".
    QVERIFY(QFile::setPermissions(path("in/closed"), QFileDevice::Permissions()));

    const QStringList arguments{"--profile", "880", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "in"};
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.setWorkingDirectory(m_dir->path());
    if (prefix.isEmpty())
        tool.start(Tool, arguments);
    else
        tool.start(prefix.first(), prefix.mid(1) + QStringList{Tool} + arguments);
    QVERIFY(tool.waitForFinished(60000));
    const QByteArray err = tool.readAllStandardError();
    const QByteArray out = tool.readAllStandardOutput();
    // Given back before the results are checked: a failing check returns at once, and a folder
    // that cannot be listed would keep the temporary folder from being removed.
    QFile::setPermissions(path("in/closed"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(tool.exitCode(), 1);
    // The status is 1 although both files that could be reached were converted: the folder passed
    // over has to be named, with the system's reason. b.avi is not counted, since it was never
    // seen.
    QVERIFY2(err.contains("Skipped: " + path("in/closed").toUtf8() + " (" + QByteArray(::strerror(EACCES)) + ")\n"),
             err.constData());
    QVERIFY2(out.contains("Summary: 2 done, 0 failed, 0 stopped\n"), out.constData());
}

void TestCli::formatChoosesItsDefaultProfile_data()
{
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("argument");

    // The tool does not probe: not knowing the source's codec, MP4's first profile
    // writes H.264 rather than copy a stream that may be anything.
    QTest::newRow("format alone") << QStringList{"--format", "8"} << "out/a.mp4"
                                  << "libx264";
    // The two choices agree, as profile 115 belongs to format 12, so the profile decides: 64k
    // instead of the format's default.
    QTest::newRow("profile of that format") << QStringList{"--format", "12", "--profile", "115"} << "out/a.mp3"
                                            << "64k";
    QTest::newRow("profile alone") << QStringList{"--profile", "121"} << "out/a.wmv"
                                   << "wmv2";
    QTest::newRow("format by its label, any case") << QStringList{"--format", "mp4"} << "out/a.mp4"
                                                   << "libx264";
    // The name differs from the one in exitStatus_data() only in its letters' case and must find
    // the profile with 64k all the same.
    QTest::newRow("profile by its name, any case")
        << QStringList{"--format", "MP3", "--profile", "mp3 AUDIO file [low quality 64kbps]"} << "out/a.mp3"
        << "64k";
    QTest::newRow("profile by its name alone")
        << QStringList{"--profile=WMV Video [Same Quality and frame size]"} << "out/a.wmv"
        << "wmv2";
}

void TestCli::formatChoosesItsDefaultProfile()
{
    QFETCH(QStringList, choice);
    QFETCH(QString, output);
    QFETCH(QString, argument);
    makeFile("a.avi");
    const ToolRun run = runTool(choice + QStringList{"--output", "out", "--encoder", FAKE_ENCODER_PATH, "a.avi"});
    QCOMPARE(run.exitCode, 0);
    const QList<FakeEncoderRun> recorded = runs();
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(outputOf(recorded.first()), path(output));
    // Searched in the joined arguments, so a part of one argument is enough for a match.
    QVERIFY2(recorded.first().arguments.join('|').contains(argument),
             qPrintable(recorded.first().arguments.join('|')));
}

void TestCli::logOnlyWhenAsked()
{
    const QStringList programFiles{"OrvantaConverter.xml", "OrvantaConverter.log"};
    // The two files beside the program are remembered by their time of change. A file that is
    // missing has an invalid time, so one created by a run is noticed just like one written to.
    QHash<QString, QDateTime> before;
    for (const QString &name : programFiles)
        before.insert(name, QFileInfo(QStringLiteral(PROGRAM_DIR "/") + name).lastModified());
    makeFile("a.avi");
    makeFile("my.log", "kept line\n");

    const ToolRun run = runTool({"--profile", "1", "--log", "my.log", "--encoder", FAKE_ENCODER_PATH, "a.avi"});
    QCOMPARE(run.exitCode, 0);
    QFile log(path("my.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log is added to, not started anew: the line that was there before the run still comes
    // first.
    QVERIFY(text.startsWith("kept line\n"));
    QVERIFY(text.contains("Inf - Conversion done."));
    QVERIFY(text.contains("time=00:00:05.00"));

    const ToolRun quiet = runTool({"--profile", "1", "--encoder", FAKE_ENCODER_PATH, "a.avi"});
    QCOMPARE(quiet.exitCode, 0);
    for (const QString &name : programFiles)
        QCOMPARE(QFileInfo(QStringLiteral(PROGRAM_DIR "/") + name).lastModified(), before.value(name));
    QDir folder(m_dir->path());
    // After the second run, which was given no --log, the folder holds no file more. The outputs
    // are not listed because they lie in a subfolder.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), (QStringList{"a.avi", "my.log", "runs"}));
}

void TestCli::realEncoder_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("output");
    QTest::newRow("AVI video") << "1"
                               << "out/clip.avi";
    QTest::newRow("MP3 audio") << "111"
                               << "out/clip.mp3";
}

void TestCli::realEncoder()
{
    QFETCH(QString, profile);
    QFETCH(QString, output);
    if (!QFileInfo(RealEncoder).isExecutable())
        QSKIP("no ffmpeg installed");
    QProcess make;
    make.setWorkingDirectory(m_dir->path());
    // The source is generated by ffmpeg itself: one second of a test picture and a tone, with
    // -shortest ending the clip at the end of the shorter one.
    make.start(RealEncoder, {"-v", "error", "-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=10",
                             "-f", "lavfi", "-i", "sine=duration=1", "-shortest", "clip.avi"});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);

    const ToolRun run = runTool({"--profile", profile, "--output", "out", "--encoder", RealEncoder, "clip.avi"});
    QVERIFY2(run.exitCode == 0, run.out.constData());
    QVERIFY(run.out.contains(("  done: " + path("clip.avi") + " -> " + path(output) + "\n").toUtf8()));
    QVERIFY(QFileInfo(path(output)).size() > 0);
}

void TestCli::sameNameInTwoFolders_data()
{
    QTest::addColumn<QString>("parallel");
    QTest::newRow("two at a time") << "2";
    QTest::newRow("four at a time") << "4";
}

void TestCli::sameNameInTwoFolders()
{
    QFETCH(QString, parallel);
    makeFile("cam1/MVI_0001.mp4", "filmed by camera 1");
    makeFile("cam2/MVI_0001.mp4", "filmed by camera 2");
    // Each encoder waits 300 ms before it writes, so both conversions are under way while neither
    // output has content. The names must therefore be settled at the start, and copying the source
    // shows which file went where.
    m_environment.insert("FAKE_SCRIPT", CopiesLate);

    const ToolRun run = runTool({"--profile", "1", "--parallel", parallel, "--output", "out", "--encoder",
                                 FAKE_ENCODER_PATH, "cam1/MVI_0001.mp4", "cam2/MVI_0001.mp4"});
    QCOMPARE(run.exitCode, 0);
    // The plain name goes to the file given first, and the second is numbered.
    const QMap<QString, QByteArray> expected{{"MVI_0001.avi", "filmed by camera 1"},
                                             {"MVI_0001_1.avi", "filmed by camera 2"}};
    QCOMPARE(contentsOf(path("out")), expected);
    QVERIFY(run.out.contains(("Done: MVI_0001.mp4 -> " + path("out/MVI_0001_1.avi")).toUtf8()));
}

void TestCli::twoRunsIntoOneFolder()
{
    // Two runs of the tool, started together, each converting its own a.avi, b.avi and c.avi.
    m_environment.insert("FAKE_SCRIPT", CopiesLate);
    QMap<QByteArray, int> sources;
    // A QProcess cannot be copied, so the list holds shared pointers. They also end a tool that is
    // still running when a failed check leaves the test.
    QList<std::shared_ptr<QProcess>> tools;
    for (const QString run : {"first", "second"}) {
        QStringList arguments{"--profile", "1", "--parallel", "2", "--output", "out", "--encoder", FAKE_ENCODER_PATH};
        for (const QString name : {"a.avi", "b.avi", "c.avi"}) {
            // The text differs for each of the six sources, so the content of an output tells
            // exactly which one it came from.
            const QByteArray content = (run + " run's " + name).toUtf8();
            makeFile(run + '/' + name, content);
            sources[content] = 0;
            arguments << run + '/' + name;
        }
        auto tool = std::make_shared<QProcess>();
        tool->setProcessEnvironment(m_environment);
        tool->setWorkingDirectory(m_dir->path());
        tool->start(Tool, arguments);
        tools << tool;
    }
    for (const std::shared_ptr<QProcess> &tool : std::as_const(tools)) {
        QVERIFY(tool->waitForFinished(60000));
        QCOMPARE(tool->exitCode(), 0);
    }

    // Six outputs, each holding one source: none overwritten, none shared.
    const QMap<QString, QByteArray> outputs = contentsOf(path("out"));
    QCOMPARE(outputs.size(), 6);
    for (const QByteArray &content : outputs)
        ++sources[content];
    // Each source must have been counted once. One lost and another written twice would give a 0
    // and a 2, and content that matches no source would add a seventh entry.
    QCOMPARE(sources.values(), QList<int>(6, 1));
}

void TestCli::failureReasonFollowsFailedLine_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("readBack"); // null: the fake's report of a healthy output
    QTest::addColumn<QString>("reason");
    // The prefix in brackets, with its address, is cut from the message, and the general line that
    // follows is passed over in favour of the one that says what was wrong.
    QTest::newRow("the encoder's own words")
        << "err [mp2 @ 0x55ae582ef740] bitrate 448 is not allowed in mp2\\n\n"
           "err Conversion failed!\\n\nexit 1\n"
        << QString() << "bitrate 448 is not allowed in mp2";
    // An exit status of 0 is not taken as proof of success; the output has to be there as well.
    QTest::newRow("exit 0 without an output") << "exit 0\n"
                                              << QString() << "the encoder wrote no output file";
    // The encoder ends well and the file has bytes, but reading it back finds 0 packets, so it
    // still counts as failed.
    QTest::newRow("an output without a packet")
        << "write header\n"
        << "err [verbose]   Total: 0 packets (0 bytes) muxed\\n\n"
        << "the output holds no audio or video";
}

void TestCli::failureReasonFollowsFailedLine()
{
    QFETCH(QString, script);
    QFETCH(QString, readBack);
    QFETCH(QString, reason);
    makeFile("a.avi");
    m_environment.insert("FAKE_SCRIPT", script);
    // Null and not merely empty: without the variable the fake gives its usual report of the
    // output.
    if (!readBack.isNull())
        m_environment.insert("FAKE_READBACK_SCRIPT", readBack);

    const ToolRun run = runTool({"--profile", "1", "--log", "my.log", "--output", "out", "--encoder",
                                 FAKE_ENCODER_PATH, "a.avi"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(("Failed: a.avi\n  " + reason + "\n").toUtf8()), run.out.constData());
    QFile log(path("my.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(("Err - Conversion of 1 failed: " + reason).toUtf8()));
    // Nothing may stay in the output folder after a failure, not even the empty file that held the
    // name.
    QCOMPARE(contentsOf(path("out")), (QMap<QString, QByteArray>()));
}

void TestCli::unfinishedOutputs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("signalNumber"); // 0: the encoder ends by itself
    QTest::addColumn<bool>("keepPartial");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("left"); // what stays as out/a.avi; null for nothing

    const QString fails = "write partial\nexit 1\n";
    const QString runsOn = "write partial\nsleep 30000\n";
    QTest::newRow("failed") << fails << 0 << false << 1 << QByteArray();
    QTest::newRow("failed, kept") << fails << 0 << true << 1 << QByteArray("partial");
    QTest::newRow("Ctrl+C") << runsOn << int(SIGINT) << false << 130 << QByteArray();
    QTest::newRow("Ctrl+C, kept") << runsOn << int(SIGINT) << true << 130 << QByteArray("partial");
    // SIGHUP is signal 1, and 128 + 1 = 129. The tool has to clean up after it as after Ctrl+C.
    QTest::newRow("terminal closed") << runsOn << int(SIGHUP) << false << 129 << QByteArray();
    // What never got a byte is only the placeholder of the name, kept or not.
    QTest::newRow("stopped before writing, kept") << SleepsLong << int(SIGINT) << true << 130 << QByteArray();
}

void TestCli::unfinishedOutputs()
{
    QFETCH(QString, script);
    QFETCH(int, signalNumber);
    QFETCH(bool, keepPartial);
    QFETCH(QByteArray, left);
    makeFile("a.avi");
    m_environment.insert("FAKE_SCRIPT", script);
    QStringList arguments{"--profile", "1", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "a.avi"};
    if (keepPartial)
        arguments.prepend("--keep-partial");
    QProcess *tool = startTool(arguments);

    // The signal is held back until bytes have been written, or the row that keeps a partial
    // output would have nothing to keep. SleepsLong writes none, so there the recorded start of
    // the encoder is enough.
    if (signalNumber != 0) {
        // Stopped once the encoder has begun its output (or, without one, has started).
        QTRY_VERIFY_WITH_TIMEOUT(runs().size() == 1 && (script == SleepsLong || PartialBytesIn(path("out")) > 0),
                                 30000);
        QVERIFY(::kill(pid_t(tool->processId()), signalNumber) == 0);
    }
    QVERIFY(tool->waitForFinished(30000));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QTEST(tool->exitCode(), "status");
    QMap<QString, QByteArray> expected;
    // Null means that no file may be left, which is different from a file left empty.
    if (!left.isNull())
        expected.insert("a.avi", left);
    QCOMPARE(contentsOf(path("out")), expected);
}

void TestCli::killedToolLeavesNoEncoder()
{
    makeFile("a.avi");
    makeFile("b.avi");
    m_environment.insert("FAKE_SCRIPT", SleepsLong);
    QProcess *tool = startTool({"--profile", "1", "--parallel", "2", "--output", "out", "--encoder",
                                FAKE_ENCODER_PATH, "a.avi", "b.avi"});
    QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 2, 30000);
    // Shows that the search does find something while the encoders are running; otherwise its
    // empty result after the kill would prove nothing.
    QVERIFY(!ProcessesMentioning(m_dir->path()).isEmpty());

    // SIGKILL cannot be caught, so the tool gets no chance to stop its encoders, and they have to
    // end without its help.
    QVERIFY(::kill(pid_t(tool->processId()), SIGKILL) == 0);
    QVERIFY(tool->waitForFinished(10000));
    // Leaves the encoders a second to go, far less than the 30 s they would sleep.
    QTest::qWait(1000);
    QVERIFY2(ProcessesMentioning(m_dir->path()).isEmpty(), "an encoder outlived the tool");
    // No name holds anything but an empty placeholder; what was written is under hidden names.
    const QMap<QString, QByteArray> left = contentsOf(path("out"));
    // value() also gives an empty array for a name that is not there, so a placeholder may remain
    // but does not have to.
    QCOMPARE(left.value("a.avi"), QByteArray(""));
    QCOMPARE(left.value("b.avi"), QByteArray(""));

    // The next run into the folder clears away what the killed one left.
    makeFile("c.avi");
    m_environment.insert("FAKE_SCRIPT", "write converted\n");
    const ToolRun next = runTool({"--profile", "1", "--output", "out", "--encoder", FAKE_ENCODER_PATH, "c.avi"});
    QCOMPARE(next.exitCode, 0);
    // The whole folder is compared, so the placeholders of a.avi and b.avi must be gone as well.
    QCOMPARE(contentsOf(path("out")), (QMap<QString, QByteArray>{{"c.avi", "converted"}}));
}

void TestCli::realEncoderSameName()
{
    if (!QFileInfo(RealEncoder).isExecutable())
        QSKIP("no ffmpeg installed");
    // Two cameras, two clips of one name, told apart by their frame size.
    const QMap<QString, QString> sizes{{"cam1", "160x120"}, {"cam2", "176x144"}};
    for (auto camera = sizes.cbegin(); camera != sizes.cend(); ++camera) {
        QVERIFY(QDir().mkpath(path(camera.key())));
        QProcess make;
        make.setWorkingDirectory(m_dir->path());
        make.start(RealEncoder, {"-v", "error", "-f", "lavfi", "-i", "testsrc=duration=1:rate=10:size=" + camera.value(),
                                 "-f", "lavfi", "-i", "sine=duration=1", "-shortest", camera.key() + "/MVI_0001.mp4"});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
    }

    const ToolRun run = runTool({"--profile", "1", "--parallel", "2", "--output", "out", "--encoder", RealEncoder,
                                 "cam1/MVI_0001.mp4", "cam2/MVI_0001.mp4"});
    QVERIFY2(run.exitCode == 0, run.out.constData());
    QStringList sizesFound;
    for (const QString name : {"MVI_0001.avi", "MVI_0001_1.avi"}) {
        QProcess probe;
        // ffmpeg prints the details of a file on its error stream, and given no output it ends
        // with an error status. So both streams are read together and the exit code is not
        // checked.
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(RealEncoder, {"-hide_banner", "-i", path("out/" + name)});
        QVERIFY(probe.waitForFinished(60000));
        const QString details = QString::fromUtf8(probe.readAll());
        for (const QString &size : sizes) {
            if (details.contains(size))
                sizesFound << size;
        }
    }
    sizesFound.sort();
    // QMap gives its values in the order of the keys, cam1 and cam2, which here is sorted order
    // too. If one clip had been written over the other, the same size would be found twice.
    QCOMPARE(sizesFound, QStringList(sizes.values()));
}

// Runs the tests on a QCoreApplication, so no display is needed, while the event loop that the
// waits, the notifier and the fake service depend on is there.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

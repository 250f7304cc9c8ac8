/*
 * Runs EncoderProcess against a scripted fake encoder, and at the end against the real one, to pin
 * down how output lines, the end of a run, kills, failed launches, arguments and priority are
 * reported. A test sets the script through the environment, attaches a Recorder to the runner,
 * launches it and lets the event loop run until ended() arrives. The Recorder turns the signals
 * into one ordered list of strings, which the tests then compare. The fake encoder also records
 * its arguments, working directory and scheduling in a file inside the test's temporary folder,
 * and ReadFakeEncoderRuns() reads them back. The environment belongs to the whole process, so a
 * script stays in force until the next one is set.
 */
#include "encoder/encoderprocess.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/resource.h>

namespace {

// Everything one runner reported, in order: "+text" / "~text" for a line that
// starts on a new line or continues the last one; the end: "T<code>" for an
// encoder that exited, "K" for one that was killed, "N" for one that never started.
class Recorder : public QObject
{
public:
    // Attach it before Launch(), so that nothing is missed. Handlers for the same signal run in
    // the order they were connected, so a test that connects its own handler later can count on
    // the event being recorded first.
    explicit Recorder(EncoderProcess *runner)
    {
        // The recorder is the context object, so these connections end with it, and a runner that
        // lives longer cannot call into a recorder that is gone.
        connect(runner, &EncoderProcess::lineRead, this, [this](const QString &line, bool startsOnNewLine) {
            events << (startsOnNewLine ? QStringLiteral("+") : QStringLiteral("~")) + line;
        });
        connect(runner, &EncoderProcess::ended, this, [this](const EncoderEnd &end) {
            switch (end.how) {
            case EncoderEnd::How::Exited:
                events << QStringLiteral("T%1").arg(end.exitCode);
                break;
            case EncoderEnd::How::Killed:
                events << QStringLiteral("K");
                break;
            case EncoderEnd::How::NotStarted:
                events << QStringLiteral("N");
                break;
            }
        });
    }

    int terminations() const
    {
        int count = 0;
        for (const QString &event : events)
            count += isEnd(event);
        return count;
    }

    // Keeps the "+" and "~" marks, for tests that care how the lines were delivered and not only
    // what they finally say.
    QStringList deliveries() const
    {
        QStringList lines;
        for (const QString &event : events) {
            if (!isEnd(event))
                lines << event;
        }
        return lines;
    }

    // The lines as a console would finally show them; independent of how the
    // output happened to be cut into reads.
    QStringList screen() const
    {
        QStringList lines;
        for (const QString &delivery : deliveries()) {
            // A continued delivery carries the whole line so far, not just the new part, so it
            // replaces the last line. "+ab" followed by "~abcd" gives the single line "abcd".
            if (delivery.startsWith(u'+') || lines.isEmpty())
                lines << delivery.mid(1);
            else
                lines.last() = delivery.mid(1);
        }
        return lines;
    }

    static bool isEnd(const QString &event)
    {
        // Deliveries start with "+" or "~", so a line whose own text is "K" or begins with "T" is
        // not mistaken for an end.
        return event.startsWith(u'T') || event == u'K' || event == u'N';
    }

    // Tests that launch the same runner twice clear this between the runs, because waitForEnd()
    // expects exactly one end in it.
    QStringList events;
};

} // namespace

class TestEncoderProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void delivery_data();
    void delivery();
    void lineSplitAcrossReads();
    void unfinishedLastLineIsDeliveredAgain();
    void childExitsBeforeOutputIsRead();
    void killEndsRunAsKilled();
    void killWithoutRun();
    void failedLaunch_data();
    void failedLaunch();
    void launchWhileRunningIsRefused();
    void relaunchStartsWithFreshLineState();
    void argumentsArriveIntact_data();
    void argumentsArriveIntact();
    void workingDirectory();
    void priority_data();
    void priority();
    void handlerDeletesRunner_data();
    void handlerDeletesRunner();
    void destroyedRunnerLeavesEncoderRunning();
    void displayLine_data();
    void displayLine();
    void realEncoder_data();
    void realEncoder();

private:
    EncoderProcess *newRunner(const QString &script, const QStringList &arguments = {});
    void waitForEnd(Recorder &recorder, EncoderProcess *runner);
    void runToEnd(EncoderProcess *runner, FakeEncoderRun &run);
    QString argsFile() const { return m_dir->filePath(QStringLiteral("args")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEncoderProcess::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("FAKE_ARGS_FILE", argsFile().toLocal8Bit());
    // Values left by an earlier test or set by the surrounding environment would otherwise reach
    // the fake encoder.
    qunsetenv("FAKE_SCRIPT");
    qunsetenv("FAKE_SCRIPT_FILE");
    qunsetenv("FAKE_EXIT_CODE");
}

void TestEncoderProcess::cleanup()
{
    FailOnProcessLeftRunning();
    m_dir.reset();
}

EncoderProcess *TestEncoderProcess::newRunner(const QString &script, const QStringList &arguments)
{
    // The script is not stored in the runner: the child inherits it at launch. With two runners,
    // the script set last would apply to both if neither had been launched yet.
    qputenv("FAKE_SCRIPT", script.toLocal8Bit());
    // Owned by the test object, so a test may leave the runner behind without deleting it.
    auto *runner = new EncoderProcess(this);
    runner->setProgram(QStringLiteral(FAKE_ENCODER_PATH));
    runner->setArguments(arguments);
    runner->setWorkingDirectory(m_dir->path());
    return runner;
}

// Waits for ended(), then a little longer, to catch a second one or a
// line delivered after it.
void TestEncoderProcess::waitForEnd(Recorder &recorder, EncoderProcess *runner)
{
    // A spy sees only signals emitted after it is made, so waiting for an end that is already
    // recorded would run into the timeout.
    if (recorder.terminations() == 0) {
        QSignalSpy ended(runner, &EncoderProcess::ended);
        QVERIFY(ended.wait(10000));
    }
    QTest::qWait(20);
    QCOMPARE(recorder.terminations(), 1);
    QVERIFY2(Recorder::isEnd(recorder.events.constLast()), "a line came after ended()");
}

// Launches the runner, waits for its end and reads back the one run the fake encoder
// recorded; a failure on the way fails the test.
void TestEncoderProcess::runToEnd(EncoderProcess *runner, FakeEncoderRun &run)
{
    Recorder recorder(runner);
    QVERIFY(runner->Launch());
    waitForEnd(recorder, runner);
    // A failed check inside a helper returns from that helper only. Callers have to ask for the
    // failure themselves, or they would go on with a run that did not finish; here `run` would be
    // filled from an incomplete record.
    if (QTest::currentTestFailed())
        return;
    const QList<FakeEncoderRun> runs = ReadFakeEncoderRuns(argsFile());
    // The record lies in this test's own folder, so a second entry would mean that the encoder was
    // started twice.
    QCOMPARE(runs.size(), 1);
    run = runs.first();
}

void TestEncoderProcess::delivery_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("screen");
    QTest::addColumn<int>("exitCode");

    // In the scripts a single \n separates two commands, while \\n reaches the fake encoder as an
    // escape for it to print. A line feed opens a new line at once, so output that ends in one
    // leaves an empty last line on the screen.
    QTest::newRow("lines")
        << "out first line\\nsecond line\\n"
        << QStringList{"first line", "second line", ""} << 0;
    QTest::newRow("standard error joins standard output")
        << "err Duration: 00:00:05.00, start: 0.000000\\n\nout Stream #0:0: Video: h264\\n"
        << QStringList{"Duration: 00:00:05.00, start: 0.000000", "Stream #0:0: Video: h264", ""} << 0;
    // The carriage return moves back to the first column without erasing. "frame=   99" covers the
    // 11 characters of "frame=  100", and the " q=2.0" behind them stays.
    QTest::newRow("progress rewritten in place, shorter text keeps the tail")
        << "err frame=  100 q=2.0\\r\nsleep 30\nerr frame=   99\\r\nsleep 30\nerr \\n"
        << QStringList{"frame=   99 q=2.0", ""} << 0;
    // The tab becomes a run of spaces, and the zero and bell characters one space each. The
    // backspace steps back onto "d", which "D" then overwrites.
    QTest::newRow("console controls")
        << "out a\\tb\\0c\\ad\\bD\\n"
        << QStringList{"a        b c D", ""} << 0;
    // Neither the length of a line nor the number of reads it takes may split it.
    QTest::newRow("long line")
        << "repeat 5000 x\nout \\n"
        << QStringList{QString(5000, u'x'), ""} << 0;
    QTest::newRow("no output") << "" << QStringList{} << 0;
    QTest::newRow("exit code of a failed run")
        << "err Conversion failed!\\n\nexit 1" << QStringList{"Conversion failed!", ""} << 1;
    // 255 is the highest exit code a Unix process can pass on.
    QTest::newRow("exit code passed through") << "exit 255" << QStringList{} << 255;
    // A crash must never read as success: 128 + SIGSEGV, as a shell reports it.
    QTest::newRow("crash") << "out frame=1\\r\ncrash" << QStringList{"frame=1"} << 128 + 11;
}

void TestEncoderProcess::delivery()
{
    QFETCH(QString, script);
    QFETCH(QStringList, screen);
    QFETCH(int, exitCode);

    EncoderProcess *runner = newRunner(script);
    Recorder recorder(runner);
    QVERIFY2(runner->Launch(), qPrintable(runner->errorString()));
    QVERIFY(runner->isRunning());
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(recorder.screen(), screen);
    QCOMPARE(recorder.events.constLast(), QStringLiteral("T%1").arg(exitCode));
    QVERIFY(!runner->isRunning());
    // The first line of a run has nothing before it to continue.
    if (!recorder.deliveries().isEmpty())
        QVERIFY(recorder.deliveries().constFirst().startsWith(u'+'));
}

void TestEncoderProcess::lineSplitAcrossReads()
{
    // The pause makes the two halves arrive in separate reads, cutting the time in the middle:
    // "00:0" and "1:23.45" must join to "00:01:23.45".
    EncoderProcess *runner = newRunner(
        "err Duration: 00:0\nsleep 200\nerr 1:23.45, start: 0.000000, bitrate: 1 kb/s\\n");
    Recorder recorder(runner);
    QVERIFY(runner->Launch());
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    const QStringList deliveries = recorder.deliveries();
    QCOMPARE(deliveries.value(0), QStringLiteral("+Duration: 00:0"));
    QCOMPARE(deliveries.value(1), QStringLiteral("~Duration: 00:01:23.45, start: 0.000000, bitrate: 1 kb/s"));
    // The closing line feed starts a new line, delivered as an empty one.
    QCOMPARE(deliveries.value(2), QStringLiteral("+"));
}

void TestEncoderProcess::unfinishedLastLineIsDeliveredAgain()
{
    // The last line ends in a carriage return only, so no line feed ever completes it. When the
    // run ends, its text is delivered once more as a continuation.
    EncoderProcess *runner = newRunner("out header\\n\nerr frame=  25 fps=0.0 time=00:00:01.00\\r");
    Recorder recorder(runner);
    QVERIFY(runner->Launch());
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    const QStringList deliveries = recorder.deliveries();
    QVERIFY(deliveries.size() >= 2);
    QCOMPARE(deliveries.constLast(), QStringLiteral("~frame=  25 fps=0.0 time=00:00:01.00"));
    // The mark is left out of the comparison, because the earlier delivery may have started the
    // line or continued it, depending on how the output was cut into reads.
    QCOMPARE(deliveries.at(deliveries.size() - 2).mid(1), deliveries.constLast().mid(1));
}

void TestEncoderProcess::childExitsBeforeOutputIsRead()
{
    // About 50 kB fits in the pipe, so the child writes it all and exits
    // while the main thread is kept busy and reads nothing.
    EncoderProcess *runner = newRunner("repeat 2000 frame= 1 fps=25 q=2.0\\n\nout last words\nexit 5");
    Recorder recorder(runner);
    QVERIFY(runner->Launch());
    // Unlike QTest::qWait(), this sleep does not run the event loop, so neither output nor the
    // child's exit is handled meanwhile.
    QThread::msleep(300);
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    const QStringList screen = recorder.screen();
    // 2000 repeated lines and "last words". There is no empty line at the end because the last
    // text has no line feed.
    QCOMPARE(screen.size(), 2001);
    QCOMPARE(screen.count(QStringLiteral("frame= 1 fps=25 q=2.0")), 2000);
    QCOMPARE(screen.constLast(), QStringLiteral("last words"));
    QCOMPARE(recorder.events.constLast(), QStringLiteral("T5"));
}

void TestEncoderProcess::killEndsRunAsKilled()
{
    // The kill comes from inside a line handler, as when the entry's row is gone.
    EncoderProcess *runner = newRunner("err frame=    1\\r\nsleep 20000\nexit 3");
    Recorder recorder(runner);
    // Connected after the recorder, so the line is recorded before Kill() runs. Kill() is called
    // while the runner is still emitting lineRead(), and the runner has to cope with that.
    connect(runner, &EncoderProcess::lineRead, runner, &EncoderProcess::Kill);
    QVERIFY(runner->Launch());
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(recorder.events.constLast(), QStringLiteral("K"));
    QCOMPARE(recorder.screen(), QStringList{"frame=    1"});
    QVERIFY(!runner->isRunning());
}

void TestEncoderProcess::killWithoutRun()
{
    EncoderProcess runner;
    Recorder recorder(&runner);
    runner.Kill();
    QCOMPARE(runner.errorString(), QStringLiteral("Process is not running"));
    // Gives a wrongly queued ended() the chance to arrive before the list is checked.
    QTest::qWait(20);
    QVERIFY(recorder.events.isEmpty());
}

void TestEncoderProcess::failedLaunch_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("kind");

    // "missing" creates nothing on disk; the other kinds tell failedLaunch() what to put at the
    // path.
    QTest::newRow("missing program") << "files/ffmpeg"
                                     << "missing";
    QTest::newRow("file without execute permission") << "plain-file"
                                                     << "file";
    QTest::newRow("folder instead of a program") << "folder"
                                                 << "folder";
    QTest::newRow("no program") << ""
                                << "missing";
}

void TestEncoderProcess::failedLaunch()
{
    QFETCH(QString, program);
    QFETCH(QString, kind);

    QString path = program.isEmpty() ? QString() : m_dir->filePath(program);
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is a valid script, so the missing execute permission is the only reason it
        // cannot start.
        file.write("#!/bin/sh\nexit 0\n");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(program));
    }

    EncoderProcess runner;
    Recorder recorder(&runner);
    runner.setProgram(path);
    runner.setWorkingDirectory(m_dir->path());
    // The run is accepted and ends, once and later, as one that never started.
    QVERIFY(runner.Launch());
    // The failure must not be reported from inside Launch(), so the caller gets control back
    // before the ended() handlers run.
    QVERIFY(recorder.events.isEmpty());
    waitForEnd(recorder, &runner);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(recorder.events, QStringList{"N"});
    QVERIFY(!runner.errorString().isEmpty());
    QVERIFY(!runner.isRunning());
    // With the old "N" still in the list, waitForEnd() would not wait for the second run and would
    // then count two ends.
    recorder.events.clear();

    // Nothing is left half-started: the same runner works once the program is there.
    qputenv("FAKE_SCRIPT", "out ok\\n");
    runner.setProgram(QStringLiteral(FAKE_ENCODER_PATH));
    QVERIFY2(runner.Launch(), qPrintable(runner.errorString()));
    waitForEnd(recorder, &runner);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(recorder.screen(), (QStringList{"ok", ""}));
    QCOMPARE(recorder.events.constLast(), QStringLiteral("T0"));
}

void TestEncoderProcess::launchWhileRunningIsRefused()
{
    // The pause keeps the first run alive, so the second Launch() meets a running encoder.
    EncoderProcess *runner = newRunner("sleep 100\nout done\\n");
    Recorder recorder(runner);
    QVERIFY(runner->Launch());
    QVERIFY(!runner->Launch());
    QCOMPARE(runner->errorString(), QStringLiteral("Cannot perform this operation when process is running"));
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(recorder.screen(), (QStringList{"done", ""}));
    // The refused call must not have started a process, and the first run must have finished
    // undisturbed.
    QCOMPARE(ReadFakeEncoderRuns(argsFile()).size(), 1);
}

void TestEncoderProcess::relaunchStartsWithFreshLineState()
{
    // Leaves the line unfinished, with the write position in the middle of it.
    EncoderProcess *runner = newRunner("out first run without line feed");
    Recorder recorder(runner);
    QVERIFY(runner->Launch());
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    recorder.events.clear();
    qputenv("FAKE_SCRIPT", "out xy\\n");
    QVERIFY(runner->Launch());
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    // If the old line were kept, the new text could arrive as a continuation or overwrite only its
    // start, as in "xyrst run without line feed".
    QCOMPARE(recorder.deliveries(), (QStringList{"+xy", "+"}));
}

void TestEncoderProcess::argumentsArriveIntact_data()
{
    QTest::addColumn<QString>("argument");

    // The guard file must never appear: no shell may see these.
    const QString guard = QStringLiteral("GUARD");
    QTest::newRow("double quotes") << "my \"best\" clip.avi";
    QTest::newRow("command substitution") << "$(touch GUARD).avi";
    QTest::newRow("backticks") << "`touch GUARD`.avi";
    QTest::newRow("semicolon") << "a.avi; touch GUARD";
    QTest::newRow("pipe and redirection") << "a | touch GUARD > b.avi";
    QTest::newRow("newline") << "two\nlines.avi";
    QTest::newRow("leading dash") << "-version";
    QTest::newRow("spaces and single quotes") << "  it's a clip .avi";
    QTest::newRow("wildcards and variables") << "*.avi $HOME ${PATH}";
    QTest::newRow("backslashes") << "C:\\videos\\\"clip\".avi\\";
    QTest::newRow("non-ASCII") << QStringLiteral(u"vidéo – 日本.mkv");
    QTest::newRow("empty") << "";
}

void TestEncoderProcess::argumentsArriveIntact()
{
    QFETCH(QString, argument);
    argument.replace(QStringLiteral("GUARD"), m_dir->filePath(QStringLiteral("guard")));

    // The argument stands both in the middle and at the end, and the lists are compared whole, so
    // an empty argument that was dropped or one split at a space would show.
    const QStringList arguments{"-y", "-i", argument, "-vcodec", "mjpeg", argument};
    FakeEncoderRun run;
    runToEnd(newRunner("", arguments), run);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.arguments, arguments);
    // The file would appear if a shell had carried out one of the "touch" commands.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("guard"))));
}

void TestEncoderProcess::workingDirectory()
{
    const QString folder = m_dir->filePath(QStringLiteral("program folder with 'quotes' and spaces"));
    QVERIFY(QDir().mkpath(folder));
    EncoderProcess *runner = newRunner("");
    runner->setWorkingDirectory(folder);
    FakeEncoderRun run;
    runToEnd(runner, run);
    if (QTest::currentTestFailed())
        return;
    // Both sides are resolved first, because the temporary folder may be reached through a
    // symbolic link while the child reports the real path.
    QCOMPARE(QFileInfo(run.workingDirectory).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
}

void TestEncoderProcess::priority_data()
{
    QTest::addColumn<EncoderProcess::Priority>("priority");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<int>("nice");

    // The expected nice value is read from this process and not fixed at 0, since the tests may
    // themselves be run at a lower priority.
    QTest::newRow("probe: normal, as the program")
        << EncoderProcess::Priority::Normal << "other" << getpriority(PRIO_PROCESS, 0);
    // 19 is the weakest nice value on Linux.
    QTest::newRow("conversion: idle") << EncoderProcess::Priority::Idle << "idle" << 19;
}

void TestEncoderProcess::priority()
{
    QFETCH(EncoderProcess::Priority, priority);
    QFETCH(QString, policy);
    QFETCH(int, nice);

    EncoderProcess *runner = newRunner("");
    runner->setPriority(priority);
    FakeEncoderRun run;
    runToEnd(runner, run);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.policy, policy);
    QCOMPARE(run.nice, nice);
    // The program itself keeps its own priority.
    QCOMPARE(sched_getscheduler(0), SCHED_OTHER);
}

void TestEncoderProcess::handlerDeletesRunner_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("deleteLater") << false;
    QTest::newRow("delete") << true;
}

void TestEncoderProcess::handlerDeletesRunner()
{
    QFETCH(bool, direct);

    // Without a line feed the run ends on an unfinished line, so its last delivery and ended() are
    // both due when the runner is deleted.
    EncoderProcess *runner = newRunner("out last line without line feed");
    // Turns null when the runner is destroyed, so the test can watch for that without touching a
    // pointer that may no longer be valid.
    QPointer<EncoderProcess> watch(runner);
    Recorder recorder(runner);
    // Connected after the recorder, so the end is recorded before the runner goes. With a direct
    // delete the runner is destroyed inside its own signal, so it must not use its members after
    // emitting ended().
    connect(runner, &EncoderProcess::ended, this, [runner, direct] {
        if (direct)
            delete runner;
        else
            runner->deleteLater();
    });
    QVERIFY(runner->Launch());
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 10000);
    QCOMPARE(recorder.terminations(), 1);
    QCOMPARE(recorder.events.constLast(), QStringLiteral("T0"));
}

void TestEncoderProcess::destroyedRunnerLeavesEncoderRunning()
{
    // The encoder outlives its runner (program exit with conversions going):
    // it carries on writing output and finishes its work; nothing is reported.
    const QString alive = m_dir->filePath(QStringLiteral("alive"));
    // The pause lets the runner be destroyed before any output is written. The file is touched
    // only after all 3000 lines, so it shows that writing went on: by default a process that
    // writes to a pipe with no reader is ended by SIGPIPE.
    EncoderProcess *runner = newRunner(QStringLiteral("sleep 100\nrepeat 3000 frame=1\\r\\n\ntouch %1\n").arg(alive));
    Recorder recorder(runner);
    QVERIFY(runner->Launch());
    delete runner;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(alive), 10000);
    // Leaves time for a late signal before checking that none came.
    QTest::qWait(50);
    QVERIFY(recorder.events.isEmpty());
}

void TestEncoderProcess::displayLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<qsizetype>>("paths");
    QTest::addColumn<QString>("expected");

    // The numbers are positions in the argument list: 2 and 5 are the two file paths, which get
    // quotes, while the options stay bare. The program is quoted in each row, even without a space
    // in it.
    QTest::newRow("conversion")
        << "/opt/orvanta/files/ffmpeg"
        << QStringList{"-y", "-i", "/home/me/my clip.avi", "-vcodec", "mpeg4", "/out/my clip.mp4"}
        << QList<qsizetype>{2, 5}
        << "\"/opt/orvanta/files/ffmpeg\" -y -i \"/home/me/my clip.avi\" -vcodec mpeg4 \"/out/my clip.mp4\"";
    QTest::newRow("no arguments") << "ffmpeg" << QStringList{} << QList<qsizetype>{} << "\"ffmpeg\"";
    // Position 4 does not exist in a list of one argument, so it must change nothing.
    QTest::newRow("path index out of range ignored")
        << "ffmpeg" << QStringList{"-y"} << QList<qsizetype>{4} << "\"ffmpeg\" -y";
}

void TestEncoderProcess::displayLine()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QList<qsizetype>, paths);
    QFETCH(QString, expected);

    // The static form and the one that uses the runner's own program and arguments must give the
    // same text.
    QCOMPARE(EncoderProcess::displayLine(program, arguments, paths), expected);
    EncoderProcess runner;
    runner.setProgram(program);
    runner.setArguments(arguments);
    QCOMPARE(runner.displayLine(paths), expected);
}

void TestEncoderProcess::realEncoder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("kill");
    QTest::addColumn<int>("exitCode"); // -1: any failure code

    // Replaced in the test by a path in the temporary folder, which does not exist yet when the
    // rows are made.
    const QString output = QStringLiteral("OUTPUT");
    QTest::newRow("conversion")
        << QStringList{"-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", output}
        << false << 0;
    // -re makes the encoder read its source at normal playing speed, so 30 seconds of video leave
    // enough time for the kill. The 0 in this row is not compared with an exit code; it only asks
    // for the progress and output checks at the end.
    QTest::newRow("stopped conversion")
        << QStringList{"-y", "-re", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=30", output}
        << true << 0;
    QTest::newRow("missing source")
        << QStringList{"-y", "-i", "no such source.avi", output} << false << -1;
}

void TestEncoderProcess::realEncoder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, kill);
    QFETCH(int, exitCode);
    if (!QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).isExecutable())
        QSKIP("needs /usr/bin/ffmpeg");

    const QString output = m_dir->filePath(QStringLiteral("out clip.mp4"));
    arguments.replaceInStrings(QStringLiteral("OUTPUT"), output);
    auto *runner = new EncoderProcess(this);
    runner->setProgram(QStringLiteral("/usr/bin/ffmpeg"));
    runner->setArguments(arguments);
    runner->setWorkingDirectory(m_dir->path());
    runner->setPriority(EncoderProcess::Priority::Idle);
    Recorder recorder(runner);
    if (kill) {
        // A line with "time=" is a progress report, so the kill hits an encoder that is already
        // converting and not one still starting up.
        connect(runner, &EncoderProcess::lineRead, runner, [runner](const QString &line) {
            if (line.contains(QLatin1String("time=")))
                runner->Kill();
        });
    }
    QVERIFY(runner->Launch());
    waitForEnd(recorder, runner);
    if (QTest::currentTestFailed())
        return;
    if (kill)
        QCOMPARE(recorder.events.constLast(), QStringLiteral("K"));
    else if (exitCode < 0)
        QVERIFY(recorder.events.constLast() != QStringLiteral("T0"));
    else
        QCOMPARE(recorder.events.constLast(), QStringLiteral("T%1").arg(exitCode));
    // Holds for the stopped conversion too: it must have shown progress, and its partly written
    // output is still there, as the runner does not delete it.
    if (exitCode == 0) {
        // The encoder reports its progress on standard error.
        QVERIFY(recorder.screen().filter(QStringLiteral("time=")).size() > 0);
        QVERIFY(QFileInfo::exists(output));
    }
}

QTEST_GUILESS_MAIN(TestEncoderProcess)
#include "tst_encoderprocess.moc"

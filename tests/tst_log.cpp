/*
 * Checks the program log, the text naming the Windows version and the key-driven switch that turns
 * logging on for the next run. The log works on global state: an enabled flag, a fresh-start flag,
 * a clock, a file path and a program folder. init() therefore sets that state up around a new
 * temporary folder and a fixed time, and cleanup() puts it back, so that tests do not depend on
 * their order. Most log checks call WriteLog() and compare the raw bytes of the file, while the
 * version and key checks run from tables of plain values.
 */
#include "shell/configstore.h"
#include "shell/debugswitch.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/winver.h"
#include "support/recordingdesktop.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>

#include <memory>

namespace {

// Kept as a variable so that a test can move the time between two writes; init() sets it back to
// 9:05:03.007, the stamp most expected lines carry.
QTime pinnedTime(9, 5, 3, 7);

QTime pinnedClock()
{
    return pinnedTime;
}

// A file that cannot be opened gives the same empty result as an empty one, so tests that care
// about absence ask QFile::exists() instead. Without the Text flag the "\r\n" endings arrive
// unchanged.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timeStamp_data();
    void timeStamp();
    void linesAppendWithinARun();
    void controlCharactersInAMessage_data();
    void controlCharactersInAMessage();
    void firstLineOfARunEmptiesTheFile();
    void logOffWritesNothing();
    void namedLogFileAndBack();
    void unwritableLogLosesOnlyThatLine_data();
    void unwritableLogLosesOnlyThatLine();
    void windowsVersionText_data();
    void windowsVersionText();
    void runningSystemText();
    void debugSwitch();
    void debugSwitchWhenSaveFails();
    void debugSwitchKey_data();
    void debugSwitchKey();

private:
    // Builds the expected path without asking LogFilePath(), so the two can be compared. It needs
    // m_dir to be set, which holds from init() until the end of cleanup().
    QString logPath() const { return m_dir->filePath(QStringLiteral("OrvantaConverter.log")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls this before each test function and again before each row of a table, so rows never
// see one another's files or flags.
void TestLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    SetLogClock(pinnedClock);
    pinnedTime = QTime(9, 5, 3, 7);
    LogEnabled = true;
    // With this flag set, the next written line empties the log first; tests that want plain
    // appending must write once or clear it.
    LogFreshStart = true;
}

// QtTest runs this also after a failed check, which leaves a test function early. Global state is
// thus restored even when the test did not get to its end.
void TestLog::cleanup()
{
    LogEnabled = false;
    LogFreshStart = true;
    SetLogClock(nullptr);
    SetLogFilePath(QString());
    SetProgramFolder(QString());
    // unwritableLogLosesOnlyThatLine() can stop while the file is read-only, so write access is
    // given back first. The result is ignored because many tests leave no log file. logPath()
    // still uses m_dir here, so the reset has to come last.
    QFile::setPermissions(logPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_dir.reset();
}

void TestLog::timeStamp_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("stamp");
    // The hour has no leading zero, while minutes and seconds are padded to two digits and
    // milliseconds to three: 7 ms becomes ".007".
    QTest::newRow("morning, one-digit hour") << QTime(9, 5, 3, 7) << "9:05:03.007";
    QTest::newRow("last millisecond of the day") << QTime(23, 59, 59, 999) << "23:59:59.999";
    QTest::newRow("midnight") << QTime(0, 0) << "0:00:00.000";
    QTest::newRow("two-digit fields") << QTime(12, 34, 56, 78) << "12:34:56.078";
}

void TestLog::timeStamp()
{
    QFETCH(QTime, time);
    QFETCH(QString, stamp);
    QCOMPARE(LogTimeStamp(time), stamp);
}

void TestLog::linesAppendWithinARun()
{
    WriteLog(QStringLiteral("Inf - Done."));
    // The clock goes back from 9:05 to midnight. The second line must still be appended after the
    // first, since the stamp carries no date and is not used for ordering.
    pinnedTime = QTime(0, 0);
    WriteLog(QStringLiteral("Video 3 - File: /tmp/a b.mp4"));
    QCOMPARE(readBytes(LogFilePath()), QByteArray("9:05:03.007: Inf - Done.\r\n"
                                                  "0:00:00.000: Video 3 - File: /tmp/a b.mp4\r\n"));
    QCOMPARE(LogFilePath(), logPath());
}

void TestLog::controlCharactersInAMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("line feed in a file name")
        << "Video 3 - File: /tmp/a\nb.mp4" << QByteArray("9:05:03.007: Video 3 - File: /tmp/a?b.mp4\r\n");
    QTest::newRow("carriage return and line feed")
        << "Inf - a\r\nb" << QByteArray("9:05:03.007: Inf - a??b\r\n");
    QTest::newRow("line break at the end") << "Inf - a\n"
                                           << QByteArray("9:05:03.007: Inf - a?\r\n");
    // U+0001, the tab and the escape character make three question marks; "[0m" is printable and
    // stays, but no longer acts as a terminal sequence.
    QTest::newRow("other control characters")
        << QStringLiteral(u"Inf - \u0001\t\u001b[0m") << QByteArray("9:05:03.007: Inf - ???[0m\r\n");
    // U+00A0 lies just above the control range U+0080 to U+009F and must pass. The expected bytes
    // go through toLocal8Bit(), so the row follows the encoding of the system.
    QTest::newRow("printable text unchanged")
        << QStringLiteral(u"Inf - é ~ \u00a0") << QStringLiteral(u"9:05:03.007: Inf - é ~ \u00a0\r\n").toLocal8Bit();
}

// One call writes one line, whatever the message holds.
void TestLog::controlCharactersInAMessage()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, line);
    WriteLog(message);
    QCOMPARE(readBytes(logPath()), line);
}

void TestLog::firstLineOfARunEmptiesTheFile()
{
    {
        // The inner block closes the file, which flushes the old line to disk before WriteLog()
        // opens the same path.
        QFile previous(logPath());
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("1:00:00.000: Inf - a line of the previous run\r\n");
    }
    WriteLog(QStringLiteral("--- Checking System ... ---"));
    // The first write clears the flag itself; otherwise the second line would wipe out the first.
    QCOMPARE(LogFreshStart, false);
    WriteLog(QStringLiteral("Inf - Done."));
    QCOMPARE(readBytes(logPath()), QByteArray("9:05:03.007: --- Checking System ... ---\r\n"
                                              "9:05:03.007: Inf - Done.\r\n"));

    LogFreshStart = true; // the next run
    WriteLog(QStringLiteral("Inf - Done."));
    QCOMPARE(readBytes(logPath()), QByteArray("9:05:03.007: Inf - Done.\r\n"));
}

void TestLog::logOffWritesNothing()
{
    LogEnabled = false;
    WriteLog(QStringLiteral("Inf - Done."));
    QVERIFY(!QFile::exists(logPath()));
    // A suppressed line must not use up the fresh start, or the first line really written later
    // would be appended to the log of an older run.
    QCOMPARE(LogFreshStart, true);
}

void TestLog::namedLogFileAndBack()
{
    const QString named = m_dir->filePath(QStringLiteral("elsewhere/run.log"));
    // The test creates the folder of the named log itself, so nothing here shows that WriteLog()
    // would create one.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("elsewhere"))));
    SetLogFilePath(named);
    WriteLog(QStringLiteral("Inf - Done."));
    QCOMPARE(readBytes(named), QByteArray("9:05:03.007: Inf - Done.\r\n"));
    QVERIFY(!QFile::exists(logPath()));

    // An empty path means the default file in the program folder again, not a log without a file.
    SetLogFilePath(QString());
    QCOMPARE(LogFilePath(), logPath());
    WriteLog(QStringLiteral("Inf - Back."));
    QCOMPARE(readBytes(logPath()), QByteArray("9:05:03.007: Inf - Back.\r\n"));
}

// The two rows matter because a fresh start empties the file and a later line appends to it;
// neither way of opening may harm a log that cannot be written.
void TestLog::unwritableLogLosesOnlyThatLine_data()
{
    QTest::addColumn<bool>("freshStart");
    QTest::newRow("first line of the run") << true;
    QTest::newRow("later line") << false;
}

// A read-only log file is left alone without a word; a log that cannot be opened
// at all (here a folder or a named pipe in its place) costs the line and nothing else.
void TestLog::unwritableLogLosesOnlyThatLine()
{
    QFETCH(bool, freshStart);
    LogFreshStart = freshStart;

    const QByteArray old = "1:00:00.000: Inf - kept\r\n";
    {
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QVERIFY(QFile::setPermissions(logPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    WriteLog(QStringLiteral("Inf - lost"));
    // With freshStart true this also proves that the old content was not emptied before the write
    // was given up.
    QCOMPARE(readBytes(logPath()), old);

    QVERIFY(QFile::setPermissions(logPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(QFile::remove(logPath()));
    QVERIFY(QDir().mkdir(logPath()));
    WriteLog(QStringLiteral("Inf - lost too"));
    // rmdir() removes only an empty folder, so its success also shows that nothing was created
    // inside.
    QVERIFY(QDir().rmdir(logPath()));

    // A named pipe, with no reader (opening it to write would wait for one) and
    // with one (who would get the lines): it is no log file.
    QCOMPARE(::mkfifo(QFile::encodeName(logPath()).constData(), 0600), 0);
    WriteLog(QStringLiteral("Inf - not into a pipe"));
    // O_NONBLOCK lets a read-only open return at once although nobody has the pipe open for
    // writing; without it the test would hang here.
    const int reader = ::open(QFile::encodeName(logPath()).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    WriteLog(QStringLiteral("Inf - not to its reader"));
    char byte = 0;
    // A result of 0 is end of file: the pipe holds no byte and no writer is connected. A writer
    // still holding it open would give -1 instead.
    QCOMPARE(::read(reader, &byte, 1), ssize_t(0));
    ::close(reader);
    QVERIFY(QFile::remove(logPath()));

    // Once the obstacle is gone, logging goes on by itself. The file is new, so exactly this line
    // is expected in both rows, and none of the lost ones is delivered late.
    WriteLog(QStringLiteral("Inf - written"));
    QCOMPARE(readBytes(logPath()), QByteArray("9:05:03.007: Inf - written\r\n"));
}

// In the NT family the text is name, space, service pack, space and "Build(n)". An empty service
// pack leaves both spaces, hence "10  Build(19045)" with two. The 9x rows show the name alone.
void TestLog::windowsVersionText_data()
{
    QTest::addColumn<bool>("ntFamily");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("servicePack");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("vistaOrLater");

    QTest::newRow("7 SP1") << true << 6 << 1 << 7601 << "Service Pack 1"
                           << "7 Service Pack 1 Build(7601)" << true;
    QTest::newRow("10 without service pack") << true << 10 << 0 << 19045 << ""
                                             << "10  Build(19045)" << true;
    QTest::newRow("8.1") << true << 6 << 3 << 9600 << ""
                         << "8.1  Build(9600)" << true;
    // The number 6.4 must give the same name as 10.0 and not fall through to the unknown case.
    QTest::newRow("10 preview as 6.4") << true << 6 << 4 << 9841 << ""
                                       << "10  Build(9841)" << true;
    QTest::newRow("Vista SP2") << true << 6 << 0 << 6002 << "Service Pack 2"
                               << "Vista Service Pack 2 Build(6002)" << true;
    QTest::newRow("XP SP3") << true << 5 << 1 << 2600 << "Service Pack 3"
                            << "XP Service Pack 3 Build(2600)" << false;
    QTest::newRow("5.2 counts as 2000") << true << 5 << 2 << 3790 << "Service Pack 2"
                                        << "2000 Service Pack 2 Build(3790)" << false;
    QTest::newRow("NT 4") << true << 4 << 0 << 1381 << "Service Pack 6"
                          << "NT 4 Service Pack 6 Build(1381)" << false;
    // 6.5 is higher than Vista's 6.0, yet the expected answer is false. A bare comparison of the
    // numbers would fail this row.
    QTest::newRow("unknown NT version") << true << 6 << 5 << 1 << ""
                                        << "? Build(1)" << false;
    // QStringLiteral takes its length from the literal and so keeps the embedded NUL; an ordinary
    // char string would already end at "SP1" and the row would test nothing.
    QTest::newRow("service pack cut at NUL") << true << 6 << 1 << 7601 << QStringLiteral(u"SP1\u0000junk")
                                             << "7 SP1 Build(7601)" << true;
    QTest::newRow("95") << false << 4 << 0 << 950 << ""
                        << "95" << false;
    // The letter arrives with blanks on both sides, and the row still has to be told apart from
    // plain 95 above.
    QTest::newRow("95 OSR 2") << false << 4 << 0 << 1111 << " B "
                              << "95 OSR 2" << false;
    QTest::newRow("98 SE") << false << 4 << 10 << 2222 << "A"
                           << "98 SE" << false;
    QTest::newRow("ME") << false << 4 << 90 << 3000 << ""
                        << "ME" << false;
    QTest::newRow("unknown 9x version") << false << 4 << 20 << 0 << ""
                                        << "?" << false;
}

void TestLog::windowsVersionText()
{
    QFETCH(bool, ntFamily);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(QString, servicePack);
    QFETCH(QString, text);
    QFETCH(bool, vistaOrLater);

    // Filled by position, so this order must match the member order of WindowsVersion; major,
    // minor and build are all ints and a swap would still compile.
    const WindowsVersion version{ntFamily, major, minor, build, servicePack};
    QCOMPARE(WindowsVersionText(version), text);
    QCOMPARE(IsVistaOrLaterVersion(version), vistaOrLater);
}

void TestLog::runningSystemText()
{
    const QString text = WinVer();
    QVERIFY(!text.isEmpty());
#ifndef Q_OS_WIN
    QVERIFY2(text.contains(QSysInfo::kernelVersion()), qPrintable(text));
    // Outside Windows the answer is fixed to true, so code that asks for Vista or later takes the
    // newer path there.
    QVERIFY(IsVistaOrLater());
#endif
    // Logging is on from init(), so a line written by WinVer() would have created the file.
    QVERIFY(!QFile::exists(logPath())); // no "Err - WinVer failed." line
}

void TestLog::debugSwitch()
{
    // init() has switched logging on; it must be off here, or the check at the end could not tell
    // whether SwitchOnDebugLog() changed it.
    LogEnabled = false;
    RecordingDesktop desktop;
    {
        // The store lives in its own block, so the file below is read after the store is gone and
        // the bytes are final.
        ConfigStore inifile(m_dir->filePath(QStringLiteral("OrvantaConverter.xml")));
        QVERIFY(inifile.load());
        SwitchOnDebugLog(inifile, desktop);
        QCOMPARE(inifile.ReadBoolean(ConfigKeys::LogFile), true);
    }
    QVERIFY(readBytes(m_dir->filePath(QStringLiteral("OrvantaConverter.xml"))).contains("<LogFile>TRUE</LogFile>\r\n"));
    // Comparing the whole list also proves that the message was shown exactly once.
    QCOMPARE(desktop.messages, QStringList{DebugSwitchMessage()});
    QCOMPARE(DebugSwitchMessage(),
             QStringLiteral("      Debug option has been enabled. Please restart the application and make again the steps "
                            "which gave you the error.\rAfter that send us by email the \"OrvantaConverter.log\" file "
                            "that was created in the folder of Orvanta Free Video Converter."));
    // Logging starts with the next run only.
    QCOMPARE(LogEnabled, false);
    QVERIFY(!QFile::exists(logPath()));
}

void TestLog::debugSwitchWhenSaveFails()
{
    const QString storePath = m_dir->filePath(QStringLiteral("program/OrvantaConverter.xml"));
    RecordingDesktop desktop;
    ConfigStore inifile(storePath);
    inifile.setDesktop(&desktop);
    // Neither the file nor its folder exists yet, and load() still has to succeed. The obstacle is
    // created only afterwards, so that saving is what fails.
    QVERIFY(inifile.load());
    {
        QFile blocker(m_dir->filePath(QStringLiteral("program"))); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    SwitchOnDebugLog(inifile, desktop);
    // One message in all: the failure report takes the place of the success text, so the user is
    // not told to restart for a setting that was not stored.
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY2(desktop.messages.first().contains(QStringLiteral("could not be saved")), qPrintable(desktop.messages.first()));
}

// Ctrl and Alt are both required, and D is the only key here that switches. Further modifiers such
// as Shift, Meta or the keypad flag do not matter, so testing the modifiers for equality with
// Ctrl+Alt would fail three rows.
void TestLog::debugSwitchKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("switches");
    const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Ctrl+Alt+D") << int(Qt::Key_D) << ctrlAlt << true;
    QTest::newRow("Ctrl+Alt+Shift+D") << int(Qt::Key_D) << int(ctrlAlt | Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+Alt+Meta+D") << int(Qt::Key_D) << int(ctrlAlt | Qt::MetaModifier) << true;
    QTest::newRow("Ctrl+Alt+D on the keypad side") << int(Qt::Key_D) << int(ctrlAlt | Qt::KeypadModifier) << true;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Shift+D") << int(Qt::Key_D) << int(Qt::AltModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt+E") << int(Qt::Key_E) << ctrlAlt << false;
}

void TestLog::debugSwitchKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, switches);
    // The table stores the modifiers as int, and they are turned back into flags only here.
    QCOMPARE(IsDebugSwitchKey(key, Qt::KeyboardModifiers(modifiers)), switches);
}

// No GUI application is needed even for the key test, because Qt::Key and the modifier flags are
// plain QtCore values and no key event is sent.
QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"

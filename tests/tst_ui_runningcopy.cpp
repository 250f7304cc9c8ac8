#include "shell/filehandoff.h"
#include "support/dummymedia.h"
#include "support/failonprocessleftrunning.h"
#include "support/temporaryprogramfolder.h"
#include "support/windowmanagerdisplay.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The desktop program as a process of its own, as other processes of the user
// meet it: copies started later, and whatever writes to its hand-over socket.
class TestRunningCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void floodOfUnusableFilesLeavesItAnswering();
    void filesAreTakenOnlyOnceTheWindowIsUp();
    void laterCopyBringsTheWindowForward_data();
    void laterCopyBringsTheWindowForward();

private:
    // Starts the copy of the program in m_folder, with its lock and socket in m_runtime.
    // On a display, the platform is X11, variables are added and the copy's terminal is read.
    void start(QProcess &process, const QStringList &arguments = {}, const QString &display = {},
               const QMap<QString, QString> &variables = {});
    QString socketPath() const { return m_runtime->filePath(QStringLiteral("Orvanta_Converter.socket")); }
    QByteArray log() const;

    std::unique_ptr<TemporaryProgramFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QProcess> m_program;
};

void TestRunningCopy::init()
{
    FailOnProcessLeftRunning();
    m_folder = std::make_unique<TemporaryProgramFolder>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->ready() && m_runtime->isValid());
    QVERIFY(QFile::copy(QStringLiteral(PROGRAM_DIR "/OrvantaConverter"), m_folder->filePath("OrvantaConverter")));
}

void TestRunningCopy::cleanup()
{
    FailOnProcessLeftRunning();
    if (m_program) {
        m_program->kill();
        m_program->waitForFinished();
    }
    m_program.reset();
    m_runtime.reset();
    m_folder.reset();
}

void TestRunningCopy::start(QProcess &process, const QStringList &arguments, const QString &display,
                            const QMap<QString, QString> &variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
    if (!display.isEmpty())
        environment.insert("DISPLAY", display);
    environment.insert("XDG_RUNTIME_DIR", m_runtime->path());
    for (auto it = variables.begin(); it != variables.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(display.isEmpty() ? QProcess::ForwardedErrorChannel : QProcess::SeparateChannels);
    process.start(m_folder->filePath("OrvantaConverter"), arguments);
}

QByteArray TestRunningCopy::log() const
{
    QFile file(m_folder->filePath("OrvantaConverter.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each hand-over of an empty file used to open a message box that waited inside
// the hand-over of the next one, until the boxes nested deep enough to crash the
// program. Now the refusals are gathered into one notice that waits for nothing.
void TestRunningCopy::floodOfUnusableFilesLeavesItAnswering()
{
    QFile settings(m_folder->filePath("OrvantaConverter.xml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                   "<Configuration><Settings><LogFile>TRUE</LogFile></Settings></Configuration>\r\n");
    settings.close();
    const QString empty = m_folder->filePath("empty.mp4");
    const QString good = m_folder->filePath("good.mp4");
    QVERIFY(WriteDummyMedia(empty, QByteArray()));
    QVERIFY(WriteDummyMedia(good, "not really a video"));

    m_program = std::make_unique<QProcess>();
    start(*m_program);
    QVERIFY(m_program->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath()), 20000);

    constexpr int Flood = 4000;
    for (int i = 0; i < Flood; ++i)
        QVERIFY2(FileHandoff::send(socketPath(), {empty}, 20000), qPrintable(QString::number(i)));
    QVERIFY(FileHandoff::send(socketPath(), {good}, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(" - File: " + QFile::encodeName(good)), 60000);
    QCOMPARE(m_program->state(), QProcess::Running);
    QVERIFY(!log().contains(" - File: " + QFile::encodeName(empty)));
}

// A named pipe in the place of the settings file once held the program in open()
// before its window, while it already took the files of later copies, which then
// ended as if all were well. Now it says the file cannot be opened, and a later
// copy finds no one to take its files until a window is up.
void TestRunningCopy::filesAreTakenOnlyOnceTheWindowIsUp()
{
    QCOMPARE(::mkfifo(QFile::encodeName(m_folder->filePath("OrvantaConverter.xml")).constData(), 0600), 0);
    const QString clip = m_folder->filePath("clip.mp4");
    QVERIFY(WriteDummyMedia(clip, "not really a video"));

    m_program = std::make_unique<QProcess>();
    start(*m_program);
    QVERIFY(m_program->waitForStarted());
    // The load error's box waits for the user.
    QTest::qWait(1000);
    QCOMPARE(m_program->state(), QProcess::Running);

    QProcess second;
    start(second, {clip});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(!QFile::exists(socketPath()));
}

void TestRunningCopy::laterCopyBringsTheWindowForward_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("startupId"); // the launcher's, empty from a terminal
    QTest::addColumn<QByteArray>("told");   // what the later copy says on its terminal

    QTest::newRow("no files, from a terminal") << false << QString() << QByteArray("its window was brought forward");
    QTest::newRow("a file, from a launcher") << true << QStringLiteral("launcher-1_TIME0")
                                             << QByteArray("handed 1 file to it");
}

// A later copy used to hand its files over and end without a word, its window
// left behind others: the user took the start for a failure.
void TestRunningCopy::laterCopyBringsTheWindowForward()
{
    QFETCH(bool, withFile);
    QFETCH(QString, startupId);
    WindowManagerDisplay wm;
    if (!wm.running())
        QSKIP(qPrintable(wm.skipReason()));
    m_program = std::make_unique<QProcess>();
    start(*m_program, {}, wm.display());
    QVERIFY(m_program->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath()), 20000);
    const QByteArray ours("Orvanta Free Video Converter");
    QTRY_COMPARE_WITH_TIMEOUT(wm.activeWindowName(), ours, 20000);

    // Another program's window comes in front of it.
    QProcess other;
    QProcessEnvironment otherEnvironment = QProcessEnvironment::systemEnvironment();
    otherEnvironment.insert("DISPLAY", wm.display());
    other.setProcessEnvironment(otherEnvironment);
    other.start(QStringLiteral("xmessage"), {QStringLiteral("another program")});
    QVERIFY(other.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(wm.activeWindowName(), QByteArray("xmessage"), 20000);

    const QString clip = m_folder->filePath("clip.mp4");
    QVERIFY(WriteDummyMedia(clip, "not really a video"));
    QProcess second;
    QMap<QString, QString> variables;
    if (!startupId.isEmpty())
        variables.insert(QStringLiteral("DESKTOP_STARTUP_ID"), startupId);
    start(second, withFile ? QStringList{clip} : QStringList{}, wm.display(), variables);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QFETCH(QByteArray, told);
    QVERIFY2(second.readAllStandardError().contains(told), told.constData());
    QTRY_COMPARE_WITH_TIMEOUT(wm.activeWindowName(), ours, 10000);

    other.kill();
    other.waitForFinished();
    m_program->kill();
    m_program->waitForFinished();
}

QTEST_MAIN(TestRunningCopy)
#include "tst_ui_runningcopy.moc"

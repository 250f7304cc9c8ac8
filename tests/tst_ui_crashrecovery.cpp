#include "engine/partialfolder.h"
#include "support/programfolderwithencoder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The desktop program as a user meets it after a crash, a kill or a logout: run as a
// process of its own on a virtual X display, converting with the fake encoder, and
// ended from outside in the middle of a conversion. Its list must come back, and no
// file under an output's name may be anything but a whole conversion.
class TestCrashRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void endedMidConversion_data();
    void endedMidConversion();
    void loggedOutAfterRefusedQuit();

private:
    void startProgram(const QByteArray &script, const QStringList &files = {});
    // Presses a key combination in the program's main window.
    bool press(const QString &keys);
    // The saved list as "name:state" lines, in the order of the slides.
    QStringList savedList() const;
    QStringList outputFolder() const;
    // A window manager on the display, as a desktop session has one; a new one for
    // each session, the old one ended first.
    void startWindowManager();
    void stopWindowManager();
    QProcessEnvironment displayEnvironment() const;

    std::unique_ptr<QProcess> m_display;
    QString m_displayName;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<QProcess> m_windowManager;
};

void TestCrashRecovery::initTestCase()
{
    for (const char *tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }
    // A display number of our own, so that tests running side by side never share one.
    const int number = 200 + int(QCoreApplication::applicationPid() % 700);
    m_displayName = QStringLiteral(":%1").arg(number);
    m_display = std::make_unique<QProcess>();
    m_display->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_display->start(QStringLiteral("Xvfb"), {m_displayName, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x1024x24")});
    QVERIFY(m_display->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)), 10000);
}

void TestCrashRecovery::cleanupTestCase()
{
    if (m_display) {
        m_display->terminate();
        m_display->waitForFinished();
    }
}

void TestCrashRecovery::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid() && m_runtime->isValid());
    // A copy of the program in a folder of its own: a portable copy keeps its settings,
    // its list and its outputs ("Converted Videos") beside itself.
    QVERIFY(QFile::copy(QStringLiteral(PROGRAM_DIR "/OrvantaConverter"), m_folder->filePath("OrvantaConverter")));
    QVERIFY(UseProgramFolderWithEncoder(m_folder->path(), QStringLiteral(FAKE_ENCODER_PATH)));
    for (const char *name : {"a.mp4", "b.mp4"}) {
        QFile source(m_folder->filePath(QLatin1String(name)));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("not really a video");
    }
}

void TestCrashRecovery::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished();
    }
    m_program.reset();
    stopWindowManager();
}

QProcessEnvironment TestCrashRecovery::displayEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_displayName);
    return environment;
}

void TestCrashRecovery::startWindowManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        QSKIP("openbox is not installed");
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(displayEnvironment());
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_windowManager->waitForStarted());
    // Managing once it has announced itself on the root window.
    const auto announced = [this] {
        QProcess xprop;
        xprop.setProcessEnvironment(displayEnvironment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(5000) && xprop.readAll().contains("window id");
    };
    QTRY_VERIFY_WITH_TIMEOUT(announced(), 15000);
}

void TestCrashRecovery::stopWindowManager()
{
    if (!m_windowManager)
        return;
    m_windowManager->terminate();
    if (!m_windowManager->waitForFinished(5000))
        m_windowManager->kill();
    m_windowManager->waitForFinished(2000);
    m_windowManager.reset();
}

void TestCrashRecovery::startProgram(const QByteArray &script, const QStringList &files)
{
    m_program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", m_displayName);
    environment.insert("XDG_RUNTIME_DIR", m_runtime->path());
    // Probes end at once; conversions follow the script.
    environment.insert("FAKE_SCRIPT", QString::fromUtf8("only .avi\n" + script));
    environment.remove("FAKE_ARGS_FILE");
    m_program->setProcessEnvironment(environment);
    m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program->setWorkingDirectory(m_folder->path());
    m_program->start(m_folder->filePath("OrvantaConverter"), files);
    QVERIFY(m_program->waitForStarted());
}

bool TestCrashRecovery::press(const QString &keys)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_displayName);
    xdotool.setProcessEnvironment(environment);
    xdotool.setProcessChannelMode(QProcess::MergedChannels);
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(m_program->processId()), QStringLiteral("."), QStringLiteral("windowfocus"),
                   QStringLiteral("--sync"), QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    const bool pressed = xdotool.waitForFinished(20000) && xdotool.exitCode() == 0;
    if (!pressed)
        qWarning("xdotool: %s", xdotool.readAll().constData());
    return pressed;
}

QStringList TestCrashRecovery::savedList() const
{
    QFile file(m_folder->filePath("OrvantaConverter.list.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList list;
    for (const QJsonValue entry : QJsonDocument::fromJson(file.readAll())["entries"].toArray()) {
        list << QFileInfo(entry["source"].toString()).fileName() + QLatin1Char(':') + entry["state"].toString();
    }
    return list;
}

// What the output folder holds, a conversion's private folder shown by its prefix.
QStringList TestCrashRecovery::outputFolder() const
{
    QStringList names;
    for (const QString &name : QDir(m_folder->filePath("Converted Videos"))
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        names << (name.startsWith(PartialFolder::Prefix) ? PartialFolder::Prefix + QLatin1Char('*') : name);
    names.sort();
    return names;
}

void TestCrashRecovery::endedMidConversion_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("killed") << SIGKILL;
    QTest::newRow("terminated, as at a logout") << SIGTERM;
}

void TestCrashRecovery::endedMidConversion()
{
    QFETCH(int, signalNumber);
    startProgram("write half a video\nsleep 60000\n", {m_folder->filePath("a.mp4"), m_folder->filePath("b.mp4")});
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), (QStringList{"a.mp4:ready", "b.mp4:ready"}), 20000);
    QVERIFY(press(QStringLiteral("ctrl+Return")));
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), (QStringList{"a.mp4:running", "b.mp4:waiting"}), 20000);
    // The encoder writes in a private folder; the output's own name holds nothing yet.
    const QStringList converting{PartialFolder::Prefix + QLatin1Char('*'), QStringLiteral("a.avi")};
    QTRY_COMPARE_WITH_TIMEOUT(outputFolder(), converting, 10000);
    QCOMPARE(QFileInfo(m_folder->filePath("Converted Videos/a.avi")).size(), 0);

    ::kill(pid_t(m_program->processId()), signalNumber);
    QVERIFY(m_program->waitForFinished(20000));
    if (signalNumber == SIGKILL) {
        // Nothing could clean up: only the empty placeholder and the private folder stay.
        QCOMPARE(outputFolder(), converting);
        QCOMPARE(QFileInfo(m_folder->filePath("Converted Videos/a.avi")).size(), 0);
    } else {
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(outputFolder(), QStringList());
    }

    // The next start brings the list back, with the interrupted conversions stopped.
    startProgram("write a whole video\n");
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), (QStringList{"a.mp4:stopped", "b.mp4:stopped"}), 20000);
    QVERIFY(press(QStringLiteral("ctrl+Return")));
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), (QStringList{"a.mp4:done", "b.mp4:done"}), 20000);
    // The outputs take the names they would have had, and nothing of the first run is left.
    QCOMPARE(outputFolder(), (QStringList{"a.avi", "b.avi"}));
    QFile output(m_folder->filePath("Converted Videos/a.avi"));
    QVERIFY(output.open(QIODevice::ReadOnly));
    QCOMPARE(output.readAll(), QByteArray("a whole video"));

    m_program->terminate();
    QVERIFY(m_program->waitForFinished(20000));
    QCOMPARE(m_program->exitCode(), 0);
}

// A logout in the middle of a list: three files, two at a time, the window's close
// answered No, then the session's SIGTERM. The next session's first start (no files
// given) brings the list back stopped, and it converts at once, by the keys.
void TestCrashRecovery::loggedOutAfterRefusedQuit()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("xprop is not installed");
    {
        QFile settings(m_folder->filePath("OrvantaConverter.xml"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<Configuration>\n  <Settings>\n"
                       "    <ConvertCount>1</ConvertCount>\n  </Settings>\n</Configuration>\n");
        QFile source(m_folder->filePath("c.mp4"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("not really a video");
    }
    startWindowManager();
    startProgram("write half a video\nsleep 60000\n",
                 {m_folder->filePath("a.mp4"), m_folder->filePath("b.mp4"), m_folder->filePath("c.mp4")});
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), (QStringList{"a.mp4:ready", "b.mp4:ready", "c.mp4:ready"}), 20000);
    QVERIFY(press(QStringLiteral("ctrl+Return")));
    const QStringList underWay{"a.mp4:running", "b.mp4:running", "c.mp4:waiting"};
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), underWay, 20000);

    // The window manager's Alt+F4 asks the window to close; the question that
    // follows is answered No, and everything goes on.
    QVERIFY(press(QStringLiteral("alt+F4")));
    // The question's title is the program's name with its version; the window's is the name alone.
    const auto questionShown = [this] {
        QProcess xdotool;
        xdotool.setProcessEnvironment(displayEnvironment());
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(m_program->processId()), QStringLiteral("--name"), QStringLiteral("version")});
        return xdotool.waitForFinished(5000) && !xdotool.readAll().trimmed().isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(questionShown(), 10000);
    // Answered No with the mouse: the window manager's Alt+F4 can leave it holding the
    // keyboard. The No button is the box's last one, at its bottom right.
    const auto onQuestion = [this](const QStringList &command) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(displayEnvironment());
        xdotool.start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(m_program->processId()),
                                  QStringLiteral("--name"), QStringLiteral("version")}
                          + command);
        xdotool.waitForFinished(10000);
        return xdotool.readAll();
    };
    const QByteArray geometry = onQuestion({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("WIDTH=(\\d+)\\s+HEIGHT=(\\d+)")).match(QString::fromLatin1(geometry));
    QVERIFY2(size.hasMatch(), geometry.constData());
    onQuestion({QStringLiteral("mousemove"), QStringLiteral("--window"), QStringLiteral("%1"),
                QString::number(size.captured(1).toInt() - 40), QString::number(size.captured(2).toInt() - 24),
                QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(!questionShown(), 10000);
    QTest::qWait(500);
    QCOMPARE(m_program->state(), QProcess::Running);
    QCOMPARE(savedList(), underWay);

    ::kill(pid_t(m_program->processId()), SIGTERM);
    QVERIFY(m_program->waitForFinished(20000));
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(outputFolder(), QStringList());
    QVERIFY(QDir(m_runtime->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    // The session ends with its window manager; the next one has a new one.
    stopWindowManager();
    startWindowManager();

    startProgram("write a whole video\n");
    const QStringList stopped{"a.mp4:stopped", "b.mp4:stopped", "c.mp4:stopped"};
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), stopped, 20000);
    QVERIFY(press(QStringLiteral("ctrl+Return")));
    QTRY_COMPARE_WITH_TIMEOUT(savedList(), (QStringList{"a.mp4:done", "b.mp4:done", "c.mp4:done"}), 20000);
    QCOMPARE(outputFolder(), (QStringList{"a.avi", "b.avi", "c.avi"}));

    m_program->terminate();
    QVERIFY(m_program->waitForFinished(20000));
    QCOMPARE(m_program->exitCode(), 0);
}

QTEST_MAIN(TestCrashRecovery)
#include "tst_ui_crashrecovery.moc"

#include "support/dummymedia.h"
#include "support/failonprocessleftrunning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The macros are string literals joined to the relative part at compile time, and cleanPath folds
// the dots: a TEST_DATA_DIR of /src/tests/data would give /src.
const QString SourceDir = QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../.."));
const QString BuildDir = QDir::cleanPath(QStringLiteral(PROGRAM_DIR "/.."));
const QString AppId = QStringLiteral("com.orvanta.FreeVideoConverter");

// A file that cannot be opened gives a null string instead of a failure. The log can therefore be
// polled before the converter has created it.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a desktop answers about a kind of file, asked as a file manager would.
QString askDesktop(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments)
{
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, arguments);
    if (!run.waitForFinished(60000))
        return QStringLiteral("(no answer from %1)").arg(program);
    return QString::fromUtf8(run.readAll());
}

// A media player as distributions install one: it claims the kinds of file that
// users open most.
const QStringList PlayerTypes{QStringLiteral("video/mp4"), QStringLiteral("video/x-msvideo"),
                              QStringLiteral("audio/mpeg"), QStringLiteral("video/webm"),
                              QStringLiteral("video/x-matroska")};

bool writePlayerEntry(const QString &folder)
{
    QFile entry(folder + QStringLiteral("/player.desktop"));
    if (!QDir().mkpath(folder) || !entry.open(QIODevice::WriteOnly))
        return false;
    entry.write("[Desktop Entry]\nType=Application\nName=Player\nExec=true %U\nMimeType=");
    entry.write(PlayerTypes.join(QLatin1Char(';')).toLatin1() + ";\n");
    return true;
}

} // namespace

// The installed converter: what `cmake --install` puts where, that the desktop
// entry and the AppStream file pass their validators, and that the installed
// launcher starts a converter that keeps its settings in the user's folder and
// takes the files that a second launch hands over.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void desktopFilesPassTheirValidators_data();
    void desktopFilesPassTheirValidators();
    void installPutsEverythingInPlace();
    void installedLauncherKeepsSettingsInTheUserFolder();
    void offeredForMediaButNeverTheirDefault_data();
    void offeredForMediaButNeverTheirDefault();

private:
    QProcessEnvironment userEnvironment() const;
    QString programFolder() const { return m_prefix.filePath(QStringLiteral("lib/orvanta-converter")); }
    QString logText() const
    {
        return readText(m_user.filePath(QStringLiteral("config/orvanta-converter/OrvantaConverter.log")));
    }

    // Both folders are deleted with the test object. Members are destroyed in reverse order, so
    // m_running goes before the folders its process works in.
    QTemporaryDir m_prefix;
    QTemporaryDir m_user;
    // Set only after cmake has ended with exit code 0, so a true value means that the prefix is
    // filled.
    bool m_installed = false;
    // A member and not a local, because a failing check returns from the test function at once.
    // The process then still has an owner that can end it.
    std::unique_ptr<QProcess> m_running;
};

void TestInstall::initTestCase()
{
    FailOnProcessLeftRunning();
    QVERIFY(m_prefix.isValid() && m_user.isValid());
    QProcess install;
    // Merging the channels puts cmake's error output into readAll(), which is the message shown
    // when the install fails.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), BuildDir, QStringLiteral("--prefix"),
                                            m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    m_installed = true;
    for (const char *folder : {"config", "home", "run"})
        QVERIFY(QDir(m_user.path()).mkpath(QLatin1String(folder)));
    // A runtime folder has to be accessible to its owner alone, and mkpath leaves the permissions
    // to the umask. They are therefore set to read, write and enter for the owner.
    QVERIFY(QFile::setPermissions(m_user.filePath(QStringLiteral("run")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

void TestInstall::cleanupTestCase()
{
    FailOnProcessLeftRunning();
    // The pointer is null when the launcher test was skipped or failed before it got to the start.
    // After kill() the wait is needed so that the process has really ended before its folders are
    // removed.
    if (m_running) {
        m_running->kill();
        m_running->waitForFinished();
    }
}

void TestInstall::init()
{
    FailOnProcessLeftRunning();
}

void TestInstall::cleanup()
{
    FailOnProcessLeftRunning();
}

// Starts from the caller's environment, so that PATH and the library paths stay valid, and
// replaces what would lead to the real user's files. Both launches use it and thus see the same
// configuration and runtime folders.
QProcessEnvironment TestInstall::userEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windows open without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), m_user.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_user.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_user.filePath(QStringLiteral("run")));
    // Without the address, and with a fresh runtime folder, the environment no longer points the
    // converter to the session bus of the desktop.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

void TestInstall::desktopFilesPassTheirValidators_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("desktop entry") << "desktop-file-validate"
                                   << QStringList{SourceDir + "/app/desktop/" + AppId + ".desktop"};
    QTest::newRow("AppStream") << "appstreamcli"
                               << QStringList{"validate", "--no-net", SourceDir + "/app/desktop/" + AppId + ".metainfo.xml"};
}

void TestInstall::desktopFilesPassTheirValidators()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);

    // A missing validator fails the row instead of skipping it, so the check cannot drop out
    // unnoticed.
    QVERIFY2(!QStandardPaths::findExecutable(validator).isEmpty(),
             qPrintable(validator + " is missing: scripts/setup.sh installs it"));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(validator, arguments);
    QVERIFY(run.waitForFinished(60000));
    const QByteArray output = run.readAll();
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
    // desktop-file-validate names even its hints; none is wanted.
    if (validator == QLatin1String("desktop-file-validate"))
        QVERIFY2(output.trimmed().isEmpty(), output.constData());
}

void TestInstall::installPutsEverythingInPlace()
{
    QVERIFY(m_installed);
    const QDir prefix(m_prefix.path());
    for (const char *program : {"OrvantaConverter", "orvanta-convert"}) {
        const QFileInfo launcher(prefix.filePath(QStringLiteral("bin/") + QLatin1String(program)));
        QVERIFY2(launcher.isSymLink(), program);
        // Comparing canonical paths accepts a relative as well as an absolute link. Two missing
        // targets would both give an empty path and compare equal, which the isExecutable check
        // after it rules out, since it follows the link.
        QCOMPARE(launcher.canonicalFilePath(),
                 QFileInfo(programFolder() + QLatin1Char('/') + QLatin1String(program)).canonicalFilePath());
        QVERIFY(launcher.isExecutable());
    }
    for (const char *language : {"English", "German", "Dutch", "French", "Spanish"})
        QVERIFY(QFile::exists(programFolder() + QStringLiteral("/Languages/") + QLatin1String(language) + ".lng"));
    QVERIFY(QFile::exists(programFolder() + QStringLiteral("/installed-copy")));
    QVERIFY(QFile::exists(prefix.filePath("share/applications/" + AppId + ".desktop")));
    QVERIFY(QFile::exists(prefix.filePath("share/metainfo/" + AppId + ".metainfo.xml")));
    QVERIFY(QFile::exists(prefix.filePath("share/icons/hicolor/scalable/apps/" + AppId + ".svg")));

    // The encoder is looked for last, so a machine without ffmpeg has still been through the
    // checks above when the test is skipped.
    const QString systemEncoder = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (systemEncoder.isEmpty())
        QSKIP("no system encoder to link to");
    const QFileInfo encoder(programFolder() + QStringLiteral("/files/ffmpeg"));
    QVERIFY(encoder.isSymLink());
    QCOMPARE(encoder.canonicalFilePath(), QFileInfo(systemEncoder).canonicalFilePath());
}

void TestInstall::installedLauncherKeepsSettingsInTheUserFolder()
{
    QVERIFY(m_installed);
    if (!QFileInfo(programFolder() + QStringLiteral("/files/ffmpeg")).exists())
        QSKIP("the installed copy has no encoder to add files with");
    // The log is on from the start, so it tells which files the window added.
    const QString settingsFolder = m_user.filePath(QStringLiteral("config/orvanta-converter"));
    QVERIFY(QDir().mkpath(settingsFolder));
    QFile settings(settingsFolder + QStringLiteral("/OrvantaConverter.xml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Configuration>\r\n  <Settings>\r\n"
                   "    <LogFile>TRUE</LogFile>\r\n  </Settings>\r\n</Configuration>\r\n");
    settings.close();
    QStringList clips;
    for (const char *name : {"first clip.mp4", "second clip.mkv"}) {
        clips << m_user.filePath(QLatin1String(name));
        QVERIFY(WriteDummyMedia(clips.last()));
    }

    const QString launcher = m_prefix.filePath(QStringLiteral("bin/OrvantaConverter"));
    m_running = std::make_unique<QProcess>();
    m_running->setProcessEnvironment(userEnvironment());
    m_running->start(launcher, {clips.at(0)});
    QVERIFY(m_running->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Video 1 - File: ") + clips.at(0)), 20000);

    // A second launch hands its file to the running copy and ends at once.
    QProcess second;
    second.setProcessEnvironment(userEnvironment());
    second.start(launcher, {clips.at(1)});
    QVERIFY(second.waitForFinished(20000));
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Video 2 - File: ") + clips.at(1)), 20000);
    QCOMPARE(m_running->state(), QProcess::Running);

    const QString stored = readText(settingsFolder + QStringLiteral("/OrvantaConverter.xml"));
    QVERIFY2(stored.contains(QStringLiteral("<OutputFolder>") + m_user.filePath(QStringLiteral("home/Videos/Converted Videos"))
                             + QStringLiteral("</OutputFolder>")),
             qPrintable(stored));
    // Nothing of the user's lands in the installed folder.
    const QStringList written = QDir(programFolder()).entryList({QStringLiteral("*.xml"), QStringLiteral("*.log"), QStringLiteral("snap*")}, QDir::Files);
    QCOMPARE(written, QStringList{});
}

// Freedesktop has no way to take part in "Open with" without a claim to become the
// default: where the user chose nothing, GIO and xdg-mime take the first entry that
// names the type, by folder and then by name, and "com.orvanta..." comes before
// most players even in the same folder. So the entry names no type: it is offered
// among all programs (GTK's and KDE's "Other application", drops, the launcher)
// and never opens a file the user did not give it.
void TestInstall::offeredForMediaButNeverTheirDefault_data()
{
    QTest::addColumn<QString>("playerFolder"); // beside the converter, in a later data folder, or none
    QTest::newRow("a player beside it") << "first";
    QTest::newRow("a player in a later data folder") << "second";
    QTest::newRow("no player at all") << "";
}

void TestInstall::offeredForMediaButNeverTheirDefault()
{
    QFETCH(QString, playerFolder);
    QVERIFY(m_installed);
    for (const char *tool : {"xdg-mime", "gio", "update-desktop-database"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 qPrintable(QLatin1String(tool) + QStringLiteral(" is missing: scripts/setup.sh installs it")));

    // The converter in the first system data folder (/usr/local/share, say), as its
    // package puts it; the desktop's own settings and the user's are empty.
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    const QString first = desktop.filePath(QStringLiteral("first/applications"));
    const QString second = desktop.filePath(QStringLiteral("second/applications"));
    QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
    QVERIFY(QFile::copy(m_prefix.filePath("share/applications/" + AppId + ".desktop"), first + "/" + AppId + ".desktop"));
    if (!playerFolder.isEmpty())
        QVERIFY(writePlayerEntry(desktop.filePath(playerFolder + QStringLiteral("/applications"))));
    for (const QString &folder : {first, second})
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {folder}), 0);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TryExec finds the installed launcher: GIO leaves out entries whose program is missing.
    environment.insert(QStringLiteral("PATH"), m_prefix.filePath(QStringLiteral("bin")) + QLatin1Char(':')
                                                   + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("HOME"), desktop.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), desktop.filePath(QStringLiteral("home/data")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), desktop.filePath(QStringLiteral("first")) + QLatin1Char(':')
                                                            + desktop.filePath(QStringLiteral("second")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), desktop.filePath(QStringLiteral("home/config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), desktop.filePath(QStringLiteral("etc")));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // xdg-mime's own lookup, as on desktops without a library of their own (sway, openbox).
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        environment.remove(QLatin1String(name));

    const QString expected = playerFolder.isEmpty() ? QString() : QStringLiteral("player.desktop");
    for (const QString &type : PlayerTypes) {
        QCOMPARE(askDesktop(environment, QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type})
                     .trimmed(),
                 expected);
        const QString gio = askDesktop(environment, QStringLiteral("gio"), {QStringLiteral("mime"), type});
        QVERIFY2(!gio.contains(AppId), qPrintable(gio));
        QVERIFY2(gio.contains(playerFolder.isEmpty() ? QStringLiteral("No default applications for")
                                                     : QStringLiteral("Default application for \u201c") + type
                                                           + QStringLiteral("\u201d: player.desktop")),
                 qPrintable(gio));
    }

    // Where it is offered: GTK's "Open With Other Application" lists every program
    // that should show, and the entry passes the files it is given on.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import gi")}) != 0)
        QSKIP("no python3-gi to ask GIO for its list of programs");
    const QString offered = askDesktop(
        environment, python,
        {QStringLiteral("-c"), QStringLiteral("from gi.repository import Gio\n"
                                              "for app in Gio.AppInfo.get_all():\n"
                                              "    if app.should_show():\n"
                                              "        print(app.get_id(), app.supports_files())\n")});
    QVERIFY2(offered.contains(AppId + QStringLiteral(".desktop True")), qPrintable(offered));
}

// The class is declared in a source file, so its generated meta-object code has to be included
// here.
QTEST_MAIN(TestInstall)
#include "tst_ui_install.moc"

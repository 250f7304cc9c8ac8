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

const QString SourceDir = QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../.."));
const QString BuildDir = QDir::cleanPath(QStringLiteral(PROGRAM_DIR "/.."));
const QString AppId = QStringLiteral("com.orvanta.FreeVideoConverter");

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

private:
    QProcessEnvironment userEnvironment() const;
    QString programFolder() const { return m_prefix.filePath(QStringLiteral("lib/orvanta-converter")); }
    QString logText() const
    {
        return readText(m_user.filePath(QStringLiteral("config/orvanta-converter/OrvantaConverter.log")));
    }

    QTemporaryDir m_prefix;
    QTemporaryDir m_user;
    bool m_installed = false;
    std::unique_ptr<QProcess> m_running;
};

void TestInstall::initTestCase()
{
    FailOnProcessLeftRunning();
    QVERIFY(m_prefix.isValid() && m_user.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), BuildDir, QStringLiteral("--prefix"),
                                            m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    m_installed = true;
    for (const char *folder : {"config", "home", "run"})
        QVERIFY(QDir(m_user.path()).mkpath(QLatin1String(folder)));
    QVERIFY(QFile::setPermissions(m_user.filePath(QStringLiteral("run")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

void TestInstall::cleanupTestCase()
{
    FailOnProcessLeftRunning();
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

QProcessEnvironment TestInstall::userEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), m_user.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_user.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_user.filePath(QStringLiteral("run")));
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

    QVERIFY2(!QStandardPaths::findExecutable(validator).isEmpty(),
             qPrintable(validator + " is missing: scripts/setup.sh installs it"));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(validator, arguments);
    QVERIFY(run.waitForFinished(60000));
    const QByteArray output = run.readAll();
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

QTEST_MAIN(TestInstall)
#include "tst_ui_install.moc"

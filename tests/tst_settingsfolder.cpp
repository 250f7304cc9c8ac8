/*
 * Checks which folder the program's own files go to, by pointing it at a program folder of a
 * chosen kind and asking for each path. The program folder and the environment belong to the whole
 * process, so init() redirects HOME and XDG_CONFIG_HOME into a new temporary folder before each
 * test and cleanup() puts them back. One test compares the paths for three kinds of folder; the
 * other really writes settings and a log, then looks at where they landed.
 */
#include "intake/probecommand.h"
#include "shell/configkeys.h"
#include "shell/configstore.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Only the first kind counts as portable. A marked folder can still be written, so there the
// marker alone decides.
enum class ProgramFolderKind {
    Writable,
    MarkedInstalled,
    Unwritable
};

// Settings paths are compared as text and end in a slash: "/a" becomes "/a/", and "/a/" stays as
// it is.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

// Lets QTest carry the enum in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(ProgramFolderKind)

// Where the settings file, the log, the thumbnails and the default output folder
// go, for a portable program folder and for an installed or read-only one.
class TestSettingsFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everythingFollowsTheProgramFolderKind_data();
    void everythingFollowsTheProgramFolderKind();
    void installedCopyWritesNothingBesideTheProgram();

private:
    // A folder this process cannot write, also when it runs as root.
    QString unwritableFolder();

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedConfigHome;
    QByteArray m_savedHome;
};

void TestSettingsFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The "config" folder is deliberately not made, so a test that finds it knows the program's
    // code created it.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("program")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("home")));
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_savedHome = qgetenv("HOME");
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toLocal8Bit());
    // Without a user-dirs file the videos folder is ~/Videos.
    qputenv("HOME", m_dir->filePath(QStringLiteral("home")).toLocal8Bit());
}

void TestSettingsFolder::cleanup()
{
    // This setting outlives a test, so it is cleared before the folder it names is deleted.
    SetProgramFolder({});
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    qputenv("HOME", m_savedHome);
    // Gives back the write permission that unwritableFolder() took. Where no "locked" folder was
    // made, the call merely returns false.
    if (m_dir)
        QFile::setPermissions(m_dir->filePath(QStringLiteral("locked")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_dir.reset();
}

// Permission bits do not bind root, so the result is tested rather than assumed, with a folder
// under /proc as the fallback. The caller tests once more and skips if even that can be written.
QString TestSettingsFolder::unwritableFolder()
{
    const QString locked = m_dir->filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(locked).isWritable())
        return locked;
    // Root writes any folder of an ordinary file system; a process folder it cannot.
    return QStringLiteral("/proc/self");
}

void TestSettingsFolder::everythingFollowsTheProgramFolderKind_data()
{
    QTest::addColumn<ProgramFolderKind>("kind");
    QTest::addColumn<bool>("portable");
    QTest::newRow("writable folder") << ProgramFolderKind::Writable << true;
    QTest::newRow("installed copy") << ProgramFolderKind::MarkedInstalled << false;
    QTest::newRow("folder that cannot be written") << ProgramFolderKind::Unwritable << false;
}

void TestSettingsFolder::everythingFollowsTheProgramFolderKind()
{
    QFETCH(ProgramFolderKind, kind);
    QFETCH(bool, portable);

    QString program = m_dir->filePath(QStringLiteral("program"));
    if (kind == ProgramFolderKind::MarkedInstalled) {
        // The marker is left empty: its presence is enough.
        QFile marker(program + QLatin1Char('/') + QLatin1String(InstalledMarkerName));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    } else if (kind == ProgramFolderKind::Unwritable) {
        program = unwritableFolder();
        if (QFileInfo(program).isWritable())
            QSKIP("no folder here is closed to this process");
    }
    SetProgramFolder(program);
    QCOMPARE(ProgramFolderIsPortable(), portable);

    const QString userFolder = m_dir->filePath(QStringLiteral("config/orvanta-converter/"));
    const QString expectedFolder = portable ? withSlash(program) : userFolder;
    QCOMPARE(SettingsFolder(), expectedFolder);
    // Asked after SettingsFolder(), since the user's folder did not exist when the test began.
    QVERIFY(QFileInfo(expectedFolder).isDir());
    QCOMPARE(ConfigStore::defaultFilePath(), expectedFolder + QStringLiteral("OrvantaConverter.xml"));
    QCOMPARE(LogFilePath(), expectedFolder + QStringLiteral("OrvantaConverter.log"));
    QCOMPARE(ThumbnailPath(QStringLiteral("3")), expectedFolder + QStringLiteral("snap3.jpg"));

    const QString output = portable ? withSlash(program) + QStringLiteral("Converted Videos")
                                    : m_dir->filePath(QStringLiteral("home/Videos/Converted Videos"));
    QCOMPARE(DefaultOutputFolder(), output);
    // No settings file has been written yet, so loading has to succeed without one and the value
    // read is the default.
    ConfigStore store;
    QVERIFY(store.load());
    QCOMPARE(store.ReadString(ConfigKeys::OutputFolder), output);
}

void TestSettingsFolder::installedCopyWritesNothingBesideTheProgram()
{
    const QString program = m_dir->filePath(QStringLiteral("program"));
    QFile marker(program + QLatin1Char('/') + QLatin1String(InstalledMarkerName));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    SetProgramFolder(program);

    {
        // This store is gone before the file is read again, so the 2 found at the end has to come
        // from disk.
        ConfigStore store;
        QVERIFY(store.load());
        QVERIFY(store.WriteInteger(ConfigKeys::ConvertCount, 2));
    }
    LogEnabled = true;
    LogFreshStart = true;
    WriteLog(QStringLiteral("Inf - Done."));
    // The switch is global; left on, later tests would log as well.
    LogEnabled = false;

    QCOMPARE(QDir(program).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QLatin1String(InstalledMarkerName)});
    const QDir user(m_dir->filePath(QStringLiteral("config/orvanta-converter")));
    QVERIFY(user.exists(QStringLiteral("OrvantaConverter.log")));
    // Opened by its full path, so the check does not lean on the default path that the other test
    // covers.
    ConfigStore again(user.filePath(QStringLiteral("OrvantaConverter.xml")));
    QVERIFY(again.load());
    QCOMPARE(again.ReadInteger(ConfigKeys::ConvertCount), 2);
}

QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"

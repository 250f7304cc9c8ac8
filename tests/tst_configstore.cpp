#include "shell/configstore.h"
#include "shell/programfolder.h"
#include "support/recordingdesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray dataFile(const QString &name)
{
    const QByteArray bytes = readBytes(QStringLiteral(TEST_DATA_DIR "/configstore/") + name);
    if (bytes.isEmpty())
        qFatal("missing test data file %s", qPrintable(name));
    return bytes;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

const QByteArray DefaultDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";

// A file of the usual shape around the given lines of the Settings element.
QByteArray settingsFile(const QByteArray &settingsLines)
{
    return DefaultDeclaration + "<Configuration>\r\n  <Settings>\r\n" + settingsLines
        + "  </Settings>\r\n</Configuration>\r\n";
}

// Permission bits do not stop root from writing.
bool runningAsRoot()
{
    return geteuid() == 0;
}

}  // namespace

class TestConfigStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeLaysOutFile_data();
    void writeLaysOutFile();
    void keyTableMatchesFile();
    void missingKeysReadDefaults_data();
    void missingKeysReadDefaults();
    void valueConversion_data();
    void valueConversion();
    void writtenKinds();
    void valueEscaping_data();
    void valueEscaping();
    void noFileIsNotCreatedByLoading();
    void destructionSavesOnceMore();
    void readOnlyFile();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void unparsableFile_data();
    void unparsableFile();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("OrvantaConverter.xml")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfigStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
}

void TestConfigStore::cleanup()
{
    if (m_dir)
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_dir.reset();
    SetProgramFolder(QString());
}

// One write to a file as found on disk; the saved file must match byte for byte
// and a fresh store reading it must get the value back.
void TestConfigStore::writeLaysOutFile_data()
{
    QTest::addColumn<QByteArray>("before");  // empty: no file
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QByteArray example = dataFile(QStringLiteral("example.xml"));
    QTest::newRow("example file rewritten unchanged")
        << example << "Settings\\LogFile" << "TRUE" << example;
    QTest::newRow("no file: default declaration, root and key")
        << QByteArray() << "Settings\\OutputFolder" << "/home/ann/Converted Videos"
        << settingsFile("    <OutputFolder>/home/ann/Converted Videos</OutputFolder>\r\n");
    QTest::newRow("new key after its siblings")
        << example << "Settings\\Language" << "Deutsch"
        << QByteArray(example).replace("    <LogFile>TRUE</LogFile>\r\n",
                                       "    <LogFile>TRUE</LogFile>\r\n    <Language>Deutsch</Language>\r\n");
    QTest::newRow("existing element found in other letter case keeps its name")
        << settingsFile("    <usedskin>2</usedskin>\r\n") << "SETTINGS\\UsedSkin" << "5"
        << settingsFile("    <usedskin>5</usedskin>\r\n");
    QTest::newRow("new group after the existing one")
        << example << "Window\\Left" << "10"
        << QByteArray(example).replace("</Configuration>", "  <Window>\r\n    <Left>10</Left>\r\n  </Window>\r\n</Configuration>");
    QTest::newRow("comments, attributes, foreign elements survive")
        << dataFile(QStringLiteral("handedited.xml")) << "Settings\\ConvertCount" << "1"
        << dataFile(QStringLiteral("handedited-saved.xml"));
    QTest::newRow("declaration with standalone kept")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><Configuration/>")
        << "Settings\\UsedSkin" << "1"
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
                      "<Configuration>\r\n  <Settings>\r\n    <UsedSkin>1</UsedSkin>\r\n  </Settings>\r\n</Configuration>\r\n");
    QTest::newRow("declaration in single quotes written in double quotes")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\n<Configuration/>\n")
        << "Settings\\UsedSkin" << "1"
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                      "<Configuration>\r\n  <Settings>\r\n    <UsedSkin>1</UsedSkin>\r\n  </Settings>\r\n</Configuration>\r\n");
    QTest::newRow("file without declaration gets the default one")
        << QByteArray("<Configuration><Settings><UsedSkin>2</UsedSkin></Settings></Configuration>")
        << "Settings\\UsedSkin" << "3" << settingsFile("    <UsedSkin>3</UsedSkin>\r\n");
    QTest::newRow("byte-order mark and blanks before the root")
        << QByteArray("\xEF\xBB\xBF\r\n \t") + example << "Settings\\UsedSkin" << "2" << example;
    QTest::newRow("end tag in other letter case")
        << QByteArray("<Configuration><SETTINGS><UsedSkin>2</usedSKIN></settings></CONFIGURATION>")
        << "Settings\\UsedSkin" << "2"
        << DefaultDeclaration + "<Configuration>\r\n  <SETTINGS>\r\n    <UsedSkin>2</UsedSkin>\r\n  </SETTINGS>\r\n"
                                "</Configuration>\r\n";
    QTest::newRow("empty value written as an empty-element tag")
        << settingsFile("    <Language>English</Language>\r\n") << "Settings\\Language" << ""
        << settingsFile("    <Language/>\r\n");
    QTest::newRow("blanks are a value, not layout")
        << QByteArray() << "Settings\\Language" << "  "
        << settingsFile("    <Language>  </Language>\r\n");
    QTest::newRow("foreign root gets a Configuration inside it")
        << QByteArray("<configuration><Settings><UsedSkin>2</UsedSkin></Settings></configuration>")
        << "Settings\\UsedSkin" << "6"
        << DefaultDeclaration
            + "<configuration>\r\n  <Settings>\r\n    <UsedSkin>2</UsedSkin>\r\n  </Settings>\r\n"
              "  <Configuration>\r\n    <Settings>\r\n      <UsedSkin>6</UsedSkin>\r\n    </Settings>\r\n"
              "  </Configuration>\r\n</configuration>\r\n";
    QTest::newRow("ampersand path written bare")
        << example << "Settings\\OutputFolder" << "C:\\Tom & Jerry"
        << QByteArray(example).replace("C:\\Tools\\Converter\\Converted Videos", "C:\\Tom & Jerry");
    QTest::newRow("angle brackets escaped")
        << QByteArray() << "Settings\\OutputFolder" << "/srv/<new>/a&b"
        << settingsFile("    <OutputFolder>/srv/&lt;new&gt;/a&b</OutputFolder>\r\n");
    QTest::newRow("quotes and line breaks kept")
        << QByteArray() << "Settings\\OutputFolder" << "/tmp/\"x\"/'y'\r\nz"
        << settingsFile("    <OutputFolder>/tmp/\"x\"/'y'\r\nz</OutputFolder>\r\n");
    QTest::newRow("non-ASCII path")
        << QByteArray() << "Settings\\OutputFolder" << QStringLiteral(u"/home/józef/Vidéos")
        << settingsFile("    <OutputFolder>" + QStringLiteral(u"/home/józef/Vidéos").toLocal8Bit()
                        + "</OutputFolder>\r\n");
}

void TestConfigStore::writeLaysOutFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    if (!before.isEmpty())
        writeBytes(path(), before);
    {
        ConfigStore store(path());
        QVERIFY2(store.load(), qPrintable(store.loadError()));
        QVERIFY(store.WriteString(key, value));
        QCOMPARE(readBytes(path()), after);
        QCOMPARE(store.ReadString(key, QStringLiteral("default")), value);
    }
    QCOMPARE(readBytes(path()), after);

    ConfigStore restarted(path());
    QVERIFY2(restarted.load(), qPrintable(restarted.loadError()));
    QCOMPARE(restarted.ReadString(key, QStringLiteral("default")), value);
}

void TestConfigStore::keyTableMatchesFile()
{
    writeBytes(path(), dataFile(QStringLiteral("example.xml")));
    ConfigStore store(path());
    QVERIFY(store.load());
    QCOMPARE(store.ReadString(ConfigKeys::OutputFolder), QStringLiteral("C:\\Tools\\Converter\\Converted Videos"));
    QCOMPARE(store.ReadInteger(ConfigKeys::UsedSkin), 2);
    QCOMPARE(store.ReadInteger(ConfigKeys::ConvertCount), 3);
    QCOMPARE(store.ReadBoolean(ConfigKeys::LogFile), true);
    QCOMPARE(store.ReadString(ConfigKeys::Language), QStringLiteral("English"));
    QCOMPARE(store.ReadBoolean(ConfigKeys::Message), false);

    QVERIFY(store.WriteBoolean(ConfigKeys::Message, true));
    QVERIFY(store.WriteString(ConfigKeys::Language, QStringLiteral("Français")));
    ConfigStore restarted(path());
    QVERIFY(restarted.load());
    QCOMPARE(restarted.ReadBoolean(ConfigKeys::Message), true);
    QCOMPARE(restarted.ReadString(QStringLiteral("settings\\language"), QString()), QStringLiteral("Français"));
}

void TestConfigStore::missingKeysReadDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty root") << QByteArray("<Configuration/>");
    QTest::newRow("empty group") << QByteArray("<Configuration><Settings></Settings></Configuration>");
    QTest::newRow("root in other letter case")
        << QByteArray("<configuration><Settings><UsedSkin>1</UsedSkin><LogFile>TRUE</LogFile></Settings></configuration>");
    QTest::newRow("foreign root")
        << QByteArray("<Options><Settings><UsedSkin>1</UsedSkin><LogFile>TRUE</LogFile></Settings></Options>");
    QTest::newRow("keys one level too deep")
        << QByteArray("<Configuration><Settings><Settings><UsedSkin>1</UsedSkin></Settings></Settings></Configuration>");
}

void TestConfigStore::missingKeysReadDefaults()
{
    QFETCH(QByteArray, file);
    if (!file.isEmpty())
        writeBytes(path(), file);
    ConfigStore store(path());
    QVERIFY2(store.load(), qPrintable(store.loadError()));
    QCOMPARE(store.ReadBoolean(ConfigKeys::LogFile), false);
    QCOMPARE(store.ReadInteger(ConfigKeys::UsedSkin), 4);
    QCOMPARE(store.ReadString(ConfigKeys::OutputFolder), ProgramFolder() + QStringLiteral("Converted Videos"));
    QCOMPARE(store.ReadInteger(ConfigKeys::ConvertCount), 0);
    QCOMPARE(store.ReadString(ConfigKeys::Language), QStringLiteral("English"));
    QCOMPARE(store.ReadBoolean(ConfigKeys::Message), false);
    QCOMPARE(store.ReadBoolean(QStringLiteral("Settings\\LogFile"), true), true);
    QCOMPARE(store.ReadString(QString(), QStringLiteral("x")), QStringLiteral("x"));
}

// What a stored text reads as. The defaults passed (7 and the opposite of the
// expected Boolean) show that a present element never falls back to them.
void TestConfigStore::valueConversion_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");

    QTest::newRow("abc") << QByteArray("abc") << -1 << false;
    QTest::newRow("empty") << QByteArray("") << -1 << false;
    QTest::newRow("yes") << QByteArray("yes") << -1 << true;
    QTest::newRow("Y") << QByteArray("Y") << -1 << true;
    QTest::newRow("true") << QByteArray("true") << -1 << true;
    QTest::newRow("TRUE") << QByteArray("TRUE") << -1 << true;
    QTest::newRow("1") << QByteArray("1") << 1 << true;
    QTest::newRow("0") << QByteArray("0") << 0 << false;
    QTest::newRow("off") << QByteArray("off") << -1 << false;
    QTest::newRow("No") << QByteArray("No") << -1 << false;
    QTest::newRow("n") << QByteArray("n") << -1 << false;
    QTest::newRow("False") << QByteArray("False") << -1 << false;
    QTest::newRow("negative") << QByteArray("-3") << -3 << true;
    QTest::newRow("too large for 32 bits") << QByteArray("4294967296") << -1 << false;
    QTest::newRow("number and text") << QByteArray("3x") << -1 << false;
}

void TestConfigStore::valueConversion()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, integer);
    QFETCH(bool, boolean);

    writeBytes(path(), settingsFile(stored.isEmpty() ? QByteArray("    <Value/>\r\n")
                                                     : "    <Value>" + stored + "</Value>\r\n"));
    ConfigStore store(path());
    QVERIFY(store.load());
    const QString key = QStringLiteral("Settings\\Value");
    QCOMPARE(store.ReadInteger(key, 7), integer);
    QCOMPARE(store.ReadBoolean(key, !boolean), boolean);
    QCOMPARE(store.ReadString(key, QStringLiteral("default")), QString::fromLatin1(stored));
}

void TestConfigStore::writtenKinds()
{
    ConfigStore store(path());
    QVERIFY(store.load());
    QVERIFY(store.WriteInteger(QStringLiteral("Settings\\UsedSkin"), -1));
    QVERIFY(store.WriteInteger(QStringLiteral("Settings\\ConvertCount"), 2147483647));
    QVERIFY(store.WriteBoolean(QStringLiteral("Settings\\LogFile"), true));
    QVERIFY(store.WriteBoolean(QStringLiteral("Settings\\Message"), false));
    QCOMPARE(readBytes(path()), settingsFile("    <UsedSkin>-1</UsedSkin>\r\n"
                                             "    <ConvertCount>2147483647</ConvertCount>\r\n"
                                             "    <LogFile>TRUE</LogFile>\r\n"
                                             "    <Message>FALSE</Message>\r\n"));
    QCOMPARE(store.ReadInteger(ConfigKeys::UsedSkin), -1);
    QCOMPARE(store.ReadInteger(ConfigKeys::ConvertCount), 2147483647);
    QCOMPARE(store.ReadBoolean(ConfigKeys::LogFile), true);
    QCOMPARE(store.ReadBoolean(ConfigKeys::Message), false);
}

void TestConfigStore::valueEscaping_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("plain") << QByteArray("C:\\Videos") << QByteArray("C:\\Videos");
    QTest::newRow("bare ampersand") << QByteArray("Tom & Jerry") << QByteArray("Tom & Jerry");
    QTest::newRow("ampersand at the end") << QByteArray("R&") << QByteArray("R&");
    QTest::newRow("angle brackets") << QByteArray("<a>") << QByteArray("&lt;a&gt;");
    QTest::newRow("text that looks escaped") << QByteArray("&lt;&gt;&amp;") << QByteArray("&amp;lt;&amp;gt;&amp;amp;");
    QTest::newRow("ampersand before a bracket") << QByteArray("&<") << QByteArray("&&lt;");
    QTest::newRow("other entity left alone") << QByteArray("&quot;&#38;") << QByteArray("&quot;&#38;");
}

void TestConfigStore::valueEscaping()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    QCOMPARE(ConfigStore::encodeValue(text), stored);
    QCOMPARE(ConfigStore::decodeValue(stored), text);
}

void TestConfigStore::noFileIsNotCreatedByLoading()
{
    {
        ConfigStore store(path());
        QVERIFY(store.load());
        QCOMPARE(store.ReadInteger(ConfigKeys::UsedSkin), 4);
        QVERIFY(!QFile::exists(path()));
    }
    // The save at the end of the run writes the empty root.
    QCOMPARE(readBytes(path()), DefaultDeclaration + "<Configuration/>\r\n");
}

void TestConfigStore::destructionSavesOnceMore()
{
    const QByteArray example = dataFile(QStringLiteral("example.xml"));
    writeBytes(path(), example);
    {
        ConfigStore store(path());
        QVERIFY(store.load());
        QVERIFY(QFile::remove(path()));
    }
    QCOMPARE(readBytes(path()), example);
}

void TestConfigStore::readOnlyFile()
{
    const QByteArray example = dataFile(QStringLiteral("example.xml"));
    writeBytes(path(), example);
    QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    RecordingDesktop desktop;
    {
        ConfigStore store(path());
        store.setDesktop(&desktop);
        QVERIFY(store.load());
        QVERIFY(store.isReadOnly());
        QVERIFY(store.WriteInteger(ConfigKeys::ConvertCount, 0));
        QVERIFY(store.WriteString(QStringLiteral("Settings\\Language"), QStringLiteral("Deutsch")));
        QCOMPARE(store.ReadInteger(ConfigKeys::ConvertCount), 3);
        QCOMPARE(store.ReadString(ConfigKeys::Language), QStringLiteral("English"));
    }
    QCOMPARE(readBytes(path()), example);
    QVERIFY(desktop.messages.isEmpty());
}

void TestConfigStore::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("file made read-only during the run") << "read-only";
    QTest::newRow("file locked against writing") << "no permission";
    QTest::newRow("folder replaced by a file") << "folder is a file";
}

void TestConfigStore::failedSaveKeepsOldFile()
{
    QFETCH(QString, how);
    const QByteArray example = dataFile(QStringLiteral("example.xml"));
    QString storePath = path();
    if (how == QLatin1String("folder is a file"))
        storePath = m_dir->filePath(QStringLiteral("program/OrvantaConverter.xml"));
    QVERIFY(QDir().mkpath(QFileInfo(storePath).absolutePath()));
    writeBytes(storePath, example);

    RecordingDesktop desktop;
    ConfigStore store(storePath);
    store.setDesktop(&desktop);
    QVERIFY(store.load());

    QByteArray kept = example;
    if (how == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(storePath, QFileDevice::ReadOwner));
    } else if (how == QLatin1String("no permission")) {
        // A file this process may not replace although it is not marked read-only.
        if (runningAsRoot())
            QSKIP("running as root: folder permissions do not stop writes");
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        QVERIFY(QDir(QFileInfo(storePath).absolutePath()).removeRecursively());
        writeBytes(m_dir->filePath(QStringLiteral("program")), "not a folder");
        kept = "not a folder";
        storePath = m_dir->filePath(QStringLiteral("program"));
    }

    QVERIFY(!store.WriteInteger(ConfigKeys::ConvertCount, 1));
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readBytes(storePath), kept);
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY2(desktop.messages.first().contains(QDir::toNativeSeparators(store.filePath())),
             qPrintable(desktop.messages.first()));
    // The run goes on with the new value in memory.
    QCOMPARE(store.ReadInteger(ConfigKeys::ConvertCount), 1);
}

void TestConfigStore::unparsableFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("where");

    QTest::newRow("mismatched end tag")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<Configuration>\r\n  <Settings>\r\n  </Setting>\r\n</Configuration>\r\n")
        << "line 4, column 3";
    QTest::newRow("text before the root") << QByteArray("hello <Configuration/>") << "line 1, column 1";
    QTest::newRow("unescaped angle bracket in a value")
        << QByteArray("<Configuration><Settings><OutputFolder>/a<b</OutputFolder></Settings></Configuration>")
        << "line 1, column 44";
    QTest::newRow("cut off") << QByteArray("<Configuration>\n<Settings>\n<UsedSkin>2</Used") << "line 3, column 12";
    QTest::newRow("only blanks") << QByteArray(" \r\n") << "line 2, column 1";
    QTest::newRow("attribute without quotes") << QByteArray("<Configuration a=1/>") << "line 1, column 18";
    QTest::newRow("nested without end") << QByteArray("<a>").repeated(100000) << "line 1, column 772";
    QTest::newRow("text after the root") << QByteArray("<Configuration/>\r\njunk") << "line 2, column 1";
}

void TestConfigStore::unparsableFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, where);
    writeBytes(path(), file);
    {
        ConfigStore store(path());
        QVERIFY(!store.load());
        QVERIFY2(store.loadError().contains(QDir::toNativeSeparators(path())), qPrintable(store.loadError()));
        QVERIFY2(store.loadError().contains(where), qPrintable(store.loadError()));
        store.WriteInteger(ConfigKeys::UsedSkin, 1);
        QVERIFY(!store.save());
    }
    QCOMPARE(readBytes(path()), file);
}

QTEST_GUILESS_MAIN(TestConfigStore)
#include "tst_configstore.moc"

/*
 * Checks a settings store that maps keys such as Settings\UsedSkin to elements of an XML file,
 * along with the codec that escapes and encodes their text. A typical test puts bytes on disk,
 * loads a store, reads or writes values, then compares the file byte for byte and reads it back
 * through a fresh store. The store saves again when it is destroyed, so many tests close it in an
 * inner block before the final look at the file. Other tests make saving fail, through read-only
 * folders, full file systems or a kill, and check what is left on disk and in memory.
 */
#include "shell/configstore.h"
#include "shell/programfolder.h"
#include "shell/xmltextcodec.h"
#include "support/filesystemfaults.h"
#include "support/recordingdesktop.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a comparison with
// expected non-empty bytes fails in either case.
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
    // Stops the whole test program, because an empty array would otherwise pass as the "no file"
    // case of the data tables.
    if (bytes.isEmpty())
        qFatal("missing test data file %s", qPrintable(name));
    return bytes;
}

// A failed check returns from this helper, not from the test that called it, though Qt Test still
// records the failure. The file is closed on return, so a store opened next sees the full content.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The declaration expected where a file has none of its own. Line ends are CR LF, and the expected
// files are compared byte for byte, so they matter here.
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

// The text of element name as an independent XML reader sees it; nothing when it
// cannot read the file or finds no such element.
std::optional<QString> readByXmlStreamReader(const QByteArray &file, const QString &name)
{
    QXmlStreamReader reader(file);
    std::optional<QString> found;
    while (!reader.atEnd()) {
        // The first element of that name wins. Reading goes on to the end of the document, so a
        // syntax error after the value also makes the result empty.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name && !found)
            found = reader.readElementText();
    }
    if (reader.hasError())
        return std::nullopt;
    return found;
}

// Tells the two ways of saving apart: a file rewritten in place keeps its inode, while a new file
// renamed over it brings another. Gives -1 when the path cannot be examined.
qint64 inodeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_ino) : -1;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data. init and cleanup run around every row, so rows share no folder, mount or
// permission change.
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
    void valueEncoding_data();
    void valueEncoding();
    void earlierFileSurvivesStarts();
    void valuesReadTheSameByAnotherReader_data();
    void valuesReadTheSameByAnotherReader();
    void commentInAValue();
    void savesAreStable_data();
    void savesAreStable();
    void saveWhereTheFolderIsReadOnly_data();
    void saveWhereTheFolderIsReadOnly();
    void fullFileSystemKeepsOldFile_data();
    void fullFileSystemKeepsOldFile();
    void killedWhileSaving_data();
    void killedWhileSaving();
    void noFileIsNotCreatedByLoading();
    void destructionSavesOnceMore();
    void readOnlyFile();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void unparsableFile_data();
    void unparsableFile();
    void namedPipeInThePlaceOfTheFile();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("OrvantaConverter.xml")); }
    // A folder holding a settings file whose folder cannot be written: by a
    // read-only mount as root, by its permissions otherwise. False when neither works.
    bool makeFolderReadOnly(const QString &folder, const QString &file, bool keepFileWritable);
    // Makes folder (below the test's folder) with the example file in it; its path.
    QString exampleIn(const QString &folder);
    // Mount points in the order they were made; cleanup undoes them from the back.
    QStringList m_mounts;
    // Folders whose write permission was taken away; they need it back before the temporary folder
    // can be deleted.
    QStringList m_lockedFolders;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfigStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The default output folder is derived from the program folder, so pointing it here keeps the
    // expected defaults independent of the machine.
    SetProgramFolder(m_dir->path());
}

void TestConfigStore::cleanup()
{
    // Later mounts lie inside earlier ones, for instance a file inside a folder inside a tmpfs,
    // and the outer one cannot go while an inner one is in use. All of this has to happen before
    // m_dir is reset, which deletes the folder.
    for (auto it = m_mounts.crbegin(); it != m_mounts.crend(); ++it)
        FileSystemFaults::unmountAll(*it);
    m_mounts.clear();
    for (const QString &folder : std::as_const(m_lockedFolders))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_lockedFolders.clear();
    // path() dereferences m_dir, which is null if init did not get as far as creating it.
    if (m_dir)
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_dir.reset();
    SetProgramFolder(QString());
}

// One write to a file as found on disk; the saved file must match byte for byte
// and a fresh store reading it must get the value back.
void TestConfigStore::writeLaysOutFile_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QByteArray example = dataFile(QStringLiteral("example.xml"));
    QTest::newRow("example file rewritten unchanged")
        << example << "Settings\\LogFile"
        << "TRUE" << example;
    QTest::newRow("no file: default declaration, root and key")
        << QByteArray() << "Settings\\OutputFolder"
        << "/home/ann/Converted Videos"
        << settingsFile("    <OutputFolder>/home/ann/Converted Videos</OutputFolder>\r\n");
    QTest::newRow("new key after its siblings")
        << example << "Settings\\Language"
        << "Deutsch"
        << QByteArray(example).replace("    <LogFile>TRUE</LogFile>\r\n",
                                       "    <LogFile>TRUE</LogFile>\r\n    <Language>Deutsch</Language>\r\n");
    // Lookup below the root ignores letter case, but the spelling found in the file is kept: the
    // key says UsedSkin, the saved element is still usedskin.
    QTest::newRow("existing element found in other letter case keeps its name")
        << settingsFile("    <usedskin>2</usedskin>\r\n") << "SETTINGS\\UsedSkin"
        << "5"
        << settingsFile("    <usedskin>5</usedskin>\r\n");
    QTest::newRow("new group after the existing one")
        << example << "Window\\Left"
        << "10"
        << QByteArray(example).replace("</Configuration>", "  <Window>\r\n    <Left>10</Left>\r\n  </Window>\r\n</Configuration>");
    QTest::newRow("comments, attributes, foreign elements survive")
        << dataFile(QStringLiteral("handedited.xml")) << "Settings\\ConvertCount"
        << "1"
        << dataFile(QStringLiteral("handedited-saved.xml"));
    QTest::newRow("declaration with standalone kept")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><Configuration/>")
        << "Settings\\UsedSkin"
        << "1"
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
                      "<Configuration>\r\n  <Settings>\r\n    <UsedSkin>1</UsedSkin>\r\n  </Settings>\r\n</Configuration>\r\n");
    QTest::newRow("declaration in single quotes written in double quotes")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?>\n<Configuration/>\n")
        << "Settings\\UsedSkin"
        << "1"
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                      "<Configuration>\r\n  <Settings>\r\n    <UsedSkin>1</UsedSkin>\r\n  </Settings>\r\n</Configuration>\r\n");
    QTest::newRow("file without declaration gets the default one")
        << QByteArray("<Configuration><Settings><UsedSkin>2</UsedSkin></Settings></Configuration>")
        << "Settings\\UsedSkin"
        << "3" << settingsFile("    <UsedSkin>3</UsedSkin>\r\n");
    // The mark and the blanks are dropped on saving. The value written equals the stored 2, so the
    // result is exactly the example file.
    QTest::newRow("byte-order mark and blanks before the root")
        << QByteArray("\xEF\xBB\xBF\r\n \t") + example << "Settings\\UsedSkin"
        << "2" << example;
    // End tags match their start tags without regard to case, and the saved file repeats the
    // spelling of the start tag.
    QTest::newRow("end tag in other letter case")
        << QByteArray("<Configuration><SETTINGS><UsedSkin>2</usedSKIN></settings></CONFIGURATION>")
        << "Settings\\UsedSkin"
        << "2"
        << DefaultDeclaration + "<Configuration>\r\n  <SETTINGS>\r\n    <UsedSkin>2</UsedSkin>\r\n  </SETTINGS>\r\n"
                                "</Configuration>\r\n";
    QTest::newRow("empty value written as an empty-element tag")
        << settingsFile("    <Language>English</Language>\r\n") << "Settings\\Language"
        << ""
        << settingsFile("    <Language/>\r\n");
    QTest::newRow("blanks are a value, not layout")
        << QByteArray() << "Settings\\Language"
        << "  "
        << settingsFile("    <Language>  </Language>\r\n");
    // The root, unlike the groups below it, is matched with letter case. A root named
    // configuration is therefore foreign: its UsedSkin of 2 stays, and the 6 goes into a new
    // Configuration element inside it.
    QTest::newRow("foreign root gets a Configuration inside it")
        << QByteArray("<configuration><Settings><UsedSkin>2</UsedSkin></Settings></configuration>")
        << "Settings\\UsedSkin"
        << "6"
        << DefaultDeclaration
               + "<configuration>\r\n  <Settings>\r\n    <UsedSkin>2</UsedSkin>\r\n  </Settings>\r\n"
                 "  <Configuration>\r\n    <Settings>\r\n      <UsedSkin>6</UsedSkin>\r\n    </Settings>\r\n"
                 "  </Configuration>\r\n</configuration>\r\n";
    // Writing replaces the whole content of the element, so the nested Settings element disappears
    // along with the text around it.
    QTest::newRow("value written over elements inside it")
        << settingsFile("    <OutputFolder>/a<Settings><X>1</X></Settings>b</OutputFolder>\r\n")
        << "Settings\\OutputFolder"
        << "/media/c" << settingsFile("    <OutputFolder>/media/c</OutputFolder>\r\n");
    QTest::newRow("ampersand path written bare")
        << example << "Settings\\OutputFolder"
        << "C:\\Tom & Jerry"
        << QByteArray(example).replace("C:\\Tools\\Converter\\Converted Videos", "C:\\Tom & Jerry");
    // Brackets are escaped, but the ampersand in "a&b" stays bare because what follows it does not
    // read as an entity.
    QTest::newRow("angle brackets escaped")
        << QByteArray() << "Settings\\OutputFolder"
        << "/srv/<new>/a&b"
        << settingsFile("    <OutputFolder>/srv/&lt;new&gt;/a&b</OutputFolder>\r\n");
    QTest::newRow("quotes and line breaks kept")
        << QByteArray() << "Settings\\OutputFolder"
        << "/tmp/\"x\"/'y'\r\nz"
        << settingsFile("    <OutputFolder>/tmp/\"x\"/'y'\r\nz</OutputFolder>\r\n");
    QTest::newRow("non-ASCII path")
        << QByteArray() << "Settings\\OutputFolder" << QStringLiteral(u"/home/józef/Vidéos")
        << settingsFile("    <OutputFolder>/home/j\xf3zef/Vid\xe9os</OutputFolder>\r\n");
}

void TestConfigStore::writeLaysOutFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    // An empty array stands for "no file", so nothing is written; load must still succeed then.
    if (!before.isEmpty())
        writeBytes(path(), before);
    {
        ConfigStore store(path());
        QVERIFY2(store.load(), qPrintable(store.loadError()));
        QVERIFY(store.WriteString(key, value));
        QCOMPARE(readBytes(path()), after);
        QCOMPARE(store.ReadString(key, QStringLiteral("default")), value);
    }
    // The store has been destroyed by now and has saved once more; that second save must not alter
    // the bytes checked inside the block.
    QCOMPARE(readBytes(path()), after);

    ConfigStore restarted(path());
    QVERIFY2(restarted.load(), qPrintable(restarted.loadError()));
    QCOMPARE(restarted.ReadString(key, QStringLiteral("default")), value);
}

// Ties the key constants to the element names of the example file, whose values differ from the
// defaults for most keys, so a misspelt key would show. Writes through the constants must survive
// a restart.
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
    // The key is spelled in lower case on purpose: lookup by a literal key ignores case just as
    // lookup by a constant does.
    QCOMPARE(restarted.ReadString(QStringLiteral("settings\\language"), QString()), QStringLiteral("Français"));
}

void TestConfigStore::missingKeysReadDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty root") << QByteArray("<Configuration/>");
    QTest::newRow("empty group") << QByteArray("<Configuration><Settings></Settings></Configuration>");
    // In this row and the two after it, a UsedSkin of 1 does exist, but not below
    // Configuration\Settings. Reading 1 instead of the default 4 would mean that the lookup is too
    // lenient.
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
    // A default passed by the caller applies to a missing key even where the key's usual default,
    // checked above, is false.
    QCOMPARE(store.ReadBoolean(QStringLiteral("Settings\\LogFile"), true), true);
    // An empty key names no element and gives back the caller's default.
    QCOMPARE(store.ReadString(QString(), QStringLiteral("x")), QStringLiteral("x"));
}

// What a stored text reads as. The defaults passed (7 and the opposite of the
// expected Boolean) show that a present element never falls back to them.
void TestConfigStore::valueConversion_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");

    // Text that is not a number reads as -1 but is still false as a Boolean. ReadBoolean therefore
    // cannot simply test whether ReadInteger is non-zero, although a stored -3 does count as true.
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
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would be 0; the expected -1 shows
    // that an overflow is treated as unreadable instead.
    QTest::newRow("too large for 32 bits") << QByteArray("4294967296") << -1 << false;
    QTest::newRow("number and text") << QByteArray("3x") << -1 << false;
}

void TestConfigStore::valueConversion()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, integer);
    QFETCH(bool, boolean);

    // An empty value is stored as an empty-element tag. The element is present, so the three reads
    // below must still not fall back to the defaults.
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
    // The largest 32-bit signed value, which has to come back unchanged. The order of the writes
    // matters too: new elements are appended, and the expected file lists them in that order.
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

// Uses mounts where they are permitted, since they bind root as well, and permission bits
// otherwise. The bits stop new files and renames in the folder, while an existing writable file in
// it can still be rewritten.
bool TestConfigStore::makeFolderReadOnly(const QString &folder, const QString &file, bool keepFileWritable)
{
    if (FileSystemFaults::canMount()) {
        // Recorded before the mount is tried, so that cleanup also covers an attempt that fails
        // halfway. The file comes after its folder and is thus unmounted first.
        m_mounts << folder;
        if (keepFileWritable)
            m_mounts << file;
        return FileSystemFaults::makeFolderReadOnly(folder, file, keepFileWritable);
    }
    if (runningAsRoot())
        return false;
    if (!keepFileWritable && !QFile::setPermissions(file, QFileDevice::ReadOwner))
        return false;
    m_lockedFolders << folder;
    // The execute bit stays, because without it the files inside could not be opened by path at
    // all.
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// Gives an empty path when the folder cannot be made. The file has to be in place before a test
// locks or fills the folder.
QString TestConfigStore::exampleIn(const QString &folder)
{
    const QString storePath = folder + QStringLiteral("/OrvantaConverter.xml");
    if (!QDir().mkpath(folder))
        return {};
    writeBytes(storePath, dataFile(QStringLiteral("example.xml")));
    return storePath;
}

void TestConfigStore::valueEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    QTest::newRow("plain") << "C:\\Videos"
                           << "C:\\Videos";
    QTest::newRow("bare ampersand") << "Tom & Jerry"
                                    << "Tom & Jerry";
    QTest::newRow("ampersand at the end") << "R&"
                                          << "R&";
    QTest::newRow("angle brackets") << "<a>"
                                    << "&lt;a&gt;";
    // An ampersand is escaped only where it would otherwise start something that reads as an
    // escape. The text "&lt;" is stored as "&amp;lt;", which unescapes to the original and not to
    // a bracket.
    QTest::newRow("text that looks escaped") << "&lt;&gt;&amp;"
                                             << "&amp;lt;&amp;gt;&amp;amp;";
    QTest::newRow("ampersand before a bracket") << "&<"
                                                << "&&lt;";
    QTest::newRow("text that looks like character references") << "&#38;&#x41;"
                                                               << "&amp;#38;&amp;#x41;";
    QTest::newRow("named entity other than the three left alone") << "&quot;"
                                                                  << "&quot;";
    // None of these is read as a character: two have no digits, one has a letter among them, 0 is
    // not allowed, 55296 is a surrogate and 99999999 lies beyond 1114111, the last code point.
    // They can stay as they are in both directions.
    QTest::newRow("not a character reference") << "&#;&#x;&#12a;&#0;&#55296;&#99999999;"
                                               << "&#;&#x;&#12a;&#0;&#55296;&#99999999;";
}

void TestConfigStore::valueEscaping()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(XmlTextCodec::escape(text), stored);
    QCOMPARE(XmlTextCodec::unescape(stored), text);
}

void TestConfigStore::valueEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("Latin-1 letter as its byte")
        << QByteArray("iso-8859-1") << QStringLiteral(u"/media/Vidéos") << QByteArray("/media/Vid\xe9os");
    // Characters the encoding cannot hold become decimal references: U+65E5 is 26085, hence
    // "&#26085;".
    QTest::newRow("beyond Latin-1 as references")
        << QByteArray("ISO-8859-1") << QStringLiteral(u"Vidéos/日本") << QByteArray("Vid\xe9os/&#26085;&#26412;");
    // The character takes two UTF-16 units in a QString. They have to be joined into 128512 before
    // the reference is written, as references to the single surrogates would not be read back.
    QTest::newRow("outside the basic plane as one reference")
        << QByteArray("iso-8859-1") << QStringLiteral(u"a\U0001F600b") << QByteArray("a&#128512;b");
    QTest::newRow("UTF-8 holds everything")
        << QByteArray("UTF-8") << QStringLiteral(u"Vidéos/日本 <x>") << QStringLiteral(u"Vidéos/日本 &lt;x&gt;").toUtf8();
    // Without a converter, characters up to U+00FF are stored as the byte of the same value and
    // the rest as references, so no byte of the file is lost.
    QTest::newRow("unknown encoding keeps every byte")
        << QByteArray("x-no-such-code-page") << QStringLiteral(u"é\u0080日") << QByteArray("\xe9\x80&#26085;");
    QTest::newRow("Windows code page")
        << QByteArray("windows-1252") << QStringLiteral(u"5 € in Vidéos, 日") << QByteArray("5 \x80 in Vid\xe9os, &#26085;");
    QTest::newRow("ASCII") << QByteArray("us-ascii") << QStringLiteral(u"Vidéos") << QByteArray("Vid&#233;os");
    // Encodings in which ASCII bytes switch the reading: such a value is kept in
    // letters, digits and references alone.
    QTest::newRow("backslash read as a yen sign")
        << QByteArray("ibm-943") << QStringLiteral(u"a\\b") << QByteArray("a&#92;b");
    QTest::newRow("ISO-2022 escape sequence")
        << QByteArray("ISO-2022-JP") << QStringLiteral(u"x\x1b$By") << QByteArray("x&#27;&#36;By");
    // Plus and minus delimit shifted sequences in UTF-7, so they are written as 43 and 45; letters
    // and digits stay plain.
    QTest::newRow("UTF-7 shift character")
        << QByteArray("UTF-7") << QStringLiteral(u"1+ACY-2") << QByteArray("1&#43;ACY&#45;2");
}

void TestConfigStore::valueEncoding()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    // Names that need a converter from Qt may be skipped below. ISO-8859-1, UTF-8 and the unknown
    // name are left out of that, so those rows run on any Qt build.
    const bool named = !encoding.startsWith("x-no-such") && !encoding.toLower().startsWith("iso-8859-1")
                       && encoding != "UTF-8";
    if (named && !QStringEncoder(encoding.constData()).isValid())
        QSKIP("this Qt has no converter of that name");

    const XmlTextCodec codec(encoding);
    QCOMPARE(codec.encode(text), stored);
    QCOMPARE(codec.decode(stored), text);
}

// A file of an earlier installation holds Latin-1 bytes. Every start reads it and
// writes the output folder back; the file must stay exactly as it was.
void TestConfigStore::earlierFileSurvivesStarts()
{
    // The literal is split after \xe7 because a hex escape takes in as many hex digits as follow,
    // and the a of "ais" would become part of it.
    const QByteArray earlier = settingsFile("    <OutputFolder>/media/Vid\xe9os/Caf\xe9 &amp; Bar</OutputFolder>\r\n"
                                            "    <Language>Fran\xe7"
                                            "ais</Language>\r\n");
    writeBytes(path(), earlier);
    for (int start = 0; start < 3; ++start) {
        ConfigStore store(path());
        QVERIFY(store.load());
        const QString folder = store.ReadString(ConfigKeys::OutputFolder);
        QCOMPARE(folder, QStringLiteral(u"/media/Vidéos/Café & Bar"));
        QCOMPARE(store.ReadString(ConfigKeys::Language), QStringLiteral(u"Français"));
        // Freshly written, the value would get a bare ampersand. The file keeps its "&amp;" only
        // if writing back an equal value leaves the stored text alone.
        QVERIFY(store.WriteString(ConfigKeys::OutputFolder, folder));
        QCOMPARE(readBytes(path()), earlier);
    }
    QCOMPARE(readByXmlStreamReader(earlier, QStringLiteral("OutputFolder")), QStringLiteral(u"/media/Vidéos/Café & Bar"));
}

void TestConfigStore::valuesReadTheSameByAnotherReader_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QString>("value");

    // Mixes Latin-1 letters, characters beyond Latin-1, one outside the basic plane, brackets and
    // quotes. It has no ampersand, since the store may write one bare and a strict XML reader
    // rejects that.
    const QString wide = QStringLiteral(u"/home/u/Vidéos/日本/\U0001F600 <1> \"q\" 'a' ÿ");
    QTest::newRow("new file") << QByteArray() << wide;
    QTest::newRow("declared ISO-8859-1") << settingsFile("    <Language>English</Language>\r\n") << wide;
    QTest::newRow("declared UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration/>\r\n") << wide;
    QTest::newRow("no declaration") << QByteArray("<Configuration><Settings/></Configuration>") << wide;
    // Here the ampersands are escaped, as both look like the start of a reference; the other
    // reader must give back the literal text, not the character 26085.
    QTest::newRow("text that looks like a reference") << QByteArray() << QStringLiteral("&#26085; &amp;");
}

void TestConfigStore::valuesReadTheSameByAnotherReader()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    if (!before.isEmpty())
        writeBytes(path(), before);
    {
        ConfigStore store(path());
        QVERIFY(store.load());
        QVERIFY(store.WriteString(ConfigKeys::OutputFolder, value));
    }
    const QByteArray saved = readBytes(path());
    ConfigStore restarted(path());
    QVERIFY(restarted.load());
    QCOMPARE(restarted.ReadString(ConfigKeys::OutputFolder), value);
    QCOMPARE(readByXmlStreamReader(saved, QStringLiteral("OutputFolder")), value);
}

// A comment inside a value is not part of the value when read, and a write puts the new text after
// it without removing it.
void TestConfigStore::commentInAValue()
{
    writeBytes(path(), settingsFile("    <OutputFolder><!-- x -->D:\\Videos</OutputFolder>\r\n"));
    {
        ConfigStore store(path());
        QVERIFY(store.load());
        QCOMPARE(store.ReadString(ConfigKeys::OutputFolder), QStringLiteral("D:\\Videos"));
        QVERIFY(store.WriteString(ConfigKeys::OutputFolder, QStringLiteral("E:\\Clips")));
    }
    QCOMPARE(readBytes(path()), settingsFile("    <OutputFolder><!-- x -->E:\\Clips</OutputFolder>\r\n"));
    ConfigStore restarted(path());
    QVERIFY(restarted.load());
    QCOMPARE(restarted.ReadString(ConfigKeys::OutputFolder), QStringLiteral("E:\\Clips"));
}

// Whatever a file holds, the first save gives a file that the next start reads
// and that further saves leave exactly as it is.
void TestConfigStore::savesAreStable_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("text beside elements")
        << QByteArray("<Configuration>\n  note\n  <Settings>a <UsedSkin>2</UsedSkin> b\n\tc  </Settings></Configuration>");
    // A value with a double quote cannot simply be put between double quotes, as is done for other
    // declarations, or the next start could not read the file.
    QTest::newRow("declaration value holding a double quote")
        << QByteArray("<?xml version='1\"0' encoding='iso-8859-1'?><Configuration/>");
    QTest::newRow("attributes holding quotes")
        << QByteArray("<Configuration a='say \"hi\"' b=\"it's\"><Settings c='x'/></Configuration>");
    QTest::newRow("comments and markup inside values")
        << QByteArray("<Configuration><Settings><A>\n <!--c-->\n v <?pi x?></A><B><![CDATA[<&>]]></B></Settings></Configuration>");
    QTest::newRow("comment beside elements")
        << QByteArray("<Configuration>\n\n<!-- one -->\n\n<Settings/>\n</Configuration>");
}

void TestConfigStore::savesAreStable()
{
    QFETCH(QByteArray, file);
    writeBytes(path(), file);
    QByteArray first;
    for (int start = 0; start < 3; ++start) {
        ConfigStore store(path());
        QVERIFY2(store.load(), qPrintable(store.loadError()));
        QVERIFY(store.save());
        // The first save may change the layout, so its result and not the original file is the
        // measure. The later rounds reload that result, and the store's save on destruction
        // between rounds must leave it alone too.
        if (start == 0)
            first = readBytes(path());
        QCOMPARE(readBytes(path()), first);
    }
}

void TestConfigStore::saveWhereTheFolderIsReadOnly_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("only the file can be written") << true;
    QTest::newRow("neither can be written") << false;
}

void TestConfigStore::saveWhereTheFolderIsReadOnly()
{
    QFETCH(bool, fileWritable);
    const QString folder = m_dir->filePath(QStringLiteral("shared"));
    const QString storePath = exampleIn(folder);
    const QByteArray example = readBytes(storePath);
    const qint64 inode = inodeOf(storePath);

    // Declared before the store so that it outlives it: the store saves again in its destructor
    // and may then still report to the desktop.
    RecordingDesktop desktop;
    ConfigStore store(storePath);
    store.setDesktop(&desktop);
    QVERIFY(store.load());
    if (!makeFolderReadOnly(folder, storePath, fileWritable))
        QSKIP("no way to make a read-only folder here");

    // Shorter and then longer than the file was: both leave no old bytes behind.
    QCOMPARE(store.WriteString(ConfigKeys::OutputFolder, QStringLiteral("/a")), fileWritable);
    QCOMPARE(store.WriteString(ConfigKeys::Language, QStringLiteral("Deutsch").repeated(100)), fileWritable);
    if (fileWritable) {
        QVERIFY(desktop.messages.isEmpty());
        ConfigStore restarted(storePath);
        QVERIFY2(restarted.load(), qPrintable(restarted.loadError()));
        QCOMPARE(restarted.ReadString(ConfigKeys::OutputFolder), QStringLiteral("/a"));
        QCOMPARE(restarted.ReadString(ConfigKeys::Language), QStringLiteral("Deutsch").repeated(100));
        QCOMPARE(readBytes(storePath).size(), qsizetype(QFileInfo(storePath).size()));
        QVERIFY(readBytes(storePath).endsWith("</Configuration>\r\n"));
        // The same inode proves that the file was rewritten in place, the one way left when the
        // folder takes no new file.
        QCOMPARE(inodeOf(storePath), inode);
    } else {
        QCOMPARE(readBytes(storePath), example);
        // One message for each of the two failed writes. The store is still alive at this point,
        // so its last save is not counted.
        QCOMPARE(desktop.messages.size(), 2);
        QVERIFY2(desktop.messages.first().contains(QStringLiteral("could not be saved")),
                 qPrintable(desktop.messages.first()));
    }
    // No temporary file may stay behind, whether the save worked or not.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"OrvantaConverter.xml"});
}

void TestConfigStore::fullFileSystemKeepsOldFile_data()
{
    QTest::addColumn<bool>("tmpfs");   // else the file size limit
    QTest::addColumn<bool>("inPlace"); // the folder cannot be written, the file can
    QTest::newRow("full tmpfs, new file renamed") << true << false;
    QTest::newRow("full tmpfs, rewritten in place") << true << true;
    QTest::newRow("file size limit, new file renamed") << false << false;
    QTest::newRow("file size limit, rewritten in place") << false << true;
}

void TestConfigStore::fullFileSystemKeepsOldFile()
{
    QFETCH(bool, tmpfs);
    QFETCH(bool, inPlace);
    const QString root = m_dir->filePath(QStringLiteral("fs"));
    const QString folder = root + QStringLiteral("/program");
    const QString storePath = folder + QStringLiteral("/OrvantaConverter.xml");
    QVERIFY(QDir().mkpath(root));
    // Mounting has to come before the example file is created, because a mount over root hides
    // what was there.
    if (tmpfs) {
        if (!FileSystemFaults::canMount() || !FileSystemFaults::mountTmpfs(root, 64))
            QSKIP("mounting is not permitted here");
        m_mounts << root;
    }
    const QByteArray example = readBytes(exampleIn(folder));

    RecordingDesktop desktop;
    ConfigStore store(storePath);
    store.setDesktop(&desktop);
    QVERIFY(store.load());
    // Space is used up only after loading, so the old file is whole and the store holds its values
    // when the save fails.
    if (tmpfs)
        FileSystemFaults::fill(root + QStringLiteral("/filler"));
    if (inPlace && !makeFolderReadOnly(folder, storePath, true))
        QSKIP("no way to make a read-only folder here");

    // With 6007 characters the value cannot fit: the file size limit below leaves 100 bytes more
    // than the example file needs.
    const QString longFolder = QStringLiteral("/media/").append(QString(6000, QLatin1Char('v')));
    {
        // The limit lives only in this block, so reading the file back and the later successful
        // save run without it.
        std::unique_ptr<FileSystemFaults::FileSizeLimit> limit;
        if (!tmpfs)
            limit = std::make_unique<FileSystemFaults::FileSizeLimit>(example.size() + 100);
        QVERIFY(!store.WriteString(ConfigKeys::OutputFolder, longFolder));
    }
    // This is hardest for the in-place rows: there is no second file to fall back on, yet a
    // rewrite that runs out of room must leave the old bytes.
    QCOMPARE(readBytes(storePath), example);
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY2(desktop.messages.first().contains(QDir::toNativeSeparators(storePath)), qPrintable(desktop.messages.first()));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"OrvantaConverter.xml"});

    // With room again, the next save writes the value the run kept.
    QFile::remove(root + QStringLiteral("/filler"));
    // The failed write kept the long value in memory, so a plain save is enough to bring it to
    // disk. In the in-place rows the folder is still locked, and the file itself is rewritten.
    QVERIFY(store.save());
    ConfigStore restarted(storePath);
    QVERIFY(restarted.load());
    QCOMPARE(restarted.ReadString(ConfigKeys::OutputFolder), longFolder);
}

// A process killed at any moment of a save leaves a file that the next start reads,
// holding one of the values written.
void TestConfigStore::killedWhileSaving_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("new file renamed") << false;
    QTest::newRow("rewritten in place") << true;
}

void TestConfigStore::killedWhileSaving()
{
    QFETCH(bool, inPlace);
    const QString folder = m_dir->filePath(QStringLiteral("program"));
    const QString storePath = exampleIn(folder);
    if (inPlace && !makeFolderReadOnly(folder, storePath, true))
        QSKIP("no way to make a read-only folder here");

    // The child alternates between the first two values, one short and one of 1800 characters, so
    // the file keeps changing size. The third is the example file's own value, found when the kill
    // comes before the first finished save.
    const QStringList values{QStringLiteral("/short"), QStringLiteral("/long/").repeated(300),
                             QStringLiteral("C:\\Tools\\Converter\\Converted Videos")};
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves only by _exit or a signal. Returning from here would carry on the test
        // run in a second process.
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ConfigStore store(storePath);
            if (!store.load())
                ::_exit(2);
            for (int i = 0;; ++i)
                store.WriteString(ConfigKeys::OutputFolder, values.at(i % 2));
        }
        ::usleep(1000 + QRandomGenerator::global()->bounded(20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that could not load the file would have exited with code 2 instead of dying by
        // the signal, and that fails here. The pause before the kill is 1 to about 21 ms, so the
        // rounds hit different moments of a save.
        QVERIFY(WIFSIGNALED(status));

        ConfigStore store(storePath);
        QVERIFY2(store.load(), qPrintable(store.loadError()));
        QVERIFY2(values.contains(store.ReadString(ConfigKeys::OutputFolder)),
                 qPrintable(store.ReadString(ConfigKeys::OutputFolder).left(40)));
        // A key the child does not write, still 3 as in the example file: a save cut short must
        // not lose the other settings.
        QCOMPARE(store.ReadInteger(ConfigKeys::ConvertCount), 3);
    }
}

void TestConfigStore::noFileIsNotCreatedByLoading()
{
    {
        ConfigStore store(path());
        QVERIFY(store.load());
        QCOMPARE(store.ReadInteger(ConfigKeys::UsedSkin), 4);
        // Loading and reading a default must not touch the disk; the file appears when the store
        // is destroyed.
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
        // With the file gone, only the save on destruction can bring it back, and it has to
        // rebuild the example from memory byte for byte.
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
        // The store learns about a read-only file when it loads. From then on writes report
        // success but change neither the values nor the file, and the user gets no message.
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
        // The folder stays writable, so a rename over the file would succeed; the save has to
        // respect the file's own permission. The bits change after loading, so this counts as a
        // failed save, unlike in readOnlyFile.
        QVERIFY(QFile::setPermissions(storePath, QFileDevice::ReadOwner));
    } else {
        QVERIFY(QDir(QFileInfo(storePath).absolutePath()).removeRecursively());
        writeBytes(m_dir->filePath(QStringLiteral("program")), "not a folder");
        kept = "not a folder";
        // The path of the settings file no longer exists, so the comparison after the save looks
        // at the file that took the folder's place.
        storePath = m_dir->filePath(QStringLiteral("program"));
    }

    QVERIFY(!store.WriteInteger(ConfigKeys::ConvertCount, 1));
    QCOMPARE(readBytes(storePath), kept);
    QCOMPARE(desktop.messages.size(), 1);
    // Asks the store for its path, because storePath may by now name the file standing in for the
    // folder.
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
    // The position is where parsing breaks down, not where the mistake was made: "<b" at column 42
    // still looks like a tag, and the next "<" at column 44 cannot follow it.
    QTest::newRow("unescaped angle bracket in a value")
        << QByteArray("<Configuration><Settings><OutputFolder>/a<b</OutputFolder></Settings></Configuration>")
        << "line 1, column 44";
    // Reported at the start of the unfinished end tag: "<UsedSkin>" takes 10 columns and the 2 one
    // more, so "</Used" begins at column 12.
    QTest::newRow("cut off") << QByteArray("<Configuration>\n<Settings>\n<UsedSkin>2</Used") << "line 3, column 12";
    QTest::newRow("only blanks") << QByteArray(" \r\n") << "line 2, column 1";
    QTest::newRow("attribute without quotes") << QByteArray("<Configuration a=1/>") << "line 1, column 18";
    // Each tag is 3 characters long, so column 772 is the start of the 258th. Parsing stops there
    // with an error and does not go on through all 100000 levels.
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
        // Whatever this call returns, nothing may reach the disk. A store that failed to load
        // refuses to save, also when it is destroyed, so the user's damaged file stays available
        // for repair by hand.
        store.WriteInteger(ConfigKeys::UsedSkin, 1);
        QVERIFY(!store.save());
    }
    QCOMPARE(readBytes(path()), file);
}

// Opening a named pipe for reading would wait for a writer for ever, before the
// program has a window; it is no settings file, and it is left alone.
void TestConfigStore::namedPipeInThePlaceOfTheFile()
{
    QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    {
        ConfigStore store(path());
        QVERIFY(!store.load());
        QCOMPARE(store.loadError(), QStringLiteral("The settings file \"%1\" cannot be opened: Not a regular file")
                                        .arg(QDir::toNativeSeparators(path())));
        store.WriteInteger(ConfigKeys::UsedSkin, 1);
        QVERIFY(!store.save());
    }
    // Only the file type is checked, since reading the pipe here would block the test as well. A
    // save by rename would have left a regular file in its place.
    QVERIFY(QFileInfo(path()).isFile() == false && QFileInfo::exists(path()));
}

QTEST_GUILESS_MAIN(TestConfigStore)
#include "tst_configstore.moc"

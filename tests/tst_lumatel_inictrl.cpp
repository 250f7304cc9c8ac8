/*
 * Exercises the INI reader TLumatel_IniCtrl against small files written into a temporary folder,
 * comparing what it returns with values worked out by hand. Table-driven tests feed rows of file
 * bytes, names and settings through a fresh reader, and the remaining ones step a reader through a
 * sequence in which order matters, such as hold, change, release. Between them they fix how lines,
 * quotes, encodings and duplicate names are parsed, when a file is read again, how section names
 * and file paths are resolved, and how scrambled values are decoded. Tests that set the program
 * folder clear it again at their end, because that setting lives outside the reader.
 */
#include "i18n/tlumatel_inictrl.h"
#include "shell/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A reader pointed at exactly one file, the way the language code uses it.
void pointAt(TLumatel_IniCtrl &ini, const QString &path)
{
    // With ppFixed the folder part of the given path is used as it stands; ppProgram, for example,
    // would drop it and look in the program folder instead.
    ini.SetIniPrefix(ppFixed);
    // The target has to be set explicitly, since a new reader is on itAuto, which resolves to the
    // registry and not to a file.
    ini.SetTarget(itIniFile);
    ini.SetIniFile(path);
}

// Replaces the system login name with a known one and counts the requests, so a test can tell a
// fresh lookup from a remembered answer.
class FixedLoginIniCtrl : public TLumatel_IniCtrl
{
public:
    QString GetLoginName() const override
    {
        ++asked;
        return QStringLiteral("alice");
    }
    // Mutable because GetLoginName is const and still has to count its calls.
    mutable int asked = 0;
};
}

// Qt Test runs the private slots in the order declared here, and a slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending.
class TestLumatelIniCtrl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readValue_data();
    void readValue();
    void missingFileGivesDefault();
    void unreadableFileRaisesError();
    void changedFileIsReadAgainUnlessHeld_data();
    void changedFileIsReadAgainUnlessHeld();
    void heldUnreadableFileKeepsItsError();
    void readSections();
    void blankSectionRepeatsLastSection();
    void resolveSection_data();
    void resolveSection();
    void loginNameAskedForEveryRead();
    void iniFileSetter_data();
    void iniFileSetter();
    void iniFilePath_data();
    void iniFilePath();
    void emptyIniFileTakesProgramName();
    void propertyRules();
    void scramblerRoundTrip_data();
    void scramblerRoundTrip();
    void wrongKeyGivesOtherBytes();
    void encodedRead();
    void loginName();

private:
    QString writeFile(const QByteArray &bytes);
    // One folder serves the whole run and is deleted with its contents when the test object goes,
    // so file names must differ from test to test.
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and each data row; a failure here keeps that test
// from running against a folder that was never created.
void TestLumatelIniCtrl::init()
{
    QVERIFY(m_dir.isValid());
}

// Returns the path of a new file holding exactly these bytes, or an empty path if it can't be
// opened. The local QFile closes on return, so the contents are on disk before a reader looks at
// them.
QString TestLumatelIniCtrl::writeFile(const QByteArray &bytes)
{
    // Static, so the numbering goes on across tests and no file from an earlier row is
    // overwritten.
    static int counter = 0;
    const QString path = m_dir.filePath(QStringLiteral("f%1.lng").arg(++counter));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// Each row gives the raw file bytes, the section and key asked for, and the value that must come
// back. Rows are bytes and not strings because several depend on the exact encoding or line ends.
void TestLumatelIniCtrl::readValue_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // A text that occurs in none of the files, so a result equal to it proves that the key was not
    // found.
    const QString dflt = QStringLiteral("<default>");
    QTest::newRow("plain") << QByteArray("[Messages]\nDuration:=Dauer:\n") << "Messages"
                           << "Duration:"
                           << "Dauer:";
    QTest::newRow("double quotes removed") << QByteArray("[Messages]\nReady in:=\"Ready in:\"\n")
                                           << "Messages"
                                           << "Ready in:"
                                           << "Ready in:";
    QTest::newRow("single quotes removed") << QByteArray("[s]\nk='a b'\n") << "s"
                                           << "k"
                                           << "a b";
    QTest::newRow("quotes inside kept") << QByteArray("[s]\nk=press \"Add Video\" now\n") << "s"
                                        << "k"
                                        << "press \"Add Video\" now";
    // The value starts with a double quote and ends with a single one; only a matching pair is
    // removed.
    QTest::newRow("unmatched quotes kept") << QByteArray("[s]\nk=\"abc'\n") << "s"
                                           << "k"
                                           << "\"abc'";
    // A single character is both the first and the last one, so it looks like a matching pair;
    // removal has to require at least two characters.
    QTest::newRow("lone quote kept") << QByteArray("[s]\nk=\"\n") << "s"
                                     << "k"
                                     << "\"";
    // Trimming comes before quote removal, and the text is not trimmed again afterwards. That
    // makes quotes the way to keep leading and trailing spaces.
    QTest::newRow("quotes keep inner spaces") << QByteArray("[s]\nk=\"  padded  \"\n") << "s"
                                              << "k"
                                              << "  padded  ";
    QTest::newRow("spaces around key and value") << QByteArray("  [s]\n   Label4   =   Convert to:   \n")
                                                 << "s"
                                                 << "Label4"
                                                 << "Convert to:";
    QTest::newRow("tabs and CRLF") << QByteArray("[s]\r\n\tk\t=\tv\t\r\n") << "s"
                                   << "k"
                                   << "v";
    // Section and key both differ in letter case between file and request, so both lookups must
    // ignore case.
    QTest::newRow("letter case of names") << QByteArray("[mainwindow]\nBUTTON6=Leeren\n") << "MainWindow"
                                          << "button6"
                                          << "Leeren";
    QTest::newRow("key with quotes") << QByteArray(
        "[Messages]\nPlease press the \"Add Video\" button.=Bitte \"Video\" klicken.\n")
                                     << "Messages"
                                     << "Please press the \"Add Video\" button."
                                     << "Bitte \"Video\" klicken.";
    // The line splits at its first equals sign: the key is "a", and everything after it, trimmed,
    // is the value "b=c =d".
    QTest::newRow("equals sign in value") << QByteArray("[s]\na = b=c =d\n") << "s"
                                          << "a"
                                          << "b=c =d";
    // The same split seen from the key side: "a=b=c" is stored as key "a" with value "b=c", so
    // asking for "a=b" finds nothing.
    QTest::newRow("key ends at first equals") << QByteArray("[s]\na=b=c\n") << "s"
                                              << "a=b" << dflt;
    QTest::newRow("missing section") << QByteArray("[Other]\nk=v\n") << "Messages"
                                     << "k" << dflt;
    QTest::newRow("key of another section") << QByteArray("[a]\nx=1\n[b]\ny=2\n") << "a"
                                            << "y" << dflt;
    QTest::newRow("missing key") << QByteArray("[s]\nk=v\n") << "s"
                                 << "other" << dflt;
    // A key that is present with nothing after the equals sign yields an empty string; the default
    // is only for a key that isn't there.
    QTest::newRow("empty value is not missing") << QByteArray("[s]\nk=\n") << "s"
                                                << "k"
                                                << "";
    QTest::newRow("empty quoted value") << QByteArray("[s]\nk=\"\"\n") << "s"
                                        << "k"
                                        << "";
    QTest::newRow("key before any section") << QByteArray("k=v\n[s]\n") << "s"
                                            << "k" << dflt;
    // "K" counts as a repeat of "k" because case is ignored, and the earlier line wins.
    QTest::newRow("first of two keys") << QByteArray("[s]\nk=1\nK=2\n") << "s"
                                       << "k"
                                       << "1";
    // [S] repeats the name [s], and only the first section of a name is searched. Key b stands in
    // the second one, so the default comes back: the two are not merged.
    QTest::newRow("first of two sections") << QByteArray("[s]\na=1\n[S]\nb=2\n") << "s"
                                           << "b" << dflt;
    QTest::newRow("comment line") << QByteArray("[s]\n;k=comment\nk=v\n") << "s"
                                  << "k"
                                  << "v";
    QTest::newRow("line without equals") << QByteArray("[s]\njust words\nk=v\n") << "s"
                                         << "k"
                                         << "v";
    QTest::newRow("spaces in section header") << QByteArray("[ Messages ]\nk=v\n") << "Messages"
                                              << "k"
                                              << "v";
    // A value longer than MaxValueLength is cut to that length without an error.
    QTest::newRow("value of 3000 characters") << ("[s]\nk=" + QByteArray(3000, 'x') + "\n") << "s"
                                              << "k"
                                              << QString(TLumatel_IniCtrl::MaxValueLength, QLatin1Char('x'));
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the "e" of "en" would become part of it.
    QTest::newRow("UTF-8 text") << QByteArray("[SettingsWindow]\nOKBut=Schlie\xc3\x9f"
                                              "en \xe2\x80\x9e\xc3\xa9\xe2\x80\x9c\n")
                                << "SettingsWindow"
                                << "OKBut" << QStringLiteral(u"Schließen „é“");
    // Case is ignored beyond ASCII too: the file has a capital U umlaut, the request a small one.
    // This works only if the bytes are decoded before names are compared.
    QTest::newRow("UTF-8 key in any letter case") << QByteArray("[s]\n\xc3\x9c"
                                                                "ber=x\n")
                                                  << "s"
                                                  << QStringLiteral(u"über") << "x";
    // The three leading bytes must be skipped, or the first line would not begin with a bracket
    // and the section would be lost.
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xef\xbb\xbf[s]\nk=\xc3\xa4\n") << "s"
                                           << "k"
                                           << QStringLiteral(u"ä");
    // Each of these characters takes two bytes in UTF-8, so the value is 6000 bytes long. The
    // expected length shows that the limit counts decoded characters, not bytes.
    QTest::newRow("UTF-8 value cut at 2047 characters")
        << ("[s]\nk=" + QString(3000, QChar(0x00e9)).toUtf8() + "\n") << "s"
        << "k"
        << QString(TLumatel_IniCtrl::MaxValueLength, QChar(0x00e9));
#ifndef Q_OS_WIN
    // Not valid UTF-8, so the file is 8-bit text of the Western code page.
    QTest::newRow("8-bit text") << QByteArray("[s]\nk=Gr\xf6\xdf"
                                              "e \x84zu\x93 \x80\n")
                                << "s"
                                << "k"
                                << QStringLiteral(u"Größe „zu“ €");
    // Byte C0 is a capital A with grave accent in the Western code page, so the small letter asked
    // for matches only after decoding and case folding.
    QTest::newRow("8-bit key") << QByteArray("[s]\n\xc0 propos=ok\n") << "s" << QStringLiteral(u"à propos") << "ok";
    // The encoding is chosen for the file as a whole. C3 A4 alone would be one valid UTF-8
    // character, but the lone E4 in the next line is invalid, so both bytes of the first value are
    // read as separate 8-bit characters.
    QTest::newRow("one bad byte makes all 8-bit") << QByteArray("[s]\na=\xc3\xa4\nb=\xe4\n") << "s"
                                                  << "a"
                                                  << QStringLiteral(u"Ã¤");
#endif
}

void TestLumatelIniCtrl::readValue()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // A new reader per row, so no parsed file or last section carries over from the row before.
    TLumatel_IniCtrl ini;
    pointAt(ini, writeFile(contents));
    QCOMPARE(ini.ReadValue(section, key, QStringLiteral("<default>")), expected);
}

// Neither the file nor its Languages folder exists. That counts as having no entries and gives the
// default, unlike a path that exists but can't be read, which raises IniReadError.
void TestLumatelIniCtrl::missingFileGivesDefault()
{
    TLumatel_IniCtrl ini;
    pointAt(ini, m_dir.filePath(QStringLiteral("Languages/none.lng")));
    QCOMPARE(ini.ReadValue(QStringLiteral("Messages"), QStringLiteral("Convert file"), QStringLiteral("Convert file")),
             QStringLiteral("Convert file"));
}

void TestLumatelIniCtrl::unreadableFileRaisesError()
{
    TLumatel_IniCtrl ini;
    // A folder standing where the file should be exists but can't be opened for reading, whatever
    // rights the user has, so the error doesn't depend on file permissions.
    const QString folder = m_dir.filePath(QStringLiteral("folder.lng"));
    QVERIFY(QDir().mkpath(folder));
    pointAt(ini, folder);
    QVERIFY_THROWS_EXCEPTION(IniReadError, ini.ReadValue(QStringLiteral("s"), QStringLiteral("k"), QString()));
}

// The first column names the branch the test takes to alter the file, and the second is what a
// reader that doesn't hold the file must return afterwards, with "error" standing for an
// IniReadError.
void TestLumatelIniCtrl::changedFileIsReadAgainUnlessHeld_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rewritten longer") << "longer"
                                      << "three";
    // "two" is as long as "one", so the file size gives nothing away and only the modification
    // time can reveal the change.
    QTest::newRow("rewritten at the same size, a second later") << "same size"
                                                                << "two";
    QTest::newRow("removed") << "removed"
                             << "<default>";
    QTest::newRow("pointed at another file") << "other file"
                                             << "other";
    QTest::newRow("replaced by a folder") << "folder"
                                          << "error";
    QTest::newRow("unchanged") << "none"
                               << "one";
}

// The parsed file is kept between reads, but never past a change of the file,
// unless the file is held: then the change shows only once it is released.
void TestLumatelIniCtrl::changedFileIsReadAgainUnlessHeld()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    const QString path = writeFile("[s]\nk=one\n");
    const QString s = QStringLiteral("s");
    const QString k = QStringLiteral("k");
    const QString dflt = QStringLiteral("<default>");
    TLumatel_IniCtrl ini;
    pointAt(ini, path);
    TLumatel_IniCtrl held;
    pointAt(held, path);
    // The hold is set before the first read; what that read finds is what later reads of this path
    // return until the release.
    held.HoldFile(path);
    // Both readers must read once before the change, otherwise neither would have a parsed copy
    // that could go stale.
    QCOMPARE(ini.ReadValue(s, k, dflt), QStringLiteral("one"));
    QCOMPARE(held.ReadValue(s, k, dflt), QStringLiteral("one"));

    // The file closes when the lambda returns, so the new contents are written out before its time
    // is set or it is read again.
    auto rewrite = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    if (change == QLatin1String("longer")) {
        rewrite("[s]\nk=three\n");
    } else if (change == QLatin1String("same size")) {
        // Taken before the rewrite and then moved on by one second, since a quick rewrite might
        // otherwise leave a time stamp equal to the old one.
        const QDateTime modified = QFileInfo(path).lastModified();
        rewrite("[s]\nk=two\n");
        QFile file(path);
        // The file must be open for its time to be set, and ReadWrite opens it without emptying
        // it, as WriteOnly alone would.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("other file")) {
        const QString other = writeFile("[s]\nk=other\n");
        // Both readers move to the new path, while the hold still names the old one and so must
        // not affect this read.
        pointAt(ini, other);
        pointAt(held, other);
    } else if (change == QLatin1String("folder")) {
        // The file has to go first, because a folder can't be created under a name that a file
        // still occupies.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }

    // The check macros return only from this lambda when they fail, so the test looks at
    // currentTestFailed after a call before it goes on.
    const auto readsAsExpected = [&](TLumatel_IniCtrl &reader) {
        if (expected == QLatin1String("error")) {
            QVERIFY_THROWS_EXCEPTION(IniReadError, reader.ReadValue(s, k, QString()));
            return;
        }
        QCOMPARE(reader.ReadValue(s, k, dflt), expected);
    };
    readsAsExpected(ini);
    if (QTest::currentTestFailed())
        return;
    // Only the held path answers from what was read; another path is read as usual.
    if (change == QLatin1String("other file"))
        readsAsExpected(held);
    else
        QCOMPARE(held.ReadValue(s, k, dflt), QStringLiteral("one"));
    if (QTest::currentTestFailed())
        return;
    // After the release the second reader must see what the first one saw: the new value, the
    // default or the error.
    held.ReleaseFile(path);
    readsAsExpected(held);
}

// Held, a file that could not be read is not tried again until it is released.
void TestLumatelIniCtrl::heldUnreadableFileKeepsItsError()
{
    // A folder takes the file's place at first, so the first read fails and that failure is what
    // the hold keeps.
    const QString path = m_dir.filePath(QStringLiteral("held.lng"));
    QVERIFY(QDir().mkpath(path));
    TLumatel_IniCtrl ini;
    pointAt(ini, path);
    ini.HoldFile(path);
    QVERIFY_THROWS_EXCEPTION(IniReadError, ini.ReadValue(QStringLiteral("s"), QStringLiteral("k"), QString()));

    QVERIFY(QDir().rmdir(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[s]\nk=v\n");
    // Closed explicitly because the object lives until the end of the test, and the text must be
    // on disk before the reads below.
    file.close();
    // Holding a path that is already held must not start afresh: the file is readable by now, yet
    // the old error is still raised.
    ini.HoldFile(path);
    QVERIFY_THROWS_EXCEPTION(IniReadError, ini.ReadValue(QStringLiteral("s"), QStringLiteral("k"), QString()));
    // One release is enough after two holds, so holds are not counted.
    ini.ReleaseFile(path);
    QCOMPARE(ini.ReadValue(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("v"));
}

// The listing names what ReadValue finds: the first of two sections of one name.
void TestLumatelIniCtrl::readSections()
{
    TLumatel_IniCtrl ini;
    // The lines that must not be listed are k0, which precedes any header, the comment ;c, "d"
    // without an equals sign, and "=4" with an empty key.
    pointAt(ini, writeFile("k0=v\n[Main]\n b = 1\n;c=2\nb=3\nd\n=4\n[ Messages ]\nReady in:=x\n[main]\ne=5\n"));
    // Sections come in file order and as spelled there, with the spaces inside the brackets
    // removed. The repeated [main] is listed too, although lookups never reach it.
    QCOMPARE(ini.ReadSections(), (QStringList{"Main", "Messages", "main"}));
    // Both b lines are listed, since repeated keys are not merged, while e is absent because it
    // belongs to the second section of that name.
    QCOMPARE(ini.ReadSection(QStringLiteral("MAIN")), (QStringList{"b", "b"}));
    QCOMPARE(ini.ReadSection(QStringLiteral("Messages")), QStringList{"Ready in:"});
    QCOMPARE(ini.ReadSection(QStringLiteral("None")), QStringList());

    // A missing file gives empty lists and no error, in line with ReadValue giving the default.
    pointAt(ini, m_dir.filePath(QStringLiteral("none.lng")));
    QCOMPARE(ini.ReadSections(), QStringList());
    QCOMPARE(ini.ReadSection(QStringLiteral("Main")), QStringList());
}

void TestLumatelIniCtrl::blankSectionRepeatsLastSection()
{
    const QString path = writeFile("[MainWindow]\nk=main\n[Common]\nk=common\n");

    // With no earlier read to repeat, a blank section means Common, not the first section of the
    // file.
    TLumatel_IniCtrl fresh;
    pointAt(fresh, path);
    QCOMPARE(fresh.ReadValue(QString(), QStringLiteral("k"), QString()), QStringLiteral("common"));

    TLumatel_IniCtrl ini;
    pointAt(ini, path);
    QCOMPARE(ini.ReadValue(QStringLiteral("MainWindow"), QStringLiteral("k"), QString()), QStringLiteral("main"));
    // A name made only of spaces counts as blank, so it repeats MainWindow from the read before.
    QCOMPARE(ini.ReadValue(QStringLiteral("  "), QStringLiteral("k"), QString()), QStringLiteral("main"));
}

void TestLumatelIniCtrl::resolveSection_data()
{
    QTest::addColumn<bool>("common");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("registry");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<QString>("lastSection");

    // The fallback to Common is used but not remembered: the last section stays empty.
    QTest::newRow("first read blank") << true << "" << false << QStringList{""} << QStringList{"Common"} << "";
    QTest::newRow("blank repeats previous")
        << true << "" << false << QStringList{"MainWindow", " ", ""}
        << QStringList{"MainWindow", "MainWindow", "MainWindow"} << "MainWindow";
    QTest::newRow("shared sections unchanged") << true << "bob" << false << QStringList{"Messages"}
                                               << QStringList{"Messages"} << "Messages";
    // The user name and a dot are put in front, and the full name is remembered. A blank section
    // then repeats it as it is, giving "bob.Messages" and not "bob.bob.Messages".
    QTest::newRow("per-user sections") << false << "bob" << false << QStringList{"Messages", ""}
                                       << QStringList{"bob.Messages", "bob.Messages"} << "bob.Messages";
    // The dot stays even when the user name is empty.
    QTest::newRow("per-user, no user") << false << "" << false << QStringList{"Messages"}
                                       << QStringList{".Messages"} << ".Messages";
    // With the registry as target no user name is added even though Common is off, and the letter
    // case is kept as given.
    QTest::newRow("registry ignores Common") << false << "bob" << true << QStringList{"#ROOT", "#root"}
                                             << QStringList{"#ROOT", "#root"} << "#root";
}

void TestLumatelIniCtrl::resolveSection()
{
    QFETCH(bool, common);
    QFETCH(QString, user);
    QFETCH(bool, registry);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, resolved);
    QFETCH(QString, lastSection);

    TLumatel_IniCtrl ini;
    ini.SetTarget(registry ? itRegistry : itIniFile);
    ini.SetCommon(common);
    ini.SetUser(user);
    QStringList actual;
    // One reader resolves the names in sequence, because each result can depend on the section
    // remembered from the call before.
    for (const QString &section : sections)
        actual << ini.ResolveSection(section);
    QCOMPARE(actual, resolved);
    QCOMPARE(ini.LastSection(), lastSection);
}

void TestLumatelIniCtrl::loginNameAskedForEveryRead()
{
    FixedLoginIniCtrl ini;
    // Both the per-user and the shared section hold the key, so "hers" can only come from a name
    // built with the login.
    pointAt(ini, writeFile("[alice.Messages]\nk=hers\n[Messages]\nk=shared\n"));
    ini.SetCommon(false);
    ini.SetNetUser(true);
    QCOMPARE(ini.User(), QStringLiteral("alice"));
    // With NetUser on, this name must not last: the next read asks for the login again and looks
    // in alice's section, not bob's.
    ini.SetUser(QStringLiteral("bob"));
    // Only the difference counts, as the calls above have already asked for the name.
    const int before = ini.asked;
    QCOMPARE(ini.ReadValue(QStringLiteral("Messages"), QStringLiteral("k"), QString()), QStringLiteral("hers"));
    QCOMPARE(ini.ReadValue(QStringLiteral("Messages"), QStringLiteral("k"), QString()), QStringLiteral("hers"));
    QCOMPARE(ini.asked - before, 2);
}

// An extension that is missing, empty or only spaces becomes .INI; any other is kept.
void TestLumatelIniCtrl::iniFileSetter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no extension") << "settings"
                                  << "settings.INI";
    QTest::newRow("empty extension") << "settings."
                                     << "settings.INI";
    QTest::newRow("extension of spaces") << "settings.  "
                                         << "settings.INI";
    QTest::newRow("extension kept") << "/x/German.lng"
                                    << "/x/German.lng";
    // The dot belongs to the folder, so the file name itself has no extension and gets one.
    QTest::newRow("dot only in folder") << "/x.d/German"
                                        << "/x.d/German.INI";
    // A name that is nothing but an extension is left alone and does not become ".INI.INI".
    QTest::newRow("extension only") << ".INI"
                                    << ".INI";
    QTest::newRow("name with two dots") << "/x/Pt.BR.lng"
                                        << "/x/Pt.BR.lng";
}

void TestLumatelIniCtrl::iniFileSetter()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    TLumatel_IniCtrl ini;
    ini.SetIniFile(value);
    QCOMPARE(ini.IniFile(), stored);
}

void TestLumatelIniCtrl::iniFilePath_data()
{
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("iniFile");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("fixed") << int(ppFixed) << "/a/b/x.lng"
                           << "/a/b/"
                           << "x.lng";
    // Only x.lng survives from the given path; the folder comes from SetProgramFolder, with a
    // separator added at its end.
    QTest::newRow("program folder drops the folder part") << int(ppProgram) << "/a/b/x.lng"
                                                          << QDir::toNativeSeparators(QDir::tempPath()) + "/"
                                                          << "x.lng";
#ifndef Q_OS_WIN
    QTest::newRow("system folder") << int(ppSystem) << "x.lng"
                                   << "/etc/"
                                   << "x.lng";
#endif
}

void TestLumatelIniCtrl::iniFilePath()
{
    QFETCH(int, prefix);
    QFETCH(QString, iniFile);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);

    SetProgramFolder(QDir::tempPath());
    TLumatel_IniCtrl ini;
    ini.SetIniPrefix(TPathPrefix(prefix));
    ini.SetIniFile(iniFile);
    QCOMPARE(ini.IniFilePath(), folder + fileName);
    // The program folder is not part of the reader and would outlast it, so it is cleared for the
    // tests that follow.
    SetProgramFolder(QString());
}

// No file name is set here, so the reader makes one from the program folder and the executable's
// name without its last extension, even under ppFixed.
void TestLumatelIniCtrl::emptyIniFileTakesProgramName()
{
    SetProgramFolder(m_dir.path());
    TLumatel_IniCtrl ini;
    ini.SetIniPrefix(ppFixed);
    const QString expected = ProgramFolder() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                             + QStringLiteral(".INI");
    QCOMPARE(ini.IniFilePath(), expected);
    // Compared after IniFilePath has run: the property then holds the full path that was worked
    // out, not an empty name.
    QCOMPARE(ini.IniFile(), expected);
    SetProgramFolder(QString());
}

void TestLumatelIniCtrl::propertyRules()
{
    TLumatel_IniCtrl ini;
    QCOMPARE(ini.EffectiveTarget(), itRegistry);
    QCOMPARE(ini.Target(), itAuto);
    QVERIFY(ini.Common());
    QCOMPARE(ini.IniPrefix(), ppWindows);
    QCOMPARE(ini.RegRoot(), rpCurrentUser);
    QVERIFY(!ini.Encoded());
    QCOMPARE(ini.LastSection(), QString());

    ini.SetTarget(itIniFile);
    QCOMPARE(ini.EffectiveTarget(), itIniFile);
    ini.SetTarget(itAuto);
    // Going back to itAuto must bring the registry back; the earlier choice of a file leaves no
    // trace.
    QCOMPARE(ini.EffectiveTarget(), itRegistry);

    QCOMPARE(ini.MaxEntries(), quint8(16));
    ini.SetMaxEntries(40);
    QCOMPARE(ini.MaxEntries(), quint8(40));
    ini.SetAlphaCounter(true);
    // Turning the alpha counter on lowers a limit already above 26, here from 40, and a later
    // attempt to set 27 is capped as well. Smaller values such as 5 pass unchanged.
    QCOMPARE(ini.MaxEntries(), quint8(26));
    ini.SetMaxEntries(27);
    QCOMPARE(ini.MaxEntries(), quint8(26));
    ini.SetMaxEntries(5);
    QCOMPARE(ini.MaxEntries(), quint8(5));
}

void TestLumatelIniCtrl::scramblerRoundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("key");
    QTest::newRow("empty") << QByteArray() << int(TLumatel_IniCtrl::DefaultEncKey);
    QTest::newRow("text") << QByteArray("Convert file") << int(TLumatel_IniCtrl::DefaultEncKey);
    // All 256 byte values in one row, so a value that can't be restored would show up. The keys 0
    // and 0xffff in these rows are the two ends of the 16-bit range.
    QTest::newRow("every byte") << [] {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        return all;
    }() << 0;
    QTest::newRow("UTF-8 text, top key") << QStringLiteral(u"Größe").toUtf8() << 0xffff;
}

void TestLumatelIniCtrl::scramblerRoundTrip()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, key);
    const QByteArray scrambled = TLumatel_IniCtrl::Scramble(plain, quint16(key));
    QCOMPARE(scrambled.size(), plain.size());
    // A very short input could happen to scramble to itself, and an empty one must, so a
    // difference is demanded only from five bytes up.
    if (plain.size() > 4)
        QVERIFY(scrambled != plain);
    QCOMPARE(TLumatel_IniCtrl::Unscramble(scrambled, quint16(key)), plain);
}

void TestLumatelIniCtrl::wrongKeyGivesOtherBytes()
{
    const QByteArray plain("Waiting to be converted...");
    const QByteArray scrambled = TLumatel_IniCtrl::Scramble(plain, 0x1234);
    // The key is off by just one; the length must still match, but the text must not come back.
    const QByteArray wrong = TLumatel_IniCtrl::Unscramble(scrambled, 0x1235);
    QCOMPARE(wrong.size(), plain.size());
    QVERIFY(wrong != plain);
}

void TestLumatelIniCtrl::encodedRead()
{
    // A scrambled form that the file can hold on one line, unchanged by trimming
    // and quote removal.
    const QByteArray plain = QStringLiteral(u"Fertig in: größer").toUtf8();
    // The search tries keys from 1 upwards until the scrambled bytes fit on one line, so the test
    // doesn't depend on what a particular key produces.
    quint16 key = 1;
    QByteArray scrambled;
    for (;; ++key) {
        scrambled = TLumatel_IniCtrl::Scramble(plain, key);
        const bool oneLine = !scrambled.contains('\n') && !scrambled.contains('\r');
        // Bytes up to 32 at either end could be trimmed away as blanks. The cast matters because
        // char may be signed, and bytes from 128 up would then compare as negative. Checking only
        // the first byte for a quote is enough, since removal needs a pair.
        const bool keepsEnds = quint8(scrambled.front()) > 32 && quint8(scrambled.back()) > 32
                               && scrambled.front() != '"' && scrambled.front() != '\'';
        if (oneLine && keepsEnds)
            break;
    }

    TLumatel_IniCtrl ini;
    pointAt(ini, writeFile("[Messages]\nReady in:=" + scrambled + "\n"));
    ini.SetEncoded(true);
    ini.SetEncKey(key);
    QCOMPARE(ini.ReadValue(QStringLiteral("Messages"), QStringLiteral("Ready in:"), QString()),
             QString::fromUtf8(plain));
    // A default is returned as given and must not be run through the unscrambler.
    QCOMPARE(ini.ReadValue(QStringLiteral("Messages"), QStringLiteral("Missing"), QStringLiteral(u"Größe")),
             QStringLiteral(u"Größe"));

    // The same reader and the same unchanged file, but another key: the result must change, so a
    // value decoded with the old key may not be reused.
    ini.SetEncKey(quint16(key + 1));
    const QString wrong = ini.ReadValue(QStringLiteral("Messages"), QStringLiteral("Ready in:"), QString());
    QVERIFY(wrong != QString::fromUtf8(plain));
}

// Uses the real lookup, so it needs an account with a name; "(Unknown)" would mean that the lookup
// had fallen through.
void TestLumatelIniCtrl::loginName()
{
    const QString name = TLumatel_IniCtrl().GetLoginName();
    QVERIFY(!name.isEmpty());
    QVERIFY(name != QStringLiteral("(Unknown)"));
}

// Creates a QCoreApplication, so no display is needed, and applicationFilePath, used above, has an
// application to ask. The .moc file is included after it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestLumatelIniCtrl)
#include "tst_lumatel_inictrl.moc"

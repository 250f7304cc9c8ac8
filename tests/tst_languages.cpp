/*
 * Checks the program's language support from lookup to window: Translate for messages,
 * LoadLanguage for captions, ApplyInterfaceTexts for hints and the texts held for the interface.
 * Each test gets a temporary program folder in which it writes its own .lng files, and a tree of
 * plain QObjects stands in for a window through PropertyCaptions. The current language, the held
 * texts and the reader behind LangIni() are shared by the whole process, so init and cleanup set
 * them back around each test. The last tests read the language files that ship with the program
 * and compare them with each other and with the texts the code uses.
 */
#include "encoder/chooserstates.h"
#include "engine/detailstext.h"
#include "engine/failurereasons.h"
#include "engine/statewords.h"
#include "i18n/captionaccess.h"
#include "i18n/interfacetexts.h"
#include "i18n/language.h"
#include "i18n/loadlanguage.h"
#include "i18n/tlumatel_inictrl.h"
#include "i18n/translate.h"
#include "shell/log.h"
#include "shell/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
const char *const captionProperty = "caption";
const char *const hintProperty = "hint";
const char *const windowProperty = "window";

// Captions and hints held in properties, so a plain object tree stands in for a window.
// An object without the caption property has no caption at all.
class PropertyCaptions : public CaptionAccess
{
public:
    std::optional<QString> caption(const QObject *component) const override
    {
        const QVariant value = component->property(captionProperty);
        // No caption and an empty caption are different answers: Label8 in loadLanguage has an
        // empty one, JvDirectoryEdit1 has none.
        if (!value.isValid())
            return std::nullopt;
        return value.toString();
    }
    void setCaption(QObject *component, const QString &caption) const override
    {
        component->setProperty(captionProperty, caption);
        ++captionsSet;
    }
    void setHint(QObject *component, const QString &hint) const override
    {
        component->setProperty(hintProperty, hint);
    }
    bool isWindowOfItsOwn(const QObject *component) const override
    {
        // An object without the property gives false, so only objects marked on purpose count as
        // windows.
        return component->property(windowProperty).toBool();
    }
    // Tells a caption that was written again with the same text from one that was left alone.
    // Mutable because the interface's setters are const.
    mutable int captionsSet = 0;
};

// The default caption is an invalid QVariant, which leaves the property unset; an empty string
// sets it. The parent owns the object, so nothing has to be deleted.
QObject *component(QObject *parent, const QString &name, const QVariant &caption = QVariant())
{
    auto *object = new QObject(parent);
    object->setObjectName(name);
    if (caption.isValid())
        object->setProperty(captionProperty, caption);
    return object;
}

QString captionOf(const QObject *window, const QString &name)
{
    // Searches the whole tree below window, and the name must exist there, as the result is used
    // unchecked. Where names repeat, start from the nearer parent, as
    // languageReachesOnlyWhatTheWindowOwns does with its panel.
    return window->findChild<QObject *>(name)->property(captionProperty).toString();
}

QString shippedLanguagesFolder()
{
    return QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../Languages"));
}

// In the order they stand in the files, because shippedFile compares the list as it is read.
const QStringList shippedSections{"MainWindow", "SettingsWindow", "Messages"};

// A reader of one shipped file, apart from the program's own.
void pointAt(TLumatel_IniCtrl &ini, const QString &path)
{
    ini.SetIniPrefix(ppFixed);
    ini.SetTarget(itIniFile);
    ini.SetIniFile(path);
}

bool isUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Stateless makes a sequence cut off at the end of the file an error. Otherwise the decoder
    // would wait for the rest in a next call and report nothing.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when its result is turned into a QString, so this variable is needed
    // although its text is not: without it hasError() would have nothing to report.
    const QString text = decoder.decode(file.readAll());
    Q_UNUSED(text);
    return !decoder.hasError();
}
}

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void languageFilePath();
    void translate_data();
    void translate();
    void detailsLineFollowsTheLanguage();
    void translateUnreadableFile_data();
    void translateUnreadableFile();
    void loadLanguage();
    void loadLanguageWithoutLanguagesFolder();
    void loadLanguageKeepsTextsTheFileDoesNotName();
    void loadLanguageStopsAtUnreadableFile_data();
    void loadLanguageStopsAtUnreadableFile();
    void languageReachesOnlyWhatTheWindowOwns();
    void applyInterfaceTexts();
    void languageChangeShowsItsTextsAtOnce();
    void editedFileShowsOnlyAfterReload_data();
    void editedFileShowsOnlyAfterReload();
    void sharedReaderLeavesLanguageAlone();
    void shippedFile_data();
    void shippedFile();
    void englishFileHoldsEveryTextTheCodeAsksFor();

private:
    void writeLanguage(const QString &name, const QByteArray &contents);
    // Columns of the cases where German.lng cannot be read: a folder, or a named
    // pipe, which would hold the reader in open() until a writer came.
    static void unreadableFileKinds();
    bool makeUnreadableGermanFile() const;
    QStringList logLines() const;

    std::unique_ptr<QTemporaryDir> m_programFolder;
};

void TestLanguages::unreadableFileKinds()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("folder") << false;
    QTest::newRow("named pipe") << true;
}

bool TestLanguages::makeUnreadableGermanFile() const
{
    // Reads the current row, so this can be called only from a test whose data function has called
    // unreadableFileKinds().
    QFETCH(bool, pipe);
    const QString file = m_programFolder->filePath(QStringLiteral("Languages/German.lng"));
    // A folder under the file's name: the path exists, but there is nothing to read as a file.
    if (!pipe)
        return QDir().mkpath(file);
    // mkfifo does not make missing folders, so Languages has to be there first.
    return QDir().mkpath(QFileInfo(file).path()) && ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
}

void TestLanguages::init()
{
    // Runs before every row of every test, so each starts without language files and without a
    // log.
    m_programFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_programFolder->isValid());
    // Language files and the log are both looked for below this folder, which keeps the tests away
    // from the real program folder.
    SetProgramFolder(m_programFolder->path());
    // Several tests judge by the log what happened, and logLines() would find nothing without
    // this.
    LogEnabled = true;
    SetCurrentLanguage(QStringLiteral("English"));
}

void TestLanguages::cleanup()
{
    LogEnabled = false;
    SetProgramFolder(QString());
    SetCurrentLanguage(QStringLiteral("English"));
    // No window is needed: the call is for the held interface texts, which the next test would
    // otherwise find in this test's language.
    ApplyInterfaceTexts(nullptr, PropertyCaptions());
    // Every lookup points the shared reader back where it was.
    QCOMPARE(LangIni().IniFile(), QStringLiteral(".INI"));
    m_programFolder.reset();
}

// A failed check in here leaves this helper but not the test that called it; the test then goes on
// and still counts as failed.
void TestLanguages::writeLanguage(const QString &name, const QByteArray &contents)
{
    QDir folder(m_programFolder->path());
    QVERIFY(folder.mkpath(QStringLiteral("Languages")));
    QFile file(folder.filePath(QStringLiteral("Languages/") + name + QStringLiteral(".lng")));
    // Opening empties an existing file, so a second call with the same name replaces the contents.
    // The file is closed on return, so the text is on disk when the test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QStringList TestLanguages::logLines() const
{
    QFile log(ProgramFolder() + QStringLiteral("OrvantaConverter.log"));
    // A log that was never written gives an empty list, which the tests read as nothing logged.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    // Drops what stands before the first ": " and keeps the rest whole, so "Inf - Loading
    // language: German" survives its own colon.
    for (const QString &line : QString::fromLocal8Bit(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        messages << line.section(QStringLiteral(": "), 1);
    return messages;
}

void TestLanguages::languageFilePath()
{
    // The folder name is appended directly, so ProgramFolder() has to end in a separator although
    // init() sets a path without one.
    QCOMPARE(LanguageFilePath(QStringLiteral("German")),
             ProgramFolder() + QStringLiteral("Languages") + QDir::separator() + QStringLiteral("German.lng"));
}

void TestLanguages::translate_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString emptyList = QStringLiteral(
        "There is no video to convert. Please add a video by pressing the \"Add Video\" button.");
    QTest::newRow("translated") << "German"
                                << "Converting file..."
                                << "Datei wird umgewandelt...";
    // Keys are found whatever their letter case.
    QTest::newRow("key in other letter case") << "German"
                                              << "converting FILE..."
                                              << "Datei wird umgewandelt...";
    QTest::newRow("key with quotation marks") << "German" << emptyList << QStringLiteral(u"Bitte „Video hinzufügen“.");
    // An empty entry is an answer and gives an empty text, while a missing one gives back the text
    // that was asked for.
    QTest::newRow("present but empty") << "German"
                                       << "Conversion stopped."
                                       << "";
    QTest::newRow("missing key") << "German"
                                 << "Convert file"
                                 << "Convert file";
    // Label4 does stand in the file, but under MainWindow. Translate looks among the messages, so
    // a control's name must come back unchanged.
    QTest::newRow("caption section not used") << "German"
                                              << "Label4"
                                              << "Label4";
    // A language without a file is no error: the English text comes back, and translate() also
    // checks that nothing is logged.
    QTest::newRow("no such language") << "Klingon"
                                      << "Converting file..."
                                      << "Converting file...";
    QTest::newRow("empty language name") << ""
                                         << "Converting file..."
                                         << "Converting file...";
}

// A details line is kept with English labels and shown in the language of the
// moment: a slide probed before a switch of language reads like one probed after.
void TestLanguages::detailsLineFollowsTheLanguage()
{
    // The literal is split after \xa9 because the e that follows is a hex digit and would be drawn
    // into the escape.
    writeLanguage(QStringLiteral("French"), "[Messages]\nFormat:=Format :\nDuration:=Dur\xc3\xa9"
                                            "e :\nFilesize:=Taille du fichier :\n");
    const QString stored = QStringLiteral("Format: MP4 H264 - 1280x720   Duration: 00:01:23   Filesize: 12.34 MB");
    SetCurrentLanguage(QStringLiteral("French"));
    // The labels are looked up with their colon and replaced, while the values and the gaps of
    // three spaces between the parts stay as they are.
    QCOMPARE(DetailsText::shown(stored),
             QStringLiteral(u"Format : MP4 H264 - 1280x720   Durée : 00:01:23   Taille du fichier : 12.34 MB"));
    SetCurrentLanguage(QStringLiteral("English"));
    QCOMPARE(DetailsText::shown(stored), stored);
    // Lines that are not of that form are shown as they are.
    SetCurrentLanguage(QStringLiteral("French"));
    // Begins like the label Duration:, but the s before the colon makes it another word, so
    // nothing is replaced.
    QCOMPARE(DetailsText::shown(QStringLiteral("Durations: 3")), QStringLiteral("Durations: 3"));
}

void TestLanguages::translate()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    writeLanguage(QStringLiteral("German"),
                  "[MainWindow]\nLabel4=Umwandeln in:\n"
                  "[Messages]\n"
                  "Converting file...=Datei wird umgewandelt...\n"
                  "Conversion stopped.=\n"
                  "There is no video to convert. Please add a video by pressing the \"Add Video\" button.="
                  "Bitte \xe2\x80\x9eVideo hinzuf\xc3\xbcgen\xe2\x80\x9c.\n");
    SetCurrentLanguage(language);
    QCOMPARE(Translate(text), expected);
    // Neither a missing key nor a missing file is worth a log line. A file that is there but
    // cannot be read is, as translateUnreadableFile shows.
    QVERIFY(logLines().isEmpty());
}

void TestLanguages::translateUnreadableFile_data()
{
    unreadableFileKinds();
}

void TestLanguages::translateUnreadableFile()
{
    QVERIFY(makeUnreadableGermanFile());
    SetCurrentLanguage(QStringLiteral("German"));
    // The English text comes back here as well. In the pipe row the lookup must also return at
    // all, since no writer ever opens the pipe.
    QCOMPARE(Translate(QStringLiteral("Converting file...")), QStringLiteral("Converting file..."));
    QCOMPARE(logLines(), QStringList{"Err - Translate failed."});
}

void TestLanguages::loadLanguage()
{
    // Three entries can be used: Label4, Button6 and the first Label1. The others must change
    // nothing: Button1 is empty, N1 meets a "-" and Label8 an empty caption, JvDirectoryEdit1 has
    // no caption, main is the window itself, and the second Label1 belongs to another section.
    writeLanguage(QStringLiteral("German"),
                  "[MainWindow]\n"
                  "Label4=Umwandeln in:\n"
                  "Button6=Videoliste leeren\n"
                  "Button1=\n"
                  "N1=Trenner\n"
                  "Label8=leer\n"
                  "JvDirectoryEdit1=/etc\n"
                  "main=Fenstertitel\n"
                  "Label1=Video-Ausgabeordner:\n"
                  "[SettingsWindow]\n"
                  "Label1=Anzahl gleichzeitig:\n");

    QObject window;
    window.setObjectName(QStringLiteral("main"));
    window.setProperty(captionProperty, QStringLiteral("Orvanta Free Video Converter"));
    component(&window, QStringLiteral("Label4"), QStringLiteral("Convert to:"));
    // Controls inside a panel must be reached too. The panel has no caption of its own and must
    // not end the search.
    QObject *panel = component(&window, QStringLiteral("settings_panel"));
    component(panel, QStringLiteral("Button6"), QStringLiteral("Empty Video List"));
    component(panel, QStringLiteral("Button1"), QStringLiteral("Stop Adding Files"));
    component(panel, QStringLiteral("Label1"), QStringLiteral("Video Output Folder:"));
    component(panel, QStringLiteral("Label8"), QStringLiteral(""));
    component(panel, QStringLiteral("JvDirectoryEdit1"));
    component(&window, QStringLiteral("N1"), QStringLiteral("-"));
    component(&window, QStringLiteral("Button3"), QStringLiteral("Show Output Folder"));

    PropertyCaptions access;
    LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("German"), access);

    QCOMPARE(captionOf(&window, "Label4"), QStringLiteral("Umwandeln in:"));
    QCOMPARE(captionOf(&window, "Button6"), QStringLiteral("Videoliste leeren"));
    QCOMPARE(captionOf(&window, "Label1"), QStringLiteral("Video-Ausgabeordner:"));
    QCOMPARE(captionOf(&window, "Button1"), QStringLiteral("Stop Adding Files"));
    QCOMPARE(captionOf(&window, "Button3"), QStringLiteral("Show Output Folder"));
    QCOMPARE(captionOf(&window, "N1"), QStringLiteral("-"));
    QCOMPARE(captionOf(&window, "Label8"), QString());
    QVERIFY(!window.findChild<QObject *>("JvDirectoryEdit1")->property(captionProperty).isValid());
    QCOMPARE(window.property(captionProperty).toString(), QStringLiteral("Orvanta Free Video Converter"));
    // Label4, Button6 and Label1. The captions that stay were not written again with their old
    // text either.
    QCOMPARE(access.captionsSet, 3);
    QCOMPARE(logLines(), (QStringList{"Inf - Loading language: German", "Inf - Done."}));
}

void TestLanguages::loadLanguageWithoutLanguagesFolder()
{
    QObject window;
    component(&window, QStringLiteral("Label4"), QStringLiteral("Convert to:"));
    PropertyCaptions access;
    LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("English"), access);
    QCOMPARE(captionOf(&window, "Label4"), QStringLiteral("Convert to:"));
    QCOMPARE(access.captionsSet, 0);
    // Loading ends normally without a folder or file, with the same two lines as a successful
    // load.
    QCOMPARE(logLines(), (QStringList{"Inf - Loading language: English", "Inf - Done."}));
}

void TestLanguages::loadLanguageKeepsTextsTheFileDoesNotName()
{
    writeLanguage(QStringLiteral("German"), "[MainWindow]\nLabel4=Umwandeln in:\nButton6=Videoliste leeren\n");
    writeLanguage(QStringLiteral("English"), "[MainWindow]\nLabel4=Convert to:\n");
    QObject window;
    component(&window, QStringLiteral("Label4"), QStringLiteral("Convert to:"));
    component(&window, QStringLiteral("Button6"), QStringLiteral("Empty Video List"));
    PropertyCaptions access;

    LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("German"), access);
    LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("English"), access);
    QCOMPARE(captionOf(&window, "Label4"), QStringLiteral("Convert to:"));
    // Loading writes what the file names and does not first go back to English, so a text that the
    // second file lacks keeps the language before it.
    QCOMPARE(captionOf(&window, "Button6"), QStringLiteral("Videoliste leeren"));
}

void TestLanguages::loadLanguageStopsAtUnreadableFile_data()
{
    unreadableFileKinds();
}

void TestLanguages::loadLanguageStopsAtUnreadableFile()
{
    QVERIFY(makeUnreadableGermanFile());
    QObject window;
    component(&window, QStringLiteral("Label4"), QStringLiteral("Convert to:"));
    PropertyCaptions access;
    LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("German"), access);
    QCOMPARE(captionOf(&window, "Label4"), QStringLiteral("Convert to:"));
    // Unlike Translate, loading captions logs no error for such a file: it leaves the captions
    // alone and ends with its usual line.
    QCOMPARE(logLines(), (QStringList{"Inf - Loading language: German", "Inf - Done."}));
}

// A dialog opened over the main window is its child in the object tree, and its
// controls share names with the main window's; they belong to the dialog.
void TestLanguages::languageReachesOnlyWhatTheWindowOwns()
{
    writeLanguage(QStringLiteral("German"), "[MainWindow]\nLabel1=Ausgabeordner:\nadd_video=Video\n"
                                            "[Messages]\nConvert all files=Alle umwandeln\n");
    SetCurrentLanguage(QStringLiteral("German"));
    QObject mainWindow;
    QObject *panel = component(&mainWindow, QStringLiteral("Panel2"));
    component(panel, QStringLiteral("Label1"), QStringLiteral("Video Output Folder:"));
    component(&mainWindow, QStringLiteral("add_video"), QStringLiteral("Add Video"));
    // Both objects below it carry names that the main window's texts would reach. The window mark
    // is what shuts them out.
    QObject *dialog = component(&mainWindow, QStringLiteral("settings_form"));
    dialog->setProperty(windowProperty, true);
    QObject *dialogLabel = component(dialog, QStringLiteral("Label1"), QStringLiteral("Number of videos:"));
    QObject *dialogButton = component(dialog, QStringLiteral("convert_button"), QStringLiteral("x"));
    PropertyCaptions access;

    LoadLanguage(&mainWindow, QStringLiteral("MainWindow"), QStringLiteral("German"), access);
    ApplyInterfaceTexts(&mainWindow, access);

    // Asked from the panel, because the main window's tree holds two objects named Label1.
    QCOMPARE(captionOf(panel, "Label1"), QStringLiteral("Ausgabeordner:"));
    QCOMPARE(captionOf(&mainWindow, "add_video"), QStringLiteral("Video"));
    QCOMPARE(dialogLabel->property(captionProperty).toString(), QStringLiteral("Number of videos:"));
    // convert_button gets the hint for Convert all files in a main window, as applyInterfaceTexts
    // shows. In the dialog it must get none.
    QVERIFY(!dialogButton->property(hintProperty).isValid());
}

void TestLanguages::applyInterfaceTexts()
{
    // Covers the forms an entry can take: plain, in quotation marks, empty, and absent, as
    // Duration: is here.
    writeLanguage(QStringLiteral("German"),
                  "[MainWindow]\nadd_video=Video hinzuf\xc3\xbcgen\n"
                  "[Messages]\n"
                  "Convert file=Datei umwandeln\n"
                  "Ready in:=\"Fertig in:\"\n"
                  "Format:=\n"
                  "Getting file details...=Dateiinformationen werden gelesen...\n"
                  "Convert all files=Alle Dateien umwandeln\n"
                  "Choose the path for saving converted videos:=Zielordner w\xc3\xa4hlen:\n");
    QObject window;
    component(&window, QStringLiteral("add_video"), QStringLiteral("Add Video"));
    QObject *convertButton = component(&window, QStringLiteral("convert_button"), QStringLiteral("Convert Videos"));
    QObject *button1 = component(&window, QStringLiteral("Button1"), QStringLiteral("Stop Adding Files"));
    PropertyCaptions access;

    SetCurrentLanguage(QStringLiteral("German"));
    // Called before ApplyInterfaceTexts, so the captions are in the new language when the hints
    // are set. The hint expected for add_video is the text of its caption entry, not one of the
    // messages.
    LoadLanguage(&window, QStringLiteral("MainWindow"), CurrentLanguage(), access);
    ApplyInterfaceTexts(&window, access);

    // A reference and not a copy, so the same variable shows the English texts after the second
    // ApplyInterfaceTexts below.
    const InterfaceTexts &texts = CurrentInterfaceTexts();
    QCOMPARE(texts.convertFile, QStringLiteral("Datei umwandeln"));
    // The quotation marks around the value in the file are not part of the text.
    QCOMPARE(texts.readyIn, QStringLiteral("Fertig in:"));
    // The empty entry is taken as it stands; the missing Duration: below falls back to English.
    QCOMPARE(texts.format, QString());
    QCOMPARE(texts.gettingFileDetails, QStringLiteral("Dateiinformationen werden gelesen..."));
    QCOMPARE(texts.duration, QStringLiteral("Duration:"));
    QCOMPARE(texts.folderPrompt, QStringLiteral(u"Zielordner wählen:"));
    QCOMPARE(window.findChild<QObject *>("add_video")->property(hintProperty).toString(),
             QStringLiteral(u"Video hinzufügen"));
    QCOMPARE(convertButton->property(hintProperty).toString(), QStringLiteral("Alle Dateien umwandeln"));
    QCOMPARE(button1->property(hintProperty).toString(), QStringLiteral("Stop videos load"));

    // A language without a file brings every held text back to English.
    SetCurrentLanguage(QStringLiteral("Ptlng"));
    ApplyInterfaceTexts(&window, access);
    const InterfaceTexts english = InterfaceTexts::english();
    QCOMPARE(texts.convertFile, english.convertFile);
    QCOMPARE(texts.readyIn, QStringLiteral("Ready in:"));
    // Empty in German, so this shows that an emptied text comes back too and not just a translated
    // one.
    QCOMPARE(texts.format, QStringLiteral("Format:"));
    QCOMPARE(texts.folderPrompt, QStringLiteral("Choose the path for saving converted videos:"));
    QCOMPARE(convertButton->property(hintProperty).toString(), QStringLiteral("Convert all files"));
}

void TestLanguages::languageChangeShowsItsTextsAtOnce()
{
    writeLanguage(QStringLiteral("German"), "[MainWindow]\nLabel4=Umwandeln in:\n"
                                            "[Messages]\nConverting file...=Datei wird umgewandelt...\n");
    writeLanguage(QStringLiteral("French"), "[MainWindow]\nLabel4=Convertir en :\n"
                                            "[Messages]\nConverting file...=Conversion du fichier...\n");
    const QString converting = QStringLiteral("Converting file...");
    QObject window;
    component(&window, QStringLiteral("Label4"), QStringLiteral("Convert to:"));
    PropertyCaptions access;

    SetCurrentLanguage(QStringLiteral("German"));
    LoadLanguage(&window, QStringLiteral("MainWindow"), CurrentLanguage(), access);
    // Asked once in German first, so that an answer remembered from then would show after the
    // switch.
    QCOMPARE(Translate(converting), QStringLiteral("Datei wird umgewandelt..."));

    // As a choice in the settings window makes it.
    SetCurrentLanguage(QStringLiteral("French"));
    // The switch alone is enough for messages. Captions stay German until the window is loaded
    // again in the next line.
    QCOMPARE(Translate(converting), QStringLiteral("Conversion du fichier..."));
    LoadLanguage(&window, QStringLiteral("MainWindow"), CurrentLanguage(), access);
    QCOMPARE(captionOf(&window, "Label4"), QStringLiteral("Convertir en :"));

    // A window loaded in another language than the current one (the settings window
    // shows the one its list has selected) leaves the messages in the current one.
    LoadLanguage(&window, QStringLiteral("MainWindow"), QStringLiteral("German"), access);
    QCOMPARE(captionOf(&window, "Label4"), QStringLiteral("Umwandeln in:"));
    QCOMPARE(Translate(converting), QStringLiteral("Conversion du fichier..."));
}

void TestLanguages::editedFileShowsOnlyAfterReload_data()
{
    QTest::addColumn<QByteArray>("before");       // empty: no file
    QTest::addColumn<QByteArray>("after");        // empty: the file is removed
    QTest::addColumn<QStringList>("textsBefore"); // converting, stopped, Label4
    QTest::addColumn<QStringList>("textsAfter");

    const QByteArray first = "[MainWindow]\nLabel4=Umwandeln in:\n[Messages]\n"
                             "Converting file...=Datei wird umgewandelt...\nConversion stopped.=Angehalten.\n";
    const QByteArray second = "[MainWindow]\nLabel4=Ziel:\n[Messages]\n"
                              "Converting file...=Umwandlung...\nConversion stopped.=Gestoppt.\n";
    // Same order as the list that the test's shown lambda builds: two messages, then the caption.
    const QStringList firstTexts{"Datei wird umgewandelt...", "Angehalten.", "Umwandeln in:"};
    const QStringList secondTexts{"Umwandlung...", "Gestoppt.", "Ziel:"};
    const QStringList english{"Converting file...", "Conversion stopped.", "Convert to:"};
    QTest::newRow("rewritten") << first << second << firstTexts << secondTexts;
    // A missing file leaves captions as they were, so the caption stays German.
    QTest::newRow("removed") << first << QByteArray() << firstTexts
                             << QStringList{"Converting file...", "Conversion stopped.", "Umwandeln in:"};
    // The absence of the file is remembered as well: until the reload, the texts stay English
    // although the file is already there.
    QTest::newRow("created") << QByteArray() << second << english << secondTexts;
}

// Lookups answer from the file as it was read, even for a text not asked for
// before the edit, until the language is reloaded.
void TestLanguages::editedFileShowsOnlyAfterReload()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, textsBefore);
    QFETCH(QStringList, textsAfter);

    if (!before.isEmpty())
        writeLanguage(QStringLiteral("German"), before);
    SetCurrentLanguage(QStringLiteral("German"));
    QObject window;
    component(&window, QStringLiteral("Label4"), QStringLiteral("Convert to:"));
    PropertyCaptions access;
    // Loads the window again each time, so the caption in the list is what loading gives now and
    // not what an earlier load left behind.
    const auto shown = [&] {
        LoadLanguage(&window, QStringLiteral("MainWindow"), CurrentLanguage(), access);
        return QStringList{Translate(QStringLiteral("Converting file...")),
                           Translate(QStringLiteral("Conversion stopped.")), captionOf(&window, "Label4")};
    };
    // Just this one text is asked for before the edit. "Conversion stopped." is first looked up
    // after it and must still come from the old contents.
    QCOMPARE(Translate(QStringLiteral("Converting file...")), textsBefore.first());

    if (after.isEmpty())
        QVERIFY(QFile::remove(LanguageFilePath(QStringLiteral("German"))));
    else
        writeLanguage(QStringLiteral("German"), after);
    // Loading the window does not read the file again by itself, so after the edit the old texts
    // must still appear here.
    QCOMPARE(shown(), textsBefore);

    ReloadLanguage();
    QCOMPARE(shown(), textsAfter);
}

// The main window's general reader pointed at another file changes no language text,
// and the language lookups leave it where it was pointed.
void TestLanguages::sharedReaderLeavesLanguageAlone()
{
    writeLanguage(QStringLiteral("German"), "[MainWindow]\nLabel4=Umwandeln in:\n"
                                            "[Messages]\nConverting file...=Datei wird umgewandelt...\n");
    const QString other = QDir(m_programFolder->path()).filePath(QStringLiteral("other.ini"));
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("[MainWindow]\nLabel4=other\n[Messages]\nConverting file...=other\n");
    // Closed by hand because the object lives on to the end of the test, and its text must be on
    // disk before the reader opens the file.
    otherFile.close();
    SetCurrentLanguage(QStringLiteral("German"));
    QObject window;
    component(&window, QStringLiteral("Label4"), QStringLiteral("Convert to:"));

    TLumatel_IniCtrl &shared = LangIni();
    shared.SetIniFile(other);
    // Makes sure the shared reader really answers from the other file. Otherwise the checks below
    // would prove nothing.
    QCOMPARE(shared.ReadValue(QStringLiteral("Messages"), QStringLiteral("Converting file..."), QString()),
             QStringLiteral("other"));
    LoadLanguage(&window, QStringLiteral("MainWindow"), CurrentLanguage(), PropertyCaptions());
    QCOMPARE(Translate(QStringLiteral("Converting file...")), QStringLiteral("Datei wird umgewandelt..."));
    QCOMPARE(captionOf(&window, "Label4"), QStringLiteral("Umwandeln in:"));
    QCOMPARE(shared.IniFile(), other);
    // Put back by hand, since cleanup() expects the shared reader to point at .INI again.
    shared.SetIniFile(QStringLiteral(".INI"));
}

void TestLanguages::shippedFile_data()
{
    QTest::addColumn<QString>("name");
    const QDir folder(shippedLanguagesFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    // These five must exist. Another .lng file in the folder gets a row of its own without being
    // named here.
    for (const QString expected : {"Dutch.lng", "English.lng", "French.lng", "German.lng", "Spanish.lng"})
        QVERIFY2(files.contains(expected), qPrintable(expected + QStringLiteral(" is not shipped")));
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
}

void TestLanguages::shippedFile()
{
    QFETCH(QString, name);
    const QDir shipped(shippedLanguagesFolder());
    TLumatel_IniCtrl english;
    TLumatel_IniCtrl language;
    pointAt(english, shipped.filePath(QStringLiteral("English.lng")));
    pointAt(language, shipped.filePath(name + QStringLiteral(".lng")));
    // Checked first, so that a wrong path fails here with a clear cause and not in the comparisons
    // that follow.
    QVERIFY(QFileInfo::exists(english.IniFile()) && QFileInfo::exists(language.IniFile()));
    QVERIFY2(isUtf8(language.IniFile()), "language files are UTF-8");
    QCOMPARE(english.ReadSections(), shippedSections);
    QCOMPARE(language.ReadSections(), shippedSections);

    for (const QString &section : shippedSections) {
        QStringList expectedKeys = english.ReadSection(section);
        QStringList keys = language.ReadSection(section);
        // Sorted on both sides: a translation may keep its entries in another order, but it may
        // neither lack a key nor have one too many.
        expectedKeys.sort();
        keys.sort();
        QCOMPARE(keys, expectedKeys);
        // An empty value would do harm in either place: an empty message is shown as nothing, and
        // an empty caption leaves the control in its former language.
        for (const QString &key : keys)
            QVERIFY2(!language.ReadValue(section, key, QString()).isEmpty(),
                     qPrintable(section + QLatin1Char('/') + key));
    }

    // The build puts the same file beside the program.
    QFile source(shipped.filePath(name + QStringLiteral(".lng")));
    QFile copy(QStringLiteral(PROGRAM_DIR "/Languages/") + name + QStringLiteral(".lng"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY2(copy.open(QIODevice::ReadOnly), "not copied beside the program");
    // Compared with QVERIFY and not QCOMPARE, so a failure does not print pieces of both files.
    QVERIFY(source.readAll() == copy.readAll());

    // Loaded for real, it gives every window caption that it names.
    QVERIFY(QDir(m_programFolder->path()).mkpath(QStringLiteral("Languages")));
    QVERIFY(QFile::copy(source.fileName(), LanguageFilePath(name)));
    // The Messages section is left out because its keys are texts and not names of controls.
    for (const QString &section : {QStringLiteral("MainWindow"), QStringLiteral("SettingsWindow")}) {
        QObject window;
        const QStringList keys = english.ReadSection(section);
        // Builds a window with one control for each key, captioned in English, so a caption that
        // the load misses stays English and is noticed in the other languages.
        for (const QString &key : keys)
            component(&window, key, english.ReadValue(section, key, QString()));
        LoadLanguage(&window, section, name, PropertyCaptions());
        for (const QString &key : keys)
            QCOMPARE(captionOf(&window, key), language.ReadValue(section, key, QString()));
    }
}

void TestLanguages::englishFileHoldsEveryTextTheCodeAsksFor()
{
    TLumatel_IniCtrl english;
    pointAt(english, QDir(shippedLanguagesFolder()).filePath(QStringLiteral("English.lng")));
    QVERIFY(QFileInfo::exists(english.IniFile()));
    const QString messagesSection = QStringLiteral("Messages");
    const QStringList messages = english.ReadSection(messagesSection);
    // In the English file each message stands for itself. If a value differed from its key,
    // English would read differently with the file than without it.
    for (const QString &key : messages)
        QCOMPARE(english.ReadValue(messagesSection, key, QString()), key);

    // Gathered from the constants and lists that the code itself uses, so a text added there
    // without an entry in the file fails here. A new source of texts has to be added to this list
    // by hand.
    QStringList asked = InterfaceTexts::englishKeys();
    asked << StatusText::GettingDetails << StatusText::Waiting << StatusText::Converting << StatusText::ReadyIn
          << StatusText::Stopped << StatusText::Failed << StatusText::ReadyToPlay << StatusText::Unreadable
          << ReasonText::NoProfile << ReasonText::CannotStart << ReasonText::ExitCode << ReasonText::NoOutput
          << ReasonText::SourceChanged << ReasonText::NameTaken << ReasonText::NameNotTaken
          << ReasonText::ShorterThanSource
          << QStringLiteral("There is no video to convert. Please add a video by pressing the \"Add Video\" button.")
          << ChooserStates::englishTexts();
    // The comparison is exact in letter case, stricter than the lookup itself, so the file keeps
    // the spelling used in the code.
    for (const QString &text : asked)
        QVERIFY2(messages.contains(text), qPrintable(text));
}

// Runs on a core application without a display, which is enough because the windows here are plain
// objects.
QTEST_GUILESS_MAIN(TestLanguages)
#include "tst_languages.moc"

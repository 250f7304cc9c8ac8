/*
 * Checks that captions and hints can be read and written through WidgetCaptionAccess, first on one
 * object at a time, then on a whole window translated from a language file. The single-object
 * cases come from a table of factories. The window case writes a small German file under a
 * temporary program folder, runs LoadLanguage and then ApplyInterfaceTexts, and compares what
 * changed with what had to stay. Language and program folder are set outside the window object, so
 * that case resets both as its last step.
 */
#include "i18n/interfacetexts.h"
#include "i18n/language.h"
#include "i18n/loadlanguage.h"
#include "shell/programfolder.h"
#include "ui/windows/widgetcaptionaccess.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using WidgetFactory = std::function<QObject *()>;
// QTest columns and QFETCH carry values as meta types, so the alias must be declared before the
// data function uses it.
Q_DECLARE_METATYPE(WidgetFactory)

class TestWidgetCaptionAccess : public QObject
{
    Q_OBJECT

private slots:
    void captions_data();
    void captions();
    void separatorIsSkipped();
    void loadLanguageOnWindow();
};

// Rows hold factories instead of widgets, so a component is built only when its own row runs and
// no row sees another's changes.
void TestWidgetCaptionAccess::captions_data()
{
    QTest::addColumn<WidgetFactory>("make");
    QTest::addColumn<bool>("hasCaption");

    QTest::newRow("label") << WidgetFactory([]() -> QObject * { return new QLabel("Convert to:"); }) << true;
    QTest::newRow("button") << WidgetFactory([]() -> QObject * { return new QPushButton("Help"); }) << true;
    QTest::newRow("check box") << WidgetFactory([]() -> QObject * { return new QCheckBox("On"); }) << true;
    QTest::newRow("group box") << WidgetFactory([]() -> QObject * { return new QGroupBox("Skin"); }) << true;
    QTest::newRow("menu") << WidgetFactory([]() -> QObject * { return new QMenu("Add files"); }) << true;
    QTest::newRow("action") << WidgetFactory([]() -> QObject * { return new QAction("Exit"); }) << true;
    // This text is the user's content, not a caption, so a translation must not treat it as one.
    QTest::newRow("line edit") << WidgetFactory([]() -> QObject * { return new QLineEdit("/home/me"); })
                               << false;
    QTest::newRow("combo box") << WidgetFactory([]() -> QObject * { return new QComboBox; }) << false;
}

void TestWidgetCaptionAccess::captions()
{
    QFETCH(WidgetFactory, make);
    QFETCH(bool, hasCaption);

    // The component has no parent; the pointer deletes it even when a failed check returns early.
    std::unique_ptr<QObject> component(make());
    WidgetCaptionAccess access;

    const std::optional<QString> before = access.caption(component.get());
    QCOMPARE(before.has_value(), hasCaption);
    access.setCaption(component.get(), QStringLiteral("Neu"));
    // A label goes from "Convert to:" to "Neu"; a line edit gives an empty optional both before
    // and after.
    QCOMPARE(access.caption(component.get()), hasCaption ? std::optional<QString>(QStringLiteral("Neu")) : before);

    access.setHint(component.get(), QStringLiteral("Tipp"));
    // QAction is no QWidget, so the cast gives null for it and its tool tip is read separately.
    if (auto *widget = qobject_cast<QWidget *>(component.get()))
        QCOMPARE(widget->toolTip(), QStringLiteral("Tipp"));
    else
        QCOMPARE(qobject_cast<QAction *>(component.get())->toolTip(), QStringLiteral("Tipp"));
}

void TestWidgetCaptionAccess::separatorIsSkipped()
{
    QMenu menu;
    QAction *separator = menu.addSeparator();
    // The separator's own text is empty, yet its caption reads as "-".
    QCOMPARE(WidgetCaptionAccess().caption(separator), std::optional<QString>(QStringLiteral("-")));
}

void TestWidgetCaptionAccess::loadLanguageOnWindow()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SetProgramFolder(folder.path());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Languages")));
    // Opening for writing creates the file but not its directory, hence mkpath first.
    QFile file(LanguageFilePath(QStringLiteral("German")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Keys in the first section match object names set below, while [Messages] is keyed by the
    // English text. JvDirectoryEdit1 and Exit1 are entries that must leave their targets
    // unchanged. The escapes are the UTF-8 bytes of ü.
    file.write("[MainWindow]\n"
               "add_video=Video hinzuf\xc3\xbcgen\n"
               "Label4=Umwandeln in:\n"
               "JvDirectoryEdit1=/tmp/elsewhere\n"
               "AddFolder1=Dateien aus Ordner hinzuf\xc3\xbcgen...\n"
               "Video1=Videodateien\n"
               "Exit1=Beenden\n"
               "[Messages]\nConvert all files=Alle Dateien umwandeln\n");
    // Closing flushes the buffered text before LoadLanguage reads it.
    file.close();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvanta Free Video Converter"));
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    auto *addVideo = new QPushButton(QStringLiteral("Add Video"), central);
    addVideo->setObjectName(QStringLiteral("add_video"));
    auto *label4 = new QLabel(QStringLiteral("Convert to:"), central);
    label4->setObjectName(QStringLiteral("Label4"));
    auto *folderEdit = new QLineEdit(QStringLiteral("/home/me/Converted Videos"), central);
    folderEdit->setObjectName(QStringLiteral("JvDirectoryEdit1"));
    auto *convertButton = new QPushButton(QStringLiteral("Convert Videos"), central);
    convertButton->setObjectName(QStringLiteral("convert_button"));
    auto *popup = new QMenu(&window);
    popup->setObjectName(QStringLiteral("PopupMenu3"));
    auto *addFolder = popup->addMenu(QStringLiteral("   Add files from folder..."));
    // The name sits on the submenu, not on its menuAction; both are checked later.
    addFolder->setObjectName(QStringLiteral("AddFolder1"));
    QAction *video = addFolder->addAction(QStringLiteral("Video files"));
    video->setObjectName(QStringLiteral("Video1"));
    QAction *separator = popup->addSeparator();
    separator->setObjectName(QStringLiteral("Exit1"));

    WidgetCaptionAccess access;
    // Must come before LoadLanguage, which is passed CurrentLanguage().
    SetCurrentLanguage(QStringLiteral("German"));
    LoadLanguage(&window, QStringLiteral("MainWindow"), CurrentLanguage(), access);
    ApplyInterfaceTexts(&window, access);

    QCOMPARE(addVideo->text(), QStringLiteral(u"Video hinzufügen"));
    QCOMPARE(addVideo->toolTip(), QStringLiteral(u"Video hinzufügen"));
    // This button has no key of its own; its hint comes from the "Convert all files" message.
    QCOMPARE(convertButton->toolTip(), QStringLiteral("Alle Dateien umwandeln"));
    QCOMPARE(label4->text(), QStringLiteral("Umwandeln in:"));
    QCOMPARE(addFolder->title(), QStringLiteral(u"Dateien aus Ordner hinzufügen..."));
    QCOMPARE(addFolder->menuAction()->text(), QStringLiteral(u"Dateien aus Ordner hinzufügen..."));
    QCOMPARE(video->text(), QStringLiteral("Videodateien"));
    QVERIFY(separator->isSeparator());
    QCOMPARE(separator->text(), QString());
    // The path survives although the file offers another for this name.
    QCOMPARE(folderEdit->text(), QStringLiteral("/home/me/Converted Videos"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvanta Free Video Converter"));

    SetCurrentLanguage(QStringLiteral("English"));
    ApplyInterfaceTexts(nullptr, access);
    SetProgramFolder(QString());
}

QTEST_MAIN(TestWidgetCaptionAccess)
#include "tst_ui_widgetcaptionaccess.moc"

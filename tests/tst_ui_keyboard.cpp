/*
 * Sends key presses to the main window that a ControllerFixture builds and checks what follows in
 * the slide list, the row states, the recorded web pages and an opened menu. Each test makes its
 * own fixture, stops if it is not ready, and activates the form before it presses a key. The hint
 * test presses nothing: it writes a language to the settings, shows the form and compares
 * tooltips. A leftover-process check runs before and after each test row.
 */
#include "shell/buildsettings.h"
#include "shell/configkeys.h"
#include "support/controllerfixture.h"
#include "support/failonprocessleftrunning.h"
#include "ui/slides/slidegridview.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

namespace {

// The caller has to check the result: shortcuts are matched only in the active window, so keys
// sent after a failed activation would seem to have no effect.
bool activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The name must belong to an existing child of the window, as the result of the search is used at
// once.
QString hintOf(QWidget &window, const char *name)
{
    return window.findChild<QWidget *>(QLatin1String(name))->toolTip();
}

} // namespace

// The keys of the main window: the commands' shortcuts, Delete on a slide, and
// the shortcuts shown in the buttons' hints.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void addFolderKeysOpenTheFolderMenu();
    void deleteRemovesTheSelectedSlide();
    void hintsShowTheKeysInEveryLanguage_data();
    void hintsShowTheKeysInEveryLanguage();
};

void TestKeyboard::init()
{
    FailOnProcessLeftRunning();
}

void TestKeyboard::cleanup()
{
    FailOnProcessLeftRunning();
}

void TestKeyboard::shortcutsRunTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("effect");

    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << Qt::KeyboardModifiers(Qt::ControlModifier) << "added";
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "queued";
    // The number pad's Enter is a key code of its own, Key_Enter, and carries the keypad modifier,
    // so a shortcut on Ctrl+Return alone does not cover it.
    QTest::newRow("Ctrl+Enter of the number pad")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << "queued";
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << "help";
    // The bare keys must do nothing, which shows that the shortcuts need Ctrl.
    QTest::newRow("O alone") << int(Qt::Key_O) << Qt::KeyboardModifiers() << "nothing";
    QTest::newRow("Return alone") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "nothing";
}

void TestKeyboard::shortcutsRunTheirCommands()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, effect);

    ControllerFixture f;
    QVERIFY(f.ready);
    const QString first = f.makeFile(QStringLiteral("a.mp4"));
    const QString second = f.makeFile(QStringLiteral("b.mp4"));
    f.controller->AddVideoFile(first);
    // Row 0 has to be Ready before the key is pressed, because "queued" is later recognised by its
    // having left that state.
    QTRY_COMPARE(f.controller->engine().rows().stateAt(0), RowState::Ready);
    // Stands in for the file dialog, so Ctrl+O adds b.mp4 without waiting for a user.
    f.controller->setFileChooser([second] { return QStringList{second}; });
    TVConverter_Main_Form &form = f.controller->form();
    QVERIFY(activate(form));

    QTest::keyClick(&form, Qt::Key(key), modifiers);

    // All three effects are compared in each row. For "queued", the list must still be a.mp4
    // alone, row 0 must have left Ready, and no page may have been opened.
    QCOMPARE(f.slideNames(), (effect == "added" ? QStringList{"a.mp4", "b.mp4"} : QStringList{"a.mp4"}));
    QCOMPARE((f.controller->engine().rows().stateAt(0) != RowState::Ready), effect == "queued");
    QCOMPARE(f.desktop.opened.size(), effect == "help" ? 1 : 0);
    if (effect == "help")
        QVERIFY(f.desktop.opened.first().startsWith(ProductWebPageAddress));
}

void TestKeyboard::addFolderKeysOpenTheFolderMenu()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    TVConverter_Main_Form &form = f.controller->form();
    QVERIFY(activate(form));
    auto *menu = form.findChild<QMenu *>(QStringLiteral("AddFolder1Menu"));

    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    // Enter takes the video folder; the arrow keys reach the audio one.
    QCOMPARE(menu->activeAction(), form.findChild<QAction *>(QStringLiteral("Video1")));
    menu->close();
}

void TestKeyboard::deleteRemovesTheSelectedSlide()
{
    ControllerFixture f;
    QVERIFY(f.ready);
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
        f.controller->AddVideoFile(f.makeFile(QLatin1String(name)));
    SlideGridView *view = f.controller->form().grid();
    QVERIFY(activate(f.controller->form()));
    view->setFocus();

    // Keys that are not a plain Delete leave the list alone.
    view->selectRow(1);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(f.slideNames(), (QStringList{"a.mp4", "b.mp4", "c.mp4"}));

    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(f.slideNames(), (QStringList{"a.mp4", "c.mp4"}));
    // The slide that took its place is selected, so Delete goes on.
    QCOMPARE(view->selectedRow(), 1);
    // Row 1 now holds c.mp4, the last slide. Once it goes there is no row 1 left, so the selection
    // moves up to row 0.
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(f.slideNames(), QStringList{"a.mp4"});
    QCOMPARE(view->selectedRow(), 0);
    // The entries stay in the list of videos, as after a click on the delete icon.
    QCOMPARE(f.controller->engine().videos().size(), 3);

    // With nothing selected, Delete must not fall back to the remaining slide.
    view->clearSelection();
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(f.slideNames(), QStringList{"a.mp4"});
}

void TestKeyboard::hintsShowTheKeysInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("addHint");
    QTest::addColumn<QString>("convertHint");
    QTest::addColumn<QString>("helpHint");

    QTest::newRow("English") << "English"
                             << "Add Video (Ctrl+O)"
                             << "Convert all files (Ctrl+Return)"
                             << "Help (F1)";
    QTest::newRow("German") << "German"
                            << "Hinzufügen (Strg+O)"
                            << "Alle Dateien umwandeln (Strg+Return)"
                            << "Hilfe (F1)";
}

void TestKeyboard::hintsShowTheKeysInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, addHint);
    QFETCH(QString, convertHint);
    QFETCH(QString, helpHint);

    ControllerFixture f;
    QVERIFY(f.ready);
    // The language files and the setting must be in place before FormShow, since the hints are
    // compared right after it.
    QVERIFY(f.dir.copyLanguages());
    QVERIFY(f.inifile->WriteString(ConfigKeys::Language, language));
    TVConverter_Main_Form &form = f.controller->form();
    // Shown twice: the keys are added once, whatever the number of language loads.
    f.controller->FormShow();
    f.controller->FormShow();
    // The whole text is compared, so a key appended twice, as in "(Ctrl+O) (Ctrl+O)", would fail.
    QCOMPARE(hintOf(form, "add_video"), addHint);
    QCOMPARE(hintOf(form, "convert_button"), convertHint);
    QCOMPARE(hintOf(form, "JvSpeedButton2"), helpHint);
}

QTEST_MAIN(TestKeyboard)
#include "tst_ui_keyboard.moc"

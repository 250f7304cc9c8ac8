/*
 * Checks the skins by applying them to the running application and looking at real windows: the
 * sheets must be complete and distinct, keep the buttons of file dialogs at their size, leave
 * labels readable and show the focus. A skin is a style sheet set on qApp, state shared by all the
 * tests, so those that open windows apply the skin they need first. Most tables are built from
 * SkinLibrary::names(), which brings a newly added skin under the same checks.
 */
#include "ui/skins/skinlibrary.h"
#include "ui/windows/tsettings_form.h"
#include "ui/windows/tvconverter_main_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

class TestSkinLibrary : public QObject
{
    Q_OBJECT

private slots:
    void positions_data();
    void positions();
    void everySkinIsComplete_data();
    void everySkinIsComplete();
    void skinsDiffer();
    void noSkinKeepsPlatformStyle();
    void unknownPositionKeepsLookInUse();
    void fileDialogsKeepTheirToolButtons_data();
    void fileDialogsKeepTheirToolButtons();
    void noSkinFollowsADarkPalette();
    void focusIsVisibleInEverySkin_data();
    void focusIsVisibleInEverySkin();
};

void TestSkinLibrary::positions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << -1 << "No Skin";
    QTest::newRow("first") << 0 << "Aqua";
    // The cast gives the value the type of its column, int.
    QTest::newRow("default") << int(SkinLibrary::DefaultPosition) << "Vista XP";
    QTest::newRow("last") << 6 << "Light Silver";
    // Positions run from -1 to 6. The numbers on either side, 7 and -2, have an empty name.
    QTest::newRow("past the last") << 7 << "";
    QTest::newRow("below none") << -2 << "";
}

void TestSkinLibrary::positions()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QCOMPARE(SkinLibrary::nameAtPosition(position), name);
    // The way back is checked for real names only, since two positions in the table share the
    // empty one.
    if (!name.isEmpty())
        QCOMPARE(SkinLibrary::positionOf(name), position);
}

void TestSkinLibrary::everySkinIsComplete_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : SkinLibrary::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSkinLibrary::everySkinIsComplete()
{
    QFETCH(QString, name);
    const QString sheet = SkinLibrary::styleSheetFor(name);
    QVERIFY(!sheet.isEmpty());
    // A colour left out of a skin's table would reach Qt as a broken rule.
    QVERIFY2(!sheet.contains(QLatin1String("{{")), qPrintable(name));
    // Even "No Skin" has a tooltip rule, so its sheet is not empty either.
    QVERIFY(sheet.contains(QLatin1String("QToolTip")));

    // Qt reports a sheet it cannot parse as a warning while polishing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)stylesheet")));
    // Applied after the warning trap is set, so that a complaint about the sheet fails the test
    // from here on.
    QVERIFY(SkinLibrary::apply(name));
    QCOMPARE(qApp->styleSheet(), sheet);
    // A sheet is worked out when widgets are polished, so the window holds one of several kinds
    // that skins style. The central widget owns them through its layout and the window owns it, so
    // nothing needs deleting.
    QMainWindow window;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *combo = new QComboBox;
    combo->addItems({"one", "two"});
    layout->addWidget(new QPushButton(QStringLiteral("Convert Videos")));
    layout->addWidget(new QToolButton);
    layout->addWidget(combo);
    layout->addWidget(new QProgressBar);
    window.setCentralWidget(central);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Tsettings_form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Drawing both windows makes Qt use the rules for painting too. The pictures are dropped, as
    // only warnings matter here.
    form.grab();
    window.grab();
}

void TestSkinLibrary::skinsDiffer()
{
    QSet<QString> sheets;
    for (const QString &name : SkinLibrary::names())
        sheets.insert(SkinLibrary::styleSheetFor(name));
    // Equal sheets fall together in the set, so two skins with the same look make it smaller than
    // the list of names.
    QCOMPARE(sheets.size(), SkinLibrary::names().size());
}

void TestSkinLibrary::noSkinKeepsPlatformStyle()
{
    const QString sheet = SkinLibrary::styleSheetFor(QStringLiteral("No Skin"));
    QVERIFY(!sheet.contains(QLatin1String("QPushButton")));
    QVERIFY(!sheet.contains(QLatin1String("QMainWindow")));
}

void TestSkinLibrary::unknownPositionKeepsLookInUse()
{
    // Starts from a known look, so that a refused change can be told from one that happened.
    QVERIFY(SkinLibrary::applyPosition(0));
    const QString aqua = qApp->styleSheet();
    QVERIFY(!SkinLibrary::applyPosition(7));
    QVERIFY(!SkinLibrary::apply(QStringLiteral("Purple")));
    QCOMPARE(qApp->styleSheet(), aqua);
    QVERIFY(SkinLibrary::applyPosition(SkinLibrary::NoSkinPosition));
    QCOMPARE(qApp->styleSheet(), SkinLibrary::styleSheetFor(QStringLiteral("No Skin")));
}

namespace {
// The sizes of a file dialog's tool buttons (back, forward, up, new folder, list,
// details), opened over the main window as the program opens it.
QMap<QString, QSize> fileDialogToolButtons(QFileDialog::FileMode mode)
{
    TVConverter_Main_Form window;
    QFileDialog dialog(&window);
    // The platform's own dialog has no QToolButton children to find, so Qt's dialog is asked for.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(mode);
    dialog.show();
    // QVERIFY cannot be used in a function that returns a value. The empty map makes the caller's
    // check for "backButton" fail instead.
    if (!QTest::qWaitForWindowExposed(&dialog))
        return {};
    QMap<QString, QSize> sizes;
    // Buttons without a name would share one key in the map, and hidden ones have no size the user
    // sees.
    for (const QToolButton *button : dialog.findChildren<QToolButton *>())
        if (button->isVisible() && !button->objectName().isEmpty())
            sizes.insert(button->objectName(), button->size());
    return sizes;
}
} // namespace

void TestSkinLibrary::fileDialogsKeepTheirToolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    for (const QString &name : SkinLibrary::names()) {
        QTest::addRow("%s, file", qPrintable(name)) << name << int(QFileDialog::ExistingFile);
        QTest::addRow("%s, folder", qPrintable(name)) << name << int(QFileDialog::Directory);
    }
}

void TestSkinLibrary::fileDialogsKeepTheirToolButtons()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QVERIFY(SkinLibrary::apply(QStringLiteral("No Skin")));
    // The sizes under "No Skin" are the measure. Both maps hold names and sizes, so a button that
    // vanishes fails the comparison as well as one that shrinks.
    const QMap<QString, QSize> plain = fileDialogToolButtons(QFileDialog::FileMode(mode));
    // Without these two checks, a pair of empty maps would compare as equal.
    QVERIFY(plain.contains(QStringLiteral("backButton")));
    QVERIFY(plain.contains(QStringLiteral("newFolderButton")));

    QVERIFY(SkinLibrary::apply(name));
    QCOMPARE(fileDialogToolButtons(QFileDialog::FileMode(mode)), plain);
}

namespace {
// The relative luminance of WCAG: each channel is made linear, then weighted by how bright the eye
// finds it. The weights add up to 1, so white gives 1 and black 0.
double luminance(const QColor &colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The order of the colours does not matter. Equal colours give 1, black and white 1.05 / 0.05 =
// 21.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// "No Skin" follows the system's palette, a dark one too: the main window's rule
// for its list captions once reached the bottom panel and the settings window,
// whose labels reuse those names, and drew them dark on dark.
void TestSkinLibrary::noSkinFollowsADarkPalette()
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    // Set before the windows are made. The two greys chosen give a contrast of about 12.4, while
    // black on the same background would give about 1.35.
    QApplication::setPalette(dark);
    QVERIFY(SkinLibrary::applyPosition(SkinLibrary::NoSkinPosition));
    TVConverter_Main_Form form;
    form.show();
    Tsettings_form settings(&form);
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    QStringList low;
    // Gathers the labels that are too faint instead of stopping at the first, so that one run
    // names them all.
    const auto check = [&low](QWidget *root, const QStringList &names) {
        for (const QString &name : names) {
            auto *label = root->findChild<QLabel *>(name);
            QVERIFY2(label, qPrintable(name));
            const double ratio = contrast(label->palette().color(label->foregroundRole()),
                                          root->palette().color(QPalette::Window));
            // 4.5 is the least contrast WCAG level AA allows for text of normal size.
            if (ratio < 4.5)
                low << root->objectName() + QLatin1Char('/') + name + QStringLiteral(": ") + QString::number(ratio);
        }
    };
    check(&settings, {QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label3")});
    // Both windows have a Label1 and a Label2, so the search starts at the panel and not at the
    // main window, which is also the parent of the settings window.
    check(form.findChild<QWidget *>(QStringLiteral("settings_panel")),
          {QStringLiteral("Label6"), QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label5")});
    // Put back before the final check, because a failing QVERIFY2 returns at once and would leave
    // the dark palette to later tests.
    QApplication::setPalette(before);
    QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral(", "))));
}

void TestSkinLibrary::focusIsVisibleInEverySkin_data()
{
    QTest::addColumn<QString>("skin");
    for (const QString &name : SkinLibrary::names())
        QTest::newRow(qPrintable(name)) << name;
}

// A keyboard user must see where the focus is: on every control Tab reaches, in
// every skin, the focused control is drawn differently from the unfocused one.
void TestSkinLibrary::focusIsVisibleInEverySkin()
{
    QFETCH(QString, skin);
    QVERIFY(SkinLibrary::apply(skin));
    TVConverter_Main_Form form;
    form.show();
    form.activateWindow();
    // Qt gives keyboard focus only to widgets of the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *elsewhere = form.findChild<QWidget *>(QStringLiteral("JvDirectoryEdit1"));
    for (const char *name : {"JvSpeedButton1", "JvSpeedButton2", "add_video", "convert_button", "JvImage2",
                             "Button3", "Button6"}) {
        auto *control = form.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(control && control->isVisible(), name);
        // Focus is parked on another widget first, so the first picture shows the control without
        // it even if the window opened with the focus there.
        elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!control->hasFocus());
        const QImage unfocused = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        // As the Tab key leaves it: the platform's look draws its frame only then.
        form.setAttribute(Qt::WA_KeyboardFocusChange);
        const QImage focused = control->grab().toImage();
        // One differing pixel is enough, but it has to lie within the control, since grab draws
        // nothing around it.
        QVERIFY2(focused != unfocused, name);
    }
    SkinLibrary::applyPosition(0);
}

QTEST_MAIN(TestSkinLibrary)
#include "tst_ui_skinlibrary.moc"

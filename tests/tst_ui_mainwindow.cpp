/*
 * Drives the main form without its controller and checks names, layout, signals, counters, banner
 * and hints, plus the folder dialog on its own. Most tests build a WindowFixture, which joins the
 * form to a row model, a banner and a desktop that records opened pages. Input goes in through
 * form setters, model rows or simulated mouse and key events, and comes out as widget geometry,
 * texts or signals counted by QSignalSpy. Widgets are found by object name, so those names are
 * part of what the tests fix. Slots ending in _data supply the rows for the slot of the same name.
 */
#include "engine/entryrows.h"
#include "engine/videogridmodel.h"
#include "support/captionof.h"
#include "support/recordingdesktop.h"
#include "ui/slides/slidegridview.h"
#include "ui/widgets/blockprogressbar.h"
#include "ui/widgets/directoryedit.h"
#include "ui/widgets/flathint.h"
#include "ui/windows/browseforfolderdialog.h"
#include "ui/windows/promobanner.h"
#include "ui/windows/tvconverter_main_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

using Form = TVConverter_Main_Form;
using Signal = void (Form::*)();

// The order of the members matters: model is taken from rows, and banner needs both the
// settings_panel found in form and the desktop. Destruction runs the other way, so the banner goes
// before the form, and the form before the rows it displays.
struct WindowFixture
{
    EntryRows rows;
    VideoGridModel &model = rows.model();
    Form form;
    RecordingDesktop desktop;
    PromoBanner banner{form.findChild<QWidget *>(QStringLiteral("settings_panel")), desktop};

    WindowFixture()
    {
        form.setGridModel(&model);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    // Searches by object name and type together, so the result is null if the name exists but
    // belongs to another class.
    template <typename T = QWidget>
    T *child(const QString &name) const { return form.findChild<T *>(name); }

    // Geometry within the region (title strip, list area or bottom panel) that holds it.
    QRect geometryInRegion(const QString &name) const
    {
        // Climbs until the parent is the central widget. The named widget must therefore lie
        // inside the central widget, or the climb would run past the window.
        QWidget *w = child(name);
        QWidget *region = w;
        while (region->parentWidget() != form.centralWidget())
            region = region->parentWidget();
        return QRect(w->mapTo(region, QPoint(0, 0)), w->size());
    }

    // The same path is used for each entry, and the tests count on each one making a row of its
    // own. Marking it ready takes the entry's VideoID, not its row number.
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            rows.markReady(rows.addEntry(QStringLiteral("/nowhere/clip.mp4")).VideoID);
    }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void controlsCarryTheirNamesAndCaptions_data();
    void controlsCarryTheirNamesAndCaptions();
    void regionsAndMinimumSize();
    void staysOnAShortScreen();
    void resizingKeepsAnchors_data();
    void resizingKeepsAnchors();
    void cornerPanelsOverShortListsOnly();
    void dropPanelStandsCentredOverTheEmptyList();
    void dragAreasMoveTheWindow_data();
    void dragAreasMoveTheWindow();
    void noMoveWhenMaximised();
    void titleLinksLoseTheUnderlineWithTheMouse_data();
    void titleLinksLoseTheUnderlineWithTheMouse();
    void controlsReportTheirSignals_data();
    void controlsReportTheirSignals();
    void choosersReportIdsAndProfileLine();
    void folderEditReportsEveryChange();
    void browseButtonPutsTheChosenFolder_data();
    void browseButtonPutsTheChosenFolder();
    void showOutputFolderCarriesTheEditText();
    void countersAndOverallBar_data();
    void countersAndOverallBar();
    void bannerGrowsTheBottomPanelOnce();
    void folderDialog();
    void logSwitchKey_data();
    void logSwitchKey();
    void hintsUseTheFlatHintStyle();
};

void TestMainWindow::controlsCarryTheirNamesAndCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption"); // null: the control has no caption to check

    // A null string, not merely an empty one, marks "no caption to check": the test asks isNull,
    // so an entry with "" would still be compared.
    const QString none;
    const QList<QPair<const char *, QString>> controls{
        // Regions.
        {"Panel6", none},
        {"videolist_panel", none},
        {"settings_panel", none},
        // Title strip.
        {"Image3", none},
        {"Image1", none},
        {"JvSpeedButton1", "Settings"},
        {"JvSpeedButton2", "Help"},
        // List area.
        {"add_video", "Add Video"},
        {"Label4", "Convert to:"},
        {"format_combo", none},
        {"Label3", "Profile Settings:"},
        {"convert_combo", none},
        {"convert_button", "Convert Videos"},
        {"NextGrid1", none},
        {"dragdrop_panel", "Drag and Drop your file here"},
        {"Panel3", none},
        {"JvLabel1", none},
        {"Panel4", none},
        {"JvImage2", none},
        // Bottom panel.
        {"Panel2", none},
        {"Label6", "Video Output Settings:"},
        {"JvPanel1", none},
        {"video_details", none},
        {"Label1", "Video Output Folder:"},
        {"JvDirectoryEdit1", none},
        {"Button3", "Show Output Folder"},
        {"Panel1", none},
        {"Label2", "Videos to process:"},
        {"Label10", "0"},
        {"Label5", "Videos converting:"},
        {"Label8", "0"},
        {"JvSpecialProgress1", none},
        {"Button6", "Empty Video List"},
        {"Button1", "Stop Adding Files"},
        {"JvImage1", none},
        {"FlatHint1", none},
        // Menus and their items.
        {"PopupMenu3", none},
        {"AddVideo1", "   Add video file ..."},
        {"AddFolder1", "   Add files from folder..."},
        {"Video1", "Video files"},
        {"Audio1", "Audio files"},
        {"PopupMenu4", none},
        {"VisitourWebsite1", "Visit our Website"},
        {"SupportForum1", "Support Forum"},
        {"MenuItem5", none},
        {"MenuItem6", "About"},
    };
    for (const auto &[name, caption] : controls)
        QTest::newRow(name) << QString::fromLatin1(name) << caption;
}

void TestMainWindow::controlsCarryTheirNamesAndCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);

    // A bare form is enough here: names and captions must be there after construction, before a
    // model is attached or the window is shown.
    Form form;
    // Searches for QObject rather than QWidget, because menu items are actions and not widgets.
    // The count of exactly one catches a missing name as well as one used twice.
    const QList<QObject *> found = form.findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    if (!caption.isNull())
        QCOMPARE(captionOf(found.first()), caption);
}

void TestMainWindow::regionsAndMinimumSize()
{
    WindowFixture w;
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Orvanta Free Video Converter"));
    QCOMPARE(w.form.minimumSize(), QSize(880, 600));
    QCOMPARE(w.child("Panel6")->height(), 71);
    QCOMPARE(w.child("settings_panel")->height(), 144);
    QCOMPARE(w.child("Panel6")->width(), w.form.width());
    // The list area takes what the two fixed regions leave over: at the minimum height of 600 that
    // is 600 - 71 - 144 = 385.
    QCOMPARE(w.child("videolist_panel")->height(), w.form.height() - 71 - 144);
    QCOMPARE(w.child("Image1")->size(), QSize(480, 58));
    QCOMPARE(w.child("Image1")->pos(), QPoint(7, 8));
    QCOMPARE(w.child("Panel2")->width(), 632);
    QCOMPARE(w.child("Panel1")->width(), 199);
    QCOMPARE(w.child<QComboBox>("format_combo")->maxVisibleItems(), 10);
    QCOMPARE(w.child<QComboBox>("convert_combo")->maxVisibleItems(), 20);
    QVERIFY(w.child("Button1")->isHidden());
    QVERIFY(w.child("JvPanel2")->isHidden());
    QVERIFY(w.child("JvImage1")->isHidden());
    // A line edit accepts drops by default and would insert the dropped text itself. With that
    // turned off, a drop over it is offered to the widgets around it.
    QVERIFY(!w.child("JvDirectoryEdit1")->acceptDrops());
    // A request below the minimum is raised to it in both directions, so 500x300 ends as 880x600.
    w.form.resize(500, 300);
    QCOMPARE(w.form.size(), QSize(880, 600));
}

// At 200 % a 1920x1080 screen is 540 points high: the window used to stand above
// the top edge with its bottom panel cut off, and could not be made lower.
void TestMainWindow::staysOnAShortScreen()
{
    WindowFixture w;
    // 1920x1080 at 200 %, less a top panel of 27 points.
    const QRect available(0, 27, 960, 513);
    // The usual minimum height of 600 does not fit into 513, so placeWithin has to lower the
    // minimum as well as move the window. Otherwise the form could not shrink that far.
    w.form.placeWithin(available);
    QVERIFY(w.form.y() >= available.top());
    // QRect::bottom() is top + height - 1, here 27 + 513 - 1 = 539, the last usable line of the
    // screen.
    QVERIFY2(w.form.geometry().bottom() <= available.bottom(), qPrintable(QString::number(w.form.height())));
    QVERIFY(w.form.x() >= available.left());
    // The regions keep their heights; the list gives up what is missing.
    QCOMPARE(w.child("settings_panel")->height(), 144);
    // With a form at most 513 high, the list gets no more than 513 - 71 - 144 = 298.
    QCOMPARE(w.child("videolist_panel")->height(), w.form.height() - 71 - 144);
    // The lowered minimum still has a floor, so the window cannot be squeezed until the list
    // disappears.
    QVERIFY(w.form.minimumHeight() >= 400);
}

// For a control that does not grow, keepsRight means that it moves with the right edge. For one
// that grows in width, the left edge stays and the growth itself carries the right edge along.
void TestMainWindow::resizingKeepsAnchors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("grows"); // 0 fixed, 1 width, 2 width and height
    QTest::addColumn<bool>("keepsRight");

    QTest::newRow("grid") << "NextGrid1" << 2 << true;
    QTest::newRow("profile chooser") << "convert_combo" << 1 << true;
    QTest::newRow("profile box") << "JvPanel1" << 1 << true;
    QTest::newRow("folder edit") << "JvDirectoryEdit1" << 1 << true;
    QTest::newRow("output panel") << "Panel2" << 1 << true;
    QTest::newRow("convert button") << "convert_button" << 0 << true;
    QTest::newRow("show folder") << "Button3" << 0 << true;
    QTest::newRow("counters panel") << "Panel1" << 0 << true;
    QTest::newRow("settings") << "JvSpeedButton1" << 0 << true;
    QTest::newRow("help") << "JvSpeedButton2" << 0 << true;
    QTest::newRow("add video") << "add_video" << 0 << false;
    QTest::newRow("format chooser") << "format_combo" << 0 << false;
    QTest::newRow("logo") << "Image1" << 0 << false;
}

void TestMainWindow::resizingKeepsAnchors()
{
    QFETCH(QString, name);
    QFETCH(int, grows);
    QFETCH(bool, keepsRight);

    WindowFixture w;
    const QRect before = w.geometryInRegion(name);
    const QSize formBefore = w.form.size();
    w.form.resize(formBefore + QSize(200, 150));
    // The window system may apply a new size later, so the test waits for it before it measures
    // again.
    QTRY_COMPARE(w.form.size(), formBefore + QSize(200, 150));
    const QRect after = w.geometryInRegion(name);

    QCOMPARE(after.width() - before.width(), grows >= 1 ? 200 : 0);
    QCOMPARE(after.height() - before.height(), grows == 2 ? 150 : 0);
    // With 200 more points of width, convert_button moves right by 200, convert_combo stays and
    // widens by 200, and add_video does neither.
    QCOMPARE(after.left() - before.left(), keepsRight && grows == 0 ? 200 : 0);
    // Tops are measured inside the region. The bottom panel itself moves down by 150 as the list
    // grows, but Button3 keeps its place within that panel.
    QCOMPARE(after.top() - before.top(), 0);
}

// The limit lies between three and four rows. The counts run 0, 3, 4, 3, 4, 0, so the panels have
// to come back after a removal or a clear as well as hide when a row is added.
void TestMainWindow::cornerPanelsOverShortListsOnly()
{
    WindowFixture w;
    QWidget *version = w.child("Panel3");
    QWidget *social = w.child("Panel4");
    QVERIFY(version->isVisible() && social->isVisible());
    w.addRows(3);
    QVERIFY(version->isVisible() && social->isVisible());
    w.addRows(1);
    QVERIFY(!version->isVisible() && !social->isVisible());
    w.rows.remove(w.rows.videoIdAt(0));
    QVERIFY(version->isVisible() && social->isVisible());
    w.addRows(1);
    QVERIFY(!version->isVisible());
    w.rows.clear();
    QVERIFY(version->isVisible() && social->isVisible());

    // A model that already holds rows when it is attached.
    EntryRows fullRows;
    VideoGridModel &full = fullRows.model();
    for (int i = 0; i < 5; ++i)
        fullRows.addEntry(QStringLiteral("/nowhere/clip.mp4"));
    // These rows were added before the form knew the model, so it gets no insertion signal for
    // them. setGridModel has to look at the row count itself.
    w.form.setGridModel(&full);
    QVERIFY(!version->isVisible());
    // fullRows is declared after the fixture and so is destroyed first. Putting the fixture's
    // model back keeps the form from holding a model that is gone.
    w.form.setGridModel(&w.model);
}

void TestMainWindow::dropPanelStandsCentredOverTheEmptyList()
{
    WindowFixture w;
    QWidget *hint = w.child("dragdrop_panel");
    QWidget *grid = w.child("NextGrid1");
    // The sizes go up and down again, so the panel has to be centred anew on each resize and not
    // just placed once.
    for (const QSize &size : {QSize(888, 600), QSize(1000, 777), QSize(880, 600)}) {
        w.form.resize(size);
        QTRY_COMPARE(w.form.size(), size);
        QVERIFY(!hint->isHidden());
        // Uses integer division, so an odd difference in height leaves the spare point below the
        // panel.
        QCOMPARE(hint->y(), grid->y() + (grid->height() - hint->height()) / 2);
    }
    w.addRows(1);
    QVERIFY(hint->isHidden());
}

void TestMainWindow::dragAreasMoveTheWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("moves");

    // The names come from the form's own list, so an area added there is tested without a change
    // here. The rows below are controls where a press must keep its own meaning.
    for (const QString &area : Form::dragAreaNames())
        QTest::newRow(area.toLatin1()) << area << true;
    QTest::newRow("Button6") << "Button6" << false;
    QTest::newRow("Label2") << "Label2" << false;
    QTest::newRow("folder edit") << "JvDirectoryEdit1" << false;
    QTest::newRow("convert button") << "convert_button" << false;
    QTest::newRow("Settings") << "JvSpeedButton1" << false;
}

void TestMainWindow::dragAreasMoveTheWindow()
{
    QFETCH(QString, name);
    QFETCH(bool, moves);

    WindowFixture w;
    // The empty list shows the panel "Drag and Drop your file here".
    QWidget *target = w.child(name);
    QVERIFY(target);
    QSignalSpy moved(&w.form, &Form::windowMoveStarted);
    // A spot of the control that no child covers.
    QPoint spot(-1, -1);
    // Tries points in steps of 3 until childAt finds no child there, since a press on a child
    // would go to the child and not to the area under test. A spot still at -1 means that the scan
    // found no free point.
    for (int y = 1; y < target->height() && spot.x() < 0; y += 3)
        for (int x = 1; x < target->width() && spot.x() < 0; x += 3)
            if (!target->childAt(x, y))
                spot = {x, y};
    QVERIFY2(spot.x() >= 0, "the control is covered by its children");
    // The right button must start a move too. It also does not click a button, so the Settings row
    // can be pressed without asking for its window.
    QTest::mousePress(target, Qt::RightButton, {}, spot);
    QTest::mouseRelease(target, Qt::RightButton, {}, spot);
    QCOMPARE(moved.size(), moves ? 1 : 0);
}

void TestMainWindow::noMoveWhenMaximised()
{
    WindowFixture w;
    w.form.showMaximized();
    // The form has to report the maximised state before the press, or the press would test an
    // ordinary window.
    QTRY_VERIFY(w.form.isMaximized());
    QSignalSpy moved(&w.form, &Form::windowMoveStarted);
    QTest::mousePress(w.child("settings_panel"), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(moved.size(), 0);
}

void TestMainWindow::titleLinksLoseTheUnderlineWithTheMouse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mouseLeaves"); // while its menu or window is open

    QTest::newRow("Settings, its window") << "JvSpeedButton1" << true;
    QTest::newRow("Help, its menu") << "JvSpeedButton2" << true;
    QTest::newRow("Settings, mouse stays") << "JvSpeedButton1" << false;
}

void TestMainWindow::titleLinksLoseTheUnderlineWithTheMouse()
{
    QFETCH(QString, name);
    QFETCH(bool, mouseLeaves);
    WindowFixture w;
    auto *link = w.child<QAbstractButton>(name);
    QVERIFY(link);
    // What the settings button opens: a modal window.
    QDialog settings(&w.form);
    // exec runs an event loop of its own, so the click on the settings button does not return
    // until the dialog is closed.
    connect(&w.form, &Form::settingsRequested, &settings, &QDialog::exec);

    // The hover state is built by hand: cursor position, under-mouse attribute and enter event.
    // The test then does not depend on the platform sending an enter event for a moved cursor.
    const QPoint over = link->mapToGlobal(link->rect().center());
    QCursor::setPos(over);
    link->setAttribute(Qt::WA_UnderMouse);
    QEnterEvent enter(link->rect().center(), link->rect().center(), over);
    QCoreApplication::sendEvent(link, &enter);
    QVERIFY(link->font().underline());

    // Has to be set before the click, as the click blocks while the menu or dialog is open. The
    // timer fires inside that nested loop, moves the mouse away if the row says so, and closes
    // whatever is open.
    QTimer::singleShot(100, &w.form, [&] {
        if (mouseLeaves)
            QCursor::setPos(w.form.mapToGlobal(QPoint(400, 300)));
        // For Help the active popup is the menu and gets closed. For Settings there is no popup,
        // and rejecting the dialog ends its exec.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
        settings.reject();
    });
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // An open menu or modal window keeps mouse events from the link, so the underline has to be
    // settled when it closes: gone if the mouse has left, kept if it is still over the link.
    QCOMPARE(link->font().underline(), !mouseLeaves);
    QCOMPARE(link->underMouse(), !mouseLeaves);
}

// The second column is a key into the test's table of expected signals, not the name of the signal
// itself.
void TestMainWindow::controlsReportTheirSignals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("signal");

    QTest::newRow("add video button") << "add_video"
                                      << "addFiles";
    QTest::newRow("add video item") << "AddVideo1"
                                    << "addFiles";
    QTest::newRow("video folder") << "Video1"
                                  << "videoFolder";
    QTest::newRow("audio folder") << "Audio1"
                                  << "audioFolder";
    QTest::newRow("convert") << "convert_button"
                             << "convert";
    QTest::newRow("empty list") << "Button6"
                                << "emptyList";
    QTest::newRow("stop adding") << "Button1"
                                 << "stopAdding";
    QTest::newRow("settings") << "JvSpeedButton1"
                              << "settings";
    QTest::newRow("website") << "VisitourWebsite1"
                             << "website";
    QTest::newRow("forum") << "SupportForum1"
                           << "forum";
    QTest::newRow("about") << "MenuItem6"
                           << "about";
    QTest::newRow("social") << "JvImage2"
                            << "social";
}

void TestMainWindow::controlsReportTheirSignals()
{
    QFETCH(QString, name);
    QFETCH(QString, signal);

    WindowFixture w;
    // Button1 is hidden in a new form, so it must be shown before its row can click it.
    w.form.setStopAddingVisible(true);
    const QHash<QString, Signal> expectedSignals{
        {"addFiles", &Form::addFilesRequested}, {"videoFolder", &Form::addVideoFolderRequested}, {"audioFolder", &Form::addAudioFolderRequested}, {"convert", &Form::convertClicked}, {"emptyList", &Form::emptyListRequested}, {"stopAdding", &Form::stopAddingRequested}, {"settings", &Form::settingsRequested}, {"website", &Form::websiteRequested}, {"forum", &Form::forumRequested}, {"about", &Form::aboutRequested}, {"social", &Form::socialPageRequested}};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // One spy listens to each signal of the table. The hash is const and is walked again in the
    // same order below, so the position in spies identifies the signal.
    for (auto it = expectedSignals.cbegin(); it != expectedSignals.cend(); ++it)
        spies.push_back(std::make_unique<QSignalSpy>(&w.form, it.value()));

    QObject *control = w.form.findChild<QObject *>(name);
    QVERIFY(control);
    // Menu items are triggered directly, so no menu has to be opened; other names must be buttons
    // and get a real click.
    if (auto *action = qobject_cast<QAction *>(control)) {
        action->trigger();
    } else {
        auto *button = qobject_cast<QAbstractButton *>(control);
        QVERIFY(button);
        // Click the main part; a drop-down part would open a menu.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    }
    // Checks the whole table, so a control that sends a second signal besides its own fails too.
    int index = 0;
    for (auto it = expectedSignals.cbegin(); it != expectedSignals.cend(); ++it, ++index)
        QCOMPARE(spies[size_t(index)]->size(), it.key() == signal ? 1 : 0);
}

void TestMainWindow::choosersReportIdsAndProfileLine()
{
    WindowFixture w;
    QSignalSpy formats(&w.form, &Form::formatChosen);
    QSignalSpy profiles(&w.form, &Form::profileChosen);
    // Filling the chooser selects the first entry and reports it once, although three entries are
    // added.
    w.form.setFormats({{1, "AVI"}, {4, "iPad"}, {8, "MP4"}});
    QCOMPARE(formats.size(), 1);
    QCOMPARE(formats.last().at(0).toInt(), 1);
    QCOMPARE(w.form.selectedFormatId(), 1);
    QCOMPARE(w.child<QComboBox>("format_combo")->currentText(), QStringLiteral("AVI"));

    // Index 2 is the third entry, whose id is 8: the signal and the getter carry the id, not the
    // position in the list.
    w.child<QComboBox>("format_combo")->setCurrentIndex(2);
    QCOMPARE(formats.last().at(0).toInt(), 8);
    QCOMPARE(w.form.selectedFormatId(), 8);

    w.form.setProfiles({{880, "MP4 H.264 Video [Same Quality and frame size]"}, {71, "MP4 other"}});
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(profiles.last().at(0).toInt(), 880);
    // The details line shows the profile's name after one leading space, and has to follow the
    // selection as well as the filling.
    QCOMPARE(w.child<QLabel>("video_details")->text(),
             QStringLiteral(" MP4 H.264 Video [Same Quality and frame size]"));
    w.child<QComboBox>("convert_combo")->setCurrentIndex(1);
    QCOMPARE(profiles.last().at(0).toInt(), 71);
    QCOMPARE(w.form.selectedProfileId(), 71);
    QCOMPARE(w.child<QLabel>("video_details")->text(), QStringLiteral(" MP4 other"));

    // Refilling with the same list selects the first profile again.
    w.form.setProfiles({{880, "MP4 H.264 Video [Same Quality and frame size]"}, {71, "MP4 other"}});
    QCOMPARE(w.form.selectedProfileId(), 880);
    // An empty list leaves no selection: the id becomes -1, and the details line is cleared rather
    // than left on the old profile.
    w.form.setProfiles({});
    QCOMPARE(w.form.selectedProfileId(), -1);
    QCOMPARE(w.child<QLabel>("video_details")->text(), QString());
}

void TestMainWindow::folderEditReportsEveryChange()
{
    WindowFixture w;
    QSignalSpy edited(&w.form, &Form::outputFolderEdited);
    // A line edit sends no change signal when it is given the text it already holds, so the form
    // has to report the second call in some other way.
    w.form.setOutputFolder(QStringLiteral("/tmp/Converted Videos"));
    QCOMPARE(edited.size(), 1);
    // The same text again is still reported, as start-up relies on it being stored.
    w.form.setOutputFolder(QStringLiteral("/tmp/Converted Videos"));
    QCOMPARE(edited.size(), 2);

    auto *edit = w.child<QLineEdit>("JvDirectoryEdit1");
    edit->clear();
    QCOMPARE(edited.last().at(0).toString(), QString());
    edited.clear();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("/x y"));
    // Each typed character is reported by itself: "/x y" has four characters, the space included,
    // and so gives four signals.
    QCOMPARE(edited.size(), 4);
    QCOMPARE(edited.last().at(0).toString(), QStringLiteral("/x y"));
    QCOMPARE(w.form.outputFolder(), QStringLiteral("/x y"));
}

void TestMainWindow::browseButtonPutsTheChosenFolder_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");

    QTest::newRow("chosen") << "/home/user/My Videos"
                            << "/home/user/My Videos";
    // The chooser returns an empty string for a cancelled dialog, and the folder then stays as it
    // was.
    QTest::newRow("cancelled") << ""
                               << "/start";
}

void TestMainWindow::browseButtonPutsTheChosenFolder()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);

    WindowFixture w;
    w.form.setOutputFolder(QStringLiteral("/start"));
    w.form.setFolderPrompt(QStringLiteral("Pick one:"));
    QString askedPrompt, askedStart;
    // Replaces the folder dialog and keeps the arguments it was asked with. The prompt must be the
    // one set on the form, and the start folder the current text of the edit.
    w.form.setFolderChooser([&](QWidget *, const QString &prompt, const QString &start) {
        askedPrompt = prompt;
        askedStart = start;
        return chosen;
    });
    // The spy is made after the start folder is set, so it counts only what the browse action
    // reports: one change for a chosen folder, none for a cancelled one.
    QSignalSpy edited(&w.form, &Form::outputFolderEdited);
    w.child<DirectoryEdit>("JvDirectoryEdit1")->browseAction()->trigger();
    QCOMPARE(askedPrompt, QStringLiteral("Pick one:"));
    QCOMPARE(askedStart, QStringLiteral("/start"));
    QCOMPARE(w.form.outputFolder(), expected);
    QCOMPARE(edited.size(), chosen.isEmpty() ? 0 : 1);
}

void TestMainWindow::showOutputFolderCarriesTheEditText()
{
    WindowFixture w;
    w.form.setOutputFolder(QStringLiteral("/data/with space/out"));
    QSignalSpy shown(&w.form, &Form::showOutputFolderRequested);
    QTest::mouseClick(w.child("Button3"), Qt::LeftButton);
    QCOMPARE(shown.size(), 1);
    // The path travels as plain text, so its space must arrive without quotes or escapes.
    QCOMPARE(shown.first().at(0).toString(), QStringLiteral("/data/with space/out"));
}

void TestMainWindow::countersAndOverallBar_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("shown");

    QTest::newRow("46") << 46 << 46;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("100") << 100 << 100;
    // Values outside 0 to 100 are clamped: 150 is shown as 100, and -3 as 0.
    QTest::newRow("over") << 150 << 100;
    QTest::newRow("under") << -3 << 0;
}

void TestMainWindow::countersAndOverallBar()
{
    QFETCH(int, percent);
    QFETCH(int, shown);

    WindowFixture w;
    w.form.setVideosToProcess(12);
    w.form.setVideosConverting(3);
    w.form.setOverallProgress(percent);
    QCOMPARE(w.child<QLabel>("Label10")->text(), QStringLiteral("12"));
    QCOMPARE(w.child<QLabel>("Label8")->text(), QStringLiteral("3"));
    QCOMPARE(w.child<BlockProgressBar>("JvSpecialProgress1")->value(), shown);
    // The getter must return the clamped value too, the same one that the bar shows, and not the
    // number passed in.
    QCOMPARE(w.form.overallProgress(), shown);

    w.form.setStopAddingVisible(true);
    QVERIFY(w.child("Button1")->isVisible());
    // It stands over the "Videos to process:" row.
    QVERIFY(w.child("Button1")->geometry().intersects(w.child("Label2")->geometry()));
    w.form.setStopAddingVisible(false);
    QVERIFY(!w.child("Button1")->isVisible());
}

void TestMainWindow::bannerGrowsTheBottomPanelOnce()
{
    WindowFixture w;
    QWidget *bottom = w.child("settings_panel");
    QWidget *list = w.child("videolist_panel");
    const int listHeight = list->height();
    const QRect outputPanel = w.child("Panel2")->geometry();

    // Fixes the draw at 0, so the banner shows the first of its texts and the label can be
    // compared.
    w.banner.setDraw([] { return 0; });
    w.banner.Timer1Timer();
    QTRY_COMPARE(bottom->height(), 144 + 21);
    QVERIFY(w.child("JvPanel2")->isVisible());
    QCOMPARE(w.child<QLabel>("promo_label")->text(), PromoBanner::Texts().at(0));
    // A second tick while the banner is shown must not add another 21: the panel stays at 165, and
    // the list has lost 21 just once.
    w.banner.Timer1Timer();
    QTRY_COMPARE(list->height(), listHeight - 21);
    QCOMPARE(bottom->height(), 144 + 21);
    // The banner takes the new space below the existing controls, so the output panel must not
    // move. The banner's last line is the panel's last line, 165 - 1 = 164.
    QCOMPARE(w.child("Panel2")->geometry(), outputPanel);
    QCOMPARE(w.child("JvPanel2")->geometry().bottom(), bottom->height() - 1);

    // A click opens one page, kept by the recording desktop, and takes the banner away, which
    // brings the panel back to 144.
    QTest::mouseClick(w.child("promo_label"), Qt::LeftButton);
    QCOMPARE(w.desktop.opened.size(), 1);
    QTRY_COMPARE(bottom->height(), 144);
    QVERIFY(!w.banner.isShown());
}

void TestMainWindow::folderDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("clips/holiday")));
    BrowseForFolderDialog dialog;
    dialog.setStatusText(QStringLiteral("Please select the folder with your video files:"));
    dialog.setDirectory(dir.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *status = dialog.findChild<QLabel *>(QStringLiteral("statusText"));
    QVERIFY(status && status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Please select the folder with your video files:"));
    QCOMPARE(dialog.statusText(), status->text());
    // The status text stands above the folders.
    auto *folders = dialog.findChild<QWidget *>(QStringLiteral("splitter"));
    QVERIFY(folders);
    QVERIFY(status->mapTo(&dialog, QPoint(0, 0)).y() < folders->mapTo(&dialog, QPoint(0, 0)).y());

    auto *newFolder = dialog.findChild<QAbstractButton *>(QStringLiteral("newFolderButton"));
    QVERIFY(newFolder);
    QVERIFY(!newFolder->isVisible());
    // The button is checked again after a change of directory, with pending events handled first,
    // so that an update of the dialog cannot bring it back unnoticed.
    dialog.setDirectory(dir.filePath(QStringLiteral("clips")));
    QCoreApplication::processEvents();
    QVERIFY(!newFolder->isVisible());
    QVERIFY(!newFolder->isEnabled());
    QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
    QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
}

void TestMainWindow::logSwitchKey_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("switches");
    // Ctrl and Alt are both required, while further modifiers such as Shift or Meta do not prevent
    // the switch. Either of the two alone must do nothing.
    const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Ctrl+Alt+D in the folder edit") << "JvDirectoryEdit1" << ctrlAlt << true;
    QTest::newRow("Ctrl+Alt+Shift+D") << "JvDirectoryEdit1" << int(ctrlAlt | Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+Alt+Shift+Meta+D") << "JvDirectoryEdit1" << int(ctrlAlt | Qt::ShiftModifier | Qt::MetaModifier)
                                           << true;
    QTest::newRow("Ctrl+Alt+D on the format chooser") << "format_combo" << ctrlAlt << true;
    QTest::newRow("Ctrl+D") << "JvDirectoryEdit1" << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+D") << "JvDirectoryEdit1" << int(Qt::AltModifier) << false;
}

void TestMainWindow::logSwitchKey()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(bool, switches);
    WindowFixture w;
    w.form.activateWindow();
    // The key goes to a focused child, and the focus takes effect only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QWidget *target = w.child(focus);
    target->setFocus();
    const QString textBefore = w.child<QLineEdit>("JvDirectoryEdit1")->text();
    QSignalSpy pressed(&w.form, &Form::logSwitchKeyPressed);
    QTest::keyClick(target, Qt::Key_D, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(pressed.size(), switches ? 1 : 0);
    // The key must be used up by the form and leave no "d" in the folder edit. The other
    // combinations belong to the edit, so its text is not compared for them.
    if (switches)
        QCOMPARE(w.child<QLineEdit>("JvDirectoryEdit1")->text(), textBefore);
}

void TestMainWindow::hintsUseTheFlatHintStyle()
{
    WindowFixture w;
    QWidget *button = w.child("convert_button");
    // Sends the tooltip event straight to the button, which avoids waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);
    QVERIFY(FlatHint::isVisible());
    // The hint has no key in it here. The form alone holds the plain text, while the keyboard
    // test, which goes through the controller's FormShow, expects "(Ctrl+Return)" after it.
    QCOMPARE(FlatHint::text(), QStringLiteral("Convert all files"));
    // A press on another widget must also take the hint away, not just one on the button it
    // belongs to.
    QTest::mousePress(w.child("Panel1"), Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(!FlatHint::isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_ui_mainwindow.moc"

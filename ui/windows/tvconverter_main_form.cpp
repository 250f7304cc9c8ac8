/*
 * Builds a converter's main window from three stacked regions, a title strip, a list area that
 * takes the spare height and a bottom panel, and turns what the user does there into signals. The
 * menus have to exist before the regions that attach them, and the regions before the steps that
 * look controls up by object name. Callers push data in through setters: formats, profiles, their
 * availability, counters, pictures and the output folder. Both drop-down lists are filled with
 * their signals blocked, and the resulting choice is announced afterwards. One flag for an empty
 * list and the state of a running drag together decide whether the drop hint shows.
 */
#include "ui/windows/tvconverter_main_form.h"

#include "engine/videogridmodel.h"
#include "shell/buildsettings.h"
#include "shell/debugswitch.h"
#include "ui/slides/slidegridview.h"
#include "i18n/translate.h"
#include "ui/uiaccessibility.h"
#include "ui/uiresources.h"
#include "ui/widgets/anchorkeeper.h"
#include "ui/widgets/blockprogressbar.h"
#include "ui/widgets/directoryedit.h"
#include "ui/widgets/dropdownlist.h"
#include "ui/widgets/flathint.h"
#include "ui/widgets/focusedtoolbutton.h"
#include "ui/widgets/linkbutton.h"
#include "ui/widgets/svgpicture.h"
#include "ui/windows/captionnames.h"
#include "ui/windows/filedroptarget.h"
#include "ui/windows/screenedgesnap.h"
#include "ui/windows/windowdragfilter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <future>

namespace {

// Client width the regions are laid out for; anchors keep the distances from there.
constexpr int kDesignWidth = 888;
// The list area is resized to this height before its children are placed, so their distances to
// the bottom edge are measured from 385, whatever height the layout gives the area later.
constexpr int kDesignListHeight = 385;
// The least height that still shows the list's top row, some slides and the bottom panel.
constexpr int kSmallestHeight = 400;
// Room for the title bar and frame of the window manager.
constexpr int kFrameAllowance = 40;

// The window's font is given here too: with a style sheet in place, a font set on
// the window alone does not reach the controls.
const char *const kStyleSheet = R"(
QWidget { font-family: Carlito; font-size: 16px; }
#Image3 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a6fc9, stop:0.55 #124f9f, stop:1 #0b386f); }
#Image1 { background: transparent; }
QToolButton#JvSpeedButton1, QToolButton#JvSpeedButton2 { color: white; background: transparent; border: none; padding: 2px 6px; }
QToolButton#JvSpeedButton2::menu-indicator { image: none; width: 0px; }
/* Keyboard focus on the strip's links and the social button: a frame of their own,
   since neither has a face that could change. */
QToolButton#JvSpeedButton1:focus, QToolButton#JvSpeedButton2:focus { border: 1px dotted white; padding: 1px 5px; }
#videolist_panel { background: white; }
/* Their faces come from the skin; the size of their captions is the window's own. */
QToolButton#add_video, QToolButton#convert_button { font-weight: bold; font-size: 18px; }
/* The platform style draws the drop-down part of "Add Video" a few pixels wide. */
QToolButton#add_video::menu-button { width: 22px; }
QToolButton#WhenDoneButton { padding: 0px; }
QToolButton#WhenDoneButton::menu-indicator { image: none; width: 0px; }
QComboBox#format_combo, QComboBox#convert_combo { combobox-popup: 0; }
/* Only the captions over the white list area have a colour of their own; the
   bottom panel's follow the skin or the system's palette (a dark one too). Scoped,
   as the settings and About windows reuse these names. */
#videolist_panel #Label3, #videolist_panel #Label4 { color: #1b2a40; }
#JvPanel1 { background: white; border: 1px solid #9aa7b8; }
#video_details { color: rgb(0, 64, 192); font-weight: bold; background: white; }
#JvPanel2 { background: #595959; border: 1px solid #404040; }
#promo_label { color: white; font-family: Tahoma, "DejaVu Sans"; font-weight: bold; font-size: 13px; }
/* Scoped: windows opened over this one inherit this sheet and may reuse the name. */
#Panel3 #JvLabel1 { color: #666666; font-size: 13px; }
#Panel3, #Panel4 { background: transparent; }
QToolButton#JvImage2 { border: none; background: transparent; color: #3a6fb9; font-size: 13px; text-decoration: underline; }
QToolButton#JvImage2:focus { border: 2px solid #1a5fb4; border-radius: 3px; }
#dragdrop_panel { border: 2px dashed #b8c4d6; border-radius: 8px; color: #5b6980; font-size: 20px; background: white; }
#dragdrop_panel[dropping="true"] { border: 3px dashed rgb(21, 117, 223); color: rgb(21, 117, 223); background: #eef5ff; }
#Label10, #Label8 { font-weight: bold; }
)";

// The object name is more than a label for debugging: the style sheet's # selectors and the
// findChild() lookups depend on these names, so renaming a control means changing those places
// too. The parent owns the label.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QFrame *makeSunkenPanel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(geometry);
    return panel;
}

// The parent only owns the action. It appears in a menu once addAction() is called, which is why
// buildMenus() adds each one separately.
QAction *makeAction(QObject *parent, const char *name, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The catalogue's label of an item, kept beside the shown text, which states may change.
constexpr int LabelRole = Qt::UserRole + 1;

// Answers false for an index out of range too, -1 included, because the model has no item there,
// and for a chooser whose model is not a QStandardItemModel.
bool itemEnabled(const QComboBox *chooser, int index)
{
    const auto *model = qobject_cast<const QStandardItemModel *>(chooser->model());
    const QStandardItem *item = model ? model->item(index) : nullptr;
    return item && item->isEnabled();
}

// Gives -1 for an empty chooser or one with every item greyed. Callers pass that straight to
// setCurrentIndex(), where -1 means that nothing is selected.
int firstEnabledItem(const QComboBox *chooser)
{
    for (int index = 0; index < chooser->count(); ++index) {
        if (itemEnabled(chooser, index))
            return index;
    }
    return -1;
}

// Gives every item the text, hint and greying its state says, quietly.
void applyStates(QComboBox *chooser, const std::function<ChooserStates::Item(int)> &stateOf,
                 const QString &unavailableMark)
{
    // Changing the text of the current item would otherwise make the combo box emit a text change.
    // The model's own signals are not blocked, so the list still repaints.
    const QSignalBlocker blocker(chooser);
    auto *model = qobject_cast<QStandardItemModel *>(chooser->model());
    for (int index = 0; index < chooser->count(); ++index) {
        // The state is looked up by the id stored in the item, not by its position, so the order
        // of the items does not matter.
        const ChooserStates::Item state = stateOf(chooser->itemData(index).toInt());
        // The text is rebuilt from the stored label each time, not from the text on show.
        // Otherwise the mark would pile up: "AVI" with the mark "(off)" stays "AVI (off)" after a
        // second pass and goes back to "AVI" once enabled.
        QString text = state.label.isEmpty() ? chooser->itemData(index, LabelRole).toString() : state.label;
        if (!state.enabled)
            text += u' ' + unavailableMark;
        chooser->setItemText(index, text);
        // An empty variant removes the hint left by an earlier state; skipping the call would
        // leave the old hint on an item that has become available.
        chooser->setItemData(index, state.hint.isEmpty() ? QVariant() : QVariant(state.hint), Qt::ToolTipRole);
        if (QStandardItem *item = model ? model->item(index) : nullptr)
            item->setEnabled(state.enabled);
    }
}

// Puts (id, label) items into a chooser with the first one that can be chosen chosen,
// quietly: the caller announces the choice once the chooser is complete.
void fillChooser(QComboBox *chooser, const QList<QPair<int, QString>> &items,
                 const std::function<ChooserStates::Item(int)> &stateOf, const QString &unavailableMark)
{
    // Without this, clear() would announce -1 and the first addItem() would announce item 0,
    // before it is known whether that item can be chosen at all.
    const QSignalBlocker blocker(chooser);
    chooser->clear();
    for (const auto &[id, label] : items) {
        chooser->addItem(label, id);
        // Has to be stored before applyStates() runs, which reads this role to build the text
        // shown.
        chooser->setItemData(chooser->count() - 1, label, LabelRole);
    }
    applyStates(chooser, stateOf, unavailableMark);
    // addItem() has already made item 0 current, even if it has just been greyed. With items
    // greyed, enabled, enabled this moves the choice to 1; with all of them greyed it clears the
    // choice.
    chooser->setCurrentIndex(firstEnabledItem(chooser));
}

// Chooses the item of the id, announcing it as a pick by the user would; false when
// the chooser has no such item or it cannot be chosen.
bool chooseItem(QComboBox *chooser, int id)
{
    const int index = chooser->findData(id);
    if (index < 0 || !itemEnabled(chooser, index))
        return false;
    // Qt emits currentIndexChanged only when the index differs, so choosing the item that is
    // already current returns true without an announcement.
    chooser->setCurrentIndex(index);
    return true;
}

} // namespace

// The anchor keeper and the drag filter are created in the initialiser list because each region's
// build method registers its controls with them.
TVConverter_Main_Form::TVConverter_Main_Form(QWidget *parent)
    : QMainWindow(parent)
    , m_anchors(new AnchorKeeper(this))
    , m_drag(new WindowDragFilter(this))
{
    // The title pictures are drawn on a second thread while the controls are built.
    InitUiResources();
    // The thread returns images and not pixmaps, since a QPixmap belongs to the GUI thread;
    // loadPictures() converts them there. The async policy starts the work at once instead of
    // putting it off until get().
    std::future<TitlePictures> titlePictures = std::async(std::launch::async, [] {
        return TitlePictures{RenderSvgImage(QStringLiteral(":/pictures/title_background.svg")),
                             RenderSvgImage(QStringLiteral(":/pictures/logo.svg")),
                             RenderSvgImage(QStringLiteral(":/pictures/social.svg"))};
    });
    setObjectName(QStringLiteral("VConverter_Main_Form"));
    setWindowTitle(QStringLiteral("Orvanta Free Video Converter"));
    QFont windowFont(QStringLiteral("Carlito"));
    windowFont.setPixelSize(16);
    setFont(windowFont);
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    m_hint = new FlatHint(this);
    new ScreenEdgeSnap(this);
    connect(m_drag, &WindowDragFilter::moveStarted, this, &TVConverter_Main_Form::windowMoveStarted);

    // Comes before the regions: the title strip attaches m_helpMenu to its button and the list
    // area attaches m_addMenu, so both pointers must be set by then.
    buildMenus();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleStrip());
    // The stretch factor of 1 hands all extra height to the list; the other two regions have fixed
    // heights.
    layout->addWidget(buildListArea(), 1);
    layout->addWidget(buildBottomPanel());
    setCentralWidget(central);

    // An invisible holder of the grid's default picture, kept for its name.
    auto *holder = new QLabel(central);
    holder->setObjectName(QStringLiteral("JvImage1"));
    holder->hide();

    // The window sees every key before its controls do, like the debug switch needs.
    qApp->installEventFilter(this);
    buildShortcuts();
    InstallUiAccessibility();
    // Needs the grid, the progress bar and the folder edit, so it follows the building of all
    // three regions.
    nameControls();

    // This is the minimum for a normal screen; placeWithin() lowers its height when the screen
    // offers less.
    setMinimumSize(880, 600);
    resize(kDesignWidth, 600);
    // No model is set yet, so the window starts as one with zero rows, with both corner panels on
    // show. setGridModel() works this out again from the real count.
    updateCornerPanels(0);
    updateDropHint();
    // get() waits for the drawing thread to finish. It comes last so that the thread has the whole
    // time of construction to work in, and so that the buttons and actions looked up by name
    // exist.
    loadPictures(titlePictures.get());
}

void TVConverter_Main_Form::buildShortcuts()
{
    // The slot parameter is generic because the bindings differ in kind: some forward to a signal
    // of the window, some call a method and one runs a lambda. The window owns the shortcuts, so
    // nothing has to delete them.
    const auto bind = [this](const QKeySequence &keys, auto slot) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    bind(addVideoKeys(), &TVConverter_Main_Form::addFilesRequested);
    bind(addFolderKeys(), &TVConverter_Main_Form::popUpFolderMenu);
    bind(convertKeys(), &TVConverter_Main_Form::convertClicked);
    // The Enter key of the number pad is another key to the keyboard.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Enter), &TVConverter_Main_Form::convertClicked);
    bind(helpKeys(), &TVConverter_Main_Form::helpPageRequested);
    bind(settingsKeys(), &TVConverter_Main_Form::settingsRequested);
    bind(aboutKeys(), &TVConverter_Main_Form::aboutRequested);
    bind(browseKeys(), [this] { m_folder->browse(); });
}

// These texts name controls that carry no caption of their own. The same English string is the key
// handed to Translate(), so editing one here also changes what is looked up.
const QString TVConverter_Main_Form::VideoListName = QStringLiteral("Video list");
const QString TVConverter_Main_Form::OverallProgressName = QStringLiteral("Overall progress");
const QString TVConverter_Main_Form::BrowseName = QStringLiteral("Browse...");

// The three explicit names are set after the pass over the captions, so they have the last word.
// Each call replaces the earlier names, so the method can run again after a change of language.
void TVConverter_Main_Form::nameControls()
{
    NameControlsByCaptions(this);
    m_grid->setAccessibleName(Translate(VideoListName));
    m_overall->setAccessibleName(Translate(OverallProgressName));
    m_folder->setBrowseName(Translate(BrowseName));
}

void TVConverter_Main_Form::popUpFolderMenu()
{
    // "Add files from folder..." has two kinds of files to choose from: its menu
    // opens under the Add Video button with the first kind ready for Enter.
    auto *folderMenu = findChild<QMenu *>(QStringLiteral("AddFolder1Menu"));
    // The point (0, height) is the button's lower left corner. popup() returns at once, unlike
    // exec(), which is what lets the next lines mark the first action while the menu is open.
    folderMenu->popup(m_addVideo->mapToGlobal(QPoint(0, m_addVideo->height())));
    if (!folderMenu->actions().isEmpty())
        folderMenu->setActiveAction(folderMenu->actions().first());
}

void TVConverter_Main_Form::showShortcutsInHints()
{
    // Runs after every language load, which sets the hints of the two large buttons
    // afresh; the Help button's hint follows its caption.
    const auto withKeys = [](QToolButton *button, const QString &hint, const QKeySequence &keys) {
        // The suffix is compared with the end of the hint before it is added, so repeated calls do
        // not stack it: if the key were F1, "Help" becomes "Help (F1)" and a second call on that
        // text leaves it alone.
        const QString suffix = QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
        button->setToolTip(hint.endsWith(suffix) ? hint : hint + suffix);
    };
    withKeys(m_addVideo, m_addVideo->toolTip(), addVideoKeys());
    withKeys(m_convert, m_convert->toolTip(), convertKeys());
    // This button and the settings button start from their caption and not from their present
    // hint, so a newly translated caption replaces the old hint completely.
    withKeys(m_helpButton, m_helpButton->text(), helpKeys());
    withKeys(m_settingsButton, m_settingsButton->text(), settingsKeys());
    QAction *browse = m_folder->browseAction();
    const QString browseSuffix = QStringLiteral(" (") + browseKeys().toString(QKeySequence::NativeText) + QLatin1Char(')');
    if (!browse->toolTip().endsWith(browseSuffix))
        browse->setToolTip(browse->toolTip() + browseSuffix);
    // The menu shows the key; the window's own shortcut answers it, so the item's
    // copy counts only inside the open menu and the two never clash.
    if (auto *about = findChild<QAction *>(QStringLiteral("MenuItem6"))) {
        about->setShortcutContext(Qt::WidgetShortcut);
        about->setShortcut(aboutKeys());
    }
}

// The images are taken by value and moved on, so the pixel data is not held twice. The conversion
// to pixmaps happens here, on the thread that runs the window.
void TVConverter_Main_Form::loadPictures(TitlePictures pictures)
{
    setTitlePictures(QPixmap::fromImage(std::move(pictures.background)), QPixmap::fromImage(std::move(pictures.logo)));
    setSocialPicture(QPixmap::fromImage(std::move(pictures.social)));
    // Pairs an object name with a picture file. A name that is not found is skipped without
    // notice, so after renaming a control its icon is simply missing.
    const QList<QPair<const char *, const char *>> glyphs{
        {"add_video", "add.svg"}, {"convert_button", "convert_button.svg"}, {"JvSpeedButton1", "settings.svg"}, {"JvSpeedButton2", "help.svg"}};
    for (const auto &[name, file] : glyphs) {
        if (auto *button = findChild<QAbstractButton *>(QLatin1String(name)))
            button->setIcon(QIcon(QStringLiteral(":/pictures/") + QLatin1String(file)));
    }
    for (const auto &[name, file] : {std::pair{"AddVideo1", "add.svg"}, std::pair{"AddFolder1", "folder.svg"}}) {
        if (auto *action = findChild<QAction *>(QLatin1String(name)))
            action->setIcon(QIcon(QStringLiteral(":/pictures/") + QLatin1String(file)));
        else if (auto *menu = findChild<QMenu *>(QLatin1String(name)))
            menu->setIcon(QIcon(QStringLiteral(":/pictures/") + QLatin1String(file)));
    }
}

void TVConverter_Main_Form::buildMenus()
{
    // Both menus are children of the window and the actions are children of their menu, so
    // everything built here goes when the window does.
    m_addMenu = new QMenu(this);
    m_addMenu->setObjectName(QStringLiteral("PopupMenu3"));
    QAction *addFile = makeAction(m_addMenu, "AddVideo1", QStringLiteral("   Add video file ..."));
    connect(addFile, &QAction::triggered, this, &TVConverter_Main_Form::addFilesRequested);
    m_addMenu->addAction(addFile);
    QMenu *folder = m_addMenu->addMenu(QStringLiteral("   Add files from folder..."));
    // The submenu and the action that represents it in the parent menu are two objects with two
    // names: popUpFolderMenu() finds the menu by the first, loadPictures() finds the action by the
    // second.
    folder->setObjectName(QStringLiteral("AddFolder1Menu"));
    folder->menuAction()->setObjectName(QStringLiteral("AddFolder1"));
    QAction *video = makeAction(folder, "Video1", QStringLiteral("Video files"));
    QAction *audio = makeAction(folder, "Audio1", QStringLiteral("Audio files"));
    connect(video, &QAction::triggered, this, &TVConverter_Main_Form::addVideoFolderRequested);
    connect(audio, &QAction::triggered, this, &TVConverter_Main_Form::addAudioFolderRequested);
    folder->addAction(video);
    folder->addAction(audio);

    m_helpMenu = new QMenu(this);
    m_helpMenu->setObjectName(QStringLiteral("PopupMenu4"));
    QAction *website = makeAction(m_helpMenu, "VisitourWebsite1", QStringLiteral("Visit our Website"));
    QAction *forum = makeAction(m_helpMenu, "SupportForum1", QStringLiteral("Support Forum"));
    QAction *about = makeAction(m_helpMenu, "MenuItem6", QStringLiteral("About"));
    connect(website, &QAction::triggered, this, &TVConverter_Main_Form::websiteRequested);
    connect(forum, &QAction::triggered, this, &TVConverter_Main_Form::forumRequested);
    connect(about, &QAction::triggered, this, &TVConverter_Main_Form::aboutRequested);
    m_helpMenu->addAction(website);
    m_helpMenu->addAction(forum);
    // addSeparator() returns the action that stands for the line, so the separator can carry an
    // object name like the other entries.
    m_helpMenu->addSeparator()->setObjectName(QStringLiteral("MenuItem5"));
    m_helpMenu->addAction(about);
}

QWidget *TVConverter_Main_Form::buildTitleStrip()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("Panel6"));
    strip->setFixedHeight(TitleStripHeight);
    // The fixed height does not set a width. The strip is given its design size before any child
    // is anchored, because the positions below are written for that size.
    strip->resize(kDesignWidth, TitleStripHeight);

    m_titleBackground = makeLabel(strip, "Image3", {}, {0, 0, kDesignWidth, TitleStripHeight});
    m_titleBackground->setScaledContents(true);
    // Held at all four edges, the label grows with the strip, and the scaled contents stretch the
    // picture to fill it.
    m_anchors->keep(m_titleBackground, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    // The logo picture fills this label; its text stands in only where the picture is missing.
    m_logo = makeLabel(strip, "Image1", {}, {7, 8, 480, 58});
    m_logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_anchors->keep(m_logo, Qt::LeftEdge | Qt::TopEdge);
    // Text, not part of the picture, so that it speaks the language chosen. It stands
    // where the picture's name ends, under "Free Video Converter".
    m_tagLine = makeLabel(strip, "tagLine", TagLineText, {7 + 66, 8 + 36, 460, 17});
    m_tagLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tagLine->setStyleSheet(QStringLiteral("color: #a9cdf5; background: transparent;"));
    QFont tagFont = m_tagLine->font();
    tagFont.setPixelSize(13);
    m_tagLine->setFont(tagFont);
    // Presses pass through to what lies beneath: the logo up to x = 487, where it ends (7 + 480),
    // and the background to the right of it. Both are drag areas, so the window can be moved by
    // its tag line too.
    m_tagLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_anchors->keep(m_tagLine, Qt::LeftEdge | Qt::TopEdge);

    auto *settings = new LinkButton(QStringLiteral("Settings"), strip);
    settings->setObjectName(QStringLiteral("JvSpeedButton1"));
    // Ends at 674 + 116 = 790, which is 98 short of the design width of 888. Anchored to the right
    // edge and not the left, the button keeps its width and that distance when the window widens.
    settings->setGeometry(674, 22, 116, 28);
    connect(settings, &QToolButton::clicked, this, &TVConverter_Main_Form::settingsRequested);
    m_anchors->keep(settings, Qt::RightEdge | Qt::TopEdge);
    m_settingsButton = settings;

    auto *help = new LinkButton(QStringLiteral("Help"), strip);
    help->setObjectName(QStringLiteral("JvSpeedButton2"));
    help->setGeometry(796, 22, 84, 28);
    help->setMenu(m_helpMenu);
    // The menu opens on the press itself, so this button has no connection to clicked.
    help->setPopupMode(QToolButton::InstantPopup);
    m_anchors->keep(help, Qt::RightEdge | Qt::TopEdge);
    m_helpButton = help;

    // The two buttons are left out on purpose: a press on them has to open something, not start
    // moving the window.
    m_drag->addArea(m_titleBackground);
    m_drag->addArea(m_logo);
    return strip;
}

QWidget *TVConverter_Main_Form::buildListArea()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("videolist_panel"));
    area->setAttribute(Qt::WA_StyledBackground);
    area->resize(kDesignWidth, kDesignListHeight);

    m_addVideo = new FocusedToolButton(area);
    m_addVideo->setObjectName(QStringLiteral("add_video"));
    m_addVideo->setText(QStringLiteral("Add Video"));
    m_addVideo->setToolTip(m_addVideo->text());
    m_addVideo->setMenu(m_addMenu);
    // Splits the button in two: the main face emits clicked and asks for files directly, while the
    // narrow part at the side opens the menu with the folder choices.
    m_addVideo->setPopupMode(QToolButton::MenuButtonPopup);
    // A tool button shows only its icon unless told otherwise; this one needs its caption.
    m_addVideo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addVideo->setIconSize({28, 28});
    m_addVideo->setCursor(Qt::PointingHandCursor);
    m_addVideo->setGeometry(8, 8, 168, 50);
    connect(m_addVideo, &QToolButton::clicked, this, &TVConverter_Main_Form::addFilesRequested);
    m_anchors->keep(m_addVideo, Qt::LeftEdge | Qt::TopEdge);

    QLabel *formatCaption = makeLabel(area, "Label4", QStringLiteral("Convert to:"), {188, 6, 130, 20});
    m_anchors->keep(formatCaption, Qt::LeftEdge | Qt::TopEdge);
    m_formats = new DropDownList(area);
    // Ties the caption to the list, so that a mnemonic in the caption moves the focus there.
    formatCaption->setBuddy(m_formats);
    m_formats->setObjectName(QStringLiteral("format_combo"));
    m_formats->setMaxVisibleItems(10);
    m_formats->setGeometry(188, 28, 130, 30);
    m_anchors->keep(m_formats, Qt::LeftEdge | Qt::TopEdge);
    // An index of -1 means that the choice was cleared, for instance because every format is
    // greyed. There is no id to report then, so no signal goes out.
    connect(m_formats, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit formatChosen(m_formats->itemData(index).toInt());
    });

    QLabel *profileCaption = makeLabel(area, "Label3", QStringLiteral("Profile Settings:"), {330, 6, 200, 20});
    m_anchors->keep(profileCaption, Qt::LeftEdge | Qt::TopEdge);
    m_profiles = new DropDownList(area);
    profileCaption->setBuddy(m_profiles);
    m_profiles->setObjectName(QStringLiteral("convert_combo"));
    m_profiles->setMaxVisibleItems(20);
    // Ends at 330 + 322 = 652, 12 before the convert button at 664. The list stretches with the
    // right edge while the button moves with it, so the gap stays the same at any width the
    // anchors handle.
    m_profiles->setGeometry(330, 28, 322, 30);
    m_anchors->keep(m_profiles, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    // Covers picks by the user and by selectProfile(). The line it writes to is created later, in
    // buildBottomPanel(), which is in time because the list is still empty until setProfiles() is
    // called.
    connect(m_profiles, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_profileLine->setText(index >= 0 ? QStringLiteral(" ") + m_profiles->itemText(index) : QString());
        if (index >= 0)
            emit profileChosen(m_profiles->itemData(index).toInt());
    });

    m_convert = new FocusedToolButton(area);
    m_convert->setObjectName(QStringLiteral("convert_button"));
    m_convert->setText(QStringLiteral("Convert Videos"));
    m_convert->setToolTip(QStringLiteral("Convert all files"));
    m_convert->setIconSize({28, 28});
    m_convert->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_convert->setCursor(Qt::PointingHandCursor);
    m_convert->setGeometry(664, 8, 216, 50);
    connect(m_convert, &QToolButton::clicked, this, &TVConverter_Main_Form::convertClicked);
    m_anchors->keep(m_convert, Qt::RightEdge | Qt::TopEdge);

    m_grid = new SlideGridView(area);
    // 385 - 66 - 6 gives a height of 313: the grid starts below the row of buttons and ends 6
    // above the bottom of the area.
    m_grid->setGeometry(8, 66, 872, kDesignListHeight - 66 - 6);
    m_anchors->keep(m_grid, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    connect(m_grid, &SlideGridView::rowCountChanged, this, &TVConverter_Main_Form::updateCornerPanels);
    connect(m_grid, &SlideGridView::resized, this, &TVConverter_Main_Form::centreDropHint);

    // 244 + 400 leaves 244 on the right as well, so the hint is centred at the design width. The y
    // of 0 is provisional; centreDropHint() sets the real one when the grid is resized.
    m_dropHint = makeLabel(area, "dragdrop_panel", QStringLiteral("Drag and Drop your file here"),
                           {244, 0, 400, 64});
    m_dropHint->setAlignment(Qt::AlignCenter);
    m_dropTarget = new FileDropTarget(this);
    // In a scrolling view the viewport is the widget under the pointer, so drags arrive there and
    // not at the frame around it.
    m_dropTarget->watch(m_grid->viewport());
    // The hint lies over the middle of the grid. If it were not watched too, files dropped right
    // on its text would miss the grid's viewport.
    m_dropTarget->watch(m_dropHint);
    connect(m_dropTarget, &FileDropTarget::dragActiveChanged, this, &TVConverter_Main_Form::updateDropHint);
    connect(m_dropTarget, &FileDropTarget::dropped, this, &TVConverter_Main_Form::pathsDropped);
    // Keeps the empty flag current before the hint is worked out from it; updateDropHint() itself
    // does not ask the grid for its rows.
    connect(m_grid, &SlideGridView::rowCountChanged, this, [this](int rows) {
        m_listEmpty = rows == 0;
        updateDropHint();
    });

    // Taken while the grid still has its design geometry. QRect's right() and bottom() are the
    // last pixel inside, here 8 + 872 - 1 = 879 and 66 + 313 - 1 = 378, so the version panel lands
    // at x = 879 - 24 - 260 = 595 and y = 378 - 8 - 40 = 330.
    const QRect gridBox = m_grid->geometry();
    m_versionPanel = new QFrame(area);
    m_versionPanel->setObjectName(QStringLiteral("Panel3"));
    m_versionPanel->setGeometry(gridBox.right() - 24 - 260, gridBox.bottom() - 8 - 40, 260, 40);
    auto *version = makeLabel(m_versionPanel, "JvLabel1",
                              QStringLiteral("Orvanta Free Video Converter %1\nby Orvanta Software")
                                  .arg(ProgramVersion),
                              {0, 0, 260, 40});
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption covers its whole panel, which moves the window when pressed.
    version->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_anchors->keep(m_versionPanel, Qt::RightEdge | Qt::BottomEdge);

    m_socialPanel = new QFrame(area);
    m_socialPanel->setObjectName(QStringLiteral("Panel4"));
    m_socialPanel->setGeometry(gridBox.left() + 8, gridBox.bottom() - 8 - 40, 200, 40);
    m_social = new QToolButton(m_socialPanel);
    m_social->setObjectName(QStringLiteral("JvImage2"));
    m_social->setText(QStringLiteral("Follow us"));
    m_social->setToolTip(QStringLiteral("Follow Orvanta Software for news and updates"));
    m_social->setCursor(Qt::PointingHandCursor);
    m_social->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The width fits the text of the button for the time being; setSocialPicture() measures it
    // again once an icon replaces the text.
    m_social->setGeometry(0, 4, m_social->sizeHint().width(), 32);
    connect(m_social, &QToolButton::clicked, this, &TVConverter_Main_Form::socialPageRequested);
    m_anchors->keep(m_socialPanel, Qt::LeftEdge | Qt::BottomEdge);

    m_drag->addArea(area);
    m_drag->addArea(m_dropHint);
    m_drag->addArea(m_versionPanel);
    return area;
}

QWidget *TVConverter_Main_Form::buildBottomPanel()
{
    m_bottom = new QFrame;
    m_bottom->setObjectName(QStringLiteral("settings_panel"));
    m_bottom->setFixedHeight(BottomPanelHeight);
    m_bottom->resize(kDesignWidth, BottomPanelHeight);

    // At the design width this panel spans 8 to 640 and stretches, while the counters panel starts
    // at 888 - 8 - 199 = 681 and only moves, so the gap between them stays at 41.
    QFrame *output = makeSunkenPanel(m_bottom, "Panel2", {8, 6, 632, 132});
    m_anchors->keep(output, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    makeLabel(output, "Label6", QStringLiteral("Video Output Settings:"), {10, 6, 300, 20});
    auto *profileBox = new QFrame(output);
    profileBox->setObjectName(QStringLiteral("JvPanel1"));
    profileBox->setGeometry(10, 28, 612, 28);
    m_anchors->keep(profileBox, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    m_profileLine = makeLabel(profileBox, "video_details", {}, {1, 1, 610, 26});
    m_anchors->keep(m_profileLine, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    QLabel *folderCaption = makeLabel(output, "Label1", QStringLiteral("Video Output Folder:"), {10, 64, 300, 20});
    m_folder = new DirectoryEdit(output);
    folderCaption->setBuddy(m_folder);
    m_folder->setObjectName(QStringLiteral("JvDirectoryEdit1"));
    m_folder->setGeometry(10, 88, 444, 30);
    m_anchors->keep(m_folder, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    // textChanged, unlike textEdited, also fires when code sets the text. setOutputFolder() relies
    // on that.
    connect(m_folder, &QLineEdit::textChanged, this, &TVConverter_Main_Form::outputFolderEdited);
    auto *show = new QPushButton(QStringLiteral("Show Output Folder"), output);
    show->setObjectName(QStringLiteral("Button3"));
    show->setGeometry(462, 88, 160, 30);
    m_anchors->keep(show, Qt::RightEdge | Qt::TopEdge);
    // The folder is read at the moment of the click, so the request carries what the field holds
    // then, including text still being typed.
    connect(show, &QPushButton::clicked, this,
            [this] { emit showOutputFolderRequested(m_folder->text()); });

    QFrame *counters = makeSunkenPanel(m_bottom, "Panel1", {kDesignWidth - 8 - 199, 6, 199, 132});
    m_anchors->keep(counters, Qt::RightEdge | Qt::TopEdge);
    makeLabel(counters, "Label2", QStringLiteral("Videos to process:"), {10, 8, 132, 22});
    m_toProcess = makeLabel(counters, "Label10", QStringLiteral("0"), {142, 8, 46, 22});
    m_toProcess->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeLabel(counters, "Label5", QStringLiteral("Videos converting:"), {10, 32, 132, 22});
    m_converting = makeLabel(counters, "Label8", QStringLiteral("0"), {142, 32, 46, 22});
    m_converting->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_overall = new BlockProgressBar(counters);
    m_overall->setObjectName(QStringLiteral("JvSpecialProgress1"));
    m_overall->setGeometry(10, 60, 151, 22);
    // Stock GNOME has no tray, and a tray's menu is out of reach of a keyboard.
    m_whenDone = new QToolButton(counters);
    m_whenDone->setObjectName(QStringLiteral("WhenDoneButton"));
    m_whenDone->setIcon(QIcon(QStringLiteral(":/pictures/arrow_down.svg")));
    m_whenDone->setPopupMode(QToolButton::InstantPopup);
    m_whenDone->setGeometry(165, 58, 24, 26);
    // The button can be reached with the Tab key, but a click on it does not take the focus away
    // from the control in use.
    m_whenDone->setFocusPolicy(Qt::TabFocus);
    setWhenDoneText(QStringLiteral("When done"));
    auto *empty = new QPushButton(QStringLiteral("Empty Video List"), counters);
    empty->setObjectName(QStringLiteral("Button6"));
    empty->setGeometry(10, 92, 179, 30);
    connect(empty, &QPushButton::clicked, this, &TVConverter_Main_Form::emptyListRequested);
    m_stopAdding = new QPushButton(QStringLiteral("Stop Adding Files"), counters);
    m_stopAdding->setObjectName(QStringLiteral("Button1"));
    m_stopAdding->setToolTip(QStringLiteral("Stop videos load"));
    // These bounds lie over the first row of counters at y = 8, so the button covers "Videos to
    // process:" and its number while it shows. It starts hidden, and setStopAddingVisible() brings
    // it up.
    m_stopAdding->setGeometry(6, 5, 187, 28);
    m_stopAdding->hide();
    connect(m_stopAdding, &QPushButton::clicked, this, &TVConverter_Main_Form::stopAddingRequested);


    m_drag->addArea(m_bottom);
    m_drag->addArea(output);
    m_drag->addArea(counters);
    return m_bottom;
}

// Names the same eight widgets that the build methods pass to m_drag->addArea(). The two are kept
// in step by hand: a new drag area needs its object name here as well.
QStringList TVConverter_Main_Form::dragAreaNames()
{
    return {QStringLiteral("settings_panel"), QStringLiteral("Panel2"), QStringLiteral("Panel1"),
            QStringLiteral("videolist_panel"), QStringLiteral("dragdrop_panel"),
            QStringLiteral("Panel3"), QStringLiteral("Image3"), QStringLiteral("Image1")};
}

void TVConverter_Main_Form::setGridModel(VideoGridModel *model)
{
    // A null model is accepted here and counts as zero rows. The panels and the hint are refreshed
    // directly below, so they are right even if attaching a model does not report a change in the
    // number of rows.
    m_grid->setGridModel(model);
    updateCornerPanels(model ? model->rowCount() : 0);
    m_listEmpty = !model || model->rowCount() == 0;
    updateDropHint();
}

void TVConverter_Main_Form::updateCornerPanels(int rows)
{
    // The corner panels stand over a short list only.
    const bool show = rows < 4;
    m_versionPanel->setVisible(show);
    m_socialPanel->setVisible(show);
    if (show) {
        // The panels are siblings of the grid and overlap it, so they have to be on top of the
        // stacking order to be seen and clicked. With three rows they show, with four they are
        // gone.
        m_versionPanel->raise();
        m_socialPanel->raise();
    }
}

void TVConverter_Main_Form::centreDropHint()
{
    const QRect grid = m_grid->geometry();
    // Only the height is centred and x is kept. With the grid at 66 and 313 tall and a hint of 64,
    // y becomes 66 + 249 / 2 = 190, the half pixel being dropped.
    m_dropHint->move(m_dropHint->x(), grid.top() + (grid.height() - m_dropHint->height()) / 2);
}

void TVConverter_Main_Form::updateDropHint()
{
    const bool dragging = m_dropTarget->dragActive();
    // A property that was not set yet reads as false, so the first call without a drag changes
    // nothing. Comparing first avoids the cost of polishing on calls where the drag state is the
    // same.
    if (m_dropHint->property("dropping").toBool() != dragging) {
        m_dropHint->setProperty("dropping", dragging);
        // The style sheet picks the property up only when the widget is polished again.
        m_dropHint->style()->unpolish(m_dropHint);
        m_dropHint->style()->polish(m_dropHint);
    }
    // Over a filled list the hint comes up only while files are dragged; over an empty list it
    // stays, and the drag just changes its look.
    const bool visible = m_listEmpty || dragging;
    m_dropHint->setVisible(visible);
    if (visible)
        m_dropHint->raise();
}

void TVConverter_Main_Form::setFormats(const QList<QPair<int, QString>> &formats)
{
    fillChooser(
        m_formats, formats, [this](int id) { return m_chooserStates.format(id); }, m_chooserStates.unavailableMark());
    // fillChooser() worked silently, so the choice is reported once here, when the list is
    // complete. An empty list, or one that is all greyed, leaves no choice and sends nothing.
    if (m_formats->currentIndex() >= 0)
        emit formatChosen(m_formats->currentData().toInt());
}

void TVConverter_Main_Form::setProfiles(const QList<QPair<int, QString>> &profiles)
{
    fillChooser(
        m_profiles, profiles, [this](int id) { return m_chooserStates.profile(id); },
        m_chooserStates.unavailableMark());
    const int index = m_profiles->currentIndex();
    // The handler that normally writes this line was blocked during the fill, so the line is set
    // by hand. It is written before the signal goes out, so receivers find the window already up
    // to date, and it is cleared when nothing could be chosen.
    m_profileLine->setText(index < 0 ? QString() : QStringLiteral(" ") + m_profiles->itemText(index));
    if (index >= 0)
        emit profileChosen(m_profiles->itemData(index).toInt());
}

void TVConverter_Main_Form::setChooserStates(const ChooserStates &states)
{
    // Stored first because the lambdas below read the member and not the parameter. setFormats()
    // and setProfiles() use the stored copy as well, so lists filled later get the same states.
    m_chooserStates = states;
    const QString mark = states.unavailableMark();
    applyStates(
        m_formats, [this](int id) { return m_chooserStates.format(id); }, mark);
    applyStates(
        m_profiles, [this](int id) { return m_chooserStates.profile(id); }, mark);
    // Choosing another format fills the profiles afresh, with their states.
    if (m_formats->currentIndex() >= 0 && !itemEnabled(m_formats, m_formats->currentIndex()))
        m_formats->setCurrentIndex(firstEnabledItem(m_formats));
    else if (m_profiles->currentIndex() >= 0 && !itemEnabled(m_profiles, m_profiles->currentIndex()))
        m_profiles->setCurrentIndex(firstEnabledItem(m_profiles));
}

// False leaves the present choice as it was. A change goes through the same handler as a pick by
// the user and so emits formatChosen.
bool TVConverter_Main_Form::selectFormat(int formatId)
{
    return chooseItem(m_formats, formatId);
}

// Belongs after selectFormat() when both are set: setProfiles() falls back to the first profile
// that can be chosen, so a refill caused by a new format would undo a profile selected earlier.
bool TVConverter_Main_Form::selectProfile(int profileId)
{
    return chooseItem(m_profiles, profileId);
}

// The explicit check matters because the data of an empty choice would convert to 0, which could
// be taken for a real id; -1 stands for no choice here and in selectedProfileId().
int TVConverter_Main_Form::selectedFormatId() const
{
    return m_formats->currentIndex() < 0 ? -1 : m_formats->currentData().toInt();
}

int TVConverter_Main_Form::selectedProfileId() const
{
    return m_profiles->currentIndex() < 0 ? -1 : m_profiles->currentData().toInt();
}

void TVConverter_Main_Form::setOutputFolder(const QString &folder)
{
    // QLineEdit does not emit textChanged when the new text equals the old one, so that case is
    // reported by hand. In the other branch the field's own signal does it, and emitting there too
    // would report the change twice.
    if (m_folder->text() == folder)
        emit outputFolderEdited(folder); // a change made in code is reported like an edit
    else
        m_folder->setText(folder);
}

QString TVConverter_Main_Form::outputFolder() const
{
    return m_folder->text();
}

void TVConverter_Main_Form::setFolderPrompt(const QString &prompt)
{
    m_folder->setPrompt(prompt);
}

void TVConverter_Main_Form::setFolderChooser(
    std::function<QString(QWidget *, const QString &, const QString &)> chooser)
{
    m_folder->setChooser(std::move(chooser));
}

void TVConverter_Main_Form::setVideosToProcess(int count)
{
    m_toProcess->setText(QString::number(count));
}

void TVConverter_Main_Form::setVideosConverting(int count)
{
    m_converting->setText(QString::number(count));
}

void TVConverter_Main_Form::setOverallProgress(int percent)
{
    m_overall->setValue(percent);
}

int TVConverter_Main_Form::overallProgress() const
{
    return m_overall->value();
}

void TVConverter_Main_Form::setStopAddingVisible(bool visible)
{
    m_stopAdding->setVisible(visible);
    // The button shares its place with the first counter row and no layout separates them, so it
    // has to be put on top whenever it is shown.
    if (visible)
        m_stopAdding->raise();
}

// A tool button does not take ownership of its menu, so the caller has to keep the menu alive for
// as long as the button may open it.
void TVConverter_Main_Form::setWhenDoneMenu(QMenu *menu)
{
    m_whenDone->setMenu(menu);
}

// The button shows only an arrow, so the text goes to the hint for the mouse and to the accessible
// name for screen readers. Both are set together so that they cannot drift apart.
void TVConverter_Main_Form::setWhenDoneText(const QString &text)
{
    m_whenDone->setToolTip(text);
    m_whenDone->setAccessibleName(text);
}

// Shown from the start and until setTagLine() replaces it.
const QString TVConverter_Main_Form::TagLineText = QStringLiteral("Convert any video or audio file in a few clicks");

void TVConverter_Main_Form::setTagLine(const QString &text)
{
    m_tagLine->setText(text);
}

void TVConverter_Main_Form::setTitlePictures(const QPixmap &background, const QPixmap &logo)
{
    // A missing background leaves the label without a picture, and the gradient the style sheet
    // gives Image3 is seen instead.
    if (!background.isNull())
        m_titleBackground->setPixmap(background);
    if (!logo.isNull()) {
        // The picture is fitted into the label's 480 by 58 without distortion: one of 960 by 116
        // fills it exactly, while one of 480 by 116 is limited by its height and comes out 240
        // wide.
        m_logo->setPixmap(logo.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        m_logo->setTextFormat(Qt::RichText);
        m_logo->setText(
            QStringLiteral("<span style=\"font-size:34px; font-weight:bold; color:#ffffff;\">Orvanta</span>"
                           "<span style=\"font-size:26px; color:#cfe2ff;\">&nbsp;Free Video Converter</span>"));
    }
}

void TVConverter_Main_Form::setSocialPicture(const QPixmap &picture)
{
    m_social->setIcon(QIcon(picture));
    // The size is taken in points and not in pixels: a picture of 400 by 64 pixels with a ratio of
    // 2 counts as 200 by 32. boundedTo() limits width and height separately, so the icon box
    // cannot outgrow its panel.
    m_social->setIconSize(picture.deviceIndependentSize().toSize().boundedTo({200, 32}));
    m_social->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Measured after the style has changed to icon only, since the size hint would otherwise still
    // include the text.
    m_social->resize(m_social->sizeHint().boundedTo(m_socialPanel->size()));
}

bool TVConverter_Main_Form::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, this filter sees the events of every object in it, so the
    // cheap test of the type comes first. It is also what makes the cast to QKeyEvent valid.
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // A key press also passes through objects that are not widgets, such as the native window;
        // the null check skips those. Comparing window() keeps keys pressed in dialogs and other
        // top-level windows from counting.
        if (widget && widget->window() == this && IsDebugSwitchKey(key->key(), key->modifiers())) {
            emit logSwitchKeyPressed();
            // Stops the event here, so the focused control does not act on the key as well.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TVConverter_Main_Form::centreOnScreen()
{
    // The available geometry leaves out task bars and docks. Without a screen the window stays
    // where it is.
    if (const QScreen *screen = this->screen())
        placeWithin(screen->availableGeometry());
}

void TVConverter_Main_Form::placeWithin(const QRect &available)
{
    // At 200 % a 1920x1080 screen has 540 points of height: the window gives up
    // some of its list's height rather than reach past the screen's edges, where
    // its title bar and bottom panel could not be reached. The window manager's
    // frame is not known before the window is shown, so room is left for one.
    const int room = available.height() - kFrameAllowance;
    // With 540 points available the room is 500, so the minimum drops from 600 to 500. With 420
    // the room is 380, and the floor of 400 wins, even though the window is then taller than the
    // room.
    if (minimumHeight() > room)
        setMinimumHeight(std::max(kSmallestHeight, room));
    // Follows the change of the minimum, because resize() does not go below the minimum height: in
    // the other order a window of 600 would stay at 600.
    if (height() > room)
        resize(width(), std::max(minimumHeight(), room));
    // Built at the origin with the new size and then moved as a whole, so the corrections below
    // shift the window without changing its size.
    QRect frame(QPoint(), size());
    frame.moveCenter(available.center());
    // Never above the top or left of the left edge, where the title bar would be out of reach.
    frame.moveTop(std::max(frame.top(), available.top() + kFrameAllowance / 2));
    // Comes after the centring and overrides it: a window 888 wide on a screen of 800 would start
    // at about -44 and is moved to the left edge, so what does not fit hangs over on the right.
    frame.moveLeft(std::max(frame.left(), available.left()));
    move(frame.topLeft());
}

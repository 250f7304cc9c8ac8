#pragma once

#include "encoder/chooserstates.h"

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <functional>

class AnchorKeeper;
class BlockProgressBar;
class DirectoryEdit;
class FileDropTarget;
class FlatHint;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class SlideGridView;
class VideoGridModel;
class WindowDragFilter;

// The main window: the title strip, the list area with the slide grid and the
// bottom panel with the output settings and the counters. It only lays out its
// controls, reports what the user does and shows what it is given; the engine
// behind it is wired by its owner. Every control carries its design name as its
// object name, so captions can be replaced by name.
class TVConverter_Main_Form : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int TitleStripHeight = 71;
    static constexpr int BottomPanelHeight = 144;

    explicit TVConverter_Main_Form(QWidget *parent = nullptr);

    SlideGridView *grid() const { return m_grid; }
    void setGridModel(VideoGridModel *model);

    // The format and profile choosers, as (id, label) pairs in display order.
    // Filling selects the first item and reports it as chosen.
    void setFormats(const QList<QPair<int, QString>> &formats);
    void setProfiles(const QList<QPair<int, QString>> &profiles);
    int selectedFormatId() const; // -1 when the chooser is empty
    // Chooses the item of that id and reports it as chosen; false, and nothing
    // changed, when the chooser has no such item.
    bool selectFormat(int formatId);
    bool selectProfile(int profileId);
    int selectedProfileId() const; // -1 when the chooser is empty
    // Greys the items that cannot be chosen and gives the items their hints, now and
    // at every later filling. A chosen item that can no longer be chosen gives way
    // to the first one that can, reported as chosen.
    void setChooserStates(const ChooserStates &states);

    // The output folder edit. Setting the text reports it like a user's edit.
    void setOutputFolder(const QString &folder);
    QString outputFolder() const;
    void setFolderPrompt(const QString &prompt);
    // Replaces the folder dialog of the browse button (tests use this).
    void setFolderChooser(std::function<QString(QWidget *, const QString &, const QString &)> chooser);

    void setVideosToProcess(int count);
    void setVideosConverting(int count);
    void setOverallProgress(int percent);
    int overallProgress() const;
    void setStopAddingVisible(bool visible);
    // "When done" beside the overall bar: the tray's choice, also where no tray is.
    void setWhenDoneMenu(QMenu *menu);
    // Its hint and the name a screen reader gives it.
    void setWhenDoneText(const QString &text);

    // The line under the program's name in the title strip, in English.
    static const QString TagLineText;
    void setTagLine(const QString &text);
    // Pictures of the title strip; without them the strip draws its own.
    void setTitlePictures(const QPixmap &background, const QPixmap &logo);
    void setSocialPicture(const QPixmap &picture);

    // Centred on its screen and kept inside it: on a short screen (200 % on
    // 1920x1080) the window becomes lower, down to a height that keeps it usable.
    void centreOnScreen();
    // The same within the given part of a screen, in device-independent pixels.
    void placeWithin(const QRect &available);

    // Adds the keyboard shortcut of each button to its hint, after the language
    // has set the hints: "Add Video (Ctrl+O)".
    void showShortcutsInHints();
    // The keys of the window's commands; the hints and menus show the same keys.
    static QKeySequence addVideoKeys() { return QKeySequence(Qt::CTRL | Qt::Key_O); }
    static QKeySequence addFolderKeys() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O); }
    static QKeySequence convertKeys() { return QKeySequence(Qt::CTRL | Qt::Key_Return); }
    static QKeySequence helpKeys() { return QKeySequence(Qt::Key_F1); }
    static QKeySequence settingsKeys() { return QKeySequence(Qt::CTRL | Qt::Key_Comma); }
    static QKeySequence aboutKeys() { return QKeySequence(Qt::CTRL | Qt::Key_F1); }
    static QKeySequence browseKeys() { return QKeySequence(Qt::CTRL | Qt::Key_B); }

    // The English names of the controls that show no caption of their own.
    static const QString VideoListName;
    static const QString OverallProgressName;
    static const QString BrowseName;
    // Names every control for a screen reader in the current language: those with
    // a caption beside them by that caption, the others by the texts above.
    // Runs after every language load, as the captions change with it.
    void nameControls();

    // Names of the controls that move the window when pressed.
    static QStringList dragAreaNames();

signals:
    void addFilesRequested();
    void addVideoFolderRequested();
    void addAudioFolderRequested();
    void stopAddingRequested();
    void convertClicked();
    void emptyListRequested();
    void formatChosen(int formatId);
    void profileChosen(int profileId);
    void outputFolderEdited(const QString &folder);
    void showOutputFolderRequested(const QString &folder);
    void settingsRequested();
    void websiteRequested();
    void forumRequested();
    void aboutRequested();
    void socialPageRequested();
    // F1: the help page.
    void helpPageRequested();
    // Ctrl+Alt+D went down anywhere in the window.
    void logSwitchKeyPressed();
    void windowMoveStarted();
    // Local files and folders were dropped on the grid or on the panel over it,
    // in their order; ignored counts the dropped addresses that are not local
    // files. The panel "Drag and Drop your file here" stands over an empty list,
    // and over any list while a drag hovers it, drawn then as the drop hint.
    void pathsDropped(const QStringList &paths, int ignored);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTitleStrip();
    QWidget *buildListArea();
    QWidget *buildBottomPanel();
    void buildMenus();
    void buildShortcuts();
    void popUpFolderMenu();
    struct TitlePictures
    {
        QImage background;
        QImage logo;
        QImage social;
    };
    void loadPictures(TitlePictures pictures);
    void updateCornerPanels(int rows);
    void centreDropHint();
    void updateDropHint();

    AnchorKeeper *m_anchors = nullptr;
    WindowDragFilter *m_drag = nullptr;
    FlatHint *m_hint = nullptr;

    QLabel *m_titleBackground = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_tagLine = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QToolButton *m_helpButton = nullptr;

    QToolButton *m_addVideo = nullptr;
    QComboBox *m_formats = nullptr;
    QComboBox *m_profiles = nullptr;
    QToolButton *m_convert = nullptr;
    SlideGridView *m_grid = nullptr;
    QLabel *m_dropHint = nullptr;
    FileDropTarget *m_dropTarget = nullptr;
    bool m_listEmpty = true;
    QFrame *m_versionPanel = nullptr;
    QFrame *m_socialPanel = nullptr;
    QToolButton *m_social = nullptr;

    QWidget *m_bottom = nullptr;
    QLabel *m_profileLine = nullptr;
    ChooserStates m_chooserStates;
    DirectoryEdit *m_folder = nullptr;
    QLabel *m_toProcess = nullptr;
    QLabel *m_converting = nullptr;
    BlockProgressBar *m_overall = nullptr;
    QToolButton *m_whenDone = nullptr;
    QPushButton *m_stopAdding = nullptr;

    QMenu *m_addMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
};

#pragma once

#include "encoder/availableencoders.h"
#include "encoder/encoderlistquery.h"
#include "engine/conversionengine.h"
#include "engine/savedentrylist.h"
#include "integration/tray/donenotifier.h"
#include "integration/tray/trayicon.h"
#include "integration/tray/unattendedbatch.h"
#include "intake/batchintake.h"
#include "intake/intakerefusals.h"
#include "intake/mediaprobe.h"
#include "shell/freedmemory.h"
#include "ui/slides/slidecontextmenu.h"
#include "ui/windows/modalwindowkeeper.h"
#include "ui/windows/promobanner.h"
#include "ui/windows/stopconfirmation.h"
#include "ui/windows/tvconverter_main_form.h"
#include "ui/windows/widgetcaptionaccess.h"

#include <QObject>
#include <functional>

class ConfigStore;
class Desktop;
class Tsettings_form;

// Runs the main window: its start-up and show steps, and the wiring of every
// control to the engine, the intake, the settings and the companions. The
// window itself only lays out widgets and announces what the user did.
class MainFormController : public QObject
{
    Q_OBJECT

public:
    MainFormController(ConfigStore &inifile, Desktop &desktop, QObject *parent = nullptr);
    ~MainFormController() override;

    TVConverter_Main_Form &form() { return m_form; }
    ConversionEngine &engine() { return m_engine; }
    BatchIntake &intake() { return m_intake; }
    MediaProbe &probe() { return m_probe; }
    TrayIcon &tray() { return m_tray; }
    PromoBanner &banner() { return m_banner; }
    UnattendedBatch &unattended() { return m_unattended; }

    // The start-up steps once the settings file has been read.
    void FormCreate();
    // Runs each time the window becomes visible: language, texts, encoder line.
    void FormShow();

    // The file and folder dialogs; tests put their own answers in. The file
    // dialog gives every file the user selected.
    void setFileChooser(std::function<QStringList()> chooser) { m_chooseFile = std::move(chooser); }
    void setFolderChooser(std::function<QString(const QString &prompt)> chooser) { m_chooseFolder = std::move(chooser); }

    void add_videoClick();
    // Where the Add Video dialog opens: the folder files were last added from, while
    // it is there, else the home folder.
    QString addDialogFolder() const;
    void Video1Click();
    void Audio1Click();
    // Adds the slides of the list saved by the last run, then keeps the list saved.
    void restoreSavedList();
    // "Convert Videos" and "Empty Video List".
    void convert_buttonClick() { m_engine.convertAll(); }
    void Button6Click();
    // Adds one file; a refusal is told at once unless an intake runs, which tells
    // its refusals together when it ends.
    void AddVideoFile(const QString &path);
    // Files and folders from a drop, the command line or a second copy, in their
    // order: files as "Add Video" adds them, folders walked for every video and
    // audio file as "Add Folder" walks them, with the Stop button.
    void addPaths(const QStringList &paths);
    // Opens the settings window modally; its choices take effect at once.
    void AdvancedSettings1Click();
    // Connects a settings window's choices to the store and the program.
    void connectSettingsWindow(Tsettings_form &window);
    void showAbout();
    // Opens the menu of a slide at globalPos; the menu is the grid's child until it closes.
    void showSlideMenu(const QString &videoId, const QPoint &globalPos);
    // What the slide menu's items do.
    void slideMenuChosen(const QString &videoId, SlideContextMenu::Choice choice);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireWindow();
    void wireGrid();
    void removeSlide(const QString &videoId);
    void addFolder(const QStringList &masks, const QString &prompt);
    // A file that a slide already shows is left out and told, unless evenIfListed.
    void addFile(const QString &path, bool evenIfListed = false);
    // The files the open notice left out as already listed, added after all.
    void addDuplicatesAgain(const QStringList &paths);
    void folderSkipped(const QString &folder, const QString &reason);
    // Tells what the intake could not take since the last time, in the notice
    // that is open or in a new one.
    void showRefusals();
    void fillProfiles(int formatId);
    // The format and profile chosen last time, kept from now on.
    void restoreChosenProfile();
    void JvDirectoryEdit1Change(const QString &folder);
    void showCounters();
    void pathsDropped(const QStringList &paths, int ignored);
    // The stored number of conversions at once, for the engine.
    void applyConvertCount();
    // The segment settings, as stored, to the engine.
    void applySegments();
    // The held texts of the language: hints, prompts, the grid's hints.
    void applyInterfaceTexts();
    // Greys the formats and profiles whose encoder the installed ffmpeg lacks, and
    // gives the choosers their hints in the language of the moment.
    void applyChooserStates();

    // Each part comes after what it points at, so it goes before it: the window's
    // companions end while the window and the engine are still there. The order is
    // also the order of the start-up: the tray's items must exist before the
    // companions that hang on them.
    ConfigStore &m_inifile;
    Desktop &m_desktop;
    ConversionEngine m_engine;
    SavedEntryList m_savedList;
    MediaProbe m_probe;
    BatchIntake m_intake;
    TVConverter_Main_Form m_form;
    WidgetCaptionAccess m_captions;
    StopConfirmation m_stopConfirmation{m_engine, m_desktop};
    // A child of the window all the same, so that the language loader finds its items.
    TrayIcon m_tray;
    PromoBanner m_banner;
    DoneNotifier m_notifier;
    UnattendedBatch m_unattended;
    ModalWindowKeeper m_modalKeeper;
    IntakeRefusals m_pendingRefusals;
    // What the open notice tells; a closed notice has been read.
    IntakeRefusals m_shownRefusals;
    std::function<QStringList()> m_chooseFile;
    std::function<QString(const QString &)> m_chooseFolder;
    // Asked once, when the window first shows: until it answers, everything is offered.
    EncoderListQuery m_encoderQuery;
    AvailableEncoders m_encoders;
    bool m_encodersAsked = false;
};

/*
 * Connects the main window, the tray and the settings window to the conversion engine and carries
 * the stored settings into it. The constructor makes the connections, FormCreate then puts the
 * stored values into the window, and FormShow loads the language whenever code shows the window.
 * Files from the dialog, a folder walk, a drop or the saved list end in AddVideo, which works on
 * the engine's rows, and the probe starts on each one added. What is refused on the way gathers in
 * m_pendingRefusals until showRefusals tells it in one notice. Choices in the settings window are
 * written to the store and take effect at once.
 */
#include "ui/windows/mainformcontroller.h"

#include "encoder/encoderlocation.h"
#include "encoder/outputformats.h"
#include "engine/videolist.h"
#include "i18n/interfacetexts.h"
#include "i18n/language.h"
#include "i18n/loadlanguage.h"
#include "i18n/qttranslations.h"
#include "i18n/translate.h"
#include "intake/addvideo.h"
#include "intake/intakefilters.h"
#include "shell/configkeys.h"
#include "shell/configstore.h"
#include "shell/debugswitch.h"
#include "shell/desktop.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/settingsfolder.h"
#include "shell/systemfilename.h"
#include "shell/winver.h"
#include "ui/skins/skinlibrary.h"
#include "ui/slides/slidegridview.h"
#include "ui/windows/browseforfolderdialog.h"
#include "ui/windows/filedroptarget.h"
#include "ui/windows/helplinks.h"
#include "ui/windows/taboutbox.h"
#include "ui/windows/traypictures.h"
#include "ui/windows/captionnames.h"
#include "ui/windows/tsettings_form.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

namespace {
QList<QPair<int, QString>> chooserPairs(const QList<ChooserItem> &items)
{
    QList<QPair<int, QString>> pairs;
    pairs.reserve(items.size());
    for (const ChooserItem &item : items)
        pairs.append({item.key, item.label});
    return pairs;
}

QString operatingSystemLine()
{
#ifdef Q_OS_WIN
    return QStringLiteral("--- Operating System Found :  Windows ") + WinVer();
#else
    return QStringLiteral("--- Operating System Found :  ") + WinVer();
#endif
}
}

// Members are built in the order the header declares them, whatever this list says. m_form is not
// listed but already exists when m_tray, m_banner and m_notifier take it, and the banner's parent
// is found in it by object name, so renaming settings_panel would hand the banner a null parent.
MainFormController::MainFormController(ConfigStore &inifile, Desktop &desktop, QObject *parent)
    : QObject(parent)
    , m_inifile(inifile)
    , m_desktop(desktop)
    , m_engine(desktop)
    , m_savedList(m_engine.rows(), SettingsFolder() + QStringLiteral("OrvantaConverter.list.json"))
    , m_probe(m_engine.rows())
    , m_tray(&m_form, TrayPictures())
    , m_banner(m_form.findChild<QWidget *>(QStringLiteral("settings_panel")), desktop)
    , m_notifier(&m_form, m_tray.icon(), desktop)
    , m_unattended(m_engine, m_tray)
    , m_modalKeeper(&m_form)
{
    m_form.setGridModel(&m_engine.grid());
    // Qt wants the filters as one string parted by ";;". The preselected filter is a local that
    // the dialog may overwrite, so each opening starts with the same one again.
    m_chooseFile = [this] {
        const QStringList filters = OpenDialogNameFilters();
        QString selected = filters.value(OpenDialogSelectedFilter);
        return QFileDialog::getOpenFileNames(&m_form, QString(), addDialogFolder(),
                                             filters.join(QStringLiteral(";;")), &selected);
    };
    m_chooseFolder = [this](const QString &prompt) { return BrowseForFolderDialog::getFolder(&m_form, prompt); };
    wireWindow();
    wireGrid();
    // From here on eventFilter sees the window's show and close events; without it FormShow would
    // not run when the window is shown, and closing would not ask.
    m_form.installEventFilter(this);
    connect(m_tray.icon(), &QSystemTrayIcon::activated, &m_modalKeeper, &ModalWindowKeeper::restoreModalWindow);
}

MainFormController::~MainFormController()
{
    // The list as it was at the end: conversions under way come back stopped.
    m_savedList.saveNow();
}

// Calls AddVideo directly instead of addFile: a list may hold the same source twice, because "Add
// again" allows it, and the duplicate check would drop the second slide.
void MainFormController::restoreSavedList()
{
    // A reading problem is only logged; whatever entries were read still go through the loop.
    QString problem;
    const QList<SavedEntryList::Entry> saved = m_savedList.read(&problem);
    if (!problem.isEmpty())
        WriteLog(QStringLiteral("Err - ") + problem);
    for (const SavedEntryList::Entry &item : saved) {
        // A missing file goes to the log only and is not counted among the refusals, so no notice
        // mentions it.
        if (!SystemFileName::status(item.source).isFile) {
            WriteLog(QStringLiteral("Inf - A file of the saved list is gone, left out: ") + item.source);
            continue;
        }
        // A box per refused file would hold the start, and files handed over by a
        // second copy meanwhile would be lost: they are told together, in the notice.
        const Tconv_video *entry = AddVideo(
            item.source, m_engine.rows(), [this](const QString &refused) { m_pendingRefusals.addFile(refused); },
            [this](const Tconv_video &added) { m_probe.start(added); });
        // AddVideo gives null for a refused file, so a state is restored only to a slide that
        // exists.
        if (entry)
            SavedEntryList::restoreState(m_engine.rows(), entry->VideoID, item);
    }
    // Saving starts after the loop, when the restored slides and their states are in place, not
    // while the list is half filled.
    m_savedList.startSaving();
    showRefusals();
}

// Runs once, from the constructor: a second call would double the connections, and each signal
// would then act twice. The stored limits go to the engine first, before any control can start a
// conversion.
void MainFormController::wireWindow()
{
    applyConvertCount();
    applySegments();
    // The engine gets a function, not a value, so it sees the profile selected at the moment it
    // asks.
    m_engine.setSelectedProfileReader([this] { return m_form.selectedProfileId(); });
    connect(&m_engine, &ConversionEngine::countersChanged, this, &MainFormController::showCounters);

    connect(&m_form, &TVConverter_Main_Form::addFilesRequested, this, &MainFormController::add_videoClick);
    connect(&m_form, &TVConverter_Main_Form::addVideoFolderRequested, this, &MainFormController::Video1Click);
    connect(&m_form, &TVConverter_Main_Form::addAudioFolderRequested, this, &MainFormController::Audio1Click);
    connect(&m_form, &TVConverter_Main_Form::stopAddingRequested, &m_intake, &BatchIntake::stop);
    connect(&m_intake, &BatchIntake::addingChanged, &m_form, &TVConverter_Main_Form::setStopAddingVisible);
    // The intake hands each file back to addFile, which only collects refusals; walkFinished below
    // then tells them together.
    m_intake.setAddFile([this](const QString &path) { addFile(path); });
    connect(&m_intake, &BatchIntake::folderSkipped, this, &MainFormController::folderSkipped);
    connect(&m_intake, &BatchIntake::walkFinished, this, &MainFormController::showRefusals);

    connect(&m_form, &TVConverter_Main_Form::convertClicked, this, &MainFormController::convert_buttonClick);
    connect(&m_form, &TVConverter_Main_Form::emptyListRequested, this, &MainFormController::Button6Click);
    // Must be connected before restoreChosenProfile runs, since selecting the stored format there
    // relies on this slot to fill in the profiles of that format. Slots run in the order they were
    // connected, so the profiles are also refilled before the new format is stored.
    connect(&m_form, &TVConverter_Main_Form::formatChosen, this, &MainFormController::fillProfiles);
    // The answer comes later, possibly after the window has been shown, so the chooser states are
    // applied again with the real list.
    connect(&m_encoderQuery, &EncoderListQuery::listed, this, [this](const AvailableEncoders &encoders) {
        m_encoders = encoders;
        applyChooserStates();
    });
    // FormCreate depends on this connection: the stored folder reaches the engine only because
    // putting it into the edit announces a change.
    connect(&m_form, &TVConverter_Main_Form::outputFolderEdited, this, &MainFormController::JvDirectoryEdit1Change);
    connect(&m_form, &TVConverter_Main_Form::showOutputFolderRequested, this,
            [this](const QString &folder) { m_desktop.open(folder); });

    connect(&m_form, &TVConverter_Main_Form::settingsRequested, this, &MainFormController::AdvancedSettings1Click);
    connect(&m_form, &TVConverter_Main_Form::aboutRequested, this, &MainFormController::showAbout);
    connect(&m_form, &TVConverter_Main_Form::websiteRequested, this, [this] { OpenProductPage(m_desktop); });
    connect(&m_form, &TVConverter_Main_Form::forumRequested, this, [this] { OpenSupportForum(m_desktop); });
    connect(&m_form, &TVConverter_Main_Form::socialPageRequested, this, [this] { OpenSocialPage(m_desktop); });
    connect(&m_form, &TVConverter_Main_Form::helpPageRequested, this, [this] { OpenProductPage(m_desktop); });
    connect(&m_form, &TVConverter_Main_Form::pathsDropped, this, &MainFormController::pathsDropped);
    // The notifier is the context object, so the connection ends with it, before the window and
    // the engine are destroyed. The output folder is read when the list finishes, not when the
    // connection is made.
    connect(&m_engine, &ConversionEngine::listFinished, &m_notifier, [this](int converted, int failed) {
        m_notifier.listFinished(converted, failed, m_engine.outputFolderPath());
    });
    connect(&m_form, &TVConverter_Main_Form::logSwitchKeyPressed, this,
            [this] { SwitchOnDebugLog(m_inifile, m_desktop); });

    connect(&m_tray, &TrayIcon::settingsRequested, this, &MainFormController::AdvancedSettings1Click);
    connect(&m_tray, &TrayIcon::aboutRequested, this, &MainFormController::showAbout);
    // The first-minimise balloon is not the list's: a click on it opens nothing.
    connect(&m_tray, &TrayIcon::balloonShown, &m_notifier, &DoneNotifier::forgetBalloon);
    // The same choices as the tray's, in the window too: one menu, one choice.
    m_form.setWhenDoneMenu(m_unattended.whenDone().menu());
    connect(m_unattended.whenDone().menu(), &QMenu::aboutToShow, &m_unattended.whenDone(),
            &WhenDoneAction::retranslate);
    // The tray reads and writes the flag through the store each time, so no second copy here can
    // fall out of step.
    m_tray.setMessageFlag([this] { return m_inifile.ReadBoolean(ConfigKeys::Message); },
                          [this](bool shown) { m_inifile.WriteBoolean(ConfigKeys::Message, shown); });
}

// The convert, stop and play icons share one engine slot, so what a click does is settled there.
// Deleting takes a detour through removeSlide, which may ask first.
void MainFormController::wireGrid()
{
    SlideGridView *grid = m_form.grid();
    connect(grid, &SlideGridView::convertIconClicked, &m_engine, &ConversionEngine::activate);
    connect(grid, &SlideGridView::stopIconClicked, &m_engine, &ConversionEngine::activate);
    connect(grid, &SlideGridView::playIconClicked, &m_engine, &ConversionEngine::activate);
    connect(grid, &SlideGridView::deleteIconClicked, this, &MainFormController::removeSlide);
    connect(grid, &SlideGridView::thumbnailDoubleClicked, &m_engine, &ConversionEngine::openSource);
    connect(grid, &SlideGridView::menuRequested, this, &MainFormController::showSlideMenu);
}

// The delete icon and the menu's Remove item both come through here, so neither can skip the
// question; a "no" leaves the slide as it was.
void MainFormController::removeSlide(const QString &videoId)
{
    if (m_stopConfirmation.confirmRemove(videoId))
        m_engine.remove(videoId);
}

// The menu does not block: popup() returns at once while conversions go on. The handler therefore
// captures the id and not the entry pointer, which could be stale by the time an item is chosen.
void MainFormController::showSlideMenu(const QString &videoId, const QPoint &globalPos)
{
    const Tconv_video *entry = m_engine.rows().entry(videoId);
    if (!entry)
        return;
    const bool hasOutput = entry->State == RowState::Done && !entry->OutputPath.isEmpty();
    auto *menu = new SlideContextMenu(entry->State, hasOutput, m_form.grid());
    // Nothing here keeps the pointer, so the menu has to delete itself on closing; otherwise every
    // opened menu would stay with the grid as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &SlideContextMenu::chosen, this,
            [this, videoId](SlideContextMenu::Choice choice) { slideMenuChosen(videoId, choice); });
    menu->popup(globalPos);
}

// Looks the entry up again, because the slide may have been removed or changed state while the
// menu was open. If it finished converting in the meantime, CopyPath gives the output's path and
// no longer the source's.
void MainFormController::slideMenuChosen(const QString &videoId, SlideContextMenu::Choice choice)
{
    const Tconv_video *entry = m_engine.rows().entry(videoId);
    if (!entry)
        return;
    // A done slide's file is its output; any other's is its source.
    const bool done = entry->State == RowState::Done && !entry->OutputPath.isEmpty();
    const QString path = done ? entry->OutputPath : entry->SourcePath;
    switch (choice) {
    case SlideContextMenu::Choice::ConvertAgain:
        m_engine.convertAgain(videoId);
        break;
    case SlideContextMenu::Choice::Stop:
        // The slide stays, stopped, and can be converted again.
        if (IsActive(entry->State))
            m_engine.StopEntry(videoId);
        break;
    case SlideContextMenu::Choice::Play:
        // Checked again here, as the slide may no longer be done although it was when the menu
        // opened.
        if (done)
            m_engine.OpenOutput(videoId);
        break;
    case SlideContextMenu::Choice::ShowInFolder:
        // absolutePath() leaves out the file name, so for /films/a.mp4 it is the folder /films
        // that opens.
        m_desktop.open(QFileInfo(path).absolutePath());
        break;
    case SlideContextMenu::Choice::Remove:
        removeSlide(videoId);
        break;
    case SlideContextMenu::Choice::CopyPath:
        QGuiApplication::clipboard()->setText(path);
        break;
    }
}

void MainFormController::FormCreate()
{
    // Set before the first WriteLog below, so that the stored switch already holds for the opening
    // lines.
    LogEnabled = m_inifile.ReadBoolean(ConfigKeys::LogFile);
    WriteLog(QStringLiteral("--- Orvanta Free Viodeo Converter - version 4.00 ---"));
    WriteLog(QStringLiteral("--- Checking System ... ---"));
    WriteLog(operatingSystemLine());
    // Newer systems minimise to the task bar; the tray icon also refuses to hide
    // the window where no tray exists to bring it back.
    m_tray.setMinimizeToTray(!IsVistaOrLater());

    // -1 is the plain platform look; a position past the last skin changes nothing.
    SkinLibrary::applyPosition(m_inifile.ReadInteger(ConfigKeys::UsedSkin));

    // Putting the stored folder into the edit stores it again, as a user's edit would.
    m_form.setOutputFolder(m_inifile.ReadString(ConfigKeys::OutputFolder));
    restoreChosenProfile();
}

// Call it once only, because the connections at the end would otherwise be made again and each
// choice stored twice.
void MainFormController::restoreChosenProfile()
{
    // Read before filling: filling announces the first items as chosen.
    const int formatId = m_inifile.ReadInteger(ConfigKeys::OutputFormat);
    const int profileId = m_inifile.ReadInteger(ConfigKeys::OutputProfile);
    m_form.setFormats(chooserPairs(FormatChooserItems()));
    // A profile belongs to a format, so the stored profile is tried only when the stored format
    // was found. An unknown format leaves the choosers as the filling set them.
    if (m_form.selectFormat(formatId))
        m_form.selectProfile(profileId);
    // Stored from here on, so the start-up filling writes nothing.
    connect(&m_form, &TVConverter_Main_Form::formatChosen, this,
            [this](int id) { m_inifile.WriteInteger(ConfigKeys::OutputFormat, id); });
    // Choosing another format refills the profiles, and the first one announced is stored through
    // this connection, so the stored pair stays matched.
    connect(&m_form, &TVConverter_Main_Form::profileChosen, this,
            [this](int id) { m_inifile.WriteInteger(ConfigKeys::OutputProfile, id); });
}

// May run many times, as each showing from code comes here, so every step has to bear repeating.
// The language is set first because the loading and the texts after it go by CurrentLanguage().
void MainFormController::FormShow()
{
    SetCurrentLanguage(m_inifile.ReadString(ConfigKeys::Language));
    UseQtTranslationsFor(CurrentLanguage());
    LoadLanguage(&m_form, QStringLiteral("MainWindow"), CurrentLanguage(), m_captions);
    applyInterfaceTexts();

    for (const char *name : {"AddVideo1", "AddFolder1"}) {
        // An item that is not found, or that has no caption, is passed over.
        QObject *item = m_form.findChild<QObject *>(QLatin1String(name));
        if (const auto caption = item ? m_captions.caption(item) : std::nullopt)
            m_captions.setCaption(item, QStringLiteral("   ") + *caption);
    }
    LogEncoderPresence();
    // The flag is set only when an encoder is there. If the first show finds none, a later show
    // asks after it has been installed.
    if (!m_encodersAsked && EncoderPresent()) {
        m_encodersAsked = true;
        m_encoderQuery.start(EncoderPath());
    }
}

// The show steps run before the window handles the event itself, which is then passed on as usual.
// Only a refused close is swallowed.
bool MainFormController::eventFilter(QObject *watched, QEvent *event)
{
    // A window coming back from the task bar gets a show event from the window
    // system (a spontaneous one); only showing it from code, at start or from the
    // tray, runs the show steps.
    if (watched == &m_form && event->type() == QEvent::Show && !event->spontaneous())
        FormShow();
    // The title bar's close box and the tray's Exit both come here.
    if (watched == &m_form && event->type() == QEvent::Close && !m_stopConfirmation.confirmQuit()) {
        // Both steps are needed: ignore() tells Qt that the window stays open, and returning true
        // keeps the window's own close handling from accepting the event after all.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MainFormController::Button6Click()
{
    if (!m_stopConfirmation.confirmEmptyList())
        return;
    m_engine.clearList();
    // Comes after the clearing, since only then is there memory to give back.
    ReturnFreedMemoryLater();
}

void MainFormController::fillProfiles(int formatId)
{
    m_form.setProfiles(chooserPairs(ProfileChooserItems(formatId)));
}

void MainFormController::JvDirectoryEdit1Change(const QString &folder)
{
    // A folder that cannot be stored is not used either.
    if (m_inifile.WriteString(ConfigKeys::OutputFolder, folder))
        m_engine.setOutputFolder(folder);
}

void MainFormController::showCounters()
{
    m_form.setVideosToProcess(m_engine.videosToProcess());
    m_form.setVideosConverting(m_engine.videosConverting());
    m_form.setOverallProgress(m_engine.overallProgress());
}

// Without an encoder the download is offered and no file dialog opens, so nothing is added.
void MainFormController::add_videoClick()
{
    if (!EncoderPresent()) {
        OfferEncoderDownload(m_desktop);
        return;
    }
    // The dialog gives the files in the order they were picked; they are added
    // in the order it shows them.
    const QStringList chosen = SortedAsListed(m_chooseFile());
    // An empty list means the dialog was cancelled, and the remembered folder then stays as it
    // was.
    if (!chosen.isEmpty())
        m_inifile.WriteString(ConfigKeys::AddFolder, QFileInfo(chosen.first()).absolutePath());
    for (const QString &path : chosen)
        addFile(path);
    // While a folder is still being walked the refusals wait, and walkFinished tells them with
    // those of the walk.
    if (!m_intake.walking())
        showRefusals();
}

QString MainFormController::addDialogFolder() const
{
    const QString stored = m_inifile.ReadString(ConfigKeys::AddFolder);
    return QFileInfo(stored).isDir() ? stored : QDir::homePath();
}

void MainFormController::Video1Click()
{
    // The prompt travels in English; addFolder translates it when the dialog opens, so it follows
    // a language change.
    addFolder(VideoMasks(), QStringLiteral("Please select the folder with your video files:"));
}

void MainFormController::Audio1Click()
{
    addFolder(AudioMasks(), QStringLiteral("Please select the folder with your audio files:"));
}

// Returns before the folder has been walked. The files arrive later through addFile and the
// refusals are shown at walkFinished, which is why showRefusals is not called here.
void MainFormController::addFolder(const QStringList &masks, const QString &prompt)
{
    if (!EncoderPresent()) {
        OfferEncoderDownload(m_desktop);
        return;
    }
    m_intake.prepare();
    const QString folder = m_chooseFolder(Translate(prompt));
    // An empty name means that the folder dialog was cancelled.
    if (!folder.isEmpty())
        m_intake.addFolder(folder, masks);
}

void MainFormController::AddVideoFile(const QString &path)
{
    addFile(path);
    if (!m_intake.walking())
        showRefusals();
}

// Never shows a notice itself: a caller adding files outside a walk has to call showRefusals
// afterwards, or the refusals stay pending until something else shows them.
void MainFormController::addFile(const QString &path, bool evenIfListed)
{
    if (!evenIfListed && m_engine.rows().listsSource(path)) {
        m_pendingRefusals.addDuplicate(path);
        return;
    }
    const Tconv_video *entry = AddVideo(
        path, m_engine.rows(), [this](const QString &refused) { m_pendingRefusals.addFile(refused); },
        [this](const Tconv_video &added) { m_probe.start(added); });
    // A refused file gives null and leaves the selection alone; its name was already noted by the
    // callback.
    if (entry)
        m_form.grid()->selectRow(m_engine.rows().rowOf(entry->VideoID));
}

// The log gets the reason at once, while the notice waits for the end of the walk.
void MainFormController::folderSkipped(const QString &folder, const QString &reason)
{
    WriteLog(QStringLiteral("Err - Folder skipped: ") + folder + QStringLiteral(" - ") + reason);
    m_pendingRefusals.addFolder(folder, reason);
}

// Adds the pending refusals to those already on screen. If the open notice tells of a.avi and
// b.avi is refused, the new text covers both; had the user closed the notice, b.avi would be told
// alone.
void MainFormController::showRefusals()
{
    if (m_pendingRefusals.isEmpty())
        return;
    // Has to come before the append, or the new refusals would be cleared together with those
    // already read.
    if (!m_desktop.noticeShown())
        m_shownRefusals.clear();
    m_shownRefusals.append(m_pendingRefusals);
    m_pendingRefusals.clear();
    const QStringList duplicates = m_shownRefusals.duplicates();
    if (duplicates.isEmpty()) {
        m_desktop.showNotice(m_shownRefusals.message());
        return;
    }
    // The action holds its own copy of the paths, because m_shownRefusals may be cleared or grow
    // before the button is pressed.
    m_desktop.showNoticeWithAction(m_shownRefusals.message(), Translate(QStringLiteral("Add again")),
                                   [this, duplicates] { addDuplicatesAgain(duplicates); });
}

void MainFormController::addDuplicatesAgain(const QStringList &paths)
{
    // What the notice told has been answered: a later notice starts afresh.
    m_shownRefusals.clear();
    // Passing true skips the duplicate check; without it the same files would be refused again and
    // the notice would come straight back.
    for (const QString &path : paths)
        addFile(path, true);
    if (!m_intake.walking())
        showRefusals();
}

// The note is added once, however many items were ignored, and before addPaths, so that it shares
// a notice with other refusals. With ignored at 3 and no paths, addPaths does nothing and the note
// is still shown.
void MainFormController::pathsDropped(const QStringList &paths, int ignored)
{
    if (ignored > 0)
        m_pendingRefusals.addNote(Translate(FileDropTarget::OnlyLocalFilesText));
    addPaths(paths);
    if (!m_intake.walking())
        showRefusals();
}

// Keeps the given order by queueing runs of files between folders. For a.avi, b.avi, folder D,
// c.avi it queues a and b together, then D, and c after the loop.
void MainFormController::addPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (!EncoderPresent()) {
        OfferEncoderDownload(m_desktop);
        return;
    }
    m_intake.prepare();
    // The masks choose files inside folders only; a file named directly is queued whatever its
    // extension.
    const QStringList masks = VideoMasks() + AudioMasks();
    // Each file waits for the folders before it; the Stop button ends the whole
    // drop, not only the folder being walked. The files go in from the event
    // loop one by one, so that a thousand of them do not hold the window.
    QStringList files;
    for (const QString &path : paths) {
        // A path that does not exist is no directory either, so it is queued as a file and judged
        // when its turn comes.
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        // std::exchange hands over the files gathered so far and leaves an empty list for the next
        // run, so no file is queued twice.
        m_intake.addFilesInTurn(std::exchange(files, QStringList()));
        m_intake.addFolder(path, masks);
    }
    m_intake.addFilesInTurn(files);
}

void MainFormController::AdvancedSettings1Click()
{
    Tsettings_form window(&m_form);
    // Connected before the window is filled, so anything it announces during the filling passes
    // through the same handlers as a user's choice.
    connectSettingsWindow(window);
    window.FormShow(m_inifile.ReadInteger(ConfigKeys::ConvertCount), m_inifile.ReadInteger(ConfigKeys::UsedSkin),
                    ProgramFolder() + QStringLiteral("Languages"), CurrentLanguage());
    window.showSegments(m_inifile.ReadBoolean(ConfigKeys::Segments));
    // Follows FormShow, which is given the language folder and the current language, because the
    // texts are loaded for the language the window reports as selected.
    LoadLanguage(&window, QStringLiteral("SettingsWindow"), window.selectedLanguage(), m_captions);
    NameControlsByCaptions(&window);
    window.setWindowTitle(Translate(Tsettings_form::TitleText));
    window.exec();
}

void MainFormController::connectSettingsWindow(Tsettings_form &window)
{
    connect(&window, &Tsettings_form::convertCountChosen, this,
            [this](int index) {
                // Written first, because applyConvertCount reads the number back from the store;
                // the segments below work the same way.
                m_inifile.WriteInteger(ConfigKeys::ConvertCount, index);
                applyConvertCount();
            });
    connect(&window, &Tsettings_form::segmentsChosen, this, [this](bool on) {
        m_inifile.WriteBoolean(ConfigKeys::Segments, on);
        applySegments();
    });
    connect(&window, &Tsettings_form::skinChosen, this, [this](int position) {
        m_inifile.WriteInteger(ConfigKeys::UsedSkin, position);
        SkinLibrary::applyPosition(position);
    });
    // The lambda refers to the window itself, which is sound because the window is also the
    // sender: once it is destroyed the signal cannot come.
    connect(&window, &Tsettings_form::languageChosen, this, [this, &window](const QString &language) {
        // The language is switched before any text is loaded, since Translate for the title and
        // applyInterfaceTexts at the end go by the current language. Both windows are reloaded, as
        // the main window stays visible behind this one.
        SetCurrentLanguage(language);
        UseQtTranslationsFor(language);
        LoadLanguage(&window, QStringLiteral("SettingsWindow"), language, m_captions);
        NameControlsByCaptions(&window);
        window.setWindowTitle(Translate(Tsettings_form::TitleText));
        LoadLanguage(&m_form, QStringLiteral("MainWindow"), language, m_captions);
        m_inifile.WriteString(ConfigKeys::Language, language);
        applyInterfaceTexts();
    });
}

// The stored number is one less than the limit: 2 allows three conversions, a stray 9 is cut to 3
// and allows four, and -5 becomes 0 and allows one.
void MainFormController::applyConvertCount()
{
    // The stored count is outside input (a hand-edited settings file); only 0 to 3,
    // for one to four conversions at once, mean anything.
    m_engine.setMaxParallel(std::clamp(m_inifile.ReadInteger(ConfigKeys::ConvertCount), 0, 3) + 1);
}

void MainFormController::applySegments()
{
    m_engine.setSegmentsAllowed(m_inifile.ReadBoolean(ConfigKeys::Segments));
    // Hand-edited values below the least sensible ones are taken as those.
    m_engine.setSegmentLeastSeconds(std::max(m_inifile.ReadInteger(ConfigKeys::SegmentSeconds), 1));
    // Days become seconds, so 7 gives 604800 and a negative number gives 0. The cast comes before
    // the multiplication because a 32-bit int would overflow from 24856 days on.
    m_engine.setResumableKeptSeconds(qint64(std::max(m_inifile.ReadInteger(ConfigKeys::SegmentKeepDays), 0)) * 24
                                     * 3600);
}

// Expects the language to be set and the window's captions loaded already, as both FormShow and
// the language choice do before calling it.
void MainFormController::applyInterfaceTexts()
{
    ApplyInterfaceTexts(&m_form, m_captions);
    // The slides' texts are made as they are drawn, so drawing them again translates them.
    m_engine.rows().retranslate();
    m_unattended.whenDone().retranslate();
    const InterfaceTexts &texts = CurrentInterfaceTexts();
    SlideHintTexts hints;
    hints.convert = texts.convertFile;
    hints.stop = texts.stopFileConversion;
    hints.play = texts.playFile;
    hints.remove = texts.removeVideo;
    hints.thumbnail = texts.doubleClickToPlay;
    m_form.grid()->setHintTexts(hints);
    m_form.setFolderPrompt(texts.folderPrompt);
    m_form.setTagLine(Translate(TVConverter_Main_Form::TagLineText));
    m_form.showShortcutsInHints();
    m_form.nameControls();
    m_unattended.whenDone().retranslate();
    // Read after retranslate(), so the title is in the new language.
    m_form.setWhenDoneText(m_unattended.whenDone().menu()->title());
    applyChooserStates();
}

// Called both on a language change and when the encoder list arrives, so the order of the two does
// not matter: the later call has both the texts and the list.
void MainFormController::applyChooserStates()
{
    m_form.setChooserStates(ChooserStates::forEncoders(m_encoders));
}

// exec() returns when the box is closed, so the local object lives exactly as long as it is on
// screen.
void MainFormController::showAbout()
{
    TAboutBox about(m_desktop, &m_form);
    about.exec();
}

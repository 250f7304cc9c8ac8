/*
 * Qt Test cases that run the converter's real window, engine and settings store against a fake
 * encoder and a recording desktop, so clicks, keys and menu choices can be checked by slide
 * states, encoder runs, questions asked and files opened. A case calls startProgram(), adds files
 * with addFile(), which waits for the probe, and then drives the slides by VideoID, since row
 * numbers shift. Environment variables tell the fake encoder what to print and how long to sleep,
 * and they have to be set before the process they are meant for starts. Engine ticks are given by
 * hand, while events such as a finished conversion still arrive through the event loop, so
 * asynchronous results are awaited with QTRY macros. To act out a second start, a case resets the
 * controller, then the store, and calls startProgram() again on the same folder.
 */
#include "encoder/availableencoders.h"
#include "encoder/ffmpegprofiles.h"
#include "support/partialoutputs.h"
#include "engine/conversionjob.h"
#include "integration/tray/whendoneaction.h"
#include "ui/windows/stopconfirmation.h"
#include "i18n/language.h"
#include "intake/addvideo.h"
#include "intake/intakefilters.h"
#include "integration/tray/trayicon.h"
#include "shell/configkeys.h"
#include "shell/configstore.h"
#include "shell/programfolder.h"
#include "support/captionof.h"
#include "support/dummymedia.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakeencoderruns.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"
#include "ui/skins/skinlibrary.h"
#include "ui/slides/slidecontextmenu.h"
#include "ui/slides/slidegridview.h"
#include "ui/windows/mainformcontroller.h"
#include "ui/windows/tsettings_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// What a probe of a 10 s clip prints, and its picture; a conversion prints one
// progress line, waits `sleep` ms and writes its output.
QByteArray encoderScript(const QString &picture, int conversionSleepMs)
{
    // The first block answers runs with "snap" among their arguments, and conversions() tells
    // probes from conversions by the same word. The progress line stands at 4 s of a 10 s clip, so
    // a conversion caught in its sleep shows 4 / 10 = 40 percent, the figure the tests wait for.
    // Changing either time means changing those checks as well.
    return QStringLiteral(
               "only snap\n"
               "err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\\n\n"
               "err     Stream #0:0(und): Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr\\n\n"
               "copy %1\n"
               "exit 0\n"
               "only\n"
               "err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\\n\n"
               "err frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s\\r\n"
               "sleep %2\n"
               "write converted\n")
        .arg(picture)
        .arg(conversionSleepMs)
        .toUtf8();
}

// The two ways to queue a file. The data rows carry the values as int, which QFETCH can read
// without registering the enum as a metatype.
enum class QueueWay {
    Icon,
    ConvertButton
};

} // namespace

// The main window driven the way a user does, with the fake encoder as ffmpeg.
class TestUiFlows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these two around each data row, not once per function, so a row starts with a
    // new folder, a new script and an empty recording. Checks that fail in init() keep the test
    // function from running.
    void init();
    void cleanup();

    void addedFileIsProbedIntoItsSlide();
    void rowIconQueuesAndConvertsToPlay();
    void stopIconStopsTheConversion();
    void playIconOpensTheOutput();
    void convertAgainAfterAFormatChange_data();
    void convertAgainAfterAFormatChange();
    void slideMenuOffersWhatTheStateAllows();
    void slideMenuItemsActOnTheirFile();
    void slideKeysConvertStopAndPlay();
    void secondAddOfAFileIsToldAndDoneOnlyIfAsked();
    void restoredListTellsRefusalsInTheNotice();
    void addDialogOpensWhereFilesWereLastAdded();
    void languageSwitchTranslatesListedSlides_data();
    void languageSwitchTranslatesListedSlides();
    void queueingTwiceQueuesOnce_data();
    void queueingTwiceQueuesOnce();
    void movedRowsRenumberAndKeepTheirEntries();
    void cornerPanelsFollowTheRowCount();
    void emptyListClearsEverything();
    void stoppingConversionsAsksFirst_data();
    void stoppingConversionsAsksFirst();
    void chosenFormatAndProfileComeBack_data();
    void chosenFormatAndProfileComeBack();
    void choosingStoresOnlyTheNewKeys();
    void choicesWhoseEncoderIsMissingAreGreyed_data();
    void choicesWhoseEncoderIsMissingAreGreyed();
    void settingsChoicesAreStoredAndApplied_data();
    void settingsChoicesAreStoredAndApplied();
    void everySkinChangesTheMainWindow();
    void languageChangeReplacesTheCaptions();
    void partialLanguageLeavesTheSettingsWindowAlone();
    void showingAgainDoesNotGrowTheMenuIndent();
    void showStepsRunOnlyWhenShownFromCode_data();
    void showStepsRunOnlyWhenShownFromCode();
    void startUpWritesTheOutputFolder_data();
    void startUpWritesTheOutputFolder();
    void aboutArgumentShowsOnlyTheAboutWindow_data();
    void aboutArgumentShowsOnlyTheAboutWindow();

private:
    void startProgram();
    QString addFile(const QString &name);
    void clickIcon(int row, SlideDelegate::Part part);
    // Looks the row up afresh, since moving or removing slides changes the numbers. A removed
    // VideoID gives -1.
    int rowOf(const QString &videoId) { return grid().GetRowbyVideoID(videoId); }
    VideoGridModel &grid() { return m_controller->engine().grid(); }
    EntryRows &rows() { return m_controller->engine().rows(); }
    RowState stateOf(int row) { return rows().stateAt(row); }
    // What the slide's icon would do, which is coarser than the state: a stopped row and a waiting
    // row both give Convert. A test that must know whether a file is queued has to compare
    // stateOf() instead.
    RowAction action(int row) { return ActionOf(stateOf(row)); }
    QList<FakeEncoderRun> conversions() const;
    void setConversionSleep(int ms);
    // Converts the files given and waits until every slide is done.
    void convertToDone(const QStringList &ids);
    // The slide menu that opened last, or nullptr.
    SlideContextMenu *openMenu() const { return qobject_cast<SlideContextMenu *>(QApplication::activePopupWidget()); }

    // The controller is built from the store and the desktop, and its files lie in the folder.
    // Members are destroyed in reverse order, so the controller goes first and the folder last,
    // the same order cleanup() follows.
    std::unique_ptr<TemporaryProgramFolder> m_dir;
    RecordingDesktop m_desktop;
    std::unique_ptr<ConfigStore> m_inifile;
    std::unique_ptr<MainFormController> m_controller;
};

void TestUiFlows::init()
{
    // Made at both ends of a row, so an encoder process is looked for before a test begins as well
    // as after it has ended.
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_dir->ready());
    QVERIFY(m_dir->copyLanguages());
    // Several tests switch to German and compare its captions, so a missing copy is reported here
    // and not as a wrong caption later.
    QVERIFY(QFile::exists(m_dir->filePath("Languages/German.lng")));

    // The picture a probe hands back. Plain green lets the thumbnail test recognise it by colour,
    // and 143 x 90 gives the 81 x 51 thumbnail expected there: 90 * 81 / 143 is 50.98, rounded to
    // 51.
    QImage picture(143, 90, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 0));
    QVERIFY(picture.save(m_dir->filePath("picture.jpg")));
    // Child processes inherit the environment of the test process, which is how the fake encoder
    // learns where to record its runs. The path lies in this row's folder, so the count of runs
    // starts from nothing.
    qputenv("FAKE_ARGS_FILE", m_dir->filePath("runs").toLocal8Bit());
    qputenv("FAKE_EXIT_CODE", "0");
    setConversionSleep(0);
    // The test object lives through all rows, so the recording is replaced to drop messages,
    // questions, opened files and the prepared answer of the row before.
    m_desktop = RecordingDesktop();
}

void TestUiFlows::cleanup()
{
    FailOnProcessLeftRunning();
    if (m_controller) {
        // Encoders and probes must have ended before the controller and the folder they write into
        // are taken away. Rows that never started the program have no controller and skip this.
        QVERIFY(EndConversions(m_controller->engine()));
        QTRY_COMPARE(m_controller->probe().running() + m_controller->probe().waiting(), 0);
    }
    // The controller goes before the store it was built from. Objects handed to deleteLater() are
    // then deleted by the posted events below, since no event loop runs between here and the next
    // row to do it.
    m_controller.reset();
    m_inifile.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The style sheet belongs to the application and would outlast the window, so a skin applied
    // in one test would still colour the next.
    qApp->setStyleSheet(QString());
    m_dir.reset();
}

void TestUiFlows::setConversionSleep(int ms)
{
    // Replaces the script for encoders started from now on, while one already running keeps its
    // old sleep. Tests therefore call this before the click or tick that starts the conversion.
    // Probes are not slowed, as the sleep stands in the conversion block.
    qputenv("FAKE_SCRIPT", encoderScript(m_dir->filePath("picture.jpg"), ms));
}

void TestUiFlows::startProgram()
{
    // The store is given its desktop and loaded before the controller is built on it. Whatever a
    // test wants the program to find at its start, such as a settings file or a language file,
    // must be in the folder before this call.
    m_inifile = std::make_unique<ConfigStore>();
    m_inifile->setDesktop(&m_desktop);
    QVERIFY(m_inifile->load());
    m_controller = std::make_unique<MainFormController>(*m_inifile, m_desktop);
    // The tests tick by hand instead of waiting a second per tick.
    m_controller->engine().tickTimer().setInterval(3600 * 1000);
    // FormCreate() runs before the first show, as in a real start. Waiting until the window is
    // exposed gives the slides a laid-out place, which clickIcon() needs to aim at.
    m_controller->FormCreate();
    m_controller->form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_controller->form()));
}

// Adds a small file through the window and waits for its probe; returns its VideoID.
QString TestUiFlows::addFile(const QString &name)
{
    // An empty result means that the file was refused or that its probe did not finish within 5
    // seconds, so callers check the id before using it. The row count is compared straight after
    // AddVideoFile(), because the slide has to appear before the probe answers.
    const QString path = m_dir->filePath(name);
    WriteDummyMedia(path);
    const int before = grid().rowCount();
    m_controller->AddVideoFile(path);
    if (grid().rowCount() != before + 1)
        return {};
    // New files go to the end of the list. From here on the id is used, and the wait below looks
    // its row up on each turn.
    const int row = grid().rowCount() - 1;
    const QString id = rows().videoIdAt(row);
    if (!QTest::qWaitFor([&] { return action(rowOf(id)) == RowAction::Convert; }, 5000))
        return {};
    return id;
}

void TestUiFlows::clickIcon(int row, SlideDelegate::Part part)
{
    // A slide outside the visible part could not be hit, so it is scrolled into view before its
    // rectangle is asked for. The rectangle is in viewport coordinates and the click goes to the
    // viewport, which receives the mouse events of an item view. An empty rectangle means the
    // slide has no such part to click.
    SlideGridView *view = m_controller->form().grid();
    view->scrollTo(grid().index(row, 0));
    const QRect box = view->partRect(row, part);
    QVERIFY(!box.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

QList<FakeEncoderRun> TestUiFlows::conversions() const
{
    // The encoder records probes and conversions in the same file, and runs that mention "snap"
    // anywhere in their joined arguments are left out. Test files must therefore not have that
    // word in their names, or their conversions would go uncounted. A run shows up once the
    // process has recorded it, so a count taken just after a start is awaited.
    QList<FakeEncoderRun> result;
    for (const FakeEncoderRun &run : ReadFakeEncoderRuns(m_dir->filePath("runs"))) {
        if (!run.arguments.join(QLatin1Char(' ')).contains(QLatin1String("snap")))
            result << run;
    }
    return result;
}

void TestUiFlows::addedFileIsProbedIntoItsSlide()
{
    startProgram();
    const QString path = m_dir->filePath("clip one.mp4");
    QVERIFY(WriteDummyMedia(path, "some bytes"));

    m_controller->AddVideoFile(path);
    QCOMPARE(grid().rowCount(), 1);
    // The slide is there before the probe answers.
    QCOMPARE(stateOf(0), RowState::Probing);
    QCOMPARE(rows().videos().at(0).FileName, QStringLiteral("clip one.mp4"));
    QCOMPARE(m_controller->form().grid()->selectedRow(), 0);

    // The state turns when the probe's output has been read, so the details and the picture are
    // checked only after this wait. Size and duration in the text are those of the scripted
    // answer.
    QTRY_COMPARE(action(0), RowAction::Convert);
    const Tconv_video &entry = *rows().entry(rows().videoIdAt(0));
    QVERIFY2(entry.Details->startsWith("Format: MP4 H264 - 320x240   Duration: 00:00:10"), qPrintable(*entry.Details));
    const QImage thumbnail = entry.Thumbnail;
    QCOMPARE(thumbnail.size(), QSize(81, 51));
    // Pixel (40, 25) is the exact middle of 81 x 51. The picture went through JPEG, which is
    // lossy, so the colour is compared by ranges around (0, 128, 0) and not for equality.
    const QColor centre = thumbnail.pixelColor(40, 25);
    QVERIFY2(centre.green() > 100 && centre.red() < 40 && centre.blue() < 40, qPrintable(centre.name()));
    QVERIFY(m_desktop.messages.isEmpty());
}

void TestUiFlows::rowIconQueuesAndConvertsToPlay()
{
    startProgram();
    const QString id = addFile("clip.mp4");
    QVERIFY(!id.isEmpty());

    // A free place takes the file at once, without waiting for the tick.
    clickIcon(rowOf(id), SlideDelegate::Part::Action);
    QCOMPARE(action(rowOf(id)), RowAction::Stop);
    // An empty queue beside a Stop icon shows that the file has left the queue and holds the
    // place, and is not merely marked as waiting.
    QVERIFY(m_controller->engine().ConvertQueue().empty());
    QTRY_COMPARE(action(rowOf(id)), RowAction::Play);
    QCOMPARE(stateOf(rowOf(id)), RowState::Done);
    QCOMPARE(conversions().size(), 1);
    // The conversion writes into the folder the start-up put into the edit.
    const QString output = conversions().first().arguments.last();
    QVERIFY2(output.startsWith(m_dir->filePath("Converted Videos")), qPrintable(output));
}

void TestUiFlows::stopIconStopsTheConversion()
{
    startProgram();
    const QString id = addFile("clip.mp4");
    QVERIFY(!id.isEmpty());
    // Twenty seconds keep the encoder in its sleep after the progress line, so the row stays at 40
    // percent until the second click stops it. Without the sleep it could be done before that
    // click.
    setConversionSleep(20000);
    clickIcon(rowOf(id), SlideDelegate::Part::Action);
    m_controller->engine().tick();
    QTRY_COMPARE(rows().percent(id), 40);
    // The count in Label8 is read right after a tick, here and at the end, because the tick brings
    // the number up to date.
    m_controller->engine().tick();
    QCOMPARE(m_controller->form().findChild<QLabel *>("Label8")->text(), QStringLiteral("1"));

    clickIcon(rowOf(id), SlideDelegate::Part::Action);
    QTRY_COMPARE(action(rowOf(id)), RowAction::Convert);
    QCOMPARE(stateOf(rowOf(id)), RowState::Stopped);
    QCOMPARE(rows().percent(id), 0);
    // The job may outlive the change of state by a moment while its process ends. The tick that
    // should bring the count back to 0 waits until the job is gone.
    QTRY_VERIFY(!m_controller->engine().job(id));
    m_controller->engine().tick();
    QCOMPARE(m_controller->form().findChild<QLabel *>("Label8")->text(), QStringLiteral("0"));
}

void TestUiFlows::playIconOpensTheOutput()
{
    startProgram();
    const QString id = addFile("clip.mp4");
    QVERIFY(!id.isEmpty());
    clickIcon(rowOf(id), SlideDelegate::Part::Action);
    m_controller->engine().tick();
    QTRY_COMPARE(action(rowOf(id)), RowAction::Play);

    clickIcon(rowOf(id), SlideDelegate::Part::Action);
    // The engine's entry holds the final path, whereas the encoder's arguments hold the one it
    // wrote to. The desktop must have been asked for the final one, and just once.
    const QString output = m_controller->engine().videos().find(id)->OutputPath;
    QCOMPARE(m_desktop.opened, QStringList{output});
    // The encoder wrote in a folder of its own beside it; the output took its name when whole.
    const QString written = conversions().first().arguments.last();
    QVERIFY(written != output);
    QCOMPARE(FinalPathOf(written), output);
    // Playing converts nothing again.
    m_controller->engine().tick();
    QCOMPARE(action(rowOf(id)), RowAction::Play);
    QCOMPARE(conversions().size(), 1);
}

void TestUiFlows::convertToDone(const QStringList &ids)
{
    // Every file is queued before the single tick. With one place by default, a second file starts
    // when the first one ends, without a further tick, so the loop below can simply wait for each
    // in turn. Callers need a short conversion sleep, or the waits run out.
    for (const QString &id : ids)
        m_controller->engine().QueueEntry(id);
    m_controller->engine().tick();
    for (const QString &id : ids)
        QTRY_COMPARE(stateOf(rowOf(id)), RowState::Done);
}

// The ways to ask for another conversion of a finished file: the Convert button answered with Yes
// or No, or the slide menu opened by mouse or by either of two keys.
enum class AgainWay {
    ButtonYes,
    ButtonNo,
    MenuByMouse,
    MenuByShiftF10,
    MenuByMenuKey
};

void TestUiFlows::convertAgainAfterAFormatChange_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Convert Videos, Yes") << int(AgainWay::ButtonYes);
    QTest::newRow("Convert Videos, No") << int(AgainWay::ButtonNo);
    QTest::newRow("slide menu, right click") << int(AgainWay::MenuByMouse);
    QTest::newRow("slide menu, Shift+F10") << int(AgainWay::MenuByShiftF10);
    QTest::newRow("slide menu, Menu key") << int(AgainWay::MenuByMenuKey);
}

void TestUiFlows::convertAgainAfterAFormatChange()
{
    QFETCH(int, way);
    startProgram();
    // Braces guarantee that the calls run from left to right, so "one" is the first slide. A
    // failed addFile() leaves an empty string in the list, which the next line looks for.
    const QStringList ids{addFile("one.mp4"), addFile("two.mp4")};
    QVERIFY(!ids.contains(QString()));
    convertToDone(ids);
    const QString firstOutput = rows().entry(ids.first())->OutputPath;
    QVERIFY(firstOutput.endsWith(QLatin1String(".avi")));
    // The files were done as AVI, the format chosen at the start. Another format is needed so that
    // the ending of the output tells which files were converted again.
    QVERIFY(m_controller->form().selectFormat(12)); // MP3
    QTRY_VERIFY(m_controller->form().selectedProfileId() >= 0);

    QStringList again;
    switch (AgainWay(way)) {
    case AgainWay::ButtonYes:
    case AgainWay::ButtonNo:
        // The answer has to be in place before the button is pressed, as the question is asked and
        // answered inside that call. One question covers both files, and with No the list of
        // expected conversions stays empty.
        m_desktop.answer = AgainWay(way) == AgainWay::ButtonYes;
        m_controller->convert_buttonClick();
        QCOMPARE(m_desktop.questionsDefaultNo,
                 QStringList{"Convert the 2 finished files again with the chosen profile?"});
        if (m_desktop.answer)
            again = ids;
        break;
    case AgainWay::MenuByMouse:
    case AgainWay::MenuByShiftF10:
    case AgainWay::MenuByMenuKey: {
        SlideGridView *view = m_controller->form().grid();
        const int row = rowOf(ids.first());
        // The mouse way sends the context menu event itself, with the position both in the
        // viewport and on the screen, since a simulated right click does not make the platform
        // produce one. The keys carry no position, so the slide must be selected and the view
        // focused for the menu to know its file.
        if (AgainWay(way) == AgainWay::MenuByMouse) {
            const QPoint at = view->partRect(row, SlideDelegate::Part::Name).center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &click);
        } else {
            view->selectRow(row);
            view->setFocus();
            if (AgainWay(way) == AgainWay::MenuByShiftF10)
                QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
            else
                QTest::keyClick(view, Qt::Key_Menu);
        }
        QTRY_VERIFY(openMenu());
        QVERIFY(openMenu()->action(SlideContextMenu::Choice::ConvertAgain)->isEnabled());
        // Triggering the action from code does not close the popup, and while it is open
        // openMenu() goes on finding it, so it is closed by hand.
        openMenu()->action(SlideContextMenu::Choice::ConvertAgain)->trigger();
        openMenu()->close();
        // Only that slide; the menu asks nothing.
        QVERIFY(m_desktop.questionsDefaultNo.isEmpty());
        again = {ids.first()};
        break;
    }
    }
    for (const QString &id : again)
        QTRY_COMPARE(stateOf(rowOf(id)), RowState::Done);
    // Two conversions were made before the change: Yes brings the count to 4, No leaves it at 2,
    // and the menu, which acts on one slide, makes it 3.
    QCOMPARE(conversions().size(), 2 + again.size());
    // A file converted again points to its new .mp3, while one left alone still points to its
    // .avi.
    for (const QString &id : ids) {
        const QString output = rows().entry(id)->OutputPath;
        QVERIFY2(output.endsWith(again.contains(id) ? QLatin1String(".mp3") : QLatin1String(".avi")), qPrintable(output));
    }
    // The first conversion's file is kept.
    QVERIFY(QFileInfo(firstOutput).isFile());
}

void TestUiFlows::slideMenuOffersWhatTheStateAllows()
{
    using Choice = SlideContextMenu::Choice;
    // One line of the table below: a state, whether an output exists, and the choices the menu
    // must leave enabled. Choices not listed must be there but disabled.
    struct Case
    {
        RowState state;
        bool hasOutput;
        QList<Choice> enabled;
    };
    const QList<Choice> always{Choice::ShowInFolder, Choice::Remove, Choice::CopyPath};
    const QList<Case> cases{
        {RowState::Probing, false, always},
        {RowState::Ready, false, always + QList<Choice>{Choice::ConvertAgain}},
        {RowState::Waiting, false, always + QList<Choice>{Choice::Stop}},
        {RowState::Running, false, always + QList<Choice>{Choice::Stop}},
        {RowState::Done, true, always + QList<Choice>{Choice::ConvertAgain, Choice::Play}},
        {RowState::Failed, false, always + QList<Choice>{Choice::ConvertAgain}},
        {RowState::Stopped, false, always + QList<Choice>{Choice::ConvertAgain}},
    };
    for (const Case &c : cases) {
        // The menu is built straight from the state and never shown, so this test needs neither
        // window nor engine. Going through every choice for every state also catches an item that
        // is enabled where it should not be.
        SlideContextMenu menu(c.state, c.hasOutput);
        for (Choice choice : {Choice::ConvertAgain, Choice::Stop, Choice::Play, Choice::ShowInFolder, Choice::Remove,
                              Choice::CopyPath}) {
            QVERIFY(menu.action(choice));
            QVERIFY2(menu.action(choice)->isEnabled() == c.enabled.contains(choice),
                     qPrintable(QStringLiteral("state %1, %2").arg(int(c.state)).arg(SlideContextMenu::EnglishText(choice))));
        }
    }
}

void TestUiFlows::slideMenuItemsActOnTheirFile()
{
    using Choice = SlideContextMenu::Choice;
    startProgram();
    const QString done = addFile("done.mp4");
    const QString running = addFile("running.mp4");
    QVERIFY(!done.isEmpty() && !running.isEmpty());
    // The first file is finished with the short script before the sleep is lengthened, which
    // leaves one slide done and the other held at 40 percent. The one place is free again by the
    // time the second is queued.
    convertToDone({done});
    const QString output = rows().entry(done)->OutputPath;
    setConversionSleep(20000);
    m_controller->engine().QueueEntry(running);
    m_controller->engine().tick();
    QTRY_COMPARE(rows().percent(running), 40);

    // A done slide's file is its output, any other's its source.
    m_controller->slideMenuChosen(done, Choice::CopyPath);
    QCOMPARE(QGuiApplication::clipboard()->text(), output);
    m_controller->slideMenuChosen(running, Choice::CopyPath);
    QCOMPARE(QGuiApplication::clipboard()->text(), m_dir->filePath("running.mp4"));
    m_controller->slideMenuChosen(done, Choice::ShowInFolder);
    m_controller->slideMenuChosen(done, Choice::Play);
    // The recording keeps the order of the calls: the folder for ShowInFolder, then the file
    // itself for Play.
    QCOMPARE(m_desktop.opened, (QStringList{QFileInfo(output).absolutePath(), output}));

    // Stop keeps the slide, stopped.
    m_controller->slideMenuChosen(running, Choice::Stop);
    // Stopping waits for the encoder to end, so the state is awaited, whereas removing the stopped
    // slide takes effect within the call and is compared at once.
    QTRY_COMPARE(stateOf(rowOf(running)), RowState::Stopped);
    QCOMPARE(grid().rowCount(), 2);
    m_controller->slideMenuChosen(running, Choice::Remove);
    QCOMPARE(grid().rowCount(), 1);
    QCOMPARE(rowOf(running), -1);
}

void TestUiFlows::slideKeysConvertStopAndPlay()
{
    startProgram();
    const QString id = addFile("clip.mp4");
    QVERIFY(!id.isEmpty());
    SlideGridView *view = m_controller->form().grid();
    view->selectRow(rowOf(id));
    view->setFocus();
    setConversionSleep(20000);

    // Return does whatever the slide's icon would do, so the same key converts, and later plays.
    // The keypad's Enter is a different key code in Qt and is used for the stop, so that both are
    // covered.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(action(rowOf(id)), RowAction::Stop);
    QTRY_COMPARE(rows().percent(id), 40);
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(stateOf(rowOf(id)), RowState::Stopped);
    QCOMPARE(grid().rowCount(), 1);

    // The shorter script must be in place before the next Return starts a new encoder. With the
    // old one the file would sleep 20 seconds and the wait for Done would fail.
    setConversionSleep(0);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_COMPARE(stateOf(rowOf(id)), RowState::Done);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(m_desktop.opened, QStringList{rows().entry(id)->OutputPath});
}

void TestUiFlows::secondAddOfAFileIsToldAndDoneOnlyIfAsked()
{
    startProgram();
    const QString id = addFile("clip.mp4");
    QVERIFY(!id.isEmpty());
    const QString other = m_dir->filePath("other.mp4");
    WriteDummyMedia(other);
    const QString clip = m_dir->filePath("clip.mp4");

    // Twice in one drop, beside a new file: one slide more, and one notice.
    m_controller->addPaths({clip, other, clip});
    QTRY_COMPARE(grid().rowCount(), 2);
    QTRY_COMPARE(m_desktop.messages.size(), 1);
    QCOMPARE(m_desktop.messages.first(),
             QStringLiteral("The following file is already in the list:\r\"%1\"").arg(clip));
    QCOMPARE(m_desktop.noticeActionText, QStringLiteral("Add again"));
    // A slide for the refused file might still be added late, so the count is compared once more
    // after a pause.
    QTest::qWait(50);
    QCOMPARE(grid().rowCount(), 2);

    // Runs what the notice's button would do. The third slide has the same source as the first but
    // an entry of its own, and adding it this way tells nothing more, so the message count stays
    // at 1.
    m_desktop.noticeAction();
    QCOMPARE(grid().rowCount(), 3);
    QCOMPARE(rows().entryAt(2)->SourcePath, clip);
    QCOMPARE(m_desktop.messages.size(), 1);

    // Once removed, the file goes in again without a word.
    m_controller->engine().remove(id);
    m_controller->engine().remove(rows().videoIdAt(1));
    QCOMPARE(grid().rowCount(), 1);
    m_controller->AddVideoFile(clip);
    QCOMPARE(grid().rowCount(), 2);
    QCOMPARE(m_desktop.messages.size(), 1);
}

void TestUiFlows::restoredListTellsRefusalsInTheNotice()
{
    // The saved list names one file without content and one that is valid. Both have to exist
    // before the start, because restoring checks the files themselves and refuses the empty one.
    const QString empty = m_dir->filePath("empty.mp4");
    QVERIFY(WriteDummyMedia(empty, ""));
    const QString good = m_dir->filePath("good.mp4");
    QVERIFY(WriteDummyMedia(good));
    QFile list(m_dir->filePath("OrvantaConverter.list.json"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("{\"entries\": [{\"source\": \"%1\", \"state\": \"ready\"},"
                              " {\"source\": \"%2\", \"state\": \"ready\"}]}")
                   .arg(empty, good)
                   .toUtf8());
    list.close();

    startProgram();
    m_controller->restoreSavedList();
    QCOMPARE(grid().rowCount(), 1);
    // Comparing all messages with the notices shows that the refusal was told in the notice and
    // nowhere else.
    QCOMPARE(m_desktop.notices, QStringList{NotValidFileMessage(empty)});
    QCOMPARE(m_desktop.messages, m_desktop.notices);
}

void TestUiFlows::addDialogOpensWhereFilesWereLastAdded()
{
    startProgram();
    QCOMPARE(m_controller->addDialogFolder(), QDir::homePath());
    QVERIFY(QDir(m_dir->path()).mkpath("from here"));
    const QString clip = m_dir->filePath("from here/clip.mp4");
    QVERIFY(WriteDummyMedia(clip));
    // Takes the place of the file dialog, which would otherwise wait for a person. The path is
    // captured by value, so the chooser does not depend on the local variable.
    m_controller->setFileChooser([clip] { return QStringList{clip}; });
    m_controller->add_videoClick();
    QCOMPARE(grid().rowCount(), 1);
    QCOMPARE(m_controller->addDialogFolder(), m_dir->filePath("from here"));
    // Nothing chosen leaves the folder as it was.
    m_controller->setFileChooser([] { return QStringList(); });
    m_controller->add_videoClick();
    QCOMPARE(m_controller->addDialogFolder(), m_dir->filePath("from here"));

    // The next start opens there too, with its types named in the language chosen.
    QVERIFY(m_inifile->WriteString(ConfigKeys::Language, QStringLiteral("German")));
    // This reset happens in mid-test, outside cleanup(), so it has to wait for the probe itself
    // before the controller goes.
    QTRY_COMPARE(m_controller->probe().running() + m_controller->probe().waiting(), 0);
    m_controller.reset();
    m_inifile.reset();
    startProgram();
    QCOMPARE(m_controller->addDialogFolder(), m_dir->filePath("from here"));
    const QStringList filters = OpenDialogNameFilters();
    QVERIFY2(filters.value(OpenDialogSelectedFilter).startsWith("Alle unterstützten Dateien (*.avi "),
             qPrintable(filters.join(" | ")));
    QVERIFY(filters.value(OpenDialogSelectedFilter).contains("*.mp3"));
    // A folder that has gone since is no place to open in.
    QVERIFY(QDir(m_dir->filePath("from here")).removeRecursively());
    QCOMPARE(m_controller->addDialogFolder(), QDir::homePath());
    // The current language is held for the whole process and would carry over to later tests, so
    // English is stored and applied again through the show steps.
    QVERIFY(m_inifile->WriteString(ConfigKeys::Language, QStringLiteral("English")));
    m_controller->FormShow();
}

namespace {
// The [Messages] of a shipped language file, English text to translation.
QHash<QString, QString> shippedMessages(const QString &language)
{
    // Gathers lines while inside the wanted section, and any other section heading ends it. A line
    // is cut at its first "=", so "Convert all files=Alle umwandeln" becomes key and value, and
    // further "=" signs stay in the value. Trimming takes off the carriage return of a Windows
    // line ending. A file that cannot be opened gives an empty table, which the caller must check.
    QHash<QString, QString> messages;
    QFile file(QStringLiteral(TEST_DATA_DIR "/../../Languages/") + language + QStringLiteral(".lng"));
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    bool inMessages = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inMessages = line.trimmed() == QLatin1String("[Messages]");
        else if (inMessages && line.contains(QLatin1Char('=')))
            messages.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).trimmed());
    }
    return messages;
}
} // namespace

void TestUiFlows::languageSwitchTranslatesListedSlides_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "French", "German", "Spanish", "Dutch"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Slides listed before the switch, in every state that shows a status line, speak
// the new language at once, as do the line under the title, the settings window's
// title, the "When done" menu and the file dialog's types.
void TestUiFlows::languageSwitchTranslatesListedSlides()
{
    QFETCH(QString, language);
    const QHash<QString, QString> messages = shippedMessages(language);
    QVERIFY(!messages.isEmpty());
    // English texts are their own translation. In another language a missing entry gives an empty
    // string, so a text left out of the language file makes the comparison fail and does not pass
    // as English.
    const auto tr = [&](const QString &english) { return language == "English" ? english : messages.value(english); };

    startProgram();
    QStringList ids;
    for (const char *name : {"waiting.mp4", "running.mp4", "done.mp4", "failed.mp4", "stopped.mp4"})
        ids << addFile(QLatin1String(name));
    QVERIFY(!ids.contains(QString()));
    // The states are set directly on the rows, with no encoder running, so they hold still while
    // the language changes. The second file goes through waiting and starting first, the steps a
    // real conversion takes before it runs.
    rows().markWaiting(ids[0]);
    rows().markWaiting(ids[1]);
    rows().markStarting(ids[1]);
    // 3725 seconds are 3600 + 120 + 5, which the status line has to show as 1 h, 2 min and 5 sec.
    rows().markRunning(ids[1], 30, 3725);
    rows().markEnded(ids[2], Ending::Done);
    rows().markEnded(ids[3], Ending::Failed, QStringLiteral("disk full"));
    rows().markEnded(ids[4], Ending::Stopped);

    Tsettings_form window(&m_controller->form());
    m_controller->connectSettingsWindow(window);
    // The signal the settings window sends when a language is picked. Sending it directly skips
    // the list, which other tests work by keyboard.
    emit window.languageChosen(language);

    // The status line as the slide draws it.
    const auto status = [&](const QString &id) {
        const SlideGridView *view = m_controller->form().grid();
        return SlideDelegate::partText(grid().index(rowOf(id), view->modelColumn()), SlideDelegate::Part::Status);
    };
    QCOMPARE(status(ids[0]), tr("Waiting to be converted..."));
    QCOMPARE(status(ids[1]), QStringLiteral("%1 1 %2 2 %3 5 %4").arg(tr("Ready in:"), tr("h"), tr("min"), tr("sec")));
    QCOMPARE(status(ids[2]), tr("File ready to play"));
    QCOMPARE(status(ids[3]), tr("Conversion failed."));
    QCOMPARE(status(ids[4]), tr("Conversion stopped."));
    QCOMPARE(window.windowTitle(), tr("Orvanta Free Video Converter - Settings"));
    QCOMPARE(m_controller->form().findChild<QLabel *>("tagLine")->text(),
             tr("Convert any video or audio file in a few clicks"));
    QCOMPARE(m_controller->unattended().whenDone().menu()->title(), tr("When done"));
    QVERIFY(OpenDialogNameFilters().value(0).startsWith(tr("All supported files") + " ("));
    QVERIFY(OpenDialogNameFilters().value(1).startsWith(tr("Video Files") + " ("));
    // The singular and the plural are separate entries in the language file. Looking for them
    // first names the missing text in the failure, which the comparisons with a number filled in
    // would not.
    for (const QString &text : {QStringLiteral("%1 conversion is running. Stop it and quit?"),
                                QStringLiteral("%1 conversions are running. Stop them and quit?")}) {
        QVERIFY2(!tr(text).isEmpty(), qPrintable(text));
    }
    QCOMPARE(StopConfirmation::QuitQuestion(1), tr("%1 conversion is running. Stop it and quit?").arg(1));
    QCOMPARE(StopConfirmation::QuitQuestion(3), tr("%1 conversions are running. Stop them and quit?").arg(3));

    // Also puts the process-wide language back, so that tests run later do not start in the
    // language of this row.
    emit window.languageChosen(QStringLiteral("English"));
    QCOMPARE(status(ids[4]), QStringLiteral("Conversion stopped."));
}

void TestUiFlows::queueingTwiceQueuesOnce_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("icon, icon") << int(QueueWay::Icon) << int(QueueWay::Icon);
    QTest::newRow("icon, convert button") << int(QueueWay::Icon) << int(QueueWay::ConvertButton);
    QTest::newRow("convert button, icon") << int(QueueWay::ConvertButton) << int(QueueWay::Icon);
    QTest::newRow("convert button twice") << int(QueueWay::ConvertButton) << int(QueueWay::ConvertButton);
}

void TestUiFlows::queueingTwiceQueuesOnce()
{
    QFETCH(int, first);
    QFETCH(int, second);
    startProgram();
    // The one place is taken, so the file waits while it is queued twice.
    const QString busy = addFile("busy.mp4");
    const QString id = addFile("clip.mp4");
    QVERIFY(!busy.isEmpty() && !id.isEmpty());
    setConversionSleep(20000);
    clickIcon(rowOf(busy), SlideDelegate::Part::Action);
    QCOMPARE(action(rowOf(busy)), RowAction::Stop);
    auto *convertButton = m_controller->form().findChild<QAbstractButton *>("convert_button");
    QVERIFY(convertButton);
    // Both ways run while the place is taken. The second request finds the file already waiting
    // and must neither queue it again nor take it out.
    for (int way : {first, second}) {
        if (way == int(QueueWay::Icon))
            clickIcon(rowOf(id), SlideDelegate::Part::Action);
        else
            QTest::mouseClick(convertButton, Qt::LeftButton);
    }
    QCOMPARE(m_controller->engine().ConvertQueue().size(), size_t(1));
    QCOMPARE(stateOf(rowOf(id)), RowState::Waiting);

    // The freed place starts the file once.
    QTRY_COMPARE(conversions().size(), 1);
    clickIcon(rowOf(busy), SlideDelegate::Part::Action);
    QTRY_COMPARE(conversions().size(), 2);
    QCOMPARE(action(rowOf(id)), RowAction::Stop);
    // A second entry in the queue would start on one of these ticks or shortly after, so the count
    // is compared again only after the ticks and a pause.
    for (int tick = 0; tick < 3; ++tick)
        m_controller->engine().tick();
    QTest::qWait(100);
    QCOMPARE(conversions().size(), 2);
    QVERIFY(m_controller->engine().ConvertQueue().empty());
}

void TestUiFlows::movedRowsRenumberAndKeepTheirEntries()
{
    startProgram();
    const QStringList ids{addFile("a.mp4"), addFile("b.mp4"), addFile("c.mp4")};
    QVERIFY(!ids.contains(QString()));
    SlideGridView *view = m_controller->form().grid();

    // Moves the first slide to the end: a, b, c becomes b, c, a. The order is then read from the
    // rows and not from the view, to show that the entries moved along with the slides.
    QVERIFY(view->moveRow(0, 2));
    QStringList order;
    for (int row = 0; row < rows().count(); ++row)
        order << rows().videoIdAt(row);
    QCOMPARE(order, QStringList({ids[1], ids[2], ids[0]}));

    // A click on the moved slide acts on its own file, not on the one now at its old place.
    clickIcon(rowOf(ids[0]), SlideDelegate::Part::Action);
    QCOMPARE(action(rowOf(ids[0])), RowAction::Stop);
    QTRY_COMPARE(action(rowOf(ids[0])), RowAction::Play);
    QCOMPARE(conversions().size(), 1);
    QCOMPARE(conversions().first().arguments.contains(m_dir->filePath("a.mp4")), true);
    QCOMPARE(action(rowOf(ids[1])), RowAction::Convert);

    // The remove icon takes its own slide away.
    clickIcon(0, SlideDelegate::Part::Remove);
    QTRY_COMPARE(grid().rowCount(), 2);
    QCOMPARE(rows().videoIdAt(0), ids[2]);
}

void TestUiFlows::cornerPanelsFollowTheRowCount()
{
    startProgram();
    QWidget *version = m_controller->form().findChild<QWidget *>("Panel3");
    QWidget *social = m_controller->form().findChild<QWidget *>("Panel4");
    QVERIFY(version && social);
    // The two corner panels show with up to three slides and hide from the fourth on. Both sides
    // of that limit are checked, once while adding and once while removing row 3, the fourth
    // slide.
    QVERIFY(version->isVisible() && social->isVisible());
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
        QVERIFY(!addFile(QLatin1String(name)).isEmpty());
    QVERIFY(version->isVisible() && social->isVisible());
    QVERIFY(!addFile("d.mp4").isEmpty());
    QVERIFY(!version->isVisible() && !social->isVisible());
    clickIcon(3, SlideDelegate::Part::Remove);
    QTRY_COMPARE(grid().rowCount(), 3);
    QVERIFY(version->isVisible() && social->isVisible());
}

void TestUiFlows::emptyListClearsEverything()
{
    startProgram();
    const QString idle = addFile("a.mp4");
    const QString running = addFile("b.mp4");
    QVERIFY(!idle.isEmpty() && !running.isEmpty());
    for (const char *name : {"c.mp4", "d.mp4"})
        QVERIFY(!addFile(QLatin1String(name)).isEmpty());
    // Sets up a running, a waiting and two idle slides. The file called idle is clicked while the
    // place is taken, so it waits, and the question counts it with the running one: 2 conversions,
    // although four slides are listed.
    setConversionSleep(20000);
    clickIcon(rowOf(running), SlideDelegate::Part::Action);
    m_controller->engine().tick();
    QTRY_COMPARE(rows().percent(running), 40);
    clickIcon(rowOf(idle), SlideDelegate::Part::Action);

    m_desktop.answer = true;
    QTest::mouseClick(m_controller->form().findChild<QAbstractButton *>("Button6"), Qt::LeftButton);
    QCOMPARE(m_desktop.questionsDefaultNo,
             QStringList{"2 conversions are running. Stop them and empty the list?"});
    QCOMPARE(grid().rowCount(), 0);
    QVERIFY(m_controller->form().findChild<QWidget *>("Panel3")->isVisible());
    QCOMPARE(m_controller->form().findChild<QLabel *>("Label10")->text(), QStringLiteral("0"));
    QCOMPARE(m_controller->form().findChild<QLabel *>("Label8")->text(), QStringLiteral("0"));
    // The encoder of the removed row is stopped; the queued one never starts.
    m_controller->engine().tick();
    m_controller->engine().tick();
    QCOMPARE(conversions().size(), 1);
    QVERIFY(m_desktop.messages.isEmpty());

    // The list takes new files again.
    QVERIFY(!addFile("e.mp4").isEmpty());
    QCOMPARE(grid().rowCount(), 1);
}

void TestUiFlows::stoppingConversionsAsksFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("running"); // the first slide converts
    // the second slide waits its turn; a slide waits only while every place is taken
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<bool>("goesOn");

    // Shared by the close and tray rows, which must ask in the same words. A waiting slide is used
    // only together with a running one, since with a free place it would start at once.
    const QString quit = "2 conversions are running. Stop them and quit?";
    QTest::newRow("close, nothing under way") << "close" << false << false << "English" << false << "" << true;
    QTest::newRow("close, No keeps everything") << "close" << true << true << "English" << false << quit << false;
    QTest::newRow("close, Yes stops all") << "close" << true << true << "English" << true << quit << true;
    QTest::newRow("close, in German") << "close" << true << true << "German" << false
                                      << "2 Umwandlungen laufen. Sollen sie gestoppt und das Programm beendet werden?"
                                      << false;
    QTest::newRow("close, in Dutch") << "close" << true << false << "Dutch" << false
                                     << "1 conversie is bezig. Stoppen en het programma afsluiten?" << false;
    QTest::newRow("tray exit, No") << "tray exit" << true << true << "English" << false << quit << false;
    QTest::newRow("empty, No keeps the list") << "empty" << true << true << "English" << false
                                              << "2 conversions are running. Stop them and empty the list?"
                                              << false;
    QTest::newRow("remove running, No") << "remove running" << true << true << "English" << false
                                        << "This conversion is running. Stop it and remove the video?" << false;
    QTest::newRow("remove running, Yes") << "remove running" << true << false << "English" << true
                                         << "This conversion is running. Stop it and remove the video?" << true;
    QTest::newRow("remove waiting") << "remove waiting" << true << true << "English" << false << "" << true;
}

void TestUiFlows::stoppingConversionsAsksFirst()
{
    QFETCH(QString, action);
    QFETCH(bool, running);
    QFETCH(bool, waiting);
    QFETCH(QString, language);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(bool, goesOn);

    // Some rows close the main window, and Qt would by default quit the application with its last
    // window, which would disturb the rows that follow.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    startProgram();
    const QStringList ids{addFile("a.mp4"), addFile("b.mp4"), addFile("c.mp4")};
    QVERIFY(!ids.contains(QString()));
    ConversionEngine &engine = m_controller->engine();
    setConversionSleep(20000);
    if (running) {
        clickIcon(rowOf(ids[0]), SlideDelegate::Part::Action);
        engine.tick();
        QTRY_COMPARE(rows().percent(ids[0]), 40);
    }
    if (waiting)
        clickIcon(rowOf(ids[1]), SlideDelegate::Part::Action);
    // The flags count as 0 or 1, so the sum is what the engine must report as active: 2 with one
    // running and one waiting, 1 or 0 otherwise.
    const int underWay = int(running) + int(waiting);
    QCOMPARE(engine.rows().summary().active(), underWay);

    m_desktop.answer = answer;
    // The language is changed only around the action, so the question is asked in it and a failed
    // check further down cannot leave it set.
    SetCurrentLanguage(language);
    TVConverter_Main_Form &form = m_controller->form();
    if (action == "close") {
        form.close();
    } else if (action == "tray exit") {
        m_controller->tray().Exit1()->trigger();
    } else if (action == "empty") {
        QTest::mouseClick(form.findChild<QAbstractButton *>("Button6"), Qt::LeftButton);
    } else {
        // The running slide is ids[0] and the waiting one ids[1]. Taking away a file that merely
        // waits asks nothing, which is why that row expects an empty question although a
        // conversion is under way.
        clickIcon(rowOf(ids[action == "remove running" ? 0 : 1]), SlideDelegate::Part::Remove);
    }
    QCoreApplication::processEvents();
    SetCurrentLanguage(QStringLiteral("English"));

    // The question must be of the kind whose default is No, so that a hasty Enter stops nothing.
    // The list of other questions has to stay empty.
    QCOMPARE(m_desktop.questionsDefaultNo, question.isEmpty() ? QStringList() : QStringList{question});
    QVERIFY(m_desktop.questions.isEmpty());
    bool wentOn = false;
    if (action == "close" || action == "tray exit")
        wentOn = !form.isVisible();
    else if (action == "empty")
        wentOn = grid().rowCount() == 0;
    else
        wentOn = rowOf(ids[action == "remove running" ? 0 : 1]) < 0;
    QCOMPARE(wentOn, goesOn);

    // A job exists only while its file is being converted, so the pointer is tested before its
    // step is read.
    const auto firstConverts = [&engine, &ids] {
        const ConversionJob *job = engine.job(ids[0]);
        return job && job->step() == ConversionJob::Step::Running;
    };
    if (!goesOn) {
        // Nothing was touched: the conversion still runs, the waiting one still waits.
        QCOMPARE(engine.rows().summary().active(), underWay);
        QCOMPARE(firstConverts(), running);
        if (waiting)
            QCOMPARE(m_controller->engine().rows().state(ids[1]), RowState::Waiting);
    } else if (action != "remove waiting") {
        QTRY_COMPARE(engine.rows().summary().active(), 0);
        QTRY_VERIFY(!engine.job(ids[0]));
        // Stopped after a Yes: nothing waits for its turn any more.
        if (!question.isEmpty())
            QVERIFY(engine.ConvertQueue().empty());
    }
}

void TestUiFlows::chosenFormatAndProfileComeBack_data()
{
    QTest::addColumn<int>("storedFormat"); // -1: the settings file has no such key
    QTest::addColumn<int>("storedProfile");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("profile");

    // The first two numbers are what the settings file holds, the last two what the next start
    // must choose. Profile 2 does not belong to format 8, so the format is kept and its first
    // profile, 880, is taken. An unknown format such as 99 drops the profile as well, even a known
    // one, and gives 1 and 1.
    QTest::newRow("never chosen: the first ones") << -1 << -1 << 1 << 1;
    QTest::newRow("MP4, its second profile") << 8 << 881 << 8 << 881;
    QTest::newRow("AVI, a later profile") << 1 << 4 << 1 << 4;
    QTest::newRow("profile of another format") << 8 << 2 << 8 << 880;
    QTest::newRow("format no longer offered") << 99 << 881 << 1 << 1;
}

void TestUiFlows::chosenFormatAndProfileComeBack()
{
    QFETCH(int, storedFormat);
    QFETCH(int, storedProfile);
    QFETCH(int, format);
    QFETCH(int, profile);

    // The first start serves to make a store that the keys can be written to. The window that
    // counts is the one of the second start, which reads them from the file.
    startProgram();
    if (storedFormat >= 0) {
        QVERIFY(m_inifile->WriteInteger(ConfigKeys::OutputFormat, storedFormat));
        QVERIFY(m_inifile->WriteInteger(ConfigKeys::OutputProfile, storedProfile));
    }
    m_controller.reset();
    m_inifile.reset();
    startProgram();
    QCOMPARE(m_controller->form().selectedFormatId(), format);
    QCOMPARE(m_controller->form().selectedProfileId(), profile);
    // The conversions use it.
    const QString id = addFile("clip.mp4");
    QVERIFY(!id.isEmpty());
    clickIcon(rowOf(id), SlideDelegate::Part::Action);
    m_controller->engine().tick();
    QTRY_COMPARE(action(rowOf(id)), RowAction::Play);
    QCOMPARE(QFileInfo(m_controller->engine().videos().find(id)->OutputPath).suffix(),
             format == 8 ? QStringLiteral("mp4") : QStringLiteral("avi"));
}

void TestUiFlows::choosingStoresOnlyTheNewKeys()
{
    startProgram();
    const QString settingsFile = m_inifile->filePath();
    // The file is read as raw bytes and not through the store, because the places and the
    // untouched text of the other keys are what is being compared.
    QFile file(settingsFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray atStart = file.readAll();
    file.close();
    // Starting chooses the first items but stores nothing: older files stay as they are.
    QVERIFY(!atStart.contains("OutputFormat"));
    QVERIFY(!atStart.contains("OutputProfile"));

    auto *formats = m_controller->form().findChild<QComboBox *>("format_combo");
    auto *profiles = m_controller->form().findChild<QComboBox *>("convert_combo");
    // The format comes first, since choosing it refills the profile list and 882 can only be found
    // once format 8 is chosen. The items are looked up by their id, as positions in the list could
    // change.
    formats->setCurrentIndex(formats->findData(8));
    profiles->setCurrentIndex(profiles->findData(882));
    QCOMPARE(m_inifile->ReadInteger(ConfigKeys::OutputFormat), 8);
    QCOMPARE(m_inifile->ReadInteger(ConfigKeys::OutputProfile), 882);

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray chosen = file.readAll();
    // The keys that were there keep their place and their values; the new ones follow.
    const int settingsEnd = atStart.indexOf("</Settings>");
    QVERIFY(settingsEnd > 0);
    QVERIFY(chosen.startsWith(atStart.left(settingsEnd)));
    QVERIFY(chosen.indexOf("<OutputFormat>8</OutputFormat>") >= settingsEnd);
    QVERIFY(chosen.indexOf("<OutputProfile>882</OutputProfile>") >= settingsEnd);

    m_controller.reset();
    m_inifile.reset();
    startProgram();
    QCOMPARE(m_controller->form().selectedFormatId(), 8);
    QCOMPARE(m_controller->form().selectedProfileId(), 882);
}

void TestUiFlows::choicesWhoseEncoderIsMissingAreGreyed_data()
{
    QTest::addColumn<QStringList>("missing"); // what the encoder's list leaves out
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("storedFormat");
    QTest::addColumn<int>("storedProfile");
    QTest::addColumn<QList<int>>("greyedFormats");
    QTest::addColumn<QList<int>>("greyedProfiles"); // of the stored format, or AVI where it is greyed
    QTest::addColumn<int>("format");                // chosen once the list is in
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("hint"); // of the first greyed format

    QTest::newRow("no AV1: its format goes, the choice falls back")
        << QStringList{"libsvtav1"} << "English" << 220 << 220 << QList<int>{220} << QList<int>{} << 1 << 1
        << "This format needs the encoder libsvtav1, which the installed ffmpeg does not have.";
    // Every XviD profile sends its sound to MP3; AVI's first profile names no encoder.
    QTest::newRow("no MP3: AVI keeps its first profile")
        << QStringList{"libmp3lame"} << "English" << 1 << 4 << QList<int>{10} << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}
        << 1 << 1 << "This format needs the encoder libmp3lame, which the installed ffmpeg does not have.";
    QTest::newRow("no Opus: WebM and AV1 go")
        << QStringList{"libopus"} << "English" << 240 << 240 << QList<int>{200, 220, 240} << QList<int>{} << 1
        << 1 << "This format needs the encoder libopus, which the installed ffmpeg does not have.";
    QTest::newRow("in the language in use")
        << QStringList{"libsvtav1"} << "German" << 210 << 212 << QList<int>{220} << QList<int>{} << 210 << 212
        << "Dieses Format braucht den Encoder libsvtav1, den das installierte ffmpeg nicht hat.";
}

void TestUiFlows::choicesWhoseEncoderIsMissingAreGreyed()
{
    QFETCH(QStringList, missing);
    QFETCH(QString, language);
    QFETCH(int, storedFormat);
    QFETCH(int, storedProfile);
    QFETCH(QList<int>, greyedFormats);
    QFETCH(QList<int>, greyedProfiles);
    QFETCH(int, format);
    QFETCH(int, profile);
    QFETCH(QString, hint);

    // Builds the encoder's list from the names the profiles themselves use, less the missing ones.
    // A profile added later is thus covered without touching this test, and the choices greyed are
    // those that need a missing encoder.
    QStringList listed;
    for (const TFFMPEG_Params_2 &record : FFMPEG_Profiles)
        listed << EncodersNamedBy(record.paramsText());
    listed.removeIf([&missing](const QString &encoder) { return missing.contains(encoder); });
    qputenv("FAKE_ENCODERS", listed.join(u' ').toLatin1());
    startProgram();
    // Written after a first start, as the store must exist, and read by the second. The fake list
    // is in the environment for both starts.
    QVERIFY(m_inifile->WriteInteger(ConfigKeys::OutputFormat, storedFormat));
    QVERIFY(m_inifile->WriteInteger(ConfigKeys::OutputProfile, storedProfile));
    QVERIFY(m_inifile->WriteString(ConfigKeys::Language, language));
    m_controller.reset();
    m_inifile.reset();
    startProgram();
    // The variable belongs to the test process and would otherwise hide encoders from later tests.
    qunsetenv("FAKE_ENCODERS");

    auto *formats = m_controller->form().findChild<QComboBox *>("format_combo");
    auto *profiles = m_controller->form().findChild<QComboBox *>("convert_combo");
    // A combo box has no call for a single item's enabled state, so it is read from its standard
    // item model. The id has to be in the list, since item() gives null for a row that is not
    // there.
    const auto enabled = [](QComboBox *chooser, int id) {
        const auto *model = qobject_cast<QStandardItemModel *>(chooser->model());
        return model->item(chooser->findData(id))->isEnabled();
    };
    const int firstGreyed = greyedFormats.first();
    // The encoder's list comes in after the window is up, and entries are greyed and the choice
    // moved only then. Waiting for the first greyed format lets the checks below see the finished
    // result, so every data row must name at least one.
    QTRY_VERIFY(!enabled(formats, firstGreyed));
    QCOMPARE(m_controller->form().selectedFormatId(), format);
    QCOMPARE(m_controller->form().selectedProfileId(), profile);
    for (int index = 0; index < formats->count(); ++index) {
        const int id = formats->itemData(index).toInt();
        QCOMPARE(enabled(formats, id), !greyedFormats.contains(id));
    }
    QCOMPARE(formats->itemData(formats->findData(firstGreyed), Qt::ToolTipRole).toString(), hint);
    QVERIFY2(formats->itemText(formats->findData(firstGreyed)).endsWith(u')'),
             qPrintable(formats->itemText(formats->findData(firstGreyed))));
    // The newer formats tell what they are for; a label of words is translated.
    QVERIFY(!formats->itemData(formats->findData(200), Qt::ToolTipRole).toString().isEmpty());
    QCOMPARE(formats->itemText(formats->findData(270)),
             language == QLatin1String("German") ? QStringLiteral("Wie Quelle") : QStringLiteral("As source"));

    // A greyed choice cannot be made, neither from code nor by the stored settings.
    QVERIFY(!m_controller->form().selectFormat(firstGreyed));
    QCOMPARE(m_controller->form().selectedFormatId(), format);
    // Opens the format whose profiles the data row describes: AVI, id 1, where the stored format
    // is greyed, otherwise the stored one. With MP3 missing, format 1 offers profile 1 and refuses
    // 2 to 10.
    QVERIFY(m_controller->form().selectFormat(greyedFormats.contains(storedFormat) ? 1 : storedFormat));
    for (int index = 0; index < profiles->count(); ++index) {
        const int id = profiles->itemData(index).toInt();
        QCOMPARE(enabled(profiles, id), !greyedProfiles.contains(id));
        if (greyedProfiles.contains(id))
            QVERIFY(!m_controller->form().selectProfile(id));
    }
    // Choosing the format again opens it on its first profile that can be used.
    QVERIFY(!greyedProfiles.contains(m_controller->form().selectedProfileId()));
}

void TestUiFlows::settingsChoicesAreStoredAndApplied_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("stored");

    // The stored number is a position counted from 0, so three presses from the first entry store
    // 3, which means four conversions. The skin list has "no skin" in front, stored as -1. The
    // start-up skin is number 4, so four presses up lead to 0.
    QTest::newRow("four conversions") << "ComboBox1" << int(Qt::Key_Down) << 3
                                      << "Settings\\ConvertCount"
                                      << "3";
    QTest::newRow("two conversions") << "ComboBox1" << int(Qt::Key_Down) << 1
                                     << "Settings\\ConvertCount"
                                     << "1";
    QTest::newRow("no skin") << "ComboBox2" << int(Qt::Key_Home) << 1 << "Settings\\UsedSkin"
                             << "-1";
    QTest::newRow("Aqua") << "ComboBox2" << int(Qt::Key_Up) << 4 << "Settings\\UsedSkin"
                          << "0";
    QTest::newRow("Light Silver") << "ComboBox2" << int(Qt::Key_End) << 1 << "Settings\\UsedSkin"
                                  << "6";
    // English, then French, then German.
    QTest::newRow("German") << "lang_combo" << int(Qt::Key_Down) << 2 << "Settings\\Language"
                            << "German";
}

void TestUiFlows::settingsChoicesAreStoredAndApplied()
{
    QFETCH(QString, list);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(QString, storedKey);
    QFETCH(QString, stored);

    startProgram();
    QCOMPARE(qApp->styleSheet(), SkinLibrary::styleSheetFor(QStringLiteral("Vista XP")));

    Tsettings_form window(&m_controller->form());
    m_controller->connectSettingsWindow(window);
    // Fills the lists and selects the current choices, without which the key presses would start
    // from an undefined place.
    window.FormShow(m_inifile->ReadInteger(ConfigKeys::ConvertCount), m_inifile->ReadInteger(ConfigKeys::UsedSkin),
                    ProgramFolder() + QStringLiteral("Languages"), QStringLiteral("English"));
    auto *combo = window.findChild<QComboBox *>(list);
    QVERIFY(combo);
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(combo, Qt::Key(key));

    // Stored in the file at once, while the window is still open.
    ConfigStore reread;
    QVERIFY(reread.load());
    QCOMPARE(reread.ReadString(storedKey, QString()), stored);

    if (list == QLatin1String("ComboBox2")) {
        const QString name = SkinLibrary::nameAtPosition(stored.toInt());
        QCOMPARE(qApp->styleSheet(), SkinLibrary::styleSheetFor(name));
    } else if (list == QLatin1String("lang_combo")) {
        QCOMPARE(window.findChild<QPushButton *>("OKBut")->text(), QStringLiteral("Schließen"));
        QCOMPARE(captionOf(m_controller->form().findChild<QObject *>("add_video")),
                 QStringLiteral("Hinzufügen"));
    } else {
        // As many conversions run at once as were chosen.
        setConversionSleep(20000);
        // One file more than there are places is added: a stored 1 means 2 places and 3 files, a
        // stored 3 means 4 places and 5 files. The last one must be left over.
        const int running = stored.toInt() + 1;
        QStringList ids;
        for (int i = 0; i <= running; ++i) {
            ids << addFile(QStringLiteral("clip%1.mp4").arg(i));
            QVERIFY(!ids.last().isEmpty());
        }
        QTest::mouseClick(m_controller->form().findChild<QAbstractButton *>("convert_button"), Qt::LeftButton);
        for (int i = 0; i <= running; ++i)
            m_controller->engine().tick();
        QTRY_COMPARE(conversions().size(), running);
        // A waiting row still shows the Convert icon, so the state is compared too, to tell it
        // from a file that was never queued.
        QCOMPARE(action(rowOf(ids.last())), RowAction::Convert);
        QCOMPARE(stateOf(rowOf(ids.last())), RowState::Waiting);
    }
}

void TestUiFlows::everySkinChangesTheMainWindow()
{
    startProgram();
    // The window's own sheet must leave the faces of its large buttons to the skin.
    QWidget *button = m_controller->form().findChild<QWidget *>("convert_button");
    QVERIFY(button);
    // Maps the colour found on the button to the skin that gave it, so that when two skins share a
    // colour the failure can name both.
    QHash<QRgb, QString> seen;
    for (const QString &name : SkinLibrary::names()) {
        QVERIFY(SkinLibrary::apply(name));
        const QImage face = button->grab().toImage();
        // A point of the face away from the icon and the caption.
        const QRgb colour = face.pixel(face.width() - 8, face.height() / 2);
        QVERIFY2(!seen.contains(colour), qPrintable(name + " looks like " + seen.value(colour)));
        seen.insert(colour, name);
    }
}

void TestUiFlows::languageChangeReplacesTheCaptions()
{
    startProgram();
    TVConverter_Main_Form &form = m_controller->form();
    const QString id = addFile("clip.mp4");
    QVERIFY(!id.isEmpty());
    QCOMPARE(captionOf(form.findChild<QObject *>("Label2")), QStringLiteral("Videos to process:"));
    QCOMPARE(form.grid()->hintFor(rowOf(id), SlideDelegate::Part::Action), QStringLiteral("Convert file"));

    // The settings window is a child of the main window, as when the user opens it.
    {
        // The window lives on the stack but has the main window as its parent. The inner scope
        // ends it before the controller is reset, as a parent being destroyed would try to delete
        // a child that was never made with new.
        Tsettings_form window(&form);
        m_controller->connectSettingsWindow(window);
        window.FormShow(0, 4, ProgramFolder() + QStringLiteral("Languages"), QStringLiteral("English"));
        QTest::keyClick(window.lang_combo(), Qt::Key_Down);
        QTest::keyClick(window.lang_combo(), Qt::Key_Down);
        QCOMPARE(window.lang_combo()->currentText(), QStringLiteral("German"));

        const QList<QPair<const char *, QString>> german{
            {"Label2", "Zu verarbeiten:"},
            {"convert_button", "Videos umwandeln"},
            {"Button6", "Videoliste leeren"},
            {"JvSpeedButton1", "Optionen"},
            {"Video1", "Videodateien"},
        };
        for (const auto &[name, caption] : german)
            QCOMPARE(captionOf(form.findChild<QObject *>(QLatin1String(name))), caption);
        // Both windows have a control named Label2, with different captions. Each must take its
        // text from its own part of the language file.
        QCOMPARE(captionOf(window.findChild<QObject *>("Label2")), QStringLiteral("Design:"));
        QCOMPARE(form.grid()->hintFor(rowOf(id), SlideDelegate::Part::Action), QStringLiteral("Datei umwandeln"));
    }

    // A later start comes up in the chosen language.
    m_controller.reset();
    m_inifile.reset();
    startProgram();
    QCOMPARE(captionOf(m_controller->form().findChild<QObject *>("Label2")),
             QStringLiteral("Zu verarbeiten:"));
}

// A language file that names only main-window controls: the settings window, whose
// controls share some of those names, keeps its own captions.
void TestUiFlows::partialLanguageLeavesTheSettingsWindowAlone()
{
    QFile partial(m_dir->filePath("Languages/Partial.lng"));
    QVERIFY(partial.open(QIODevice::WriteOnly));
    // Label1, Label2 and OKBut are also names of controls in the settings window, so a main-window
    // section applied too widely would show in the captions compared below. The file is written
    // before the start, so it is there when languages are read.
    partial.write("[MainWindow]\nLabel1=Ausgabeordner:\nLabel2=Zu verarbeiten:\nOKBut=Schliessen\n"
                  "[Messages]\nConvert all files=Alle umwandeln\n");
    partial.close();
    startProgram();
    TVConverter_Main_Form &form = m_controller->form();
    Tsettings_form window(&form);
    m_controller->connectSettingsWindow(window);
    window.FormShow(0, 4, ProgramFolder() + QStringLiteral("Languages"), QStringLiteral("English"));
    const QStringList names{"Label1", "Label2", "Label3", "OKBut"};
    // Taken after FormShow(), which may itself set captions, so that the comparison sees nothing
    // but the effect of the language change.
    QStringList before;
    for (const QString &name : names)
        before << captionOf(window.findChild<QObject *>(name));

    emit window.languageChosen(QStringLiteral("Partial"));

    QStringList after;
    for (const QString &name : names)
        after << captionOf(window.findChild<QObject *>(name));
    QCOMPARE(after, before);
    QCOMPARE(captionOf(form.findChild<QObject *>("Label1")), QStringLiteral("Ausgabeordner:"));
    QCOMPARE(captionOf(form.findChild<QObject *>("Label2")), QStringLiteral("Zu verarbeiten:"));
    // The translated hint, followed by the button's keys.
    QCOMPARE(form.findChild<QWidget *>("convert_button")->toolTip(), QStringLiteral("Alle umwandeln (Ctrl+Return)"));
}

void TestUiFlows::showingAgainDoesNotGrowTheMenuIndent()
{
    startProgram();
    TVConverter_Main_Form &form = m_controller->form();
    // A run of the show steps puts three spaces in front of these menu texts. With the language
    // file present the texts are reset first, so the indent stays at three however often the
    // window is shown.
    for (int showing = 0; showing < 3; ++showing) {
        form.hide();
        form.show();
    }
    QCOMPARE(captionOf(form.findChild<QObject *>("AddVideo1")), QStringLiteral("   Add video file ..."));
    QCOMPARE(captionOf(form.findChild<QObject *>("AddFolder1")), QStringLiteral("   Add files from folder..."));
}

void TestUiFlows::showStepsRunOnlyWhenShownFromCode_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::addColumn<QString>("indent"); // of the Add menu's items afterwards

    // Without a language file nothing resets the items, so every run of the show
    // steps adds three spaces: six after the start.
    QTest::newRow("restored from the task bar") << false << QString(6, QLatin1Char(' '));
    QTest::newRow("shown again from the tray") << true << QString(9, QLatin1Char(' '));
}

void TestUiFlows::showStepsRunOnlyWhenShownFromCode()
{
    QFETCH(bool, fromTray);
    QFETCH(QString, indent);
    // Must happen before the start, so that no run of the show steps finds the file. The spaces
    // then pile up and count the runs: six mean two runs, nine mean three.
    QVERIFY(QFile::remove(m_dir->filePath("Languages/English.lng")));
    startProgram();
    TVConverter_Main_Form &form = m_controller->form();
    QVERIFY(captionOf(form.findChild<QObject *>("AddVideo1")).startsWith(QString(6, QLatin1Char(' ')) + 'A'));

    form.showMinimized();
    QTRY_VERIFY(form.isMinimized());
    // Coming back from the tray goes through the controller and runs the steps once more.
    // showNormal() stands for the window system restoring a minimised window, which must not run
    // them.
    if (fromTray) {
        form.hide();
        m_controller->tray().ShowSettings1Click();
    } else {
        form.showNormal();
    }
    QTRY_VERIFY(form.isVisible() && !form.isMinimized());
    QCOMPARE(captionOf(form.findChild<QObject *>("AddVideo1")), indent + QStringLiteral("Add video file ..."));
    QCOMPARE(captionOf(form.findChild<QObject *>("AddFolder1")), indent + QStringLiteral("Add files from folder..."));
}

void TestUiFlows::startUpWritesTheOutputFolder_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no settings file yet
    QTest::addColumn<QString>("folder");  // relative to the program folder

    QTest::newRow("first start") << QByteArray() << "Converted Videos";
    // The %1 stands for the program folder, which is known only once the test runs and is filled
    // in when the file is written.
    QTest::newRow("stored folder")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration><Settings>"
                      "<OutputFolder>%1/My Clips</OutputFolder></Settings></Configuration>\n")
        << "My Clips";
}

void TestUiFlows::startUpWritesTheOutputFolder()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, folder);
    const QString xml = ConfigStore::defaultFilePath();
    // The file object ends with this block, which closes it and writes its content out before the
    // program reads it. With empty data nothing is written, and the program has to create the file
    // itself.
    if (!file.isEmpty()) {
        QFile out(xml);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QString::fromUtf8(file).arg(m_dir->path()).toUtf8());
    }

    startProgram();
    const QString expected = ProgramFolder() + folder;
    QVERIFY(QFile::exists(xml));
    // The folder must be the same in the file, in the window's edit and in the engine, since
    // conversions go to the engine's one while the user sees the edit's.
    ConfigStore reread;
    QVERIFY(reread.load());
    QCOMPARE(reread.ReadString(QStringLiteral("Settings\\OutputFolder"), QString()), expected);
    QCOMPARE(m_controller->form().outputFolder(), expected);
    QCOMPARE(m_controller->engine().outputFolder(), expected);
}

void TestUiFlows::aboutArgumentShowsOnlyTheAboutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("aboutOnly");
    // The switch counts in either case, but only as the first argument. Behind a file name it is
    // ignored and the converter starts as usual.
    QTest::newRow("/about") << QStringList{"/about"} << true;
    QTest::newRow("/ABOUT") << QStringList{"/ABOUT"} << true;
    QTest::newRow("second argument") << QStringList{"clip.mp4", "/about"} << false;
    QTest::newRow("no argument") << QStringList{} << false;
}

void TestUiFlows::aboutArgumentShowsOnlyTheAboutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, aboutOnly);

    // A copy of the program in a folder of its own: the program writes its settings
    // file beside itself, and its single-instance lock goes to a runtime folder of ours.
    QTemporaryDir folder;
    QTemporaryDir runtime;
    QVERIFY(folder.isValid() && runtime.isValid());
    const QString program = folder.filePath("OrvantaConverter");
    // QFile::copy() keeps the permissions, so the copy can be run. The temporary folders are
    // declared before the process and so outlive it.
    QVERIFY(QFile::copy(QStringLiteral(PROGRAM_DIR "/OrvantaConverter"), program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open windows without a display. Its error output is
    // passed on to that of the test.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    QVERIFY(process.waitForStarted());

    const QString settingsFile = folder.filePath("OrvantaConverter.xml");
    // That something does not happen can only be shown by waiting a while, so this branch pauses
    // for a fixed time and then looks for a settings file and a lock. The other branch ends its
    // wait as soon as the settings file appears.
    if (aboutOnly) {
        // The About window waits for the user; the converter would have written its settings by now.
        QTest::qWait(1500);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(!QFile::exists(settingsFile));
        QVERIFY(QDir(runtime.path()).entryList(QDir::Files).isEmpty());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settingsFile), 10000);
        QCOMPARE(process.state(), QProcess::Running);
    }
    // Both windows would stay open for good, so the process is ended by force and waited for
    // before its folders are removed.
    process.kill();
    QVERIFY(process.waitForFinished());
}

// Makes the QApplication that widgets need and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestUiFlows)
#include "tst_ui_flows.moc"

/*
 * Runs the helpers of an unattended list against a private D-Bus and a fake login service, so what
 * they ask of the desktop can be read back. Each test gets fresh bus connections from init(), the
 * helpers send on the client connection, and the fake service and the signal recorder listen on
 * the services connection. Bus traffic arrives later than the call that caused it, so those checks
 * retry until a timeout. The conversions themselves play a short script handed over in the
 * environment. The tooltip test drives the rows directly, and the translation test reads the
 * shipped language files.
 */
#include "engine/conversionengine.h"
#include "i18n/tlumatel_inictrl.h"
#include "integration/bus/keepawakewhileconverting.h"
#include "integration/bus/launcherentry.h"
#include "integration/tray/trayicon.h"
#include "integration/tray/traytooltip.h"
#include "integration/tray/unattendedbatch.h"
#include "integration/tray/whendoneaction.h"
#include "i18n/translate.h"
#include "support/controllerfixture.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakelogind.h"
#include "support/privatebus.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Records the launcher entry signals that reach the bus.
class LauncherRecorder : public QObject
{
    Q_OBJECT

public:
    struct Update
    {
        // A key absent from the signal's map reads as 0 or false here, so a recorded false does
        // not prove that the key was sent.
        double progress;
        bool progressVisible;
        qint64 count;
        bool countVisible;
    };
    QStringList uris;
    QList<Update> updates;

public slots:
    // Connected by its signature text through SLOT(), so a change of name or parameter types here
    // breaks the connection at run time, not at compile time.
    void update(const QString &uri, const QVariantMap &properties)
    {
        uris << uri;
        updates.append({properties.value("progress").toDouble(), properties.value("progress-visible").toBool(),
                        properties.value("count").toLongLong(), properties.value("count-visible").toBool()});
    }
};

namespace {
// Each file converts for a moment, in two progress updates.
const QString Script = QStringLiteral(
    "err   Duration: 00:00:20.00, start: 0.000000\\n\n"
    "err     Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr, 90k tbn\\n\n"
    "err frame=  300 fps=4.2 q=28.0 size=     100kB time=00:00:12.00 bitrate= 409.6kbits/s\\r\n"
    "sleep 150\n"
    "err frame=  400 fps=4.2 q=28.0 size=     200kB time=00:00:16.00 bitrate= 409.6kbits/s\\r\n"
    "sleep 150\n"
    "write converted\n");
} // namespace

// What lets a list run unattended, as the window has it: the sleep lock, the
// launcher entry, the tray icon's tooltip and the action once the list is done.
class TestUnattendedBatch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name. init() and cleanup() run around each test function, and
    // again for each data row of a function that has a _data partner.
    void init();
    void cleanup();

    void windowHoldsTheLockWhileConverting();
    void launcherEntryFollowsTwoFiles();
    void toolTipTellsHowFarTheListIs_data();
    void toolTipTellsHowFarTheListIs();
    void whenDone_data();
    void whenDone();
    void whenDoneChoiceSitsInTheTrayMenu();
    void whenDoneChoiceSitsInTheWindowToo();
    void textsHaveTranslations_data();
    void textsHaveTranslations();

private:
    void addReadyFile(ConversionEngine &engine, const QString &name);

    // FakeLogind is served on a connection owned by m_bus, so m_bus has to be created first.
    std::unique_ptr<PrivateBusPeers> m_bus;
    std::unique_ptr<FakeLogind> m_logind;
};

void TestUnattendedBatch::init()
{
    FailOnProcessLeftRunning();
    // The script reports 12 s and then 16 s of a 20 s clip, which is 60 % and then 80 %, so a
    // progress value has something to rise through before the end.
    qputenv("FAKE_SCRIPT", Script.toUtf8());
    qputenv("FAKE_EXIT_CODE", "0");
    m_bus = std::make_unique<PrivateBusPeers>();
    // A failed check in init() makes Qt Test skip the test function, so the tests may use both
    // connections without checking them again.
    QVERIFY2(!m_bus->bus.address().isEmpty(), "dbus-daemon is needed (package dbus-daemon)");
    QVERIFY(m_bus->services.isConnected() && m_bus->client.isConnected());
    m_logind = std::make_unique<FakeLogind>();
    QVERIFY(m_logind->serveOn(m_bus->services));
}

void TestUnattendedBatch::cleanup()
{
    FailOnProcessLeftRunning();
    // The connections are released while the object served on them still exists.
    m_bus.reset();
    m_logind.reset();
}

// Writes into ProgramFolder(), so the callers set up a ControllerFixture or a
// TemporaryProgramFolder first.
void TestUnattendedBatch::addReadyFile(ConversionEngine &engine, const QString &name)
{
    const QString path = QDir(ProgramFolder()).filePath(name);
    WriteDummyMedia(path);
    engine.rows().addEntry(path);
    // Takes the new entry to be the last row: after the second file count() is 2 and index 1 is
    // marked. This relies on addEntry() appending.
    engine.rows().markReady(engine.rows().videoIdAt(engine.rows().count() - 1));
}

void TestUnattendedBatch::windowHoldsTheLockWhileConverting()
{
    ControllerFixture fixture;
    QVERIFY(fixture.ready);
    UnattendedBatch &unattended = fixture.controller->unattended();
    // Both buses are the private client connection, and they are set before converting starts, so
    // the request for the lock reaches FakeLogind.
    unattended.sleepInhibitor().setBuses(m_bus->client, m_bus->client);
    unattended.launcherEntry().setBus(m_bus->client);
    ConversionEngine &engine = fixture.controller->engine();
    addReadyFile(engine, "a.avi");
    addReadyFile(engine, "b.avi");

    fixture.controller->convert_buttonClick();
    // The call crosses the bus, so it is waited for. Its reason text carries the number of files
    // in the list, here 2.
    QTRY_COMPARE(m_logind->inhibitCalls.size(), 1);
    QCOMPARE(m_logind->inhibitCalls.first().why, QStringLiteral("Converting files: 2"));
    QVERIFY(m_logind->lockOpen(0));

    // The tests' tick is by hand: one start per tick.
    QSignalSpy finished(&engine, &ConversionEngine::listFinished);
    // qWaitFor() runs this predicate again and again with event processing in between, so each
    // pass ticks the engine once and then looks for the end of the list. It gives up after 20
    // seconds.
    QVERIFY(QTest::qWaitFor([&] {
        engine.tick();
        return !finished.isEmpty();
    },
                            20000));
    QTRY_VERIFY(!m_logind->lockOpen(0));
    // Still one request after both files: a single lock spans the whole list instead of one per
    // file.
    QCOMPARE(m_logind->inhibitCalls.size(), 1);
    QVERIFY(EndConversions(engine));
}

void TestUnattendedBatch::launcherEntryFollowsTwoFiles()
{
    TemporaryProgramFolder dir;
    QVERIFY(dir.ready());
    LauncherRecorder recorder;
    // The empty service name accepts the signal from any sender. Connecting before the launcher
    // entry gets its bus keeps the first update from being missed.
    QVERIFY(m_bus->services.connect(QString(), LauncherEntry::ObjectPath, LauncherEntry::Interface,
                                    QStringLiteral("Update"), &recorder, SLOT(update(QString, QVariantMap))));
    RecordingDesktop desktop;
    ConversionEngine engine(desktop);
    engine.setOutputFolder(dir.filePath("out"));
    LauncherEntry launcher(engine.rows());
    launcher.setBus(m_bus->client);
    addReadyFile(engine, "a.avi");
    addReadyFile(engine, "b.avi");

    QSignalSpy finished(&engine, &ConversionEngine::listFinished);
    engine.convertAll();
    QTRY_COMPARE(finished.size(), 1);
    // listFinished can come before the last signals have crossed the bus, so the test waits for
    // the update that hides the progress.
    QTRY_VERIFY(!recorder.updates.isEmpty() && !recorder.updates.constLast().progressVisible);
    QVERIFY(EndConversions(engine));

    const QList<LauncherRecorder::Update> &updates = recorder.updates;
    QVERIFY(recorder.uris.count(LauncherEntry::AppUri) == recorder.uris.size());
    // The checks below index back to size() - 3 and need a first, a full and a cleared update, so
    // a short recording has to stop here.
    QVERIFY(updates.size() >= 4);
    QCOMPARE(updates.first().progress, 0.0);
    QVERIFY(updates.first().progressVisible);
    // Rising to 1, while the files left fall from two to none.
    const LauncherRecorder::Update &full = updates.at(updates.size() - 2);
    // The next to last update is the full one, since the last only clears the entry.
    QCOMPARE(full.progress, 1.0);
    QCOMPARE(full.count, 0);
    qint64 most = 0;
    // The loop starts at 1 to have a predecessor and stops before the last update, whose cleared
    // values need not follow the rise.
    for (int i = 1; i < updates.size() - 1; ++i) {
        QVERIFY2(updates.at(i).progress >= updates.at(i - 1).progress, qPrintable(QString::number(i)));
        QVERIFY(updates.at(i).progressVisible);
        most = std::max(most, updates.at(i).count);
    }
    QCOMPARE(most, 2);
    bool fallen = false;
    // The count may climb while the files are being queued, but once it has dropped it must not
    // climb again. Counts of 0, 1, 2, 1, 0 pass, while 0, 2, 1, 2 fail at the last step.
    for (int i = 1; i < updates.size() - 1; ++i) {
        if (updates.at(i).count < updates.at(i - 1).count)
            fallen = true;
        else if (fallen)
            QVERIFY2(updates.at(i).count <= updates.at(i - 1).count, "the count rose again");
    }
    // Just before the full update the last file may still be counted or already be taken off, so
    // both 1 and 0 are accepted.
    QVERIFY(updates.at(updates.size() - 3).count == 1 || updates.at(updates.size() - 3).count == 0);
    // Cleared.
    QVERIFY(!updates.constLast().progressVisible);
    QVERIFY(!updates.constLast().countVisible);
}

void TestUnattendedBatch::toolTipTellsHowFarTheListIs_data()
{
    QTest::addColumn<QList<RowState>>("states");
    QTest::addColumn<QList<qint64>>("estimates"); // of running entries, -1 for none yet
    QTest::addColumn<QString>("text");

    const QString name = QStringLiteral("Orvanta Free Video Converter");
    QTest::newRow("empty list") << QList<RowState>() << QList<qint64>() << name;
    // Ready and failed rows are in none of the three counts, so the tooltip stays at the bare
    // name.
    QTest::newRow("nothing queued") << QList<RowState>{RowState::Ready, RowState::Failed} << QList<qint64>() << name;
    // A starting row counts as converting, which makes 2 with the running one. With no estimate
    // known, the "Ready in" line is left out.
    QTest::newRow("queued, no estimate yet")
        << QList<RowState>{RowState::Waiting, RowState::Running, RowState::Starting} << QList<qint64>{-1, -1, -1}
        << name + "\nDone: 0, Converting: 2, Waiting: 1";
    // The longest estimate is shown, not the sum: of 150 and 3725 seconds it is 3725 = 3600 + 2 ×
    // 60 + 5, giving 1 h 2 min 5 sec.
    QTest::newRow("longest estimate of the running ones")
        << QList<RowState>{RowState::Done, RowState::Running, RowState::Running, RowState::Waiting}
        << QList<qint64>{-1, 150, 3725, -1} << name + "\nDone: 1, Converting: 2, Waiting: 1\nReady in: 1 h 2 min 5 sec";
    QTest::newRow("done only") << QList<RowState>{RowState::Done, RowState::Done} << QList<qint64>()
                               << name + "\nDone: 2, Converting: 0, Waiting: 0";
}

void TestUnattendedBatch::toolTipTellsHowFarTheListIs()
{
    QFETCH(QList<RowState>, states);
    QFETCH(QList<qint64>, estimates);
    QFETCH(QString, text);

    EntryRows rows;
    QSystemTrayIcon icon;
    // Attached while the rows are still empty, so the text checked below has to come from
    // following the row changes.
    TrayToolTip toolTip(rows, &icon);
    for (int i = 0; i < states.size(); ++i) {
        const QString id = rows.addEntry(QStringLiteral("/nowhere/clip%1.avi").arg(i)).VideoID;
        rows.markReady(id);
        switch (states.at(i)) {
        case RowState::Waiting:
            rows.markWaiting(id);
            break;
        case RowState::Starting:
            rows.markStarting(id);
            break;
        case RowState::Running:
            rows.markRunning(id);
            // value() falls back to -1 where the list of estimates is shorter than the list of
            // states. Such a row keeps running without an estimate.
            if (estimates.value(i, -1) >= 0)
                rows.markRunning(id, 50, estimates.at(i));
            break;
        case RowState::Done:
            rows.markEnded(id, Ending::Done);
            break;
        case RowState::Failed:
            rows.markEnded(id, Ending::Failed, QStringLiteral("no"));
            break;
        default:
            break;
        }
    }
    // An icon whose tooltip was never set counts as showing the name, which covers the empty list,
    // where no row has changed.
    QCOMPARE(icon.toolTip().isEmpty() ? QStringLiteral("Orvanta Free Video Converter") : icon.toolTip(), text);
    QCOMPARE(TrayToolTip::text(rows.summary()), text);
    // Emptying the list brings the name back.
    rows.clear();
    // Skipped for the empty list, since clearing it changes nothing that would have to set the
    // tooltip.
    if (!states.isEmpty())
        QCOMPARE(icon.toolTip(), QStringLiteral("Orvanta Free Video Converter"));
}

void TestUnattendedBatch::whenDone_data()
{
    QTest::addColumn<WhenDoneAction::Choice>("choice");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("notice");
    // Expected calls as FakeLogind records them: the method name, then its argument. logind takes
    // that argument as the interactive flag.
    QTest::addColumn<QStringList>("powerCalls");
    QTest::addColumn<int>("quits");

    QTest::newRow("do nothing") << WhenDoneAction::Choice::Nothing << false << false << QStringList() << 0;
    QTest::newRow("quit") << WhenDoneAction::Choice::Quit << false << false << QStringList() << 1;
    QTest::newRow("suspend after the notice")
        << WhenDoneAction::Choice::Suspend << false << true << QStringList{"Suspend false"} << 0;
    QTest::newRow("suspend cancelled") << WhenDoneAction::Choice::Suspend << true << true << QStringList() << 0;
    QTest::newRow("shut down after the notice")
        << WhenDoneAction::Choice::ShutDown << false << true << QStringList{"PowerOff false"} << 0;
    QTest::newRow("shut down cancelled") << WhenDoneAction::Choice::ShutDown << true << true << QStringList() << 0;
}

void TestUnattendedBatch::whenDone()
{
    QFETCH(WhenDoneAction::Choice, choice);
    QFETCH(bool, cancel);
    QFETCH(bool, notice);
    QFETCH(QStringList, powerCalls);
    QFETCH(int, quits);

    QWidget window;
    WhenDoneAction action(&window);
    // Power requests go to FakeLogind on the private bus, not to the login service of the machine
    // running the tests.
    action.setSystemBus(m_bus->client);
    // Three notice seconds of 100 ms each let the countdown end after about 300 ms.
    action.setNoticeSeconds(3);
    action.setSecondMs(100);
    QSignalSpy quit(&action, &WhenDoneAction::quitRequested);
    action.setChoice(choice);
    QCOMPARE(action.choice(), choice);

    action.listFinished();
    // Quitting is signalled within listFinished() itself and shows no notice, so no waiting is
    // needed here.
    QCOMPARE(quit.size(), quits);
    QCOMPARE(action.notice() != nullptr, notice);
    // Nothing is asked before the notice has run out.
    QVERIFY(m_logind->powerCalls.isEmpty());
    if (notice) {
        QVERIFY(action.notice()->isVisible());
        QVERIFY(!action.notice()->isModal());
        if (cancel) {
            // After 120 ms the first shortened second has passed but the 300 ms have not, so the
            // click lands in a running countdown.
            QTest::qWait(120);
            QPushButton *button = action.notice()->findChild<QPushButton *>();
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("Cancel"));
            button->click();
            // notice() returns null once the notice is gone, which may take a turn of the event
            // loop after the click.
            QTRY_VERIFY(!action.notice());
        }
    }
    QTRY_COMPARE(m_logind->powerCalls, powerCalls);
    // For a cancelled notice the empty list matches at once, so the wait of 500 ms, longer than
    // the whole countdown, gives a countdown that went on time to show. It also exposes a second
    // request.
    QTest::qWait(500);
    QCOMPARE(m_logind->powerCalls, powerCalls);
    QVERIFY(!action.notice());
}

void TestUnattendedBatch::whenDoneChoiceSitsInTheTrayMenu()
{
    ControllerFixture fixture;
    QVERIFY(fixture.ready);
    QMenu *menu = fixture.controller->tray().PopupMenu1();
    QStringList items;
    for (QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, (QStringList{"Show Orvanta Video Converter", "-", "Settings", "About...", "-", "When done", "-",
                                 "Exit"}));
    WhenDoneAction &whenDone = fixture.controller->unattended().whenDone();
    // Not stored: every start offers "Do nothing".
    QCOMPARE(whenDone.choice(), WhenDoneAction::Choice::Nothing);
    QStringList choices;
    for (QAction *action : whenDone.menu()->actions()) {
        QVERIFY(action->isCheckable());
        choices << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    }
    QCOMPARE(choices, (QStringList{"Do nothing *", "Quit", "Suspend", "Shut down"}));
    // Index 2 is "Suspend" in the order checked just above. Triggering the entry must change the
    // choice itself, not only the check mark.
    whenDone.menu()->actions().at(2)->trigger();
    QCOMPARE(whenDone.choice(), WhenDoneAction::Choice::Suspend);
}

// Stock GNOME shows no tray: the choice is beside the overall bar as well, one
// choice for both places, named and in the language of the window.
void TestUnattendedBatch::whenDoneChoiceSitsInTheWindowToo()
{
    ControllerFixture fixture;
    QVERIFY(fixture.ready);
    auto *button = fixture.controller->form().findChild<QToolButton *>(QStringLiteral("WhenDoneButton"));
    QVERIFY(button);
    WhenDoneAction &whenDone = fixture.controller->unattended().whenDone();
    // Compares pointers: the button has to carry the very same menu object as the tray, which is
    // what keeps both places on one choice.
    QCOMPARE(button->menu(), whenDone.menu());
    QCOMPARE(button->accessibleName(), QStringLiteral("When done"));
    // A bit test, because the wider focus policies such as Qt::StrongFocus contain the Tab flag
    // too.
    QVERIFY(button->focusPolicy() & Qt::TabFocus);
    button->menu()->actions().at(1)->trigger();
    QCOMPARE(whenDone.choice(), WhenDoneAction::Choice::Quit);
    // A language load names it with the menu's title of that language.
    whenDone.menu()->setTitle(QStringLiteral("stale"));
    // Showing the form has to replace the stale title, and the button's name and tooltip must then
    // match the translated text.
    fixture.controller->FormShow();
    QCOMPARE(button->accessibleName(), Translate(WhenDoneAction::MenuText));
    QCOMPARE(button->toolTip(), button->accessibleName());
}

void TestUnattendedBatch::textsHaveTranslations_data()
{
    QTest::addColumn<QString>("text");
    // The row is named after the text itself, so a failure tells which message lacks a
    // translation.
    for (const QString &text :
         {KeepAwakeWhileConverting::ReasonText, TrayToolTip::DoneText, TrayToolTip::ConvertingText,
          TrayToolTip::WaitingText, WhenDoneAction::MenuText, WhenDoneAction::NothingText, WhenDoneAction::QuitText,
          WhenDoneAction::SuspendText, WhenDoneAction::ShutDownText, WhenDoneAction::SuspendNoticeText,
          WhenDoneAction::ShutDownNoticeText, WhenDoneAction::CancelText})
        QTest::newRow(qPrintable(text)) << text;
}

void TestUnattendedBatch::textsHaveTranslations()
{
    QFETCH(QString, text);
    const QDir shipped(QStringLiteral(TEST_DATA_DIR "/../../Languages"));
    for (const QString language : {"English", "German", "Dutch", "French", "Spanish"}) {
        TLumatel_IniCtrl file;
        file.SetIniPrefix(ppFixed);
        file.SetTarget(itIniFile);
        file.SetIniFile(shipped.filePath(language + QStringLiteral(".lng")));
        // Checked on its own, so that a missing language file is not reported as a missing
        // message.
        QVERIFY(QFileInfo::exists(file.IniFile()));
        // The English text is the key in the Messages section. With an empty default, a key that
        // is not there comes back empty and fails the next check.
        const QString translation = file.ReadValue(QStringLiteral("Messages"), text, QString());
        QVERIFY2(!translation.isEmpty(), qPrintable(language));
        // In the English file key and value must be the same, so a text reworded in only one of
        // them is caught.
        if (language == QLatin1String("English"))
            QCOMPARE(translation, text);
    }
}

// The classes with Q_OBJECT are defined in this source file, so the generated moc code has to be
// included after them.
QTEST_MAIN(TestUnattendedBatch)
#include "tst_ui_unattendedbatch.moc"

/*
 * Runs a DoneNotifier against a fake notification server on a private D-Bus and checks the
 * channel, the texts and the click. The bus is built once for the whole run, while the notifier,
 * its window and its tray are made anew for each test and each data row. A notice leaves through
 * the client connection and lands in the notices of m_server; a click travels back as a signal
 * from the services connection. Both directions need the event loop, so results are waited for,
 * and a wrong extra result is given time to show up.
 */
#include "i18n/language.h"
#include "i18n/translate.h"
#include "integration/tray/donenotifier.h"
#include "shell/programfolder.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakenotificationserver.h"
#include "support/privatebus.h"
#include "support/recordingdesktop.h"
#include "ui/windows/filedroptarget.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The tag and the ampersand are there on purpose: they make it visible whether the name was
// escaped on its way to the server.
const QString Folder = QStringLiteral("/home/user/Videos/Converted <b>Videos</b> & more");
} // namespace

// The word that the list has finished: when it is given, through which channel,
// with which texts, and what a click on it opens.
class TestDoneNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void desktopNotificationCarriesTheCounts_data();
    void desktopNotificationCarriesTheCounts();
    void nothingWhileTheWindowIsActive();
    void aTrayLeavesTheNoticeToTheDesktop();
    void clickOnTheNotificationOpensTheFolder_data();
    void clickOnTheNotificationOpensTheFolder();
    void textsComeFromTheLanguageFiles();

private:
    void sendActionInvoked(uint id, const QString &key);

    // The services connection plays the notification server and the client connection is the one
    // handed to the notifier.
    std::unique_ptr<PrivateBusPeers> m_bus;
    FakeNotificationServer m_server;
    RecordingDesktop m_desktop;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<DoneNotifier> m_notifier;
};

void TestDoneNotifier::initTestCase()
{
    FailOnProcessLeftRunning();
    m_bus = std::make_unique<PrivateBusPeers>();
    // A failed check here makes QtTest skip all the tests, so a machine without the daemon gives
    // this message and not a row of timeouts.
    QVERIFY2(!m_bus->bus.address().isEmpty(), "dbus-daemon is needed (package dbus-daemon)");
    QVERIFY(m_bus->services.isConnected() && m_bus->client.isConnected());
    QVERIFY(m_bus->services.registerService(FakeNotificationServer::Service));
    // Exporting the slots lets m_server answer calls that come in over the bus.
    QVERIFY(m_bus->services.registerObject(FakeNotificationServer::Path, &m_server, QDBusConnection::ExportAllSlots));
}

void TestDoneNotifier::cleanupTestCase()
{
    FailOnProcessLeftRunning();
    m_bus.reset();
}

void TestDoneNotifier::init()
{
    FailOnProcessLeftRunning();
    // Set again for each test, because a data row may have replaced the list. The default has no
    // "body-markup", so bodies are expected as plain text.
    m_server.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
    m_server.notices.clear();
    m_desktop = RecordingDesktop();
    m_window = std::make_unique<QMainWindow>();
    m_tray = std::make_unique<QSystemTrayIcon>();
    // The notifier gets bare pointers to the window and the tray, so both must exist first and
    // cleanup() must release the notifier before them.
    m_notifier = std::make_unique<DoneNotifier>(m_window.get(), m_tray.get(), m_desktop);
    // Without this the outcome could depend on whether the desktop running the test has a tray.
    m_notifier->setTrayAvailableCheck([] { return false; });
    m_notifier->setBus(m_bus->client);
}

void TestDoneNotifier::cleanup()
{
    FailOnProcessLeftRunning();
    m_notifier.reset();
    m_tray.reset();
    m_window.reset();
    // Language and program folder are global state. They are put back here and not at the end of a
    // test, because a failed check returns from the test early.
    SetCurrentLanguage(QStringLiteral("English"));
    SetProgramFolder({});
}

void TestDoneNotifier::sendActionInvoked(uint id, const QString &key)
{
    // The second argument of createSignal is the interface; the server's bus name is used for it
    // as well.
    QDBusMessage signal = QDBusMessage::createSignal(FakeNotificationServer::Path, FakeNotificationServer::Service,
                                                     QStringLiteral("ActionInvoked"));
    // The order and the types matter: the id goes out as an unsigned integer, then the key as a
    // string.
    signal << id << key;
    // A failure here returns from this helper only; the calling test is marked as failed but runs
    // on.
    QVERIFY(m_bus->services.send(signal));
}

void TestDoneNotifier::desktopNotificationCarriesTheCounts_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("folderAsSent");

    // Without "body-markup" the folder must arrive unchanged, since a plain text server would show
    // "&amp;" literally.
    QTest::newRow("plain text server") << QStringList{"actions", "body"} << Folder;
    // A folder name that looks like markup is shown as written, not as bold text.
    QTest::newRow("markup server") << QStringList{"actions", "body", "body-markup"}
                                   << "/home/user/Videos/Converted &lt;b&gt;Videos&lt;/b&gt; &amp; more";
}

void TestDoneNotifier::desktopNotificationCarriesTheCounts()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, folderAsSent);

    m_server.capabilities = capabilities;
    QCOMPARE(m_notifier->listFinished(2, 1, Folder), DoneNotifier::Channel::DesktopNotification);
    // The call crosses the bus, so the notice arrives only once events are processed. A timeout
    // returns here, before first() could be used on an empty list.
    QTRY_COMPARE(m_server.notices.size(), 1);
    QCOMPARE(m_server.notices.first().summary, QStringLiteral("Conversion finished"));
    QCOMPARE(m_server.notices.first().body,
             "Files converted: 2\nFiles failed: 1\nOutput folder: " + folderAsSent);
    // Actions are a flat list of key and label in turn, so entry 0 is the first key. "default" is
    // the one invoked by clicking the notification itself.
    QCOMPARE(m_server.notices.first().actions.value(0), QStringLiteral("default"));
}

void TestDoneNotifier::nothingWhileTheWindowIsActive()
{
    m_window->show();
    m_window->activateWindow();
    // The window must really be active before the call, or a notice would be correct.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(m_notifier->listFinished(3, 0, Folder), DoneNotifier::Channel::None);
    // A notice sent by mistake would still be under way, so an immediate look at the list would
    // prove nothing.
    QTest::qWait(100);
    QVERIFY(m_server.notices.isEmpty());
}

// A Linux tray's balloon has a generic icon, another sender and no action, so the
// notification server carries the notice whatever tray there is.
void TestDoneNotifier::aTrayLeavesTheNoticeToTheDesktop()
{
    // Replaces the check that init() installed, so the notifier now believes in a tray.
    m_notifier->setTrayAvailableCheck([] { return true; });
    m_tray->setIcon(QIcon(QStringLiteral(":/pictures/program_icon.svg")));
    m_tray->show();
    QCOMPARE(m_notifier->listFinished(1, 0, Folder), DoneNotifier::Channel::DesktopNotification);
    QTRY_COMPARE(m_server.notices.size(), 1);
    QCOMPARE(m_server.notices.first().actions.value(0), QStringLiteral("default"));
    // The desktop finds the program's name and icon by its desktop entry.
    QCOMPARE(m_server.notices.first().hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("com.orvanta.FreeVideoConverter"));
    QCOMPARE(m_server.notices.first().appName, QStringLiteral("Orvanta Free Video Converter"));
}

void TestDoneNotifier::clickOnTheNotificationOpensTheFolder_data()
{
    QTest::addColumn<int>("idOffset");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("opens");

    // The offset is added to 41: row one clicks id 41, row two id 48, which belongs to nobody
    // here.
    QTest::newRow("click on ours") << 0 << "default" << true;
    QTest::newRow("click on another program's") << 7 << "default" << false;
    QTest::newRow("another action of ours") << 0 << "other" << false;
}

void TestDoneNotifier::clickOnTheNotificationOpensTheFolder()
{
    QFETCH(int, idOffset);
    QFETCH(QString, key);
    QFETCH(bool, opens);

    QSignalSpy opened(m_notifier.get(), &DoneNotifier::outputFolderOpened);
    m_notifier->listFinished(1, 0, Folder);
    // The server records the notice before the notifier can have read the reply with its id, hence
    // the short pause before the click.
    QTRY_COMPARE(m_server.notices.size(), 1);
    // The id the fake server gave the notice.
    QTest::qWait(50);
    sendActionInvoked(uint(41 + idOffset), key);
    if (opens) {
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(m_desktop.opened, QStringList{Folder});
        // A second click opens nothing more.
        sendActionInvoked(41, key);
    }
    // Gives the second click, or one that must be ignored, time to arrive, so that the count below
    // would reveal a wrongly opened folder.
    QTest::qWait(100);
    QCOMPARE(m_desktop.opened.size(), opens ? 1 : 0);
}

void TestDoneNotifier::textsComeFromTheLanguageFiles()
{
    QTemporaryDir program;
    // QFile::copy does not create folders, so the target folder has to be there first.
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("Languages")));
    QVERIFY(QFile::copy(QStringLiteral(TEST_DATA_DIR "/../../Languages/German.lng"),
                        program.filePath(QStringLiteral("Languages/German.lng"))));
    // The folder comes before the language, so that German can be looked up in the copy made
    // above.
    SetProgramFolder(program.path());
    SetCurrentLanguage(QStringLiteral("German"));

    QCOMPARE(DoneNotifier::title(), QStringLiteral("Umwandlung abgeschlossen"));
    QCOMPARE(DoneNotifier::text(4, 0, QStringLiteral("/v")),
             QStringLiteral("Umgewandelte Dateien: 4\nFehlgeschlagene Dateien: 0\nAusgabeordner: /v"));
    // Every language file holds the same keys as this one (tst_languages).
    QVERIFY(Translate(FileDropTarget::OnlyLocalFilesText) != FileDropTarget::OnlyLocalFilesText);
}

QTEST_MAIN(TestDoneNotifier)
#include "tst_ui_donenotifier.moc"

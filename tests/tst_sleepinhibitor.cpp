/*
 * Exercises the sleep lock from both ends: once through a whole conversion list with
 * KeepAwakeWhileConverting between the engine and the inhibitor, and otherwise by calling hold()
 * and release() directly. The services are fakes exported on a private message bus, so the
 * computer's own logind and screensaver are not involved. Each test gets a fresh folder, log, bus
 * and pair of fakes from init(), then puts on the bus just the services it wants before the first
 * hold(). Calls and replies cross the bus asynchronously, so results are polled with the QTRY
 * macros, which keep the event loop running.
 */
#include "engine/conversionengine.h"
#include "integration/bus/keepawakewhileconverting.h"
#include "integration/bus/sleepinhibitor.h"
#include "shell/log.h"
#include "support/endconversions.h"
#include "support/failonprocessleftrunning.h"
#include "support/fakelogind.h"
#include "support/fakescreensaver.h"
#include "support/privatebus.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {
// Two files converted one after the other, each for a moment.
const QString Script = QStringLiteral("err   Duration: 00:00:10.00, start: 0.000000\\n\n"
                                      "sleep 300\n"
                                      "write converted\n");
} // namespace

// Who keeps the computer awake, and for how long: the lock is asked for when the
// first file is queued, kept across the whole list and closed when nothing runs
// or waits; where no service gives one, the list converts all the same.
class TestSleepInhibitor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lockSpansTheList();
    void servicesAreAskedInTurn_data();
    void servicesAreAskedInTurn();
    void lockThatArrivesAfterTheEndIsClosed();

private:
    // Counts occurrences of the text in the test's log, so two on one line count as two.
    int logLines(const QString &text) const;

    // Held by pointer so that init() can rebuild them for each test and cleanup() can choose the
    // order in which they go.
    std::unique_ptr<TemporaryProgramFolder> m_dir;
    std::unique_ptr<PrivateBusPeers> m_bus;
    std::unique_ptr<FakeLogind> m_logind;
    std::unique_ptr<FakeScreenSaver> m_screenSaver;
    RecordingDesktop m_desktop;
};

void TestSleepInhibitor::init()
{
    FailOnProcessLeftRunning();
    m_dir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_dir->ready());
    // Set in this process's environment, which programs started later inherit.
    qputenv("FAKE_SCRIPT", Script.toUtf8());
    qputenv("FAKE_EXIT_CODE", "0");
    LogEnabled = true;
    // The log lies in the folder made a moment ago, so the counts of logLines() start from zero in
    // each test.
    SetLogFilePath(m_dir->filePath("test.log"));

    m_bus = std::make_unique<PrivateBusPeers>();
    // An empty address means that no bus daemon came up; stopping here names the package instead
    // of letting later checks time out.
    QVERIFY2(!m_bus->bus.address().isEmpty(), "dbus-daemon is needed (package dbus-daemon)");
    QVERIFY(m_bus->services.isConnected() && m_bus->client.isConnected());
    m_logind = std::make_unique<FakeLogind>();
    m_screenSaver = std::make_unique<FakeScreenSaver>();
}

void TestSleepInhibitor::cleanup()
{
    FailOnProcessLeftRunning();
    // The connections go before the fakes that were exported on them.
    m_bus.reset();
    m_logind.reset();
    m_screenSaver.reset();
    LogEnabled = false;
    // The log path is dropped before the folder that holds the file.
    SetLogFilePath({});
    m_dir.reset();
}

int TestSleepInhibitor::logLines(const QString &text) const
{
    QFile log(m_dir->filePath("test.log"));
    // A log that cannot be opened counts as zero lines, so an expected 0 also holds when nothing
    // was ever logged.
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(log.readAll()).count(text);
}

void TestSleepInhibitor::lockSpansTheList()
{
    QVERIFY(m_logind->serveOn(m_bus->services));
    ConversionEngine engine(m_desktop);
    engine.setOutputFolder(m_dir->filePath("out"));
    SleepInhibitor inhibitor(QStringLiteral("Orvanta Free Video Converter"));
    // The same connection stands in for both buses, so whatever is looked up on either one ends at
    // the private daemon.
    inhibitor.setBuses(m_bus->client, m_bus->client);
    KeepAwakeWhileConverting keepAwake(engine.rows(), inhibitor);
    for (const QString name : {"a.avi", "b.avi"}) {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        engine.rows().addEntry(path);
        // The entry just added is the last row, hence count() - 1.
        engine.rows().markReady(engine.rows().videoIdAt(engine.rows().count() - 1));
    }
    // Adding files and marking them ready must not ask for the lock; only queueing them does.
    QVERIFY(m_logind->inhibitCalls.isEmpty());

    QSignalSpy finished(&engine, &ConversionEngine::listFinished);
    engine.convertAll();
    QTRY_COMPARE(m_logind->inhibitCalls.size(), 1);
    const FakeLogind::InhibitCall call = m_logind->inhibitCalls.first();
    QCOMPARE(call.what, QStringLiteral("sleep:idle"));
    QCOMPARE(call.mode, QStringLiteral("block"));
    QCOMPARE(call.who, QStringLiteral("Orvanta Free Video Converter"));
    // The reason carries the number of files queued, here a.avi and b.avi, so the request must go
    // out with both already counted.
    QCOMPARE(call.why, QStringLiteral("Converting files: 2"));
    // The fake records the call before its reply is back at the inhibitor, so the source has to be
    // waited for separately.
    QTRY_COMPARE(inhibitor.source(), SleepInhibitor::Source::Logind);
    QVERIFY(m_logind->lockOpen(0));

    // Held from one file to the next, not asked for again.
    QTRY_COMPARE(engine.rows().state(engine.rows().videoIdAt(0)), RowState::Done);
    // Proves that the lock is being looked at between the two files and not after the list has
    // ended.
    QVERIFY(engine.rows().state(engine.rows().videoIdAt(1)) != RowState::Done);
    QVERIFY(m_logind->lockOpen(0));

    QTRY_COMPARE(finished.size(), 1);
    QTRY_VERIFY(!m_logind->lockOpen(0));
    // Still one call after the whole list: the second file reused the first lock.
    QCOMPARE(m_logind->inhibitCalls.size(), 1);
    QCOMPARE(inhibitor.source(), SleepInhibitor::Source::None);
    QCOMPARE(logLines(SleepInhibitor::NothingAnsweredLog), 0);
    QVERIFY(EndConversions(engine));
}

void TestSleepInhibitor::servicesAreAskedInTurn_data()
{
    QTest::addColumn<bool>("logind");
    QTest::addColumn<bool>("screenSaver");
    QTest::addColumn<SleepInhibitor::Source>("source");
    QTest::addColumn<QStringList>("screenSaverCalls");
    QTest::addColumn<int>("nothingAnsweredLines");

    // The first entry joins the inhibitor's name and the reason given to hold(); the 17 in the
    // second is the cookie that ends this hold.
    const QStringList screenSaverHeldAndGivenBack{"Inhibit Orvanta: Converting files: 1", "UnInhibit 17"};
    // The screensaver is present too, yet its call list must stay empty: once logind grants the
    // lock nobody else is asked.
    QTest::newRow("logind first") << true << true << SleepInhibitor::Source::Logind << QStringList() << 0;
    QTest::newRow("screensaver without logind and portal")
        << false << true << SleepInhibitor::Source::ScreenSaver << screenSaverHeldAndGivenBack << 0;
    QTest::newRow("nothing answers: one log line")
        << false << false << SleepInhibitor::Source::None << QStringList() << 1;
}

void TestSleepInhibitor::servicesAreAskedInTurn()
{
    QFETCH(bool, logind);
    QFETCH(bool, screenSaver);
    QFETCH(SleepInhibitor::Source, source);
    QFETCH(QStringList, screenSaverCalls);
    QFETCH(int, nothingAnsweredLines);

    if (logind)
        QVERIFY(m_logind->serveOn(m_bus->services));
    if (screenSaver) {
        QVERIFY(m_bus->services.registerService(FakeScreenSaver::Service));
        QVERIFY(m_bus->services.registerObject(FakeScreenSaver::Path, m_screenSaver.get(),
                                               QDBusConnection::ExportAllSlots));
    }
    SleepInhibitor inhibitor(QStringLiteral("Orvanta"));
    inhibitor.setBuses(m_bus->client, m_bus->client);
    // Created before hold() so that the first change cannot be missed.
    QSignalSpy changes(&inhibitor, &SleepInhibitor::sourceChanged);
    inhibitor.hold(QStringLiteral("Converting files: 1"));
    // The signal is awaited in the row without services as well, so it has to come even when the
    // search ends with source None.
    QTRY_VERIFY(!changes.isEmpty());
    QCOMPARE(inhibitor.source(), source);
    QCOMPARE(logLines(SleepInhibitor::NothingAnsweredLog), nothingAnsweredLines);

    inhibitor.release();
    // Checked without running the event loop: release() must reset the source at once, while the
    // services hear of it later.
    QCOMPARE(inhibitor.source(), SleepInhibitor::Source::None);
    QTRY_COMPARE(m_screenSaver->calls, screenSaverCalls);
    if (logind)
        QTRY_VERIFY(!m_logind->lockOpen(0));
    // Letting go must not add a second line about missing services.
    QCOMPARE(logLines(SleepInhibitor::NothingAnsweredLog), nothingAnsweredLines);
}

void TestSleepInhibitor::lockThatArrivesAfterTheEndIsClosed()
{
    QVERIFY(m_logind->serveOn(m_bus->services));
    SleepInhibitor inhibitor(QStringLiteral("Orvanta"));
    inhibitor.setBuses(m_bus->client, m_bus->client);
    // A list that ends before logind answers.
    inhibitor.hold(QStringLiteral("Converting files: 1"));
    // No event loop runs between hold() and release(), so logind's answer can only be handled
    // after the end.
    inhibitor.release();
    // Waiting for the recorded call first makes sure there is a lock 0 to ask about in the next
    // check.
    QTRY_COMPARE(m_logind->inhibitCalls.size(), 1);
    QTRY_VERIFY(!m_logind->lockOpen(0));
    QCOMPARE(inhibitor.source(), SleepInhibitor::Source::None);
}

QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "tst_sleepinhibitor.moc"

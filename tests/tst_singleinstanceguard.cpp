/*
 * Checks that a lock file lets one holder in at a time and that a lock left behind by a dead
 * process does not block the next start. The first test sets several guards against each other
 * within one process; the second writes the lock file by hand in the name of a child process that
 * is running or has been killed. All guards of a run share one name and so one lock file, which
 * cleanup removes.
 */
#include "shell/singleinstanceguard.h"
#include "support/failonprocessleftrunning.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>
#include <memory>

class TestSingleInstanceGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondGuardFailsWhileTheFirstHolds();
    void lockFileOfAnotherProcess_data();
    void lockFileOfAnotherProcess();

private:
    // A name of this test run, so a converter running on this machine is not disturbed.
    static QString testName()
    {
        return QStringLiteral("Orvanta_Converter_test_%1").arg(QCoreApplication::applicationPid());
    }
};

void TestSingleInstanceGuard::init()
{
    FailOnProcessLeftRunning();
}

void TestSingleInstanceGuard::cleanup()
{
    FailOnProcessLeftRunning();
    // This guard never acquires anything; it is built to learn the path of the file.
    QFile::remove(SingleInstanceGuard(testName()).lockFilePath());
}

void TestSingleInstanceGuard::secondGuardFailsWhileTheFirstHolds()
{
    auto first = std::make_unique<SingleInstanceGuard>(testName());
    QVERIFY(first->acquire());
    SingleInstanceGuard second(testName());
    QCOMPARE(second.lockFilePath(), first->lockFilePath());
    // The lock belongs to one guard object and not to the process, so a second guard in the same
    // process is refused as well.
    QVERIFY(!second.acquire());

    // Destroying the holder removes the file, and a guard that was refused before can then try
    // again with success.
    first.reset();
    QVERIFY(!QFile::exists(second.lockFilePath()));
    QVERIFY(second.acquire());
    SingleInstanceGuard third(testName());
    QVERIFY(!third.acquire());
}

void TestSingleInstanceGuard::lockFileOfAnotherProcess_data()
{
    QTest::addColumn<bool>("holderAlive");
    QTest::addColumn<bool>("acquired");
    QTest::newRow("holder runs") << true << false;
    QTest::newRow("holder died") << false << true;
}

void TestSingleInstanceGuard::lockFileOfAnotherProcess()
{
    QFETCH(bool, holderAlive);
    QFETCH(bool, acquired);

    // A copy that ended without removing its lock: the file names its process.
    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(holder.waitForStarted());
    const qint64 pid = holder.processId();
    if (!holderAlive) {
        holder.kill();
        // Waiting also collects the ended child. Until then a killed process still occupies its
        // process id and could pass for alive.
        QVERIFY(holder.waitForFinished());
    }

    SingleInstanceGuard guard(testName());
    QFile lock(guard.lockFilePath());
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // One line each for process id, program name and host name. The host is this machine, so the
    // id stands for a process here.
    lock.write(QByteArray::number(pid) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    QCOMPARE(guard.acquire(), acquired);
    // The sleep would go on for 30 seconds; it is ended here, before cleanup looks for processes
    // left running.
    if (holderAlive) {
        holder.kill();
        QVERIFY(holder.waitForFinished());
    }
}

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "tst_singleinstanceguard.moc"

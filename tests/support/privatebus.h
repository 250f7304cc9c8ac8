#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>

// A message bus of the test's own (dbus-daemon), standing in for the system and
// the session bus: tests never touch the real ones. connect() gives named
// connections, so a fake service and the code under test talk as two peers. Tests
// reach D-Bus through this header only (and the fakes beside it).
class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted())
            return;
        if (!QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when dbus-daemon could not be started (package dbus-daemon).
    QString address() const { return m_address; }

    QDBusConnection connect(const QString &name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// A bus with the two peers most tests want on it: services, where the fakes serve,
// and client, for the code under test. The peers leave before the bus ends.
struct PrivateBusPeers
{
    PrivateBus bus;
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    QDBusConnection client = bus.connect(QStringLiteral("client"));
};

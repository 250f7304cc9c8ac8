#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A session bus of the test's own, with the accessibility bus beside it, made
// before the application object: Qt's tray, its accessibility bridge and
// QDBusConnection::sessionBus() read the address once, when they start. No event
// loop runs yet, so everything here waits by blocking. Where a tool is missing the
// part that needs it is left out and says why.
class SessionBeforeApplication
{
public:
    SessionBeforeApplication()
    {
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        const QDeadlineTimer deadline(10000);
        while (m_bus.state() != QProcess::NotRunning && !m_bus.canReadLine() && !deadline.hasExpired())
            m_bus.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty()) {
            m_busSkip = QStringLiteral("needs dbus-daemon (scripts/setup.sh installs it)");
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

        const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        QProcess check;
        check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        if (!QStandardPaths::findExecutable(launcher).isEmpty() && check.waitForFinished(20000)
            && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0) {
            m_launcher.start(launcher, {QStringLiteral("--launch-immediately")});
            m_launcher.waitForStarted();
            // Qt speaks to a screen reader only once one is known to listen; the
            // tree is read by a script instead, so the bridge is always on.
            qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        } else {
            m_accessibilitySkip = QStringLiteral("needs at-spi2-core and python3-pyatspi (scripts/setup.sh installs them)");
        }
    }

    ~SessionBeforeApplication()
    {
        for (QProcess *process : {&m_launcher, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }

    QString address() const { return m_address; }
    // Empty when the bus runs.
    QString busSkipReason() const { return m_busSkip; }
    // Empty when the accessibility bus and the script that reads it are there.
    QString accessibilitySkipReason() const { return m_busSkip.isEmpty() ? m_accessibilitySkip : m_busSkip; }

private:
    QProcess m_bus;
    QProcess m_launcher;
    QString m_address;
    QString m_busSkip;
    QString m_accessibilitySkip;
};

#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Stands in for logind's manager on a private bus. Each Inhibit call hands out the
// write end of a pipe and keeps the read end, so the test sees when the lock is
// closed; Suspend and PowerOff are only recorded.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    struct InhibitCall
    {
        QString what;
        QString who;
        QString why;
        QString mode;
    };
    QList<InhibitCall> inhibitCalls;
    QStringList powerCalls; // "Suspend false", "PowerOff false"

    ~FakeLogind() override
    {
        for (const int fd : std::as_const(m_readEnds))
            ::close(fd);
    }

    // Puts the fake on bus as logind.
    bool serveOn(QDBusConnection &bus)
    {
        return bus.registerService(QStringLiteral("org.freedesktop.login1"))
            && bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this, QDBusConnection::ExportAllSlots);
    }

    // Whether the lock of the index-th Inhibit call is still held by someone.
    bool lockOpen(int index) const
    {
        pollfd watched{m_readEnds.at(index), POLLIN, 0};
        // The holder writes nothing: any event means the last write end closed.
        return ::poll(&watched, 1, 0) == 0;
    }
    int openLocks() const
    {
        int open = 0;
        for (int i = 0; i < m_readEnds.size(); ++i)
            open += lockOpen(i) ? 1 : 0;
        return open;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        inhibitCalls.append({what, who, why, mode});
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        m_readEnds.append(ends[0]);
        QDBusUnixFileDescriptor lock(ends[1]); // holds a copy of its own
        ::close(ends[1]);
        return lock;
    }
    void Suspend(bool interactive) { powerCalls << QStringLiteral("Suspend %1").arg(interactive ? "true" : "false"); }
    void PowerOff(bool interactive) { powerCalls << QStringLiteral("PowerOff %1").arg(interactive ? "true" : "false"); }

private:
    QList<int> m_readEnds;
};

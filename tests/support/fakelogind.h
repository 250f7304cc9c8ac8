#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QList>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Stands in for logind's manager on a private bus. Each Inhibit call hands out the
// write end of a pipe and keeps the read end, so the test sees when the lock is
// closed; Suspend and PowerOff are only recorded. Answers messages by hand, so the
// tests that do not use it need no D-Bus meta-object code.
class FakeLogind : public QDBusVirtualObject
{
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
               && bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this);
    }

    // Whether the lock of the index-th Inhibit call is still held by someone.
    bool lockOpen(int index) const
    {
        pollfd watched{m_readEnds.at(index), POLLIN, 0};
        // The holder writes nothing: any event means the last write end closed.
        return ::poll(&watched, 1, 0) == 0;
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.login1.Manager"))
            return false;
        const QList<QVariant> arguments = message.arguments();
        const QString method = message.member();
        if (method == QLatin1String("Inhibit") && arguments.size() == 4) {
            inhibitCalls.append({arguments[0].toString(), arguments[1].toString(), arguments[2].toString(),
                                 arguments[3].toString()});
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return false;
            m_readEnds.append(ends[0]);
            const QDBusUnixFileDescriptor lock(ends[1]); // holds a copy of its own
            ::close(ends[1]);
            return connection.send(message.createReply(QVariant::fromValue(lock)));
        }
        if ((method == QLatin1String("Suspend") || method == QLatin1String("PowerOff")) && arguments.size() == 1) {
            powerCalls << method + (arguments[0].toBool() ? QStringLiteral(" true") : QStringLiteral(" false"));
            return connection.send(message.createReply());
        }
        return false;
    }

private:
    QList<int> m_readEnds;
};

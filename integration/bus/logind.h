#pragma once

#include <QDBusMessage>
#include <QString>

// logind's manager on the system bus, as both of its callers reach it: the sleep
// lock held while files convert and the suspend or power-off after a finished list.
namespace Logind {
inline const QString Service = QStringLiteral("org.freedesktop.login1");
inline const QString Path = QStringLiteral("/org/freedesktop/login1");
inline const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");

inline const QString Inhibit = QStringLiteral("Inhibit");
inline const QString Suspend = QStringLiteral("Suspend");
inline const QString PowerOff = QStringLiteral("PowerOff");

// A call of one of the manager's methods; the caller adds the arguments.
inline QDBusMessage managerCall(const QString &method)
{
    return QDBusMessage::createMethodCall(Service, Path, Manager, method);
}
} // namespace Logind

/*
 * Keeps each notice received over D-Bus in arrival order and answers with an id derived from its
 * place in that list, so a test can inspect it and refer to it later.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stands in for the desktop's notification server on a private bus, registered
// with its slots exported.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");

    // Handed to clients as it stands and empty by default, so fill it before a client asks.
    QStringList capabilities;
    struct Notice
    {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Notice> notices;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        notices.append({appName, summary, body, actions, hints});
        // Counted after the append: the first notice gets 41, the second 42, so id - 41 is its
        // index while the list is not cleared. The replaced id is ignored, so an update becomes a
        // new entry.
        return uint(40 + notices.size());
    }
};

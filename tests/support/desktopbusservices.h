#pragma once

#include "support/fakenotificationserver.h"
#include "support/fakestatusnotifierwatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QThread>

#include <memory>

// The services of a desktop session on a test's bus, on a connection of their own:
// a StatusNotifierItem tray (its watcher) and a notification server, and the
// clicks a tray or a notice sends back.
class DesktopBusServices
{
public:
    explicit DesktopBusServices(const QString &address)
        : m_connection(QDBusConnection::connectToBus(address, QStringLiteral("desktop-bus-services")))
    {
        if (!m_connection.isConnected())
            return;
        // The watcher is served from a thread of its own: Qt's tray asks it a
        // question that blocks the main thread while the tray icon starts. The
        // notices are sent without waiting, so their server stays in the caller's thread.
        m_watcher->moveToThread(&m_thread);
        m_thread.start();
        notifications.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
        m_ready = m_connection.registerObject(FakeStatusNotifierWatcher::Path, m_watcher.get(),
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
                  && m_connection.registerService(FakeStatusNotifierWatcher::Service)
                  && m_connection.registerObject(FakeNotificationServer::Path, &notifications,
                                                 QDBusConnection::ExportAllSlots)
                  && m_connection.registerService(FakeNotificationServer::Service);
    }

    ~DesktopBusServices()
    {
        m_connection.unregisterObject(FakeStatusNotifierWatcher::Path);
        m_connection.unregisterObject(FakeNotificationServer::Path);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop-bus-services"));
    }

    DesktopBusServices(const DesktopBusServices &) = delete;
    DesktopBusServices &operator=(const DesktopBusServices &) = delete;

    bool ready() const { return m_ready; }

    // The bus name of the tray item registered last; empty while none is.
    QString trayItemService() const
    {
        const QStringList items = m_watcher->items();
        return items.isEmpty() ? QString() : items.last();
    }

    // A click of the tray on the item: "Activate" (left) or "SecondaryActivate" (middle).
    void clickTrayItem(const QString &method)
    {
        QDBusMessage click = QDBusMessage::createMethodCall(trayItemService(), QStringLiteral("/StatusNotifierItem"),
                                                            QStringLiteral("org.kde.StatusNotifierItem"), method);
        click << 10 << 10;
        m_connection.asyncCall(click);
    }

    // The user chose an action of a notice.
    bool invokeNoticeAction(uint id, const QString &key)
    {
        QDBusMessage invoked = QDBusMessage::createSignal(FakeNotificationServer::Path,
                                                          FakeNotificationServer::Service,
                                                          QStringLiteral("ActionInvoked"));
        invoked << id << key;
        return m_connection.send(invoked);
    }

    FakeNotificationServer notifications;

private:
    QDBusConnection m_connection;
    QThread m_thread;
    // Deleted after its thread has ended, in this one.
    std::unique_ptr<FakeStatusNotifierWatcher> m_watcher = std::make_unique<FakeStatusNotifierWatcher>();
    bool m_ready = false;
};

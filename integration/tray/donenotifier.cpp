/*
 * Announces a finished list through one of two channels and opens the output folder when the user
 * clicks the notice. listFinished() picks the channel: nothing while the window is active, the
 * tray balloon where the platform allows it, otherwise the notification server. The server's way
 * takes several asynchronous steps: its capabilities are asked, the notification is sent, and the
 * id in its answer is kept to recognise a later click. Each channel remembers just its latest
 * folder, and both end in openFolder().
 */
#include "integration/tray/donenotifier.h"

#include "i18n/translate.h"
#include "shell/desktop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <QWidget>

namespace {
const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString NotificationInterface = QStringLiteral("org.freedesktop.Notifications");
// The name of the installed desktop entry and icon.
const QString DesktopEntryName = QStringLiteral("com.orvanta.FreeVideoConverter");
// Only Windows' tray balloon carries the program's icon and a click on it. A Linux
// tray's message (Qt's on a StatusNotifierItem tray) goes out with a generic icon,
// another sender's name and no action, so the desktop's notification server
// carries it there, tray or none.
#ifdef Q_OS_WIN
constexpr bool TrayCarriesNotices = true;
#else
constexpr bool TrayCarriesNotices = false;
#endif
} // namespace

const QString DoneNotifier::TitleText = QStringLiteral("Conversion finished");
const QString DoneNotifier::ConvertedText = QStringLiteral("Files converted:");
const QString DoneNotifier::FailedText = QStringLiteral("Files failed:");
const QString DoneNotifier::FolderText = QStringLiteral("Output folder:");

DoneNotifier::DoneNotifier(QWidget *window, QSystemTrayIcon *tray, Desktop &desktop, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_tray(tray)
    , m_desktop(desktop)
    , m_trayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); })
    , m_bus(QDBusConnection::sessionBus())
{
    // The folder is taken out before it is opened, so a second click on the same balloon does
    // nothing.
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
        if (!m_balloonFolder.isEmpty())
            openFolder(std::exchange(m_balloonFolder, QString()));
    });
    // Subscribes to the server's clicks; the disconnect inside finds nothing to undo yet.
    setBus(m_bus);
}

void DoneNotifier::setBus(const QDBusConnection &bus)
{
    // Must come before m_bus is replaced, or clicks reported on the old bus would still arrive.
    // The slot is matched by its text, so its name and parameter types must stay the same here, in
    // the connect below and in the class.
    m_bus.disconnect(NotificationService, NotificationPath, NotificationInterface,
                     QStringLiteral("ActionInvoked"), this, SLOT(notificationActionInvoked(uint, QString)));
    m_bus = bus;
    if (m_bus.isConnected())
        m_bus.connect(NotificationService, NotificationPath, NotificationInterface, QStringLiteral("ActionInvoked"),
                      this, SLOT(notificationActionInvoked(uint, QString)));
}

QString DoneNotifier::title()
{
    return Translate(TitleText);
}

// Gives three lines, such as "Files converted: 3", "Files failed: 1" and the folder with the
// platform's own separators. It is plain text; escaping is left to the sender, which knows whether
// the receiver reads markup.
QString DoneNotifier::text(int converted, int failed, const QString &outputFolder)
{
    return Translate(ConvertedText) + QLatin1Char(' ') + QString::number(converted) + QLatin1Char('\n')
           + Translate(FailedText) + QLatin1Char(' ') + QString::number(failed) + QLatin1Char('\n')
           + Translate(FolderText) + QLatin1Char(' ') + QDir::toNativeSeparators(outputFolder);
}

DoneNotifier::Channel DoneNotifier::listFinished(int converted, int failed, const QString &outputFolder)
{
    if (m_window->isActiveWindow())
        return Channel::None;
    const QString message = text(converted, failed, outputFolder);
    // The constant comes first, so outside Windows the tray is not even asked.
    if (TrayCarriesNotices && m_tray->isVisible() && m_trayAvailable() && QSystemTrayIcon::supportsMessages()) {
        m_balloonFolder = outputFolder;
        m_tray->showMessage(title(), message, QSystemTrayIcon::Information, 10000);
        return Channel::TrayBalloon;
    }
    if (!m_bus.isConnected())
        return Channel::None;
    // The result names the channel tried, not a success: the calls are still under way when this
    // returns, and a refusal by the server is not reported back.
    sendDesktopNotification(message, outputFolder);
    return Channel::DesktopNotification;
}

void DoneNotifier::sendDesktopNotification(const QString &message, const QString &folder)
{
    // Whether the server reads markup in the text is asked first: where it does,
    // a folder named like a tag must still show as written.
    QDBusMessage capabilities = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                               NotificationInterface,
                                                               QStringLiteral("GetCapabilities"));
    auto *asked = new QDBusPendingCallWatcher(m_bus.asyncCall(capabilities), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, message, folder](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        // A failed call counts as no markup, and the notification is still sent. With markup, a
        // folder named "<b>" goes out as "&lt;b&gt;" and is shown as written.
        const bool markup = reply.isValid() && reply.value().contains(QStringLiteral("body-markup"));
        QDBusMessage notify = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                             NotificationInterface, QStringLiteral("Notify"));
        // The server expects these arguments in this order and with these exact types, hence the
        // explicit uint and int. The 0 replaces no earlier notification, and -1 leaves the display
        // time to the server. Actions come as pairs of key and label; "default" is the key that
        // notificationActionInvoked() looks for.
        notify << QStringLiteral("Orvanta Free Video Converter") << uint(0)
               << DesktopEntryName << title() << (markup ? message.toHtmlEscaped() : message)
               << QStringList{QStringLiteral("default"), Translate(FolderText)}
               << QVariantMap{{QStringLiteral("desktop-entry"), DesktopEntryName}} << int(-1);
        auto *sent = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
        connect(sent, &QDBusPendingCallWatcher::finished, this, [this, folder](QDBusPendingCallWatcher *done) {
            done->deleteLater();
            const QDBusPendingReply<uint> id = *done;
            if (id.isValid()) {
                // Id and folder change together, so a click on an older notification no longer
                // matches and is ignored. When sending fails, the earlier pair stays in force.
                m_notificationId = id.value();
                m_notificationFolder = folder;
            }
        });
    });
}

void DoneNotifier::notificationActionInvoked(uint id, const QString &actionKey)
{
    // The server's signal also reports clicks on other programs' notifications, so the id has to
    // match. The folder is emptied once used, which makes a repeated click do nothing.
    if (id != m_notificationId || m_notificationFolder.isEmpty() || actionKey != QLatin1String("default"))
        return;
    openFolder(std::exchange(m_notificationFolder, QString()));
}

void DoneNotifier::openFolder(const QString &folder)
{
    m_desktop.open(folder);
    emit outputFolderOpened(folder);
}

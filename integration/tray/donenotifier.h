#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

class Desktop;
class QSystemTrayIcon;
class QWidget;

// Tells the user once that the list has finished: how many files were converted,
// how many failed, and where they went. A desktop notification
// (org.freedesktop.Notifications) carries it, or on Windows the tray icon's balloon.
// Clicking either opens the output folder. Nothing is shown while the window is
// the active one: the user is looking at the list already.
class DoneNotifier : public QObject
{
    Q_OBJECT

public:
    enum class Channel {
        None,
        TrayBalloon,
        DesktopNotification
    };

    // The English texts, translated when shown.
    static const QString TitleText;
    static const QString ConvertedText;
    static const QString FailedText;
    static const QString FolderText;

    DoneNotifier(QWidget *window, QSystemTrayIcon *tray, Desktop &desktop, QObject *parent = nullptr);

    // Replaces the platform's tray test and the session bus (tests).
    void setTrayAvailableCheck(std::function<bool()> check) { m_trayAvailable = std::move(check); }
    void setBus(const QDBusConnection &bus);

    // The translated title and text of the message.
    static QString title();
    static QString text(int converted, int failed, const QString &outputFolder);

    // Returns how the message went out; None while the window is active.
    Channel listFinished(int converted, int failed, const QString &outputFolder);
    // The user clicked the balloon that another message of the tray put up: not ours.
    void forgetBalloon() { m_balloonFolder.clear(); }

signals:
    void outputFolderOpened(const QString &folder);

private slots:
    void notificationActionInvoked(uint id, const QString &actionKey);

private:
    void sendDesktopNotification(const QString &text, const QString &folder);
    void openFolder(const QString &folder);

    QWidget *m_window;
    QSystemTrayIcon *m_tray;
    Desktop &m_desktop;
    std::function<bool()> m_trayAvailable;
    QDBusConnection m_bus;
    QString m_balloonFolder;
    uint m_notificationId = 0;
    QString m_notificationFolder;
};

#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The notification-area icon of the main window with its menu PopupMenu1.
// Minimising the main window hides it into the icon, but only where a tray
// exists and the start-up rule leaves MinimizeToTray on: a hidden window with
// no icon to bring it back would be lost.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    static const QString BalloonTitle;
    static const QString BalloonText;

    // The pictures belong to the window side: the icon itself and its menu's items.
    struct Pictures
    {
        QIcon program;
        QIcon settings;
        QIcon about;
        QIcon exit;
    };

    // The icon, its menu and its actions become children of the main window,
    // so the language loader finds the items by their object names.
    TrayIcon(QWidget *mainWindow, const Pictures &pictures);

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *PopupMenu1() const { return m_menu; }
    QAction *ShowSettings1() const { return m_show; }
    QAction *Settings1() const { return m_settings; }
    QAction *About1() const { return m_about; }
    QAction *Exit1() const { return m_exit; }

    // On at design time; the start-up code switches it off where minimising
    // must go to the task bar.
    void setMinimizeToTray(bool on) { m_minimizeToTray = on; }
    bool minimizeToTray() const { return m_minimizeToTray; }
    // True when minimising now hides the window into the icon: never while a
    // modal window is open.
    bool hidesOnMinimize() const;

    // Where "Settings\Message" lives: read gives whether the first-minimise
    // balloon was shown, write records it. Unset, the flag lives in memory.
    void setMessageFlag(std::function<bool()> read, std::function<void(bool)> write);
    // Replaces the platform's tray test (tests, desktops that lie about it).
    void setTrayAvailableCheck(std::function<bool()> check);

    // Shows the main window in normal size and in front (menu and double click).
    void ShowSettings1Click();
    // Closes the main window, which ends the program, also while it is hidden.
    void Exit1Click();
    // The first-minimise balloon, once for the life of the settings file.
    void CoolTrayIcon1MinimizeToTray();

signals:
    void settingsRequested();
    void aboutRequested();
    void balloonShown(const QString &title, const QString &text);
    void hiddenToTray();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void hideMainWindow();

    QWidget *m_mainWindow;
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
    QAction *m_show;
    QAction *m_settings;
    QAction *m_about;
    QAction *m_exit;
    bool m_minimizeToTray = true;
    bool m_messageShownInMemory = false;
    std::function<bool()> m_readMessageFlag;
    std::function<void(bool)> m_writeMessageFlag;
    std::function<bool()> m_trayAvailable;
};

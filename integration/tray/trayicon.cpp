#include "integration/tray/trayicon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

const QString TrayIcon::BalloonTitle = QStringLiteral("Orvanta Free Video Converter");
const QString TrayIcon::BalloonText = QStringLiteral(
    "Orvanta Free Video Converter has minimized to the systray for faster access on next use. "
    "DoubleClick on this icon to open Orvanta Free Video Converter.");

namespace {

QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QIcon &icon)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setIcon(icon);
    return action;
}

} // namespace

TrayIcon::TrayIcon(QWidget *mainWindow, const Pictures &pictures)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
    , m_icon(new QSystemTrayIcon(this))
    , m_menu(new QMenu(mainWindow))
{
    setObjectName(QStringLiteral("CoolTrayIcon1"));
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));

    m_show = addItem(m_menu, "ShowSettings1", QStringLiteral("Show Orvanta Video Converter"), pictures.program);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N1"));
    m_settings = addItem(m_menu, "Settings1", QStringLiteral("Settings"), pictures.settings);
    m_about = addItem(m_menu, "About1", QStringLiteral("About..."), pictures.about);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    m_exit = addItem(m_menu, "Exit1", QStringLiteral("Exit"), pictures.exit);

    // The default item is drawn bold by the menu; the font makes sure of it
    // under style sheets too.
    m_menu->setDefaultAction(m_show);
    QFont bold = m_show->font();
    bold.setBold(true);
    m_show->setFont(bold);

    connect(m_show, &QAction::triggered, this, &TrayIcon::ShowSettings1Click);
    connect(m_settings, &QAction::triggered, this, &TrayIcon::settingsRequested);
    connect(m_about, &QAction::triggered, this, &TrayIcon::aboutRequested);
    connect(m_exit, &QAction::triggered, this, &TrayIcon::Exit1Click);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::iconActivated);

    m_icon->setIcon(pictures.program);
    m_icon->setToolTip(QStringLiteral("Orvanta Free Video Converter"));
    m_icon->setContextMenu(m_menu);
    m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // Shown even without a tray: the platform adds it when a tray appears
    // later or restarts. Whether minimising hides the window is asked anew
    // each time. A screenless platform has no tray to wait for.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        m_icon->show();

    mainWindow->installEventFilter(this);
}

bool TrayIcon::hidesOnMinimize() const
{
    // A modal window (settings, About, a message) blocks the tray icon's clicks
    // while it is open; a hidden main window could then not be brought back.
    return m_minimizeToTray && m_trayAvailable && m_trayAvailable()
           && !QApplication::activeModalWidget();
}

void TrayIcon::setMessageFlag(std::function<bool()> read, std::function<void(bool)> write)
{
    m_readMessageFlag = std::move(read);
    m_writeMessageFlag = std::move(write);
}

void TrayIcon::setTrayAvailableCheck(std::function<bool()> check)
{
    m_trayAvailable = std::move(check);
}

void TrayIcon::ShowSettings1Click()
{
    m_mainWindow->setWindowState((m_mainWindow->windowState() & ~Qt::WindowMinimized)
                                 | Qt::WindowActive);
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void TrayIcon::Exit1Click()
{
    // A hidden window does not end the program by closing, so quit explicitly
    // once the window agreed to close.
    if (m_mainWindow->close())
        QCoreApplication::quit();
}

void TrayIcon::CoolTrayIcon1MinimizeToTray()
{
    const bool shown = m_readMessageFlag ? m_readMessageFlag() : m_messageShownInMemory;
    if (shown)
        return;
    if (QSystemTrayIcon::supportsMessages() && m_icon->isVisible())
        m_icon->showMessage(BalloonTitle, BalloonText, QSystemTrayIcon::Information, 10000);
    emit balloonShown(BalloonTitle, BalloonText);
    // Recorded whether or not the platform could show it.
    m_messageShownInMemory = true;
    if (m_writeMessageFlag)
        m_writeMessageFlag(true);
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow && event->type() == QEvent::WindowStateChange
        && (m_mainWindow->windowState() & Qt::WindowMinimized)
        && !(static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized)
        && hidesOnMinimize()) {
        CoolTrayIcon1MinimizeToTray();
        // Hiding inside the state change confuses some window managers.
        QTimer::singleShot(0, this, &TrayIcon::hideMainWindow);
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::hideMainWindow()
{
    if (!(m_mainWindow->windowState() & Qt::WindowMinimized))
        return;
    m_mainWindow->hide();
    emit hiddenToTray();
}

void TrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // StatusNotifierItem trays (KDE, GNOME's AppIndicator extension, every Wayland
    // bar) tell a left click and a middle click, never a double click.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger
        || reason == QSystemTrayIcon::MiddleClick)
        m_menu->defaultAction()->trigger();
}

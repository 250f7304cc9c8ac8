#include "ui/windows/windowactivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void BringForward(QWidget *window, const QString &activationToken)
{
    // Qt's Wayland window hands the token in the environment to the compositor
    // with the next activation request, and forgets it there.
    if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());

    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    QWidget *front = window;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) {
        modal->raise();
        front = modal;
    }
    front->activateWindow();
    if (QWindow *handle = front->windowHandle())
        handle->requestActivate();
}

QString StartupActivationToken()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

#pragma once

#include <QString>

class QWidget;

// Brings the window forward for a later copy of the program, or for the tray:
// out of the tray or the task bar, in front, with the keyboard. The token is the
// one that later copy was started with: Wayland grants the focus only against a
// token of its own (xdg-activation), an X11 window manager reads its startup id.
// A modal window open over the main window comes forward instead, since the main
// window takes no input while it is open.
void BringForward(QWidget *window, const QString &activationToken = {});

// The token this process was started with, read before the application object
// takes it from the environment: XDG_ACTIVATION_TOKEN on Wayland, else
// DESKTOP_STARTUP_ID (X11); empty when started from a terminal.
QString StartupActivationToken();

#pragma once

#include <QObject>

class QWidget;

// Keeps an open modal window (settings, About, a message) from hiding the
// program. Window managers may minimise such a window whatever its hints say,
// and take the main window with it (openbox minimises the whole group); the
// modal window then blocks the tray icon and the main window, and nothing but the
// window manager's list brings them back. So a minimised modal window is brought
// back at once, with the window it belongs to, and again whenever the main window
// is activated or the tray icon is clicked.
class ModalWindowKeeper : public QObject
{
    Q_OBJECT

public:
    // Watches every window of the application from now on.
    explicit ModalWindowKeeper(QWidget *mainWindow, QObject *parent = nullptr);

    // Shows the open modal window normal and in front, and the main window
    // under it; false when no modal window is open.
    bool restoreModalWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreLater();

    QWidget *m_mainWindow;
    bool m_restorePending = false;
};

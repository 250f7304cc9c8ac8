#include "ui/windows/modalwindowkeeper.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

void showUnminimised(QWidget *window)
{
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

} // namespace

ModalWindowKeeper::ModalWindowKeeper(QWidget *mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

bool ModalWindowKeeper::restoreModalWindow()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    // The owner first, so that the modal window lands on top of it.
    if (QWidget *owner = modal->parentWidget() ? modal->parentWidget()->window() : m_mainWindow)
        showUnminimised(owner);
    showUnminimised(modal);
    modal->raise();
    modal->activateWindow();
    return true;
}

void ModalWindowKeeper::restoreLater()
{
    // Not inside the state change: the window system is still busy minimising.
    if (m_restorePending)
        return;
    m_restorePending = true;
    QTimer::singleShot(0, this, [this] {
        m_restorePending = false;
        restoreModalWindow();
    });
}

bool ModalWindowKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // The modal window, or the window under it, went to the task bar.
        if (widget->isWindow() && (widget->windowState() & Qt::WindowMinimized)) {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && (widget == modal || widget == m_mainWindow))
                restoreLater();
        }
        break;
    case QEvent::WindowActivate:
    case QEvent::Show:
        if (widget == m_mainWindow) {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && (modal->windowState() & Qt::WindowMinimized))
                restoreLater();
        }
        break;
    default:
        break;
    }
    return false;
}

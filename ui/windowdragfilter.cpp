#include "ui/windowdragfilter.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void WindowDragFilter::addArea(QWidget *area)
{
    m_areas.insert(area);
    area->installEventFilter(this);
}

bool WindowDragFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    auto *area = qobject_cast<QWidget *>(watched);
    if (!area || !m_areas.contains(area))
        return false;
    // A press that a child control ignored bubbles up to its area; only presses on
    // the bare background, or on a child that is itself an area, move the window.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QWidget *hit = area->childAt(mouse->position().toPoint());
    if (hit && !m_areas.contains(hit))
        return false;
    QWidget *window = area->window();
    if (window->isMaximized() || window->isFullScreen())
        return false;
    emit moveStarted();
    if (QWindow *handle = window->windowHandle())
        handle->startSystemMove();
    return true;
}

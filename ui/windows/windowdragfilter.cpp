#include "ui/windows/windowdragfilter.h"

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
    auto *area = qobject_cast<QWidget *>(watched);
    if (!area || !m_areas.contains(area))
        return QObject::eventFilter(watched, event);

    // Only a mouse event may be seen as one: the area gets every other kind too.
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        return startMove(area, *mouse);
    case QEvent::MouseMove:
        if (area != m_movingArea)
            return false;
        // A release that never arrived (the grab was taken away) ends the move too.
        if (!(mouse->buttons() & m_movingButton)) {
            endMove();
            return true;
        }
        area->window()->move(mouse->globalPosition().toPoint() - m_grabOffset);
        return true;
    case QEvent::MouseButtonRelease:
        if (area != m_movingArea || mouse->button() != m_movingButton)
            return false;
        endMove();
        return true;
    default:
        return false;
    }
}

bool WindowDragFilter::startMove(QWidget *area, const QMouseEvent &press)
{
    if (isMoving())
        return true; // a second button during a move changes nothing
    // A press that a child control ignored bubbles up to its area; only presses on
    // the bare background, or on a child that is itself an area, move the window.
    const QWidget *hit = area->childAt(press.position().toPoint());
    if (hit && !m_areas.contains(hit))
        return false;
    QWidget *window = area->window();
    if (window->isMaximized() || window->isFullScreen())
        return false;
    emit moveStarted();
    if (press.button() == Qt::LeftButton) {
        if (QWindow *handle = window->windowHandle())
            handle->startSystemMove();
        return true;
    }
    m_movingArea = area;
    m_movingButton = press.button();
    m_grabOffset = press.globalPosition().toPoint() - window->pos();
    // Moves without the button reach the filter only with tracking on; one of
    // them tells that the release went elsewhere.
    m_areaTracked = area->hasMouseTracking();
    area->setMouseTracking(true);
    area->grabMouse();
    return true;
}

void WindowDragFilter::endMove()
{
    if (m_movingArea) {
        m_movingArea->releaseMouse();
        m_movingArea->setMouseTracking(m_areaTracked);
    }
    m_movingArea.clear();
    m_movingButton = Qt::NoButton;
}

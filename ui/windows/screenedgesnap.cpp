/*
 * Watches a window's move events and, once they pause, shifts the frame onto any nearby work-area
 * edge. Each move restarts a single-shot timer, whose timeout compares the frame with the current
 * screen and moves the window if needed.
 */
#include "ui/windows/screenedgesnap.h"

#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

ScreenEdgeSnap::ScreenEdgeSnap(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ScreenEdgeSnap::snap);
    window->installEventFilter(this);
}

// The axes are settled separately, so a corner can snap both ways. In an area from 0 to 1920, a
// frame at x = 1113 and 800 wide ends at 1913, 7 short of the edge, and goes to 1120.
QPoint ScreenEdgeSnap::snapped(const QRect &frame, const QRect &area, int distance)
{
    // QRect's right() and bottom() are the last pixel inside; the edges are one past.
    auto near = [distance](int a, int b) { return std::abs(a - b) <= distance; };
    QPoint at = frame.topLeft();
    if (near(frame.left(), area.left()))
        at.setX(area.left());
    else if (near(frame.left() + frame.width(), area.left() + area.width()))
        at.setX(area.left() + area.width() - frame.width());
    if (near(frame.top(), area.top()))
        at.setY(area.top());
    else if (near(frame.top() + frame.height(), area.top() + area.height()))
        at.setY(area.top() + area.height() - frame.height());
    return at;
}

bool ScreenEdgeSnap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Move)
        m_settle.start();
    return QObject::eventFilter(watched, event);
}

void ScreenEdgeSnap::snap()
{
    // The window may have been hidden or maximised while the timer ran.
    if (!m_window->isVisible()
        || (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen *screen = m_window->screen();
    if (!screen)
        return;
    const QRect frame = m_window->frameGeometry();
    const QPoint at = snapped(frame, screen->availableGeometry());
    // This move starts the timer once more; the next pass finds nothing to change, which ends the
    // cycle.
    if (at != frame.topLeft())
        m_window->move(at);
}

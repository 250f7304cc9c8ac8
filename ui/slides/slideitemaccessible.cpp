/*
 * Answers a screen reader's questions about one slide, which is held as a view and a VideoID, not
 * as a row number. Text, place and state look the row up afresh through row(), so they follow a
 * slide that moves. Once the slide, the model or the view is gone, row() gives -1 and these
 * answers turn empty or invalid.
 */
#include "ui/slides/slideitemaccessible.h"

#include "ui/slides/slidegridview.h"

#include <QWidget>
#include <QWindow>

SlideItemAccessible::SlideItemAccessible(SlideGridView *view, const QString &videoId)
    : m_view(view)
    , m_videoId(videoId)
{
}

int SlideItemAccessible::row() const
{
    if (!m_view || !m_view->gridModel())
        return -1;
    return m_view->gridModel()->GetRowbyVideoID(m_videoId);
}

bool SlideItemAccessible::isValid() const
{
    return row() >= 0;
}

QWindow *SlideItemAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *SlideItemAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString SlideItemAccessible::text(QAccessible::Text t) const
{
    const int at = row();
    if (at < 0)
        return {};
    // A row of 0 or more also proves that the view and its model exist, so both are used from here
    // on without another check.
    switch (t) {
    case QAccessible::Name:
        return m_view->gridModel()->spokenText(at);
    case QAccessible::Description:
        return m_view->gridModel()->spokenDetails(at);
    default:
        return {};
    }
}

QRect SlideItemAccessible::rect() const
{
    const int at = row();
    if (at < 0)
        return {};
    // visualRect() answers in viewport coordinates, while an accessible rectangle must be in
    // screen coordinates: the corner is mapped, the size stays.
    const QRect box = m_view->visualRect(m_view->gridModel()->index(at, 0));
    return QRect(m_view->viewport()->mapToGlobal(box.topLeft()), box.size());
}

QAccessible::State SlideItemAccessible::state() const
{
    QAccessible::State state;
    const int at = row();
    if (at < 0) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    state.selected = m_view->selectedRow() == at;
    state.focused = m_view->hasFocus() && m_view->currentIndex().row() == at;
    state.active = state.focused;
    const QRect box = m_view->visualRect(m_view->gridModel()->index(at, 0));
    state.invisible = !m_view->isVisible();
    state.offscreen = !m_view->viewport()->rect().intersects(box);
    return state;
}

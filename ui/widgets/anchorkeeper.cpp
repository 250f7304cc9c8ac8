/*
 * Moves and stretches widgets when their parent is resized. keep() records the geometry of the
 * widget and the size of its parent as the design, and watches each parent through one event
 * filter however many of its children are kept. A resize of a parent then runs apply() for its
 * entries, so keep() must be called while both still have their design sizes.
 */
#include "ui/widgets/anchorkeeper.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

void AnchorKeeper::keep(QWidget *widget, Qt::Edges edges)
{
    QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    const bool watched = std::any_of(m_entries.begin(), m_entries.end(),
                                     [parent](const Entry &e) { return e.parent == parent; });
    if (!watched)
        parent->installEventFilter(this);
    m_entries.push_back({widget, parent, widget->geometry(), parent->size(), edges});
}

bool AnchorKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        for (const Entry &entry : m_entries)
            if (entry.parent == watched)
                apply(entry);
    }
    return QObject::eventFilter(watched, event);
}

void AnchorKeeper::apply(const Entry &entry) const
{
    // The entry outlives its widget; the pointer is null by then.
    if (!entry.widget)
        return;
    const QSize now = entry.widget->parentWidget()->size();
    // Differences are taken from the design, not from the last size, so repeated resizing adds up
    // no error. With a parent grown from 400 to 500, a widget at 10 and 80 wide moves to 110 if
    // anchored right only, or becomes 180 wide if anchored on both sides.
    const int dw = now.width() - entry.parentDesign.width();
    const int dh = now.height() - entry.parentDesign.height();
    QRect r = entry.design;
    const bool left = entry.edges & Qt::LeftEdge, right = entry.edges & Qt::RightEdge;
    const bool top = entry.edges & Qt::TopEdge, bottom = entry.edges & Qt::BottomEdge;
    if (left && right)
        r.setWidth(std::max(0, r.width() + dw));
    else if (right)
        r.moveLeft(r.left() + dw);
    if (top && bottom)
        r.setHeight(std::max(0, r.height() + dh));
    else if (bottom)
        r.moveTop(r.top() + dh);
    entry.widget->setGeometry(r);
}

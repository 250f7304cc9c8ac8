/*
 * Presents the slide grid to a screen reader as a list whose children are made on demand and kept
 * by VideoID. child() registers each new item with Qt's accessibility cache and remembers its id,
 * so asking again for the same slide gives the same item. watchModel() ties the list to the view's
 * current model, whose signals lead to slidesChanged() for new text and to forgetGoneSlides() for
 * slides that have left. Asking for the child count or a child renews that watch, so a model set
 * later is picked up then.
 */
#include "ui/slides/slidelistaccessible.h"

#include "ui/slides/slidegridview.h"
#include "ui/slides/slideitemaccessible.h"

SlideListAccessible::SlideListAccessible(SlideGridView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
    watchModel();
}

SlideListAccessible::~SlideListAccessible()
{
    // Deleting by id frees the item and drops its cache entry together; the items must not be
    // deleted directly.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

SlideGridView *SlideListAccessible::view() const
{
    return static_cast<SlideGridView *>(widget());
}

void SlideListAccessible::watchModel() const
{
    // The interface may be made before the view has its model (a name given while
    // the window is built), and a view may be given another: the watch follows.
    VideoGridModel *model = view()->gridModel();
    // m_watched turns null by itself when its model is destroyed, so a new model is noticed even
    // if it lands at the same address.
    if (model == m_watched)
        return;
    // Naming m_context as receiver cuts only the connections made here and leaves other listeners
    // of the old model alone.
    if (m_watched)
        QObject::disconnect(m_watched, nullptr, &m_context, nullptr);
    m_watched = model;
    if (!model)
        return;
    // Asked from the const reading functions; what it changes is only the watch.
    auto *self = const_cast<SlideListAccessible *>(this);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
                     [self](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                         self->slidesChanged(topLeft.row(), bottomRight.row());
                     });
    const auto forget = [self] { self->forgetGoneSlides(); };
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context, forget);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &m_context, forget);
    QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, forget);
}

void SlideListAccessible::slidesChanged(int first, int last)
{
    VideoGridModel *model = view()->gridModel();
    if (!model || !QAccessible::isActive())
        return;
    // The reported range is cut to the rows that exist now, so a stale or negative bound cannot
    // reach outside the model.
    for (int row = std::max(first, 0); row <= last && row < model->rowCount(); ++row) {
        const QString videoId = model->index(row, 0).data(VideoGridModel::VideoIdRole).toString();
        const QString spoken = model->spokenText(row);
        // A slide not met before gets an empty entry here, so its first non-empty text counts as a
        // change. Later reports that leave the spoken text as it was, such as a change in another
        // column, end at the comparison.
        QString &heard = m_spoken[videoId];
        if (heard == spoken)
            continue;
        heard = spoken;
        QAccessibleEvent event(view(), QAccessible::NameChanged);
        // The event names the list as its object and the row as child number, which Qt resolves
        // through child(row).
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void SlideListAccessible::forgetGoneSlides()
{
    VideoGridModel *model = view()->gridModel();
    for (auto it = m_items.begin(); it != m_items.end();) {
        // The lookup goes by VideoID, so a slide that was only moved keeps its item. The cache
        // entry is deleted before the id is erased, since the id is the only handle to it.
        if (!model || model->GetRowbyVideoID(it.key()) < 0) {
            QAccessible::deleteAccessibleInterface(it.value());
            m_spoken.remove(it.key());
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

int SlideListAccessible::childCount() const
{
    watchModel();
    VideoGridModel *model = view()->gridModel();
    return model ? model->rowCount() : 0;
}

QAccessibleInterface *SlideListAccessible::child(int index) const
{
    watchModel();
    VideoGridModel *model = view()->gridModel();
    if (!model || index < 0 || index >= model->rowCount())
        return nullptr;
    const QString videoId = model->index(index, 0).data(VideoGridModel::VideoIdRole).toString();
    if (const auto found = m_items.constFind(videoId); found != m_items.constEnd()) {
        // A remembered id may no longer lead to an interface in the cache; then a new item is made
        // below and its id replaces the old one.
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(*found))
            return item;
    }
    auto *item = new SlideItemAccessible(view(), videoId);
    m_items.insert(videoId, QAccessible::registerAccessibleInterface(item));
    return item;
}

int SlideListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The role and the parent are checked first because the cast below is unchecked and holds only
    // for this list's own items.
    if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
        return -1;
    return static_cast<const SlideItemAccessible *>(child)->row();
}

QAccessibleInterface *SlideListAccessible::childAt(int x, int y) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    // The point may hit a cell of any column; only its row matters, as one item stands for the
    // whole slide.
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *SlideListAccessible::focusChild() const
{
    if (!view()->hasFocus() || !view()->currentIndex().isValid())
        return nullptr;
    return child(view()->currentIndex().row());
}

QString SlideListAccessible::text(QAccessible::Text t) const
{
    // The list's own name is the one the window gave it; the widget's default
    // would read the current slide's cell.
    if (t == QAccessible::Name)
        return view()->accessibleName();
    return QAccessibleWidget::text(t);
}

QAccessible::State SlideListAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true;
    state.focused = view()->hasFocus();
    return state;
}

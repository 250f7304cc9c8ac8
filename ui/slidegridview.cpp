/*
 * Shows the grid model as a list of slides and turns mouse and key input into signals that carry a
 * row's VideoID. Hit testing goes from a viewport point to the row with indexAt, then to the
 * column with SlideDelegate::cellRect, as the list has one item per row. A press stores row and
 * column, a move beyond the drag distance starts a drag, and the release either moves the row or,
 * on the same cell, reports a click. Model signals lead to renumbering, which writes the row
 * numbers back into the model.
 */
#include "ui/slidegridview.h"

#include "engine/statewords.h"
#include "engine/videogridmodel.h"
#include "ui/flathint.h"
#include "ui/slidedelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// The view is the delegate's parent and so owns it; setItemDelegate alone takes no ownership.
SlideGridView::SlideGridView(QWidget *parent)
    : QListView(parent)
    , m_delegate(new SlideDelegate(QStringLiteral("Carlito"), this))
{
    setObjectName(QStringLiteral("NextGrid1"));
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Pixel scrolling allows steps smaller than a slide: the scroll bar's single step and the edge
    // scrolling of a drag are both a third of one.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The mouse handlers below move the rows, so Qt's own drag and drop is off.
    setDragEnabled(false);
    setAcceptDrops(false);
    // updateCursor needs move events while no button is held.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(SlideDelegate::SlideHeight / 3);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    QFont gridFont(QStringLiteral("Carlito"));
    gridFont.setPixelSize(16);
    setFont(gridFont);
}

// Null is allowed and leaves the view without a model. The handlers are connected after setModel,
// so the base view has processed a change before the numbers are written.
void SlideGridView::setGridModel(VideoGridModel *model)
{
    // Otherwise the former model would go on triggering the handlers, which work on whatever
    // m_model holds now.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    QItemSelectionModel *oldSelection = selectionModel();
    setModel(model);
    // The view makes a new selection model for every model and leaves the old one to us.
    if (oldSelection && oldSelection != selectionModel())
        oldSelection->deleteLater();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) {
        renumber(first);
        emit rowCountChanged(m_model->rowCount());
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) {
        renumberLater(first);
        emit rowCountChanged(m_model->rowCount());
    });
    // Rows above the lower of the two positions keep their numbers, so a move between 2 and 6
    // renumbers from 2 on.
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                renumber(std::min(start, row));
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        renumber(0);
        emit rowCountChanged(m_model->rowCount());
    });
    // Rows the model already holds get their numbers here, as no insertion is signalled for them.
    renumber(0);
}

// A start below 0 counts as 0, and a start past the last row does nothing, as after removing the
// last row.
void SlideGridView::renumber(int fromRow)
{
    if (!m_model)
        return;
    for (int row = std::max(0, fromRow); row < m_model->rowCount(); ++row)
        m_model->setNumber(row, nx_count, row + 1);
}

// Gathers removals into one queued pass. m_renumberFrom is -1 while none waits and otherwise holds
// the lowest row removed so far: removals at 5 and then at 2 lead to a single renumber(2).
void SlideGridView::renumberLater(int fromRow)
{
    // Emptying a list removes its rows one at a time from the top; renumbering after
    // each removal would cost time quadratic in the length of the list.
    const bool scheduled = m_renumberFrom >= 0;
    m_renumberFrom = scheduled ? std::min(m_renumberFrom, fromRow) : fromRow;
    if (scheduled)
        return;
    QMetaObject::invokeMethod(this, [this] {
        const int from = m_renumberFrom;
        // Reset before the pass, so that a later removal queues a new one.
        m_renumberFrom = -1;
        renumber(from);
    }, Qt::QueuedConnection);
}

QString SlideGridView::videoIdOf(int row) const
{
    return m_model ? m_model->text(row, nx_video_ID) : QString();
}

// A row outside the model gives an empty rectangle, which contains no point.
QRect SlideGridView::cellRect(int row, int column) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    return SlideDelegate::cellRect(column, visualRect(m_model->index(row, modelColumn())));
}

// A point on a slide can still give -1 when it lies between the boxes: at x = 88 it is right of
// the thumbnail, which ends before 87, and left of the name, which starts at 91. Such a click has
// a row, but emitClick ignores it.
int SlideGridView::columnAt(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return -1;
    const QRect slide = visualRect(index);
    // The row number sits on the thumbnail, so it is looked at first.
    static constexpr int order[] = {nx_count, nx_poza_yt, nx_nume_video, nx_quality,
                                    NxProgressColumn1, nx_file_size, nx_download_image,
                                    nx_delete_image};
    for (int column : order)
        if (SlideDelegate::cellRect(column, slide).contains(viewportPos))
            return column;
    return -1;
}

int SlideGridView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(modelColumn())
                                                  : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// In single selection mode, making a row current also selects it. A row outside the model changes
// nothing.
void SlideGridView::selectRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, modelColumn()));
}

QString SlideGridView::hintFor(int row, int column) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    // A hint the engine stored with the text, such as why a conversion failed, says more.
    if (const QString stored = m_model->hint(row, column); !stored.isEmpty())
        return stored;
    switch (column) {
    case nx_delete_image:
        return m_hints.remove;
    case nx_download_image: {
        const QString state = m_model->text(row, nx_download_image);
        if (state == StateWord::Convert)
            return m_hints.convert;
        if (state == StateWord::StopConv)
            return m_hints.stop;
        if (state == StateWord::Play)
            return m_hints.play;
        return {};
    }
    // The thumbnail hint appears on the selected slide only.
    case nx_poza_yt:
        return row == selectedRow() ? m_hints.thumbnail : QString();
    case nx_nume_video:
    case nx_quality:
    case nx_file_size: {
        // Measured against the slide's present width and font, so the same text can gain or lose
        // its hint when the view is resized or the row is selected.
        const QString text = m_model->text(row, column);
        const QRect slide = visualRect(m_model->index(row, modelColumn()));
        return m_delegate->textFits(column, text, slide, row == selectedRow()) ? QString() : text;
    }
    default:
        return {};
    }
}

// Both positions are row indexes, `to` being the one after the move. Moving 1 to 3 passes 4 to
// moveRows, while moving 3 to 1 passes 1. When the model refuses or nothing would move, the result
// is false and no signal is sent. Otherwise the rows are renumbered and the moved one selected
// before rowMoved goes out.
bool SlideGridView::moveRow(int from, int to)
{
    if (!m_model || from == to || from < 0 || to < 0 || from >= m_model->rowCount()
        || to >= m_model->rowCount())
        return false;
    // moveRows takes the row before which the moved row lands, counted before the move.
    const int destination = to > from ? to + 1 : to;
    if (!m_model->moveRows({}, from, 1, {}, destination))
        return false;
    selectRow(to);
    emit rowMoved(from, to);
    return true;
}

// Expects a row and column found by hit testing, so the model is used without a check once the
// column is known to be the action icon. A state word without an action sends nothing.
void SlideGridView::emitClick(int row, int column)
{
    const QString id = videoIdOf(row);
    if (column == nx_delete_image) {
        emit deleteIconClicked(id);
        return;
    }
    if (column != nx_download_image)
        return;
    // The state word at the moment of the click decides alone.
    const QString state = m_model->text(row, nx_download_image);
    if (state == StateWord::Convert)
        emit convertIconClicked(id);
    else if (state == StateWord::StopConv)
        emit stopIconClicked(id);
    else if (state == StateWord::Play)
        emit playIconClicked(id);
}

// Gap n lies above row n, and the gap after the last row equals the row count. Adding half a
// height rounds to the nearest dividing line: the upper half of row 2 gives 2, its lower half 3.
// This relies on slides being SlideHeight high and following each other without spacing.
int SlideGridView::gapAt(int viewportY) const
{
    const int rows = m_model ? m_model->rowCount() : 0;
    const int contentY = viewportY + verticalOffset();
    const int gap = (contentY + SlideDelegate::SlideHeight / 2) / SlideDelegate::SlideHeight;
    return std::clamp(gap, 0, rows);
}

// The hand marks cells that react to the mouse. The action icon counts only while its state word
// is one that emitClick handles.
void SlideGridView::updateCursor(const QPoint &pos)
{
    const int column = columnAt(pos);
    const int row = indexAt(pos).row();
    bool hand = column == nx_poza_yt || column == nx_count || column == nx_delete_image;
    if (column == nx_download_image && m_model) {
        const QString state = m_model->text(row, nx_download_image);
        hand = state == StateWord::Convert || state == StateWord::StopConv || state == StateWord::Play;
    }
    if (hand)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void SlideGridView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressPos = pos;
    m_dragging = false;
    m_dropGap = -1;
    // Other buttons leave no pressed row, so they can start neither a drag nor a click.
    if (event->button() == Qt::LeftButton) {
        m_pressRow = indexAt(pos).row();
        m_pressColumn = columnAt(pos);
    } else {
        m_pressRow = -1;
        m_pressColumn = -1;
    }
    QListView::mousePressEvent(event);
}

void SlideGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Plain hovering goes to the base class. With the left button held on a slide the base class
    // is left out, so the selection does not follow the pointer.
    if (!(event->buttons() & Qt::LeftButton) || m_pressRow < 0) {
        updateCursor(pos);
        QListView::mouseMoveEvent(event);
        return;
    }
    // Small movements below the system's drag distance still count as part of a click.
    if (!m_dragging
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        FlatHint::hideText();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    if (!m_dragging)
        return;
    // Scroll while the slide is held near the top or bottom edge.
    const int edge = SlideDelegate::SlideHeight / 3;
    // One step is made per move event, and the scroll bar keeps the value within its range.
    if (pos.y() < edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - edge);
    else if (pos.y() > viewport()->height() - edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + edge);
    // Taken after the scrolling, because gapAt depends on the current offset.
    m_dropGap = gapAt(pos.y());
    viewport()->update();
}

void SlideGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        const int gap = gapAt(pos.y());
        const int from = m_pressRow;
        // The drag state is cleared before moveRow, whose signals can run other code that should
        // find the drag finished.
        m_dragging = false;
        m_dropGap = -1;
        m_pressRow = -1;
        viewport()->update();
        updateCursor(pos);
        // Taking the row out shifts the gaps below it up by one. From row 1, gap 4 means row 3,
        // while gaps 1 and 2 both mean row 1, where moveRow does nothing.
        moveRow(from, gap > from ? gap - 1 : gap);
        return;
    }
    const int row = indexAt(pos).row();
    const int column = columnAt(pos);
    // Press and release must hit the same cell, so sliding off an icon before letting go cancels
    // the click.
    const bool click = event->button() == Qt::LeftButton && row >= 0 && row == m_pressRow
                       && column == m_pressColumn;
    m_pressRow = -1;
    // The base class finishes first, as a receiver of the click may change the rows.
    QListView::mouseReleaseEvent(event);
    if (click)
        emitClick(row, column);
}

void SlideGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = indexAt(pos).row();
    // The second press of a double click is no new click on an icon.
    m_pressRow = -1;
    QListView::mouseDoubleClickEvent(event);
    // The row number's box lies inside the thumbnail's, so a double click on the number counts
    // too.
    if (event->button() == Qt::LeftButton && row >= 0 && cellRect(row, nx_poza_yt).contains(pos))
        emit thumbnailDoubleClicked(videoIdOf(row));
}

// Acts on Delete without modifiers, the keypad's key included; other keys go to the base class.
void SlideGridView::keyPressEvent(QKeyEvent *event)
{
    const int row = selectedRow();
    if (event->key() != Qt::Key_Delete || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || row < 0) {
        QListView::keyPressEvent(event);
        return;
    }
    // A receiver may remove the row during this call, so the count is read again afterwards. After
    // removing row 4 of 5 rows, min(4, 3) selects the new last row.
    emit deleteIconClicked(videoIdOf(row));
    // The slide that moved into its place is selected, so Delete can go on removing.
    if (m_model && m_model->rowCount() > 0)
        selectRow(std::min(row, m_model->rowCount() - 1));
}

// The drop mark is painted after the slides so that it lies over them: a bar 3 pixels high,
// centred on the dividing line of the gap.
void SlideGridView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!m_dragging || m_dropGap < 0)
        return;
    QPainter painter(viewport());
    const int y = m_dropGap * SlideDelegate::SlideHeight - verticalOffset();
    painter.fillRect(QRect(0, y - 1, viewport()->width(), 3), SlideDelegate::ProgressColour);
}

void SlideGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    emit resized();
}

bool SlideGridView::viewportEvent(QEvent *event)
{
    // Answered here in full, so Qt's own tool tip does not appear. Off the slides the row is -1,
    // the hint is empty and a shown one is hidden.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int row = indexAt(help->pos()).row();
        const int column = columnAt(help->pos());
        const QString hint = hintFor(row, column);
        if (hint.isEmpty())
            FlatHint::hideText();
        else
            FlatHint::showText(help->globalPos(), hint, viewport(), cellRect(row, column));
        return true;
    }
    // No more moves arrive once the pointer has left, so the hand is taken back here.
    if (event->type() == QEvent::Leave)
        viewport()->unsetCursor();
    return QListView::viewportEvent(event);
}

void SlideGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // Every column of a row is drawn on its one slide, so any cell change repaints it.
    if (!m_model || !topLeft.isValid())
        return;
    // For long ranges one repaint of the viewport replaces the many single updates.
    if (bottomRight.row() - topLeft.row() > 64) {
        viewport()->update();
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        viewport()->update(visualRect(m_model->index(row, modelColumn())));
}

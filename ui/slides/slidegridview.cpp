/*
 * Shows the grid model as a list of equally high slides and turns mouse and key input into signals
 * that carry the row's video id. A left press remembers its row and part; moving far enough turns
 * it into a drag with a drop gap, and the release either moves the row or reports a click. Boxes,
 * fonts and fit come from the delegate, which needs to know whether the row is selected. Several
 * places compute a slide's position as row times SlideHeight less the scroll offset, so equal
 * heights and pixel scrolling belong together here.
 */
#include "ui/slides/slidegridview.h"

#include "engine/videogridmodel.h"
#include "ui/slides/slidedelegate.h"
#include "ui/widgets/flathint.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

SlideGridView::SlideGridView(QWidget *parent)
    : QListView(parent)
    , m_delegate(new SlideDelegate(QStringLiteral("Carlito"), this))
{
    setObjectName(QStringLiteral("NextGrid1"));
    setItemDelegate(m_delegate);
    // Tells the view that one size holds for all items, the same assumption gapAt() and
    // dataChanged() make.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // selectedRow() relies on this: selectedRows() reports rows that are selected in all their
    // columns.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the scroll bar count in pixels, as the edge scrolling in mouseMoveEvent() expects.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went with the row count would change the viewport's width and shift the
    // right-hand boxes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt's own item dragging stays off because the mouse handlers below do the reordering.
    setDragEnabled(false);
    setAcceptDrops(false);
    setMouseTracking(true);
    // Moves must arrive without a button held, or updateCursor() would not see the pointer
    // hovering over an icon.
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

// Accepts null to detach the model. No row count is emitted for the model being set, so an owner
// that shows the count has to read it once itself.
void SlideGridView::setGridModel(VideoGridModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Fetched before setModel(), which replaces it.
    QItemSelectionModel *oldSelection = selectionModel();
    setModel(model);
    // The view makes a new selection model for every model and leaves the old one to us.
    if (oldSelection && oldSelection != selectionModel())
        oldSelection->deleteLater();
    if (!model)
        return;
    const auto countChanged = [this] { emit rowCountChanged(m_model->rowCount()); };
    connect(model, &QAbstractItemModel::rowsInserted, this, countChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, countChanged);
    connect(model, &QAbstractItemModel::modelReset, this, countChanged);
}

QString SlideGridView::videoIdOf(int row) const
{
    return m_model ? m_model->index(row, modelColumn()).data(VideoGridModel::VideoIdRole).toString() : QString();
}

QRect SlideGridView::partRect(int row, Part part) const
{
    // The empty box returned for a bad row contains no point, so callers may test it without
    // checking the row first.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    return SlideDelegate::partRect(part, visualRect(m_model->index(row, modelColumn())));
}

SlideGridView::Part SlideGridView::partAt(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return Part::None;
    // A long status line reaches over the free end of the details line.
    const QRect slide = visualRect(index);
    // Selection matters here because the bold text of a selected row may need a wider box.
    if (m_delegate->statusRect(index, slide, index.row() == selectedRow()).contains(viewportPos))
        return Part::Status;
    return SlideDelegate::partAt(viewportPos, slide);
}

int SlideGridView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(modelColumn())
                                                  : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SlideGridView::selectRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // In single selection mode this moves the current item and the selection together. Rows out of
    // range were turned away above and leave the selection alone.
    setCurrentIndex(m_model->index(row, modelColumn()));
}

// Looks for a stored hint first, then for the fixed text of an icon, then for text that was cut.
// An empty result means that no hint is shown.
QString SlideGridView::hintFor(int row, Part part) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    const QModelIndex index = m_model->index(row, modelColumn());
    // A hint the engine stored with the text, such as why a conversion failed, says more.
    if (const QString stored = SlideDelegate::storedHint(index, part); !stored.isEmpty())
        return stored;
    switch (part) {
    case Part::Remove:
        return m_hints.remove;
    case Part::Action:
        switch (SlideDelegate::actionOf(index)) {
        case RowAction::Convert: return m_hints.convert;
        case RowAction::Stop: return m_hints.stop;
        case RowAction::Play: return m_hints.play;
        case RowAction::None: return {};
        }
        return {};
    case Part::Thumbnail:
        // The double click hint appears on the selected slide alone.
        return row == selectedRow() ? m_hints.thumbnail : QString();
    case Part::Status:
        // Asks for the widened status box, not the plain one, so a line that found room beside the
        // bar gets no hint.
        return m_delegate->statusFits(index, visualRect(index), row == selectedRow())
                   ? QString()
                   : SlideDelegate::partText(index, part);
    case Part::Name:
    case Part::Details: {
        const QString text = SlideDelegate::partText(index, part);
        return m_delegate->textFits(part, text, visualRect(index), row == selectedRow()) ? QString() : text;
    }
    default:
        return {};
    }
}

bool SlideGridView::moveRow(int from, int to)
{
    if (!m_model || from == to || from < 0 || to < 0 || from >= m_model->rowCount()
        || to >= m_model->rowCount())
        return false;
    // moveRows takes the row before which the moved row lands, counted before the move.
    const int destination = to > from ? to + 1 : to;
    if (!m_model->moveRows({}, from, 1, {}, destination))
        return false;
    // The selection follows the moved slide, and rowMoved is emitted after the model has accepted
    // the move.
    selectRow(to);
    emit rowMoved(from, to);
    return true;
}

// Shared by the mouse release and by Return and Enter, so both act alike. The row must be valid,
// as the model is used unchecked further down.
void SlideGridView::emitClick(int row, Part part)
{
    const QString id = videoIdOf(row);
    if (part == Part::Remove) {
        emit deleteIconClicked(id);
        return;
    }
    if (part != Part::Action)
        return;
    // The state at the moment of the click decides alone.
    switch (SlideDelegate::actionOf(m_model->index(row, modelColumn()))) {
    case RowAction::Convert: emit convertIconClicked(id); break;
    case RowAction::Stop: emit stopIconClicked(id); break;
    case RowAction::Play: emit playIconClicked(id); break;
    case RowAction::None: break;
    }
}

int SlideGridView::gapAt(int viewportY) const
{
    const int rows = m_model ? m_model->rowCount() : 0;
    const int contentY = viewportY + verticalOffset();
    // Gap n lies above row n, and half a slide is added to round to the nearest one. Unscrolled, y
    // 29 gives gap 0, y 30 gives 1 and y 100 gives 2; the clamp keeps points below the last slide
    // at the end of the list.
    const int gap = (contentY + SlideDelegate::SlideHeight / 2) / SlideDelegate::SlideHeight;
    return std::clamp(gap, 0, rows);
}

void SlideGridView::updateCursor(const QPoint &pos)
{
    const Part part = partAt(pos);
    bool hand = part == Part::Thumbnail || part == Part::Number || part == Part::Remove;
    // An action box without an icon does nothing, so it gets no hand.
    if (part == Part::Action)
        hand = SlideDelegate::actionOf(indexAt(pos)) != RowAction::None;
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
    // Any press starts from a clean state, so nothing of an earlier drag carries over.
    m_dropGap = -1;
    if (event->button() == Qt::LeftButton) {
        m_pressRow = indexAt(pos).row();
        m_pressPart = partAt(pos);
    } else {
        // Without a pressed row, mouseMoveEvent() starts no drag and the release reports no click.
        m_pressRow = -1;
        m_pressPart = Part::None;
    }
    QListView::mousePressEvent(event);
}

void SlideGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Plain hovering goes on to the base class. While a row is held it gets no moves, so the
    // selection does not follow the pointer during a drag.
    if (!(event->buttons() & Qt::LeftButton) || m_pressRow < 0) {
        updateCursor(pos);
        QListView::mouseMoveEvent(event);
        return;
    }
    // Small movements below the system's drag distance still count as a click.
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
    if (pos.y() < edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - edge);
    else if (pos.y() > viewport()->height() - edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + edge);
    // Taken after scrolling, because gapAt() depends on the new offset.
    m_dropGap = gapAt(pos.y());
    viewport()->update();
}

void SlideGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        const int gap = gapAt(pos.y());
        const int from = m_pressRow;
        // The drag state is cleared before moveRow(), whose signals may run code that repaints or
        // queries the view.
        m_dragging = false;
        m_dropGap = -1;
        m_pressRow = -1;
        viewport()->update();
        updateCursor(pos);
        // Gaps are counted with the dragged row still in place, so those below it are one too
        // high. Dragging row 1 to gap 3 gives position 2; gaps 1 and 2 both give 1, which
        // moveRow() rejects as no move.
        moveRow(from, gap > from ? gap - 1 : gap);
        return;
    }
    const int row = indexAt(pos).row();
    const Part part = partAt(pos);
    // Pressing on one icon and letting go on another, or on another row, cancels the click.
    const bool click = event->button() == Qt::LeftButton && row >= 0 && row == m_pressRow
                       && part == m_pressPart;
    m_pressRow = -1;
    // The base class finishes the release before the click is reported, since a receiver may
    // change the rows.
    QListView::mouseReleaseEvent(event);
    if (click)
        emitClick(row, part);
}

void SlideGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = indexAt(pos).row();
    // The second press of a double click is no new click on an icon.
    m_pressRow = -1;
    QListView::mouseDoubleClickEvent(event);
    // Tests the thumbnail's box directly, as partAt() would answer Number for the corner under the
    // row number.
    if (event->button() == Qt::LeftButton && row >= 0 && partRect(row, Part::Thumbnail).contains(pos))
        emit thumbnailDoubleClicked(videoIdOf(row));
}

void SlideGridView::keyPressEvent(QKeyEvent *event)
{
    const int row = selectedRow();
    // The Enter key of the number pad arrives with the keypad modifier; dropping it lets that key
    // count as unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (row >= 0 && modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emitClick(row, Part::Action);
        return;
    }
    if (row >= 0 && ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier))) {
        requestMenuOfSelected();
        return;
    }
    // Arrow keys and the rest keep the list view's usual behaviour.
    if (key != Qt::Key_Delete || modifiers != Qt::NoModifier || row < 0) {
        QListView::keyPressEvent(event);
        return;
    }
    emit deleteIconClicked(videoIdOf(row));
    // The slide that moved into its place is selected, so Delete can go on removing.
    if (m_model && m_model->rowCount() > 0)
        selectRow(std::min(row, m_model->rowCount() - 1));
}

void SlideGridView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() != QContextMenuEvent::Mouse) {
        // A menu the key press already opened takes the keys now.
        if (!QApplication::activePopupWidget() && selectedRow() >= 0)
            requestMenuOfSelected();
        return;
    }
    const int row = indexAt(viewport()->mapFromGlobal(event->globalPos())).row();
    if (row < 0)
        return;
    // Selected before the request, so the highlighted slide is the one the menu is about.
    selectRow(row);
    emit menuRequested(videoIdOf(row), event->globalPos());
}

void SlideGridView::requestMenuOfSelected()
{
    const int row = selectedRow();
    // Scrolling comes first, so that the rectangle read next lies in the visible part and the menu
    // opens over its slide. Both callers have checked that a row is selected.
    scrollTo(m_model->index(row, modelColumn()));
    const QRect slide = visualRect(m_model->index(row, modelColumn()));
    emit menuRequested(videoIdOf(row), viewport()->mapToGlobal(slide.center()));
}

void SlideGridView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!m_dragging || m_dropGap < 0)
        return;
    QPainter painter(viewport());
    // Drawn after the slides so that it lies on top. Gap 2 in an unscrolled list is at y 120, and
    // the line covers 119 to 121, astride the border between rows 1 and 2.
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
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int row = indexAt(help->pos()).row();
        const Part part = partAt(help->pos());
        // Over empty space the row is -1, for which hintFor() returns nothing and a hint still
        // showing is hidden.
        const QString hint = hintFor(row, part);
        if (hint.isEmpty())
            FlatHint::hideText();
        else
            FlatHint::showText(help->globalPos(), hint, viewport(), partRect(row, part));
        // Handled here in full, so the base class does not show a tooltip of its own.
        return true;
    }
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
    // For a long run of rows one full repaint is cheaper than many small requests.
    if (bottomRight.row() - topLeft.row() > 64) {
        viewport()->update();
        return;
    }
    // Worked out from the row, not asked of the view: visualRect() lays out every
    // slide again while rows are being added, which made a long restore quadratic.
    const QRect shown = viewport()->rect();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Row 10 with an offset of 300 gives y 300; slides outside the viewport are skipped.
        const QRect slide(0, row * SlideDelegate::SlideHeight - verticalOffset(), shown.width(),
                          SlideDelegate::SlideHeight);
        if (slide.intersects(shown))
            viewport()->update(slide);
    }
}

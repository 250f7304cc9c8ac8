#pragma once

#include <QListView>
#include <QPointer>

class SlideDelegate;
#include "engine/videogridmodel.h"

// Hints of the grid's cells, in the current interface language.
struct SlideHintTexts
{
    QString convert = QStringLiteral("Convert file");
    QString stop = QStringLiteral("Stop file conversion");
    QString play = QStringLiteral("Play file!");
    QString remove = QStringLiteral("Remove video from list");
    QString thumbnail = QStringLiteral("Doubleclick to play the original file");
};

// The slide grid: one slide per row of the grid model, whole rows selected, rows
// moved by dragging them. Clicks on a slide's icons and a double click on its
// thumbnail are reported with the row's VideoID; what they do is up to the owner.
// The view keeps the row numbers (column nx_count) at index + 1 as rows are
// added, removed and moved. The Delete key acts as the selected slide's delete icon.
class SlideGridView : public QListView
{
    Q_OBJECT

public:
    explicit SlideGridView(QWidget *parent = nullptr);

    void setGridModel(VideoGridModel *model);
    VideoGridModel *gridModel() const { return m_model; }
    SlideDelegate *slideDelegate() const { return m_delegate; }

    void setHintTexts(const SlideHintTexts &texts) { m_hints = texts; }
    const SlideHintTexts &hintTexts() const { return m_hints; }

    // The hint of a cell: the hint stored with its text in the model, the icon and
    // thumbnail hints, or the full text of a text cell that does not fit its box;
    // empty when the cell has none.
    QString hintFor(int row, int column) const;

    // The grid column whose box lies under a point of the viewport, or -1.
    int columnAt(const QPoint &viewportPos) const;
    // The box of a cell in viewport coordinates.
    QRect cellRect(int row, int column) const;

    int selectedRow() const;
    void selectRow(int row);

    // Moves a row so that it ends up at position `to`, as a drag of the user does.
    bool moveRow(int from, int to);

signals:
    void convertIconClicked(const QString &videoId);
    void stopIconClicked(const QString &videoId);
    void playIconClicked(const QString &videoId);
    void deleteIconClicked(const QString &videoId);
    void thumbnailDoubleClicked(const QString &videoId);
    // The user dragged a slide from one position to another.
    void rowMoved(int from, int to);
    void rowCountChanged(int rows);
    void resized();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void renumber(int fromRow);
    void renumberLater(int fromRow);
    void emitClick(int row, int column);
    int gapAt(int viewportY) const;
    void updateCursor(const QPoint &viewportPos);
    QString videoIdOf(int row) const;

    QPointer<VideoGridModel> m_model;
    SlideDelegate *m_delegate = nullptr;
    SlideHintTexts m_hints;

    // Press and drag state of the left button.
    QPoint m_pressPos;
    int m_pressRow = -1;
    int m_pressColumn = -1;
    bool m_dragging = false;
    int m_dropGap = -1;

    // Rows from here on wait to be renumbered once control returns to the event loop.
    int m_renumberFrom = -1;
};

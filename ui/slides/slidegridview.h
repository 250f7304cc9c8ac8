#pragma once

#include <QListView>
#include <QPointer>

#include "engine/videogridmodel.h"
#include "ui/slides/slidedelegate.h"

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
// The Delete key acts as the selected slide's delete icon, Return and Enter as its
// action icon (convert, stop or play); a right click, Shift+F10 and the Menu key ask
// for the slide's menu.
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

    using Part = SlideDelegate::Part;

    // The hint of a part of a slide: the hint stored with its text in the model, the
    // icon and thumbnail hints, or the full text of a text part that does not fit
    // its box; empty when the part has none.
    QString hintFor(int row, Part part) const;

    // The part of a slide under a point of the viewport.
    Part partAt(const QPoint &viewportPos) const;
    // The box of a part in viewport coordinates.
    QRect partRect(int row, Part part) const;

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
    // The menu of the slide of videoId is wanted at globalPos.
    void menuRequested(const QString &videoId, const QPoint &globalPos);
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
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void emitClick(int row, Part part);
    // The menu of the selected slide, under it, as a key asks for it.
    void requestMenuOfSelected();
    int gapAt(int viewportY) const;
    void updateCursor(const QPoint &viewportPos);
    QString videoIdOf(int row) const;

    QPointer<VideoGridModel> m_model;
    SlideDelegate *m_delegate = nullptr;
    SlideHintTexts m_hints;

    // Press and drag state of the left button.
    QPoint m_pressPos;
    int m_pressRow = -1;
    Part m_pressPart = Part::None;
    bool m_dragging = false;
    int m_dropGap = -1;
};

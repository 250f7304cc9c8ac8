#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "engine/rowstate.h"

// Draws one grid row as a slide: thumbnail with the row number on the left, file
// name and details line in the middle, progress bar and status line to their
// right, action and delete icons at the right edge. Each cell has a box of its
// own inside the slide; boxes anchored to the right keep their distance to the
// slide's right edge, boxes anchored to both sides stretch. The delegate only
// paints: everything it shows comes from the row's cells, the row's state and its
// own pictures. Views speak of the parts of a slide; which cell each shows is the
// delegate's business.
class SlideDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int SlideHeight = 60;
    // The slide width the boxes are designed for.
    static constexpr int DesignSlideWidth = 826;

    inline static const QColor SelectedColour{214, 226, 248};
    inline static const QColor UnfocusedSelectedColour{181, 181, 181};
    inline static const QColor FrameColour{220, 217, 211};
    inline static const QColor ProgressColour{21, 117, 223};

    explicit SlideDelegate(const QString &fontFamily = QStringLiteral("Carlito"),
                           QObject *parent = nullptr);

    // What a slide shows, where a click or a hint can land.
    enum class Part {
        None,
        Number,
        Thumbnail,
        Name,
        Details,
        Progress,
        Status,
        Action,
        Remove
    };

    // The box of a part inside a slide; empty for None.
    static QRect partRect(Part part, const QRect &slide);
    // The part whose box holds a point of the slide; the row number, on the
    // thumbnail, wins over it.
    static Part partAt(const QPoint &point, const QRect &slide);
    // The text a part shows, and the hint stored with it (why a conversion failed),
    // for the row of index.
    static QString partText(const QModelIndex &index, Part part);
    static QString storedHint(const QModelIndex &index, Part part);
    // What the action icon of the row of index offers, by the row's state.
    static RowAction actionOf(const QModelIndex &index);

    // The font a text part is drawn with, for the row's selection state.
    QFont partFont(Part part, bool selected = false) const;

    // The width that text needs in the part's font, to tell whether it fits its box.
    bool textFits(Part part, const QString &text, const QRect &slide, bool selected) const;

    // Where the status line of the row of index is drawn: under the bar while it
    // fits there, else as wide as it needs between the end of the details text and
    // the action icon, centred under the bar as far as that room allows.
    QRect statusRect(const QModelIndex &index, const QRect &slide, bool selected) const;
    // The status line is drawn whole, not cut.
    bool statusFits(const QModelIndex &index, const QRect &slide, bool selected) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Icons are drawn from these pictures; a picture that cannot be loaded draws nothing.
    struct Pictures
    {
        QString convert = QStringLiteral(":/pictures/convert.svg");
        QString stop = QStringLiteral(":/pictures/stop.svg");
        QString play = QStringLiteral(":/pictures/play.svg");
        QString remove = QStringLiteral(":/pictures/delete.svg");
    };
    void setPictures(const Pictures &pictures);

    // The action icon, or a null pixmap for RowAction::None.
    QPixmap actionIcon(RowAction action, qreal devicePixelRatio = 1.0) const;

private:
    struct RenderedIcons
    {
        QPixmap convert, stop, play, remove;
    };

    const RenderedIcons &icons(qreal dpr) const;
    QPixmap thumbnailPixmap(const QImage &image, const QSize &box, qreal dpr) const;
    void paintProgress(QPainter *painter, const QRect &box, int value) const;
    static void drawCentred(QPainter *painter, const QRect &box, const QPixmap &pixmap);

    QString m_family;
    QFont m_nameFont, m_detailsFont, m_detailsBoldFont, m_countFont;
    Pictures m_pictures;
    mutable QHash<int, RenderedIcons> m_icons; // by device pixel ratio * 100
    mutable QCache<QString, QPixmap> m_thumbnails{400};
};

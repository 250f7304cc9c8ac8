/*
 * Draws one grid row as a slide: thumbnail, row number, name, details, progress bar and icons, all
 * read from the sibling columns of the index the view hands in. cellRect holds the layout for
 * painting, for textFits and for the view's hit testing, so what is drawn and what is clicked stay
 * in step. Rendered icons and scaled thumbnails sit in caches that the const paint path fills on
 * first use, separately for each device pixel ratio. setPictures changes the icon paths and drops
 * the icons rendered so far.
 */
#include "ui/slidedelegate.h"

#include "engine/gridcolumn.h"
#include "engine/statewords.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QWidget>
#include <algorithm>

namespace {

// Fits an SVG file into the box with its aspect kept, or gives a null pixmap when the path is
// empty, missing or not valid SVG. The pixmap is made in device pixels: a 32 by 32 picture at a
// ratio of 1.5 becomes 48 by 48.
QPixmap renderPicture(const QString &path, const QSize &box, qreal dpr)
{
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // A picture that states no size of its own takes the whole box.
    QSize size = renderer.defaultSize();
    if (size.isEmpty())
        size = box;
    size.scale(box, Qt::KeepAspectRatio);
    QPixmap pixmap(size * dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    // Set only after painting, so that the renderer fills the pixmap in plain device pixels; from
    // here on it is drawn at its logical size.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Sizes are in pixels, not points, because the text has to fit the fixed pixel boxes of cellRect
// whatever the screen's font resolution.
QFont pixelFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

constexpr QSize kIconBox(35, 32);
constexpr QSize kIconSize(32, 32);

} // namespace

SlideDelegate::SlideDelegate(const QString &fontFamily, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_family(fontFamily)
    , m_nameFont(pixelFont(fontFamily, 16, true))
    , m_detailsFont(pixelFont(fontFamily, 13, false))
    , m_detailsBoldFont(pixelFont(fontFamily, 13, true))
    , m_countFont(pixelFont(fontFamily, 9, true))
{
    m_countFont.setFixedPitch(true);
}

// The boxes are laid out for a slide of DesignSlideWidth, and dw is the width beyond that. The
// name and quality boxes take up the difference, and the columns to their right shift by it. With
// dw = 100 the name box grows from 419 to 519 and ends at 610, while the progress box moves from
// 522 to 622, so the gap of 12 stays. A column without a box gives an empty rectangle.
QRect SlideDelegate::cellRect(int column, const QRect &slide)
{
    const int dw = slide.width() - DesignSlideWidth;
    QRect box;
    switch (column) {
    case nx_poza_yt: box = {6, 5, 81, 51}; break;
    case nx_count: box = {7, 42, 18, 11}; break;
    case nx_nume_video: box = {91, 6, std::max(0, 419 + dw), 24}; break;
    case nx_quality: box = {91, 34, std::max(0, 419 + dw), 23}; break;
    case NxProgressColumn1: box = {522 + dw, 11, 160, 18}; break;
    case nx_file_size: box = {522 + dw, 33, 160, 16}; break;
    case nx_download_image: box = {728 + dw, 16, 35, 32}; break;
    case nx_delete_image: box = {777 + dw, 16, 35, 32}; break;
    default: return {};
    }
    return box.translated(slide.topLeft());
}

QFont SlideDelegate::cellFont(int column, bool selected) const
{
    switch (column) {
    case nx_nume_video: return m_nameFont;
    case nx_count: return m_countFont;
    default: return selected ? m_detailsBoldFont : m_detailsFont;
    }
}

// Measures with the font and box that paint uses, so the answer tells whether paint would cut the
// text. Selected details are bold, so a text can fit until its slide is selected.
bool SlideDelegate::textFits(int column, const QString &text, const QRect &slide, bool selected) const
{
    const QRect box = cellRect(column, slide);
    return QFontMetrics(cellFont(column, selected)).horizontalAdvance(text) <= box.width();
}

// Clearing the rendered icons makes the next paint load the new files. Thumbnails do not depend on
// these paths and stay cached.
void SlideDelegate::setPictures(const Pictures &pictures)
{
    m_pictures = pictures;
    m_icons.clear();
}

// The key is the ratio in hundredths, 1.25 giving 125, so a whole number is compared instead of a
// fraction. A picture that failed to load is kept as a null pixmap and not tried again until
// setPictures. The returned reference points into m_icons and must not be used after setPictures
// clears it.
const SlideDelegate::RenderedIcons &SlideDelegate::icons(qreal dpr) const
{
    const int key = qRound(dpr * 100);
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        RenderedIcons rendered;
        rendered.convert = renderPicture(m_pictures.convert, kIconSize, dpr);
        rendered.stop = renderPicture(m_pictures.stop, kIconSize, dpr);
        rendered.play = renderPicture(m_pictures.play, kIconSize, dpr);
        rendered.remove = renderPicture(m_pictures.remove, kIconSize, dpr);
        it = m_icons.insert(key, rendered);
    }
    return *it;
}

// A word other than these three gives a null pixmap, which drawCentred skips.
QPixmap SlideDelegate::actionIcon(const QString &stateWord, qreal dpr) const
{
    const RenderedIcons &set = icons(dpr);
    if (stateWord == StateWord::Convert)
        return set.convert;
    if (stateWord == StateWord::StopConv)
        return set.stop;
    if (stateWord == StateWord::Play)
        return set.play;
    return {};
}

// Scales the image to the box in device pixels: 320 by 180 in a box of 81 by 51 at ratio 1 becomes
// 81 by 45. The key holds the image's cacheKey and the ratio but not the box, so callers must keep
// to one box size, as paint does.
QPixmap SlideDelegate::thumbnailPixmap(const QImage &image, const QSize &box, qreal dpr) const
{
    const QString key = QStringLiteral("%1/%2").arg(image.cacheKey()).arg(dpr);
    if (QPixmap *cached = m_thumbnails.object(key))
        return *cached;
    QSize size = image.size();
    size.scale(box * dpr, Qt::KeepAspectRatio);
    auto *pixmap = new QPixmap(QPixmap::fromImage(
        image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    pixmap->setDevicePixelRatio(dpr);
    // Copied before the insert, because the cache then owns the pointer and may delete it at once.
    // The copy shares the pixel data, so it costs little.
    const QPixmap result = *pixmap;
    m_thumbnails.insert(key, pixmap);
    return result;
}

// Works in logical pixels: a thumbnail of 81 by 45 starts 3 pixels below the top of its 51 pixel
// high box.
void SlideDelegate::drawCentred(QPainter *painter, const QRect &box, const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    const QSize size = (pixmap.deviceIndependentSize()).toSize();
    const QRect target(box.x() + (box.width() - size.width()) / 2,
                       box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
    painter->drawPixmap(target, pixmap);
}

QSize SlideDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {DesignSlideWidth, SlideHeight};
}

void SlideDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    const QRect slide = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // Without a widget the slide is drawn as if the view had the focus.
    const bool viewFocused = option.widget ? option.widget->hasFocus() : true;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const auto cell = [&index](int column) { return index.siblingAtColumn(column); };
    const auto text = [&cell](int column) { return cell(column).data(Qt::DisplayRole).toString(); };

    painter->save();
    painter->setClipRect(slide);
    const QColor background = !selected ? QColor(Qt::white)
                              : viewFocused ? SelectedColour : UnfocusedSelectedColour;
    painter->fillRect(slide, background);

    // Frame: slides share their dividing line, so draw the bottom and the sides, and
    // the top only for the first slide.
    painter->setPen(FrameColour);
    painter->drawLine(slide.bottomLeft(), slide.bottomRight());
    painter->drawLine(slide.topLeft(), slide.bottomLeft());
    painter->drawLine(slide.topRight(), slide.bottomRight());
    if (index.row() == 0)
        painter->drawLine(slide.topLeft(), slide.topRight());

    // Thumbnail, scaled to fit its box with the aspect kept. A slide without a
    // picture (still probed, or the encoder wrote none) leaves the box empty.
    const QRect thumbBox = cellRect(nx_poza_yt, slide);
    const QImage thumbnail = cell(nx_poza_yt).data(Qt::DecorationRole).value<QImage>();
    if (!thumbnail.isNull())
        drawCentred(painter, thumbBox, thumbnailPixmap(thumbnail, thumbBox.size(), dpr));

    // Row number over the thumbnail's lower left corner, on a light backing so that it
    // stays readable over a dark picture.
    const QString number = text(nx_count);
    if (!number.isEmpty()) {
        QRect box = cellRect(nx_count, slide);
        // A long number widens the box to the right: a text of 20 pixels needs 24, more than the
        // 18 of the layout.
        const int needed = QFontMetrics(m_countFont).horizontalAdvance(number) + 4;
        box.setWidth(std::max(box.width(), needed));
        painter->fillRect(box, QColor(255, 255, 255, 200));
        painter->setFont(m_countFont);
        painter->setPen(Qt::black);
        painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, number);
    }

    painter->setPen(Qt::black);
    const auto drawElided = [&](int column, int flags) {
        const QRect box = cellRect(column, slide);
        if (box.width() <= 0)
            return;
        const QFont font = cellFont(column, selected);
        painter->setFont(font);
        const QString elided = QFontMetrics(font).elidedText(text(column), Qt::ElideRight, box.width());
        painter->drawText(box, flags | Qt::TextSingleLine, elided);
    };
    drawElided(nx_nume_video, Qt::AlignLeft | Qt::AlignVCenter);
    drawElided(nx_quality, Qt::AlignLeft | Qt::AlignVCenter);
    drawElided(nx_file_size, Qt::AlignHCenter | Qt::AlignVCenter);

    // Text that is no number converts to 0, for which no bar is drawn.
    paintProgress(painter, cellRect(NxProgressColumn1, slide), text(NxProgressColumn1).toInt());

    drawCentred(painter, cellRect(nx_download_image, slide), actionIcon(text(nx_download_image), dpr));
    drawCentred(painter, cellRect(nx_delete_image, slide), icons(dpr).remove);

    if (option.state & QStyle::State_HasFocus && viewFocused) {
        QPen focusPen(QColor(120, 140, 180));
        focusPen.setStyle(Qt::DotLine);
        painter->setPen(focusPen);
        painter->setBrush(Qt::NoBrush);
        // drawRect reaches one pixel past the rectangle's width and height, so 2 are taken off
        // there to keep the dots inside the frame.
        painter->drawRect(slide.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

// Values outside 0 to 100 are clamped, and 0 leaves the cell without even an empty track.
void SlideDelegate::paintProgress(QPainter *painter, const QRect &box, int value) const
{
    value = std::clamp(value, 0, 100);
    if (value == 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixel inset lets the 1 pixel antialiased outline cover whole pixels. A box of 160
    // by 18 gives a track of 159 by 17.
    const QRectF track = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter->setPen(QPen(QColor(190, 200, 215), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(track, radius, radius);

    // A cylinder: light along the top, full colour in the middle, darker at the bottom.
    QRectF filled = track;
    // The fill is never narrower than it is high, so its round ends keep their shape: 5 percent of
    // 159 would be about 8, but 17 is used.
    filled.setWidth(std::max(track.height(), track.width() * value / 100.0));
    QLinearGradient cylinder(filled.topLeft(), filled.bottomLeft());
    cylinder.setColorAt(0.0, ProgressColour.lighter(170));
    cylinder.setColorAt(0.45, ProgressColour);
    cylinder.setColorAt(1.0, ProgressColour.darker(135));
    QPainterPath fillPath;
    fillPath.addRoundedRect(filled, radius, radius);
    painter->setPen(Qt::NoPen);
    painter->fillPath(fillPath, cylinder);

    const QString label = QStringLiteral("%1%").arg(value);
    painter->setFont(m_detailsBoldFont);
    // The label is drawn twice at the same place, dark outside the fill and white inside it, so it
    // stays readable where the edge crosses it. At 50 percent the edge runs through the middle of
    // the text.
    QPainterPath outside;
    outside.addRect(track);
    outside = outside.subtracted(fillPath);
    painter->setClipPath(outside, Qt::IntersectClip);
    painter->setPen(QColor(30, 40, 60));
    painter->drawText(box, Qt::AlignCenter, label);
    // The clip for the outside has to go first, since intersecting it with the fill would leave no
    // room for the white label.
    painter->setClipping(false);
    painter->setClipRect(box);
    painter->setClipPath(fillPath, Qt::IntersectClip);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, label);
    painter->restore();
}

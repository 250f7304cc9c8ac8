/*
 * Paints one grid row as a slide and answers the view's questions about where each part sits and
 * whether its text fits. The boxes from partRect() serve both drawing and hit testing, so a click
 * lands on what is seen. Cell values are read through sibling indexes, so an index in any column
 * of the row will do. The status line is the exception to fixed boxes: statusRect() widens it
 * according to the text and the selection. Icons and scaled thumbnails are made on demand during
 * painting and kept in mutable caches, the icons until setPictures() is called.
 */
#include "ui/slides/slidedelegate.h"

#include "engine/gridcolumn.h"
#include "engine/videogridmodel.h"
#include "intake/thumbnailloader.h"
#include "ui/widgets/svgpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

namespace {

// Sizes are in pixels, like the slide's boxes, so text and boxes keep their proportion whatever
// the screen's point scaling is.
QFont pixelFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The cell a part of the slide shows.
int columnOf(SlideDelegate::Part part)
{
    using Part = SlideDelegate::Part;
    switch (part) {
    case Part::Number: return nx_count;
    case Part::Thumbnail: return nx_poza_yt;
    case Part::Name: return nx_nume_video;
    case Part::Details: return nx_quality;
    case Part::Progress: return NxProgressColumn1;
    case Part::Status: return nx_file_size;
    case Part::Action: return nx_download_image;
    case Part::Remove: return nx_delete_image;
    case Part::None: break;
    }
    // Column -1 leads siblingAtColumn() to an invalid index; partText() and storedHint() turn None
    // away before it gets that far.
    return -1;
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
    // A preference for font matching, not a guarantee, so paint() still measures the number's
    // width.
    m_countFont.setFixedPitch(true);
}

QRect SlideDelegate::partRect(Part part, const QRect &slide)
{
    // The surplus over the design width, negative on a narrow slide. At 1000 pixels dw is 174: the
    // name grows from 419 to 593 and the remove icon moves from 777 to 951, still ending 14 pixels
    // before the right edge.
    const int dw = slide.width() - DesignSlideWidth;
    QRect box;
    switch (part) {
    case Part::Thumbnail: box = {{6, 5}, ThumbnailBox}; break;
    case Part::Number: box = {7, 42, 18, 11}; break;
    // Below a slide width of 407 the stretch would turn negative; the box then stays at width 0
    // and drawElided() skips it.
    case Part::Name: box = {91, 6, std::max(0, 419 + dw), 24}; break;
    case Part::Details: box = {91, 34, std::max(0, 419 + dw), 23}; break;
    case Part::Progress: box = {522 + dw, 11, 160, 18}; break;
    case Part::Status: box = {522 + dw, 33, 160, 16}; break;
    case Part::Action: box = {728 + dw, 16, 35, 32}; break;
    case Part::Remove: box = {777 + dw, 16, 35, 32}; break;
    case Part::None: return {};
    }
    // The boxes above are relative to the slide; callers pass the slide in viewport coordinates
    // and get the box back in the same.
    return box.translated(slide.topLeft());
}

// Knows the status box only in its place under the bar. A status line widened by statusRect() has
// to be tested by the caller first, as SlideGridView::partAt() does.
SlideDelegate::Part SlideDelegate::partAt(const QPoint &point, const QRect &slide)
{
    for (Part part : {Part::Number, Part::Thumbnail, Part::Name, Part::Details, Part::Progress, Part::Status,
                      Part::Action, Part::Remove}) {
        if (partRect(part, slide).contains(point))
            return part;
    }
    return Part::None;
}

QString SlideDelegate::partText(const QModelIndex &index, Part part)
{
    return part == Part::None ? QString() : index.siblingAtColumn(columnOf(part)).data(Qt::DisplayRole).toString();
}

QString SlideDelegate::storedHint(const QModelIndex &index, Part part)
{
    return part == Part::None ? QString() : index.siblingAtColumn(columnOf(part)).data(Qt::ToolTipRole).toString();
}

RowAction SlideDelegate::actionOf(const QModelIndex &index)
{
    return ActionOf(index.data(VideoGridModel::StateRole).value<RowState>());
}

// Selection turns the details and status text bold, which makes it wider. Measuring must therefore
// use the same selected flag as painting, or the fit is judged for the wrong font.
QFont SlideDelegate::partFont(Part part, bool selected) const
{
    switch (part) {
    case Part::Name: return m_nameFont;
    case Part::Number: return m_countFont;
    default: return selected ? m_detailsBoldFont : m_detailsFont;
    }
}

bool SlideDelegate::textFits(Part part, const QString &text, const QRect &slide, bool selected) const
{
    const QRect box = partRect(part, slide);
    return QFontMetrics(partFont(part, selected)).horizontalAdvance(text) <= box.width();
}

QRect SlideDelegate::statusRect(const QModelIndex &index, const QRect &slide, bool selected) const
{
    const QRect underBar = partRect(Part::Status, slide);
    const QFontMetrics metrics(partFont(Part::Status, selected));
    const QString text = partText(index, Part::Status);
    // Eliding measures a little differently from the advance: whether the text is
    // cut is asked of the same call that cuts it.
    if (metrics.elidedText(text, Qt::ElideRight, underBar.width()) == text)
        return underBar;
    // One average character of slack makes up for that difference, so that text given its full
    // needed width is not cut after all.
    const int needed = metrics.horizontalAdvance(text) + metrics.averageCharWidth();

    // The room on the status line's height: from where the details text ends to
    // the action icon, keeping a gap to each.
    constexpr int Gap = 8;
    const QRect details = partRect(Part::Details, slide);
    // The details text is itself cut at its box, so it cannot end further right than the box does.
    const int detailsEnd = details.left()
                           + std::min(details.width(), QFontMetrics(partFont(Part::Details, selected))
                                                           .horizontalAdvance(partText(index, Part::Details)));
    // A long details text may reach past the bar's left edge; the room still starts no later than
    // the bar, so widening does not lose space on the left.
    const int roomLeft = std::min(detailsEnd + Gap, underBar.left());
    const int roomRight = partRect(Part::Action, slide).left() - Gap;
    // With the present boxes the room is at least 198 pixels (720 - 522) against 160 under the
    // bar, so this matters when the boxes are changed.
    if (roomRight - roomLeft <= underBar.width())
        return underBar;
    const int width = std::min(needed, roomRight - roomLeft);
    const int centredLeft = underBar.center().x() - width / 2;
    // On an 826 wide slide at x 0, a details text of 200 pixels ends at 291, so the room runs from
    // 299 to 720. A status needing 180 is centred on 601 and starts at 511; one needing 300 would
    // start at 451 and is pushed left to 420. The width is capped to the room above, which keeps
    // the clamp's lower bound from passing its upper one.
    const int left = std::clamp(centredLeft, roomLeft, roomRight - width);
    return {left, underBar.top(), width, underBar.height()};
}

// Repeats the eliding that paint() does in the same box and font, so the view offers the full text
// as a hint just when the drawn one is cut.
bool SlideDelegate::statusFits(const QModelIndex &index, const QRect &slide, bool selected) const
{
    const QString text = partText(index, Part::Status);
    return QFontMetrics(partFont(Part::Status, selected))
               .elidedText(text, Qt::ElideRight, statusRect(index, slide, selected).width())
           == text;
}

void SlideDelegate::setPictures(const Pictures &pictures)
{
    m_pictures = pictures;
    // Icons rendered from the earlier pictures would otherwise stay in use. No repaint is
    // requested here; the new ones appear with the next paint.
    m_icons.clear();
}

// Renders the whole icon set once per pixel ratio. The reference points into the hash, so use it
// at once: a later insert or setPictures() can invalidate it.
const SlideDelegate::RenderedIcons &SlideDelegate::icons(qreal dpr) const
{
    // A whole number makes a dependable key where fractions might differ in their last digits:
    // 1.25 becomes 125.
    const int key = qRound(dpr * 100);
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        RenderedIcons rendered;
        rendered.convert = RenderSvg(m_pictures.convert, kIconSize, dpr);
        rendered.stop = RenderSvg(m_pictures.stop, kIconSize, dpr);
        rendered.play = RenderSvg(m_pictures.play, kIconSize, dpr);
        rendered.remove = RenderSvg(m_pictures.remove, kIconSize, dpr);
        it = m_icons.insert(key, rendered);
    }
    return *it;
}

QPixmap SlideDelegate::actionIcon(RowAction action, qreal dpr) const
{
    const RenderedIcons &set = icons(dpr);
    switch (action) {
    case RowAction::Convert: return set.convert;
    case RowAction::Stop: return set.stop;
    case RowAction::Play: return set.play;
    case RowAction::None: break;
    }
    return {};
}

// The image's cache key changes with its content, so a replaced picture gets an entry of its own
// and the old one ages out. The box is not part of the key: callers have to keep to one box size,
// as paint() does.
QPixmap SlideDelegate::thumbnailPixmap(const QImage &image, const QSize &box, qreal dpr) const
{
    const QString key = QStringLiteral("%1/%2").arg(image.cacheKey()).arg(dpr);
    if (QPixmap *cached = m_thumbnails.object(key))
        return *cached;
    QSize size = image.size();
    // Works in device pixels. A 320x180 image in a box of, say, 80x50 at ratio 2 is fitted into
    // 160x100, giving 160x90, which is then drawn as 80x45.
    size.scale(box * dpr, Qt::KeepAspectRatio);
    // A picture kept at the size it is drawn needs no scaled copy held beside it.
    if (size == image.size()) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(dpr);
        return pixmap;
    }
    auto *pixmap = new QPixmap(QPixmap::fromImage(
        image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    pixmap->setDevicePixelRatio(dpr);
    // Copied before the insert, because from then on the cache owns the pointer and may delete it.
    // The copy shares its pixels, so it costs little.
    const QPixmap result = *pixmap;
    m_thumbnails.insert(key, pixmap);
    return result;
}

void SlideDelegate::drawCentred(QPainter *painter, const QRect &box, const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    // On a dense screen the pixmap holds more pixels than it covers, so the size is taken in the
    // painter's units. A 32 wide icon in a 35 wide box starts 1 pixel in.
    const QSize size = (pixmap.deviceIndependentSize()).toSize();
    const QRect target(box.x() + (box.width() - size.width()) / 2,
                       box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
    painter->drawPixmap(target, pixmap);
}

QSize SlideDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height is binding: SlideGridView multiplies rows by SlideHeight to find drop gaps and
    // repaint areas.
    return {DesignSlideWidth, SlideHeight};
}

void SlideDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    const QRect slide = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool viewFocused = option.widget ? option.widget->hasFocus() : true;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const auto text = [&index](Part part) { return partText(index, part); };

    painter->save();
    // Keeps drawing inside this slide; the save and restore around it matter because the view uses
    // one painter for many items.
    painter->setClipRect(slide);
    const QColor background = !selected     ? QColor(Qt::white)
                              : viewFocused ? SelectedColour
                                            : UnfocusedSelectedColour;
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
    const QRect thumbBox = partRect(Part::Thumbnail, slide);
    const QImage thumbnail = index.siblingAtColumn(columnOf(Part::Thumbnail)).data(Qt::DecorationRole).value<QImage>();
    if (!thumbnail.isNull())
        drawCentred(painter, thumbBox, thumbnailPixmap(thumbnail, thumbBox.size(), dpr));

    // Row number over the thumbnail's lower left corner, on a light backing so that it
    // stays readable over a dark picture.
    const QString number = text(Part::Number);
    if (!number.isEmpty()) {
        QRect box = partRect(Part::Number, slide);
        // Two pixels of backing on each side. A number 20 pixels wide widens the 18 pixel box to
        // 24, growing to the right from the fixed left edge.
        const int needed = QFontMetrics(m_countFont).horizontalAdvance(number) + 4;
        box.setWidth(std::max(box.width(), needed));
        painter->fillRect(box, QColor(255, 255, 255, 200));
        painter->setFont(m_countFont);
        painter->setPen(Qt::black);
        painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, number);
    }

    painter->setPen(Qt::black);
    const auto drawElided = [&](Part part, int flags) {
        // The same box that hit testing and the hints use for the status line.
        const QRect box = part == Part::Status ? statusRect(index, slide, selected) : partRect(part, slide);
        if (box.width() <= 0)
            return;
        const QFont font = partFont(part, selected);
        painter->setFont(font);
        const QString elided = QFontMetrics(font).elidedText(text(part), Qt::ElideRight, box.width());
        painter->drawText(box, flags | Qt::TextSingleLine, elided);
    };
    drawElided(Part::Name, Qt::AlignLeft | Qt::AlignVCenter);
    drawElided(Part::Details, Qt::AlignLeft | Qt::AlignVCenter);
    drawElided(Part::Status, Qt::AlignHCenter | Qt::AlignVCenter);

    // Text that is not a number converts to 0, which draws no bar.
    paintProgress(painter, partRect(Part::Progress, slide), text(Part::Progress).toInt());

    drawCentred(painter, partRect(Part::Action, slide), actionIcon(actionOf(index), dpr));
    drawCentred(painter, partRect(Part::Remove, slide), icons(dpr).remove);

    if (option.state & QStyle::State_HasFocus && viewFocused) {
        QPen focusPen(QColor(120, 140, 180));
        focusPen.setStyle(Qt::DotLine);
        painter->setPen(focusPen);
        painter->setBrush(Qt::NoBrush);
        // The outline covers one pixel more to the right and below than the rectangle's size, so 2
        // is taken off there to stay just inside the frame lines.
        painter->drawRect(slide.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

// Values outside 0 to 100 are clamped, and at 0 even the empty track is left out.
void SlideDelegate::paintProgress(QPainter *painter, const QRect &box, int value) const
{
    value = std::clamp(value, 0, 100);
    if (value == 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one pixel outline onto whole pixels, which keeps it sharp with
    // antialiasing. The 160x18 box gives a 159x17 track.
    const QRectF track = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter->setPen(QPen(QColor(190, 200, 215), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(track, radius, radius);

    // A cylinder: light along the top, full colour in the middle, darker at the bottom.
    QRectF filled = track;
    // The fill is at least as wide as it is high, so its round ends keep their shape. On the 159
    // pixel track 50 percent is 79.5 wide, while 5 percent would be 7.95 and is drawn as 17.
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
    // The label is drawn twice at the same place, dark where the track is empty and white over the
    // fill, so that it stays readable when the fill's edge runs through it.
    QPainterPath outside;
    outside.addRect(track);
    outside = outside.subtracted(fillPath);
    painter->setClipPath(outside, Qt::IntersectClip);
    painter->setPen(QColor(30, 40, 60));
    painter->drawText(box, Qt::AlignCenter, label);
    painter->setClipping(false);
    // Starts a fresh clip. Intersecting the fill with the clip of the empty part would leave
    // nothing to draw in.
    painter->setClipRect(box);
    painter->setClipPath(fillPath, Qt::IntersectClip);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, label);
    painter->restore();
}

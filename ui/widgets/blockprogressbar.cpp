/*
 * Holds a percentage and paints it as a row of coloured blocks with a label on top. setValue() is
 * the way in: it clamps the number, ignores one that changes nothing, then asks for a repaint and
 * sends an accessibility event. paintEvent() works everything out anew from the stored value and
 * the current size.
 */
#include "ui/widgets/blockprogressbar.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>

BlockProgressBar::BlockProgressBar(QWidget *parent)
    : QWidget(parent)
{
    // With this attribute Qt no longer clears the background, so paintEvent() must cover the whole
    // widget, which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BlockProgressBar::setValue(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_value)
        return;
    m_value = value;
    update();
    // A screen reader follows the bar as it follows a progress bar of the platform.
    QAccessibleValueChangeEvent event(this, m_value);
    QAccessible::updateAccessibility(&event);
}

void BlockProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so the frame
    // is made smaller to keep its right and bottom lines visible.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(160, 168, 180));
    painter.drawRect(frame);

    const QRect inner = rect().adjusted(2, 2, -2, -2);
    constexpr int blockWidth = 6, gap = 2;
    // The last block needs no gap after it, hence the added gap: a bar 180 wide has 176 inside,
    // and 178 / 8 gives 22 blocks.
    const int blocks = std::max(1, (inner.width() + gap) / (blockWidth + gap));
    // Adding 50 rounds to the nearest block: of 22 blocks, 2 % fills none and 3 % fills the first.
    const int filled = (blocks * m_value + 50) / 100;
    const QColor from(190, 225, 255), to(21, 117, 223);
    for (int i = 0; i < filled; ++i) {
        // The colour depends on the place in the whole row, so a block keeps its shade as more
        // fill. A single block takes the end colour, which also avoids a division by zero.
        const qreal t = blocks > 1 ? qreal(i) / (blocks - 1) : 1.0;
        const QColor colour = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                                               from.greenF() + (to.greenF() - from.greenF()) * t,
                                               from.blueF() + (to.blueF() - from.blueF()) * t);
        painter.fillRect(QRect(inner.x() + i * (blockWidth + gap), inner.y(), blockWidth,
                               inner.height()),
                         colour);
    }

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const QString label = QStringLiteral("%1%").arg(m_value);
    // A white halo keeps the text readable over light and dark blocks alike.
    painter.setPen(QColor(255, 255, 255, 220));
    for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        painter.drawText(rect().translated(offset), Qt::AlignCenter, label);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, label);
}

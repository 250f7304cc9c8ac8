/*
 * Paints the label's text without QLabel's own painting: translucent offset copies first, then the
 * face colour on top, so the copies show only around the letters. The font is shrunk for the
 * painting alone; the widget's own font stays as set.
 */
#include "ui/widgets/label3d.h"

#include <QFontMetrics>
#include <QPainter>

Label3D::Label3D(const QString &text, Look look, QWidget *parent)
    : QLabel(text, parent)
    , m_look(look)
{
    setAlignment(Qt::AlignCenter);
}

void Label3D::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // The designed faces are often missing on Linux and the stand-ins run
    // wider; shrink rather than cut the text off.
    QFont fitted = font();
    // Stops at 8 pixels even if the text is still too wide. A font set in points reports a pixel
    // size of -1 and is not shrunk.
    while (fitted.pixelSize() > 8
           && QFontMetrics(fitted).horizontalAdvance(text()) > area.width() - 4)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    painter.setFont(fitted);
    const QColor face = palette().color(QPalette::WindowText);
    const int flags = int(alignment());
    if (m_look == Look::Shadowed) {
        painter.setPen(QColor(0, 0, 0, 150));
        painter.drawText(area.translated(2, 2), flags, text());
    } else {
        painter.setPen(QColor(255, 255, 255, 220));
        painter.drawText(area.translated(-1, -1), flags, text());
        painter.setPen(QColor(0, 0, 0, 70));
        painter.drawText(area.translated(1, 1), flags, text());
    }
    painter.setPen(face);
    painter.drawText(area, flags, text());
}

#include "ui/widgets/hotlinklabel.h"

#include <QMouseEvent>

HotLinkLabel::HotLinkLabel(const QString &text, const QString &address, QWidget *parent)
    : QLabel(text, parent)
    , m_address(address)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setHovered(false);
}

void HotLinkLabel::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QLabel::enterEvent(event);
}

void HotLinkLabel::leaveEvent(QEvent *event)
{
    setHovered(false);
    QLabel::leaveEvent(event);
}

void HotLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_address);
    QLabel::mouseReleaseEvent(event);
}

void HotLinkLabel::setHovered(bool hovered)
{
    m_hovered = hovered;
    // A style sheet of its own, so no skin turns the link another colour, and no
    // sheet of the owner window (which sets a font for all its widgets) another font.
    const QString font = QStringLiteral("font-family: Arial; font-size: 13px; ");
    setStyleSheet(font + (hovered ? QStringLiteral("color: #0000ff; text-decoration: underline;") : QStringLiteral("color: #000000; text-decoration: none;")));
}

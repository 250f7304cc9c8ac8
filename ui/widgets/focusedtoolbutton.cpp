#include "ui/widgets/focusedtoolbutton.h"

#include "ui/skins/skinlibrary.h"

#include <QPainter>

void FocusedToolButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    // Without a skin the platform draws the face, and its focus frame (where it
    // draws one) only after a Tab, not after a click or a shortcut.
    if (!hasFocus() || !SkinLibrary::platformLookInUse())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 3, 3);
}

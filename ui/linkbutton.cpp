/*
 * A flat tool button that looks like a link: it underlines its text while the pointer is over it
 * and does not take the keyboard focus.
 */
#include "ui/linkbutton.h"

LinkButton::LinkButton(const QString &text, QWidget *parent)
    : QToolButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::NoFocus);
}

void LinkButton::enterEvent(QEnterEvent *event)
{
    setUnderline(true);
    QToolButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent *event)
{
    setUnderline(false);
    QToolButton::leaveEvent(event);
}

void LinkButton::setUnderline(bool on)
{
    // Works on a copy, so size and family stay as they are.
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

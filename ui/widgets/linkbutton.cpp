#include "ui/widgets/linkbutton.h"

#include <QCoreApplication>
#include <QCursor>

LinkButton::LinkButton(const QString &text, QWidget *parent)
    : QToolButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Reached by Tab like any button: a keyboard has no other way to it.
    setFocusPolicy(Qt::TabFocus);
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

// A press may open the button's menu and a click a modal window; both take the
// mouse, so the leave event never comes. Once they are closed, a mouse that has
// gone elsewhere leaves the button after all.
void LinkButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    leaveIfTheMouseIsGone();
}

void LinkButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    leaveIfTheMouseIsGone();
}

void LinkButton::leaveIfTheMouseIsGone()
{
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    // As the application does it: the hover state goes first, then the button hears.
    setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(this, &leave);
}

void LinkButton::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

/*
 * Turns the tool tip events of one window's widgets into hints in the shared HintWindow. The
 * constructor installs the object on the application, so eventFilter() sees an event before the
 * widget it is meant for. The static functions only forward to HintWindow::instance() and need no
 * FlatHint object.
 */
#include "ui/widgets/flathint.h"

#include "ui/widgets/hintwindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>

FlatHint::FlatHint(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("FlatHint1"));
    qApp->installEventFilter(this);
}

void FlatHint::showText(const QPoint &globalPos, const QString &text, QWidget *widget,
                        const QRect &rect)
{
    HintWindow::instance()->showHint(globalPos, text, widget, rect);
}

void FlatHint::hideText()
{
    HintWindow::instance()->hide();
}

bool FlatHint::isVisible()
{
    return HintWindow::instance()->isVisible();
}

QString FlatHint::text()
{
    // The window keeps its last text after hiding, so a hidden hint has to report an empty one
    // here.
    return HintWindow::instance()->isVisible() ? HintWindow::instance()->text() : QString();
}

bool FlatHint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !m_window)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    // Walk up like QToolTip does: a child without a hint shows its parent's.
    for (QWidget *w = widget; w && w != m_window->parentWidget(); w = w->parentWidget()) {
        if (!w->toolTip().isEmpty()) {
            const auto *help = static_cast<QHelpEvent *>(event);
            showText(help->globalPos(), w->toolTip(), w);
            // Ends the event here, so Qt does not go on to show its own tool tip.
            return true;
        }
        if (w->isWindow())
            break;
    }
    return false;
}

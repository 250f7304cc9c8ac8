/*
 * Finds the kind of a component by trying one cast after another, and the first that fits decides
 * which property is read or written. Nothing is kept between calls, so their order is free.
 */
#include "ui/windows/widgetcaptionaccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

// A label without text gives an empty string; nullopt means a null component or a kind that has no
// caption here.
std::optional<QString> WidgetCaptionAccess::caption(const QObject *component) const
{
    if (auto *label = qobject_cast<const QLabel *>(component))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(component))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(component))
        return group->title();
    if (auto *menu = qobject_cast<const QMenu *>(component))
        return menu->title();
    if (auto *action = qobject_cast<const QAction *>(component))
        return action->isSeparator() ? QStringLiteral("-") : action->text();
    return std::nullopt;
}

// Any other kind, or null, is left unchanged without a report.
void WidgetCaptionAccess::setCaption(QObject *component, const QString &caption) const
{
    if (auto *label = qobject_cast<QLabel *>(component))
        label->setText(caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(component))
        button->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(component))
        group->setTitle(caption);
    else if (auto *menu = qobject_cast<QMenu *>(component))
        menu->setTitle(caption);
    else if (auto *action = qobject_cast<QAction *>(component))
        action->setText(caption);
}

// Accepts every widget, so an edit gets its tooltip although caption() returns nullopt for it.
void WidgetCaptionAccess::setHint(QObject *component, const QString &hint) const
{
    if (auto *widget = qobject_cast<QWidget *>(component))
        widget->setToolTip(hint);
    else if (auto *action = qobject_cast<QAction *>(component))
        action->setToolTip(hint);
}

bool WidgetCaptionAccess::isWindowOfItsOwn(const QObject *component) const
{
    const auto *widget = qobject_cast<const QWidget *>(component);
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    // Compared whole, not as a bit test: Qt::Popup and Qt::ToolTip contain the Qt::Window bit, so
    // a QMenu passes isWindow() and is turned away only here.
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

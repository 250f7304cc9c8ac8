/*
 * Describes a drop-down list to a screen reader as a combo box with a caption, a current value and
 * one child, the view of its open list. Nothing is stored here; the answers come from the widget
 * when asked. The actions open and close the list through the widget's own showPopup() and
 * hidePopup(), so a list opened this way gets its width like any other.
 */
#include "ui/widgets/dropdownlistaccessible.h"

#include "ui/widgets/dropdownlist.h"

#include <QAbstractItemView>

DropDownListAccessible::DropDownListAccessible(DropDownList *list)
    : QAccessibleWidget(list, QAccessible::ComboBox)
{
}

DropDownList *DropDownListAccessible::list() const
{
    return static_cast<DropDownList *>(widget());
}

int DropDownListAccessible::childCount() const
{
    return list()->view() ? 1 : 0;
}

QAccessibleInterface *DropDownListAccessible::child(int index) const
{
    return index == 0 && list()->view() ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
}

int DropDownListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The child is recognised by the widget behind it, not by the address of the interface.
    return child && list()->view() && child->object() == list()->view() ? 0 : -1;
}

QString DropDownListAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    // Name and value are kept apart: the name is the caption given to the widget, the value the
    // item now chosen.
    case QAccessible::Name:
        return list()->accessibleName();
    case QAccessible::Value:
        return list()->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State DropDownListAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = list()->view() && list()->view()->isVisible();
    // The two flags are opposites, so exactly one of them is set.
    state.collapsed = !state.expanded;
    return state;
}

QStringList DropDownListAccessible::actionNames() const
{
    // Both names lead to the same toggle in doAction(); the base class's actions follow and are
    // passed on to it.
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void DropDownListAccessible::doAction(const QString &actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        // Whether to open or close is decided by what is on screen now, so the same action
        // repeated opens the list and then closes it.
        if (list()->view() && list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList DropDownListAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

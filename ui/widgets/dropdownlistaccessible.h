#pragma once

#include <QAccessibleWidget>

class DropDownList;

// A drop-down list as a screen reader should meet it: named by its caption
// ("Convert to"), with the chosen item as its value. Qt's own interface for a
// combo box names it by the chosen item on Linux ("AVI"), so the reader never says
// what is being chosen. The open list stays its one child, and the actions open it.
class DropDownListAccessible : public QAccessibleWidget
{
public:
    explicit DropDownListAccessible(DropDownList *list);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    DropDownList *list() const;
};

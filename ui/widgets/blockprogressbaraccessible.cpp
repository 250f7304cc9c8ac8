/*
 * Lets a screen reader read the block bar both as text and as a number. The two answers are taken
 * from the bar at the moment of asking, so nothing has to be kept in step here.
 */
#include "ui/widgets/blockprogressbaraccessible.h"

#include "ui/widgets/blockprogressbar.h"

BlockProgressBarAccessible::BlockProgressBarAccessible(BlockProgressBar *bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar)
{
}

BlockProgressBar *BlockProgressBarAccessible::bar() const
{
    return static_cast<BlockProgressBar *>(widget());
}

void *BlockProgressBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as a void pointer, so it must be cast to the value interface first: that
    // base lies at another address than the object itself.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString BlockProgressBarAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return QString::number(bar()->value()) + QStringLiteral(" %");
    return QAccessibleWidget::text(t);
}

QAccessible::State BlockProgressBarAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

QVariant BlockProgressBarAccessible::currentValue() const
{
    return bar()->value();
}

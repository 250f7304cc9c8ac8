#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

// The text a control shows: a label's, a button's or a menu item's.
inline QString captionOf(const QObject *object)
{
    if (const auto *label = qobject_cast<const QLabel *>(object))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (const auto *action = qobject_cast<const QAction *>(object))
        return action->text();
    return {};
}

/*
 * Walks a window's object tree depth first, parents before their children, to list its named
 * components. The walk asks the virtual isWindowOfItsOwn where to stop; the base answer never
 * stops it.
 */
#include "i18n/captionaccess.h"

#include <QObject>

namespace {
void collectOwned(const QObject *parent, const CaptionAccess &access, QList<QObject *> &owned)
{
    for (QObject *child : parent->children()) {
        if (access.isWindowOfItsOwn(child))
            continue;
        // An unnamed child is left out itself, but its children are still visited.
        if (!child->objectName().isEmpty())
            owned.append(child);
        collectOwned(child, access, owned);
    }
}
}

bool CaptionAccess::isWindowOfItsOwn(const QObject *) const
{
    return false;
}

QList<QObject *> CaptionAccess::ownedComponents(QObject *window) const
{
    QList<QObject *> owned;
    collectOwned(window, *this, owned);
    return owned;
}

QObject *CaptionAccess::ownedComponent(QObject *window, const QString &name) const
{
    for (QObject *component : ownedComponents(window)) {
        if (component->objectName() == name)
            return component;
    }
    return nullptr;
}

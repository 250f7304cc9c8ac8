/*
 * Hooks the accessible interfaces of three widget classes into Qt through one factory function. Qt
 * calls the factory with a class name and the object, and the name alone decides which interface
 * is made.
 */
#include "ui/uiaccessibility.h"

#include "ui/slides/slidegridview.h"
#include "ui/slides/slidelistaccessible.h"
#include "ui/widgets/blockprogressbar.h"
#include "ui/widgets/blockprogressbaraccessible.h"
#include "ui/widgets/dropdownlist.h"
#include "ui/widgets/dropdownlistaccessible.h"

#include <QAccessible>

namespace {
// Qt asks with each class name of the object's hierarchy, the most derived first.
QAccessibleInterface *UiAccessibleFactory(const QString &className, QObject *object)
{
    // The comparison is by text, so renaming a widget class without changing its string here would
    // silently bring back Qt's standard interface.
    if (className == QLatin1String("SlideGridView"))
        return new SlideListAccessible(static_cast<SlideGridView *>(object));
    if (className == QLatin1String("DropDownList"))
        return new DropDownListAccessible(static_cast<DropDownList *>(object));
    if (className == QLatin1String("BlockProgressBar"))
        return new BlockProgressBarAccessible(static_cast<BlockProgressBar *>(object));
    // Null tells Qt that this factory has no answer, and the search goes on.
    return nullptr;
}
} // namespace

void InstallUiAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&UiAccessibleFactory);
        return true;
    }();
    (void)installed;
}

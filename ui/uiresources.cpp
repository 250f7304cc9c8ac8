#include "ui/uiresources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPictures() { Q_INIT_RESOURCE(pictures); }
static void initSkins() { Q_INIT_RESOURCE(skins); }

void InitUiResources()
{
    static const bool done = [] {
        initPictures();
        initSkins();
        return true;
    }();
    (void)done;
}

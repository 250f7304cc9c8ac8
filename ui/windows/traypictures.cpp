/*
 * Fills the tray icon's picture set from built-in resource paths, calling InitUiResources before
 * the first path is used.
 */
#include "ui/windows/traypictures.h"

#include "ui/uiresources.h"

TrayIcon::Pictures TrayPictures()
{
    InitUiResources();
    TrayIcon::Pictures pictures;
    pictures.program = QIcon(QStringLiteral(":/pictures/program_icon.svg"));
    pictures.settings = QIcon(QStringLiteral(":/pictures/settings.svg"));
    pictures.about = QIcon(QStringLiteral(":/pictures/help.svg"));
    pictures.exit = QIcon(QStringLiteral(":/pictures/stop.svg"));
    return pictures;
}

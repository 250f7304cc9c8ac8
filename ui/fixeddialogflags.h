#pragma once

#include <Qt>

// The title bar of a small fixed dialog: its title and, where wanted, the close
// box; never a minimise or maximise box. Windows follows the hints. Window
// managers of X11 decide the boxes by the window's type as well and give a
// dialog a minimise box whatever its hints say (openbox does), so there the
// dialog is typed as a utility window, which gets none.
inline Qt::WindowFlags FixedDialogFlags(bool closeBox)
{
#ifdef Q_OS_WIN
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
#else
    Qt::WindowFlags flags = Qt::Tool;
#endif
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

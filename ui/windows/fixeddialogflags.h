#pragma once

#include <Qt>

// The title bar of a small fixed dialog: its title and, where wanted, the close
// box; never a minimise or maximise box. These are hints: a window manager may
// still add boxes of its own (openbox does), which is why minimising the main
// window never hides it into the tray while such a dialog is open.
inline Qt::WindowFlags FixedDialogFlags(bool closeBox)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                            | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

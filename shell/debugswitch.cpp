/*
 * The shortcut test and the switch are separate steps: the switch writes the log key through the
 * settings store, then shows the restart text unless that write reports failure.
 */
#include "shell/debugswitch.h"

#include "shell/configstore.h"
#include "shell/desktop.h"

QString DebugSwitchMessage()
{
    return QStringLiteral("      Debug option has been enabled. Please restart the application and make again the "
                          "steps which gave you the error.\r"
                          "After that send us by email the \"OrvantaConverter.log\" file that was created in the "
                          "folder of Orvanta Free Video Converter.");
}

void SwitchOnDebugLog(ConfigStore &inifile, Desktop &desktop)
{
    // A failed save has already been shown; claiming the log is on would be false.
    if (!inifile.WriteBoolean(ConfigKeys::LogFile, true))
        return;
    desktop.showMessage(DebugSwitchMessage());
}

bool IsDebugSwitchKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Each modifier is tested on its own, so Ctrl+Alt+Shift+D matches too, while Ctrl+D does not.
    return key == Qt::Key_D && modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier);
}

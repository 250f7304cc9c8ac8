#pragma once

#include <QString>
#include <Qt>

class ConfigStore;
class Desktop;

// The hidden switch (Ctrl+Alt+D in the main window) that turns the diagnostic log
// on from the next start. It does not touch LogEnabled: this run stays unlogged.
void SwitchOnDebugLog(ConfigStore &inifile, Desktop &desktop);

// The text of the box it shows; the two sentences are parted by a lone carriage return.
QString DebugSwitchMessage();

// The key combination of the switch: D while Ctrl and Alt are held, whatever other
// modifier keys are held with them.
bool IsDebugSwitchKey(int key, Qt::KeyboardModifiers modifiers);

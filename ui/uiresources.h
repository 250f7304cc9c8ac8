#pragma once

// Registers the pictures and skins compiled into the widgets library. A static
// library drops resource initialisers nobody references, so every user of
// ":/pictures/..." or ":/skins/..." calls this first; repeated calls are harmless.
void InitUiResources();

#pragma once

#include "integration/tray/trayicon.h"

// The tray icon's pictures from the widgets library's resources.
TrayIcon::Pictures TrayPictures();

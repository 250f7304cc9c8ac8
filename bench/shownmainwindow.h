#pragma once

#include "shell/configstore.h"
#include "ui/windows/mainformcontroller.h"
#include "ui/windows/widgetdesktop.h"

#include <QCoreApplication>
#include <QTimer>

// The program's main window as main() makes it, with the settings of the program
// folder, shown and given a moment to paint.
struct ShownMainWindow
{
    ShownMainWindow()
    {
        desktop.setOwner(&controller.form());
        controller.FormCreate();
        controller.form().show();
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    WidgetDesktop desktop;
    ConfigStore inifile;
    // Read before the controller is made: it takes its settings when made.
    const bool settingsRead = (inifile.setDesktop(&desktop), inifile.load());
    MainFormController controller{inifile, desktop};
};

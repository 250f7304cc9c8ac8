#include "shell/configstore.h"
#include "shell/log.h"
#include "shell/singleinstanceguard.h"
#include "ui/mainformcontroller.h"
#include "ui/taboutbox.h"
#include "ui/uiresources.h"
#include "ui/widgetdesktop.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Free Video Converter - version 5.55"));
    InitUiResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/program_icon.svg")));
    WidgetDesktop desktop;

    // "/about" shows only the About window, even while a converter runs.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && arguments.at(1).compare(QStringLiteral("/about"), Qt::CaseInsensitive) == 0) {
        TAboutBox about(desktop);
        about.exec();
        return 0;
    }

    SingleInstanceGuard guard(QStringLiteral("Orvanta_Converter"));
    if (!guard.acquire())
        return 0;

    ConfigStore inifile;
    inifile.setDesktop(&desktop);
    if (!inifile.load()) {
        desktop.showMessage(inifile.loadError());
        return 1;
    }

    MainFormController controller(inifile, desktop);
    desktop.setOwner(&controller.form());
    controller.FormCreate();
    controller.form().centreOnScreen();
    controller.form().show();
    return app.exec();
}

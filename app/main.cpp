#include "shell/buildsettings.h"
#include "shell/configkeys.h"
#include "shell/configstore.h"
#include "shell/filehandoff.h"
#include "shell/interruptwatcher.h"
#include "shell/log.h"
#include "shell/singleinstanceguard.h"
#include "ui/skins/skinlibrary.h"
#include "ui/uiresources.h"
#include "ui/windows/fontconfigwarmup.h"
#include "ui/windows/mainformcontroller.h"
#include "ui/windows/taboutbox.h"
#include "ui/windows/widgetdesktop.h"
#include "ui/windows/windowactivation.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Read before the application object, whose platform takes it from the environment.
    const QString activationToken = StartupActivationToken();
    const FontConfigWarmUp fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramName);
    InitUiResources();
    // Joins the window to its installed desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvanta.FreeVideoConverter"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/program_icon.svg")));
    WidgetDesktop desktop;

    // "/about" shows only the About window, even while a converter runs.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && arguments.at(1).compare(QStringLiteral("/about"), Qt::CaseInsensitive) == 0) {
        TAboutBox about(desktop);
        about.exec();
        return 0;
    }

    // Files and folders given on the command line ("Open with" of a file manager)
    // are added to the list. Made absolute here: a copy that already runs has
    // another working folder.
    QStringList paths;
    for (const QString &argument : arguments.mid(1)) {
        if (!argument.isEmpty())
            paths << QFileInfo(argument).absoluteFilePath();
    }

    SingleInstanceGuard guard(QStringLiteral("Orvanta_Converter"));
    if (!guard.acquire()) {
        // The copy that runs takes the files and comes forward; this one says so on
        // its terminal, so a start that shows no new window is not taken for a
        // failure, and ends with a failure status when no copy answered.
        QTextStream terminal(stderr);
        if (!FileHandoff::send(guard.handoffSocketPath(), paths, 3000, activationToken)) {
            terminal << "Orvanta Free Video Converter is already running but did not answer"
                     << (paths.isEmpty() ? "." : "; the files were not added.") << Qt::endl;
            return 1;
        }
        terminal << "Orvanta Free Video Converter is already running: ";
        if (paths.isEmpty())
            terminal << "its window was brought forward." << Qt::endl;
        else
            terminal << "handed " << paths.size() << (paths.size() == 1 ? " file" : " files")
                     << " to it and brought its window forward." << Qt::endl;
        return 0;
    }

    ConfigStore inifile;
    inifile.setDesktop(&desktop);
    if (!inifile.load()) {
        desktop.showMessage(inifile.loadError());
        return 1;
    }

    // The skin is in place before the window is built, so that its controls are styled
    // once rather than again when the skin arrives; FormCreate then finds it applied.
    SkinLibrary::applyPosition(inifile.ReadInteger(ConfigKeys::UsedSkin));
    MainFormController controller(inifile, desktop);
    desktop.setOwner(&controller.form());
    controller.FormCreate();
    controller.form().centreOnScreen();
    controller.form().show();
    controller.restoreSavedList();
    // A logout or a kill ends the program without a question: encoders stopped,
    // unfinished outputs removed, the list saved. (quit() would ask the windows,
    // and the main window asks the user while conversions run.)
    InterruptWatcher interrupts;
    QObject::connect(&interrupts, &InterruptWatcher::interrupted, &app, [] { QCoreApplication::exit(0); });
    // Only a copy whose window is up takes files from later copies: until then
    // they keep trying, and a copy that ends before (its settings cannot be read)
    // takes none to lose them.
    FileHandoff handoff(guard.handoffSocketPath());
    // A file that Play opened comes back when this program is the system's program
    // for its kind: it is told, not added to the list again.
    QObject::connect(&handoff, &FileHandoff::pathsReceived, &controller, [&controller, &desktop](const QStringList &received) {
        QStringList toAdd;
        for (const QString &path : received) {
            if (desktop.openedJustNow(path))
                desktop.showNotice(WidgetDesktop::OpenedByItselfMessage(path));
            else
                toAdd << path;
        }
        if (!toAdd.isEmpty())
            controller.addPaths(toAdd);
    });
    QObject::connect(&handoff, &FileHandoff::activationRequested, &controller,
                     [&controller](const QString &token) { BringForward(&controller.form(), token); });
    handoff.listen();
    if (!paths.isEmpty())
        QTimer::singleShot(0, &controller, [&controller, paths] { controller.addPaths(paths); });
    return app.exec();
}

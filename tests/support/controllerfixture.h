#pragma once

#include "shell/configstore.h"
#include "support/dummymedia.h"
#include "support/recordingdesktop.h"
#include "support/temporaryprogramfolder.h"
#include "ui/windows/mainformcontroller.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

// The main window and its controller, started in a program folder of their own
// with the fake encoder as ffmpeg. Folder walks do not pause between files.
struct ControllerFixture
{
    ControllerFixture()
    {
        ready = dir.ready();
        inifile = std::make_unique<ConfigStore>();
        inifile->setDesktop(&desktop);
        ready = ready && inifile->load();
        controller = std::make_unique<MainFormController>(*inifile, desktop);
        controller->engine().tickTimer().setInterval(3600 * 1000);
        controller->intake().setPauseMs(0);
        controller->FormCreate();
    }

    ~ControllerFixture()
    {
        // Probes still running would outlive their folder.
        (void)QTest::qWaitFor([this] { return controller->probe().running() + controller->probe().waiting() == 0; }, 5000);
        controller.reset();
        inifile.reset();
    }

    // A small file of the given name in the program folder (or below it).
    QString makeFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        WriteDummyMedia(path);
        return path;
    }

    // The file names of the slides, top to bottom.
    QStringList slideNames()
    {
        QStringList names;
        const EntryRows &rows = controller->engine().rows();
        for (int row = 0; row < rows.count(); ++row)
            names << rows.entry(rows.videoIdAt(row))->FileName;
        return names;
    }

    TemporaryProgramFolder dir;
    bool ready = false;
    RecordingDesktop desktop;
    std::unique_ptr<ConfigStore> inifile;
    std::unique_ptr<MainFormController> controller;
};

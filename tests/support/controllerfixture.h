#pragma once

#include "engine/gridcolumn.h"
#include "shell/configstore.h"
#include "shell/programfolder.h"
#include "support/programfolderwithencoder.h"
#include "support/recordingdesktop.h"
#include "ui/mainformcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The main window and its controller, started in a program folder of their own
// with the fake encoder as ffmpeg. Folder walks do not pause between files.
struct ControllerFixture
{
    ControllerFixture()
    {
        ready = dir.isValid() && UseProgramFolderWithEncoder(dir.path(), FAKE_ENCODER_PATH);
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
        SetProgramFolder({});
    }

    // A small file of the given name in the program folder (or below it).
    QString makeFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not really a video");
        return path;
    }

    // Puts the shipped language files into the program folder.
    bool copyLanguages()
    {
        const QDir shipped(QStringLiteral(TEST_DATA_DIR "/../../Languages"));
        if (!QDir(dir.path()).mkpath(QStringLiteral("Languages")))
            return false;
        for (const QString &file : shipped.entryList({QStringLiteral("*.lng")}, QDir::Files)) {
            if (!QFile::copy(shipped.filePath(file), dir.filePath(QStringLiteral("Languages/") + file)))
                return false;
        }
        return true;
    }

    // The file names of the slides, top to bottom.
    QStringList slideNames()
    {
        QStringList names;
        VideoGridModel &grid = controller->engine().grid();
        for (int row = 0; row < grid.rowCount(); ++row)
            names << grid.text(row, nx_nume_video);
        return names;
    }

    QTemporaryDir dir;
    bool ready = false;
    RecordingDesktop desktop;
    std::unique_ptr<ConfigStore> inifile;
    std::unique_ptr<MainFormController> controller;
};

#include "intake/addvideo.h"

#include "engine/entryrows.h"
#include "i18n/translate.h"
#include "shell/desktop.h"
#include "shell/log.h"
#include "shell/systemfilename.h"
#include "shell/texthelpers.h"

QString NotValidFileMessage(const QString &path)
{
    return Translate(QStringLiteral("The following file is not a valid video or audio file:"))
           + QLatin1Char('\r') + QLatin1Char('"') + SystemFileName::forDisplay(path) + QLatin1Char('"');
}

const Tconv_video *AddVideo(const QString &path, EntryRows &rows, Desktop &desktop, const LaunchProbe &launchProbe)
{
    return AddVideo(
        path, rows, [&desktop](const QString &refused) { desktop.showMessage(NotValidFileMessage(refused)); },
        launchProbe);
}

const Tconv_video *AddVideo(const QString &path, EntryRows &rows, const RefuseFile &refuse, const LaunchProbe &launchProbe)
{
    // Opening a named pipe for reading would block until some writer appears, and a
    // folder or device is no media file either.
    const SystemFileName::Status status = SystemFileName::status(path);
    const bool notRegular = status.exists && !status.isFile;
    // A size that cannot be read is no reason to refuse: the probe tells what the file is.
    if (notRegular || ReadFileSize(path) == 0) {
        if (refuse)
            refuse(path);
        return nullptr;
    }

    const Tconv_video &entry = rows.addEntry(path);
    WriteLog(QStringLiteral("Video ") + entry.VideoID + QStringLiteral(" - File: ") + path);
    if (launchProbe)
        launchProbe(entry);
    return &entry;
}

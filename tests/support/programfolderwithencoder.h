#pragma once

#include "shell/programfolder.h"

#include <QDir>
#include <QFile>
#include <QString>

// Makes folder the program folder, with encoder linked where the program looks
// for its encoder. False when the folder or the link cannot be made.
inline bool UseProgramFolderWithEncoder(const QString &folder, const QString &encoder)
{
    SetProgramFolder(folder);
    const QDir dir(folder);
    return dir.mkpath(QStringLiteral("files")) && QFile::link(encoder, dir.filePath(QStringLiteral("files/ffmpeg")));
}

#pragma once

#include "engine/partialfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// Where conversions write until their outputs are whole: a private folder each,
// beside the outputs.

// The output that the file an encoder writes becomes: the file of that name in the
// output folder when it is written in a private folder, else the file itself.
inline QString FinalPathOf(const QString &written)
{
    const QFileInfo file(written);
    const QFileInfo folder(file.path());
    if (!folder.fileName().startsWith(PartialFolder::Prefix))
        return file.filePath();
    return QDir::toNativeSeparators(QDir(folder.path()).filePath(file.fileName()));
}

// The private folders in outputFolder, by name.
inline QStringList PartialFoldersIn(const QString &outputFolder)
{
    return QDir(outputFolder).entryList({PartialFolder::Prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
}

// The bytes the encoders wrote so far in the private folders of outputFolder.
inline qint64 PartialBytesIn(const QString &outputFolder)
{
    qint64 bytes = 0;
    for (const QString &name : PartialFoldersIn(outputFolder)) {
        for (const QFileInfo &file : QDir(QDir(outputFolder).filePath(name)).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (file.fileName() != QLatin1String("writer.lock"))
                bytes += file.size();
        }
    }
    return bytes;
}

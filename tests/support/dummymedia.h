#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Writes a small file that stands in for a video or a song, making its folder first.
// The program only needs the file to exist and hold bytes: the fake encoder never
// reads it. False when it cannot be written.
inline bool WriteDummyMedia(const QString &path, const QByteArray &content = "not really a video")
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

/*
 * Builds the name of an output file and looks for the first one that is not taken. freePath()
 * creates nothing, so another program can still take the name before the caller does.
 */
#include "engine/outputpath.h"

#include "shell/systemfilename.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString OutputPath::withExtension(const QString &fileName, const QString &extension)
{
    // Only the last dot counts: clip.tar.gz becomes clip.tar.mp4.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString OutputPath::freePath(const QString &folder, const QString &sourcePath, const QString &extension,
                             bool *renamed, const std::function<bool(const QString &)> &isTaken, int firstNumber,
                             int *numberTaken)
{
    if (renamed)
        *renamed = false;
    if (numberTaken)
        *numberTaken = 0;
    if (folder.isEmpty())
        return {};
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString name = withExtension(QFileInfo(sourcePath).fileName(), extension);
    // withExtension ends the name with the extension: the number goes before it.
    const QString stem = base + name.left(name.size() - extension.size());

    // With firstNumber 3, clip.mp4 is tried first, then clip_3.mp4, clip_4.mp4 and so on. The loop
    // ends only when isTaken says no, so a test that refuses every name would never return.
    QString path = base + name;
    // Keeps counting past any bound: an existing file is never overwritten.
    for (int n = std::max(firstNumber, 1); isTaken(QDir::toNativeSeparators(path)); ++n) {
        path = stem + QLatin1Char('_') + QString::number(n) + extension;
        if (renamed)
            *renamed = true;
        if (numberTaken)
            *numberTaken = n;
    }
    return QDir::toNativeSeparators(path);
}

bool OutputPath::fileExists(const QString &path)
{
    const SystemFileName::Status status = SystemFileName::status(path);
    // A link occupies the name even when its target is gone, so it counts as taken too.
    return (status.exists || status.isLink) && !status.isDir;
}

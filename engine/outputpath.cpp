/*
 * Builds candidate output paths from a source's file name and returns the first one the caller's
 * test leaves free. It only picks a name and creates nothing, so a caller that needs to keep the
 * name must claim it afterwards.
 */
#include "engine/outputpath.h"

#include <QDir>
#include <QFileInfo>

QString OutputPath::withExtension(const QString &fileName, const QString &extension)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString OutputPath::freePath(const QString &folder, const QString &sourcePath, const QString &extension,
                             bool *renamed, const std::function<bool(const QString &)> &isTaken)
{
    if (renamed)
        *renamed = false;
    if (folder.isEmpty())
        return {};
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString name = withExtension(QFileInfo(sourcePath).fileName(), extension);

    QString path = base + name;
    // Keeps counting past any bound: an existing file is never overwritten.
    for (int n = 1; isTaken(QDir::toNativeSeparators(path)); ++n) {
        // Each round starts from the unnumbered name, so clip.mp4 is followed by clip_1.mp4 and
        // clip_2.mp4, not clip_1_2.mp4.
        QString numbered = name;
        numbered.replace(extension, QStringLiteral("_%1").arg(n) + extension, Qt::CaseSensitive);
        path = base + numbered;
        if (renamed)
            *renamed = true;
    }
    return QDir::toNativeSeparators(path);
}

bool OutputPath::fileExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link to nothing counts as taken only through isSymLink().
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

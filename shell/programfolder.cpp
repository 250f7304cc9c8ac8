/*
 * Answers with the override if one is set, otherwise with the executable's folder; both pass
 * through withSeparator, so a file name can be appended directly.
 */
#include "shell/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString withSeparator(const QString &folder)
{
    QString native = QDir::toNativeSeparators(folder);
    // A root such as "/" keeps its single separator.
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}
}

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return withSeparator(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString &folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : withSeparator(folder);
}

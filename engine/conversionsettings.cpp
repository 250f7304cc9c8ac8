#include "engine/conversionsettings.h"

#include "shell/programfolder.h"

#include <QDir>

QString ConversionSettings::outputFolderPathOf(const QString &videoId) const
{
    const QString folder = outputFolderPath();
    const QString subfolder = subfolders.value(videoId);
    return folder.isEmpty() || subfolder.isEmpty() ? folder : QDir(folder).filePath(subfolder);
}

QString ConversionSettings::outputFolderPath() const
{
    // A relative folder means the same to us as to the encoder, which runs in the program folder.
    return outputFolder.isEmpty() ? QString()
                                  : QDir(ProgramFolder()).absoluteFilePath(QDir::fromNativeSeparators(outputFolder));
}

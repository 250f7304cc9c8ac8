#include "engine/conversionsettings.h"

#include "shell/programfolder.h"

#include <QDir>
#include <QThread>

#include <sched.h>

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

int ConversionSettings::coresAvailable()
{
    // A share of the machine given by taskset or a container's cpuset counts, not
    // the machine's count.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, QThread::idealThreadCount());
}

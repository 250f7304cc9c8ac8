/*
 * Picks the folders for settings and for converted videos. Both choices hang on one portability
 * test, made afresh at each call, so a changed program folder takes effect at once.
 */
#include "shell/settingsfolder.h"

#include "shell/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString userConfigFolder()
{
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                    + QStringLiteral("/orvanta-converter/"));
}
} // namespace

bool ProgramFolderIsPortable()
{
    const QString folder = ProgramFolder();
    // The marker rules out a portable copy whatever the write permission. Its name is joined
    // directly, relying on the separator that ends ProgramFolder().
    return !QFileInfo::exists(folder + QLatin1String(InstalledMarkerName)) && QFileInfo(folder).isWritable();
}

QString SettingsFolder()
{
    if (ProgramFolderIsPortable())
        return ProgramFolder();
    const QString folder = userConfigFolder();
    // A folder that cannot be made shows up as a failed save of the settings.
    QDir().mkpath(folder);
    return folder;
}

QString DefaultOutputFolder()
{
    if (ProgramFolderIsPortable())
        return ProgramFolder() + QStringLiteral("Converted Videos");
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)
                                    + QStringLiteral("/Converted Videos"));
}

/*
 * Decides which encoder program is used and whether it is there. The lookup goes through
 * EncoderPath, which prefers the override to the file in the program's own folder, so the presence
 * check and the "found" log line speak of the same program. The override is one value shared by
 * the whole process.
 */
#include "encoder/encoderlocation.h"

#include "shell/buildsettings.h"
#include "shell/desktop.h"
#include "shell/log.h"
#include "shell/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A static inside a function is built on first use, so the override is ready whenever a caller
// first needs it.
QString &encoderOverride()
{
    static QString program;
    return program;
}
}

QString EncoderFolder()
{
    return ProgramFolder() + QStringLiteral("files");
}

void SetEncoderPathOverride(const QString &program)
{
    encoderOverride() = program;
}

QString EncoderPath()
{
    if (!encoderOverride().isEmpty())
        return encoderOverride();
#if defined(Q_OS_WIN)
    const QString program = QStringLiteral("ffmpeg.exe");
#else
    const QString program = QStringLiteral("ffmpeg");
#endif
    return EncoderFolder() + QDir::separator() + program;
}

bool EncoderPresent()
{
    // A fresh QFileInfo each time: nothing may be cached between checks.
    return QFileInfo(EncoderPath()).isFile();
}

QString EncoderDownloadQuestion()
{
    return QStringLiteral("In order to convert the video files you need to install FFMPEG. "
                          "Do you want to download now the FFMPEG installer ?");
}

void OfferEncoderDownload(Desktop &desktop)
{
    if (desktop.askYesNo(EncoderDownloadQuestion()))
        desktop.open(EncoderDownloadAddress);
}

QString EncoderPresenceLogLine()
{
    if (EncoderPresent())
        return QStringLiteral("Inf - FFMPEG FOUND: ") + EncoderPath();
    return QStringLiteral("Inf - FFMPEG NOT FOUND: ") + EncoderFolder();
}

void LogEncoderPresence()
{
    WriteLog(EncoderPresenceLogLine());
}

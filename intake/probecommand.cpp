#include "intake/probecommand.h"

#include "shell/log.h"
#include "shell/settingsfolder.h"

#include <QDir>

namespace {
// The encoder reads a name such as "concat:a|b", "pipe:0" or "-" as a protocol
// or a stream rather than a file. Absolute paths never look like that; a
// relative one is pinned to the file protocol and otherwise passed unchanged.
QString AsEncoderFile(const QString &path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QStringLiteral("file:") + path;
}

QString Quoted(const QString &text)
{
    // The display form is one log line: a line break inside a file name must not split it.
    return QLatin1Char('"') + OneLine(text) + QLatin1Char('"');
}
}

QString ProbeSeekText(qint64 fileSize)
{
    return fileSize > ProbeSeekThreshold ? QStringLiteral("00:00:12") : QStringLiteral("00:00:00");
}

QString ThumbnailPath(const QString &videoId)
{
    return SettingsFolder() + QStringLiteral("snap") + videoId + QStringLiteral(".jpg");
}

QStringList ProbeArguments(const QString &sourcePath, qint64 fileSize, const QString &thumbnailPath)
{
    // Seeking before "-i" makes the encoder jump in the input instead of decoding
    // up to the position. "-y" twice, as the encoder has always been told.
    return {QStringLiteral("-y"),
            QStringLiteral("-ss"), ProbeSeekText(fileSize),
            QStringLiteral("-i"), AsEncoderFile(sourcePath),
            QStringLiteral("-an"),
            QStringLiteral("-vframes"), QStringLiteral("1"),
            QStringLiteral("-y"),
            QStringLiteral("-vf"), QStringLiteral("scale=143:90"),
            QStringLiteral("-vcodec"), QStringLiteral("mjpeg"),
            QStringLiteral("-f"), QStringLiteral("mjpeg"),
            AsEncoderFile(thumbnailPath)};
}

QString ProbeDisplayLine(const QString &encoderPath, const QStringList &arguments)
{
    QStringList parts{Quoted(encoderPath)};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const bool isPath = (i > 0 && arguments.at(i - 1) == QLatin1String("-i"))
                            || i == arguments.size() - 1;
        parts << (isPath ? Quoted(arguments.at(i)) : arguments.at(i));
    }
    return parts.join(QLatin1Char(' '));
}

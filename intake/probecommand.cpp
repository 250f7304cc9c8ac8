#include "intake/probecommand.h"

#include "shell/log.h"
#include "shell/settingsfolder.h"

#include <QDir>

#include <algorithm>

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

QString ThumbnailFilter(qreal pictureScale)
{
    // Written so that a ratio that is not a number takes the plain size too.
    const qreal scale = pictureScale > 1.0 ? std::min(pictureScale, ThumbnailMaximumScale) : 1.0;
    const QString size = QString::number(qRound(ThumbnailPictureSize.width() * scale)) + QLatin1Char(':')
                         + QString::number(qRound(ThumbnailPictureSize.height() * scale));
    // Square pixels first, so that a frame stored anamorphic (DVD, DV) is fitted by
    // the shape it is shown in; then fitted whole. The bars need the colour at full
    // size: with it at half size, as most video keeps it, padding to the odd width
    // (143) fails and no picture is written. Converted once small, which costs half
    // the time of a 4K frame converted first. Marked square so that a picture reader
    // shows it as it is.
    return QStringLiteral("scale=iw*sar:ih,scale=") + size
           + QStringLiteral(":force_original_aspect_ratio=decrease,format=yuvj444p,pad=") + size
           + QStringLiteral(":-1:-1,setsar=1");
}

QStringList ProbeArguments(const QString &sourcePath, qint64 fileSize, const QString &thumbnailPath,
                           qreal pictureScale)
{
    // Seeking before "-i" makes the encoder jump in the input instead of decoding
    // up to the position. "-y" twice, as the encoder has always been told.
    return {QStringLiteral("-y"),
            QStringLiteral("-ss"), ProbeSeekText(fileSize),
            QStringLiteral("-i"), AsEncoderFile(sourcePath),
            QStringLiteral("-an"),
            QStringLiteral("-vframes"), QStringLiteral("1"),
            QStringLiteral("-y"),
            QStringLiteral("-vf"), ThumbnailFilter(pictureScale),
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

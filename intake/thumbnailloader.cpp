#include "intake/thumbnailloader.h"

#include "shell/texthelpers.h"

#include <QFile>
#include <QImageReader>

ThumbnailResult TakeThumbnail(const QString &snapPath, const QImage &defaultPicture)
{
    const std::optional<qint64> size = ReadFileSize(snapPath);
    if (!size)
        return {ThumbnailOutcome::NoFile, {}};

    if (*size < ThumbnailMinimumSize) {
        QFile::remove(snapPath);
        return {ThumbnailOutcome::TooSmall, defaultPicture};
    }

    QImage picture;
    {
        // The reader closes the file when it goes, before the file is deleted.
        QImageReader reader(snapPath, "jpeg");
        reader.setAutoDetectImageFormat(false);
        picture = reader.read();
    }
    if (picture.isNull())
        return {ThumbnailOutcome::DecodeFailed, {}};
    QFile::remove(snapPath);
    return {ThumbnailOutcome::Decoded, picture};
}

QImage DefaultThumbnailPicture()
{
    QImageReader reader(QStringLiteral(":/pictures/default_thumbnail.svg"));
    reader.setScaledSize(QSize(48, 48));
    return reader.read();
}

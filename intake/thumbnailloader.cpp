#include "intake/thumbnailloader.h"

#include "shell/texthelpers.h"

#include <QFile>
#include <QGuiApplication>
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
        // Scaled while it is decoded: the full picture is never held.
        const QSize full = reader.size();
        const qreal devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        const QSize box = (QSizeF(ThumbnailBox) * devicePixelRatio).toSize();
        if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
            reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        picture = reader.read();
    }
    if (picture.isNull())
        return {ThumbnailOutcome::DecodeFailed, {}};
    QFile::remove(snapPath);
    return {ThumbnailOutcome::Decoded, picture};
}

QImage DefaultThumbnailPicture()
{
    // Named, so that no other image format is tried (and loaded) to recognise it.
    QImageReader reader(QStringLiteral(":/pictures/default_thumbnail.svg"), "svg");
    reader.setAutoDetectImageFormat(false);
    reader.setScaledSize(QSize(48, 48));
    return reader.read();
}

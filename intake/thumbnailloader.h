#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// What became of the picture file a probe was asked to write.
enum class ThumbnailOutcome {
    NoFile,       // the encoder wrote nothing: the slide shows no picture
    TooSmall,     // under 10 bytes: deleted, the default picture is shown
    Decoded,      // decoded, shown and deleted
    DecodeFailed, // not a picture: nothing shown, the file is left where it is
};

struct ThumbnailResult
{
    ThumbnailOutcome outcome = ThumbnailOutcome::NoFile;
    // The picture for the slide; null when the slide shows none.
    QImage picture;
};

// A file this small holds no picture, whatever its content.
inline constexpr qint64 ThumbnailMinimumSize = 10;

// The box a slide draws its thumbnail in, in device-independent pixels. A picture
// is kept no larger than it is drawn: a thousand slides would otherwise hold
// pictures three times the size they are shown at.
inline constexpr QSize ThumbnailBox(81, 51);

// Takes the probe's picture file at snapPath: decodes it as JPEG, scaled down to fit
// ThumbnailBox on the screen (never enlarged) with its aspect kept, and deletes it, or
// gives defaultPicture for a file too small to be a picture. A failure to delete is ignored.
ThumbnailResult TakeThumbnail(const QString &snapPath, const QImage &defaultPicture);

// The picture of a file that has no picture of its own (a disc with a note), 48 by 48;
// null when the picture is not among the program's resources.
QImage DefaultThumbnailPicture();

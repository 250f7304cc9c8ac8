#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The encoder run that describes a newly added file and writes its thumbnail.
// Pure builders: they read no file and start nothing.

// Files above this size are pictured 12 seconds in; smaller ones at the start,
// since a short clip may end before then.
inline constexpr qint64 ProbeSeekThreshold = 10'485'760;

// "00:00:12" for a file larger than 10 MiB, else "00:00:00" (also for a size of 0).
QString ProbeSeekText(qint64 fileSize);

// The thumbnail the probe of videoId writes: snap<VideoID>.jpg in the settings folder.
QString ThumbnailPath(const QString &videoId);

// The picture the probe writes, in device-independent pixels: the frame fitted inside
// it with its own shape, the rest black.
inline constexpr QSize ThumbnailPictureSize(143, 90);
// A screen's pixel ratio above this gains nothing on a slide's small box.
inline constexpr qreal ThumbnailMaximumScale = 4.0;

// The encoder's picture filter for a screen of pictureScale device pixels per
// device-independent pixel (1 and less: the plain size).
QString ThumbnailFilter(qreal pictureScale);

// The encoder's arguments, one list item per argument; file names are passed whole,
// never through a shell. pictureScale is the screen's device pixel ratio: a picture
// that many times larger stays sharp beside the slide's icons.
QStringList ProbeArguments(const QString &sourcePath, qint64 fileSize, const QString &thumbnailPath,
                           qreal pictureScale = 1.0);

// The one-line form of the probe for the log: the encoder, the source and the
// thumbnail in double quotes, parts separated by single spaces.
QString ProbeDisplayLine(const QString &encoderPath, const QStringList &arguments);

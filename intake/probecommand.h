#pragma once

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

// The encoder's arguments, one list item per argument; file names are passed whole,
// never through a shell.
QStringList ProbeArguments(const QString &sourcePath, qint64 fileSize, const QString &thumbnailPath);

// The one-line form of the probe for the log: the encoder, the source and the
// thumbnail in double quotes, parts separated by single spaces.
QString ProbeDisplayLine(const QString &encoderPath, const QStringList &arguments);

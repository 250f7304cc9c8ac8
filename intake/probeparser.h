#pragma once

#include "encoder/metadatalinefilter.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// What one probe has learned about its file so far. One per running probe,
// filled line by line from the encoder's console, read once when the probe ends.
struct ProbeDetails
{
    QString VideoID;
    QString Codec;
    QString Resolution;
    QString DurationText;
    qint64 FileSize = 0;
    QString SourceExt;
    // Set once the first video stream line has been used; later ones are ignored.
    bool DetailsRead = false;
    // Tag values are never read as the duration or a stream.
    MetadataLineFilter Metadata;
};

// Reads one delivered console line into probe and returns the log lines it gives.
// A line delivered first in part and later in full counts as two lines.
QStringList ReadProbeLine(ProbeDetails &probe, const QString &line);

// ReadProbeLine, with its log lines written to the diagnostic log.
void VideoInfoRead(ProbeDetails &probe, const QString &line);

// The file size for the details line: two decimals with the locale's separators,
// in MB up to 1000 MB (not 1024) and in GB above.
QString ProbeSizeText(qint64 fileSize, const QLocale &locale = QLocale::system());

// The extension and the codec, upper-cased (a-z only) and joined by a space.
QString ProbeKind(const QString &sourceExt, const QString &codec);

// "Format: MP4 H264 - 1280x720   Duration: 00:01:23   Filesize: 12.34 MB", with the
// labels in the interface language.
QString ProbeDetailsLine(const ProbeDetails &probe, const QLocale &locale = QLocale::system());

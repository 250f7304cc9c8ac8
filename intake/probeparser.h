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
    // The encoder has described an input ("Input #0, ..."): it could read the file.
    bool InputFound = false;
    // Set when the probe has ended: the encoder ran and found no media in the file.
    bool Unreadable = false;
    // Tag values are never read as the duration or a stream.
    MetadataLineFilter Metadata;

    // Within the report: the outputs' streams ("Output #0") are the probe's own
    // picture, not the file's; the stream whose details were taken is still being
    // described (its side data tells a rotation).
    bool OutputsBegun = false;
    bool InChosenStream = false;
    // The latest delivery of the console line under way, read once the line is whole.
    QString UnfinishedLine;
    bool HasUnfinishedLine = false;
};

// Reads one whole console line into probe and returns the log lines it gives.
QStringList ReadProbeLine(ProbeDetails &probe, const QString &line);

// One delivery of the runner. A line that arrives in two reads comes first in part
// and then again in full (startsOnNewLine false): only the full line is read, when
// the next line begins or the output ends, so a cut line never passes for the details.
QStringList ReadProbeDelivery(ProbeDetails &probe, const QString &line, bool startsOnNewLine);
// The output has ended: its last line is whole.
QStringList FinishProbeOutput(ProbeDetails &probe);

// ReadProbeDelivery and FinishProbeOutput, with their log lines written to the diagnostic log.
void VideoInfoRead(ProbeDetails &probe, const QString &line, bool startsOnNewLine);
void VideoInfoFinish(ProbeDetails &probe);

// The file size for the details line: two decimals with the locale's separators,
// in MB up to 1000 MB (not 1024) and in GB above.
QString ProbeSizeText(qint64 fileSize, const QLocale &locale = QLocale::system());

// The extension and the codec, upper-cased (a-z only) and joined by a space.
QString ProbeKind(const QString &sourceExt, const QString &codec);

// "Format: MP4 H264 - 1280x720   Duration: 00:01:23   Filesize: 12.34 MB", with
// English labels, which a slide shows in the interface language (DetailsText).
QString ProbeDetailsLine(const ProbeDetails &probe, const QLocale &locale = QLocale::system());

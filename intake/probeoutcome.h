#pragma once

#include "intake/probeparser.h"
#include "intake/thumbnailloader.h"

#include <QImage>
#include <QLocale>
#include <QString>

class EntryRows;

// What the end of a probe did to its slide.
struct ProbeOutcome
{
    // False when the slide was removed while the probe ran: nothing was written.
    bool rowFound = false;
    ThumbnailResult thumbnail;
};

// Writes a finished probe into its slide, found by VideoID: the details line, the
// "convert" state with convertIcon (whatever the encoder's exit code was, so that
// even an unreadable file can be queued one by one), the codec and whether the file
// was unreadable (ProbedSource), and the thumbnail from thumbnailPath.
ProbeOutcome VideoInfoTerminate(EntryRows &rows, const ProbeDetails &probe,
                                const QString &thumbnailPath, const QImage &defaultPicture,
                                const QImage &convertIcon = {},
                                const QLocale &locale = QLocale::system());

/*
 * Writes a finished probe's details and picture into its row and reports how the thumbnail turned
 * out.
 */
#include "intake/probeoutcome.h"

#include "engine/entryrows.h"

ProbeOutcome VideoInfoTerminate(EntryRows &rows, const ProbeDetails &probe,
                                const QString &thumbnailPath, const QImage &defaultPicture,
                                const QImage &convertIcon, const QLocale &locale)
{
    ProbeOutcome outcome;
    // Checked before the thumbnail is taken, so a removed row leaves that step undone.
    if (!rows.contains(probe.VideoID))
        return outcome;
    outcome.rowFound = true;

    outcome.thumbnail = TakeThumbnail(thumbnailPath, defaultPicture);
    // For other outcomes the row gets a null image, while the returned result keeps what
    // TakeThumbnail gave.
    const bool pictureTaken = outcome.thumbnail.outcome == ThumbnailOutcome::Decoded
                              || outcome.thumbnail.outcome == ThumbnailOutcome::TooSmall;
    rows.markProbed(probe.VideoID, ProbeDetailsLine(probe, locale),
                    pictureTaken ? outcome.thumbnail.picture : QImage(), convertIcon,
                    ProbedSource{probe.Codec, probe.Unreadable});
    return outcome;
}

#include "intake/probeoutcome.h"

#include "engine/statewords.h"
#include "engine/videogridmodel.h"

ProbeOutcome VideoInfoTerminate(VideoGridModel &grid, const ProbeDetails &probe,
                                const QString &thumbnailPath, const QImage &defaultPicture,
                                const QImage &convertIcon, const QLocale &locale)
{
    ProbeOutcome outcome;
    const int row = grid.GetRowbyVideoID(probe.VideoID);
    if (row < 0)
        return outcome;
    outcome.rowFound = true;

    grid.setText(row, nx_quality, ProbeDetailsLine(probe, locale));
    grid.setPicture(row, nx_download_image, convertIcon);
    grid.setText(row, nx_download_image, StateWord::Convert);

    outcome.thumbnail = TakeThumbnail(thumbnailPath, defaultPicture);
    if (outcome.thumbnail.outcome == ThumbnailOutcome::Decoded
        || outcome.thumbnail.outcome == ThumbnailOutcome::TooSmall)
        grid.setPicture(row, nx_poza_yt, outcome.thumbnail.picture);
    return outcome;
}

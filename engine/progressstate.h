#pragma once

#include "encoder/metadatalinefilter.h"

#include <QString>

// What the progress reader remembers about one conversion; carried by its runner.
struct ProgressState
{
    QString VideoID;
    qint64 DurationSec = 0;        // whole seconds of the source; 100 when its duration was unreadable
    qint64 TotalFrames = 0;        // frame-rate estimate times duration; -1 when the rate was unreadable
    bool StreamSeen = false;       // the first video stream line has been used
    MetadataLineFilter Metadata{}; // tag values are never read as report lines
    double SourceSeconds = 0;      // the source's duration as it told it; 0 when it told none
};

#pragma once

#include "engine/sourcelayout.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// What every conversion of an engine reads when its start is handled: the
// choices of that moment, not those of the moment the entry was queued.
struct ConversionSettings
{
    // The profile chosen right now.
    std::function<int()> selectedProfile = [] { return 1; };
    // As the user gave it; empty when no folder is set.
    QString outputFolder;
    // The unfinished output of a conversion that failed or was stopped stays
    // under its reserved name instead of being deleted.
    bool keepPartialOutputs = false;
    // An output is done only once the encoder has read it back and found audio or
    // video in it. Off only to measure what that costs.
    bool readOutputsBack = true;
    // The read-back's time limit; 0: it grows with the output's size.
    int readBackTimeLimitMs = 0;

    // A long source is cut into segments that encoder runs of their own convert at
    // once, where the profile allows it (SegmentPolicy) and cores are free.
    bool segmentsAllowed = true;
    // Sources shorter than this are converted in one piece.
    double segmentLeastSeconds = 120;
    // The cores the encoder runs of all conversions share: at most this many
    // segments at once.
    int cores = 1;
    // Encoder runs of all conversions under way, for the cores still free.
    std::function<int()> encodersRunning = [] { return 0; };
    // Reads what a cut needs of the source (SourceLayout::read), on a worker thread.
    std::function<std::optional<SourceLayout>(const QString &path, int segments)> readSourceLayout;

    // Folders under the output folder that some entries' outputs go into, by VideoID
    // ("a/b", relative; none: the output folder itself).
    QHash<QString, QString> subfolders;
    // Output names reserved before the entries were added (a planned task's), by
    // VideoID: their conversions write these names instead of taking free ones.
    QHash<QString, QString> reservedOutputs;

    // The output folder as a full path: a relative one counts from the program
    // folder, where the encoder runs. Empty when no folder is set.
    QString outputFolderPath() const;
    // Where the output of videoId goes: the output folder, or its subfolder there.
    QString outputFolderPathOf(const QString &videoId) const;
    // The cores this process may run on.
    static int coresAvailable();
};

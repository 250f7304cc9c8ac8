#pragma once

#include "engine/rowstate.h"

#include <QString>
#include <optional>

// One file of a command-line run, from the moment it is named or found to its end.
struct BatchFile
{
    // What only a command-line run knows of a file: it was refused when added, or
    // the run was interrupted before its turn came.
    enum class Left {
        NotStarted,
        Skipped
    };

    QString sourcePath;
    // Where under the output folder its output goes ("a/b"); empty: straight into it.
    QString outputSubfolder;
    // Empty for a skipped file, which has no entry.
    QString videoId;
    // Known once the file is done.
    QString outputPath;
    // Why the file failed, in the encoder's words or ours.
    QString failureReason;
    // How its conversion ended, once it has.
    std::optional<Ending> ending;
    std::optional<Left> left;
    int percent = 0;
    // The engine's remaining-time text ("Ready in: ..."), once it has one.
    QString estimate;

    bool ended() const { return ending || left; }
};

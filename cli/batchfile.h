#pragma once

#include <QString>

// One file of a command-line run, from the moment it is named or found to its end.
struct BatchFile
{
    enum class Outcome {
        Idle,        // added, not yet queued
        Queued,      // waiting for its turn
        Running,     // its encoder is starting or running
        Done,
        Failed,
        Stopped,     // its conversion was stopped by an interrupt
        NotStarted,  // the run was interrupted before its turn came
        Skipped,     // refused when added (an empty file)
    };

    QString sourcePath;
    // Empty for a skipped file, which has no entry.
    QString videoId;
    // Known once the file is done.
    QString outputPath;
    // Why the file failed, in the encoder's words or ours.
    QString failureReason;
    Outcome outcome = Outcome::Idle;
    int percent = 0;
    // The engine's remaining-time text ("Ready in: ..."), once it has one.
    QString estimate;

    bool ended() const
    {
        return outcome != Outcome::Idle && outcome != Outcome::Queued && outcome != Outcome::Running;
    }
};

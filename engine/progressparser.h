#pragma once

#include "engine/progressstate.h"

#include <QString>
#include <optional>

// What a progress line said.
struct ProgressReading
{
    // The percentage to show; none while the duration is unknown, so the bar keeps its value.
    std::optional<qint64> percent;
    // A new remaining-time estimate in seconds by frames left over the encoder's
    // speed, when the line gives one worth showing.
    std::optional<qint64> remainingSeconds;
    // Seconds of the source done, hundredths included, when the line tells them.
    std::optional<double> sourceSecondsDone;
    // How much the output holds so far ("size=" in kB), when the line tells it.
    std::optional<qint64> outputKiloBytes;
    // Enough of the source is done for an estimate to be shown: more than 10 s.
    bool estimateDue = false;
};

// Reads the encoder's console lines during a conversion and turns them into the
// entry's percentage and remaining-time estimate.
class ProgressParser
{
public:
    // Reads one delivered line; a reading when it was a progress line. logLine: the
    // line goes to the diagnostic log, cut to LoggedLineLength; the runner says
    // which deliveries are worth it.
    static std::optional<ProgressReading> read(ProgressState &state, const QString &line, bool logLine = true);

    static constexpr qsizetype LoggedLineLength = 4096;

    // "00:01:23.45" -> 83; hundredths are ignored. Nothing when fewer than three
    // pieces or a piece is not a whole number.
    static std::optional<qint64> TimeToSeconds(const QString &text);

private:
    static void readDuration(ProgressState &state, const QString &line);
    static void readVideoStream(ProgressState &state, const QString &line);
    static ProgressReading readProgress(const ProgressState &state, qint64 durationBefore, const QString &line);
};

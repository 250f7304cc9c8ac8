#pragma once

#include "engine/progressstate.h"

#include <QString>
#include <optional>

class VideoGridModel;

// Reads the encoder's console lines during a conversion and turns them into the
// row's percentage and remaining-time estimate.
class ProgressParser
{
public:
    enum class Outcome { Continue, RowGone };

    // Reads one delivered line. RowGone: the entry's row was removed and the
    // encoder should be ended. logLine: the line goes to the diagnostic log, cut
    // to LoggedLineLength; the runner says which deliveries are worth it.
    static Outcome read(ProgressState &state, const QString &line, VideoGridModel &grid, bool logLine = true);

    static constexpr qsizetype LoggedLineLength = 4096;

    // "00:01:23.45" -> 83; hundredths are ignored. Nothing when fewer than three
    // pieces or a piece is not a whole number.
    static std::optional<qint64> TimeToSeconds(const QString &text);

    // "Ready in: 2 min 30 sec" / "Ready in: 1 h 2 min 5 sec", with the translated label.
    static QString estimateText(qint64 remainingSeconds);

private:
    static void readDuration(ProgressState &state, const QString &line);
    static void readVideoStream(ProgressState &state, const QString &line);
    static Outcome readProgress(const ProgressState &state, qint64 durationBefore,
                                const QString &line, VideoGridModel &grid);
};

#pragma once

#include "engine/conversionengine.h"
#include "engine/tconverterproc.h"

#include <QTest>

// Ends every conversion of an engine, the starts still in their delay included, and
// waits up to timeoutMs until each encoder has ended, so that no encoder outlives
// the folder a test made for it. False when one is still running then.
inline bool EndConversions(ConversionEngine &engine, int timeoutMs = 5000)
{
    EntryRows &rows = engine.rows();
    // Waiting slides go first: a stopped conversion's place would start the next one.
    for (int row = rows.count() - 1; row >= 0; --row) {
        if (rows.stateAt(row) == RowState::Waiting)
            engine.remove(rows.videoIdAt(row));
    }
    for (int row = 0; row < rows.count(); ++row) {
        if (ActionOf(rows.stateAt(row)) == RowAction::Stop)
            engine.StopEntry(rows.videoIdAt(row));
    }
    // The encoders of removed slides have no stop icon left to click.
    const VideoList &videos = engine.videos();
    for (int i = 0; i < videos.size(); ++i) {
        if (TConverterProc *runner = engine.runnerOf(videos.at(i).VideoID))
            runner->Kill();
    }
    return QTest::qWaitFor(
        [&engine, &videos] {
            for (int i = 0; i < videos.size(); ++i) {
                if (engine.runnerOf(videos.at(i).VideoID))
                    return false;
            }
            return true;
        },
        timeoutMs);
}

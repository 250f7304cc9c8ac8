#pragma once

#include "engine/conversionengine.h"

#include <QTest>

// Ends every conversion of an engine, the starts still in their delay included, and
// waits up to timeoutMs until each encoder has ended, so that no encoder outlives
// the folder a test made for it. False when one is still running then. The jobs of
// removed slides were stopped when their slides went.
inline bool EndConversions(ConversionEngine &engine, int timeoutMs = 5000)
{
    engine.stopAll();
    return QTest::qWaitFor([&engine] { return engine.jobCount() == 0; }, timeoutMs);
}

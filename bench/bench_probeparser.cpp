// Cost of reading one probe console line, against a plain copy of the line as the baseline.
#include "intake/probeparser.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {
// The list is built on the first call and shared by both benchmarks, so they work through the same
// eight lines in the same order.
const QStringList &ProbeOutput()
{
    static const QStringList lines{
        QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':"),
        QStringLiteral("    compatible_brands: isomiso2avc1mp41"),
        QStringLiteral("  Duration: 00:00:01.00, start: 0.000000, bitrate: 67 kb/s"),
        QStringLiteral("  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), "
                       "320x240 [SAR 1:1 DAR 4:3], 58 kb/s, 25 fps, 25 tbr, 12800 tbn (default)"),
        QStringLiteral("      handler_name    : VideoHandler"),
        QStringLiteral("  Stream #0:0 -> #0:0 (h264 (native) -> mjpeg (native))"),
        QStringLiteral("  Stream #0:0(und): Video: mjpeg, yuvj420p(pc, progressive), 143x90 [SAR 120:143 DAR 4:3]"),
        QStringLiteral("frame=    1 fps=0.0 q=4.0 Lsize=       4kB time=00:00:00.04 bitrate= 720.4kbits/s"),
    };
    return lines;
}

void CopyLines(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QString &line : ProbeOutput()) {
            QString copy = line;
            // QString copies share their characters until one is changed; without the detach the
            // baseline would time little more than a pointer copy, not a copy of the text.
            copy.detach();
            benchmark::DoNotOptimize(copy);
        }
    }
    // Counts lines, not passes: 1,000 iterations over the eight lines report 8,000 items, which
    // makes the rates of the two benchmarks comparable per line.
    state.SetItemsProcessed(state.iterations() * ProbeOutput().size());
}

void ReadProbeOutput(benchmark::State &state)
{
    for (auto _ : state) {
        // A new probe for each pass, so none starts with details from the pass before; its set-up
        // is timed too, spread over eight lines.
        ProbeDetails probe;
        probe.VideoID = QStringLiteral("1");
        for (const QString &line : ProbeOutput())
            benchmark::DoNotOptimize(ReadProbeLine(probe, line));
    }
    state.SetItemsProcessed(state.iterations() * ProbeOutput().size());
}
}

BENCHMARK(CopyLines);
BENCHMARK(ReadProbeOutput);
BENCHMARK_MAIN();

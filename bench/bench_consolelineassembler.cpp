#include "encoder/consolelineassembler.h"
#include "engine/progressparser.h"
#include "engine/entryrows.h"
#include "intake/probeparser.h"

#include <benchmark/benchmark.h>

// One progress update as the encoder writes it: rewritten in place, ended by
// a carriage return; each arrives in a read of its own.
static void ProgressUpdate(benchmark::State &state)
{
    const QByteArray update =
        "frame= 1234 fps= 87 q=28.0 size=    2048kB time=00:00:49.36 bitrate= 339.9kbits/s speed=3.48x    \r";
    ConsoleLineAssembler assembler;
    for (auto _ : state) {
        assembler.append(update);
        while (assembler.hasPending())
            benchmark::DoNotOptimize(assembler.assembleNextChunk());
    }
}
BENCHMARK(ProgressUpdate);

// A burst of output read at once: 64 kB of 80-byte lines.
static void OutputBurst(benchmark::State &state)
{
    QByteArray burst;
    while (burst.size() < 65536)
        burst += QByteArray(79, 'x') + '\n';
    ConsoleLineAssembler assembler;
    for (auto _ : state)
        benchmark::DoNotOptimize(assembler.feed(burst));
    state.SetBytesProcessed(state.iterations() * burst.size());
}
BENCHMARK(OutputBurst);

// One console line of 8 MB (a tag of that size, which the encoder prints as one
// line), taken as the runner takes output, in reads of 64 kB, with every delivery
// read by the progress reading and the probe reading, as a conversion and a probe
// do. The cost must grow with the bytes, not with the bytes times the deliveries.
static void LongLineThroughTheReaders(benchmark::State &state)
{
    const qsizetype lineBytes = state.range(0) * 1024 * 1024;
    QByteArray output = "    title           : ";
    while (output.size() < lineBytes)
        output += "frame=1 fps=1 q= size= time=1 Duration: 0:0:1, Stream Video: x, 1x1, 1 tbr ";
    output.resize(lineBytes);
    output += '\n';
    for (auto _ : state) {
        EntryRows rows;
        ProgressState conversion{rows.addEntry(QStringLiteral("/nowhere/clip.mp4")).VideoID};
        ProbeDetails probe;
        ConsoleLineAssembler assembler;
        for (qsizetype from = 0; from < output.size(); from += 65536) {
            assembler.append(output.mid(from, 65536));
            while (assembler.hasPending()) {
                for (const ConsoleLineAssembler::Delivery &delivery : assembler.assembleNextChunk()) {
                    if (const auto reading = ProgressParser::read(conversion, delivery.line, delivery.worthLogging))
                        rows.markRunning(conversion.VideoID, reading->percent, reading->remainingSeconds);
                    ReadProbeDelivery(probe, delivery.line, delivery.startsOnNewLine);
                }
            }
        }
        benchmark::DoNotOptimize(assembler.finish());
        benchmark::DoNotOptimize(FinishProbeOutput(probe));
    }
    state.SetBytesProcessed(state.iterations() * output.size());
}
BENCHMARK(LongLineThroughTheReaders)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

#include "encoder/consolelineassembler.h"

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

BENCHMARK_MAIN();

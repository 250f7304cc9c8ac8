// Main-thread cost of one progress line of a running conversion: assembly of the
// console bytes, parsing, the row lookup and the cell writes, with 10,000 rows in
// the grid. Target: a median of at most 20 microseconds per line.
//
// Run: bench_progressline --benchmark_repetitions=10 --benchmark_display_aggregates_only=true
#include "encoder/consolelineassembler.h"
#include "engine/progressparser.h"
#include "engine/entryrows.h"
#include "engine/videogridmodel.h"
#include "engine/videolist.h"
#include "shell/log.h"
#include "shell/programfolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <vector>

namespace {
constexpr int GridRows = 10000;
constexpr int DistinctLines = 3000;

// The updates of a one-hour 25 fps source as the encoder writes them, each
// rewritten in place and ended by a carriage return; every one moves the clock
// on, so the percentage and the estimate really change.
const std::vector<QByteArray> &ProgressUpdates()
{
    static const std::vector<QByteArray> updates = [] {
        std::vector<QByteArray> lines;
        for (int i = 0; i < DistinctLines; ++i) {
            const int second = 20 + i;
            lines.push_back(QStringLiteral("frame=%1 fps= 87 q=28.0 size=   %2kB time=%3:%4:%5.36 "
                                           "bitrate= 339.9kbits/s speed=3.48x    \r")
                                .arg(second * 25, 5)
                                .arg(second * 40, 6)
                                .arg(second / 3600, 2, 10, QLatin1Char('0'))
                                .arg((second / 60) % 60, 2, 10, QLatin1Char('0'))
                                .arg(second % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1());
        }
        return lines;
    }();
    return updates;
}

// A grid of GridRows entries as the engine makes them; the rows are not backed by files.
struct Fixture
{
    Fixture()
    {
        for (int i = 0; i < GridRows; ++i) {
            const Tconv_video &entry = rows.addEntry(QStringLiteral("/nonexistent/clip%1.mkv").arg(i));
            rows.markReady(entry.VideoID);
        }
        // A view listens to every cell change.
        QObject::connect(&grid, &QAbstractItemModel::dataChanged, &grid, [this] { ++changes; });
    }

    EntryRows rows;
    VideoGridModel &grid = rows.model();
    qint64 changes = 0;
};

Fixture &SharedFixture()
{
    static Fixture fixture;
    return fixture;
}

// Arguments: the row of the running conversion; whether the diagnostic log is on.
void ProgressLine(benchmark::State &state)
{
    Fixture &fixture = SharedFixture();
    const int row = int(state.range(0));
    const bool logOn = state.range(1) != 0;

    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    LogEnabled = logOn;

    ProgressState progress;
    progress.VideoID = fixture.rows.videoIdAt(row);
    progress.DurationSec = 3600;
    progress.TotalFrames = 3600 * 25;
    progress.StreamSeen = true;
    fixture.rows.markRunning(progress.VideoID);

    ConsoleLineAssembler assembler;
    const std::vector<QByteArray> &updates = ProgressUpdates();
    size_t next = 0;
    for (auto _ : state) {
        assembler.append(updates[next]);
        while (assembler.hasPending()) {
            for (const ConsoleLineAssembler::Delivery &delivery : assembler.assembleNextChunk())
                // As the engine shows a reading: its entry looked up, its row written.
                if (const auto reading = ProgressParser::read(progress, delivery.line))
                    fixture.rows.markRunning(progress.VideoID, reading->percent, reading->remainingSeconds);
        }
        next = (next + 1) % updates.size();
    }

    if (fixture.rows.percentAt(row) <= 0 || fixture.rows.remainingSeconds(progress.VideoID) < 0)
        state.SkipWithError("the progress line did not reach the row");
    fixture.rows.markEnded(progress.VideoID, Ending::Stopped);
    LogEnabled = false;
    SetProgramFolder({});
}

// The lookup alone, to tell it apart from the rest of the line's cost.
void RowLookup(benchmark::State &state)
{
    Fixture &fixture = SharedFixture();
    const QString videoId = fixture.rows.videoIdAt(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.grid.GetRowbyVideoID(videoId));
}

// Moving or removing a row leaves the VideoID index to be rebuilt by the next
// lookup: the one progress line that pays for it, once per change of order.
void FirstLookupAfterMove(benchmark::State &state)
{
    Fixture &fixture = SharedFixture();
    const QString videoId = fixture.rows.videoIdAt(GridRows - 1);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.rows.move(0, 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(fixture.grid.GetRowbyVideoID(videoId));
    }
}
}

BENCHMARK(ProgressLine)
    ->ArgNames({"row", "log"})
    ->Args({GridRows / 2, 0})
    ->Args({GridRows - 1, 0})
    ->Args({GridRows - 1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RowLookup)->ArgName("row")->Arg(GridRows / 2)->Arg(GridRows - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstLookupAfterMove)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

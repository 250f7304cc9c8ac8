// Building the main window and painting it for the first time: the part of the
// start-up time that belongs to the window itself. The baseline is a bare
// QMainWindow of the same size.
#include "bench/widgetbenchmarkmain.h"
#include "engine/entryrows.h"
#include "ui/windows/tvconverter_main_form.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

template <typename Window>
void firstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        EntryRows entries;
        VideoGridModel &model = entries.model();
        Window window;
        if constexpr (std::is_same_v<Window, TVConverter_Main_Form>)
            window.setGridModel(&model);
        window.resize(888, 600);
        window.show();
        QImage canvas(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
}

void BM_FirstPaint_MainForm(benchmark::State &state) { firstPaint<TVConverter_Main_Form>(state); }
void BM_FirstPaint_BareWindowBaseline(benchmark::State &state) { firstPaint<QMainWindow>(state); }
BENCHMARK(BM_FirstPaint_MainForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint_BareWindowBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

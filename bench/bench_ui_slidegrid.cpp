// Painting and row bookkeeping of the slide grid with 1,000 slides. The baseline is a
// plain list view with Qt's own delegate over the same rows at the same height.
#include "bench/widgetbenchmarkmain.h"
#include "engine/entryrows.h"
#include "engine/videogridmodel.h"
#include "ui/slides/slidedelegate.h"
#include "ui/slides/slidegridview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000;

// Entries in each state a list shows: probed, ready, converting and done.
void fill(EntryRows &entries, int rows)
{
    QImage thumbnail(160, 90, QImage::Format_RGB32);
    thumbnail.fill(QColor(40, 90, 150));
    for (int i = 0; i < rows; ++i) {
        const QString id = entries.addEntry(QStringLiteral("/nowhere/holiday clip number %1 from the beach.mp4").arg(i)).VideoID;
        if (i % 4 == 0)
            continue;
        // Each thumbnail is a picture of its own, as the probe gives them.
        QImage own = thumbnail.copy();
        own.setPixel(0, 0, qRgb(i % 256, 0, 0));
        entries.markProbed(id, QStringLiteral("Format: mp4 | Duration: 00:01:00 | Filesize: 10.0 MB"), own);
        if (i % 4 == 2)
            entries.markRunning(id, 40, 12);
        else if (i % 4 == 3)
            entries.markEnded(id, Ending::Done);
    }
}

// Paints the whole viewport once per iteration, scrolling a screen further each time.
template <typename View>
void paintViewport(benchmark::State &state, View &view)
{
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = view.verticalScrollBar();
    int position = 0;
    for (auto _ : state) {
        position = (position + 600) % std::max(1, bar->maximum());
        bar->setValue(position);
        view.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
    state.counters["slides_per_screen"] = 600.0 / SlideDelegate::SlideHeight;
}

void BM_PaintScreen_SlideGrid(benchmark::State &state)
{
    EntryRows entries;
    VideoGridModel &model = entries.model();
    fill(entries, kRows);
    SlideGridView view;
    view.setGridModel(&model);
    paintViewport(state, view);
}
BENCHMARK(BM_PaintScreen_SlideGrid)->Unit(benchmark::kMicrosecond);

class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        return {QStyledItemDelegate::sizeHint(o, i).width(), SlideDelegate::SlideHeight};
    }
};

void BM_PaintScreen_PlainListBaseline(benchmark::State &state)
{
    EntryRows entries;
    VideoGridModel &model = entries.model();
    fill(entries, kRows);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.setItemDelegate(new FixedHeightDelegate(&view));
    paintViewport(state, view);
}
BENCHMARK(BM_PaintScreen_PlainListBaseline)->Unit(benchmark::kMicrosecond);

// Adding 1,000 rows to a shown grid: layout, numbering and repaint requests.
void BM_Append1000Rows(benchmark::State &state)
{
    for (auto _ : state) {
        EntryRows entries;
        SlideGridView view;
        view.setGridModel(&entries.model());
        view.resize(900, 600);
        view.show();
        fill(entries, kRows);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Append1000Rows)->Unit(benchmark::kMillisecond);

// Removing 1,000 rows one at a time from the top, as emptying the list does;
// every removal renumbers the rows below it.
void BM_RemoveRowsOneByOneFromTop(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EntryRows entries;
        fill(entries, kRows);
        SlideGridView view;
        view.setGridModel(&entries.model());
        view.resize(900, 600);
        view.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        while (entries.count() > 0)
            entries.remove(entries.videoIdAt(0));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RemoveRowsOneByOneFromTop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

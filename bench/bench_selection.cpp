// Benchmarks of selecting several nodes and of the stream forms of loading
// and saving, on a shown tree (a QLineEdit above it, 800 x 600, offscreen
// unless QT_QPA_PLATFORM says otherwise) holding the whole outline,
// collapsed, with MultiSelect and msControlSelect | msShiftSelect.
//
//  - Select/shift_range/all and Select/shift_range/visible: Select(the last
//    top-level node, Shift) from the first node selected alone, until the
//    viewport is painted: every node up to it (the nodes inside collapsed
//    subtrees too), or with msVisibleOnly the shown top-level nodes only.
//  - Select/selections_last: Selections(SelectionCount() - 1) after such a
//    range of every node, as a loop over Selections() meets it first.
//  - Stream/load_buffer and Stream/load_file: LoadFromStream from a QBuffer
//    holding the outline file's bytes, against LoadFromFile of the file,
//    each until painted.
//  - Stream/save_buffer and Stream/save_file: SaveToStream into an empty
//    QBuffer, against SaveToFile next to the cached outline file.
//
// Times are wall-clock per call (manual timing).

#include "OutlineGenerator.h"
#include "ShownTreeWindow.h"
#include "WidgetBenchmarkMain.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

namespace {

using namespace quorvel::bench;
using namespace zelm;
using Clock = std::chrono::steady_clock;

constexpr std::size_t tenToThe6 = 1'000'000;

/// One shown window with the tree, MultiSelect on; replaced when another
/// size is asked for.
struct Window : ShownTreeWindow {
    explicit Window(std::size_t lineCount) : ShownTreeWindow(lineCount) { tree->SetMultiSelect(true); }
    TTreeNode LastNode() const { return tree->Items().Item(tree->Items().Count() - 1); }
    /// The first node alone, then the range to the last one.
    void SelectEverything(TZelmSearchTreeview::TMultiSelectStyle style)
    {
        tree->SetMultiSelectStyle(style);
        tree->Select(tree->Items().Item(0));
        tree->Select(LastNode(), Qt::ShiftModifier);
    }
};

std::unique_ptr<Window> current;

Window& window(std::size_t lines)
{
    return WindowFor(current, lines);
}

constexpr auto rangeStyle = TZelmSearchTreeview::msControlSelect | TZelmSearchTreeview::msShiftSelect;

void BM_ShiftRange(benchmark::State& state, bool visibleOnly)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    w.tree->SetMultiSelectStyle(visibleOnly ? rangeStyle | TZelmSearchTreeview::msVisibleOnly : rangeStyle);
    for (auto _ : state) {
        w.tree->LoadFromFile(w.FileName()); // collapsed again: the range ends scroll open
        w.tree->Select(w.tree->Items().Item(0));
        w.Paint();
        const TTreeNode last = w.tree->TopLevelNode(w.tree->TopLevelCount() - 1);
        const auto start = Clock::now();
        w.tree->Select(last, Qt::ShiftModifier);
        const double selecting = SecondsSince(start);
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
        state.counters["select_ms"] = selecting * 1000;
        state.counters["selected"] = w.tree->SelectionCount();
    }
}

void BM_SelectionsLast(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        w.SelectEverything(rangeStyle);
        const auto start = Clock::now();
        benchmark::DoNotOptimize(w.tree->Selections(w.tree->SelectionCount() - 1));
        state.SetIterationTime(SecondsSince(start));
    }
    w.tree->ClearSelection();
}

void BM_LoadBuffer(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    QByteArray bytes;
    {
        QFile file(w.FileName());
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const auto start = Clock::now();
        w.tree->LoadFromStream(&buffer);
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
    }
}

void BM_LoadFile(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto start = Clock::now();
        w.tree->LoadFromFile(w.FileName());
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
    }
}

void BM_SaveBuffer(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const auto start = Clock::now();
        w.tree->SaveToStream(&buffer);
        state.SetIterationTime(SecondsSince(start));
    }
}

void BM_SaveFile(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    const OutlineFile& file = CachedOutlineFile(w.lines);
    const QString copy = QString::fromStdString((file.path.parent_path() / "saved-by-bench_selection.txt").string());
    for (auto _ : state) {
        const auto start = Clock::now();
        w.tree->SaveToFile(copy);
        state.SetIterationTime(SecondsSince(start));
    }
    QFile::remove(copy);
}

void registerAll()
{
    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->ArgName("lines")->Arg(static_cast<std::int64_t>(tenToThe6))->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    timed(benchmark::RegisterBenchmark("Select/shift_range/all", BM_ShiftRange, false));
    timed(benchmark::RegisterBenchmark("Select/shift_range/visible", BM_ShiftRange, true));
    timed(benchmark::RegisterBenchmark("Select/selections_last", BM_SelectionsLast));
    timed(benchmark::RegisterBenchmark("Stream/load_buffer", BM_LoadBuffer));
    timed(benchmark::RegisterBenchmark("Stream/load_file", BM_LoadFile));
    timed(benchmark::RegisterBenchmark("Stream/save_buffer", BM_SaveBuffer));
    timed(benchmark::RegisterBenchmark("Stream/save_file", BM_SaveFile));
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, registerAll, [] { current.reset(); });
}

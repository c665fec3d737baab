// What the node events cost the widget on screen, 10^6 lines of the notes
// outline (run with QT_QPA_PLATFORM=offscreen; `taskset -c 0,1` for two
// cores). Each benchmark times a step without any node event handler and
// with all eight assigned (each counting its calls and allowing), in turn in
// every iteration, so that both see the same load; the iteration time is the
// one with handlers.
//
//  - Keystroke/<filter>: QLineEdit::setText(filter) on the box bound with
//    SetSearchBox, from the filter less its last letter, to the painted grab
//    of the viewport. A rebuild raises no node event: the handlers must not
//    be called at all (the run fails otherwise), and cost nothing.
//  - ExpandAll: expandAll() on the whole outline, every node collapsed
//    (collapseAll, untimed, before), to the painted grab: with handlers, one
//    OnExpanding and one OnExpanded for every parent.
//
// Counters: off_ms, on_ms and on_minus_off_ms (averages over the
// iterations), calls (handler calls in one step with handlers).

#include "OutlineGenerator.h"
#include "WidgetBenchmarkMain.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace quorvel::bench;
using namespace zelm;
using Clock = std::chrono::steady_clock;

constexpr std::size_t lineCount = 1'000'000;

/// The tree under a bound edit, shown, with the outline loaded; made once.
/// Its handlers count their calls in calls.
struct Window {
    Window()
    {
        auto* column = new QVBoxLayout(&top);
        for (QWidget* part : {static_cast<QWidget*>(edit), static_cast<QWidget*>(tree)})
            column->addWidget(part);
        top.resize(800, 600);
        top.show();
        tree->SetSearchBox(edit);
        tree->LoadFromFile(QString::fromStdString(CachedOutlineFile(lineCount).path.string()));
        SettleEvents();
    }

    void setHandlers(bool on)
    {
        const auto vetoing = [this](QObject*, const TTreeNode&, bool& allow) {
            ++calls;
            allow = true;
        };
        const auto notifying = [this](QObject*, const TTreeNode&) { ++calls; };
        tree->SetOnChanging(on ? TTVChangingEvent(vetoing) : TTVChangingEvent());
        tree->SetOnExpanding(on ? TTVExpandingEvent(vetoing) : TTVExpandingEvent());
        tree->SetOnCollapsing(on ? TTVCollapsingEvent(vetoing) : TTVCollapsingEvent());
        tree->SetOnChange(on ? TTVChangedEvent(notifying) : TTVChangedEvent());
        for (auto setter : {&TZelmSearchTreeview::SetOnExpanded, &TZelmSearchTreeview::SetOnCollapsed,
                            &TZelmSearchTreeview::SetOnAddition, &TZelmSearchTreeview::SetOnDeletion})
            (tree->*setter)(on ? TTVExpandedEvent(notifying) : TTVExpandedEvent());
    }

    QWidget top;
    QLineEdit* edit = new QLineEdit;
    TZelmSearchTreeview* tree = new TZelmSearchTreeview;
    long long calls = 0;
};

std::unique_ptr<Window> made; // dropped before the application object

Window& window()
{
    if (!made)
        made = std::make_unique<Window>();
    return *made;
}

double secondsOf(const std::function<void()>& step)
{
    const Clock::time_point start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Times prepare-then-step without handlers and with them, in turn.
void offAndOn(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& step,
              bool callsAllowed)
{
    Window& w = window();
    double off = 0;
    double on = 0;
    long long calls = 0;
    for (auto _ : state) {
        for (const bool handlers : {false, true}) {
            w.setHandlers(false);
            prepare();
            SettleEvents();
            w.setHandlers(handlers);
            w.calls = 0;
            const double seconds = secondsOf(step);
            (handlers ? on : off) += seconds;
            if (handlers) {
                calls = w.calls;
                state.SetIterationTime(seconds);
            }
        }
        if (!callsAllowed && calls != 0) {
            state.SkipWithError("a rebuild called a node event handler");
            break;
        }
    }
    w.setHandlers(false);
    const auto average = [](double total) {
        return benchmark::Counter(total * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters["off_ms"] = average(off);
    state.counters["on_ms"] = average(on);
    state.counters["on_minus_off_ms"] = average(on - off);
    state.counters["calls"] = static_cast<double>(calls);
    SettleEvents();
}

void BM_Keystroke(benchmark::State& state, const QString& filter)
{
    Window& w = window();
    offAndOn(
        state, [&] { w.edit->setText(filter.chopped(1)); },
        [&] {
            w.edit->setText(filter);
            benchmark::DoNotOptimize(w.tree->viewport()->grab().cacheKey());
        },
        false);
}

void BM_ExpandAll(benchmark::State& state)
{
    Window& w = window();
    w.edit->clear();
    offAndOn(
        state, [&] { w.tree->collapseAll(); },
        [&] {
            w.tree->expandAll();
            benchmark::DoNotOptimize(w.tree->viewport()->grab().cacheKey());
        },
        true);
}

void registerAll()
{
    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    };
    for (const std::u16string_view filter : {FilterAlmostAll, FilterAboutOnePercent}) {
        const QString text = QString::fromStdU16String(std::u16string(filter));
        timed(benchmark::RegisterBenchmark(("Keystroke/" + text.toStdString()).c_str(), BM_Keystroke, text));
    }
    timed(benchmark::RegisterBenchmark("ExpandAll", BM_ExpandAll));
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, registerAll, [] { made.reset(); }); // the window before the application
}

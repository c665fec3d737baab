// What the search results cost a keystroke of the widget on screen (run with
// QT_QPA_PLATFORM=offscreen; `taskset -c 0,1` for two cores):
//
//  - Keystroke/highlight/<filter>: QLineEdit::setText(filter) on the box
//    bound with SetSearchBox, from the filter less its last letter, to the
//    painted grab of the viewport, with HighlightMatches off and on in turn
//    in each iteration (so that both see the same load). The rebuild, the
//    counts and searchResultChanged run inside setText; the highlighting
//    inside the paint, for the rows on screen only.
//  - Paint/highlight_{off,on}/e: the grab alone, the tree filtered by "e".
//  - Clear/keep: setText("") from "e" with a leaf deep in the middle of the
//    filtered tree current, through the grab, with KeepCurrentOnClear off
//    and on in turn; on, that leaf is made current in the whole outline, its
//    ancestors opened and the view scrolled to it.
//
// Counters: off_ms, on_ms and on_minus_off_ms (averages over the
// iterations; the iteration time is on's), matches (MatchCount), rows (the
// shown rows), worst_ms (the slowest "on" keystroke).

#include "OutlineGenerator.h"
#include "ShownSearchTree.h"
#include "WidgetBenchmarkMain.h"

#include "SearchTreeviewPrivate.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace quorvel::bench;
using namespace zelm;

constexpr std::size_t lineCount = 1'000'000;

ShownSearchTree& window()
{
    return SharedShownTree(lineCount);
}

std::size_t shownRows(const TZelmSearchTreeview& tree)
{
    return TZelmSearchTreeviewPrivate::get(&tree)->rows.Count();
}

/// The counters of a benchmark that times a step off and on in turn: the
/// totals of each, in seconds, and the slowest "on" step.
void reportOffAndOn(benchmark::State& state, double off, double on, double worst)
{
    const auto average = [](double total) {
        return benchmark::Counter(total * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters["off_ms"] = average(off);
    state.counters["on_ms"] = average(on);
    state.counters["on_minus_off_ms"] = average(on - off);
    state.counters["worst_ms"] = worst * 1e3;
}

/// One keystroke from filter less its last letter to filter, timed from
/// setText to the painted grab.
double timedKeystroke(ShownSearchTree& w, const QString& filter)
{
    w.step(filter.chopped(1));
    settle();
    const Clock::time_point start = Clock::now();
    const QPixmap shot = w.step(filter);
    return secondsBetween(start, Clock::now());
}

/// The keystroke with HighlightMatches off and on, in turn in every
/// iteration, so that both see the same load; the iteration time is the
/// highlighted one's.
void BM_Keystroke(benchmark::State& state, const QString& filter)
{
    ShownSearchTree& w = window();
    timedKeystroke(w, filter); // warm-up, untimed
    double off = 0;
    double on = 0;
    double worst = 0;
    for (auto _ : state) {
        w.tree->SetHighlightMatches(false);
        off += timedKeystroke(w, filter);
        w.tree->SetHighlightMatches(true);
        const double highlighted = timedKeystroke(w, filter);
        on += highlighted;
        worst = std::max(worst, highlighted);
        state.SetIterationTime(highlighted);
    }
    reportOffAndOn(state, off, on, worst);
    state.counters["matches"] = w.tree->MatchCount();
    state.counters["rows"] = static_cast<double>(shownRows(*w.tree));
    w.tree->SetHighlightMatches(false);
    settle();
}

void BM_Paint(benchmark::State& state, bool highlight, const QString& filter)
{
    ShownSearchTree& w = window();
    w.tree->SetHighlightMatches(highlight);
    w.step(filter);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const QPixmap shot = w.tree->viewport()->grab();
        state.SetIterationTime(secondsBetween(start, Clock::now()));
    }
    w.tree->SetHighlightMatches(false);
    settle();
}

/// A leaf about halfway down the filtered tree, at level 3 or deeper.
QModelIndex deepLeafInTheMiddle(const TZelmSearchTreeview& tree)
{
    const OutlineTree& nodes = TZelmSearchTreeviewPrivate::get(&tree)->nodes();
    for (std::size_t node = nodes.NodeCount() / 2; node < nodes.NodeCount(); ++node) {
        const auto id = static_cast<NodeId>(node);
        if (nodes.Level(id) >= 3 && !nodes.HasChildren(id))
            return TZelmSearchTreeviewPrivate::get(&tree)->indexOf(id);
    }
    return {};
}

/// The return to "" from "e" with a deep leaf current, without and with
/// KeepCurrentOnClear in turn in every iteration; the iteration time is the
/// kept one's.
double timedClear(ShownSearchTree& w, bool keep)
{
    w.tree->SetKeepCurrentOnClear(keep);
    w.step(QString::fromStdU16String(std::u16string(FilterAlmostAll)));
    const QModelIndex leaf = deepLeafInTheMiddle(*w.tree);
    if (!leaf.isValid())
        return -1;
    w.tree->setCurrentIndex(leaf);
    settle();
    const Clock::time_point start = Clock::now();
    const QPixmap shot = w.step(QString());
    const double seconds = secondsBetween(start, Clock::now());
    return keep == w.tree->currentIndex().isValid() ? seconds : -1;
}

void BM_Clear(benchmark::State& state)
{
    ShownSearchTree& w = window();
    double off = 0;
    double on = 0;
    double worst = 0;
    for (auto _ : state) {
        const double plain = timedClear(w, false);
        const double kept = timedClear(w, true);
        if (plain < 0 || kept < 0) {
            state.SkipWithError("no deep leaf, or the current node not as KeepCurrentOnClear says");
            return;
        }
        off += plain;
        on += kept;
        worst = std::max(worst, kept);
        state.SetIterationTime(kept);
    }
    reportOffAndOn(state, off, on, worst);
    w.tree->SetKeepCurrentOnClear(false);
    settle();
}

void registerAll()
{
    const auto timed = TimedByHand;
    for (const QString& text : KeystrokeFilters())
        timed(benchmark::RegisterBenchmark(("Keystroke/highlight/" + text.toStdString()).c_str(), BM_Keystroke, text));
    for (const bool highlight : {false, true})
        timed(benchmark::RegisterBenchmark(highlight ? "Paint/highlight_on/e" : "Paint/highlight_off/e", BM_Paint,
                                           highlight, QStringLiteral("e")));
    timed(benchmark::RegisterBenchmark("Clear/keep", BM_Clear));
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, registerAll, [] { DropSharedShownTree(); }); // the window before the application
}

// What sorting costs the widget on screen (run with QT_QPA_PLATFORM=offscreen;
// `taskset -c 0,1` for two cores), on the notes outline of 10^6 lines:
//
//  - Keystroke/<filter>: QLineEdit::setText(filter) on the bound box, from
//    the filter less its last letter, to the painted grab of the viewport,
//    with SortType stNone and stText in turn in each iteration (so that both
//    see the same load). The iteration time is stText's.
//  - Clear: setText("") from "e", to painted, both ways in turn.
//  - SortType/first: SetSortType(stText) on the whole outline just loaded,
//    to painted: the ranks of every line among its siblings are made (QCollator
//    on every sibling group) and the tree ordered. SortType/again: the same
//    with the ranks made already (stNone then stText, the second timed).
//  - Rename: TTreeNode::SetText of a top-level node under stText, to
//    painted: the edit drops the ranks, so this is the cost of an edit under
//    a sort (the whole outline ordered again).
//
// Counters: none_ms, text_ms (averages over the iterations), text_per_none
// (their ratio), rows (the shown rows with stText).

#include "OutlineGenerator.h"
#include "ShownSearchTree.h"
#include "WidgetBenchmarkMain.h"

#include "SearchTreeviewPrivate.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <memory>
#include <string>

namespace {

using namespace quorvel::bench;
using namespace zelm;

constexpr std::size_t lineCount = 1'000'000;


/// One step under a sort type, from `before` (untimed) to `text`.
double timedStep(ShownSearchTree& w, TZelmSearchTreeview::TSortType sortType, const QString& before, const QString& text)
{
    w.tree->SetSortType(sortType);
    w.step(before);
    settle();
    const Clock::time_point start = Clock::now();
    const QPixmap shot = w.step(text);
    return secondsBetween(start, Clock::now());
}

void report(benchmark::State& state, double none, double text)
{
    state.counters["none_ms"] = benchmark::Counter(none * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["text_ms"] = benchmark::Counter(text * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["text_per_none"] = none > 0 ? text / none : 0;
    state.counters["rows"] = static_cast<double>(TZelmSearchTreeviewPrivate::get(SharedShownTree(lineCount).tree)->rows.Count());
}

void BM_Keystroke(benchmark::State& state, const QString& before, const QString& filter)
{
    ShownSearchTree& w = SharedShownTree(lineCount);
    timedStep(w, TZelmSearchTreeview::stText, before, filter); // warm-up: the ranks made
    double none = 0;
    double text = 0;
    for (auto _ : state) {
        none += timedStep(w, TZelmSearchTreeview::stNone, before, filter);
        const double sorted = timedStep(w, TZelmSearchTreeview::stText, before, filter);
        text += sorted;
        state.SetIterationTime(sorted);
    }
    report(state, none, text);
    w.tree->SetSortType(TZelmSearchTreeview::stNone);
    settle();
}

double timedSortType(ShownSearchTree& w)
{
    settle();
    const Clock::time_point start = Clock::now();
    w.tree->SetSortType(TZelmSearchTreeview::stText);
    const QPixmap shot = w.paint();
    return secondsBetween(start, Clock::now());
}

void BM_SortType(benchmark::State& state, bool ranksMade)
{
    ShownSearchTree& w = SharedShownTree(lineCount);
    w.tree->SetSortType(TZelmSearchTreeview::stNone);
    for (auto _ : state) {
        if (!ranksMade) {
            w.load(); // drops the ranks
        } else {
            w.tree->SetSortType(TZelmSearchTreeview::stText);
            w.tree->SetSortType(TZelmSearchTreeview::stNone);
            w.paint();
        }
        state.SetIterationTime(timedSortType(w));
        w.tree->SetSortType(TZelmSearchTreeview::stNone);
    }
    settle();
}

void BM_Rename(benchmark::State& state)
{
    ShownSearchTree& w = SharedShownTree(lineCount);
    w.tree->SetSortType(TZelmSearchTreeview::stText);
    w.step(QString());
    int round = 0;
    for (auto _ : state) {
        const TTreeNode node = w.tree->Items().TopLevelItem(0);
        const QString text = QStringLiteral("renamed %1").arg(round++);
        settle();
        const Clock::time_point start = Clock::now();
        node.SetText(text);
        const QPixmap shot = w.paint();
        state.SetIterationTime(secondsBetween(start, Clock::now()));
    }
    w.tree->SetSortType(TZelmSearchTreeview::stNone);
    w.load();
}

void registerAll()
{
    const auto timed = TimedByHand;
    for (const QString& text : KeystrokeFilters())
        timed(benchmark::RegisterBenchmark(("Keystroke/" + text.toStdString()).c_str(), BM_Keystroke, text.chopped(1),
                                           text));
    timed(benchmark::RegisterBenchmark("Clear", BM_Keystroke, QString::fromStdU16String(std::u16string(FilterAlmostAll)),
                                       QString()));
    timed(benchmark::RegisterBenchmark("SortType/first", BM_SortType, false));
    timed(benchmark::RegisterBenchmark("SortType/again", BM_SortType, true));
    timed(benchmark::RegisterBenchmark("Rename", BM_Rename));
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, registerAll, [] { DropSharedShownTree(); }); // the window before the application
}

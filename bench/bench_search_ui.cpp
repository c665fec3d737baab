// What the search results cost a keystroke of the widget on screen (run with
// QT_QPA_PLATFORM=offscreen; `taskset -c 0,1` for two cores):
//
//  - Keystroke/highlight_{off,on}/<filter>: QLineEdit::setText(filter) on the
//    box bound with SetSearchBox, from the filter less its last letter, to
//    the painted grab of the viewport, with HighlightMatches off and on. The
//    rebuild, the counts and searchResultChanged run inside setText; the
//    highlighting inside the paint, for the rows on screen only.
//  - Paint/highlight_{off,on}/e: the grab alone, the tree filtered by "e".
//  - Count/<filter>: the count of the matched leaves alone, which every
//    rebuild makes (MatchCount).
//  - Clear/keep_{off,on}: setText("") from "e" with a leaf deep in the middle
//    of the filtered tree current, through the grab; with KeepCurrentOnClear
//    that leaf is made current in the whole outline, its ancestors opened and
//    the view scrolled to it.
//
// Counters: matches (MatchCount), rows (the shown rows), worst_ms (the
// slowest single keystroke).

#include "OutlineGenerator.h"
#include "WidgetBenchmarkMain.h"

#include "LeafCount.h"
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
using Clock = std::chrono::steady_clock;

constexpr std::size_t lineCount = 1'000'000;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

/// Runs every pending event, deferred deletions included.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// The tree under a bound edit, shown, with the notes outline of 10^6 lines
/// loaded; made once for the run.
struct Window {
    QWidget top;
    QLineEdit* edit = new QLineEdit;
    TZelmSearchTreeview* tree = new TZelmSearchTreeview;

    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(edit);
        layout->addWidget(tree);
        top.resize(800, 600);
        top.show();
        tree->SetSearchBox(edit);
        tree->LoadFromFile(QString::fromStdString(CachedOutlineFile(lineCount).path.string()));
        step(QString());
    }

    /// One keystroke: the text set, then the viewport painted.
    QPixmap step(const QString& text)
    {
        edit->setText(text);
        return tree->viewport()->grab();
    }
};

std::unique_ptr<Window> made; // dropped before the application object

Window& window()
{
    if (!made)
        made = std::make_unique<Window>();
    return *made;
}

std::size_t shownRows(const TZelmSearchTreeview& tree)
{
    return TZelmSearchTreeviewPrivate::get(&tree)->rows.Count();
}

void BM_Keystroke(benchmark::State& state, bool highlight, const QString& filter)
{
    Window& w = window();
    w.tree->SetHighlightMatches(highlight);
    const QString previous = filter.chopped(1);
    w.step(previous); // warm-up, untimed
    w.step(filter);
    double worst = 0;
    for (auto _ : state) {
        w.step(previous);
        settle();
        const Clock::time_point start = Clock::now();
        const QPixmap shot = w.step(filter);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(secondsBetween(start, end));
        worst = std::max(worst, secondsBetween(start, end));
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["matches"] = w.tree->MatchCount();
    state.counters["rows"] = static_cast<double>(shownRows(*w.tree));
    w.tree->SetHighlightMatches(false);
    settle();
}

void BM_Paint(benchmark::State& state, bool highlight, const QString& filter)
{
    Window& w = window();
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

void BM_Count(benchmark::State& state, const QString& filter)
{
    Window& w = window();
    w.step(filter);
    const OutlineTree& nodes = TZelmSearchTreeviewPrivate::get(w.tree)->nodes();
    std::size_t leaves = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        leaves = LeavesInPreOrder(nodes);
        state.SetIterationTime(secondsBetween(start, Clock::now()));
    }
    state.counters["matches"] = static_cast<double>(leaves);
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

void BM_Clear(benchmark::State& state, bool keep)
{
    Window& w = window();
    w.tree->SetKeepCurrentOnClear(keep);
    const QString filter = QString::fromStdU16String(std::u16string(FilterAlmostAll));
    double worst = 0;
    for (auto _ : state) {
        w.step(filter);
        const QModelIndex leaf = deepLeafInTheMiddle(*w.tree);
        if (!leaf.isValid()) {
            state.SkipWithError("no deep leaf");
            return;
        }
        w.tree->setCurrentIndex(leaf);
        settle();
        const Clock::time_point start = Clock::now();
        const QPixmap shot = w.step(QString());
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(secondsBetween(start, end));
        worst = std::max(worst, secondsBetween(start, end));
        if (keep != w.tree->currentIndex().isValid()) {
            state.SkipWithError("the current node is not as KeepCurrentOnClear says");
            return;
        }
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["rows"] = static_cast<double>(shownRows(*w.tree));
    w.tree->SetKeepCurrentOnClear(false);
    settle();
}

void registerAll()
{
    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (const std::u16string_view filter : {std::u16string_view(FilterAlmostAll), std::u16string_view(u"en"),
                                             std::u16string_view(u"engine"), FilterAboutOnePercent}) {
        const QString text = QString::fromStdU16String(std::u16string(filter));
        for (const bool highlight : {false, true}) {
            const std::string name = std::string("Keystroke/highlight_") + (highlight ? "on/" : "off/")
                                     + text.toStdString();
            timed(benchmark::RegisterBenchmark(name.c_str(), BM_Keystroke, highlight, text));
        }
    }
    for (const std::u16string_view filter : {std::u16string_view(FilterAlmostAll), FilterAboutOnePercent}) {
        const QString text = QString::fromStdU16String(std::u16string(filter));
        timed(benchmark::RegisterBenchmark(("Count/" + text.toStdString()).c_str(), BM_Count, text));
    }
    for (const bool highlight : {false, true})
        timed(benchmark::RegisterBenchmark(highlight ? "Paint/highlight_on/e" : "Paint/highlight_off/e", BM_Paint,
                                           highlight, QStringLiteral("e")));
    for (const bool keep : {false, true})
        timed(benchmark::RegisterBenchmark(keep ? "Clear/keep_on" : "Clear/keep_off", BM_Clear, keep));
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, registerAll, [] { made.reset(); }); // the window before the application
}

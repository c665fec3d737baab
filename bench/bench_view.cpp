// The view's share of a keystroke: from the moment the item model announces
// its new rows (its modelReset signal) to the tree's viewport painted, with
// the same number of rows shown before and after: the view's slots on that
// signal, plus laying out and painting the viewport.
//
// The window is real and shown (a QLineEdit above the tree, 800 x 600, on the
// platform QT_QPA_PLATFORM names; offscreen unless told otherwise). Each
// iteration rebuilds the tree with the filter "e", which every line of the
// outline contains, so every line is shown, fully expanded. The rebuild's own
// work is left out: a slot on the model's modelReset connected ahead of the
// view's own slots and one connected after them clock what the view does
// when the new rows are announced; the rest of the rebuild (the model filling
// its rows before, the rebuild freeing its working copy after) runs outside
// the clock. Then QWidget::grab() on the viewport lays it out and paints it
// (a paint event runs the view's pending layout first), timed on its own and
// added. Every pending event is processed, untimed, between iterations.
//
// The outline is a compact one of its own (10 lines a block: a level-0 line,
// a level-1 line below it, eight level-2 leaves), so that 10^7 lines fit the
// machine's memory; its labels are short, the view's cost being per row, not
// per character.
//
// BM_WholeExpandedSet prices the alternative the view does without: QTreeView's
// own set of expanded indexes kept whole, one persistent index per shown
// parent, made and dropped once per keystroke.

#include "OutlineGenerator.h"

#include "SearchTreeviewPrivate.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zelm;
using Clock = std::chrono::steady_clock;

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void appendLine(std::string& bytes, int level, std::u16string_view text)
{
    auto unit = [&](char16_t c) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    };
    for (int i = 0; i < level; ++i)
        unit(u'\t');
    for (const char16_t c : text)
        unit(c);
    unit(u'\r');
    unit(u'\n');
}

/// An outline file of exactly `lines` lines, every one containing "e".
std::string compactOutline(std::size_t lines)
{
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + lines * 20);
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t inBlock = line % 10;
        if (inBlock == 0)
            appendLine(bytes, 0, u"Section e");
        else if (inBlock == 1)
            appendLine(bytes, 1, u"Chapter e");
        else
            appendLine(bytes, 2, u"leaf e");
    }
    return bytes;
}

quorvel::bench::TempFolder& folder()
{
    static quorvel::bench::TempFolder made;
    return made;
}

/// The widget in a shown window with the outline of `lines` lines loaded and
/// filtered by "e", and the clock's start hooked ahead of the view.
struct ViewWindow {
    explicit ViewWindow(std::size_t lines)
    {
        auto* layout = new QVBoxLayout(&top);
        edit = new QLineEdit(&top);
        tree = new TZelmSearchTreeview;
        layout->addWidget(edit);
        layout->addWidget(tree);
        top.resize(800, 600);
        top.show();
        settle();
        const std::string name = "view-" + std::to_string(lines) + ".txt";
        const auto path = folder().WriteFile(name, compactOutline(lines));
        tree->LoadFromFile(QString::fromStdString(path.string()));
        // The view connects to its model when the model is set: set it again
        // after this slot, so that the slot runs first.
        QAbstractItemModel* model = tree->model();
        tree->QTreeView::setModel(nullptr);
        QObject::connect(model, &QAbstractItemModel::modelReset, tree, [this] { resetAt = Clock::now(); });
        tree->QTreeView::setModel(model);
        QObject::connect(model, &QAbstractItemModel::modelReset, tree, [this] { viewDoneAt = Clock::now(); });
        tree->BuildTree(QStringLiteral("e"));
        tree->viewport()->grab();
        settle();
    }

    QWidget top;
    QLineEdit* edit = nullptr;
    TZelmSearchTreeview* tree = nullptr;
    Clock::time_point resetAt;
    Clock::time_point viewDoneAt;
};

std::unique_ptr<ViewWindow> current;
std::size_t currentLines = 0;

ViewWindow& window(std::size_t lines)
{
    if (!current || currentLines != lines) {
        current.reset();
        settle();
        current = std::make_unique<ViewWindow>(lines);
        currentLines = lines;
    }
    return *current;
}

void BM_ViewShareOfKeystroke(benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    ViewWindow& w = window(lines);
    double worst = 0;
    double onResetTotal = 0;
    for (auto _ : state) {
        w.tree->BuildTree(QStringLiteral("e"));
        const Clock::time_point painting = Clock::now();
        const QPixmap shot = w.tree->viewport()->grab();
        const Clock::time_point end = Clock::now();
        const double onReset = std::chrono::duration<double>(w.viewDoneAt - w.resetAt).count();
        const double seconds = onReset + std::chrono::duration<double>(end - painting).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        onResetTotal += onReset;
        benchmark::DoNotOptimize(shot.cacheKey());
        settle();
    }
    state.counters["rows_shown"] = static_cast<double>(zelm::TZelmSearchTreeviewPrivate::get(w.tree)->rows.Count());
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["on_reset_ms"] = onResetTotal * 1e3 / static_cast<double>(state.iterations());
}

/// What keeping QTreeView's own set of expanded indexes whole would add to
/// every keystroke: one persistent index per shown parent, made after the
/// rebuild and dropped at the next (the view instead puts an index there
/// only when someone asks about that node).
void BM_WholeExpandedSet(benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    ViewWindow& w = window(lines);
    const zelm::TZelmSearchTreeviewPrivate& view = *zelm::TZelmSearchTreeviewPrivate::get(w.tree);
    const zelm::OutlineTree& tree = view.nodes();
    std::vector<std::int64_t> parentRows;
    for (std::size_t row = 0; row < view.rows.Count(); ++row)
        if (tree.HasChildren(view.rows.NodeOn(row)))
            parentRows.push_back(static_cast<std::int64_t>(row));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            QSet<QPersistentModelIndex> expanded;
            expanded.reserve(static_cast<qsizetype>(parentRows.size()));
            for (const std::int64_t row : parentRows)
                expanded.insert(QPersistentModelIndex(view.indexOnRow(row)));
            benchmark::DoNotOptimize(expanded.size());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["parents"] = static_cast<double>(parentRows.size());
}

} // namespace

/// The shown-row counts every benchmark here runs at, timed by hand.
void atEverySize(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("rows")->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// A label of `units` code units for line `line`: its number, then words
/// drawn from a small list by a generator seeded with the line, so that no
/// two rows hold the same text (and no row's piece is another's).
std::u16string labelFor(int line, std::size_t units)
{
    static const std::u16string_view words[] = {u"lorem", u"ipsum", u"dolor", u"sit", u"amet", u"consectetur",
                                                u"adipiscing", u"elit", u"sed", u"do", u"eiusmod", u"tempor",
                                                u"incididunt", u"ut", u"labore", u"et", u"magna", u"aliqua"};
    std::u16string label;
    for (const char c : std::to_string(line))
        label += static_cast<char16_t>(c);
    std::uint32_t state = 2'654'435'761u * static_cast<std::uint32_t>(line + 1);
    while (label.size() < units) {
        state = state * 1'664'525u + 1'013'904'223u;
        label += u' ';
        label += words[(state >> 16) % std::size(words)];
    }
    label.resize(units);
    return label;
}

/// A paint of an 800 x 600 screen of rows whose labels are `units` code
/// units long (1000 lines, the whole outline expanded), scrolled `scrolled`
/// pixels right. With `fresh` 0 the same screen is repainted (a repaint, a
/// hover); with 1 each paint shows rows not painted for the last 30 screens
/// (a keystroke, a page down): the view is scrolled a page down and the whole
/// viewport painted, both timed, as the scroll's own paint is the first of
/// those rows. Pending events are processed, untimed, after each paint.
void BM_PaintLabels(benchmark::State& state)
{
    const auto units = static_cast<std::size_t>(state.range(0));
    const int scrolled = static_cast<int>(state.range(1));
    const bool fresh = state.range(2) != 0;
    std::string bytes = "\xFF\xFE";
    for (int line = 0; line < 1000; ++line)
        appendLine(bytes, line % 10 == 0 ? 0 : 1, labelFor(line, units));
    const auto path = folder().WriteFile("labels-" + std::to_string(units) + ".txt", bytes);
    QWidget top;
    auto* tree = new TZelmSearchTreeview(&top);
    auto* layout = new QVBoxLayout(&top);
    layout->addWidget(tree);
    top.resize(800, 600);
    top.show();
    tree->LoadFromFile(QString::fromStdString(path.string()));
    tree->expandAll();
    settle();
    tree->viewport()->grab(); // the widest label seen: the scroll range
    settle();
    tree->horizontalScrollBar()->setValue(scrolled);
    settle();
    QScrollBar* vertical = tree->verticalScrollBar();
    int page = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (fresh) {
            page = (page + 1) % 30;
            vertical->setValue(page * vertical->pageStep());
        }
        tree->viewport()->repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        settle();
    }
    state.counters["label_units"] = static_cast<double>(units);
}

BENCHMARK(BM_WholeExpandedSet)->Apply(atEverySize)->Iterations(5);
BENCHMARK(BM_PaintLabels)
    ->ArgNames({"units", "scrolled", "fresh"})
    ->ArgsProduct({{20, 200, 4096, 100000}, {0}, {0, 1}})
    ->Args({100000, 20000, 0})
    ->Args({100000, 20000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewShareOfKeystroke)->Apply(atEverySize)->Iterations(20);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    current.reset(); // every widget goes before the application object
    benchmark::Shutdown();
    return 0;
}

// Benchmarks of editing the searchable tree: each edit through the widget's
// node handles until the viewport is painted again, and the keystroke on an
// outline after 1,000 edits against the same keystroke on one never edited.
//
// Every measurement uses a real, shown window (a QLineEdit above the tree,
// 800 x 600, offscreen unless QT_QPA_PLATFORM says otherwise) with the whole
// outline loaded, collapsed, and ends when QWidget::grab() of the viewport
// has laid it out and painted it.
//
//  - Edit/rename: TTreeNode::SetText on a node in the middle of the outline.
//  - Edit/insert: TTreeNodes::Insert before a top-level node in the middle
//    (the node is deleted again, untimed).
//  - Edit/delete: TTreeNode::Delete of a subtree of about 1,000 nodes in the
//    middle (the file is loaded again, untimed, before each).
//  - Edit/move: TTreeNode::MoveTo of that subtree to before a top-level node
//    a quarter into the outline (moved back, untimed).
//  - Keystroke/unedited and Keystroke/edited: QLineEdit::setText(filter) on
//    the bound box through the grab, from the empty box (painted, untimed);
//    "edited" after 1,000 edits (renames, inserts, deletes and moves spread
//    over the outline) made once, untimed.
//
// Times are wall-clock per edit or keystroke (manual timing).

#include "OutlineGenerator.h"
#include "ShownTreeWindow.h"
#include "WidgetBenchmarkMain.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace quorvel::bench;
using namespace zelm;
using Clock = std::chrono::steady_clock;

constexpr std::size_t tenToThe6 = 1'000'000;
constexpr std::size_t tenToThe7 = 10'000'000;

/// One shown window with the tree; replaced when another size is asked for.
struct Window : ShownTreeWindow {
    using ShownTreeWindow::ShownTreeWindow;
    /// The top-level node about `share` through the outline.
    TTreeNode TopLevelAt(double share) const
    {
        return tree->Items().TopLevelItem(static_cast<int>(tree->Items().TopLevelCount() * share));
    }
    /// A node near the middle whose subtree holds about 1,000 nodes.
    TTreeNode SubtreeOfAThousand() const
    {
        const OutlineLines& source = tree->SourceLines();
        for (std::size_t line = source.Count() / 2; line < source.Count(); ++line) {
            const std::size_t size = source.SubtreeEnd(line) - line;
            if (size >= 900 && size <= 1100)
                return tree->Items().Item(static_cast<int>(line));
        }
        throw std::logic_error("no subtree of about 1,000 nodes");
    }
};

std::unique_ptr<Window> current;

Window& window(std::size_t lines)
{
    return WindowFor(current, lines);
}

void BM_Rename(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        const TTreeNode node = w.tree->Items().Item(w.tree->Items().Count() / 2);
        const QString text = QStringLiteral("renamed %1").arg(++turn);
        const auto start = Clock::now();
        node.SetText(text);
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
    }
}

void BM_Insert(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const TTreeNode before = w.TopLevelAt(0.5);
        const auto start = Clock::now();
        const TTreeNode made = w.tree->Items().Insert(before, QStringLiteral("inserted"));
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
        made.Delete();
        w.Paint();
    }
}

void BM_Delete(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        w.Load();
        const TTreeNode subtree = w.SubtreeOfAThousand();
        const auto start = Clock::now();
        subtree.Delete();
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
    }
}

void BM_Move(benchmark::State& state)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    w.Load();
    // To the top level first, untimed: every later move keeps its levels.
    TTreeNode subtree = w.SubtreeOfAThousand().MoveTo(w.TopLevelAt(0.75), naInsert);
    bool up = true;
    for (auto _ : state) {
        const TTreeNode destination = w.TopLevelAt(up ? 0.25 : 0.75);
        const auto start = Clock::now();
        subtree = subtree.MoveTo(destination, naInsert);
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
        up = !up;
    }
    w.Load();
}

/// 1,000 edits spread over the outline: renames, inserts, deletes of
/// leaves, moves of small subtrees.
void editAThousandTimes(Window& w)
{
    std::mt19937 random(7);
    const TTreeNodes items = w.tree->Items();
    for (int edit = 0; edit < 1000; ++edit) {
        const int count = items.Count();
        const TTreeNode node = items.Item(static_cast<int>(random() % static_cast<unsigned>(count)));
        switch (edit % 10) {
        case 0: case 1: case 2: case 3:
            node.SetText(QStringLiteral("edited %1").arg(edit));
            break;
        case 4: case 5: case 6:
            items.Insert(node, QStringLiteral("new item %1").arg(edit));
            break;
        case 7: case 8:
            if (!node.HasChildren())
                node.Delete();
            break;
        default:
            if (!node.HasChildren())
                node.MoveTo(items.Item(static_cast<int>(random() % static_cast<unsigned>(count))), naInsert);
            break;
        }
    }
}

void BM_Keystroke(benchmark::State& state, bool edited, std::u16string_view filter)
{
    Window& w = window(static_cast<std::size_t>(state.range(0)));
    w.Load();
    if (edited)
        editAThousandTimes(w);
    const QString text = QString::fromStdU16String(std::u16string(filter));
    for (auto _ : state) {
        w.box->clear();
        w.Paint();
        const auto start = Clock::now();
        w.box->setText(text);
        w.Paint();
        state.SetIterationTime(SecondsSince(start));
    }
    w.box->clear();
}

void registerAll()
{
    for (const std::size_t lines : {tenToThe6, tenToThe7}) {
        const auto timed = [lines](benchmark::internal::Benchmark* b) {
            b->ArgName("lines")->Arg(static_cast<std::int64_t>(lines))->UseManualTime()->Unit(benchmark::kMillisecond);
        };
        timed(benchmark::RegisterBenchmark("Edit/rename", BM_Rename));
        timed(benchmark::RegisterBenchmark("Edit/insert", BM_Insert));
        timed(benchmark::RegisterBenchmark("Edit/delete", BM_Delete));
        timed(benchmark::RegisterBenchmark("Edit/move", BM_Move));
        for (const auto& [name, filter] : {std::pair{"almost_all", FilterAlmostAll}, std::pair{"one_percent", FilterAboutOnePercent}}) {
            timed(benchmark::RegisterBenchmark((std::string("Keystroke/unedited/") + name).c_str(), BM_Keystroke, false, filter));
            timed(benchmark::RegisterBenchmark((std::string("Keystroke/edited/") + name).c_str(), BM_Keystroke, true, filter));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, registerAll, [] { current.reset(); });
}

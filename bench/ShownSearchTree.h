#pragma once

// The searchable tree on screen under a bound search box, with a generated
// outline loaded, for the benchmarks that time keystrokes to painted.

#include "OutlineGenerator.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <QEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <memory>

namespace quorvel::bench {

using Clock = std::chrono::steady_clock;

inline double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

/// Runs every pending event, deferred deletions included.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// An 800 x 600 window, shown: the edit above the tree, bound to it, and
/// the notes outline of `lineCount` lines loaded with the box empty.
struct ShownSearchTree {
    QWidget top;
    QLineEdit* edit = new QLineEdit;
    zelm::TZelmSearchTreeview* tree = new zelm::TZelmSearchTreeview;
    std::size_t lineCount;

    explicit ShownSearchTree(std::size_t lines) : lineCount(lines)
    {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(edit);
        layout->addWidget(tree);
        top.resize(800, 600);
        top.show();
        tree->SetSearchBox(edit);
        load();
    }

    /// Loads the outline (again), the box emptied, and paints.
    void load()
    {
        tree->LoadFromFile(QString::fromStdString(CachedOutlineFile(lineCount).path.string()));
        step(QString());
    }

    /// The viewport painted.
    QPixmap paint() { return tree->viewport()->grab(); }

    /// One keystroke: the text set, then the viewport painted.
    QPixmap step(const QString& text)
    {
        edit->setText(text);
        return paint();
    }
};

/// The filters the keystroke benchmarks type: almost every line kept, a
/// third, a few per cent, about 1 %.
inline QStringList KeystrokeFilters()
{
    QStringList filters;
    for (const std::u16string_view filter : {std::u16string_view(FilterAlmostAll), std::u16string_view(u"en"),
                                             std::u16string_view(u"engine"), FilterAboutOnePercent})
        filters << QString::fromStdU16String(std::u16string(filter));
    return filters;
}

/// Marks a benchmark as timed by hand, in milliseconds.
inline void TimedByHand(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// The one tree of a benchmark run, made on first use.
inline std::unique_ptr<ShownSearchTree>& sharedShownTree()
{
    static std::unique_ptr<ShownSearchTree> shown;
    return shown;
}

/// The run's tree with `lineCount` lines, made on first use.
inline ShownSearchTree& SharedShownTree(std::size_t lineCount)
{
    if (!sharedShownTree())
        sharedShownTree() = std::make_unique<ShownSearchTree>(lineCount);
    return *sharedShownTree();
}

/// Drops the run's tree: before the application object goes.
inline void DropSharedShownTree()
{
    sharedShownTree().reset();
}

} // namespace quorvel::bench

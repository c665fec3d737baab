#pragma once

#include "OutlineGenerator.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <memory>

namespace quorvel::bench {

/// Wall-clock seconds since a point of the steady clock.
inline double SecondsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

/// A shown 800 x 600 window: a QLineEdit bound as the search box above the
/// tree, which holds the cached notes outline of `lines` lines, collapsed.
struct ShownTreeWindow {
    explicit ShownTreeWindow(std::size_t lineCount) : lines(lineCount)
    {
        auto* layout = new QVBoxLayout(&widget);
        box = new QLineEdit;
        tree = new zelm::TZelmSearchTreeview;
        layout->addWidget(box);
        layout->addWidget(tree);
        tree->SetSearchBox(box);
        widget.resize(800, 600);
        widget.show();
        Load();
    }
    /// The outline file's name.
    QString FileName() const { return QString::fromStdString(CachedOutlineFile(lines).path.string()); }
    /// Clears the box and loads the outline again.
    void Load()
    {
        box->clear();
        tree->LoadFromFile(FileName());
        Paint();
    }
    /// Runs the events due and paints the viewport.
    void Paint()
    {
        QCoreApplication::processEvents();
        tree->viewport()->grab();
    }

    std::size_t lines;
    QWidget widget;
    QLineEdit* box;
    zelm::TZelmSearchTreeview* tree;
};

/// The window kept in current, made anew when it holds another size (the
/// old one goes first: two large outlines need not fit at once).
template <typename Window>
Window& WindowFor(std::unique_ptr<Window>& current, std::size_t lines)
{
    if (!current || current->lines != lines) {
        current.reset();
        current = std::make_unique<Window>(lines);
    }
    return *current;
}

} // namespace quorvel::bench

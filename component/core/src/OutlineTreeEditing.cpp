// How a tree of the whole outline follows the edits of its lines.

#include <Zelm/OutlineCore/OutlineTree.h>

#include <algorithm>
#include <stdexcept>

namespace zelm {

// Call this once the source holds the edited lines: the new count is read from it, while
// lines_.Count still gives the old one for the states.
void OutlineTree::LinesReplaced(const OutlineLines& source, std::size_t at, std::size_t removed, std::size_t inserted)
{
    if (!ShowsWholeLines())
        throw std::logic_error("outline tree: only a tree of the whole outline follows edits");
    if (!kept_) {
        kept_ = true;
        lines_ = KeptLines();
        lines_.Source = &source;
    }
    if (allExpanded_ && inserted != 0) {
        // New nodes come collapsed: the states become explicit.
        expanded_.assign(lines_.Count, true);
        expandedCount_ = lines_.Count;
        allExpanded_ = false;
    }
    if (at < expanded_.size()) {
        const auto first = expanded_.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last = expanded_.begin() + static_cast<std::ptrdiff_t>(std::min(expanded_.size(), at + removed));
        // Counted before the erase, which drops these bits. With at 2, removed 3 and inserted 1,
        // bits 2 to 4 go and one collapsed state takes their place.
        expandedCount_ -= static_cast<std::size_t>(std::count(first, last, true));
        expanded_.insert(expanded_.erase(first, last), inserted, false);
    }
    lines_.Count = source.Count();
    freeIndexes();
}

void OutlineTree::LinesMoved(std::size_t first, std::size_t count, std::size_t to)
{
    if (!kept_ || lines_.Listed)
        throw std::logic_error("outline tree: only a tree of the whole outline follows edits");
    if (expanded_.size() < lines_.Count && !allExpanded_)
        expanded_.resize(lines_.Count, false);
    if (!allExpanded_) {
        const auto at = [&](std::size_t i) { return expanded_.begin() + static_cast<std::ptrdiff_t>(i); };
        // `to` is a position before the move: moving 2 lines from 2 to 6 turns states a b c d e f
        // into a b e f c d. A target inside the moved range changes nothing, and the expanded
        // count stays the same.
        if (to < first)
            std::rotate(at(to), at(first), at(first + count));
        else if (to > first + count)
            std::rotate(at(first), at(first + count), at(to));
    }
    freeIndexes();
}

} // namespace zelm

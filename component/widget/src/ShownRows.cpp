#include "ShownRows.h"

#include <algorithm>
#include <numeric>

namespace zelm {

void ShownRows::appendShownBelow(NodeId node, std::vector<NodeId>& rows) const
{
    tree_.VisitBelow(node, [&](NodeId shown, std::size_t) {
        if (hidden(shown))
            return false;
        rows.push_back(shown);
        return tree_.Expanded(shown);
    });
}

void ShownRows::layOut() const
{
    if (valid_)
        return;
    valid_ = true;
    rows_.clear();
    if (hidden_ && !hidden_->isEmpty()) {
        allShown_ = false;
        appendShownBelow(NoNode, rows_);
        return;
    }
    allShown_ = tree_.AllExpanded() && tree_.IdsInPreOrder();
    if (allShown_)
        return; // every node shown, in id order: a search's tree, without walking it
    if (tree_.NoneExpanded() && tree_.IdsInPreOrder()) {
        // Only the top-level nodes: the whole outline as loaded.
        const std::size_t count = tree_.ChildCount(NoNode);
        rows_.resize(count);
        for (std::size_t row = 0; row < count; ++row)
            rows_[row] = tree_.Child(NoNode, row);
        return;
    }
    appendShownBelow(NoNode, rows_);
}

std::size_t ShownRows::Count() const
{
    layOut();
    return allShown_ ? tree_.NodeCount() : rows_.size();
}

std::uint32_t ShownRows::RowOf(NodeId node) const
{
    layOut();
    if (node == NoNode || node >= tree_.NodeCount())
        return NotShown;
    if (allShown_)
        return node;
    if (!tree_.IdsInPreOrder()) { // only a tree filled by hand out of order: rows are not ascending
        const auto found = std::find(rows_.begin(), rows_.end(), node);
        return found != rows_.end() ? static_cast<std::uint32_t>(found - rows_.begin()) : NotShown;
    }
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), node);
    return found != rows_.end() && *found == node ? static_cast<std::uint32_t>(found - rows_.begin()) : NotShown;
}

void ShownRows::listAll()
{
    layOut();
    if (!allShown_)
        return;
    rows_.resize(tree_.NodeCount());
    std::iota(rows_.begin(), rows_.end(), NodeId{0});
    allShown_ = false;
}

std::size_t ShownRows::Expanded(NodeId node)
{
    const std::uint32_t row = RowOf(node);
    if (row == NotShown)
        return 0;
    listAll();
    std::vector<NodeId> shown;
    // The node's own state is the one before the change: its children are
    // visited whatever it says.
    appendShownBelow(node, shown);
    rows_.insert(rows_.begin() + row + 1, shown.begin(), shown.end());
    return shown.size();
}

std::size_t ShownRows::Collapsed(NodeId node)
{
    const std::uint32_t row = RowOf(node);
    if (row == NotShown)
        return 0;
    listAll();
    // The shown descendants are the rows right below that are deeper.
    const std::size_t level = tree_.Level(node);
    std::size_t last = row;
    while (last + 1 < rows_.size() && tree_.Level(rows_[last + 1]) > level)
        ++last;
    rows_.erase(rows_.begin() + row + 1, rows_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return last - row;
}

} // namespace zelm

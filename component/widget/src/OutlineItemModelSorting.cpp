// The model's side of sorting: every rebuilt tree ordered by the sorter,
// a change of order and the edits under a sort told as layout changes.

#include "OutlineItemModel.h"

#include <exception>

namespace zelm {

void OutlineItemModel::SetSiblingSorter(SiblingSorter sorter, std::function<void()> changed)
{
    sorter_ = std::move(sorter);
    sortChanged_ = std::move(changed);
}

// Must run before the tree changes, since it reads lines through the current node ids. SIZE_MAX
// for an invalid index keeps the result in step with the list, position by position.
std::vector<std::size_t> OutlineItemModel::linesOf(const QModelIndexList& indexes) const
{
    std::vector<std::size_t> lines;
    lines.reserve(static_cast<std::size_t>(indexes.size()));
    for (const QModelIndex& index : indexes)
        lines.push_back(index.isValid() ? tree_.LineOf(NodeOf(index)) : SIZE_MAX);
    return lines;
}

std::function<NodeId(std::size_t)> OutlineItemModel::nodeOfLineFinder(std::size_t lookups) const
{
    // A sorted tree finds a line's node by walking its nodes: for more than
    // a few lookups, every node's line is listed once instead.
    if (lookups <= 8)
        return [this](std::size_t line) { return tree_.NodeOfLine(line); };
    std::size_t lines = 0;
    for (std::size_t node = 0; node < tree_.NodeCount(); ++node)
        lines = std::max(lines, tree_.LineOf(static_cast<NodeId>(node)) + 1);
    std::vector<NodeId> nodeOfLine(lines, NoNode);
    for (std::size_t node = 0; node < tree_.NodeCount(); ++node)
        nodeOfLine[tree_.LineOf(static_cast<NodeId>(node))] = static_cast<NodeId>(node);
    // This table is a snapshot, so a finder must be made after the nodes have their final ids and
    // not be kept past the next change.
    return [table = std::move(nodeOfLine)](std::size_t line) { return line < table.size() ? table[line] : NoNode; };
}

void OutlineItemModel::remapPersistentByLine(const QModelIndexList& from, const std::vector<std::size_t>& fromLines,
                                             const std::function<std::size_t(std::size_t)>& lineAfter)
{
    const std::function<NodeId(std::size_t)> nodeOfLine = nodeOfLineFinder(static_cast<std::size_t>(from.size()));
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const std::size_t line = fromLines[static_cast<std::size_t>(i)] == SIZE_MAX
            ? SIZE_MAX
            : lineAfter(fromLines[static_cast<std::size_t>(i)]);
        const NodeId node = line == SIZE_MAX ? NoNode : nodeOfLine(line);
        to << (node == NoNode ? QModelIndex()
                              : createIndex(static_cast<int>(tree_.Row(node)), 0, static_cast<quintptr>(node)));
    }
    // A node that is gone left an invalid index in its slot, so both lists have the same length
    // and pair up by position.
    changePersistentIndexList(from, to);
}

// Until imagesToNodes() runs, the image keys are line numbers held as NodeId, so no image may be
// looked up by node in between.
void OutlineItemModel::imagesToLines()
{
    images_.Renumber([this](NodeId node) { return static_cast<NodeId>(tree_.LineOf(node)); });
}

void OutlineItemModel::imagesToNodes(const std::function<std::size_t(std::size_t)>& lineAfter)
{
    if (images_.Count() == 0)
        return;
    const std::function<NodeId(std::size_t)> nodeOfLine = nodeOfLineFinder(images_.Count());
    images_.Renumber([&](NodeId line) {
        const std::size_t after = lineAfter(line);
        return after == SIZE_MAX ? NoNode : nodeOfLine(after);
    });
}

void OutlineItemModel::Resort()
{
    Q_EMIT layoutAboutToBeChanged();
    // Fetched after the signal, because views may create persistent indexes in response to it, and
    // those must be moved as well.
    const QModelIndexList from = persistentIndexList();
    const std::vector<std::size_t> fromLines = linesOf(from);
    imagesToLines();
    std::exception_ptr failure;
    try {
        // Without a sorter, this step alone gives the final order.
        tree_.RestoreLineOrder();
        if (sorter_)
            sorter_(tree_);
    } catch (...) {
        failure = std::current_exception(); // a compare handler threw: the lines' order stays
    }
    remapPersistentByLine(from, fromLines, [](std::size_t line) { return line; });
    imagesToNodes([](std::size_t line) { return line; });
    if (sortChanged_)
        sortChanged_();
    Q_EMIT layoutChanged();
    // Rethrown only now, so that a failed sort still leaves indexes and images remapped and the
    // layout change closed.
    if (failure)
        std::rethrow_exception(failure);
}

// Refills the tree from the edited lines instead of patching it. Indexes, expanded states and
// images are therefore noted by line before the edit, and lineAfter carries them over to the new
// nodes.
NodeId OutlineItemModel::editSorted(OutlineLines& lines, const std::function<void()>& edit,
                                    const std::function<std::size_t(std::size_t)>& lineAfter, std::size_t newLine)
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList from = persistentIndexList();
    const std::vector<std::size_t> fromLines = linesOf(from);
    const bool allExpanded = tree_.AllExpanded();
    std::vector<std::size_t> expandedLines;
    // A tree that is wholly expanded or wholly collapsed needs no list, and the walk over its
    // nodes is skipped.
    for (std::size_t node = 0; !allExpanded && !tree_.NoneExpanded() && node < tree_.NodeCount(); ++node) {
        if (tree_.Expanded(static_cast<NodeId>(node)))
            expandedLines.push_back(tree_.LineOf(static_cast<NodeId>(node)));
    }
    imagesToLines();
    edit();
    Q_EMIT linesEdited();
    // The whole outline in the lines' order, node i line i, then sorted.
    tree_.Clear();
    KeptLines whole;
    whole.Source = &lines;
    whole.Count = lines.Count();
    tree_.AddLines(std::move(whole));
    if (allExpanded)
        tree_.FullExpand();
    for (const std::size_t line : expandedLines) {
        if (const std::size_t after = lineAfter(line); after != SIZE_MAX)
            tree_.SetExpanded(static_cast<NodeId>(after), true);
    }
    std::exception_ptr failure;
    try {
        sorter_(tree_);
    } catch (...) {
        failure = std::current_exception();
    }
    remapPersistentByLine(from, fromLines, lineAfter);
    imagesToNodes(lineAfter);
    if (sortChanged_)
        sortChanged_();
    Q_EMIT layoutChanged();
    if (failure)
        std::rethrow_exception(failure);
    // Sorting may have given the line another node id, so it is looked up; a deletion passes
    // SIZE_MAX and gets NoNode.
    return newLine == SIZE_MAX ? NoNode : tree_.NodeOfLine(newLine);
}

} // namespace zelm

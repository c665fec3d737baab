// The model's side of the edits: the master line list and the tree change
// together, inside the row signals views follow.

#include "OutlineItemModel.h"

namespace zelm {

void OutlineItemModel::NodeTextChanged(NodeId node)
{
    const std::size_t line = tree_.LineOf(node);
    Q_EMIT lineRenamed(line);
    if (sorter_) { // the node goes to its place by its new text
        Resort();
        node = tree_.NodeOfLine(line);
    }
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::AccessibleTextRole});
}

void OutlineItemModel::remapPersistent(const std::function<NodeId(NodeId)>& map, bool keepRows)
{
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const NodeId node = map(NodeOf(index));
        if (node == NoNode)
            to << QModelIndex();
        else
            to << createIndex(keepRows ? index.row() : static_cast<int>(tree_.Row(node)), 0, static_cast<quintptr>(node));
    }
    changePersistentIndexList(from, to);
    images_.Renumber(map);
}

NodeId OutlineItemModel::InsertNode(OutlineLines& lines, NodeId parent, int row, std::size_t line, std::size_t level,
                                    std::u16string_view text, const std::function<void()>& changed)
{
    const OutlineLine added{level, text};
    if (sorter_) // at its place among its siblings
        return editSorted(
            lines, [&] { lines.InsertLines(line, {&added, 1}); },
            [line](std::size_t old) { return old >= line ? old + 1 : old; }, line);
    beginInsertRows(IndexOf(parent), row, row);
    lines.InsertLines(line, {&added, 1});
    Q_EMIT linesEdited();
    tree_.LinesReplaced(lines, line, 0, 1);
    changed();
    // The nodes after the new one are one further on; Qt moves the rows of
    // the new node's later siblings itself.
    remapPersistent([line](NodeId node) { return node >= line ? node + 1 : node; }, true);
    endInsertRows();
    return static_cast<NodeId>(line);
}

void OutlineItemModel::DeleteNode(OutlineLines& lines, NodeId node, const std::function<void()>& changed)
{
    const std::size_t first = tree_.LineOf(node);
    const std::size_t end = lines.SubtreeEnd(first);
    const std::size_t count = end - first;
    if (sorter_) {
        editSorted(
            lines, [&] { lines.DeleteLines(first, count); },
            [=](std::size_t line) { return line < first ? line : line < end ? SIZE_MAX : line - count; }, SIZE_MAX);
        return;
    }
    const int row = static_cast<int>(tree_.Row(node));
    beginRemoveRows(IndexOf(tree_.Parent(node)), row, row);
    lines.DeleteLines(first, count);
    Q_EMIT linesEdited();
    tree_.LinesReplaced(lines, first, count, 0);
    changed();
    images_.ForgetNodes(static_cast<NodeId>(first), static_cast<NodeId>(end));
    // Qt drops the indexes in the deleted subtree itself.
    remapPersistent([end, count](NodeId id) { return id >= end ? static_cast<NodeId>(id - count) : id; }, true);
    endRemoveRows();
}

NodeId OutlineItemModel::MoveNode(OutlineLines& lines, NodeId node, NodeId newParent, int row, std::size_t to,
                                  const std::function<void()>& changed)
{
    const std::size_t first = tree_.LineOf(node);
    const std::size_t end = lines.SubtreeEnd(first);
    const std::size_t count = end - first;
    const NodeId oldParent = tree_.Parent(node);
    const int oldRow = static_cast<int>(tree_.Row(node));
    if (!sorter_ && oldParent == newParent && (row == oldRow || row == oldRow + 1))
        return node; // where it is
    const long change = static_cast<long>(newParent == NoNode ? 0 : tree_.Level(newParent) + 1)
        - static_cast<long>(tree_.Level(node));
    const std::size_t start = to == end ? first : to <= first ? to : to - count;
    if (sorter_) {
        // The lines move where the move says; the node shows at its place
        // among its new siblings.
        const auto lineAfter = [=](std::size_t line) {
            if (line >= first && line < end)
                return start + (line - first);
            if (to < first && line >= to && line < first)
                return line + count;
            if (to > end && line >= end && line < to)
                return line - count;
            return line;
        };
        return editSorted(lines, [&] { lines.MoveLines(first, count, to, change); }, lineAfter, start);
    }
    const auto map = [=](NodeId id) -> NodeId {
        if (id == NoNode)
            return id;
        if (id >= first && id < end)
            return static_cast<NodeId>(start + (id - first));
        if (to < first && id >= to && id < first)
            return static_cast<NodeId>(id + count);
        if (to > end && id >= end && id < to)
            return static_cast<NodeId>(id - count);
        return id;
    };
    const auto apply = [&] {
        lines.MoveLines(first, count, to, change);
        Q_EMIT linesEdited();
        tree_.LinesMoved(first, count, to);
        changed();
    };
    // Qt finds the moved rows again under the parents as it knew them: that
    // holds while the move leaves both parents' ids as they are. Otherwise
    // the move is told as a change of layout.
    if (map(oldParent) == oldParent && map(newParent) == newParent
        && beginMoveRows(IndexOf(oldParent), oldRow, oldRow, IndexOf(newParent), row)) {
        apply();
        remapPersistent(map, true);
        endMoveRows();
    } else {
        Q_EMIT layoutAboutToBeChanged();
        apply();
        remapPersistent(map, false);
        Q_EMIT layoutChanged();
    }
    return map(node);
}

} // namespace zelm

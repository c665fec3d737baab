// Several selected nodes: MultiSelectStyle's rules for Ctrl and Shift, from
// the keys and from the code's Select() and Subselect(), and the selection
// node by node (SelectionCount, Selections, ClearSelection).

#include "SearchTreeviewPrivate.h"

#include <Zelm/OutlineCore/Exceptions.h>

#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace zelm {

// Turns key presses and Select or Subselect calls into changes of Qt's selection model, which
// holds the selected set itself. Beside it are kept the style flags, an anchor where Shift ranges
// start, and a cached list of the selected nodes in tree order. HandleKey takes the keys and
// Select the calls, and both share selectAlone, toggle and selectRange. For a range, range() lists
// the nodes and SiblingRuns packs them into Qt ranges, which hold siblings only.
QModelIndex MultiSelection::indexOf(NodeId node) const
{
    return node == NoNode ? QModelIndex() : d_.indexOf(node);
}

bool MultiSelection::isSelected(NodeId node) const
{
    const QModelIndex index = indexOf(node);
    return index.isValid() && d_.q->selectionModel()->isSelected(index);
}

// The anchor counts only while it is still selected. Otherwise the current node is the start,
// selected or not, so callers that need a selected node must check again. NoNode means that the
// current index is not in this tree either.
NodeId MultiSelection::rangeStart() const
{
    const NodeId anchor = OutlineItemModel::NodeOf(anchor_);
    if (anchor_.isValid() && isSelected(anchor))
        return anchor;
    return d_.ours(d_.q->currentIndex()) ? OutlineItemModel::NodeOf(d_.q->currentIndex()) : NoNode;
}

// The range start if it is selected, else the first selected node in tree order. NoNode comes back
// only when no node of this tree is selected.
NodeId MultiSelection::primary() const
{
    const NodeId start = rangeStart();
    if (start != NoNode && isSelected(start))
        return start;
    const std::vector<NodeId>& selected = selectedInOrder();
    return selected.empty() ? NoNode : selected.front();
}

// With msSiblingOnly a node may join only under the primary node's parent; an empty selection
// accepts any node.
bool MultiSelection::mayJoin(NodeId node) const
{
    if (!(style_ & TZelmSearchTreeview::msSiblingOnly))
        return true;
    const NodeId first = primary();
    return first == NoNode || d_.nodes().Parent(first) == d_.nodes().Parent(node);
}

// The anchor follows only once node has become current, so after a refused move the next Shift
// range still starts at the old place.
void MultiSelection::selectAlone(NodeId node)
{
    TTreeNode(d_.q, node).Select();
    if (d_.q->currentIndex() == indexOf(node)) // not refused by OnChanging
        anchor_ = indexOf(node);
}

void MultiSelection::toggle(NodeId node, bool makeCurrent)
{
    const QModelIndex index = indexOf(node);
    QItemSelectionModel* model = d_.q->selectionModel();
    if (makeCurrent) {
        // NoUpdate moves the current node without touching the selection, so the test below still
        // sees whether the node was selected before the toggle.
        model->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        if (model->currentIndex() != index)
            return; // OnChanging refused the move: the selection stays too
    }
    // Deselecting needs no mayJoin. A node that may not join stays current but unselected, and the
    // anchor is left alone either way.
    if (model->isSelected(index))
        model->select(index, QItemSelectionModel::Deselect);
    else if (mayJoin(node))
        model->select(index, QItemSelectionModel::Select);
}

void MultiSelection::selectRange(NodeId node)
{
    // Read before the current node moves: without a selected anchor the start is the current node,
    // which after the move would be node itself, and the range would shrink to that one node.
    const NodeId start = rangeStart();
    QItemSelectionModel* model = d_.q->selectionModel();
    // The current node moves first: AutoExpand may open it, and what it
    // shows then counts for a range of shown nodes.
    model->setCurrentIndex(indexOf(node), QItemSelectionModel::NoUpdate);
    if (model->currentIndex() != indexOf(node))
        return; // OnChanging refused the move: the selection stays too
    if (start == NoNode) {
        model->select(indexOf(node), QItemSelectionModel::ClearAndSelect);
        anchor_ = indexOf(node);
        return;
    }
    // Replacing the selection lets a range shrink as well as grow: from node 3, Shift to 7 and
    // then Shift to 5 leaves 3 to 5, since the anchor stays at 3.
    model->select(selectionOf(range(start, node)), QItemSelectionModel::ClearAndSelect);
    anchor_ = indexOf(start);
}

// Shift is tested before Ctrl, so with both held and both styles on a range wins. A modifier whose
// style flag is off falls through to the next case and in the end selects node alone.
void MultiSelection::Select(NodeId node, Qt::KeyboardModifiers modifiers)
{
    if (node == NoNode)
        return;
    if (d_.q->MultiSelect()) {
        if ((modifiers & Qt::ShiftModifier) && (style_ & TZelmSearchTreeview::msShiftSelect))
            return selectRange(node);
        if ((modifiers & Qt::ControlModifier) && (style_ & TZelmSearchTreeview::msControlSelect))
            return toggle(node, true);
    }
    selectAlone(node);
}

void MultiSelection::Subselect(NodeId node, bool validate)
{
    // Tested before NoNode, so a single-selection tree throws whatever node is passed.
    if (!d_.q->MultiSelect())
        throw ETreeViewError(u"Subselect needs MultiSelect: this tree selects one node at a time");
    if (node == NoNode)
        return;
    const QModelIndex index = indexOf(node);
    QItemSelectionModel* model = d_.q->selectionModel();
    // Only the selection changes here; the current node and the anchor stay. Without validate, a
    // node with another parent may join despite msSiblingOnly.
    if (model->isSelected(index))
        model->select(index, QItemSelectionModel::Deselect);
    else if (!validate || mayJoin(node))
        model->select(index, QItemSelectionModel::Select);
}

int MultiSelection::Count() const
{
    // Adds up the heights of the ranges instead of listing their indexes, so the cost grows with
    // the number of ranges, not of nodes.
    qsizetype count = 0;
    for (const QItemSelectionRange& range : d_.q->selectionModel()->selection())
        count += range.height();
    return static_cast<int>(std::min<qsizetype>(count, INT_MAX));
}

// Number 0 is the primary node and the rest follow in tree order. A negative number or one past
// the end gives NoNode.
NodeId MultiSelection::Selection(int index) const
{
    if (index < 0)
        return NoNode;
    const NodeId first = primary();
    if (index == 0 || first == NoNode)
        return index == 0 ? first : NoNode;
    // The others in tree order, the primary one left out.
    const std::vector<NodeId>& selected = selectedInOrder();
    const auto at = std::find(selected.begin(), selected.end(), first);
    // Steps over the primary node's own place. With 2, 5 and 8 selected and 5 primary, at is place
    // 1: index 1 gives place 0, node 2, and index 2 gives place 2, node 8.
    const std::size_t wanted = static_cast<std::size_t>(index - 1) + (at - selected.begin() < index ? 1 : 0);
    return wanted < selected.size() ? selected[wanted] : NoNode;
}

void MultiSelection::Clear(bool keepPrimary)
{
    // clearSelection() leaves the current index where it is, unlike the selection model's clear().
    QItemSelectionModel* model = d_.q->selectionModel();
    const NodeId first = keepPrimary ? primary() : NoNode;
    if (first == NoNode)
        model->clearSelection();
    else
        model->select(indexOf(first), QItemSelectionModel::ClearAndSelect);
}

// True means that the key is used up, even if nothing changed; false leaves it to the caller.
bool MultiSelection::HandleKey(const QKeyEvent* event)
{
    if (!d_.q->MultiSelect())
        return false;
    // The keypad bit is dropped so that arrows on the keypad pass the modifier test below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (!(shift || ctrl) || (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    const QModelIndex current = d_.q->currentIndex();
    if (event->key() == Qt::Key_Space) {
        if (!ctrl || shift || !d_.ours(current))
            return false;
        Select(OutlineItemModel::NodeOf(current), Qt::ControlModifier);
        return true;
    }
    // Left and Right may expand or collapse and stay where they are.
    QModelIndex target;
    if (!d_.cursorForKey(event, target))
        return false;
    // At the first or last row the target can be the current node: the key is used up and the
    // selection stays.
    if (!d_.ours(target) || target == current)
        return true;
    const NodeId node = OutlineItemModel::NodeOf(target);
    // Ctrl without a range moves only the current node, so that Ctrl+Space can then toggle it
    // where it lands.
    if (shift && (style_ & TZelmSearchTreeview::msShiftSelect))
        selectRange(node);
    else if (ctrl && (style_ & TZelmSearchTreeview::msControlSelect))
        d_.q->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    else
        selectAlone(node);
    return true;
}

// Both ends are included and may come in either order; the result is in tree order.
std::vector<NodeId> MultiSelection::range(NodeId from, NodeId to) const
{
    const OutlineTree& tree = d_.nodes();
    const bool visibleOnly = style_ & TZelmSearchTreeview::msVisibleOnly;
    std::vector<NodeId> nodes;
    const std::int64_t fromRow = d_.rowOf(indexOf(from));
    const std::int64_t toRow = d_.rowOf(indexOf(to));
    if (visibleOnly && fromRow >= 0 && toRow >= 0) {
        for (std::int64_t row = std::min(fromRow, toRow); row <= std::max(fromRow, toRow); ++row)
            nodes.push_back(OutlineItemModel::NodeOf(d_.indexOnRow(row)));
    } else if (!visibleOnly && tree.IdsInPreOrder()) {
        // Ids rise in tree order here, so the nodes between the ends are the ids between them:
        // from 9 to 6 gives 6, 7, 8, 9.
        for (NodeId node = std::min(from, to); node <= std::max(from, to); ++node)
            nodes.push_back(node);
    } else {
        // Walk the tree in order, knowing at each level whether its nodes
        // are shown: an end inside a collapsed subtree still belongs.
        std::vector<char> shownBelow; // per level: the children there are shown
        // 0 before the first end, 1 between the ends, 2 once both are met. A range of one node
        // jumps from 0 to 2.
        int endsMet = 0;
        tree.VisitBelow(NoNode, [&](NodeId node, std::size_t level) {
            if (endsMet == 2)
                return false;
            // In a pre-order walk the entries above this level belong to the node's ancestors;
            // resizing drops the deeper ones left by an earlier subtree.
            shownBelow.resize(level + 1);
            const bool shown = (level == 0 || shownBelow[level - 1]) && !d_.hiddenNodes.contains(node);
            shownBelow[level] = shown && tree.Expanded(node);
            const bool end = node == from || node == to;
            if (end)
                endsMet += from == to ? 2 : 1;
            // The second end has already raised endsMet to 2, so it needs its own test to be
            // included.
            if ((endsMet == 1 || end) && (!visibleOnly || shown || end))
                nodes.push_back(node);
            return true;
        });
    }
    // The start's parent decides, so an end under another parent drops out itself.
    if (style_ & TZelmSearchTreeview::msSiblingOnly) {
        const NodeId parent = tree.Parent(from);
        std::erase_if(nodes, [&](NodeId node) { return tree.Parent(node) != parent; });
    }
    return nodes;
}

// Rebuilt only when the selection differs from the one it was sorted for. The returned reference
// is to the cache, so a later call may change its contents.
const std::vector<NodeId>& MultiSelection::selectedInOrder() const
{
    const QItemSelection selection = d_.q->selectionModel()->selection();
    if (selection == orderedFor_)
        return ordered_;
    ordered_.clear();
    for (const QItemSelectionRange& range : selection) {
        if (range.model() != d_.model)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            ordered_.push_back(OutlineItemModel::NodeOf(d_.model->index(row, 0, range.parent())));
    }
    const OutlineTree& tree = d_.nodes();
    if (tree.IdsInPreOrder()) {
        std::sort(ordered_.begin(), ordered_.end());
    } else {
        // Ids don't follow tree order here, so each node is numbered by its place in the walk and
        // sorted by that: a walk of 0, 3, 1 gives node 3 place 1 and node 1 place 2.
        std::vector<std::size_t> position(tree.NodeCount());
        std::size_t next = 0;
        tree.ForEachPreOrder([&](NodeId node, std::size_t) { position[node] = next++; });
        std::sort(ordered_.begin(), ordered_.end(), [&](NodeId a, NodeId b) { return position[a] < position[b]; });
    }
    orderedFor_ = selection;
    return ordered_;
}

QItemSelection MultiSelection::selectionOf(const std::vector<NodeId>& nodes) const
{
    SiblingRuns runs;
    for (const NodeId node : nodes)
        runs.Add(indexOf(node));
    return runs.Take();
}

// Expects each index once. Only the latest run of a parent can grow, by one row at either end:
// rows 2, 3, 4, 6 give the runs 2 to 4 and 6 to 6.
void SiblingRuns::Add(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QModelIndex parent = index.parent();
    // Looked up by parent because, in tree order, an expanded node's children come between it and
    // its next sibling; the siblings' run still goes on after them.
    if (const auto found = runOfParent_.constFind(parent); found != runOfParent_.cend()) {
        Run& run = runs_[*found];
        if (index.row() == run.bottom.row() + 1) {
            run.bottom = index;
            return;
        }
        if (index.row() == run.top.row() - 1) {
            run.top = index;
            return;
        }
    }
    // The first of its parent's children here, or apart from the run.
    runOfParent_.insert(parent, runs_.size());
    runs_.push_back({index, index});
}

// Gives the runs in the order they were begun and empties the collector, so it can be filled
// again.
QItemSelection SiblingRuns::Take()
{
    QItemSelection selection;
    selection.reserve(static_cast<qsizetype>(runs_.size()));
    for (const Run& run : runs_)
        selection.append(QItemSelectionRange(run.top, run.bottom));
    runs_.clear();
    runOfParent_.clear();
    return selection;
}

// ---------------------------------------------------------------------------

bool TZelmSearchTreeviewPrivate::cursorForKey(const QKeyEvent* event, QModelIndex& target)
{
    QAbstractItemView::CursorAction action;
    switch (event->key()) {
    case Qt::Key_Up: action = QAbstractItemView::MoveUp; break;
    case Qt::Key_Down: action = QAbstractItemView::MoveDown; break;
    case Qt::Key_PageUp: action = QAbstractItemView::MovePageUp; break;
    case Qt::Key_PageDown: action = QAbstractItemView::MovePageDown; break;
    case Qt::Key_Home: action = QAbstractItemView::MoveHome; break;
    case Qt::Key_End: action = QAbstractItemView::MoveEnd; break;
    case Qt::Key_Left: action = QAbstractItemView::MoveLeft; break;
    case Qt::Key_Right: action = QAbstractItemView::MoveRight; break;
    default: return false;
    }
    // More than a lookup: moveCursor itself expands or collapses for Left and Right, so call it
    // once per key press.
    target = q->moveCursor(action, event->modifiers());
    return true;
}

TZelmSearchTreeview::TMultiSelectStyle TZelmSearchTreeview::MultiSelectStyle() const noexcept
{
    return d->selection.Style();
}

void TZelmSearchTreeview::SetMultiSelectStyle(TMultiSelectStyle style)
{
    d->selection.SetStyle(style);
}

// An invalid node or one of another tree is ignored, and the selection stays.
void TZelmSearchTreeview::Select(const TTreeNode& Node, Qt::KeyboardModifiers ShiftState)
{
    if (Node.IsValid() && Node.TreeView() == this)
        d->selection.Select(OutlineItemModel::NodeOf(Node.Index()), ShiftState);
}

void TZelmSearchTreeview::Subselect(const TTreeNode& Node, bool Validate)
{
    const bool ours = Node.IsValid() && Node.TreeView() == this;
    // A foreign node is passed on as NoNode instead of returning here, so the MultiSelect check
    // still throws.
    d->selection.Subselect(ours ? OutlineItemModel::NodeOf(Node.Index()) : NoNode, Validate);
}

int TZelmSearchTreeview::SelectionCount() const
{
    return d->selection.Count();
}

TTreeNode TZelmSearchTreeview::Selections(int Index) const
{
    const NodeId node = d->selection.Selection(Index);
    return node == NoNode ? TTreeNode() : TTreeNode(const_cast<TZelmSearchTreeview*>(this), node);
}

void TZelmSearchTreeview::ClearSelection(bool KeepPrimary)
{
    d->selection.Clear(KeepPrimary);
}

} // namespace zelm

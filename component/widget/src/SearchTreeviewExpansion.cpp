// TZelmSearchTreeview's tree API: the nodes' expanded state, the shown rows
// that follow it, and what QTreeView's own code changes of it.

#include "SearchTreeviewPrivate.h"

#include "AccessibleSearchTree.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <vector>

namespace zelm {

bool TZelmSearchTreeviewPrivate::userMayExpand() const
{
    return q->itemsExpandable();
}

void TZelmSearchTreeviewPrivate::setNodeExpanded(NodeId node, bool expanded, bool byBase)
{
    const OutlineTree& tree = nodes();
    if (node == NoNode || node >= tree.NodeCount() || model->Expanded(node) == expanded)
        return;
    const bool parent = tree.HasChildren(node);
    // QTreeView's own code has changed its record already: no asking then.
    if (parent && !byBase && !events.AllowExpansion(node, expanded))
        return;
    // The rows change first, laid out from the state before the change.
    if (expanded)
        rows.Expanded(node);
    else
        rows.Collapsed(node);
    model->SetExpanded(node, expanded);
    if (!parent)
        return; // a leaf marked expanded shows its children once it has some
    q->viewport()->update();
    const QModelIndex index = indexOf(node);
    if (QAccessible::isActive() && rowOf(index) >= 0) {
        QAccessible::State changed;
        changed.expanded = true;
        QAccessibleStateChangeEvent event(q, changed);
        event.setChild(AccessibleChildOf(q, index));
        QAccessible::updateAccessibility(&event);
    }
    if (byBase) {
        // Inside QTreeView's own code, which may be laying out rows of its
        // own: the scroll bars follow once it is done.
        queueGeometryUpdate();
        events.ExpansionChanged(node, expanded);
        return;
    }
    baseSync.Follow(node);
    q->updateGeometries();
    if (expanded)
        Q_EMIT q->expanded(index);
    else
        Q_EMIT q->collapsed(index);
    events.ExpansionChanged(node, expanded);
}

void TZelmSearchTreeviewPrivate::onBaseChanged(const QModelIndex& index, bool expanded)
{
    // The view's own changes reach here with the node already in that
    // state, and the sync's are not heard at all: what is left is QTreeView's
    // own code.
    if (!ours(index))
        return;
    const NodeId node = OutlineItemModel::NodeOf(index);
    baseSync.Heard(node, expanded);
    setNodeExpanded(node, expanded, true);
}

bool TZelmSearchTreeviewPrivate::baseLaidOutItsOwnRows() const
{
    // QTreeView's expandAll() and expandToDepth() are not virtual: they build
    // QTreeView's own row list, which this view otherwise never has. Whether
    // that list holds a second row tells; QTreeView's indexBelow() looks in
    // it and at nothing else (its visualRect() would ask the model too).
    const QModelIndex first = indexOnRow(0);
    return first.isValid() && q->QTreeView::indexBelow(first).isValid();
}

void TZelmSearchTreeviewPrivate::adoptBaseLayout()
{
    // What QTreeView's rows show expanded is what it now holds expanded; a
    // node its rows do not show it holds collapsed (both functions start
    // from an empty record).
    QSet<NodeId> expandedByBase;
    for (QModelIndex index = indexOnRow(0); index.isValid(); index = q->QTreeView::indexBelow(index)) {
        if (q->QTreeView::isExpanded(index))
            expandedByBase.insert(OutlineItemModel::NodeOf(index));
    }
    // Drop its rows (its reset() does, with the current node and the
    // selection, which are put back as they were: for the user they never
    // changed).
    const QModelIndex current = q->currentIndex();
    const QItemSelection selection = q->selectionModel()->selection();
    {
        const QSignalBlocker quiet(q->selectionModel());
        const TreeEvents::Scope unasked = events.Unasked();
        q->QTreeView::reset();
        q->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        q->selectionModel()->select(selection, QItemSelectionModel::Select);
    }
    baseSync.Forget();
    setExpandedWhere([&](NodeId node, int) { return expandedByBase.contains(node); }, true);
    baseSync.Refill();
}

void TZelmSearchTreeviewPrivate::setExpandedWhere(const std::function<bool(NodeId, int)>& wanted, bool byBase)
{
    const OutlineTree& tree = nodes();
    std::vector<NodeId> changed;
    tree.ForEachPreOrder([&](NodeId node, std::size_t level) {
        if (tree.HasChildren(node) && model->Expanded(node) != wanted(node, static_cast<int>(level)))
            changed.push_back(node);
    });
    if (!byBase)
        events.FilterExpansions(changed);
    if (changed.empty())
        return;
    // All of them at once, and the rows laid out anew once: expanding one
    // node at a time would move every row below it each time. The model
    // does not change, so the current node and the selection stay.
    for (const NodeId node : changed)
        model->SetExpanded(node, !model->Expanded(node));
    rows.Invalidate();
    for (const NodeId node : changed)
        baseSync.Follow(node);
    q->updateGeometries();
    q->viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(q, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
    // Reported only when someone but this view listens: a bulk change of a
    // large tree would otherwise make an index for every node.
    const bool expandedHeard = q->receivers(SIGNAL(expanded(QModelIndex))) > 1;
    const bool collapsedHeard = q->receivers(SIGNAL(collapsed(QModelIndex))) > 1;
    for (const NodeId node : changed) {
        const bool expanded = model->Expanded(node);
        if (expanded && expandedHeard)
            Q_EMIT q->expanded(indexOf(node));
        else if (!expanded && collapsedHeard)
            Q_EMIT q->collapsed(indexOf(node));
    }
    events.ExpansionsChanged(changed);
}

bool TZelmSearchTreeview::isExpanded(const QModelIndex& index) const
{
    return d->ours(index) && d->model->Expanded(OutlineItemModel::NodeOf(index));
}

void TZelmSearchTreeview::setExpanded(const QModelIndex& index, bool expand)
{
    if (d->ours(index) && d->nodes().HasChildren(OutlineItemModel::NodeOf(index)))
        d->setNodeExpanded(OutlineItemModel::NodeOf(index), expand);
}

void TZelmSearchTreeview::expand(const QModelIndex& index)
{
    setExpanded(index, true);
}

void TZelmSearchTreeview::collapse(const QModelIndex& index)
{
    setExpanded(index, false);
}

void TZelmSearchTreeview::expandAll()
{
    d->setExpandedWhere([](NodeId, int) { return true; });
}

void TZelmSearchTreeview::collapseAll()
{
    d->setExpandedWhere([](NodeId, int) { return false; });
}

void TZelmSearchTreeview::expandToDepth(int depth)
{
    // As QTreeView's: the nodes down to depth expanded, every other collapsed.
    d->setExpandedWhere([depth](NodeId, int level) { return level <= depth; });
}

void TZelmSearchTreeview::expandRecursively(const QModelIndex& index, int depth)
{
    const NodeId root = OutlineItemModel::NodeOf(index);
    if (!d->ours(index) || depth < -1)
        return;
    const OutlineTree& tree = d->nodes();
    const int rootLevel = static_cast<int>(tree.Level(root));
    // The node and its descendants down to depth levels below it (all of
    // them for -1); every other node keeps its state.
    std::vector<NodeId> below{root};
    tree.VisitBelow(root, [&](NodeId node, std::size_t level) {
        const bool within = depth == -1 || static_cast<int>(level) - rootLevel <= depth;
        if (within)
            below.push_back(node);
        return within;
    });
    const QSet<NodeId> expandHere(below.begin(), below.end());
    d->setExpandedWhere([&](NodeId node, int) { return expandHere.contains(node) || d->model->Expanded(node); });
}

} // namespace zelm

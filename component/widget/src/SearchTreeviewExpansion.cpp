// TZelmSearchTreeview's tree API: the nodes' expanded state, and QTreeView's
// own expanded set kept in step with it.

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include "AccessibleSearchTree.h"
#include "ExpansionMirrorModel.h"
#include "OutlineItemModel.h"

#include <QAccessible>
#include <QSignalBlocker>

#include <functional>
#include <vector>

namespace zelm {

namespace {

/// Visits every node of the tree, each before its children.
template <typename Visit>
void forEachNode(const zelm::OutlineTree& tree, Visit&& visit)
{
    std::vector<zelm::NodeId> pending;
    for (std::size_t i = tree.ChildCount(zelm::NoNode); i-- > 0;)
        pending.push_back(tree.Child(zelm::NoNode, i));
    while (!pending.empty()) {
        const zelm::NodeId node = pending.back();
        pending.pop_back();
        visit(node);
        for (std::size_t i = tree.ChildCount(node); i-- > 0;)
            pending.push_back(tree.Child(node, i));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The tree API and QTreeView's own expanded set.

void TZelmSearchTreeview::mirrorExpanded(const QModelIndex& index)
{
    if (mirroring_)
        return;
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    const auto found = mirrored_.constFind(node);
    if (found != mirrored_.constEnd() && found->isValid())
        return;
    // QTreeView's expand() stores the index in its set; it reports nothing
    // here, the node being expanded already.
    mirroring_ = true;
    const QSignalBlocker quiet(this);
    QTreeView::expand(index);
    mirrored_.insert(node, QPersistentModelIndex(index));
    mirroring_ = false;
}

void TZelmSearchTreeview::emitExpansion(const QModelIndex& index, bool expanded)
{
    emittingOwn_ = true;
    if (expanded)
        emit this->expanded(index);
    else
        emit collapsed(index);
    emittingOwn_ = false;
}

void TZelmSearchTreeview::queueEnsureMirrors()
{
    if (mirrorsQueued_)
        return;
    mirrorsQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        mirrorsQueued_ = false;
        ensureMirrors();
    }, Qt::QueuedConnection);
}

void TZelmSearchTreeview::ensureMirrors()
{
    int kept = 0;
    for (auto it = mirrored_.constBegin(); it != mirrored_.constEnd(); ++it)
        kept += it->isValid() && model_->Expanded(it.key()) ? 1 : 0;
    const zelm::OutlineTree& tree = model_->Tree();
    const int rows = model_->rowCount();
    for (int row = 0; kept < 2 && row < rows; ++row) {
        const QModelIndex index = model_->index(row, 0);
        const zelm::NodeId node = OutlineItemModel::NodeOf(index);
        if (tree.HasChildren(node) && model_->Expanded(node) && !mirrored_.contains(node)) {
            mirrorExpanded(index);
            ++kept;
        }
    }
}

void TZelmSearchTreeview::onModelExpansion(zelm::NodeId node, bool expanded)
{
    const QModelIndex index = model_->IndexOf(node);
    if (!expanded && mirrored_.contains(node)) {
        mirroring_ = true;
        const QSignalBlocker quiet(this);
        QTreeView::collapse(index);
        mirrored_.remove(node);
        mirroring_ = false;
        queueEnsureMirrors();
    }
    updateGeometries();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.expanded = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(AccessibleChildOf(index));
        QAccessible::updateAccessibility(&event);
    }
    if (!applyingBase_)
        emitExpansion(index, expanded);
}

bool TZelmSearchTreeview::baseLaidOutItsOwnRows() const
{
    // QTreeView's expandAll() and expandToDepth() are not virtual: they build
    // QTreeView's own row list, which this view otherwise never has. Its
    // visualRect() tells whether that list holds a row.
    if (model_->rowCount() == 0)
        return false;
    return QTreeView::visualRect(model_->index(0, 0)).isValid();
}

bool TZelmSearchTreeview::baseSetLost(zelm::NodeId besides) const
{
    // QTreeView's collapseAll() empties its set before it reports each
    // index: a mirrored node still expanded that the set no longer holds.
    for (auto it = mirrored_.constBegin(); it != mirrored_.constEnd(); ++it) {
        if (it.key() == besides || !it->isValid() || !model_->Expanded(it.key()))
            continue;
        auto* self = const_cast<TZelmSearchTreeview*>(this);
        self->mirroring_ = true;
        const bool stored = QTreeView::isExpanded(*it);
        self->mirroring_ = false;
        return !stored;
    }
    return false;
}

void TZelmSearchTreeview::onBaseExpanded(const QModelIndex& index)
{
    if (mirroring_ || emittingOwn_)
        return;
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (baseLaidOutItsOwnRows()) { // inside QTreeView's expandAll() or expandToDepth()
        pendingBaseBulk_ = true;
        reportedByBase_.insert(node);
        return;
    }
    mirrored_.insert(node, QPersistentModelIndex(index));
    if (!model_->Expanded(node)) {
        applyingBase_ = true;
        model_->SetExpanded(node, true);
        applyingBase_ = false;
    }
}

void TZelmSearchTreeview::onBaseCollapsed(const QModelIndex& index)
{
    if (mirroring_ || emittingOwn_)
        return;
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (baseLaidOutItsOwnRows()) {
        pendingBaseBulk_ = true;
        return;
    }
    if (pendingCollapseAll_ || baseSetLost(node)) { // inside QTreeView's collapseAll()
        pendingCollapseAll_ = true;
        reportedByBase_.insert(node);
        return;
    }
    mirrored_.remove(node);
    queueEnsureMirrors();
    if (model_->Expanded(node)) {
        applyingBase_ = true;
        model_->SetExpanded(node, false);
        applyingBase_ = false;
    }
}

void TZelmSearchTreeview::adoptBaseBulkChange()
{
    // Drop QTreeView's row list and set (its reset() does, along with the
    // current index and the selection, which are put back), then expand
    // every node, which is what QTreeView's expandAll() means.
    pendingBaseBulk_ = false;
    const zelm::NodeId current = OutlineItemModel::NodeOf(currentIndex());
    std::vector<zelm::NodeId> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        selected.push_back(OutlineItemModel::NodeOf(index));
    QTreeView::reset();
    mirrored_.clear();
    if (current != zelm::NoNode)
        selectionModel()->setCurrentIndex(model_->IndexOf(current), QItemSelectionModel::NoUpdate);
    for (const zelm::NodeId node : selected)
        selectionModel()->select(model_->IndexOf(node), QItemSelectionModel::Select);
    expandAll();
}

void TZelmSearchTreeview::setExpandedWhere(const std::function<bool(zelm::NodeId, int)>& wanted)
{
    const zelm::OutlineTree& tree = model_->Tree();
    std::vector<zelm::NodeId> changed;
    forEachNode(tree, [&](zelm::NodeId node) {
        if (tree.HasChildren(node) && model_->Expanded(node) != wanted(node, static_cast<int>(tree.Level(node))))
            changed.push_back(node);
    });
    if (changed.empty()) {
        reportedByBase_.clear();
        return;
    }
    const zelm::NodeId current = OutlineItemModel::NodeOf(currentIndex());
    std::vector<zelm::NodeId> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        selected.push_back(OutlineItemModel::NodeOf(index));
    // One model reset for all of them: expanding one node at a time would
    // move every row below it each time.
    model_->BeginUpdate();
    for (const zelm::NodeId node : changed)
        model_->SetExpanded(node, !model_->Expanded(node));
    model_->EndUpdate();
    auto shown = [this](zelm::NodeId node) {
        const zelm::OutlineTree& nodes = model_->Tree();
        for (zelm::NodeId up = nodes.Parent(node); up != zelm::NoNode; up = nodes.Parent(up))
            if (!model_->Expanded(up))
                return false;
        return true;
    };
    if (current != zelm::NoNode && shown(current))
        selectionModel()->setCurrentIndex(model_->IndexOf(current), QItemSelectionModel::NoUpdate);
    for (const zelm::NodeId node : selected)
        if (shown(node))
            selectionModel()->select(model_->IndexOf(node), QItemSelectionModel::Select);
    if (current != zelm::NoNode && shown(current))
        scrollTo(model_->IndexOf(current));
    ensureMirrors();
    const QSet<zelm::NodeId> reported = std::exchange(reportedByBase_, {});
    for (const zelm::NodeId node : changed) {
        const QModelIndex index = model_->IndexOf(node);
        if (index.isValid() && !reported.contains(node))
            emitExpansion(index, model_->Expanded(node));
    }
}

void TZelmSearchTreeview::expandAll()
{
    setExpandedWhere([](zelm::NodeId, int) { return true; });
}

void TZelmSearchTreeview::collapseAll()
{
    setExpandedWhere([](zelm::NodeId, int) { return false; });
}

void TZelmSearchTreeview::expandToDepth(int depth)
{
    setExpandedWhere([depth](zelm::NodeId, int level) { return level <= depth; });
}

void TZelmSearchTreeview::expandRecursively(const QModelIndex& index, int depth)
{
    const zelm::NodeId root = OutlineItemModel::NodeOf(index);
    if (root == zelm::NoNode || depth < -1)
        return;
    const zelm::OutlineTree& tree = model_->Tree();
    const int rootLevel = static_cast<int>(tree.Level(root));
    // The node and its descendants down to depth levels below it (all of
    // them for -1); every other node keeps its state.
    setExpandedWhere([&](zelm::NodeId node, int level) {
        const bool below = level - rootLevel <= depth || depth == -1;
        bool inside = node == root;
        for (zelm::NodeId up = tree.Parent(node); !inside && up != zelm::NoNode; up = tree.Parent(up))
            inside = up == root;
        return inside && below ? true : model_->Expanded(node);
    });
}

} // namespace zelm

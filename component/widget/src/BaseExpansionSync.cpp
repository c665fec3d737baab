/*
 * Brings QTreeView's record in line with the node states; Refill and Follow compare with held_
 * first, so a node already in step costs no write.
 */
#include "BaseExpansionSync.h"

#include "OutlineItemModel.h"

#include <QSignalBlocker>
#include <QTreeView>

namespace zelm {

void BaseExpansionSync::write(NodeId node, bool expanded)
{
    const QModelIndex index = model_.IndexOf(node);
    if (!index.isValid())
        return;
    const QSignalBlocker quiet(&view_);
    // With no row layout of QTreeView's own, these only add the index to its
    // record or take it out.
    if (expanded)
        view_.QTreeView::expand(index);
    else
        view_.QTreeView::collapse(index);
    // The blocked signals report nothing of this write, so held_ is updated here.
    if (expanded)
        held_.insert(node);
    else
        held_.remove(node);
}

void BaseExpansionSync::Refill()
{
    const OutlineTree& tree = model_.Tree();
    if (tree.NodeCount() > SmallTree)
        return;
    for (NodeId node = 0; node < tree.NodeCount(); ++node) {
        // Nodes still in held_ are skipped, so Forget must come first once QTreeView has emptied
        // its record.
        if (tree.HasChildren(node) && tree.Expanded(node) && !held_.contains(node))
            write(node, true);
    }
}

void BaseExpansionSync::Follow(NodeId node)
{
    const OutlineTree& tree = model_.Tree();
    if (node == NoNode || node >= tree.NodeCount())
        return;
    // A node without children counts as collapsed, whatever its Expanded state says.
    const bool expanded = tree.HasChildren(node) && tree.Expanded(node);
    if (expanded != held_.contains(node))
        write(node, expanded);
}

void BaseExpansionSync::Heard(NodeId node, bool expanded)
{
    if (expanded)
        held_.insert(node);
    else
        held_.remove(node);
}

} // namespace zelm

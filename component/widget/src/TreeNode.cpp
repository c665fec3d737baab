/*
 * Answers questions about a node, and walks the whole tree, through light handles that hold a view
 * and a node id. Each answer is looked up in the view's tree or model at the time of the call, so
 * nothing is cached here. Methods check the handle first and give an empty handle, -1, 0 or false
 * when it names no node. Expanding, collapsing and selecting go through the view, so that its rows
 * and events follow.
 */
#include <Zelm/SearchTreeview/TreeNode.h>
#include <Zelm/SearchTreeview/TreeNodes.h>

#include "QtText.h"
#include "SearchTreeviewPrivate.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <climits>

namespace zelm {

namespace {

const TZelmSearchTreeviewPrivate& viewOf(const TZelmSearchTreeview* tree)
{
    return *TZelmSearchTreeviewPrivate::get(tree);
}

const OutlineTree& nodesOf(const TZelmSearchTreeview* tree)
{
    return viewOf(tree).nodes();
}

} // namespace

bool TTreeNode::IsValid() const noexcept
{
    // The null test must come first, as nodesOf() goes through the pointer. Only the id's range is
    // checked: after an edit or a new sort order, a kept handle can pass and name another node.
    return tree_ != nullptr && id_ != NoNode && id_ < nodesOf(tree_).NodeCount();
}

QModelIndex TTreeNode::Index() const
{
    return IsValid() ? viewOf(tree_).indexOf(id_) : QModelIndex();
}

QString TTreeNode::Text() const
{
    if (!IsValid())
        return {};
    return ToQString(nodesOf(tree_).Text(id_));
}

int TTreeNode::Level() const
{
    return IsValid() ? static_cast<int>(nodesOf(tree_).Level(id_)) : -1;
}

TTreeNode TTreeNode::Parent() const
{
    // A top-level node's parent is NoNode, which makes an invalid handle; loops up the ancestors
    // end on that.
    return IsValid() ? TTreeNode(tree_, nodesOf(tree_).Parent(id_)) : TTreeNode();
}

bool TTreeNode::HasChildren() const
{
    return IsValid() && nodesOf(tree_).HasChildren(id_);
}

int TTreeNode::Count() const
{
    return IsValid() ? static_cast<int>(nodesOf(tree_).ChildCount(id_)) : 0;
}

TTreeNode TTreeNode::Item(int index) const
{
    // Count() is 0 for an invalid handle, so this range check turns that away too.
    if (index < 0 || index >= Count())
        return {};
    return TTreeNode(tree_, nodesOf(tree_).Child(id_, static_cast<std::size_t>(index)));
}

bool TTreeNode::Expanded() const
{
    return IsValid() && viewOf(tree_).model->Expanded(id_);
}

void TTreeNode::Expand() const
{
    if (IsValid())
        TZelmSearchTreeviewPrivate::get(tree_)->setNodeExpanded(id_, true);
}

void TTreeNode::Collapse() const
{
    if (IsValid())
        TZelmSearchTreeviewPrivate::get(tree_)->setNodeExpanded(id_, false);
}

void TTreeNode::Select() const
{
    if (!IsValid())
        return;
    // OnChanging is asked before the ancestors open: a refusal changes nothing.
    TreeEvents& events = TZelmSearchTreeviewPrivate::get(tree_)->events;
    if (!events.AllowChange(Index()))
        return;
    // Held until the method returns, so it spans both the expansions and the change of current
    // node.
    const TreeEvents::Approval approval(events, Index());
    for (TTreeNode ancestor = Parent(); ancestor.IsValid(); ancestor = ancestor.Parent())
        ancestor.Expand();
    tree_->selectionModel()->setCurrentIndex(Index(), QItemSelectionModel::ClearAndSelect);
}

bool TTreeNode::Selected() const
{
    const QModelIndex index = Index();
    return index.isValid() && tree_->selectionModel()->isSelected(index);
}

// ---------------------------------------------------------------------------

int TTreeNodes::Count() const
{
    if (!tree_)
        return 0;
    return static_cast<int>(std::min<std::size_t>(nodesOf(tree_).NodeCount(), INT_MAX));
}

TTreeNode TTreeNodes::Item(int index) const
{
    if (!tree_ || index < 0 || index >= Count())
        return {};
    const OutlineTree& nodes = nodesOf(tree_);
    if (nodes.IdsInPreOrder())
        return TTreeNode(tree_, static_cast<NodeId>(index));
    NodeId found = NoNode;
    int position = 0;
    nodes.VisitBelow(NoNode, [&](NodeId node, std::size_t) {
        // Returning false only keeps the walk out of a node's children; later siblings are still
        // visited. With A, its child B, then A's sibling C, index 1 finds B, and C then counts as
        // 2 without replacing it.
        if (position++ == index)
            found = node;
        return found == NoNode;
    });
    return TTreeNode(tree_, found);
}

TTreeNode TTreeNodes::GetFirstNode() const
{
    return TopLevelItem(0);
}

int TTreeNodes::TopLevelCount() const
{
    if (!tree_)
        return 0;
    return static_cast<int>(std::min<std::size_t>(nodesOf(tree_).ChildCount(NoNode), INT_MAX));
}

TTreeNode TTreeNodes::TopLevelItem(int index) const
{
    if (!tree_ || index < 0 || index >= TopLevelCount())
        return {};
    return TTreeNode(tree_, nodesOf(tree_).Child(NoNode, static_cast<std::size_t>(index)));
}

} // namespace zelm

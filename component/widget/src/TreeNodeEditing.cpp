// The node handles' edits: a text set from code, and the structure edits
// of TTreeNode and TTreeNodes, each applied to the master line list and the
// model together.

#include <Zelm/SearchTreeview/TreeNode.h>
#include <Zelm/SearchTreeview/TreeNodes.h>

#include "SearchTreeviewPrivate.h"

#include <Zelm/OutlineCore/Exceptions.h>

namespace zelm {

namespace {

TZelmSearchTreeviewPrivate& viewOf(TZelmSearchTreeview* tree)
{
    return *TZelmSearchTreeviewPrivate::get(tree);
}

/// Where a new or moved node goes: its parent, its row there (counted
/// before the edit), the line it is to begin before, and its level.
struct Place {
    NodeId parent = NoNode;
    int row = 0;
    std::size_t line = 0;
    std::size_t level = 0;
};

/// As parent's first or last child (NoNode: top level).
Place childPlace(const TZelmSearchTreeviewPrivate& d, NodeId parent, bool first)
{
    const OutlineTree& tree = d.nodes();
    const OutlineLines& lines = *d.FSourceLines;
    if (parent == NoNode)
        return first ? Place{} : Place{NoNode, static_cast<int>(tree.ChildCount(NoNode)), lines.Count(), 0};
    const std::size_t line = tree.LineOf(parent);
    const std::size_t level = tree.Level(parent) + 1;
    if (first)
        return {parent, 0, line + 1, level};
    return {parent, static_cast<int>(tree.ChildCount(parent)), lines.SubtreeEnd(line), level};
}

/// Right before sibling (NoNode: the last top-level node).
Place placeBefore(const TZelmSearchTreeviewPrivate& d, NodeId sibling)
{
    if (sibling == NoNode)
        return childPlace(d, NoNode, false);
    const OutlineTree& tree = d.nodes();
    return {tree.Parent(sibling), static_cast<int>(tree.Row(sibling)), tree.LineOf(sibling), tree.Level(sibling)};
}

NodeId idOf(const TTreeNode& node, const TZelmSearchTreeview* tree)
{
    return node.IsValid() && node.TreeView() == tree ? OutlineItemModel::NodeOf(node.Index()) : NoNode;
}

NodeId parentOf(const TZelmSearchTreeviewPrivate& d, NodeId node)
{
    return node == NoNode ? NoNode : d.nodes().Parent(node);
}

TTreeNode insertAt(TZelmSearchTreeview* tree, const std::function<Place(TZelmSearchTreeviewPrivate&)>& where,
                   const QString& S)
{
    TZelmSearchTreeviewPrivate& d = viewOf(tree);
    d.requireEditable(true);
    d.finishEditing(false);
    const Place place = where(d);
    const std::u16string text = S.toStdU16String();
    const NodeId node = d.model->InsertNode(*d.FSourceLines, place.parent, place.row, place.line, place.level, text,
                                            [&d] { d.nodesChanged(); });
    d.events.Added(node);
    return TTreeNode(tree, node);
}

} // namespace

int TTreeNode::SourceLine() const
{
    return IsValid() ? static_cast<int>(viewOf(tree_).nodes().LineOf(id_)) : -1;
}

void TTreeNode::SetText(const QString& S) const
{
    if (IsValid())
        viewOf(tree_).setNodeText(id_, S);
}

bool TTreeNode::EditText() const
{
    return IsValid() && viewOf(tree_).startEditing(Index());
}

void TTreeNode::Delete() const
{
    if (!IsValid())
        return;
    TZelmSearchTreeviewPrivate& d = viewOf(tree_);
    d.requireEditable(true);
    d.finishEditing(false);
    d.events.Deleting(id_);
    // The current node moves off the deleted rows as the view moves it.
    const TreeEvents::Scope moving = d.events.Unasked();
    d.model->DeleteNode(*d.FSourceLines, id_, [&d] { d.nodesChanged(); });
}

TTreeNode TTreeNode::MoveTo(const TTreeNode& Destination, TNodeAttachMode Mode) const
{
    if (!IsValid())
        return {};
    TZelmSearchTreeviewPrivate& d = viewOf(tree_);
    d.requireEditable(true);
    const NodeId destination = idOf(Destination, tree_);
    Place place;
    switch (Mode) {
    case naAdd: place = childPlace(d, parentOf(d, destination), false); break;
    case naAddFirst: place = childPlace(d, parentOf(d, destination), true); break;
    case naAddChild: place = childPlace(d, destination, false); break;
    case naAddChildFirst: place = childPlace(d, destination, true); break;
    case naInsert: place = placeBefore(d, destination); break;
    }
    // The subtree's nodes follow the node, as many as its lines.
    const std::size_t line = d.nodes().LineOf(id_);
    const std::size_t end = id_ + (d.FSourceLines->SubtreeEnd(line) - line);
    if (place.parent != NoNode && place.parent >= id_ && place.parent < end)
        throw EEditError(u"A node cannot be moved into its own subtree");
    // Under a sort the order among siblings is the sort's.
    if (d.sorting() && place.parent == d.nodes().Parent(id_))
        throw EEditError(u"Nodes cannot be moved up or down while the tree is sorted");
    d.finishEditing(false);
    return TTreeNode(tree_, d.model->MoveNode(*d.FSourceLines, id_, place.parent, place.row, place.line,
                                              [&d] { d.nodesChanged(); }));
}

TTreeNode TTreeNodes::AddChild(const TTreeNode& Parent, const QString& S) const
{
    const NodeId parent = idOf(Parent, tree_);
    return insertAt(tree_, [&](TZelmSearchTreeviewPrivate& d) { return childPlace(d, parent, false); }, S);
}

TTreeNode TTreeNodes::AddChildFirst(const TTreeNode& Parent, const QString& S) const
{
    const NodeId parent = idOf(Parent, tree_);
    return insertAt(tree_, [&](TZelmSearchTreeviewPrivate& d) { return childPlace(d, parent, true); }, S);
}

TTreeNode TTreeNodes::Add(const TTreeNode& Sibling, const QString& S) const
{
    const NodeId sibling = idOf(Sibling, tree_);
    return insertAt(tree_, [&](TZelmSearchTreeviewPrivate& d) { return childPlace(d, parentOf(d, sibling), false); }, S);
}

TTreeNode TTreeNodes::AddFirst(const TTreeNode& Sibling, const QString& S) const
{
    const NodeId sibling = idOf(Sibling, tree_);
    return insertAt(tree_, [&](TZelmSearchTreeviewPrivate& d) { return childPlace(d, parentOf(d, sibling), true); }, S);
}

TTreeNode TTreeNodes::Insert(const TTreeNode& Sibling, const QString& S) const
{
    const NodeId sibling = idOf(Sibling, tree_);
    return insertAt(tree_, [&](TZelmSearchTreeviewPrivate& d) { return placeBefore(d, sibling); }, S);
}

} // namespace zelm

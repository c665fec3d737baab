// A node's image indexes, kept by the tree's model (NodeImages).

#include <Zelm/SearchTreeview/TreeNode.h>

#include "SearchTreeviewPrivate.h"

namespace zelm {

namespace {

using Indexes = NodeImages::Indexes;

int indexOf(TZelmSearchTreeview* tree, NodeId node, int Indexes::*field)
{
    return TZelmSearchTreeviewPrivate::get(tree)->model->Images().Of(node).*field;
}

/// Changes one of a node's indexes and tells the tree; image: whether it is
/// the one the model gives as the node's decoration.
void setIndex(TZelmSearchTreeview* tree, NodeId node, int Indexes::*field, int value, bool image)
{
    TZelmSearchTreeviewPrivate* d = TZelmSearchTreeviewPrivate::get(tree);
    Indexes indexes = d->model->Images().Of(node);
    indexes.*field = value;
    if (d->model->Images().Set(node, indexes))
        d->nodeImageChanged(node, image);
}

} // namespace

int TTreeNode::ImageIndex() const
{
    return IsValid() ? indexOf(tree_, id_, &Indexes::Image) : -1;
}

void TTreeNode::SetImageIndex(int index) const
{
    if (IsValid())
        setIndex(tree_, id_, &Indexes::Image, index, true);
}

int TTreeNode::SelectedIndex() const
{
    return IsValid() ? indexOf(tree_, id_, &Indexes::Selected) : -1;
}

void TTreeNode::SetSelectedIndex(int index) const
{
    if (IsValid())
        setIndex(tree_, id_, &Indexes::Selected, index, false);
}

int TTreeNode::StateIndex() const
{
    return IsValid() ? indexOf(tree_, id_, &Indexes::State) : -1;
}

void TTreeNode::SetStateIndex(int index) const
{
    if (IsValid())
        setIndex(tree_, id_, &Indexes::State, index, false);
}

} // namespace zelm

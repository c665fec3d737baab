/*
 * Forwards each call on a node handle to the tree view, its item model or its selection model,
 * making the model index anew from the id instead of storing it. An invalid handle gives an empty
 * index or text, level -1 or false, and actions on it do nothing.
 */
#include "TreeNode.h"

#include "OutlineItemModel.h"
#include "zelmSearchTreeview.h"

#include <QItemSelectionModel>

QModelIndex TTreeNode::Index() const
{
    return IsValid() ? tree_->Items()->IndexOf(id_) : QModelIndex();
}

QString TTreeNode::Text() const
{
    // An invalid index yields an empty QVariant, so no validity check is needed here.
    return Index().data(Qt::DisplayRole).toString();
}

int TTreeNode::Level() const
{
    return IsValid() ? static_cast<int>(tree_->Items()->Tree().Level(id_)) : -1;
}

TTreeNode TTreeNode::Parent() const
{
    return IsValid() ? TTreeNode(tree_, tree_->Items()->Tree().Parent(id_)) : TTreeNode();
}

bool TTreeNode::HasChildren() const
{
    return IsValid() && tree_->Items()->Tree().HasChildren(id_);
}

bool TTreeNode::Expanded() const
{
    return IsValid() && tree_->isExpanded(Index());
}

void TTreeNode::Expand() const
{
    if (IsValid())
        tree_->expand(Index());
}

void TTreeNode::Collapse() const
{
    if (IsValid())
        tree_->collapse(Index());
}

void TTreeNode::Select() const
{
    if (IsValid())
        tree_->selectionModel()->setCurrentIndex(Index(), QItemSelectionModel::ClearAndSelect);
}

bool TTreeNode::Selected() const
{
    return IsValid() && tree_->selectionModel()->isSelected(Index());
}

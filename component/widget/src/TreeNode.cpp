#include <Zelm/SearchTreeview/TreeNode.h>

#include "OutlineItemModel.h"
#include "QtText.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QItemSelectionModel>

namespace zelm {

namespace {

const zelm::OutlineTree& nodesOf(const TZelmSearchTreeview* tree)
{
    return tree->Items()->Tree();
}

} // namespace

QModelIndex TTreeNode::Index() const
{
    return IsValid() ? tree_->Items()->IndexOf(id_) : QModelIndex();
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
    if (index < 0 || index >= Count())
        return {};
    return TTreeNode(tree_, nodesOf(tree_).Child(id_, static_cast<std::size_t>(index)));
}

bool TTreeNode::Expanded() const
{
    return IsValid() && tree_->Items()->Expanded(id_);
}

void TTreeNode::Expand() const
{
    if (IsValid())
        tree_->Items()->SetExpanded(id_, true);
}

void TTreeNode::Collapse() const
{
    if (IsValid())
        tree_->Items()->SetExpanded(id_, false);
}

void TTreeNode::Select() const
{
    if (!IsValid())
        return;
    for (TTreeNode ancestor = Parent(); ancestor.IsValid(); ancestor = ancestor.Parent())
        ancestor.Expand();
    tree_->selectionModel()->setCurrentIndex(Index(), QItemSelectionModel::ClearAndSelect);
}

bool TTreeNode::Selected() const
{
    const QModelIndex index = Index();
    return index.isValid() && tree_->selectionModel()->isSelected(index);
}

} // namespace zelm

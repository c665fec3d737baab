#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/TreeBuilder.h>

#include <QModelIndex>
#include <QString>

namespace zelm {

class TZelmSearchTreeview;

/// A handle to one node of a TZelmSearchTreeview: the tree and the node's id.
/// It is a value, cheap to copy, and names that node until the tree is next
/// rebuilt (a load or a change of the search text); a handle from before
/// names whatever node has its id then, or none.
class ZELM_SEARCHTREEVIEW_EXPORT TTreeNode {
public:
    TTreeNode() = default;
    TTreeNode(TZelmSearchTreeview* tree, NodeId id) : tree_(tree), id_(id) {}

    /// Whether this handle names a node of its tree.
    bool IsValid() const noexcept;
    /// The tree the node belongs to.
    TZelmSearchTreeview* TreeView() const noexcept { return tree_; }
    /// The node's index in the tree's model.
    QModelIndex Index() const;

    /// The item text.
    QString Text() const;
    /// The number of ancestors: 0 for a top-level node.
    int Level() const;
    /// The parent, or an invalid handle for a top-level node.
    TTreeNode Parent() const;
    /// Whether the node has at least one child in the shown tree.
    bool HasChildren() const;
    /// The number of children, and one of them by position (an invalid
    /// handle for a position out of range).
    int Count() const;
    TTreeNode Item(int index) const;
    /// Whether the node's children are shown.
    bool Expanded() const;
    /// Shows the node's children; each keeps its own expanded state.
    void Expand() const;
    /// Hides the node's children; each keeps its own expanded state.
    void Collapse() const;
    /// Makes this the selected node through the view's ordinary selection,
    /// expanding its ancestors first when it is hidden.
    void Select() const;
    /// Whether the node is selected.
    bool Selected() const;

    bool operator==(const TTreeNode&) const = default;

private:
    TZelmSearchTreeview* tree_ = nullptr;
    NodeId id_ = NoNode;
};

} // namespace zelm

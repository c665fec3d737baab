#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/SearchTreeview/TreeNode.h>

namespace zelm {

class TZelmSearchTreeview;

/// The node collection of a TZelmSearchTreeview: a light handle, cheap to
/// copy, that reads the tree's current nodes (it holds none itself).
class ZELM_SEARCHTREEVIEW_EXPORT TTreeNodes {
public:
    TTreeNodes() = default;
    explicit TTreeNodes(TZelmSearchTreeview* tree) : tree_(tree) {}

    /// The tree, or null.
    TZelmSearchTreeview* Owner() const noexcept { return tree_; }
    /// The number of nodes in the shown tree, hidden ones included.
    int Count() const;
    /// The node at a position in pre-order (0 the first top-level node), or
    /// an invalid handle for a position out of range.
    TTreeNode Item(int index) const;
    /// The first top-level node, or an invalid handle for an empty tree.
    TTreeNode GetFirstNode() const;
    /// The top-level nodes: how many, and one by position (an invalid handle
    /// for a position out of range).
    int TopLevelCount() const;
    TTreeNode TopLevelItem(int index) const;

    // Structure edits (TreeNodeEditing.cpp): each adds one node with text S
    // (after MakeItemText's rule) to the master line list and the tree and
    // returns it. They throw EEditError in search mode and while the tree is
    // partial after a level error; other handles are invalidated.

    /// As Parent's last child (an invalid Parent: the last top-level node).
    TTreeNode AddChild(const TTreeNode& Parent, const QString& S) const;
    /// As Parent's first child (an invalid Parent: the first top-level node).
    TTreeNode AddChildFirst(const TTreeNode& Parent, const QString& S) const;
    /// As Sibling's last sibling (an invalid Sibling: the last top-level node).
    TTreeNode Add(const TTreeNode& Sibling, const QString& S) const;
    /// As Sibling's first sibling (an invalid Sibling: the first top-level node).
    TTreeNode AddFirst(const TTreeNode& Sibling, const QString& S) const;
    /// Right before Sibling (an invalid Sibling: the last top-level node).
    TTreeNode Insert(const TTreeNode& Sibling, const QString& S) const;

    bool operator==(const TTreeNodes&) const = default;

private:
    TZelmSearchTreeview* tree_ = nullptr;
};

} // namespace zelm

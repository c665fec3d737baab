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

    bool operator==(const TTreeNodes&) const = default;

private:
    TZelmSearchTreeview* tree_ = nullptr;
};

} // namespace zelm

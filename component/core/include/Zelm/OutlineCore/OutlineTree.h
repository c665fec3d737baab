#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/TreeBuilder.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelm {

/// An ordered tree of item texts kept in flat arrays: 32 bytes a node, plus 8
/// for the child index that gives any child in constant time, built the first
/// time a child is asked for.
///
/// It is the tree without a screen (tests, tools) and the storage behind the
/// widget's item model. Expansion is tracked here only for screen-less use; on
/// screen the view owns it.
class ZELM_OUTLINECORE_EXPORT OutlineTree : public TreeBuilder {
public:
    // TreeBuilder
    void Clear() override;
    void BeginUpdate() override { ++updateCount_; }
    void EndUpdate() override { --updateCount_; }
    NodeId AddChild(NodeId parent, std::u16string_view text) override;
    std::size_t Level(NodeId node) const override { return nodes_[node].level; }
    NodeId Parent(NodeId node) const override { return nodes_[node].parent; }
    void FullExpand() override;
    void Invalidate() override {}

    /// Number of nodes in the whole tree.
    std::size_t NodeCount() const noexcept { return nodes_.size(); }
    /// Number of children of node, or of top-level nodes for NoNode.
    std::size_t ChildCount(NodeId node) const noexcept
    {
        return node == NoNode ? topLevel_.size() : nodes_[node].childCount;
    }
    /// Whether the node has at least one child.
    bool HasChildren(NodeId node) const noexcept { return ChildCount(node) != 0; }
    /// The row-th child of node (or top-level node for NoNode).
    NodeId Child(NodeId node, std::size_t row) const;
    /// The node's position among its parent's children.
    std::size_t Row(NodeId node) const noexcept { return nodes_[node].row; }
    /// The node's item text.
    std::u16string_view Text(NodeId node) const noexcept { return nodes_[node].text; }

    /// Whether the node is expanded (screen-less use only).
    bool Expanded(NodeId node) const noexcept { return node < expanded_.size() && expanded_[node]; }
    /// Expands or collapses one node, not its descendants (screen-less use only).
    void SetExpanded(NodeId node, bool expanded);

    /// Whether FullExpand ran and nothing was collapsed or added since.
    bool AllExpanded() const noexcept { return allExpanded_; }
    /// Whether node ids follow pre-order, as they do when every node was
    /// added below the last node or one of its ancestors (the rebuild's way):
    /// then the nodes in id order are the nodes in pre-order.
    bool IdsInPreOrder() const noexcept { return idsInPreOrder_; }

    /// Current update count (balanced BeginUpdate/EndUpdate leave it at 0).
    int UpdateCount() const noexcept { return updateCount_; }

    /// Visits every node in pre-order: each node, then its children's subtrees
    /// in order. visit(node, level) is called once per node.
    template <typename Visit>
    void ForEachPreOrder(Visit&& visit) const
    {
        VisitBelow(NoNode, [&](NodeId node, std::size_t level) {
            visit(node, level);
            return true;
        });
    }

    /// Visits the descendants of root (NoNode: the whole tree) in pre-order;
    /// visit(node, level) returns whether to go on below that node.
    template <typename Visit>
    void VisitBelow(NodeId root, Visit&& visit) const;

    /// Bytes held on the heap by the node arrays.
    std::size_t MemoryUsage() const noexcept;

private:
    struct Node {
        std::u16string_view text;
        NodeId parent;
        std::uint32_t row;
        std::uint32_t level;
        std::uint32_t childCount;
    };

    void buildChildIndex() const;

    std::vector<Node> nodes_;
    std::vector<NodeId> topLevel_;
    std::vector<bool> expanded_;
    bool allExpanded_ = false;
    bool idsInPreOrder_ = true;
    std::vector<NodeId> lastPath_; // the last node added and its ancestors, top first
    int updateCount_ = 0;

    // Children of node n are childList_[childBegin_[n] .. +childCount); the
    // top-level nodes are listed apart, so showing a collapsed or a fully
    // expanded tree never needs this index. Rebuilt on first use
    // after a change.
    mutable std::vector<std::uint32_t> childBegin_;
    mutable std::vector<NodeId> childList_;
    mutable bool childIndexValid_ = true;
};

template <typename Visit>
void OutlineTree::VisitBelow(NodeId root, Visit&& visit) const
{
    struct Frame {
        NodeId node;
        std::size_t nextRow;
    };
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nextRow == ChildCount(top.node)) {
            stack.pop_back();
            continue;
        }
        const NodeId child = Child(top.node, top.nextRow++);
        if (visit(child, static_cast<std::size_t>(nodes_[child].level)))
            stack.push_back({child, 0});
    }
}

} // namespace zelm

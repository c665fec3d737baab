#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/TreeBuilder.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace zelm {

/// An ordered tree of item texts: the tree without a screen (tests, tools)
/// and the storage behind the widget's item model, which also keeps its
/// expanded states here.
///
/// A rebuilt tree is kept as the rebuild left it, the master lines it keeps
/// in pre-order (KeptLines, 4 bytes a node, nothing at all for the whole
/// outline): node i is the i-th kept line, its level that line's level, its
/// text that line's item text, and it has children when the next node is
/// deeper. Parent and HasNextSibling search the levels around the node,
/// skipping blocks of nodes by their lowest level and how many nodes are at
/// that level (under 0.2 byte a node, each block made when a search first
/// reaches it); Row, Child and ChildCount count siblings over the same
/// blocks, so a view that asks about the rows it paints never pays for the
/// whole tree. Code that walks the whole tree through them gets a child index
/// (12 bytes a node) once it has asked often enough for one to pay, and the
/// top-level nodes of the whole outline come from the line list. A tree filled node by node with
/// AddChild keeps flat node arrays instead (32 bytes a node, plus 8 for the
/// child index).
class ZELM_OUTLINECORE_EXPORT OutlineTree : public TreeBuilder {
public:
    // TreeBuilder
    void Clear() override;
    void BeginUpdate() override { ++updateCount_; }
    void EndUpdate() override { --updateCount_; }
    NodeId AddChild(NodeId parent, std::u16string_view text) override;
    std::size_t Level(NodeId node) const override
    {
        return kept_ ? keptLevel(node) : nodes_[node].level;
    }
    NodeId Parent(NodeId node) const override;
    void FullExpand() override;
    void Invalidate() override {}
    void AddLines(KeptLines lines) override;
    LineBuffer TakeLineBuffer() override;

    /// Number of nodes in the whole tree.
    std::size_t NodeCount() const noexcept { return kept_ ? lines_.Count : nodes_.size(); }
    /// Number of children of node, or of top-level nodes for NoNode.
    std::size_t ChildCount(NodeId node) const;
    /// Whether the node has at least one child.
    bool HasChildren(NodeId node) const
    {
        if (node == NoNode)
            return NodeCount() != 0;
        if (kept_) // in pre-order the first child comes right after its parent
            return node + std::size_t{1} < lines_.Count && keptLevel(node + 1) > keptLevel(node);
        return nodes_[node].childCount != 0;
    }
    /// The row-th child of node (or top-level node for NoNode).
    NodeId Child(NodeId node, std::size_t row) const;
    /// The row-th child of node (or top-level node for NoNode), or NoNode
    /// past the last one: what a model's index() asks, answered for the first
    /// rows without listing a filtered tree's top-level nodes.
    NodeId ChildAt(NodeId node, std::size_t row) const;
    /// The node's position among its parent's children.
    std::size_t Row(NodeId node) const;
    /// Whether a later child of the node's parent follows it (what a view
    /// asks for each row it paints, to draw the tree's lines).
    bool HasNextSibling(NodeId node) const;
    /// The node's item text.
    std::u16string_view Text(NodeId node) const noexcept
    {
        return kept_ ? lines_.Source->ItemText(lines_.LineOf(node)) : nodes_[node].text;
    }

    /// The master line a node of a rebuilt tree stands for (kept lines ascend
    /// with the nodes); SIZE_MAX for a node added with AddChild.
    std::size_t SourceLine(NodeId node) const noexcept { return kept_ ? lines_.LineOf(node) : SIZE_MAX; }

    /// Whether the node is expanded.
    bool Expanded(NodeId node) const noexcept
    {
        return allExpanded_ || (node < expanded_.size() && expanded_[node]);
    }
    /// Expands or collapses one node, not its descendants.
    void SetExpanded(NodeId node, bool expanded);

    /// Whether FullExpand ran and nothing was collapsed or added since.
    bool AllExpanded() const noexcept { return allExpanded_; }
    /// Whether no node is expanded.
    bool NoneExpanded() const noexcept { return !allExpanded_ && expandedCount_ == 0; }
    /// Whether node ids follow pre-order, as they do when every node was
    /// added below the last node or one of its ancestors (the rebuild's way):
    /// then the nodes in id order are the nodes in pre-order.
    bool IdsInPreOrder() const noexcept { return kept_ || idsInPreOrder_; }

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

    /// Bytes held on the heap by the tree (node arrays, kept lines, indexes).
    std::size_t MemoryUsage() const noexcept;

    // Edits of the whole outline (OutlineTreeEditing.cpp): the tree shows
    // every line of `source` (an empty tree becomes such a tree), and
    // follows an edit made to those lines; expanded states move with their
    // nodes, new nodes come collapsed.

    /// The lines [at, at + removed) went and `inserted` new lines came in
    /// their place.
    void LinesReplaced(const OutlineLines& source, std::size_t at, std::size_t removed, std::size_t inserted);
    /// The lines [first, first + count) moved to begin before the line that
    /// was `to` (OutlineLines::MoveLines).
    void LinesMoved(std::size_t first, std::size_t count, std::size_t to);
    /// Whether the tree shows the whole of its lines, node i line i: the
    /// tree the edits of the structure apply to.
    bool ShowsWholeLines() const noexcept { return (kept_ && !lines_.Listed) || (!kept_ && nodes_.empty()); }
    /// The master line of a node of a rebuilt tree.
    std::size_t LineOf(NodeId node) const noexcept { return lines_.LineOf(node); }

    // Sibling order (OutlineTreeSorting.cpp): a rebuilt tree's nodes may
    // stand in another order than their lines, each node's children (and
    // the top-level nodes) sorted. Node ids stay pre-order positions, so
    // levels, parents and rows work as before; only the kept lines no longer
    // ascend with the nodes.

    /// Orders the children of every node, and the top-level nodes, by
    /// `less` (a strict weak order on the nodes as they are when called);
    /// nodes that are equal keep their order. Subtrees move with their
    /// roots, expanded states with their nodes. A rebuilt tree only: a tree
    /// filled with AddChild stays as it is. If `less` throws, the tree is
    /// left as it was.
    void SortSiblings(const std::function<bool(NodeId, NodeId)>& less);
    /// SortSiblings by a rank per master line, lower first (RankAmongSiblings),
    /// the sibling groups sorted in parallel.
    void SortSiblingsByRank(const std::vector<std::uint32_t>& rankOfLine);
    /// Orders the nodes as they stand in the whole outline sorted (order and
    /// positionOf: SortedOutline's): the same order as SortSiblingsByRank
    /// with the ranks that sorted it, for a tree that keeps the ancestors of
    /// every line it keeps (the rebuild of a well-formed outline), in time
    /// linear in the nodes, or for many nodes in the lines, no sort at all.
    void SortSiblingsLike(const std::vector<std::uint32_t>& order, const std::vector<std::uint32_t>& positionOf);
    /// Puts the nodes back in the order of their lines, as the rebuild left
    /// them; expanded states move with their nodes.
    void RestoreLineOrder();
    /// Whether the nodes may stand in another order than their lines (a
    /// sort ran since the last rebuild).
    bool SiblingsSorted() const noexcept { return sorted_; }
    /// The node that stands for a master line, or NoNode when none does.
    NodeId NodeOfLine(std::size_t line) const;
    /// Whether the tree shows every master line of its outline (in any
    /// order): the tree the edits of the structure apply to.
    bool ShowsEveryLine() const noexcept
    {
        return ShowsWholeLines() || (kept_ && lines_.Count == lines_.Source->Count());
    }

private:
    struct Node {
        std::u16string_view text;
        NodeId parent;
        std::uint32_t row;
        std::uint32_t level;
        std::uint32_t childCount;
    };

    std::size_t keptLevel(std::size_t node) const noexcept
    {
        // The first kept line is a top-level node whatever its level; a
        // sort may move it.
        return node == levelZeroNode_ ? 0 : lines_.Source->Level(lines_.LineOf(node));
    }
    /// Reorders the kept lines: sortGroup sorts each sibling group (node
    /// ids, in their order now) in place; parallel: groups on oneTBB's workers.
    void reorderSiblings(const std::function<void(NodeId* first, NodeId* last)>& sortGroup, bool parallel);
    /// Lays the nodes out in the order `position` gives (the new pre-order
    /// position of each node), expanded states with them.
    void placeNodes(const std::vector<std::uint32_t>& position);
    /// Places the nodes by a key per node, distinct keys below keyCount: a
    /// node's new position is the number of nodes with smaller keys.
    template <typename Key>
    void placeByKey(std::size_t keyCount, const Key& key);
    /// Lays the nodes out in the order of `order` (every master line), the
    /// lines of no node left out.
    void pickFromOrder(const std::vector<std::uint32_t>& order);
    void buildChildIndex() const;
    void buildKeptIndex() const;
    /// Makes the lowest levels of one block of 4096 nodes and its blocks of 64.
    void levelBlock(std::size_t large) const;
    /// The last node before `node` at `level` or less, or NoNode.
    std::size_t lastAtMost(std::size_t node, std::size_t level) const;
    /// The first node after `node` at `level` or less, or NodeCount().
    std::size_t firstAtMost(std::size_t node, std::size_t level) const;
    void listKeptTopLevel() const;
    /// The number of nodes before `node` at its level, back to its parent.
    std::size_t keptSiblingsBefore(std::size_t node) const;
    /// The row-th child of parent (NoNode: top level), or NoNode; with row
    /// SIZE_MAX, NoNode and the number of children in `count`.
    NodeId keptChild(NodeId parent, std::size_t row, std::size_t* count) const;
    /// Counts a walk over the blocks; true once the child index pays.
    bool childIndexPays() const;
    void freeIndexes();

    // Filled by AddLines: the kept lines are the nodes.
    bool kept_ = false;
    KeptLines lines_;
    LineBuffer spare_; // the buffer of the last rebuild, for the next one
    std::size_t levelZeroNode_ = 0; // the node of the first kept line
    bool sorted_ = false;
    LineBuffer sortSpare_; // the lines a sort moved from, for the next sort
    // Scratch of the sorts, kept for the next one: their pages are touched once.
    std::vector<std::uint32_t> sortLevels_;
    std::vector<std::uint32_t> sortEnds_;
    std::vector<std::uint32_t> sortPositions_;

    // Filled by AddChild.
    std::vector<Node> nodes_;
    std::vector<NodeId> topLevel_;
    bool idsInPreOrder_ = true;
    std::vector<NodeId> lastPath_; // the last node added and its ancestors, top first

    std::vector<bool> expanded_;
    std::size_t expandedCount_ = 0;
    bool allExpanded_ = false;
    int updateCount_ = 0;

    // Children of node n are childList_[childBegin_[n] .. +count), where the
    // count is the child count of AddChild's nodes, or childBegin_[n + 1] -
    // childBegin_[n] for kept lines (which also keep parents here). The
    // top-level nodes are listed apart, so showing a collapsed or a fully
    // expanded tree never needs this index. Built on first use after a change.
    mutable std::vector<std::uint32_t> childBegin_;
    mutable std::vector<NodeId> childList_;
    mutable std::vector<NodeId> keptParent_;
    mutable bool childIndexValid_ = false;
    // The lowest level of each block of 64 nodes, and of each 4096.
    static constexpr std::size_t smallBlock = 64;
    static constexpr std::size_t largeBlock = 4096;
    mutable std::vector<std::uint32_t> smallBlockLow_;
    mutable std::vector<std::uint32_t> largeBlockLow_;
    // How many nodes of each block are at its lowest level.
    mutable std::vector<std::uint8_t> smallBlockLowCount_;
    mutable std::vector<std::uint16_t> largeBlockLowCount_;
    mutable std::size_t walks_ = 0; // sibling walks since the last change
    mutable std::vector<std::uint8_t> largeBlockMade_;
    // The top-level nodes of a filtered tree, listed on first use.
    mutable std::vector<NodeId> keptTopLevel_;
    mutable bool keptTopLevelValid_ = false;
};

template <typename Visit>
void OutlineTree::VisitBelow(NodeId root, Visit&& visit) const
{
    if (kept_) {
        // Pre-order is node order: a subtree runs until a node no deeper than its root.
        const std::size_t count = lines_.Count;
        std::size_t node = root == NoNode ? 0 : std::size_t{root} + 1;
        const std::size_t floor = root == NoNode ? 0 : keptLevel(root) + 1;
        while (node < count) {
            const std::size_t level = keptLevel(node);
            if (level < floor)
                break;
            const bool below = visit(static_cast<NodeId>(node), level);
            ++node;
            if (!below) {
                while (node < count && keptLevel(node) > level)
                    ++node;
            }
        }
        return;
    }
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

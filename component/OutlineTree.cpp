/*
 * Keeps an outline in a flat node array where a node's id is its position. AddChild appends and
 * marks the child index stale, and the next Child call rebuilds it, so a run of additions costs
 * one rebuild. Expanded flags are held apart and stay unallocated until expansion is first used.
 */
#include "OutlineTree.h"

#include <stdexcept>

namespace zelm {

void OutlineTree::Clear()
{
    nodes_.clear();
    topLevelCount_ = 0;
    expanded_.clear();
    allExpanded_ = false;
    idsInPreOrder_ = true;
    lastPath_.clear();
    childBegin_.clear();
    childList_.clear();
    childIndexValid_ = true;
}

NodeId OutlineTree::AddChild(NodeId parent, std::u16string_view text)
{
    // NoNode is reserved to mean no parent, so the count stops before a real node could receive
    // that id.
    if (nodes_.size() >= NoNode)
        throw std::length_error("outline tree: too many nodes");
    std::uint32_t row;
    std::uint32_t level;
    if (parent == NoNode) {
        row = topLevelCount_++;
        level = 0;
    } else {
        Node& p = nodes_[parent];
        row = p.childCount++;
        level = p.level + 1;
    }
    if (idsInPreOrder_) {
        // Pre-order holds while the parent is on the path to the last node.
        if (parent != NoNode && (level > lastPath_.size() || lastPath_[level - 1] != parent))
            idsInPreOrder_ = false;
        // After 0, its child 1 and grandchild 2, the path is {0, 1, 2}; a new child 3 of 0 makes
        // it {0, 3}, and adding under 1 then breaks pre-order.
        lastPath_.resize(level);
        lastPath_.push_back(static_cast<NodeId>(nodes_.size()));
    }
    nodes_.push_back({text, parent, row, level, 0});
    if (!expanded_.empty())
        expanded_.push_back(false);
    allExpanded_ = false;
    childIndexValid_ = false;
    return static_cast<NodeId>(nodes_.size() - 1);
}

void OutlineTree::FullExpand()
{
    expanded_.assign(nodes_.size(), true);
    allExpanded_ = true;
}

void OutlineTree::SetExpanded(NodeId node, bool expanded)
{
    // The flags may not exist yet, since AddChild extends them only when some do.
    if (expanded_.size() < nodes_.size())
        expanded_.resize(nodes_.size(), false);
    expanded_[node] = expanded;
    if (!expanded)
        allExpanded_ = false;
}

NodeId OutlineTree::Child(NodeId node, std::size_t row) const
{
    if (!childIndexValid_)
        buildChildIndex();
    const std::size_t slot = node == NoNode ? nodes_.size() : node;
    return childList_[childBegin_[slot] + row];
}

void OutlineTree::buildChildIndex() const
{
    // Counting sort of the nodes by parent: the starts come from the child
    // counts, and each node lands at its parent's start plus its own row.
    const std::size_t n = nodes_.size();
    childBegin_.assign(n + 1, 0);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        childBegin_[i] = next;
        next += nodes_[i].childCount;
    }
    // The extra last slot is for top-level nodes, listed after all children: with 1 and 2 under 0,
    // and 3 at top level, childList_ is {1, 2, 0, 3} and this start is 2.
    childBegin_[n] = next;
    childList_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Node& node = nodes_[i];
        const std::size_t slot = node.parent == NoNode ? n : node.parent;
        childList_[childBegin_[slot] + node.row] = static_cast<NodeId>(i);
    }
    childIndexValid_ = true;
}

std::size_t OutlineTree::MemoryUsage() const noexcept
{
    return nodes_.capacity() * sizeof(Node) + expanded_.capacity() / 8
        + childBegin_.capacity() * sizeof(std::uint32_t) + childList_.capacity() * sizeof(NodeId);
}

} // namespace zelm

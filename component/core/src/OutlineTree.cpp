#include <Zelm/OutlineCore/OutlineTree.h>

#include <stdexcept>

namespace zelm {

void OutlineTree::Clear()
{
    nodes_.clear();
    topLevel_.clear();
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
    if (nodes_.size() >= NoNode)
        throw std::length_error("outline tree: too many nodes");
    std::uint32_t row;
    std::uint32_t level;
    if (parent == NoNode) {
        row = static_cast<std::uint32_t>(topLevel_.size());
        topLevel_.push_back(static_cast<NodeId>(nodes_.size()));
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
    if (expanded_.size() < nodes_.size())
        expanded_.resize(nodes_.size(), false);
    expanded_[node] = expanded;
    if (!expanded)
        allExpanded_ = false;
}

NodeId OutlineTree::Child(NodeId node, std::size_t row) const
{
    if (node == NoNode)
        return topLevel_[row];
    if (!childIndexValid_)
        buildChildIndex();
    return childList_[childBegin_[node] + row];
}

void OutlineTree::buildChildIndex() const
{
    // Counting sort of the nodes by parent: the starts come from the child
    // counts, and each node lands at its parent's start plus its own row.
    const std::size_t n = nodes_.size();
    childBegin_.resize(n);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        childBegin_[i] = next;
        next += nodes_[i].childCount;
    }
    childList_.resize(next);
    for (std::size_t i = 0; i < n; ++i) {
        const Node& node = nodes_[i];
        if (node.parent != NoNode)
            childList_[childBegin_[node.parent] + node.row] = static_cast<NodeId>(i);
    }
    childIndexValid_ = true;
}

std::size_t OutlineTree::MemoryUsage() const noexcept
{
    return nodes_.capacity() * sizeof(Node) + topLevel_.capacity() * sizeof(NodeId) + expanded_.capacity() / 8
        + childBegin_.capacity() * sizeof(std::uint32_t) + childList_.capacity() * sizeof(NodeId);
}

} // namespace zelm

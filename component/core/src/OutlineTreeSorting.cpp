// How a rebuilt tree orders siblings: each node's children sorted, every
// subtree moving with its root, so that node ids stay pre-order positions.

#include <Zelm/OutlineCore/OutlineTree.h>

#include "ParallelLoops.h"
#include "SiblingGroups.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace zelm {

namespace {

// Below this many nodes a chunk of the layout is not worth a task.
constexpr std::size_t minNodesPerChunk = std::size_t{1} << 14;

/// Sorts a small group by key with insertion sort (stable: equal keys keep
/// their order), a large one with std::stable_sort.
template <typename Key>
void sortByKey(NodeId* first, NodeId* last, const Key& key)
{
    if (last - first > 24) {
        std::stable_sort(first, last, [&](NodeId a, NodeId b) { return key(a) < key(b); });
        return;
    }
    for (NodeId* at = first + 1; at < last; ++at) {
        const NodeId node = *at;
        const auto nodeKey = key(node);
        NodeId* hole = at;
        for (; hole > first && nodeKey < key(hole[-1]); --hole)
            *hole = hole[-1];
        *hole = node;
    }
}

} // namespace

void OutlineTree::reorderSiblings(const std::function<void(NodeId* first, NodeId* last)>& sortGroup, bool parallel)
{
    if (!kept_ || lines_.Count < 2)
        return;
    const std::size_t count = lines_.Count;
    sortLevels_.resize(count);
    sortEnds_.resize(count);
    sortPositions_.resize(count);
    const std::size_t chunks = parallel ? parallel::ChunkCount(count, minNodesPerChunk) : 1;
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        for (std::size_t node = parallel::ChunkBegin(count, chunks, c); node < parallel::ChunkBegin(count, chunks, c + 1);
             ++node)
            sortLevels_[node] = static_cast<std::uint32_t>(std::min<std::size_t>(keptLevel(node), UINT32_MAX));
    });
    SubtreeEnds(sortLevels_.data(), count, sortEnds_.data());
    // Each node's offset from its parent's new position (from 0 at the top
    // level): one past the subtrees of the siblings sorted before it.
    std::uint32_t* const offset = sortPositions_.data();
    const std::uint32_t* const ends = sortEnds_.data();
    for (std::size_t node = 0; node < count; ++node)
        offset[node] = sortLevels_[node] == 0 ? static_cast<std::uint32_t>(node) : 1; // the order as it is
    ForEachSiblingGroup(
        sortLevels_.data(), ends, count, parallel, [] { return 0; },
        [&](NodeId parent, std::vector<NodeId>& kids, int) {
            sortGroup(kids.data(), kids.data() + kids.size());
            std::uint32_t next = parent == NoNode ? 0 : 1;
            for (const NodeId kid : kids) {
                offset[kid] = next;
                next += ends[kid] - kid;
            }
        });
    // Pre-order visits a parent before its children: each node's new
    // position follows from its parent's.
    std::vector<std::uint32_t> path; // the new positions of the current node's ancestors, by level
    for (std::size_t node = 0; node < count; ++node) {
        const std::size_t level = sortLevels_[node];
        const std::uint32_t position = (level == 0 ? 0 : path[level - 1]) + offset[node];
        if (path.size() <= level)
            path.resize(level + 1);
        path[level] = position;
        offset[node] = position;
    }
    placeNodes(sortPositions_);
    sorted_ = true;
}

void OutlineTree::placeNodes(const std::vector<std::uint32_t>& position)
{
    const std::size_t count = lines_.Count;
    LineBuffer placed = std::move(sortSpare_);
    if (placed.Capacity() < count)
        placed.Reserve(count);
    std::uint32_t* const out = placed.Data();
    const std::size_t chunks = parallel::ChunkCount(count, minNodesPerChunk);
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        for (std::size_t node = parallel::ChunkBegin(count, chunks, c); node < parallel::ChunkBegin(count, chunks, c + 1);
             ++node)
            out[position[node]] = static_cast<std::uint32_t>(lines_.LineOf(node));
    });
    if (!allExpanded_ && expandedCount_ != 0) {
        std::vector<bool> expanded(count, false);
        for (std::size_t node = 0; node < std::min(count, expanded_.size()); ++node) {
            if (expanded_[node])
                expanded[position[node]] = true;
        }
        expanded_ = std::move(expanded);
    }
    levelZeroNode_ = position[levelZeroNode_];
    sortSpare_ = std::move(lines_.Buffer);
    lines_.Buffer = std::move(placed);
    lines_.Listed = true;
    freeIndexes();
}

void OutlineTree::SortSiblings(const std::function<bool(NodeId, NodeId)>& less)
{
    reorderSiblings([&](NodeId* first, NodeId* last) { std::stable_sort(first, last, less); }, false);
}

void OutlineTree::SortSiblingsByRank(const std::vector<std::uint32_t>& rankOfLine)
{
    const std::uint32_t* const ranks = rankOfLine.data();
    reorderSiblings(
        [&](NodeId* first, NodeId* last) {
            sortByKey(first, last, [&](NodeId node) { return ranks[lines_.LineOf(node)]; });
        },
        true);
}

template <typename Key>
void OutlineTree::placeByKey(std::size_t keyCount, const Key& key)
{
    // The keys as bits, counted word by word: a node's position is the
    // number of set bits below its own.
    const std::size_t count = lines_.Count;
    const std::size_t words = (keyCount + 63) / 64;
    std::vector<std::uint64_t> bits(words, 0);
    for (std::size_t node = 0; node < count; ++node) {
        const std::size_t at = key(node);
        bits[at / 64] |= std::uint64_t{1} << (at % 64);
    }
    std::vector<std::uint32_t> before(words, 0);
    std::uint32_t set = 0;
    for (std::size_t word = 0; word < words; ++word) {
        before[word] = set;
        set += static_cast<std::uint32_t>(std::popcount(bits[word]));
    }
    sortPositions_.resize(count);
    const std::size_t chunks = parallel::ChunkCount(count, minNodesPerChunk);
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        for (std::size_t node = parallel::ChunkBegin(count, chunks, c); node < parallel::ChunkBegin(count, chunks, c + 1);
             ++node) {
            const std::size_t at = key(node);
            const std::uint64_t below = (std::uint64_t{1} << (at % 64)) - 1;
            sortPositions_[node] = before[at / 64] + static_cast<std::uint32_t>(std::popcount(bits[at / 64] & below));
        }
    });
    placeNodes(sortPositions_);
}

void OutlineTree::SortSiblingsLike(const std::vector<std::uint32_t>& order, const std::vector<std::uint32_t>& positionOf)
{
    if (!kept_ || lines_.Count < 2)
        return;
    const std::size_t count = lines_.Count;
    const std::uint32_t* const positions = positionOf.data();
    if (!lines_.Listed && count == positionOf.size() && (allExpanded_ || expandedCount_ == 0)) {
        // The whole outline: the sorted order itself.
        LineBuffer placed = std::move(sortSpare_);
        if (placed.Capacity() < count)
            placed.Reserve(count);
        const std::size_t chunks = parallel::ChunkCount(count, minNodesPerChunk);
        parallel::ForEachChunk(chunks, [&](std::size_t c) {
            const std::size_t begin = parallel::ChunkBegin(count, chunks, c);
            std::copy(order.begin() + static_cast<std::ptrdiff_t>(begin),
                      order.begin() + static_cast<std::ptrdiff_t>(parallel::ChunkBegin(count, chunks, c + 1)),
                      placed.Data() + begin);
        });
        levelZeroNode_ = positions[lines_.LineOf(levelZeroNode_)];
        sortSpare_ = std::move(lines_.Buffer);
        lines_.Buffer = std::move(placed);
        lines_.Listed = true;
        freeIndexes();
    } else if (count * 16 < order.size() || (!allExpanded_ && expandedCount_ != 0)) {
        // Few nodes (or expanded states to carry): placed by their positions.
        placeByKey(positionOf.size(), [&](std::size_t node) { return positions[lines_.LineOf(node)]; });
    } else {
        // Many nodes: the sorted order read once, the lines not kept left out.
        pickFromOrder(order);
    }
    sorted_ = true;
}

void OutlineTree::pickFromOrder(const std::vector<std::uint32_t>& order)
{
    const std::size_t count = lines_.Count;
    // The kept lines as bits; a rebuild's lines ascend, so the chunks'
    // words meet only at their ends.
    std::vector<std::uint64_t> kept((lines_.Source->Count() + 63) / 64, 0);
    const std::size_t nodeChunks = parallel::ChunkCount(count, minNodesPerChunk);
    parallel::ForEachChunk(nodeChunks, [&](std::size_t c) {
        // Each word gathered in a register, then stored once.
        std::size_t word = SIZE_MAX;
        std::uint64_t bits = 0;
        const auto store = [&] {
            if (word != SIZE_MAX)
                std::atomic_ref<std::uint64_t>(kept[word]).fetch_or(bits, std::memory_order_relaxed);
        };
        for (std::size_t node = parallel::ChunkBegin(count, nodeChunks, c);
             node < parallel::ChunkBegin(count, nodeChunks, c + 1); ++node) {
            const std::size_t line = lines_.LineOf(node);
            if (line / 64 != word) {
                store();
                word = line / 64;
                bits = 0;
            }
            bits |= std::uint64_t{1} << (line % 64);
        }
        store();
    });
    const auto isKept = [&](std::size_t line) { return (kept[line / 64] >> (line % 64) & 1) != 0; };
    const std::size_t total = order.size();
    const std::size_t chunks = parallel::ChunkCount(total, minNodesPerChunk);
    std::vector<std::size_t> firstNode(chunks + 1, 0);
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        std::size_t found = 0;
        for (std::size_t at = parallel::ChunkBegin(total, chunks, c); at < parallel::ChunkBegin(total, chunks, c + 1); ++at)
            found += isKept(order[at]) ? 1 : 0;
        firstNode[c + 1] = found;
    });
    for (std::size_t c = 0; c < chunks; ++c)
        firstNode[c + 1] += firstNode[c];
    LineBuffer placed = std::move(sortSpare_);
    if (placed.Capacity() < count)
        placed.Reserve(count);
    std::uint32_t* const out = placed.Data();
    const std::size_t levelZeroLine = lines_.LineOf(levelZeroNode_);
    std::vector<std::size_t> levelZeroAt(chunks, SIZE_MAX);
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        // Every line is written and only a kept one is kept: no branch on a
        // bit that a search makes unpredictable. Past the chunk's last node
        // the writes go to a slot of its own.
        std::size_t node = firstNode[c];
        const std::size_t end = firstNode[c + 1];
        std::uint32_t past = 0;
        for (std::size_t at = parallel::ChunkBegin(total, chunks, c); at < parallel::ChunkBegin(total, chunks, c + 1); ++at) {
            const std::uint32_t line = order[at];
            if (line == levelZeroLine)
                levelZeroAt[c] = node;
            *(node < end ? out + node : &past) = line;
            node += isKept(line) ? 1 : 0;
        }
    });
    for (const std::size_t at : levelZeroAt) {
        if (at != SIZE_MAX)
            levelZeroNode_ = at;
    }
    sortSpare_ = std::move(lines_.Buffer);
    lines_.Buffer = std::move(placed);
    lines_.Listed = true;
    freeIndexes();
}

void OutlineTree::RestoreLineOrder()
{
    if (!kept_ || !sorted_)
        return;
    // A node's place in line order is the number of kept lines before its own.
    const std::size_t count = lines_.Count;
    placeByKey(lines_.Source->Count(), [&](std::size_t node) { return lines_.LineOf(node); });
    if (count == lines_.Source->Count())
        lines_.Listed = false; // every line, node i line i: the tree the edits apply to
    sorted_ = false;
}

NodeId OutlineTree::NodeOfLine(std::size_t line) const
{
    if (!kept_)
        return NoNode;
    if (!lines_.Listed)
        return line < lines_.Count ? static_cast<NodeId>(line) : NoNode;
    if (!sorted_) {
        // Kept lines ascend with the nodes.
        std::size_t low = 0;
        std::size_t high = lines_.Count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (lines_.LineOf(middle) < line)
                low = middle + 1;
            else
                high = middle;
        }
        return low < lines_.Count && lines_.LineOf(low) == line ? static_cast<NodeId>(low) : NoNode;
    }
    for (std::size_t node = 0; node < lines_.Count; ++node) {
        if (lines_.LineOf(node) == line)
            return static_cast<NodeId>(node);
    }
    return NoNode;
}

} // namespace zelm

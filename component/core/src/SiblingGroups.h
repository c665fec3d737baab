#pragma once

#include "ParallelLoops.h"

#include <Zelm/OutlineCore/TreeBuilder.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelm {

/// Fills ends[i] with the end of node i's subtree in a pre-order list of
/// levels: the first later node no deeper than it, or count.
inline void SubtreeEnds(const std::uint32_t* levels, std::size_t count, std::uint32_t* ends)
{
    // From the last node back: the nodes still waiting for an end are those
    // deeper than everything after them, so the nearest no deeper one is
    // found by dropping the deeper ones.
    std::vector<std::uint32_t> waiting;
    for (std::size_t node = count; node-- > 0;) {
        while (!waiting.empty() && levels[waiting.back()] > levels[node])
            waiting.pop_back();
        ends[node] = waiting.empty() ? static_cast<std::uint32_t>(count) : waiting.back();
        waiting.push_back(static_cast<std::uint32_t>(node));
    }
}

/// Calls group(parent, kids, state) for every group of two or more siblings
/// of a pre-order list with its levels and subtree ends, parent NoNode for
/// the top level, kids the group's nodes in list order (a vector of the
/// worker's own, which group may reorder), state what makeState() made for
/// this share of the groups (once, when it holds a group). The groups are
/// shared among oneTBB's workers when parallel.
template <typename MakeState, typename Group>
void ForEachSiblingGroup(const std::uint32_t* levels, const std::uint32_t* ends, std::size_t count, bool parallel,
                         const MakeState& makeState, const Group& group)
{
    const auto children = [&](std::size_t first, std::size_t end, std::vector<NodeId>& kids) {
        kids.clear();
        for (std::size_t kid = first; kid < end; kid = ends[kid])
            kids.push_back(static_cast<NodeId>(kid));
    };
    std::vector<NodeId> kids;
    children(0, count, kids);
    if (kids.size() > 1) {
        auto state = makeState();
        group(NoNode, kids, state);
    }
    constexpr std::size_t minNodesPerChunk = std::size_t{1} << 14;
    const std::size_t chunks = parallel ? parallel::ChunkCount(count, minNodesPerChunk) : 1;
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        std::vector<NodeId> mine;
        std::optional<decltype(makeState())> state;
        for (std::size_t node = parallel::ChunkBegin(count, chunks, c); node < parallel::ChunkBegin(count, chunks, c + 1);
             ++node) {
            // A parent with two or more children: its first child's subtree
            // ends before the parent's does.
            if (node + 1 >= count || levels[node + 1] <= levels[node] || ends[node + 1] >= ends[node])
                continue;
            children(node + 1, ends[node], mine);
            if (!state)
                state.emplace(makeState());
            group(static_cast<NodeId>(node), mine, *state);
        }
    });
}

} // namespace zelm

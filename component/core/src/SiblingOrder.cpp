#include <Zelm/OutlineCore/SiblingOrder.h>

#include "ParallelLoops.h"
#include <Zelm/OutlineCore/OutlineTree.h>
#include "SiblingGroups.h"

#include <algorithm>
#include <stdexcept>

namespace zelm {

LineOrder::~LineOrder() = default;

std::vector<std::uint32_t> RankAmongSiblings(const OutlineLines& lines,
                                             const std::function<std::unique_ptr<LineOrder>()>& makeOrder)
{
    const std::size_t count = lines.Count();
    if (count > UINT32_MAX)
        throw std::length_error("outline too long to sort");
    std::vector<std::uint32_t> levels(count);
    for (std::size_t line = 1; line < count; ++line)
        levels[line] = static_cast<std::uint32_t>(std::min<std::size_t>(lines.Level(line), UINT32_MAX));
    std::vector<std::uint32_t> ends(count);
    SubtreeEnds(levels.data(), count, ends.data());
    // A line without siblings keeps rank 0.
    std::vector<std::uint32_t> ranks(count, 0);
    ForEachSiblingGroup(
        levels.data(), ends.data(), count, true, makeOrder,
        [&](NodeId, std::vector<NodeId>& kids, const std::unique_ptr<LineOrder>& order) {
            LineOrder& less = *order;
            std::stable_sort(kids.begin(), kids.end(), [&](NodeId a, NodeId b) { return less.Less(a, b); });
            for (std::size_t k = 0; k < kids.size(); ++k)
                ranks[kids[k]] = static_cast<std::uint32_t>(k);
        });
    return ranks;
}

SortedOutline SortWholeOutline(const OutlineLines& lines, const std::vector<std::uint32_t>& ranks)
{
    OutlineTree tree;
    KeptLines whole;
    whole.Source = &lines;
    whole.Count = lines.Count();
    tree.AddLines(std::move(whole));
    tree.SortSiblingsByRank(ranks);
    SortedOutline sorted;
    sorted.Order.resize(lines.Count());
    sorted.PositionOf.resize(lines.Count());
    const std::size_t count = lines.Count();
    const std::size_t chunks = parallel::ChunkCount(count, std::size_t{1} << 14);
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        for (std::size_t node = parallel::ChunkBegin(count, chunks, c); node < parallel::ChunkBegin(count, chunks, c + 1);
             ++node) {
            const auto line = static_cast<std::uint32_t>(tree.LineOf(static_cast<NodeId>(node)));
            sorted.Order[node] = line;
            sorted.PositionOf[line] = static_cast<std::uint32_t>(node);
        }
    });
    return sorted;
}

} // namespace zelm

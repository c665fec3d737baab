/*
 * Sorts an outline within its sibling groups and keeps the sorted order up to date when one line
 * is renamed. RankAmongSiblings gives a line its place among its siblings; SortWholeOutline hands
 * those ranks to a tree and reads back two arrays, line by position and position by line, each the
 * inverse of the other. ResortRenamedLine then changes the ranks and both arrays in place, so it
 * needs them as the first two functions left them for the same lines.
 */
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
    // Line numbers are kept in 32 bits, and so are subtree ends, which can equal count itself.
    if (count > UINT32_MAX)
        throw std::length_error("outline too long to sort");
    std::vector<std::uint32_t> levels(count);
    for (std::size_t line = 1; line < count; ++line)
        levels[line] = static_cast<std::uint32_t>(std::min<std::size_t>(lines.Level(line), UINT32_MAX));
    std::vector<std::uint32_t> ends(count);
    SubtreeEnds(levels.data(), count, ends.data());
    // A line without siblings keeps rank 0.
    std::vector<std::uint32_t> ranks(count, 0);
    // No lock is needed for ranks: a line belongs to one group only, so two workers never write
    // the same element. makeOrder, however, may be called from several workers at once.
    ForEachSiblingGroup(
        levels.data(), ends.data(), count, true, makeOrder,
        [&](NodeId, std::vector<NodeId>& kids, const std::unique_ptr<LineOrder>& order) {
            LineOrder& less = *order;
            // Stable, so siblings that compare equal stay in line order.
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
            // A line appears at one position only, so the chunks write separate elements of
            // PositionOf as well.
            const auto line = static_cast<std::uint32_t>(tree.LineOf(static_cast<NodeId>(node)));
            sorted.Order[node] = line;
            sorted.PositionOf[line] = static_cast<std::uint32_t>(node);
        }
    });
    return sorted;
}

void ResortRenamedLine(const OutlineLines& lines, std::size_t line, LineOrder& order, std::vector<std::uint32_t>& ranks,
                       SortedOutline& sorted)
{
    // The group: the parent's children (in a well-formed outline the
    // parent is the last line before at a lower level), or the top level.
    const std::size_t level = line == 0 ? 0 : lines.Level(line);
    std::vector<std::uint32_t> kids;
    std::size_t parent = SIZE_MAX;
    if (level == 0) {
        kids.assign(lines.TopLevelLines().begin(), lines.TopLevelLines().end());
    } else {
        parent = lines.PreviousAtOrAbove(line, level - 1);
        const std::size_t end = lines.SubtreeEnd(parent);
        for (std::size_t kid = parent + 1; kid < end; kid = lines.SubtreeEnd(kid))
            kids.push_back(static_cast<std::uint32_t>(kid));
    }
    // The kids were gathered in line order, so ties fall the same way as in RankAmongSiblings.
    std::stable_sort(kids.begin(), kids.end(), [&](std::uint32_t a, std::uint32_t b) { return order.Less(a, b); });
    for (std::size_t k = 0; k < kids.size(); ++k)
        ranks[kids[k]] = static_cast<std::uint32_t>(k);
    // The group's stretch of the sorted order: its subtrees, each a run of
    // the order, laid out again in the new order of their roots.
    const std::size_t begin = parent == SIZE_MAX ? 0 : sorted.PositionOf[parent] + std::size_t{1};
    // The subtrees are copied out before anything is written back, because PositionOf and Order
    // must still describe the old order here. If parent 0 has kids 1 (with child 2) and 3, and 3
    // now sorts first, the stretch is 3, 1, 2 and fills positions 1 to 3.
    std::vector<std::uint32_t> stretch;
    for (const std::uint32_t kid : kids) {
        const std::size_t from = sorted.PositionOf[kid];
        const std::size_t size = lines.SubtreeEnd(kid) - kid;
        stretch.insert(stretch.end(), sorted.Order.begin() + static_cast<std::ptrdiff_t>(from),
                       sorted.Order.begin() + static_cast<std::ptrdiff_t>(from + size));
    }
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        sorted.Order[begin + i] = stretch[i];
        sorted.PositionOf[stretch[i]] = static_cast<std::uint32_t>(begin + i);
    }
}

} // namespace zelm

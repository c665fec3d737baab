#include "LeafCount.h"

// No Qt here: oneTBB's headers use a name Qt defines as a macro (emit).
#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <functional>

namespace zelm {

std::size_t LeavesInPreOrder(const OutlineTree& tree)
{
    // One pass over the levels, no per-node child lookups, in parallel
    // chunks: a search matching most of a million lines leaves as many
    // nodes, and their levels lie in 12 MB of line list and kept lines,
    // which one core reads in about 2 ms.
    const std::size_t count = tree.NodeCount();
    constexpr std::size_t chunk = std::size_t{1} << 16;
    return tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, count, chunk), std::size_t{0},
        [&tree, count](const tbb::blocked_range<std::size_t>& nodes, std::size_t leaves) {
            std::size_t before = tree.Level(static_cast<NodeId>(nodes.begin()));
            for (std::size_t node = nodes.begin() + 1; node < nodes.end(); ++node) {
                const std::size_t level = tree.Level(static_cast<NodeId>(node));
                leaves += level <= before ? 1 : 0;
                before = level;
            }
            // The chunk's last node looks at the next chunk's first.
            const bool lastIsLeaf = nodes.end() == count || tree.Level(static_cast<NodeId>(nodes.end())) <= before;
            return leaves + (lastIsLeaf ? 1 : 0);
        },
        std::plus<>());
}

} // namespace zelm

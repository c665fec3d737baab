#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelm {

/// An order of master lines (by their item texts, say) that
/// RankAmongSiblings sorts siblings by. One is made for each worker's share
/// of the work, so it need not be safe to use from several threads.
class ZELM_OUTLINECORE_EXPORT LineOrder {
public:
    virtual ~LineOrder();
    /// Whether line `lineA` goes before line `lineB`: a strict weak order.
    virtual bool Less(std::size_t lineA, std::size_t lineB) = 0;
};

/// Each master line's place among its siblings in the whole outline, the
/// siblings sorted by the order makeOrder() makes (equal ones keep the
/// file's order): the ranks OutlineTree::SortSiblingsByRank sorts by. In a
/// well-formed outline a rebuilt tree's siblings are siblings in the whole
/// outline too, so their ranks order them as the order itself would. The
/// groups are sorted in parallel; makeOrder is called on the workers.
ZELM_OUTLINECORE_EXPORT std::vector<std::uint32_t>
RankAmongSiblings(const OutlineLines& lines, const std::function<std::unique_ptr<LineOrder>()>& makeOrder);

/// The whole outline in its sorted order: a tree of every line with each
/// node's children sorted by rank, as lines in pre-order, and each line's
/// position there. A rebuilt tree of a well-formed outline keeps the
/// ancestors of every line it keeps, so its own sorted order is this order
/// with the lines it does not keep left out (OutlineTree::SortSiblingsLike).
struct SortedOutline {
    std::vector<std::uint32_t> Order;      // the lines in sorted pre-order
    std::vector<std::uint32_t> PositionOf; // each line's place in Order
};

/// Sorts the whole outline by the ranks RankAmongSiblings made of it.
ZELM_OUTLINECORE_EXPORT SortedOutline SortWholeOutline(const OutlineLines& lines,
                                                       const std::vector<std::uint32_t>& ranks);

/// After a rename of `line` in a well-formed outline: ranks its sibling
/// group again by `order` and rewrites that group's stretch of `sorted`, so
/// that both stay what RankAmongSiblings and SortWholeOutline would make of
/// the renamed outline, in time linear in the parent's subtree.
ZELM_OUTLINECORE_EXPORT void ResortRenamedLine(const OutlineLines& lines, std::size_t line, LineOrder& order,
                                               std::vector<std::uint32_t>& ranks, SortedOutline& sorted);

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/OutlineTree.h>

#include <QSet>

#include <cstdint>
#include <vector>

namespace zelm {

/// The rows a tree view shows: the nodes whose ancestors are all expanded,
/// in pre-order, row 0 at the top.
///
/// A flat list is what keeps a rebuild at typing speed: it is laid out when
/// first asked for, and the common trees need none at all. A search's tree
/// shows every node, row i being node i; the whole outline as loaded shows
/// its top-level nodes; and since rows are in pre-order and node ids too, a
/// node's row is found by a binary search rather than kept per node.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT ShownRows {
public:
    static constexpr std::uint32_t NotShown = UINT32_MAX;

    /// Follows a tree (which outlives this list); lays out anew when asked.
    explicit ShownRows(const OutlineTree& tree) : tree_(tree) {}

    /// Nodes hidden with their subtrees (QTreeView's setRowHidden()), or
    /// null; the set outlives this list. Lays out anew when asked.
    void SetHidden(const QSet<NodeId>* hidden) noexcept
    {
        hidden_ = hidden;
        valid_ = false;
    }

    /// Forgets the rows: the tree changed as a whole.
    void Invalidate() noexcept { valid_ = false; }

    /// The number of rows.
    std::size_t Count() const;
    /// The node on a row (row < Count()).
    NodeId NodeOn(std::size_t row) const
    {
        layOut();
        return allShown_ ? static_cast<NodeId>(row) : rows_[row];
    }
    /// The row of a node, or NotShown.
    std::uint32_t RowOf(NodeId node) const;

    /// A node is to be expanded: when it is shown, its shown descendants
    /// come in below its row. Call before the tree records the change.
    /// Returns how many rows came in.
    std::size_t Expanded(NodeId node);
    /// A node is to be collapsed: when it is shown, its shown descendants
    /// go. Call before the tree records the change. Returns how many rows went.
    std::size_t Collapsed(NodeId node);

private:
    void layOut() const;
    /// Appends node's shown descendants to rows, in pre-order.
    void appendShownBelow(NodeId node, std::vector<NodeId>& rows) const;
    /// Makes the list explicit (every node, when all are shown).
    void listAll();

    bool hidden(NodeId node) const { return hidden_ && hidden_->contains(node); }

    const OutlineTree& tree_;
    const QSet<NodeId>* hidden_ = nullptr;
    // The shown nodes in pre-order, which is ascending id order; empty
    // while allShown_ (row i is node i).
    mutable std::vector<NodeId> rows_;
    mutable bool allShown_ = false;
    mutable bool valid_ = false;
};

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/OutlineTree.h>

#include <QAbstractItemModel>

#include <cstdint>
#include <vector>

namespace zelm {

/// The item model behind the searchable tree: the nodes of an OutlineTree
/// that are shown (every ancestor expanded), as one flat list of rows in
/// pre-order. The model, not the view, keeps which nodes are expanded.
///
/// Flat rows are what keeps a rebuild at typing speed: QTreeView stores each
/// expanded node as a persistent index, which for a fully expanded tree of a
/// million lines cost more than the whole rebuild; a flat list costs the view
/// only its row layout. The view draws indentation and expand buttons from
/// each row's level.
///
/// It is also the tree the rebuild fills. BeginUpdate/EndUpdate bracket a
/// model reset, so a rebuild reaches the view as one reset. The rows are laid
/// out when first asked for: a search's tree shows every node, row i being
/// node i, and needs no row list at all; the whole outline shows its
/// top-level nodes; and since rows are in pre-order and node ids too, a
/// node's row is found by a binary search rather than kept per node.
class ZELM_SEARCHTREEVIEW_EXPORT OutlineItemModel : public QAbstractItemModel, public zelm::TreeBuilder {
    Q_OBJECT

public:
    explicit OutlineItemModel(QObject* parent = nullptr);

    /// The nodes, for reading (saving, node handles).
    const zelm::OutlineTree& Tree() const noexcept { return tree_; }

    /// The index of a shown node; invalid for NoNode and for a node below a
    /// collapsed one.
    QModelIndex IndexOf(zelm::NodeId node) const;
    /// The node of an index (NoNode for an invalid index).
    static zelm::NodeId NodeOf(const QModelIndex& index);
    /// The level of the node on a row (its number of ancestors).
    int LevelOf(const QModelIndex& index) const;

    /// Whether a node's children are shown (a node without children may be
    /// marked expanded too: its children would show once it has some).
    bool Expanded(zelm::NodeId node) const { return tree_.Expanded(node); }
    /// Expands or collapses one node; its descendants keep their own state.
    void SetExpanded(zelm::NodeId node, bool expanded);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // zelm::TreeBuilder
    void Clear() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    zelm::NodeId AddChild(zelm::NodeId parent, std::u16string_view text) override;
    void AddLines(zelm::KeptLines lines) override;
    zelm::LineBuffer TakeLineBuffer() override { return tree_.TakeLineBuffer(); }
    std::size_t Level(zelm::NodeId node) const override { return tree_.Level(node); }
    zelm::NodeId Parent(zelm::NodeId node) const override { return tree_.Parent(node); }
    void FullExpand() override;
    void Invalidate() override { emit invalidateRequested(); }

signals:
    /// A node was expanded or collapsed (its rows are already in or out).
    void expansionChanged(zelm::NodeId node, bool expanded);
    /// The rebuild asks for a repaint of the whole control.
    void invalidateRequested();

private:
    static constexpr std::uint32_t notShown = UINT32_MAX;

    /// Appends node's shown descendants to rows, in pre-order.
    void appendShownBelow(zelm::NodeId node, std::vector<zelm::NodeId>& rows) const;
    /// Recomputes every row from the expanded states, when they changed.
    void layoutRows() const;
    /// The row of a shown node, or notShown.
    std::uint32_t rowOf(zelm::NodeId node) const;
    /// Number of shown rows.
    std::size_t shownCount() const;
    /// The node on a row.
    zelm::NodeId nodeOn(std::size_t row) const { return allShown_ ? static_cast<zelm::NodeId>(row) : rows_[row]; }
    /// Makes the row list explicit (every node, when all are shown).
    void listAllRows();

    zelm::OutlineTree tree_;
    // The shown nodes in pre-order, which is ascending id order; empty
    // while allShown_ (row i is node i) or while not laid out.
    mutable std::vector<zelm::NodeId> rows_;
    mutable bool allShown_ = false;
    mutable bool rowsValid_ = true;
    int updateCount_ = 0;
};

} // namespace zelm

#pragma once

#include "OutlineTree.h"

#include <QAbstractItemModel>

/// The item model behind the searchable tree: one column over an OutlineTree,
/// with the node id as each index's internal id.
///
/// It is also the tree the rebuild fills. BeginUpdate/EndUpdate bracket a
/// model reset, so a rebuild of a million nodes reaches the view as one reset
/// rather than a million row insertions. Leaves report
/// Qt::ItemNeverHasChildren, which spares the view a child query per leaf.
class OutlineItemModel : public QAbstractItemModel, public zelm::TreeBuilder {
    Q_OBJECT

public:
    explicit OutlineItemModel(QObject* parent = nullptr);

    /// The nodes, for reading (saving, node handles).
    const zelm::OutlineTree& Tree() const noexcept { return tree_; }

    /// The index of a node, or an invalid index for NoNode.
    QModelIndex IndexOf(zelm::NodeId node) const;
    /// The node of an index (NoNode for an invalid index).
    static zelm::NodeId NodeOf(const QModelIndex& index);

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
    std::size_t Level(zelm::NodeId node) const override { return tree_.Level(node); }
    zelm::NodeId Parent(zelm::NodeId node) const override { return tree_.Parent(node); }
    void FullExpand() override { emit fullExpandRequested(); }
    void Invalidate() override { emit invalidateRequested(); }

signals:
    /// The rebuild asks for every node to be expanded (the view holds that state).
    void fullExpandRequested();
    /// The rebuild asks for a repaint of the whole control.
    void invalidateRequested();

private:
    zelm::OutlineTree tree_;
    int updateCount_ = 0;
};

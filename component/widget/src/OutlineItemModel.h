#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/OutlineTree.h>

#include "NodeImages.h"

#include <QAbstractItemModel>

#include <functional>

namespace zelm {

/// The item model behind the searchable tree: the nodes of an OutlineTree as
/// a tree of one column (index(), parent(), rowCount() and hasChildren()
/// describe it; an index's internal id is its node). It is also the tree the
/// rebuild fills: BeginUpdate/EndUpdate bracket a model reset, so a rebuild
/// reaches every view as one reset.
///
/// Which nodes are expanded is kept in the OutlineTree too, as the rebuild
/// leaves it, but it belongs to the view that shows it: the model reports no
/// change of it, and what a view lists as its rows is the view's own.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT OutlineItemModel : public QAbstractItemModel, public TreeBuilder {
    Q_OBJECT

public:
    explicit OutlineItemModel(QObject* parent = nullptr);

    /// The nodes, for reading (saving, node handles, the view's rows).
    const OutlineTree& Tree() const noexcept { return tree_; }

    /// The index of a node; invalid for NoNode and during an update.
    QModelIndex IndexOf(NodeId node) const;
    /// The node of an index (NoNode for an invalid one).
    static NodeId NodeOf(const QModelIndex& index);
    /// The level of the node on a row (its number of ancestors).
    int LevelOf(const QModelIndex& index) const;
    /// Whether the model is being refilled (between BeginUpdate and EndUpdate).
    bool Updating() const noexcept { return updateCount_ > 0; }

    /// Whether a node's children are shown, for its view.
    bool Expanded(NodeId node) const { return tree_.Expanded(node); }
    /// Records a node's state for its view; reports nothing.
    void SetExpanded(NodeId node, bool expanded) { tree_.SetExpanded(node, expanded); }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // TreeBuilder
    void Clear() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    NodeId AddChild(NodeId parent, std::u16string_view text) override;
    void AddLines(KeptLines lines) override;
    LineBuffer TakeLineBuffer() override { return tree_.TakeLineBuffer(); }
    std::size_t Level(NodeId node) const override { return tree_.Level(node); }
    NodeId Parent(NodeId node) const override { return tree_.Parent(node); }
    void FullExpand() override;
    void Invalidate() override { Q_EMIT invalidateRequested(); }

    // Edits (OutlineItemModelEditing.cpp): each changes the master line list
    // `lines`, which the tree shows whole (no filter), and tells views
    // through the row signals; node ids after the edit point change, and
    // persistent indexes follow. `changed` runs right after the nodes
    // changed, before any view hears of it (the view's own row list).

    /// Tells views that a node's text changed.
    void NodeTextChanged(NodeId node);
    /// Inserts a line (level, text) before `line` as child `row` of parent;
    /// returns the new node.
    NodeId InsertNode(OutlineLines& lines, NodeId parent, int row, std::size_t line, std::size_t level,
                      std::u16string_view text, const std::function<void()>& changed);
    /// Deletes a node with its subtree.
    void DeleteNode(OutlineLines& lines, NodeId node, const std::function<void()>& changed);
    /// Moves a node with its subtree to child `row` (counted before the move)
    /// of newParent, beginning before line `to`; returns the node's new id.
    NodeId MoveNode(OutlineLines& lines, NodeId node, NodeId newParent, int row, std::size_t to,
                    const std::function<void()>& changed);

    // Images (NodeImages.h): the tree's image lists and its nodes' indexes,
    // which every reset drops and every edit moves with their nodes.
    // data() gives a node's image as Qt::DecorationRole.
    NodeImages& Images() noexcept { return images_; }
    const NodeImages& Images() const noexcept { return images_; }
    /// Tells views that a node's image changed.
    void NodeImageChanged(NodeId node);
    // Sorting (OutlineItemModelSorting.cpp): a sorter orders every tree the
    // rebuild makes, and the edits above then keep the shown tree in its
    // order, each told as one layout change.

    /// Orders a tree the rebuild or an edit made; null keeps the lines' order.
    using SiblingSorter = std::function<void(OutlineTree& tree)>;
    /// Sets the sorter; `changed` runs after a change of order, as the
    /// edits' does. Orders nothing now (Resort does).
    void SetSiblingSorter(SiblingSorter sorter, std::function<void()> changed);
    /// Whether a sorter is set.
    bool Sorting() const noexcept { return static_cast<bool>(sorter_); }
    /// Orders the shown tree anew, by the sorter or, without one, as its
    /// lines stand: one layout change, persistent indexes and expanded
    /// states following their nodes.
    void Resort();

Q_SIGNALS:
    /// The rebuild asks for a repaint of the whole control.
    void invalidateRequested();
    /// Lines were added, deleted or moved in the master lines (what is made
    /// of them is stale).
    void linesEdited();
    /// A master line's text changed (the edits' rename).
    void lineRenamed(std::size_t line);

private:
    /// Runs a change of the nodes as one reset, unless an update holds one open.
    template <typename Change>
    void resetting(Change&& change);
    /// Gives every persistent index the id map(old id) and, unless keepRows,
    /// the row of that node; drops those mapped to NoNode.
    void remapPersistent(const std::function<NodeId(NodeId)>& map, bool keepRows);

    OutlineTree tree_;
    int updateCount_ = 0;
    NodeImages images_;

    /// An edit of the master lines under a sort: edit() changes them,
    /// lineAfter maps a line before it to its line after it (SIZE_MAX:
    /// gone); the whole outline is then shown anew in its order, told as one
    /// layout change. Returns the node of newLine (a line after the edit).
    NodeId editSorted(OutlineLines& lines, const std::function<void()>& edit,
                      const std::function<std::size_t(std::size_t)>& lineAfter, std::size_t newLine);
    /// The master lines of the nodes of indexes (SIZE_MAX for an invalid one).
    std::vector<std::size_t> linesOf(const QModelIndexList& indexes) const;
    /// Gives the persistent indexes `from`, whose nodes stood for `fromLines`,
    /// the nodes of lineAfter(line).
    void remapPersistentByLine(const QModelIndexList& from, const std::vector<std::size_t>& fromLines,
                               const std::function<std::size_t(std::size_t)>& lineAfter);

    /// Finds the node of a master line, for `lookups` lookups to come.
    std::function<NodeId(std::size_t)> nodeOfLineFinder(std::size_t lookups) const;
    /// Keys the nodes' image indexes by their master lines while a change
    /// of order renumbers the nodes, and then by the nodes of lineAfter(line).
    void imagesToLines();
    void imagesToNodes(const std::function<std::size_t(std::size_t)>& lineAfter);

    SiblingSorter sorter_;
    std::function<void()> sortChanged_;
};

} // namespace zelm

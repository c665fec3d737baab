#pragma once

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QHash>
#include <QItemSelection>
#include <QPersistentModelIndex>

#include <vector>

class QKeyEvent;

namespace zelm {

class TZelmSearchTreeviewPrivate;

/// Gathers indexes given in tree order into selection ranges: one range
/// for the run of each parent's children among them (siblings are one run
/// in any stretch of tree order), so that there are as few ranges as there
/// are parents, which QItemSelectionModel walks for every isSelected().
class SiblingRuns {
public:
    void Add(const QModelIndex& index);
    /// The ranges of every index added.
    QItemSelection Take();

private:
    struct Run {
        QModelIndex top;
        QModelIndex bottom;
    };
    std::vector<Run> runs_;
    QHash<QModelIndex, std::size_t> runOfParent_;
};

/// How a TZelmSearchTreeview with MultiSelect selects several nodes: the
/// MultiSelectStyle rules for Ctrl and Shift, from keys and from code, the
/// anchor a Shift range starts at, and the selected nodes in their order.
///
/// The selection itself is the view's QItemSelectionModel's; this keeps
/// only the anchor, the node last selected alone, which counts while it is
/// still selected (a press, a search or code may select another alone).
class MultiSelection {
public:
    using TMultiSelectStyle = TZelmSearchTreeview::TMultiSelectStyle;

    explicit MultiSelection(TZelmSearchTreeviewPrivate& d) : d_(d) {}

    TMultiSelectStyle Style() const noexcept { return style_; }
    void SetStyle(TMultiSelectStyle style) { style_ = style; }

    /// Select(Node, ShiftState): toggles, selects a range or selects alone.
    void Select(NodeId node, Qt::KeyboardModifiers modifiers);
    /// Subselect(Node, Validate): toggles without moving the current node.
    void Subselect(NodeId node, bool validate);
    /// The selected nodes: how many, and the primary one first.
    int Count() const;
    NodeId Selection(int index) const;
    /// ClearSelection(KeepPrimary).
    void Clear(bool keepPrimary);

    /// With MultiSelect, Ctrl+Space and the moving keys with Ctrl or Shift;
    /// true when the key was used.
    bool HandleKey(const QKeyEvent* event);

private:
    /// Where a Shift range starts: the anchor while selected, else the
    /// current node (NoNode without one).
    NodeId rangeStart() const;
    /// Selections(0): the anchor or the current node while selected, else
    /// the first selected node in tree order.
    NodeId primary() const;
    /// Whether node may join the selection: msSiblingOnly keeps out all but
    /// the primary node's siblings.
    bool mayJoin(NodeId node) const;
    /// Selects node alone, expanding its ancestors; it becomes the anchor.
    void selectAlone(NodeId node);
    /// Makes node current and selects the range from the anchor to it.
    void selectRange(NodeId node);
    /// Toggles node, making it current first when makeCurrent.
    void toggle(NodeId node, bool makeCurrent);
    /// The nodes from one end to the other in tree order, ends included:
    /// with msVisibleOnly only those shown (and the ends), with msSiblingOnly
    /// only the siblings of from.
    std::vector<NodeId> range(NodeId from, NodeId to) const;
    /// The selected nodes in tree order.
    const std::vector<NodeId>& selectedInOrder() const;
    /// Nodes in tree order as selection ranges.
    QItemSelection selectionOf(const std::vector<NodeId>& nodes) const;
    QModelIndex indexOf(NodeId node) const;
    bool isSelected(NodeId node) const;

    TZelmSearchTreeviewPrivate& d_;
    TMultiSelectStyle style_ = TZelmSearchTreeview::msControlSelect;
    QPersistentModelIndex anchor_;
    // The selected nodes in order, for the selection they were worked out of.
    mutable QItemSelection orderedFor_;
    mutable std::vector<NodeId> ordered_;
};

} // namespace zelm

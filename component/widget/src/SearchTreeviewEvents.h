#pragma once

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QModelIndex>
#include <QTimer>

#include <vector>

namespace zelm {

class TZelmSearchTreeviewPrivate;

/// The tree's node events: asks OnChanging, OnExpanding and OnCollapsing
/// before a change made through the widget, tells OnChange (after
/// ChangeDelay), OnExpanded, OnCollapsed, OnAddition and OnDeletion after
/// it, and keeps quiet while the tree is rebuilt.
///
/// OnChanging is asked by the tree's selection model, which every change of
/// the current node passes through, whoever makes it (keys, presses, code).
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT TreeEvents {
public:
    explicit TreeEvents(TZelmSearchTreeviewPrivate& d);

    /// Gives the view the selection model that asks OnChanging; once the
    /// view has its model.
    void InstallSelectionModel();

    /// Whether the current node may become to's: OnChanging's answer, true
    /// without asking while rebuilding, for a change already allowed and
    /// where the current node moves with the rows; false for the rest of a
    /// gesture once one change was refused.
    bool AllowChange(const QModelIndex& to);
    /// Whether a node with children may be expanded or collapsed.
    bool AllowExpansion(NodeId node, bool expand);
    /// Drops from nodes, each to be toggled, those OnExpanding or
    /// OnCollapsing refuse.
    void FilterExpansions(std::vector<NodeId>& nodes);
    /// Whether a selection in the gesture under way is dropped, because the
    /// current node's change it belongs to was refused.
    bool SelectionRefused() const { return gestures_ > 0 && gestureRefused_; }

    /// The current node changed: OnChange now, or after ChangeDelay.
    void CurrentChanged();
    /// A node with children was expanded or collapsed; the same for each
    /// node of a bulk change, which toggled them all.
    void ExpansionChanged(NodeId node, bool expanded);
    void ExpansionsChanged(const std::vector<NodeId>& nodes);
    /// A node was added; a node's subtree is about to be deleted.
    void Added(NodeId node);
    void Deleting(NodeId node);

    /// A count that is raised while it lives.
    class [[nodiscard]] Scope {
    public:
        explicit Scope(int& count) : count_(count) { ++count_; }
        ~Scope() { --count_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        int& count_;
    };
    /// While it lives, the tree is rebuilt: no event, and a pending
    /// OnChange is dropped with the node it was for.
    Scope Rebuilding();
    /// While it lives, the current node moves by the view's own bookkeeping
    /// (rows going, a layout dropped): nothing is asked.
    Scope Unasked() { return Scope(unasked_); }
    /// One key press: once a change of the current node is refused, the
    /// rest of its selection is dropped too.
    Scope Gesture();

    /// A change of the current node to index, allowed already: the
    /// selection model does not ask again while it lives.
    class [[nodiscard]] Approval {
    public:
        Approval(TreeEvents& events, const QModelIndex& index) : events_(events) { events_.approved_ = index; }
        ~Approval() { events_.approved_ = QModelIndex(); }
        Approval(const Approval&) = delete;
        Approval& operator=(const Approval&) = delete;

    private:
        TreeEvents& events_;
    };

    TTVChangingEvent FOnChanging;
    TTVChangedEvent FOnChange;
    TTVExpandingEvent FOnExpanding;
    TTVCollapsingEvent FOnCollapsing;
    TTVExpandedEvent FOnExpanded;
    TTVExpandedEvent FOnCollapsed;
    TTVExpandedEvent FOnAddition;
    TTVExpandedEvent FOnDeletion;
    int changeDelay = 0;
    QTimer changeTimer;

private:
    bool quiet() const { return rebuilding_ > 0; }
    TTreeNode handle(NodeId node) const;
    void raiseChange();

    TZelmSearchTreeviewPrivate& d_;
    int rebuilding_ = 0;
    int unasked_ = 0;
    int gestures_ = 0;
    bool gestureRefused_ = false;
    QModelIndex approved_;
};

} // namespace zelm

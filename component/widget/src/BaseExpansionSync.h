#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/TreeBuilder.h>

#include <QPersistentModelIndex>
#include <QSet>

class QTreeView;

namespace zelm {

class OutlineItemModel;

/// Keeps QTreeView's own record of expanded indexes in step with the nodes'
/// expanded state, as far as that is cheap.
///
/// QTreeView's expand(), collapse(), setExpanded() and isExpanded() are not
/// virtual: called through a QTreeView*, they read and write that record,
/// one persistent index per expanded node. Holding all of them would cost a
/// rebuild of a large search far more than the rebuild itself, so the record
/// holds every expanded parent of a tree of at most SmallTree nodes, and of a
/// larger one those expanded one at a time, painted or made current since
/// the last rebuild. The view's own isExpanded() and friends read the nodes.
///
/// Its one state is the set of nodes the record holds. It writes the record
/// with the view's signals blocked: QTreeView's expanded()/collapsed() never
/// report the sync's own writes.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT BaseExpansionSync {
public:
    static constexpr std::size_t SmallTree = 2048;

    BaseExpansionSync(QTreeView& view, const OutlineItemModel& model) : view_(view), model_(model) {}

    /// After the record was emptied (a model reset, a bulk change): puts
    /// every expanded parent back when the tree is small.
    void Refill();
    /// A node's state changed, or it was painted or made current: the record
    /// follows it.
    void Follow(NodeId node);
    /// The record changed without the sync (QTreeView's own expand() or
    /// collapse() through a QTreeView*): note what it holds now.
    void Heard(NodeId node, bool expanded);
    /// Forgets what the record held (QTreeView emptied it).
    void Forget() { held_.clear(); }

private:
    void write(NodeId node, bool expanded);

    QTreeView& view_;
    const OutlineItemModel& model_;
    QSet<NodeId> held_;
};

} // namespace zelm

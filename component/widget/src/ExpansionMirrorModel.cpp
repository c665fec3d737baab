/*
 * Answers a request for an item's flags and, for an expanded parent, passes the index to the view
 * as a side effect.
 */
#include "ExpansionMirrorModel.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

namespace zelm {

ExpansionMirrorModel::ExpansionMirrorModel(TZelmSearchTreeview* view) : OutlineItemModel(view), view_(view) {}

Qt::ItemFlags ExpansionMirrorModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = OutlineItemModel::flags(index);
    const NodeId node = NodeOf(index);
    // NoNode is ruled out before the tree is asked about it.
    if (node == NoNode || !Tree().HasChildren(node))
        return flags;
    flags &= ~Qt::ItemNeverHasChildren;
    if (Expanded(node))
        view_->mirrorExpanded(index);
    return flags;
}

} // namespace zelm

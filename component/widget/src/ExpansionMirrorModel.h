#pragma once

#include "OutlineItemModel.h"

namespace zelm {

class TZelmSearchTreeview;

/// The tree's model as its view needs it.
///
/// QTreeView's expand(), collapse() and isExpanded() are not virtual: they
/// read the item's flags and QTreeView's own set of expanded indexes. Two
/// things make them tell the nodes' state:
///  - a node with children is not flagged Qt::ItemNeverHasChildren (the flat
///    rows have no model children, but QTreeView's expand() refuses an item
///    so flagged);
///  - every request for an expanded node's flags first has the view put the
///    node's index into QTreeView's set. So the set holds only the indexes
///    someone has looked at since the last rebuild (a few: the rows painted
///    or asked about), instead of one persistent index per expanded node,
///    which a rebuild would have to create and drop again.
class ExpansionMirrorModel : public OutlineItemModel {
    Q_OBJECT

public:
    explicit ExpansionMirrorModel(TZelmSearchTreeview* view);

    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TZelmSearchTreeview* view_;
};

} // namespace zelm

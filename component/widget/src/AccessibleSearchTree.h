#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QModelIndex>

namespace zelm {

class TZelmSearchTreeview;

/// Makes QAccessible describe every TZelmSearchTreeview through this
/// library's interface (once per program; later calls do nothing).
///
/// The interface shows what Qt's own one shows for a QTreeView (a tree whose
/// children are a column header and one tree item per shown row, each with
/// its name, states, table cell and select action), built from the shown
/// rows: Qt's reads QTreeView's per-row layout, which this view does not
/// keep, and would see no rows at all.
ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT void InstallAccessibleSearchTree();

/// The accessible child number of the item on a row (the column header is
/// child 0), or -1 for an invalid index.
ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT int AccessibleChildOf(const TZelmSearchTreeview* view, const QModelIndex& index);

} // namespace zelm

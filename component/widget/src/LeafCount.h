#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/OutlineTree.h>

#include <cstddef>

namespace zelm {

/// The leaves of a tree whose node ids are in pre-order
/// (OutlineTree::IdsInPreOrder): a node is a leaf when the node after it is
/// not deeper. Exported for the benchmark.
ZELM_SEARCHTREEVIEW_EXPORT std::size_t LeavesInPreOrder(const OutlineTree& tree);

} // namespace zelm

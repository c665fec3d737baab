#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/CaseMode.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/TreeBuilder.h>

#include <cstddef>
#include <string>

namespace zelm {

/// Rebuilds tree from the master line list. An empty filter gives the whole
/// outline, every node collapsed; otherwise only the leaves whose item text
/// contains the filter (A-Z folded), with their ancestors, every node
/// expanded. searchMode is set to !filter.empty() before any line is read and
/// keeps that value when the rebuild fails.
///
/// Throws ETreeViewError "Invalid level (%d) for item \"%s\"" at the first
/// line two or more levels deeper than the node before it; the nodes built
/// until then stay. Any failure invalidates the tree and is passed on.
ZELM_OUTLINECORE_EXPORT void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter,
               bool& searchMode);

/// What a rebuild made, counted while it prunes.
struct RebuildCounts {
    /// The leaves kept because their item text contains the filter; 0 without
    /// a filter.
    std::size_t MatchCount = 0;
    /// The nodes of the tree built.
    std::size_t ShownCount = 0;
};

/// BuildTree comparing in caseMode, with the counts of what it built. Every
/// rule above holds in every mode. The counts are written before the level
/// error is thrown, so they count its partial tree too; after any other
/// failure they are 0.
ZELM_OUTLINECORE_EXPORT void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter,
                                       bool& searchMode, TCaseMode caseMode, RebuildCounts& counts);

} // namespace zelm

#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/TreeBuilder.h>

#include <string>
#include <string_view>

namespace zelm {

/// Which prune a filtered rebuild runs.
enum class PrunePath {
    /// The parallel prune for a well-formed outline, the exact one otherwise.
    Fastest,
    /// The prune one line after the other, for every outline: what the
    /// fast one must agree with.
    Exact,
    /// As Fastest, but a well-formed outline is always pruned from its
    /// matching lines alone, however many match.
    FromMatches,
};

/// BuildTree with the prune chosen (for the tests that hold the two against
/// each other).
ZELM_OUTLINECORE_PRIVATE_EXPORT void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter,
                                       bool& searchMode, PrunePath path);
ZELM_OUTLINECORE_PRIVATE_EXPORT void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter,
                                               bool& searchMode, TCaseMode caseMode, RebuildCounts& counts,
                                               PrunePath path);

/// The rebuild's passes without its update bracket: prunes with the filter
/// folded in caseMode, sets counts, hands the kept lines to tree.AddLines,
/// and throws the level error after them.
void RebuildInto(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string_view foldedFilter,
                 TCaseMode caseMode, PrunePath path, RebuildCounts& counts);

} // namespace zelm

#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelm {

/// The lines whose item text (the line without its indentation) contains a
/// folded, non-empty needle once A-Z are folded, in ascending order.
///
/// It searches the packed text of all lines in one pass instead of line by
/// line, so the per-line cost is only that of lines where the needle's first
/// code unit occurs; an occurrence that runs into the next line, or starts in
/// the indentation, does not count.
ZELM_OUTLINECORE_EXPORT std::vector<std::uint32_t> FindMatchingLines(const OutlineLines& lines, std::u16string_view foldedNeedle);

} // namespace zelm

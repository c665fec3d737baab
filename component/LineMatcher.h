#pragma once

#include "OutlineLines.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelm {

/// Marks the lines whose item text (the line without its indentation)
/// contains a folded, non-empty needle once A-Z are folded: matched[i] is 1
/// for such a line i and 0 for every other.
///
/// It searches the packed text of all lines in one pass instead of line by
/// line, so the per-line cost is only that of lines where the needle's first
/// code unit occurs; an occurrence that runs into the next line, or starts in
/// the indentation, does not count.
void MarkMatchingLines(const OutlineLines& lines, std::u16string_view foldedNeedle,
                       std::vector<std::uint8_t>& matched);

} // namespace zelm

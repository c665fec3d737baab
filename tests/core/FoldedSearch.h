#pragma once

// The match of one line, written the plain way, for the tests that hold the
// core's matcher against it.

#include "CaseFold.h"

#include <string_view>

namespace coretest {

/// Whether an already folded, non-empty needle occurs in text once text is
/// folded, as a run of identical code units.
constexpr bool ContainsFolded(std::u16string_view text, std::u16string_view foldedNeedle) noexcept
{
    if (foldedNeedle.empty() || foldedNeedle.size() > text.size())
        return false;
    for (std::size_t i = 0; i + foldedNeedle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < foldedNeedle.size() && zelm::FoldCase(text[i + k]) == foldedNeedle[k])
            ++k;
        if (k == foldedNeedle.size())
            return true;
    }
    return false;
}

} // namespace coretest

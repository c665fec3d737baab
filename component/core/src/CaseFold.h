#pragma once

#include <string>
#include <string_view>

namespace zelm {

/// Folds A-Z to a-z and leaves every other code unit, non-ASCII letters too.
constexpr char16_t FoldCase(char16_t c) noexcept
{
    return static_cast<char16_t>(static_cast<unsigned>(c - u'A') < 26u ? c + 0x20 : c);
}

/// Folds a whole string in place; its length never changes.
inline void FoldCase(std::u16string& text) noexcept
{
    for (char16_t& c : text)
        c = FoldCase(c);
}

/// Whether an already folded, non-empty needle occurs in text once text is
/// folded, as a run of identical code units. Folds on the fly: no copy of text.
/// This is what a match of one line means; FindMatchingLines finds the same
/// lines for a whole outline in one pass.
constexpr bool ContainsFolded(std::u16string_view text, std::u16string_view foldedNeedle) noexcept
{
    if (foldedNeedle.empty() || foldedNeedle.size() > text.size())
        return false;
    const char16_t first = foldedNeedle.front();
    // For a letter, OR-ing in 0x20 maps exactly its two cases onto it, so the
    // first-unit scan stays one compare per unit.
    const bool letter = first >= u'a' && first <= u'z';
    const char16_t mask = letter ? 0x20 : 0;
    const std::size_t last = text.size() - foldedNeedle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (static_cast<char16_t>(text[i] | mask) != first)
            continue;
        std::size_t k = 1;
        while (k < foldedNeedle.size() && FoldCase(text[i + k]) == foldedNeedle[k])
            ++k;
        if (k == foldedNeedle.size())
            return true;
    }
    return false;
}

} // namespace zelm

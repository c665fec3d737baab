#pragma once

#include <string>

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

} // namespace zelm

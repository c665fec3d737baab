#pragma once

#include <cstddef>
#include <string_view>

namespace zelm {

/// A line split into its level and its item text.
struct LevelAndText {
    std::size_t Level = 0;      ///< number of leading tab and space code units
    std::u16string_view Text;   ///< the rest of the line, a view into it
};

/// Splits an outline line: every leading U+0009 or U+0020 is one level, and the
/// item text is everything after them. No other code unit counts.
constexpr LevelAndText SplitLevel(std::u16string_view line) noexcept
{
    std::size_t level = 0;
    while (level < line.size() && (line[level] == u'\t' || line[level] == u' '))
        ++level;
    return {level, line.substr(level)};
}

} // namespace zelm

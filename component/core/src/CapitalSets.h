#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>
#include <Zelm/OutlineCore/OutlineLines.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace zelm {

// A line's capitals: one bit per A-Z (bit c - 'A') that its item text holds.
// The letter set folds A-Z into a-z, so in MatchCase it cannot tell "e"
// from "E"; with the capitals beside it, a capital letter alone is decided
// by them, and a small letter by them wherever the line lacks its capital.
// They cost 4 bytes a line, so they are made only for the first MatchCase
// filter that asks (in parallel, about a scan of the text) and live with the
// line list's other derived data, which a load or edit drops.

/// The capital bit of one code unit; 0 for every unit but A-Z.
constexpr std::uint32_t CapitalBit(char16_t c) noexcept
{
    const unsigned offset = static_cast<unsigned>(c) - u'A';
    return offset < 26 ? std::uint32_t{1} << offset : 0;
}

/// The capitals of a text.
constexpr std::uint32_t CapitalsOf(std::u16string_view text) noexcept
{
    std::uint32_t set = 0;
    for (const char16_t c : text)
        set |= CapitalBit(c);
    return set;
}

/// Every line's capitals, made in parallel chunks.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::unique_ptr<std::uint32_t[]> MakeCapitalSets(const OutlineLines& lines);

} // namespace zelm

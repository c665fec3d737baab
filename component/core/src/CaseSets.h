#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>
#include <Zelm/OutlineCore/OutlineLines.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zelm {

// A line's case set, for MatchCase: the letter set folds A-Z into a-z, so it
// cannot tell "e" from "E". Bits 0-25 say which capitals A-Z the item text
// holds; bits 26-31 say, for the first six of those capitals (in A-Z order),
// whether the text holds the small letter too. Together with the letter set
// that decides a one-letter filter of A-Z or a-z in every line with at most
// six different capitals (nearly every line of prose), in 4 bytes a line.
// They are made only for the first MatchCase filter that asks (in parallel,
// about a scan of the text) and live with the line list's other derived
// data, which a load or edit drops.

inline constexpr std::uint32_t CaseSetCapitals = (std::uint32_t{1} << 26) - 1;
inline constexpr unsigned CaseSetPairs = 6; // capitals whose small letter is recorded

/// The capital bit of one code unit (bit c - 'A'); 0 for every unit but A-Z.
constexpr std::uint32_t CapitalBit(char16_t c) noexcept
{
    const unsigned offset = static_cast<unsigned>(c) - u'A';
    return offset < 26 ? std::uint32_t{1} << offset : 0;
}

/// The capitals of a text, bits 0-25.
constexpr std::uint32_t CapitalsOf(std::u16string_view text) noexcept
{
    std::uint32_t set = 0;
    for (const char16_t c : text)
        set |= CapitalBit(c);
    return set;
}

/// The case set of a text.
constexpr std::uint32_t CaseSetOf(std::u16string_view text) noexcept
{
    std::uint32_t capitals = 0;
    std::uint32_t smalls = 0; // bit c - 'a'
    for (const char16_t c : text) {
        capitals |= CapitalBit(c);
        smalls |= CapitalBit(static_cast<char16_t>(c - 0x20));
    }
    std::uint32_t set = capitals;
    unsigned pair = 0;
    for (std::uint32_t left = capitals & smalls; left != 0 && pair < CaseSetPairs; left &= left - 1) {
        const std::uint32_t letter = left & (~left + 1);
        pair = static_cast<unsigned>(std::popcount(capitals & (letter - 1)));
        if (pair < CaseSetPairs)
            set |= std::uint32_t{1} << (26 + pair);
    }
    return set;
}

/// The number of bits set, in a few instructions inline: std::popcount is a
/// library call without the popcnt instruction (which the build may not
/// assume), and the walk asks this of every line holding the filter's
/// letter in both cases (on the English benchmark outline, with "e", that
/// call was 3 % of the rebuild).
constexpr unsigned CountBits(std::uint32_t bits) noexcept
{
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
    return (bits * 0x01010101u) >> 24;
}

/// What a case set says of the small letter whose capital bit is `capital`,
/// in a line whose letter set holds the letter in one case or the other:
/// 1 the line holds it, 0 it does not, -1 the set cannot tell.
constexpr int HoldsSmallLetter(std::uint32_t set, std::uint32_t capital) noexcept
{
    if ((set & capital) == 0)
        return 1; // the letter is there, and not as a capital
    const auto pair = CountBits(set & CaseSetCapitals & (capital - 1));
    if (pair >= CaseSetPairs)
        return -1;
    return static_cast<int>((set >> (26 + pair)) & 1);
}

/// The small letters a-z of a text, bit c - 'a': for a one-letter MatchCase
/// filter of a-z, which this decides alone in one read a line, as the letter
/// set decides a one-letter AsciiFold filter (the case set would need the
/// letter set read too, and its pairs fall short past six capitals).
constexpr std::uint32_t SmallLettersOf(std::u16string_view text) noexcept
{
    std::uint32_t set = 0;
    for (const char16_t c : text)
        set |= CapitalBit(static_cast<char16_t>(c - 0x20));
    return set;
}

/// Every line's case set, made in parallel chunks.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::unique_ptr<std::uint32_t[]> MakeCaseSets(const OutlineLines& lines);
/// Every line's small letters, made in parallel chunks.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::unique_ptr<std::uint32_t[]> MakeSmallLetterSets(const OutlineLines& lines);

} // namespace zelm

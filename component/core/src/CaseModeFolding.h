#pragma once

// Folding per case mode, and what it means for the matcher: which code units
// of a text can stand for one unit of a folded filter, and which letter sets
// a line must hold for the filter to occur in it.

#include <Zelm/OutlineCore/CaseMode.h>
#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include "CaseFold.h"
#include "UnicodeCaseFoldTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelm {

/// Unicode's simple folding of one code unit, from the generated table.
constexpr char16_t FoldUnicode(char16_t c) noexcept
{
    return static_cast<char16_t>(c + unicodefold::Differences[unicodefold::BlockOfHighByte[c >> 8]][c & 0xFF]);
}

/// One code unit folded in a mode.
constexpr char16_t FoldUnit(char16_t c, TCaseMode mode) noexcept
{
    switch (mode) {
    case TCaseMode::UnicodeFold: return FoldUnicode(c);
    case TCaseMode::MatchCase: return c;
    case TCaseMode::AsciiFold: break;
    }
    return FoldCase(c);
}

/// Folds a whole string in place; its length never changes.
ZELM_OUTLINECORE_PRIVATE_EXPORT void FoldCase(std::u16string& text, TCaseMode mode) noexcept;

/// The code units that fold to one folded unit, as tests of the form
/// (c | Masks[i]) == Units[i]: two units one bit apart share one test, so
/// that A and a, or Ä and ä, cost one compare.
struct UnitAlternatives {
    static constexpr std::size_t Most = 4;
    std::array<char16_t, Most> Units{};
    std::array<char16_t, Most> Masks{};
    std::size_t Count = 0;

    constexpr bool Contains(char16_t c) const noexcept
    {
        for (std::size_t i = 0; i < Count; ++i) {
            if (static_cast<char16_t>(c | Masks[i]) == Units[i])
                return true;
        }
        return false;
    }
};

static_assert(unicodefold::MostUnitsPerFolding <= UnitAlternatives::Most);

/// The units that fold to `folded` (itself included) in a mode.
ZELM_OUTLINECORE_PRIVATE_EXPORT UnitAlternatives AlternativesOf(char16_t folded, TCaseMode mode) noexcept;

/// The letter classes every line that contains the folded needle holds: for
/// each unit of the needle, the class of the units that fold to it, when they
/// all lie in one class (in UnicodeFold, k and s also stand for the Kelvin
/// sign and the long s, which are not ASCII: those units ask for nothing).
ZELM_OUTLINECORE_PRIVATE_EXPORT std::uint32_t RequiredLetterSet(std::u16string_view foldedNeedle,
                                                                TCaseMode mode) noexcept;

/// Whether a line's letter set alone tells if it holds the folded needle:
/// a one-letter needle whose class holds only units that fold to it. Never in
/// MatchCase, whose sets cannot tell a from A: there the lines' capitals
/// decide instead, where the matcher is given them (LineMatcher::UseCaseSets).
ZELM_OUTLINECORE_PRIVATE_EXPORT bool LetterSetDecides(std::u16string_view foldedNeedle, TCaseMode mode) noexcept;

} // namespace zelm

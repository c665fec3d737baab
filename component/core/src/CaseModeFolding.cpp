#include "CaseModeFolding.h"

#include "LetterSet.h"

#include <algorithm>
#include <bit>

namespace zelm {

namespace {

/// The entries of the table's Sources for the units that fold to `folded`.
auto sourcesOf(char16_t folded) noexcept
{
    return std::equal_range(unicodefold::Sources.begin(), unicodefold::Sources.end(),
                            std::pair<char16_t, char16_t>{folded, 0},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
}

} // namespace

void FoldCase(std::u16string& text, TCaseMode mode) noexcept
{
    switch (mode) {
    case TCaseMode::AsciiFold: FoldCase(text); return;
    case TCaseMode::MatchCase: return;
    case TCaseMode::UnicodeFold: break;
    }
    for (char16_t& c : text)
        c = FoldUnicode(c);
}

std::u16string FoldText(std::u16string_view text, TCaseMode mode)
{
    std::u16string folded(text);
    FoldCase(folded, mode);
    return folded;
}

UnitAlternatives AlternativesOf(char16_t folded, TCaseMode mode) noexcept
{
    UnitAlternatives alternatives;
    if (mode != TCaseMode::UnicodeFold) {
        alternatives.Units[0] = folded;
        // In AsciiFold, OR-ing in 0x20 maps exactly the two cases of a letter onto it.
        alternatives.Masks[0] = mode == TCaseMode::AsciiFold && folded >= u'a' && folded <= u'z' ? 0x20 : 0;
        alternatives.Count = 1;
        return alternatives;
    }

    std::array<char16_t, UnitAlternatives::Most> units{folded};
    std::size_t count = 1;
    const auto sources = sourcesOf(folded);
    for (auto it = sources.first; it != sources.second && count < units.size(); ++it)
        units[count++] = it->second;

    // Pair the units that differ in one bit; each pair is one test.
    std::array<bool, UnitAlternatives::Most> used{};
    for (std::size_t i = 0; i < count; ++i) {
        if (used[i])
            continue;
        used[i] = true;
        char16_t mask = 0;
        for (std::size_t j = i + 1; j < count && mask == 0; ++j) {
            const auto difference = static_cast<char16_t>(units[i] ^ units[j]);
            if (!used[j] && std::has_single_bit(static_cast<unsigned>(difference))) {
                used[j] = true;
                mask = difference;
            }
        }
        alternatives.Units[alternatives.Count] = static_cast<char16_t>(units[i] | mask);
        alternatives.Masks[alternatives.Count] = mask;
        ++alternatives.Count;
    }
    return alternatives;
}

namespace {

/// The union of the letter classes of every unit that folds to `folded`.
std::uint32_t classesFoldingTo(char16_t folded, TCaseMode mode) noexcept
{
    if (mode != TCaseMode::UnicodeFold)
        return LetterClass(folded); // A-Z share their class with a-z
    std::uint32_t classes = LetterClass(folded);
    const auto sources = sourcesOf(folded);
    for (auto it = sources.first; it != sources.second; ++it)
        classes |= LetterClass(it->second);
    return classes;
}

} // namespace

std::uint32_t RequiredLetterSet(std::u16string_view foldedNeedle, TCaseMode mode) noexcept
{
    std::uint32_t required = 0;
    for (const char16_t c : foldedNeedle) {
        const std::uint32_t classes = classesFoldingTo(c, mode);
        if (std::has_single_bit(classes))
            required |= classes;
    }
    return required;
}

bool LetterSetDecides(std::u16string_view foldedNeedle, TCaseMode mode) noexcept
{
    if (foldedNeedle.size() != 1 || foldedNeedle[0] < u'a' || foldedNeedle[0] > u'z')
        return false;
    // The letter's class is its two cases; both must fold to it, and nothing
    // outside the class may.
    const char16_t letter = foldedNeedle[0];
    const UnitAlternatives alternatives = AlternativesOf(letter, mode);
    return alternatives.Contains(letter) && alternatives.Contains(static_cast<char16_t>(letter - 0x20))
        && classesFoldingTo(letter, mode) == LetterClass(letter);
}

} // namespace zelm

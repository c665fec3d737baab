#pragma once

#include <cstdint>
#include <string_view>

namespace zelm {

// A line's letter set: one bit per class of code unit that its item text
// holds, 4 bytes a line, made while the lines are split. A filter can only
// occur in a line whose set holds every class of the filter's units, so the
// matcher reads the text of those lines alone; and each of a-z is a class of
// its own (A-Z folded in, as AsciiFold and UnicodeFold fold them), so for a
// one-letter filter the set alone decides in those modes (see
// CaseModeFolding.h for what each mode may ask of a set).

inline constexpr std::uint32_t LetterSpace = 1u << 26;
inline constexpr std::uint32_t LetterDigit = 1u << 27;
inline constexpr std::uint32_t LetterDot = 1u << 28;
inline constexpr std::uint32_t LetterSlash = 1u << 29;      // / and \ (paths)
inline constexpr std::uint32_t LetterOtherAscii = 1u << 30; // every other unit below U+0080
inline constexpr std::uint32_t LetterNonAscii = 1u << 31;   // U+0080 and above

/// The class bit of one code unit.
constexpr std::uint32_t LetterClass(char16_t c) noexcept
{
    if (c >= 0x80)
        return LetterNonAscii;
    const char16_t folded = static_cast<char16_t>(c | 0x20);
    if (folded >= u'a' && folded <= u'z')
        return 1u << (folded - u'a');
    if (c == u' ')
        return LetterSpace;
    if (c >= u'0' && c <= u'9')
        return LetterDigit;
    if (c == u'.')
        return LetterDot;
    if (c == u'/' || c == u'\\')
        return LetterSlash;
    return LetterOtherAscii;
}

/// The letter set of a text.
constexpr std::uint32_t LetterSetOf(std::u16string_view text) noexcept
{
    std::uint32_t set = 0;
    for (const char16_t c : text)
        set |= LetterClass(c);
    return set;
}

} // namespace zelm

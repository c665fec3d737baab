#include "LineMatcher.h"

#include "CaseFold.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelm {

namespace {

/// The first position in [from, to) whose code unit, OR-ed with mask, is
/// first; or to. This scan is the rebuild's inner loop: with SSE2 it tests
/// eight code units per step, which the benchmark shows is what keeps a
/// filtered rebuild near the speed of a plain scan of the text.
std::size_t findCandidate(const char16_t* text, std::size_t from, std::size_t to, char16_t first,
                          char16_t mask) noexcept
{
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(first));
    const __m128i bits = _mm_set1_epi16(static_cast<short>(mask));
    for (; at + 8 <= to; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(units, bits), wanted));
        if (hits != 0)
            return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits))) / 2;
    }
#endif
    for (; at < to; ++at) {
        if (static_cast<char16_t>(text[at] | mask) == first)
            return at;
    }
    return to;
}

/// Whether text at position holds the rest of the needle after its first unit.
bool restMatches(const char16_t* text, std::u16string_view foldedNeedle) noexcept
{
    for (std::size_t k = 1; k < foldedNeedle.size(); ++k) {
        if (FoldCase(text[k]) != foldedNeedle[k])
            return false;
    }
    return true;
}

} // namespace

std::vector<std::uint32_t> FindMatchingLines(const OutlineLines& lines, std::u16string_view foldedNeedle)
{
    std::vector<std::uint32_t> matched;
    const std::u16string_view text = lines.PackedText();
    const std::size_t needleLength = foldedNeedle.size();
    if (needleLength == 0 || needleLength > text.size())
        return matched;
    const char16_t first = foldedNeedle.front();
    // For a letter, OR-ing in 0x20 maps exactly its two cases onto it.
    const char16_t mask = first >= u'a' && first <= u'z' ? 0x20 : 0;
    const std::size_t lastStart = text.size() - needleLength + 1;

    std::size_t line = 0;
    std::size_t at = 0;
    while ((at = findCandidate(text.data(), at, lastStart, first, mask)) < lastStart) {
        while (lines.LineEnd(line) <= at)
            ++line;
        const std::size_t lineEnd = lines.LineEnd(line);
        const std::size_t itemBegin = lines.LineBegin(line) + lines.Level(line);
        if (at < itemBegin) {
            at = itemBegin; // the indentation is not item text
        } else if (at + needleLength <= lineEnd && restMatches(text.data() + at, foldedNeedle)) {
            matched.push_back(static_cast<std::uint32_t>(line));
            at = lineEnd; // one occurrence settles the line
        } else {
            ++at;
        }
    }
    return matched;
}

} // namespace zelm

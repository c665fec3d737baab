#include "LineMatcher.h"

#include "CaseFold.h"
#include "LetterSet.h"
#include "ParallelLoops.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelm {

namespace {

/// The first position in [from, to) whose code unit, OR-ed with mask, is
/// first; or to. With SSE2 it tests eight code units per step.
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

} // namespace

LineMatcher::LineMatcher(std::u16string_view foldedFilter) noexcept
    : needle_(foldedFilter), needleSet_(LetterSetOf(foldedFilter)), decided_(LetterSetDecides(foldedFilter))
{
    // For a letter, OR-ing in 0x20 maps exactly its two cases onto it.
    if (!needle_.empty() && needle_.front() >= u'a' && needle_.front() <= u'z')
        firstMask_ = 0x20;
}

bool LineMatcher::TextContains(std::u16string_view text) const noexcept
{
    const std::size_t length = needle_.size();
    if (length == 0 || length > text.size())
        return false;
    const char16_t first = needle_.front();
    const char16_t last = needle_.back();
    const std::size_t lastStart = text.size() - length + 1;
    for (std::size_t at = 0; (at = findCandidate(text.data(), at, lastStart, first, firstMask_)) < lastStart; ++at) {
        if (FoldCase(text[at + length - 1]) != last)
            continue;
        std::size_t k = 1;
        while (k + 1 < length && FoldCase(text[at + k]) == needle_[k])
            ++k;
        if (k + 1 >= length)
            return true;
    }
    return false;
}

std::vector<std::uint32_t> FindMatchingLines(const OutlineLines& lines, std::u16string_view foldedNeedle)
{
    std::vector<std::uint32_t> matched;
    if (foldedNeedle.empty())
        return matched;
    const LineMatcher matcher(foldedNeedle);
    const std::size_t count = lines.Count();
    const std::size_t chunks = parallel::ChunkCount(count, 1 << 14);
    std::vector<std::vector<std::uint32_t>> found(chunks);
    parallel::ForEachChunk(chunks, [&](std::size_t chunk) {
        const std::size_t end = parallel::ChunkBegin(count, chunks, chunk + 1);
        for (std::size_t line = parallel::ChunkBegin(count, chunks, chunk); line < end; ++line) {
            if (matcher.Matches(lines, line))
                found[chunk].push_back(static_cast<std::uint32_t>(line));
        }
    });
    for (const std::vector<std::uint32_t>& part : found)
        matched.insert(matched.end(), part.begin(), part.end());
    return matched;
}

} // namespace zelm

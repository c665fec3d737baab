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

/// The movemask bits of the first `left` positions of an eight-unit block.
constexpr unsigned blockMask(std::size_t left) noexcept
{
    return left >= 8 ? 0xFFFFu : (1u << (2 * left)) - 1;
}

/// The first position in [from, to) whose code unit, OR-ed with mask, is
/// first; or to. With SSE2 it tests eight code units per step.
std::size_t findCandidate(const char16_t* text, std::size_t from, std::size_t to, std::size_t readable,
                          char16_t first, char16_t mask) noexcept
{
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(first));
    const __m128i bits = _mm_set1_epi16(static_cast<short>(mask));
    // Blocks may run past `to` (into the next lines) while they stay readable;
    // hits past `to` are masked off.
    for (; at < to && at + 8 <= readable; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(units, bits), wanted)))
            & blockMask(to - at);
        if (hits != 0)
            return at + static_cast<std::size_t>(std::countr_zero(hits)) / 2;
    }
    if (at >= to)
        return to;
#endif
    for (; at < to; ++at) {
        if (static_cast<char16_t>(text[at] | mask) == first)
            return at;
    }
    return to;
}

/// The first position in [from, to) where the unit OR-ed with firstMask is
/// first and the unit `span` later, OR-ed with lastMask, is last; or to. Both
/// ends of the filter are tested at once, eight positions a step, so a
/// common first letter alone does not stop the scan.
std::size_t findBothEnds(const char16_t* text, std::size_t from, std::size_t to, std::size_t readable,
                         std::size_t span, char16_t first, char16_t firstMask, char16_t last, char16_t lastMask) noexcept
{
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i wantedFirst = _mm_set1_epi16(static_cast<short>(first));
    const __m128i bitsFirst = _mm_set1_epi16(static_cast<short>(firstMask));
    const __m128i wantedLast = _mm_set1_epi16(static_cast<short>(last));
    const __m128i bitsLast = _mm_set1_epi16(static_cast<short>(lastMask));
    for (; at < to && at + span + 8 <= readable; at += 8) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + span));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(_mm_or_si128(head, bitsFirst), wantedFirst),
                                           _mm_cmpeq_epi16(_mm_or_si128(tail, bitsLast), wantedLast));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(both)) & blockMask(to - at);
        if (hits != 0)
            return at + static_cast<std::size_t>(std::countr_zero(hits)) / 2;
    }
    if (at >= to)
        return to;
#endif
    for (; at < to; ++at) {
        if (static_cast<char16_t>(text[at] | firstMask) == first
            && static_cast<char16_t>(text[at + span] | lastMask) == last)
            return at;
    }
    return to;
}

/// The mask that, OR-ed in, maps both cases of a folded letter onto it.
constexpr char16_t caseMask(char16_t folded) noexcept
{
    return folded >= u'a' && folded <= u'z' ? 0x20 : 0;
}

} // namespace

LineMatcher::LineMatcher(std::u16string_view foldedFilter) noexcept
    : needle_(foldedFilter), needleSet_(LetterSetOf(foldedFilter)), decided_(LetterSetDecides(foldedFilter))
{
    // For a letter, OR-ing in 0x20 maps exactly its two cases onto it.
    if (!needle_.empty())
        firstMask_ = caseMask(needle_.front());
}

bool LineMatcher::TextContains(std::u16string_view text) const noexcept
{
    return TextContains(text, text.size());
}

bool LineMatcher::TextContains(std::u16string_view text, std::size_t readable) const noexcept
{
    const std::size_t length = needle_.size();
    if (length == 0 || length > text.size())
        return false;
    const char16_t first = needle_.front();
    const char16_t last = needle_.back();
    const std::size_t lastStart = text.size() - length + 1;
    if (length == 1)
        return findCandidate(text.data(), 0, lastStart, readable, first, firstMask_) < lastStart;
    for (std::size_t at = 0;
         (at = findBothEnds(text.data(), at, lastStart, readable, length - 1, first, firstMask_, last,
                            caseMask(last)))
         < lastStart;
         ++at) {
        std::size_t k = 1;
        while (k + 1 < length && FoldCase(text[at + k]) == needle_[k])
            ++k;
        if (k + 1 >= length)
            return true;
    }
    return false;
}

bool LineMatcher::restMatches(const char16_t* at) const noexcept
{
    for (std::size_t k = 1; k + 1 < needle_.size(); ++k) {
        if (FoldCase(at[k]) != needle_[k])
            return false;
    }
    return true;
}

bool LineMatcher::ManyCandidates(const OutlineLines& lines) const noexcept
{
    if (decided_ || needleSet_ == 0)
        return false;
    const std::size_t count = lines.Count();
    const std::size_t step = std::max<std::size_t>(1, count / 4096);
    std::size_t sampled = 0;
    std::size_t admitted = 0;
    for (std::size_t line = 0; line < count; line += step, ++sampled)
        admitted += (lines.LetterSet(line) & needleSet_) == needleSet_;
    return admitted * 16 >= sampled;
}

void LineMatcher::MarkMatchesInOneScan(const OutlineLines& lines, std::size_t begin, std::size_t end,
                                       std::uint64_t* bits, std::size_t firstBit) const noexcept
{
    const std::size_t length = needle_.size();
    if (begin >= end || length == 0)
        return;
    const char16_t* const text = lines.Text();
    const std::size_t from = lines.LineBegin(begin);
    const std::size_t to = lines.LineEnd(end - 1);
    if (to - from < length)
        return;
    const std::size_t lastStart = to - length + 1;
    const char16_t first = needle_.front();
    const char16_t last = needle_.back();
    std::size_t line = begin;
    for (std::size_t at = from;;) {
        at = length == 1 ? findCandidate(text, at, lastStart, lines.TextSize(), first, firstMask_)
                         : findBothEnds(text, at, lastStart, lines.TextSize(), length - 1, first, firstMask_, last,
                                        caseMask(last));
        if (at >= lastStart)
            return;
        while (line + 1 < end && lines.LineBegin(line + 1) <= at)
            ++line;
        const std::size_t lineEnd = lines.LineEnd(line);
        const std::size_t itemBegin = lines.LineBegin(line) + lines.Level(line);
        if (at < itemBegin) {
            at = itemBegin; // the indentation is not item text
            continue;
        }
        if (at + length <= lineEnd && restMatches(text + at)) {
            const std::size_t bit = firstBit + line - begin;
            bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
            if (line + 1 == end)
                return;
            at = lines.LineBegin(++line); // one occurrence settles the line
        } else {
            ++at;
        }
    }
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
        const std::size_t begin = parallel::ChunkBegin(count, chunks, chunk);
        const std::size_t end = parallel::ChunkBegin(count, chunks, chunk + 1);
        for (std::size_t line = begin; line < end; ++line) {
            if (matcher.Matches(lines, line))
                found[chunk].push_back(static_cast<std::uint32_t>(line));
        }
    });
    for (const std::vector<std::uint32_t>& part : found)
        matched.insert(matched.end(), part.begin(), part.end());
    return matched;
}

} // namespace zelm

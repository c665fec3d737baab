#include "LineMatcher.h"

#include "CaseFold.h"
#include "NarrowingCache.h"
#include "ParallelLoops.h"

#include <bit>
#include <new>
#include <type_traits>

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

/// The units that stand for one unit of the filter, as N tests (the
/// alternatives, the last repeated to fill N), ready for eight units a step.
template <std::size_t N>
struct UnitProbe {
    char16_t units[N];
    char16_t masks[N];
#if defined(__SSE2__)
    __m128i wanted[N];
    __m128i bits[N];
#endif

    explicit UnitProbe(const UnitAlternatives& alternatives) noexcept
    {
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t from = std::min(i, alternatives.Count - 1);
            units[i] = alternatives.Units[from];
            masks[i] = alternatives.Masks[from];
#if defined(__SSE2__)
            wanted[i] = _mm_set1_epi16(static_cast<short>(units[i]));
            bits[i] = _mm_set1_epi16(static_cast<short>(masks[i]));
#endif
        }
    }

    bool Contains(char16_t c) const noexcept
    {
        bool found = static_cast<char16_t>(c | masks[0]) == units[0];
        for (std::size_t i = 1; i < N; ++i)
            found |= static_cast<char16_t>(c | masks[i]) == units[i];
        return found;
    }

#if defined(__SSE2__)
    /// Every lane whose unit is one of the alternatives set to all ones.
    __m128i Hits(__m128i block) const noexcept
    {
        __m128i hits = _mm_cmpeq_epi16(_mm_or_si128(block, bits[0]), wanted[0]);
        for (std::size_t i = 1; i < N; ++i)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_or_si128(block, bits[i]), wanted[i]));
        return hits;
    }
#endif
};

/// The first position in [from, to) whose code unit the probe holds; or to.
/// With SSE2 it tests eight code units per step.
template <std::size_t N>
std::size_t findCandidate(const char16_t* text, std::size_t from, std::size_t to, std::size_t readable,
                          const UnitProbe<N>& first) noexcept
{
    std::size_t at = from;
#if defined(__SSE2__)
    // Blocks may run past `to` (into the next lines) while they stay readable;
    // hits past `to` are masked off.
    for (; at < to && at + 8 <= readable; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(first.Hits(units))) & blockMask(to - at);
        if (hits != 0)
            return at + static_cast<std::size_t>(std::countr_zero(hits)) / 2;
    }
    if (at >= to)
        return to;
#endif
    for (; at < to; ++at) {
        if (first.Contains(text[at]))
            return at;
    }
    return to;
}

/// The first position in [from, to) whose unit the first probe holds and
/// whose unit `span` later the last probe holds; or to. Both ends of the
/// filter are tested at once, eight positions a step, so a common first
/// letter alone does not stop the scan.
template <std::size_t N>
std::size_t findBothEnds(const char16_t* text, std::size_t from, std::size_t to, std::size_t readable,
                         std::size_t span, const UnitProbe<N>& first, const UnitProbe<N>& last) noexcept
{
    std::size_t at = from;
#if defined(__SSE2__)
    for (; at < to && at + span + 8 <= readable; at += 8) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + span));
        const __m128i both = _mm_and_si128(first.Hits(head), last.Hits(tail));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(both)) & blockMask(to - at);
        if (hits != 0)
            return at + static_cast<std::size_t>(std::countr_zero(hits)) / 2;
    }
    if (at >= to)
        return to;
#endif
    for (; at < to; ++at) {
        if (first.Contains(text[at]) && last.Contains(text[at + span]))
            return at;
    }
    return to;
}

/// The folding of each mode, as a type, so that the compare loops are made
/// once per mode.
struct AsciiFolding {
    static constexpr char16_t Fold(char16_t c) noexcept { return FoldCase(c); }
};
struct NoFolding {
    static constexpr char16_t Fold(char16_t c) noexcept { return c; }
};
struct UnicodeFolding {
    static constexpr char16_t Fold(char16_t c) noexcept { return FoldUnicode(c); }
};

/// Whether the units between the needle's first and last match at `at`
/// (both ends already tested).
template <typename Folding>
bool restMatches(const char16_t* at, std::u16string_view needle) noexcept
{
    for (std::size_t k = 1; k + 1 < needle.size(); ++k) {
        if (Folding::Fold(at[k]) != needle[k])
            return false;
    }
    return true;
}

/// Calls body(folding, width) with the folding of the mode and the number of
/// tests per end as types: AsciiFold and MatchCase need one test per end, and
/// UnicodeFold one, two or four.
template <typename Body>
decltype(auto) withFolding(TCaseMode mode, std::size_t width, Body&& body)
{
    using One = std::integral_constant<std::size_t, 1>;
    switch (mode) {
    case TCaseMode::MatchCase: return body(NoFolding{}, One{});
    case TCaseMode::UnicodeFold:
        if (width == 1)
            return body(UnicodeFolding{}, One{});
        if (width == 2)
            return body(UnicodeFolding{}, std::integral_constant<std::size_t, 2>{});
        return body(UnicodeFolding{}, std::integral_constant<std::size_t, 4>{});
    case TCaseMode::AsciiFold: break;
    }
    return body(AsciiFolding{}, One{});
}

} // namespace

LineMatcher::LineMatcher(std::u16string_view foldedFilter, TCaseMode mode) noexcept
    : needle_(foldedFilter), mode_(mode), needleSet_(RequiredLetterSet(foldedFilter, mode)),
      decided_(LetterSetDecides(foldedFilter, mode))
{
    if (needle_.empty())
        return;
    first_ = AlternativesOf(needle_.front(), mode);
    last_ = AlternativesOf(needle_.back(), mode);
    const std::size_t most = std::max(first_.Count, last_.Count);
    width_ = most <= 1 ? 1 : most == 2 ? 2 : 4;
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
    return withFolding(mode_, width_, [&](auto folding, auto width) {
        using Folding = decltype(folding);
        constexpr std::size_t N = decltype(width)::value;
        const UnitProbe<N> first(first_);
        const std::size_t lastStart = text.size() - length + 1;
        if (length == 1)
            return findCandidate(text.data(), 0, lastStart, readable, first) < lastStart;
        const UnitProbe<N> last(last_);
        for (std::size_t at = 0; (at = findBothEnds(text.data(), at, lastStart, readable, length - 1, first, last))
             < lastStart;
             ++at) {
            if (restMatches<Folding>(text.data() + at, needle_))
                return true;
        }
        return false;
    });
}

void LineMatcher::UseCaseSets(const OutlineLines& lines) noexcept
{
    if (mode_ != TCaseMode::MatchCase || needle_.empty())
        return;
    const std::uint32_t capitals = CapitalsOf(needle_);
    const bool oneLetter = needle_.size() == 1 && (capitals != 0 || (needle_[0] >= u'a' && needle_[0] <= u'z'));
    if (capitals == 0 && !oneLetter)
        return; // a filter of small letters alone: the case sets rule out nothing
    needleCapitals_ = capitals;
    oneLetter_ = oneLetter;
    smallCapital_ = oneLetter && capitals == 0 ? CapitalBit(static_cast<char16_t>(needle_[0] - 0x20)) : 0;
    try {
        // One small letter: its own sets decide it in one read a line.
        if (smallCapital_ != 0 && (smallSets_ = NarrowingCacheLease::SmallLetterSets(lines)) != nullptr)
            return;
        caseSets_ = NarrowingCacheLease::CaseSets(lines);
    } catch (const std::bad_alloc&) {
        smallSets_ = nullptr;
        caseSets_ = nullptr;
    }
}

bool LineMatcher::MatchesOutOfLine(const OutlineLines& lines, std::size_t line) const noexcept
{
    return Matches(lines, line);
}

bool LineMatcher::readsText(const OutlineLines& lines, std::size_t line) const noexcept
{
    if (decided_ || (lines.LetterSet(line) & needleSet_) != needleSet_)
        return false;
    if (smallSets_ != nullptr)
        return false;
    return caseSets_ == nullptr || decidedByCaseSet(caseSets_[line]) < 0;
}

bool LineMatcher::ManyCandidates(const OutlineLines& lines) const noexcept
{
    if (decided_ || needle_.empty())
        return false;
    const std::size_t count = lines.Count();
    const std::size_t step = std::max<std::size_t>(1, count / 4096);
    std::size_t sampled = 0;
    std::size_t admitted = 0;
    for (std::size_t line = 0; line < count; line += step, ++sampled)
        admitted += readsText(lines, line);
    return admitted * 16 >= sampled;
}

void LineMatcher::MarkMatchesInOneScan(const OutlineLines& lines, std::size_t begin, std::size_t end,
                                       std::uint64_t* bits, std::size_t firstBit) const noexcept
{
    if (needle_.empty())
        return;
    // Bit (firstBit + line - begin) is bit (line - base), in modular arithmetic.
    const std::size_t base = begin - firstBit;
    // Edited lines break the text into runs; a line an edit wrote is a run
    // of its own, in the arena, and searched alone.
    for (std::size_t run = begin; run < end;) {
        const std::size_t runEnd = lines.RunEnd(run, end);
        if (runEnd == run + 1 && lines.LineBegin(run) >= lines.TextSize()) {
            if (Matches(lines, run))
                bits[(run - base) / 64] |= std::uint64_t{1} << ((run - base) % 64);
        } else {
            markRun(lines, run, runEnd, base, bits);
        }
        run = runEnd;
    }
}

void LineMatcher::markRun(const OutlineLines& lines, std::size_t runBegin, std::size_t end, std::size_t begin,
                          std::uint64_t* bits) const noexcept
{
    const std::size_t length = needle_.size();
    const char16_t* const text = lines.Text();
    const std::size_t from = lines.LineBegin(runBegin);
    const std::size_t to = lines.LineEnd(end - 1);
    if (to < from + length)
        return;
    withFolding(mode_, width_, [&](auto folding, auto width) {
        using Folding = decltype(folding);
        constexpr std::size_t N = decltype(width)::value;
        const UnitProbe<N> first(first_);
        const UnitProbe<N> last(last_);
        const std::size_t lastStart = to - length + 1;
        std::size_t line = runBegin;
        for (std::size_t at = from;;) {
            at = length == 1 ? findCandidate(text, at, lastStart, lines.TextSize(), first)
                             : findBothEnds(text, at, lastStart, lines.TextSize(), length - 1, first, last);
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
            if (at + length <= lineEnd && restMatches<Folding>(text + at, needle_)) {
                bits[(line - begin) / 64] |= std::uint64_t{1} << ((line - begin) % 64);
                if (line + 1 == end)
                    return;
                at = lines.LineBegin(++line); // one occurrence settles the line
            } else {
                ++at;
            }
        }
    });
}

std::vector<std::uint32_t> FindMatchingLines(const OutlineLines& lines, std::u16string_view foldedNeedle,
                                             TCaseMode mode)
{
    std::vector<std::uint32_t> matched;
    if (foldedNeedle.empty())
        return matched;
    const LineMatcher matcher(foldedNeedle, mode);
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

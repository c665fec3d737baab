#include "LineMatcher.h"

#include "BlockScans.h"
#include "CaseFold.h"
#include "NarrowingCache.h"
#include "ParallelLoops.h"

#include <bit>
#include <new>
#include <type_traits>


namespace zelm {

namespace {

using block_scans::UnitTests;

/// The first position in [from, to) whose code unit the tests hold; or to.
template <std::size_t N>
std::size_t findCandidate(const char16_t* text, std::size_t from, std::size_t to, std::size_t readable,
                          const UnitTests<N>& first) noexcept
{
    const block_scans::Stop stop = block_scans::FindFirst(text, from, to, readable, first);
    if (stop.Hit || stop.At >= to)
        return std::min(stop.At, to);
    for (std::size_t at = stop.At; at < to; ++at) {
        if (first.Contains(text[at]))
            return at;
    }
    return to;
}

/// The first position in [from, to) whose unit the first tests hold and
/// whose unit `span` later the last tests hold; or to. Both ends of the
/// filter are tested at once, a block of positions a step, so a common first
/// letter alone does not stop the scan.
template <std::size_t N>
std::size_t findBothEnds(const char16_t* text, std::size_t from, std::size_t to, std::size_t readable,
                         std::size_t span, const UnitTests<N>& first, const UnitTests<N>& last) noexcept
{
    const block_scans::Stop stop = block_scans::FindBothEnds(text, from, to, readable, span, first, last);
    if (stop.Hit || stop.At >= to)
        return std::min(stop.At, to);
    for (std::size_t at = stop.At; at < to; ++at) {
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

/// The one scan's tiles: the positions of this many units at a time get a
/// bit each, for hits and for line ends (1 KiB together, kept in the
/// first-level cache), before the lines that lie in them are decided.
constexpr std::size_t tileUnits = 4096;
constexpr std::size_t tileWords = tileUnits / 64;

/// The tests of the one scan: the filter's first, second and last units
/// (the second only for three units or more), tested at once at every
/// position of a tile.
template <std::size_t N>
struct TileProbes : block_scans::HitTests<N> {
    TileProbes(const UnitAlternatives& first, const UnitAlternatives& second, const UnitAlternatives& last,
               std::size_t length) noexcept
        : block_scans::HitTests<N>{UnitTests<N>(first), UnitTests<N>(second), UnitTests<N>(last), length - 1,
                                   length >= 3}
    {
    }

    bool HitAt(const char16_t* text, std::size_t at) const noexcept
    {
        return this->First.Contains(text[at]) && this->Last.Contains(text[at + this->Span])
            && (!this->UseSecond || this->Second.Contains(text[at + 1]));
    }

    /// Whether the unit at `at` is the last of a line end: an LF, or a CR
    /// that no LF follows.
    static bool EndAt(const char16_t* text, std::size_t at, std::size_t readable) noexcept
    {
        return text[at] == u'\n' || (text[at] == u'\r' && (at + 1 >= readable || text[at + 1] != u'\n'));
    }

    /// Fills `words` words of `hits` and of `ends` for the positions from
    /// `from` on, as MarkHitAndEndWords does; text is read below `readable`
    /// alone, positions whose last unit lies at or past it left clear.
    void MarkHitsAndEnds(const char16_t* text, std::size_t from, std::size_t words, std::size_t readable,
                         std::uint64_t* hits, std::uint64_t* ends) const noexcept
    {
        std::size_t word = block_scans::MarkHitAndEndWords(text, from, words, readable, *this, hits, ends);
        for (std::size_t at = from + 64 * word; word < words; ++word, at += 64) {
            std::uint64_t hit = 0;
            std::uint64_t end = 0;
            for (std::size_t bit = 0; bit < 64 && at + bit < readable; ++bit) {
                if (at + bit + this->Span < readable)
                    hit |= static_cast<std::uint64_t>(HitAt(text, at + bit)) << bit;
                end |= static_cast<std::uint64_t>(EndAt(text, at + bit, readable)) << bit;
            }
            hits[word] = hit;
            ends[word] = end;
        }
    }
};

/// The low n bits set, for n up to 64.
inline std::uint64_t LowBits(std::size_t n) noexcept
{
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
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
    second_ = needle_.size() >= 3 ? AlternativesOf(needle_[1], mode) : last_;
    const std::size_t most = std::max({first_.Count, second_.Count, last_.Count});
    width_ = most <= 1 ? 1 : most == 2 ? 2 : 4;
    // A hit can then start in item text alone and never spans a line end.
    hitsStayInLines_ = !first_.Contains(u' ') && !first_.Contains(u'\t')
        && needle_.find_first_of(u"\r\n") == std::u16string_view::npos;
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
        const UnitTests<N> first(first_);
        const std::size_t lastStart = text.size() - length + 1;
        if (length == 1)
            return findCandidate(text.data(), 0, lastStart, readable, first) < lastStart;
        const UnitTests<N> last(last_);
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
    return admitted * 32 >= sampled;
}

bool LineMatcher::ManyLinesMatch(const OutlineLines& lines, std::size_t begin, std::size_t end,
                                 std::size_t share) const noexcept
{
    const std::size_t step = std::max<std::size_t>(1, (end - begin) / 64);
    std::size_t sampled = 0;
    std::size_t matched = 0;
    for (std::size_t line = begin; line < end; line += step, ++sampled)
        matched += Matches(lines, line);
    return matched * share >= sampled;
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
        } else if (hitsStayInLines_) {
            markRunInTiles(lines, run, runEnd, base, bits);
        } else {
            markRunByHits(lines, run, runEnd, base, bits);
        }
        run = runEnd;
    }
}

void LineMatcher::markRunInTiles(const OutlineLines& lines, std::size_t runBegin, std::size_t end, std::size_t begin,
                                 std::uint64_t* bits) const noexcept
{
    const std::size_t length = needle_.size();
    const char16_t* const text = lines.Text();
    const std::size_t readable = lines.TextSize();
    // The run's text, its lines and the line ends between them; a filter
    // found at a position from lastStart on would run past its last line.
    const std::size_t from = lines.LineBegin(runBegin);
    const std::size_t to = lines.LineEnd(end - 1);
    const std::size_t lastStart = to >= from + length ? to - length + 1 : from;
    withFolding(mode_, width_, [&](auto folding, auto width) {
        using Folding = decltype(folding);
        constexpr std::size_t N = decltype(width)::value;
        const TileProbes<N> probes(first_, second_, last_, length);
        std::uint64_t hits[tileWords];
        std::uint64_t ends[tileWords];
        block_scans::LineBitsWriter closed{bits, runBegin - begin};
        for (std::size_t tileBegin = from; tileBegin < to; tileBegin += tileUnits) {
            const std::size_t units = std::min(tileUnits, to - tileBegin);
            const std::size_t words = (units + 63) / 64;
            probes.MarkHitsAndEnds(text, tileBegin, words, readable, hits, ends);
            ends[words - 1] &= LowBits(to - (tileBegin + 64 * (words - 1)));
            for (std::size_t k = lastStart > tileBegin ? (lastStart - tileBegin) / 64 : 0; k < words; ++k)
                hits[k] &= LowBits(lastStart > tileBegin + 64 * k ? lastStart - (tileBegin + 64 * k) : 0);
            // Past three units the middle is compared at each hit.
            if (length > 3) {
                for (std::size_t k = 0; k < words; ++k) {
                    for (std::uint64_t left = hits[k]; left != 0; left &= left - 1) {
                        const std::size_t at = tileBegin + 64 * k + static_cast<std::size_t>(std::countr_zero(left));
                        if (!restMatches<Folding>(text + at, needle_))
                            hits[k] &= ~(left & -left);
                    }
                }
            }
            block_scans::CloseLines(hits, ends, words, closed);
        }
        closed.Finish(); // the run's last line, which no line end closes
    });
}

void LineMatcher::markRunByHits(const OutlineLines& lines, std::size_t runBegin, std::size_t end, std::size_t begin,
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
        const UnitTests<N> first(first_);
        const UnitTests<N> last(last_);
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

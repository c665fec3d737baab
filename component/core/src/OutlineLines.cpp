/*
 * Turns one UTF-16 buffer into a list of lines, each a 64-bit word (where the line ends, how long
 * its line break is, its level) and a 32-bit letter set. FromText ends the text at its first
 * U+0000 when asked to search, then LineSplitter cuts it into chunks of whole lines, counts them
 * in parallel, sizes the arrays, fills them in parallel and joins the results in order. It also
 * keeps the lowest level of each run of 64 and 4,096 lines, which PreviousAtOrAbove uses to skip
 * runs. After an edit, forgetDerived must rebuild those runs and drop the filter cache, since both
 * describe the lines as they were.
 */
#include <Zelm/OutlineCore/OutlineLines.h>

#include "LetterSet.h"
#include "NarrowingCache.h"
#include "ParallelLoops.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelm {

namespace {

// Below this many code units a chunk is not worth a task of its own.
constexpr std::size_t minUnitsPerChunk = std::size_t{1} << 17;

/// The letter classes of U+0000..U+007F, looked up per unit while splitting.
constexpr std::array<std::uint32_t, 128> asciiClasses = [] {
    std::array<std::uint32_t, 128> classes{};
    for (char16_t c = 0; c < 128; ++c)
        classes[c] = LetterClass(c);
    return classes;
}();

/// The first U+0000 in [begin, end), or end.
const char16_t* findNul(const char16_t* begin, const char16_t* end) noexcept
{
    const char16_t* p = begin;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Only full groups of eight are loaded, so nothing past end is read; the loop below takes the
    // last units, up to seven.
    for (; p + 8 <= end; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The mask has two bits a unit, so half the count of trailing zeros is the unit's index: a
        // hit in unit 2 sets bits 4 and 5, and 4 / 2 = 2.
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero));
        if (hits != 0)
            return p + std::countr_zero(static_cast<unsigned>(hits)) / 2;
    }
#endif
    for (; p != end; ++p) {
        if (*p == u'\0')
            return p;
    }
    return end;
}

/// The first CR or LF in [begin, end), or end (the text holds no U+0000).
const char16_t* findLineBreak(const char16_t* begin, const char16_t* end) noexcept
{
    const char16_t* p = begin;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; p + 8 <= end; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
        if (hits != 0)
            return p + std::countr_zero(static_cast<unsigned>(hits)) / 2;
    }
#endif
    for (; p != end; ++p) {
        if (*p == u'\r' || *p == u'\n')
            return p;
    }
    return end;
}

/// Past the line end at p (CR LF, CR or LF).
const char16_t* stepOverLineEnd(const char16_t* p, const char16_t* end) noexcept
{
    // At most one CR and one LF are passed. CR CR therefore ends two lines, the second of them
    // empty, while CR LF ends one.
    if (p != end && *p == u'\r')
        ++p;
    if (p != end && *p == u'\n')
        ++p;
    return p;
}

/// Number of lines that begin in [begin, end), which starts a line and ends
/// one (or the text): one per line end (a CR LF counting once), plus one for
/// a last line without a line end. Counted eight units a step.
std::size_t countLines(const char16_t* begin, const char16_t* end) noexcept
{
    std::size_t ends = 0;
    const char16_t* p = begin;
#if defined(__SSE2__)
    // Lane-wise counts (a compare gives -1 per hit), added up before a lane
    // could overflow.
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    // Nine units must be left, not eight, because next reads one unit further to see whether a CR
    // in the last lane is followed by LF.
    while (p + 9 <= end) {
        __m128i counts = _mm_setzero_si128();
        // A lane grows by at most 1 a step, so 0x7FFF steps fit in its 16 bits.
        for (int step = 0; step < 0x7FFF && p + 9 <= end; ++step, p += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i isCr = _mm_cmpeq_epi16(units, cr);
            const __m128i breaks = _mm_or_si128(isCr, _mm_cmpeq_epi16(units, lf));
            const __m128i crLf = _mm_and_si128(isCr, _mm_cmpeq_epi16(next, lf));
            // Subtracting -1 counts each CR and LF, and adding -1 takes back a CR that has its LF
            // right after it. In "a\r\nb\n" that is 3 breaks less 1, so 2 line ends.
            counts = _mm_add_epi16(_mm_sub_epi16(counts, breaks), crLf);
        }
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
        for (const std::uint16_t lane : lanes)
            ends += lane;
    }
#endif
    for (; p != end; ++p) {
        if (*p == u'\n')
            ++ends;
        else if (*p == u'\r' && (p + 1 == end || p[1] != u'\n'))
            ++ends;
    }
    // "a\nb" has one line end and an open last line, so 2 lines; "a\n" has 1, and an empty range
    // has 0.
    const bool unterminated = end != begin && end[-1] != u'\r' && end[-1] != u'\n';
    return ends + (unterminated ? 1 : 0);
}

} // namespace

/// Splits the text in chunks that each begin at a line start; every chunk
/// first counts its lines, then, knowing where its lines go, fills their
/// words and letter sets and notes what the whole outline needs to know.
class LineSplitter {
public:
    // The part of one task. Its lines go to entries firstLine up to firstLine + lineCount, which
    // no other chunk writes, so filling needs no lock. The two lists are collected per chunk and
    // appended in chunk order, which keeps them ascending for the binary searches made on them.
    struct Chunk {
        const char16_t* begin = nullptr;
        const char16_t* end = nullptr;
        std::size_t firstLine = 0;
        std::size_t lineCount = 0;
        std::size_t firstLevel = 0;
        std::size_t lastLevel = 0;
        std::size_t firstJump = SIZE_MAX; // inside the chunk, against the line before in it
        std::vector<std::uint32_t> topLevel;
        std::vector<std::pair<std::uint32_t, std::size_t>> deepLevels;
    };

    static void Split(OutlineLines& lines, const char16_t* base, const char16_t* begin, const char16_t* end)
    {
        // At least one chunk is made, so an empty text takes the same path and ends up with 0
        // lines.
        const std::size_t chunkCount = std::max<std::size_t>(
            1, parallel::ChunkCount(static_cast<std::size_t>(end - begin), minUnitsPerChunk));
        std::vector<Chunk> chunks(chunkCount);
        const char16_t* previous = begin;
        for (std::size_t c = 0; c < chunkCount; ++c) {
            chunks[c].begin = previous;
            const char16_t* cut = c + 1 == chunkCount
                ? end
                : begin + parallel::ChunkBegin(static_cast<std::size_t>(end - begin), chunkCount, c + 1);
            // Move the cut to the start of the next line; a CR LF stays whole.
            if (cut != end && cut > previous)
                cut = (cut[-1] == u'\r' || cut[-1] == u'\n') && *cut != u'\n'
                    ? cut
                    : stepOverLineEnd(findLineBreak(cut, end), end);
            // A long line can push one cut past the places planned for the next ones. Those chunks
            // then become empty instead of running backwards.
            cut = std::max(cut, previous);
            chunks[c].end = cut;
            previous = cut;
        }

        parallel::ForEachChunk(chunkCount, [&](std::size_t c) {
            chunks[c].lineCount = countLines(chunks[c].begin, chunks[c].end);
        });
        std::size_t total = 0;
        for (Chunk& chunk : chunks) {
            chunk.firstLine = total;
            total += chunk.lineCount;
        }
        // The lists of top-level and deep lines hold line numbers in 32 bits.
        if (total > UINT32_MAX)
            throw std::length_error("outline has too many lines");
        lines.count_ = total;
        // The arrays start uninitialized, so fill has to write every entry. That holds as long as
        // countLines and fill agree on what a line is; change how line ends are treated in both or
        // in neither.
        lines.words_ = std::make_unique_for_overwrite<std::uint64_t[]>(total);
        lines.letterSets_ = std::make_unique_for_overwrite<std::uint32_t[]>(total);

        parallel::ForEachChunk(chunkCount, [&](std::size_t c) { fill(lines, base, chunks[c]); });

        // Join the chunks: a level jump may sit right at a chunk border.
        lines.wellFormed_ = true;
        lines.firstLevelJump_ = total;
        std::size_t before = 0; // level of the line before, the first line counting as 0
        for (std::size_t c = 0; c < chunkCount; ++c) {
            const Chunk& chunk = chunks[c];
            // An empty chunk is passed over so that its lastLevel of 0 does not replace the level
            // of the real line before.
            if (chunk.lineCount == 0)
                continue;
            if (chunk.firstLine == 0) {
                lines.wellFormed_ = chunk.firstLevel == 0;
            } else if (chunk.firstLevel > before + 1) {
                // If the last line so far has level 1 and this chunk starts at level 3, then 3 > 1
                // + 1 and the chunk's first line is a jump.
                lines.firstLevelJump_ = std::min(lines.firstLevelJump_, chunk.firstLine);
            }
            // A chunk without a jump still holds SIZE_MAX, which min ignores.
            lines.firstLevelJump_ = std::min(lines.firstLevelJump_, chunk.firstJump);
            before = chunk.lastLevel;
            lines.topLevel_.insert(lines.topLevel_.end(), chunk.topLevel.begin(), chunk.topLevel.end());
            lines.deepLevels_.insert(lines.deepLevels_.end(), chunk.deepLevels.begin(), chunk.deepLevels.end());
        }
        // total, one past the last line, stands for no jump.
        if (lines.firstLevelJump_ != total)
            lines.wellFormed_ = false;
        lowestLevels(lines);
    }

    /// The lowest level of every run of 64 and 4,096 lines, in parallel.
    static void lowestLevels(OutlineLines& lines)
    {
        const std::size_t count = lines.count_;
        // Both divisions round up, so a partial last run gets an entry too: 100 lines make 2 small
        // runs and 1 large one.
        const std::size_t small = (count + 63) / 64;
        const std::size_t large = (count + 4095) / 4096;
        lines.lowIn64_ = std::make_unique_for_overwrite<std::uint16_t[]>(small);
        lines.lowIn4096_ = std::make_unique_for_overwrite<std::uint16_t[]>(large);
        const std::size_t chunks = parallel::ChunkCount(large, 4);
        // Each task takes whole runs of 4,096 lines, so no two tasks write the same entry of
        // either array.
        parallel::ForEachChunk(chunks, [&](std::size_t c) {
            for (std::size_t big = parallel::ChunkBegin(large, chunks, c); big < parallel::ChunkBegin(large, chunks, c + 1);
                 ++big) {
                std::uint16_t bigLow = 0xFFFF;
                for (std::size_t run = big * 64; run < std::min(small, big * 64 + 64); ++run) {
                    std::uint64_t low = std::uint64_t{0xFFFF} << OutlineLines::levelShift;
                    // The level is the topmost field of a word, so the smallest word of the run
                    // holds its lowest level. The words can be compared whole, with one shift for
                    // the run instead of one a line.
                    for (std::size_t line = run * 64; line < std::min(count, run * 64 + 64); ++line)
                        low = std::min(low, lines.words_[line]);
                    const auto level = static_cast<std::uint16_t>(
                        std::min<std::uint64_t>(low >> OutlineLines::levelShift, 0xFFFF));
                    lines.lowIn64_[run] = level;
                    bigLow = std::min(bigLow, level);
                }
                lines.lowIn4096_[big] = bigLow;
            }
        });
    }

private:
    static void fill(OutlineLines& lines, const char16_t* base, Chunk& chunk)
    {
        std::size_t index = chunk.firstLine;
        std::size_t before = 0;
        for (const char16_t* p = chunk.begin; p != chunk.end;) {
            const char16_t* lineEnd = findLineBreak(p, chunk.end);
            const char16_t* item = p;
            // Each leading tab or space counts as one level, so two tabs and "abc" give level 2. A
            // line of blanks alone has its whole length as level and an empty letter set.
            while (item != lineEnd && (*item == u'\t' || *item == u' '))
                ++item;
            const std::size_t level = static_cast<std::size_t>(item - p);
            std::uint32_t set = 0;
            for (const char16_t* q = item; q != lineEnd; ++q) {
                const char16_t c = *q;
                // The table has 128 entries, so only units below 0x80 may index it; all others
                // share one class.
                set |= c < 0x80 ? asciiClasses[c] : LetterNonAscii;
            }
            const char16_t* next = stepOverLineEnd(lineEnd, chunk.end);
            const std::size_t saved = std::min(level, OutlineLines::levelSaturated);
            lines.words_[index] = static_cast<std::uint64_t>(lineEnd - base)
                | static_cast<std::uint64_t>(next - lineEnd) << OutlineLines::endLengthShift
                | static_cast<std::uint64_t>(saved) << OutlineLines::levelShift;
            lines.letterSets_[index] = set;
            // A level too large for its field is stored as levelSaturated and kept in full in the
            // list that deepLevel searches. A level exactly at the limit is listed as well, since
            // its word looks the same.
            if (saved == OutlineLines::levelSaturated)
                chunk.deepLevels.emplace_back(static_cast<std::uint32_t>(index), level);
            if (level == 0)
                chunk.topLevel.push_back(static_cast<std::uint32_t>(index));
            // The chunk's first line has no line before it here, so its level is only noted and
            // Split compares it with the chunk before.
            if (index == chunk.firstLine)
                chunk.firstLevel = level;
            else if (level > before + 1 && chunk.firstJump == SIZE_MAX)
                chunk.firstJump = index;
            // With a first line at level 3 and a second at level 2, the second is a jump, since 2
            // > 0 + 1.
            before = index == 0 ? 0 : level; // the first line counts as level 0
            chunk.lastLevel = before;
            ++index;
            p = next;
        }
    }
};

OutlineLines OutlineLines::FromText(std::unique_ptr<char16_t[]> text, std::size_t length, std::size_t skip,
                                    NulSearch nulSearch)
{
    // A line end is stored in the endMask part of a word, so the largest position, length, has to
    // fit there.
    if (length > endMask)
        throw std::length_error("outline text too long");
    OutlineLines lines;
    const char16_t* const base = text.get();
    // Skipped units stay in the buffer and positions still count them; start_ records where the
    // first line begins.
    const char16_t* const begin = base + std::min(skip, length);
    const char16_t* end = base + length;

    // The text ends at its first U+0000: look for it in parallel, first hit
    // wins (a pass over the whole text, which a reader that looked spares).
    if (nulSearch == NulSearch::Search) {
        const std::size_t units = static_cast<std::size_t>(end - begin);
        const std::size_t chunkCount = parallel::ChunkCount(units, minUnitsPerChunk);
        std::vector<const char16_t*> nulls(chunkCount);
        parallel::ForEachChunk(chunkCount, [&](std::size_t c) {
            const char16_t* from = begin + parallel::ChunkBegin(units, chunkCount, c);
            const char16_t* to = begin + parallel::ChunkBegin(units, chunkCount, c + 1);
            nulls[c] = findNul(from, to);
        });
        for (std::size_t c = 0; c < chunkCount; ++c) {
            // A task that found nothing returns the end of its own range, so any other result is a
            // hit. The chunks are looked at in text order, so the first hit is the earliest in the
            // text.
            if (nulls[c] != begin + parallel::ChunkBegin(units, chunkCount, c + 1)) {
                end = nulls[c];
                break;
            }
        }
    }

    lines.narrowing_ = std::make_unique<NarrowingHolder>();
    lines.start_ = static_cast<std::size_t>(begin - base);
    LineSplitter::Split(lines, base, begin, end);
    // Moving the pointer leaves the buffer where it is, and the words hold offsets, so nothing
    // needs adjusting.
    lines.text_ = std::move(text);
    // This is the full buffer length, even if the text ended earlier at a U+0000. The editor
    // numbers arena positions from capacity_ on, so a smaller value would make the two ranges
    // overlap.
    lines.capacity_ = length;
    return lines;
}

OutlineLines OutlineLines::FromText(std::u16string_view text)
{
    auto buffer = std::make_unique_for_overwrite<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), buffer.get());
    return FromText(std::move(buffer), text.size());
}

// These are defaulted here, not in the class, because destroying narrowing_ needs the full
// NarrowingHolder type from NarrowingCache.h.
OutlineLines::OutlineLines() noexcept = default;
OutlineLines::OutlineLines(OutlineLines&&) noexcept = default;
OutlineLines& OutlineLines::operator=(OutlineLines&&) noexcept = default;
OutlineLines::~OutlineLines() = default;

std::size_t OutlineLines::deepLevel(std::size_t index) const noexcept
{
    // The line must be in the list, that is, its word must hold levelSaturated: the entry found is
    // used without a check.
    const auto found = std::lower_bound(deepLevels_.begin(), deepLevels_.end(), index,
                                        [](const auto& entry, std::size_t line) { return entry.first < line; });
    return found->second;
}

void OutlineLines::forgetDerived()
{
    // A new holder also discards the letter sets made for MatchCase, which are then made again on
    // demand.
    narrowing_ = std::make_unique<NarrowingHolder>();
    // This walks all lines and sizes the runs by count_, so it belongs after an edit has set the
    // final count; the editor's destructor calls it last.
    LineSplitter::lowestLevels(*this);
}

std::size_t OutlineLines::PreviousAtOrAbove(std::size_t line, std::size_t level) const noexcept
{
    line = std::min(line, count_);
    while (line > 0) {
        if (line % 64 == 0) {
            if (line % 4096 == 0 && lowIn4096_[line / 4096 - 1] > level) {
                line -= 4096;
                continue;
            }
            if (lowIn64_[line / 64 - 1] > level) {
                line -= 64;
                continue;
            }
        }
        --line;
        if (Level(line) <= level)
            return line;
    }
    return SIZE_MAX;
}

void OutlineLines::Clear() noexcept
{
    *this = OutlineLines();
}

std::size_t OutlineLines::MemoryUsage() const noexcept
{
    // Edits leave the per-line arrays longer than count_, after a delete for example.
    // lineCapacity_ is set by the first edit; before it, count_ is the arrays' size.
    const std::size_t lines = std::max(count_, lineCapacity_);
    return capacity_ * sizeof(char16_t) + lines * (sizeof(std::uint64_t) + sizeof(std::uint32_t))
        + topLevel_.capacity() * sizeof(std::uint32_t)
        + deepLevels_.capacity() * sizeof(std::pair<std::uint32_t, std::size_t>)
        // what edits added
        + arena_.capacity() * sizeof(char16_t)
        + begins_.capacity() * sizeof(std::pair<std::uint32_t, std::uint64_t>)
        + ((count_ + 63) / 64 + (count_ + 4095) / 4096) * sizeof(std::uint16_t)
        + NarrowingCacheLease::MemoryUsage(*this);
}

} // namespace zelm

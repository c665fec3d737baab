#include <Zelm/OutlineCore/BuildTree.h>

#include "CaseModeFolding.h"
#include <Zelm/OutlineCore/Exceptions.h>
#include "LineMatcher.h"
#include "NarrowingCache.h"
#include "ParallelLoops.h"
#include "RebuildPaths.h"
#include "TextConversion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <vector>

namespace zelm {

namespace {

// Below this many lines a prune chunk is not worth a task of its own.
constexpr std::size_t minLinesPerChunk = std::size_t{1} << 14;

// From one line in this many matching, the prune walks without branches.
constexpr std::size_t manyMatchesShare = 8;

/// The prune pass's state while it walks backwards.
struct PruneState {
    std::size_t previousLevel = 0;
    bool matchPending = false;
    std::size_t expectedAncestorLevel = 0;
    std::size_t lowestLevel = SIZE_MAX; // of the lines walked so far
    std::size_t matchedLeaves = 0;      // leaves kept because they matched
};

/// The prune pass over the lines [begin, end), last to first, as the rebuild
/// defines it; keep(line) is called for every kept line, last first. What a
/// line is (leaf, parent, other) depends on the level of the line after it,
/// which state.previousLevel holds on entry.
template <typename Matched, typename Keep>
void pruneBackwards(const OutlineLines& source, std::size_t begin, std::size_t end, PruneState& state,
                    Matched&& matched, Keep&& keep)
{
    for (std::size_t line = end; line-- > begin;) {
        const std::size_t level = source.Level(line);
        state.lowestLevel = std::min(state.lowestLevel, level);
        bool kept;
        if (level >= state.previousLevel) { // a leaf: the next line is not deeper
            kept = matched(line);
            if (kept) {
                ++state.matchedLeaves;
                state.matchPending = true;
                state.expectedAncestorLevel = level - 1; // unused when level is 0
            }
        } else if (level + 1 == state.previousLevel) { // a parent of the next line
            kept = state.matchPending && level == state.expectedAncestorLevel;
            if (kept) {
                --state.expectedAncestorLevel;
                if (level == 0)
                    state.matchPending = false;
            }
        } else { // the next line is two or more levels deeper: left alone
            kept = true;
        }
        if (kept)
            keep(line);
        state.previousLevel = level;
    }
}

constexpr std::uint64_t bitOf(std::size_t bit) noexcept
{
    return std::uint64_t{1} << (bit % 64);
}

/// pruneBackwards over the lines [begin, end) of a well-formed outline, the
/// kept lines written as bits (bit b of kept[k] is line base + 64 k + b, base
/// a multiple of 64, all of those words the caller's alone), a word of lines
/// at a time. There a line is either a leaf or the parent of the next line,
/// and the walk decides both and whether the line is kept without a branch:
/// with about as many leaves as parents and half the lines matching,
/// mispredicted branches were most of its time. matches(k, from, to) gives
/// the matches of word k as its bits, for its lines [from, to) at least; a
/// whole word of lines none of which matches, above which no ancestor is
/// wanted, is passed over in one step: none of them is kept.
template <typename Matches>
void pruneWellFormedBackwards(const OutlineLines& source, std::size_t begin, std::size_t end, std::size_t base,
                              PruneState& state, Matches&& matches, std::uint64_t* kept)
{
    std::size_t previous = state.previousLevel;
    // The lowest level of the lines from here to the nearest kept leaf after,
    // that leaf's own included; 0 while none is kept after. A parent is kept
    // exactly when it lies above that leaf, every line between them deeper:
    // so the walk carries one value from line to line, and one step of work.
    std::size_t reach = state.matchPending && state.expectedAncestorLevel != SIZE_MAX
        ? state.expectedAncestorLevel + 1 : 0;
    std::size_t lowest = state.lowestLevel;
    std::size_t leaves = state.matchedLeaves;
    for (std::size_t wordEnd = end; wordEnd > begin;) {
        const std::size_t k = (wordEnd - 1 - base) / 64;
        const std::size_t wordBegin = std::max(begin, base + 64 * k);
        const std::uint64_t matched = matches(k, wordBegin, wordEnd);
        if (wordEnd - wordBegin == 64) {
            lowest = std::min(lowest, source.LowestLevelIn64((base + 64 * k) / 64));
            if (reach == 0 && matched == 0) {
                previous = source.Level(wordBegin);
                kept[k] = 0;
                wordEnd = wordBegin;
                continue;
            }
        } else {
            for (std::size_t line = wordBegin; line < wordEnd; ++line)
                lowest = std::min(lowest, source.Level(line));
        }
        std::uint64_t keptLeaves = 0;
        std::uint64_t keptParents = 0;
        for (std::size_t line = wordEnd; line-- > wordBegin;) {
            const std::size_t level = source.Level(line);
            const std::size_t bit = line - base - 64 * k;
            const std::size_t leaf = level >= previous;
            const std::size_t keptLeaf = leaf & static_cast<std::size_t>((matched >> bit) & 1);
            keptParents |= static_cast<std::uint64_t>((leaf ^ 1) & static_cast<std::size_t>(reach > level)) << bit;
            keptLeaves |= static_cast<std::uint64_t>(keptLeaf) << bit;
            // Chosen by a mask, not a branch: keptLeaf is as often 0 as 1.
            const std::size_t lower = std::min(reach, level);
            reach = lower ^ ((lower ^ level) & (0 - keptLeaf));
            previous = level;
        }
        leaves += static_cast<std::size_t>(std::popcount(keptLeaves));
        kept[k] = keptLeaves | keptParents;
        wordEnd = wordBegin;
    }
    state.previousLevel = previous;
    state.matchPending = reach != 0;
    state.expectedAncestorLevel = reach - 1;
    state.lowestLevel = lowest;
    state.matchedLeaves = leaves;
}

std::size_t countBits(const std::vector<std::uint64_t>& words) noexcept
{
    std::size_t bits = 0;
    for (const std::uint64_t word : words)
        bits += static_cast<std::size_t>(std::popcount(word));
    return bits;
}

bool testBit(const std::uint64_t* words, std::size_t bit) noexcept
{
    return (words[bit / 64] & bitOf(bit)) != 0;
}

/// A chunk of lines [Begin, End) with bit arrays of its own that keep the
/// outline-wide word borders: bit b of word k stands for line Base + 64 k + b,
/// where Base is Begin rounded down to 64. So its words copy straight into
/// an outline-wide array, and only its first and last word may be shared
/// with a neighbour.
struct LineChunk {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t Base = 0;

    LineChunk(std::size_t begin, std::size_t end) : Begin(begin), End(end), Base(begin / 64 * 64) {}

    std::size_t Words() const noexcept { return End == Begin ? 0 : (End - 1) / 64 - Begin / 64 + 1; }
    std::size_t FirstWord() const noexcept { return Base / 64; }
    /// The bits of word k that stand for the chunk's own lines.
    std::uint64_t Mask(std::size_t k) const noexcept
    {
        const std::size_t from = std::max(Begin, Base + 64 * k) - (Base + 64 * k);
        const std::size_t to = std::min(End, Base + 64 * k + 64) - (Base + 64 * k);
        const std::uint64_t below = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
        return below & ~((std::uint64_t{1} << from) - 1);
    }
    /// Whether word k is the chunk's alone.
    bool OwnsWord(std::size_t k) const noexcept { return Mask(k) == ~std::uint64_t{0}; }
};

/// How the lines that match a filter are found.
enum class MatchSource {
    Cached,     // the filter's own bits, from an earlier rebuild
    Candidates, // searched among the lines a filter inside it matched
    OneScan,    // one scan over the text of all lines
    EachLine,   // a search of each line its letter set admits
};

/// What the matching of one rebuild works from.
struct MatchPlan {
    MatchSource Source = MatchSource::EachLine;
    const std::uint64_t* Known = nullptr; // the cached or the candidate bits
    std::size_t KnownMatches = 0;         // bits set in Known
    std::uint64_t* Out = nullptr;         // the outline-wide bits to fill; null when cached
};

/// Makes the plan for a filter: its own bits when the cache holds them, else
/// a slot for them, filled from the narrowest cached filter inside it when
/// that matched few lines (a search per line pays only then; for more, one
/// scan over the text is faster, see the matcher).
MatchPlan planMatching(NarrowingCache& cache, const OutlineLines& source, const LineMatcher& matcher,
                       std::u16string_view filter, NarrowingCache::Filter*& slot)
{
    MatchPlan plan;
    const std::size_t count = source.Count();
    if (const NarrowingCache::Filter* cached = cache.Find(filter)) {
        plan.Source = MatchSource::Cached;
        plan.Known = cached->Bits.data();
        plan.KnownMatches = cached->Matches;
        slot = nullptr;
        return plan;
    }
    const NarrowingCache::Filter* narrower = cache.Narrowest(filter);
    slot = &cache.Claim(narrower);
    slot->Bits.resize((count + 63) / 64);
    plan.Out = slot->Bits.data();
    if (narrower != nullptr && narrower->Matches * 16 < count) {
        plan.Source = MatchSource::Candidates;
        plan.Known = narrower->Bits.data();
    } else {
        plan.Source = matcher.ManyCandidates(source) ? MatchSource::OneScan : MatchSource::EachLine;
    }
    return plan;
}

/// Fills the chunk's own bits (chunk.Words() of them) with its matching
/// lines and returns how many matched.
std::size_t matchChunk(const OutlineLines& source, const LineMatcher& matcher, const MatchPlan& plan,
                       const LineChunk& chunk, std::uint64_t* bits)
{
    const std::size_t words = chunk.Words();
    std::fill(bits, bits + words, 0);
    switch (plan.Source) {
    case MatchSource::Cached: // nothing to search: the plan's bits are the matches
        break;
    case MatchSource::Candidates: {
        // The candidates lie apart in arrays far larger than the caches, so
        // each one's line data and text are misses: they are asked for two
        // and one words ahead of the search, to wait for many at once.
        const auto candidates = [&](std::size_t k) {
            return k < words ? plan.Known[chunk.FirstWord() + k] & chunk.Mask(k) : 0;
        };
        const auto prefetch = [&](std::size_t k, auto ask) {
            for (std::uint64_t left = candidates(k); left != 0; left &= left - 1)
                ask(chunk.Base + 64 * k + static_cast<std::size_t>(std::countr_zero(left)));
        };
        const auto lineData = [&](std::size_t line) { source.PrefetchLine(line); };
        const auto itemText = [&](std::size_t line) { source.PrefetchItemText(line); };
        prefetch(0, lineData);
        prefetch(1, lineData);
        prefetch(0, itemText);
        for (std::size_t k = 0; k < words; ++k) {
            prefetch(k + 2, lineData);
            prefetch(k + 1, itemText);
            for (std::uint64_t left = candidates(k); left != 0; left &= left - 1) {
                const std::size_t bit = static_cast<std::size_t>(std::countr_zero(left));
                if (matcher.Matches(source, chunk.Base + 64 * k + bit))
                    bits[k] |= std::uint64_t{1} << bit;
            }
        }
        break;
    }
    case MatchSource::OneScan:
        matcher.MarkMatchesInOneScan(source, chunk.Begin, chunk.End, bits, chunk.Begin - chunk.Base);
        break;
    case MatchSource::EachLine:
        matcher.WithLineTest([&](const auto test) {
            for (std::size_t line = chunk.Begin; line < chunk.End; ++line) {
                if (test(source, line))
                    bits[(line - chunk.Base) / 64] |= bitOf(line);
            }
        });
        break;
    }
    std::size_t matches = 0;
    for (std::size_t k = 0; k < words; ++k)
        matches += static_cast<std::size_t>(std::popcount(bits[k]));
    return matches;
}

/// A word a chunk shares with a neighbour, merged once the chunks are done.
struct SharedWord {
    std::size_t Word = 0;
    std::uint64_t Bits = 0;
};

/// Copies the chunk's bits into the outline-wide array: the words it owns
/// at once, the shared ones into `shared` (at most two).
void storeChunkBits(const LineChunk& chunk, const std::uint64_t* bits, std::uint64_t* out,
                    std::vector<SharedWord>& shared)
{
    for (std::size_t k = 0; k < chunk.Words(); ++k) {
        if (chunk.OwnsWord(k))
            out[chunk.FirstWord() + k] = bits[k];
        else
            shared.push_back({chunk.FirstWord() + k, bits[k]});
    }
}

/// Merges the chunks' shared words into the outline-wide array.
template <typename Chunks>
void mergeSharedWords(Chunks& chunks, std::uint64_t* out)
{
    for (const auto& chunk : chunks) {
        for (const SharedWord& word : chunk.Shared)
            out[word.Word] = 0;
    }
    for (const auto& chunk : chunks) {
        for (const SharedWord& word : chunk.Shared)
            out[word.Word] |= word.Bits;
    }
}

/// Records a filled plan's bits in the cache slot.
void finishSlot(NarrowingCache::Filter* slot, std::u16string_view filter, std::size_t matches)
{
    if (slot == nullptr)
        return;
    slot->Text.assign(filter);
    slot->Matches = matches;
    slot->Valid = true;
}

/// One chunk of the parallel prune of a well-formed outline.
struct PruneChunk {
    LineChunk Lines{0, 0};
    std::vector<std::uint64_t> Kept; // the chunk's kept lines, as its own bits
    std::size_t KeptCount = 0;
    long PendingLevel = -1;          // ancestors of the chunk's first line still wanted, levels 0..this
    std::size_t LowestLevel = 0;     // of all the chunk's lines
    std::size_t FirstNode = 0;       // where its kept lines go in the tree's list
    std::size_t Matches = 0;         // lines found matching, when the walk matches
    std::size_t MatchedLeaves = 0;   // leaves kept because they matched
    std::vector<SharedWord> Shared;  // their bits in words shared with a neighbour
};

/// The prune of a well-formed outline: exactly the matching leaves and their
/// ancestors. Each chunk prunes its own lines in parallel, keeping the
/// ancestors it holds of its own leaves as bits; a chunk that still wants
/// ancestors of its first line hands the wish to the chunks before it. In a
/// well-formed outline the ancestor at level l of a line is the last line
/// before it at level l or less, so a chunk whose lowest level is above the
/// wish is passed over, and one that holds ancestors is walked back only
/// until it has none left. Then every chunk knows where its lines go, and
/// all write them there at once. The matches are the plan's known bits, or
/// when the plan has bits to fill, found during the walk (and `matches` set
/// to their number). `leaves` is set to the matched leaves, counted by the
/// chunks as they walk. Returns the number kept, listed in buffer's first
/// entries.
std::size_t pruneWellFormed(const OutlineLines& source, const LineMatcher& matcher, const MatchPlan& plan,
                            std::size_t& matches, std::size_t& leaves, std::uint32_t* buffer)
{
    const std::size_t count = source.Count();
    const std::size_t chunkCount = parallel::ChunkCount(count, minLinesPerChunk);
    std::vector<PruneChunk> chunks(chunkCount);
    parallel::ForEachChunk(chunkCount, [&](std::size_t c) {
        PruneChunk& chunk = chunks[c];
        chunk.Lines = LineChunk(parallel::ChunkBegin(count, chunkCount, c), parallel::ChunkBegin(count, chunkCount, c + 1));
        const LineChunk& lines = chunk.Lines;
        chunk.Kept.assign(lines.Words(), 0);
        PruneState state;
        state.previousLevel = lines.End < count ? source.Level(lines.End) : 0;
        std::uint64_t* const kept = chunk.Kept.data();
        // The walk without branches where many lines match, given the
        // matches a word at a time; where few do, the branches are well
        // predicted and the plain walk, asking of each leaf alone, is the
        // faster (half the time at one line in 30).
        const auto walk = [&](bool many, const auto& matchesOfWord, const auto& matchedLine) {
            if (many)
                pruneWellFormedBackwards(source, lines.Begin, lines.End, lines.Base, state, matchesOfWord, kept);
            else
                pruneBackwards(source, lines.Begin, lines.End, state, matchedLine,
                               [&](std::size_t line) { kept[(line - lines.Base) / 64] |= bitOf(line); });
        };
        // With the matches known as bits, how many there are tells.
        const auto walkBits = [&](std::size_t matches, const auto matchedWord) {
            walk(matches * manyMatchesShare >= lines.End - lines.Begin,
                 [&](std::size_t k, std::size_t, std::size_t) { return matchedWord(k); },
                 [&](std::size_t line) { return (matchedWord((line - lines.Base) / 64) & bitOf(line)) != 0; });
        };
        if (plan.Out == nullptr) {
            walkBits(plan.KnownMatches * (lines.End - lines.Begin) / std::max<std::size_t>(count, 1),
                     [&](std::size_t k) { return plan.Known[lines.FirstWord() + k]; });
        } else {
            // Matched while walking: the text of a chunk in one scan first,
            // or each line the walk asks about.
            std::vector<std::uint64_t> matched(lines.Words());
            std::uint64_t* const words = matched.data();
            const std::size_t base = lines.Base;
            if (plan.Source == MatchSource::OneScan) {
                matcher.MarkMatchesInOneScan(source, lines.Begin, lines.End, words, lines.Begin - base);
                chunk.Matches = countBits(matched);
                walkBits(chunk.Matches, [&](std::size_t k) { return words[k]; });
            } else {
                // The walk's time is mostly this test: one made for the filter.
                // How many lines match, a sample tells.
                const bool many = matcher.ManyLinesMatch(source, lines.Begin, lines.End, manyMatchesShare);
                matcher.WithLineTest([&](const auto test) {
                    walk(
                        many,
                        [&](std::size_t k, std::size_t from, std::size_t to) {
                            std::uint64_t found = 0;
                            for (std::size_t line = from; line < to; ++line)
                                found |= static_cast<std::uint64_t>(test(source, line)) << (line % 64);
                            words[k] = found;
                            return found;
                        },
                        [&](std::size_t line) {
                            const bool found = test(source, line);
                            words[(line - base) / 64] |= static_cast<std::uint64_t>(found) << (line % 64);
                            return found;
                        });
                });
                chunk.Matches = countBits(matched);
            }
            storeChunkBits(lines, matched.data(), plan.Out, chunk.Shared);
        }
        chunk.KeptCount = countBits(chunk.Kept);
        if (state.matchPending && state.expectedAncestorLevel != SIZE_MAX)
            chunk.PendingLevel = static_cast<long>(state.expectedAncestorLevel);
        chunk.LowestLevel = state.lowestLevel;
        chunk.MatchedLeaves = state.matchedLeaves;
    });
    if (plan.Out != nullptr) {
        mergeSharedWords(chunks, plan.Out);
        matches = 0;
        for (const PruneChunk& chunk : chunks)
            matches += chunk.Matches;
    }
    leaves = 0;
    for (const PruneChunk& chunk : chunks)
        leaves += chunk.MatchedLeaves;

    // Hand the wishes for ancestors down, last chunk first; an ancestor the
    // chunk kept already for a leaf of its own is not counted twice.
    long wanted = -1;
    for (std::size_t c = chunkCount; c-- > 0;) {
        PruneChunk& chunk = chunks[c];
        const LineChunk& lines = chunk.Lines;
        for (std::size_t line = lines.End; wanted >= static_cast<long>(chunk.LowestLevel) && line-- > lines.Begin;) {
            const std::size_t level = source.Level(line);
            if (static_cast<long>(level) <= wanted) {
                std::uint64_t& word = chunk.Kept[(line - lines.Base) / 64];
                chunk.KeptCount += (word & bitOf(line)) == 0;
                word |= bitOf(line);
                wanted = static_cast<long>(level) - 1;
            }
        }
        wanted = std::max(wanted, chunk.PendingLevel);
    }

    // Where each chunk's lines go, then all of them written there at once.
    std::size_t kept = 0;
    for (PruneChunk& chunk : chunks) {
        chunk.FirstNode = kept;
        kept += chunk.KeptCount;
    }
    parallel::ForEachChunk(chunkCount, [&](std::size_t c) {
        const PruneChunk& chunk = chunks[c];
        std::uint32_t* out = buffer + chunk.FirstNode;
        for (std::size_t k = 0; k < chunk.Kept.size(); ++k) {
            for (std::uint64_t left = chunk.Kept[k]; left != 0; left &= left - 1)
                *out++ = static_cast<std::uint32_t>(chunk.Lines.Base + 64 * k + static_cast<std::size_t>(std::countr_zero(left)));
        }
    });
    return kept;
}

/// The prune of a well-formed outline from its few matching lines alone:
/// each matching leaf with those of its ancestors that the leaf before it
/// did not bring, found by walking back over the levels (runs of deeper
/// lines passed over whole). No other line is read. `leaves` is set to the
/// matching leaves.
std::size_t pruneFromMatches(const OutlineLines& source, const std::uint64_t* matched, std::size_t& leaves,
                             std::uint32_t* buffer)
{
    leaves = 0;
    const std::size_t count = source.Count();
    std::size_t kept = 0;
    std::size_t lastLeaf = 0;
    bool anyLeaf = false;
    std::vector<std::uint32_t> ancestors;
    for (std::size_t k = 0; k < (count + 63) / 64; ++k) {
        for (std::uint64_t left = matched[k]; left != 0; left &= left - 1) {
            const std::size_t line = 64 * k + static_cast<std::size_t>(std::countr_zero(left));
            const std::size_t level = source.Level(line);
            if (line + 1 < count && source.Level(line + 1) > level)
                continue; // a parent: its own text is never matched
            // The ancestor at level l is the last line before at level l or
            // less; one before the last leaf is that leaf's, already kept.
            ancestors.clear();
            std::size_t at = line;
            for (std::size_t wanted = level; wanted-- > 0;) {
                at = source.PreviousAtOrAbove(at, wanted);
                if (at == SIZE_MAX || (anyLeaf && at < lastLeaf))
                    break;
                ancestors.push_back(static_cast<std::uint32_t>(at));
                wanted = source.Level(at);
            }
            for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor)
                buffer[kept++] = *ancestor;
            buffer[kept++] = static_cast<std::uint32_t>(line);
            ++leaves;
            lastLeaf = line;
            anyLeaf = true;
        }
    }
    return kept;
}

/// Whether a prune from the matching lines alone beats a parallel walk over
/// every line: each match costs a walk over its ancestors' levels, about as
/// much as a few hundred lines of the parallel walk on one worker.
bool fewMatches(std::size_t matches, std::size_t count)
{
    return matches * 256 * parallel::WorkerCount() < count;
}

/// One chunk of the parallel matching.
struct MatchChunk {
    std::size_t Matches = 0;
    std::vector<SharedWord> Shared;
};

/// The matching lines of the whole outline, in parallel chunks, as the
/// plan's bits; returns how many matched.
std::size_t matchAll(const OutlineLines& source, const LineMatcher& matcher, const MatchPlan& plan)
{
    const std::size_t count = source.Count();
    const std::size_t chunkCount = parallel::ChunkCount(count, minLinesPerChunk);
    std::vector<MatchChunk> chunks(chunkCount);
    parallel::ForEachChunk(chunkCount, [&](std::size_t c) {
        const LineChunk lines(parallel::ChunkBegin(count, chunkCount, c), parallel::ChunkBegin(count, chunkCount, c + 1));
        std::vector<std::uint64_t> matched(lines.Words());
        chunks[c].Matches = matchChunk(source, matcher, plan, lines, matched.data());
        storeChunkBits(lines, matched.data(), plan.Out, chunks[c].Shared);
    });
    mergeSharedWords(chunks, plan.Out);
    std::size_t matches = 0;
    for (const MatchChunk& chunk : chunks)
        matches += chunk.Matches;
    return matches;
}

/// The prune of any outline one line after the other as the rebuild defines
/// it, with the matches known as bits.
std::size_t pruneInOrder(const OutlineLines& source, const std::uint64_t* matched, std::uint32_t* buffer)
{
    PruneState state;
    std::uint32_t* const end = buffer + source.Count();
    std::uint32_t* first = end;
    pruneBackwards(
        source, 0, source.Count(), state, [&](std::size_t line) { return testBit(matched, line); },
        [&](std::size_t line) { *--first = static_cast<std::uint32_t>(line); });
    const std::size_t kept = static_cast<std::size_t>(end - first);
    std::copy(first, end, buffer);
    return kept;
}

/// The prune of any outline, one line after the other as the rebuild defines
/// it, with the matching done in parallel first.
std::size_t pruneExactly(const OutlineLines& source, std::u16string_view filter, TCaseMode mode,
                         std::uint32_t* buffer)
{
    const std::vector<std::uint32_t> matchedLines = FindMatchingLines(source, filter, mode);
    auto nextMatch = matchedLines.rbegin();
    PruneState state;
    std::uint32_t* const end = buffer + source.Count();
    std::uint32_t* first = end;
    pruneBackwards(
        source, 0, source.Count(), state,
        [&](std::size_t line) {
            while (nextMatch != matchedLines.rend() && *nextMatch > line)
                ++nextMatch;
            return nextMatch != matchedLines.rend() && *nextMatch == line;
        },
        [&](std::size_t line) { *--first = static_cast<std::uint32_t>(line); });
    const std::size_t kept = static_cast<std::size_t>(end - first);
    std::copy(first, end, buffer);
    return kept;
}

/// The part of the kept lines [0, count) that becomes the tree, and its matches.
struct PartialTree {
    std::size_t Nodes = 0;   // up to the first line two or more levels deeper than the node before it
    std::size_t Matches = 0; // its nodes without children whose text holds the filter
};

/// One pass over the kept lines of an outline whose levels may jump: where
/// the tree ends (the first node counting as level 0), and which of its nodes
/// are left without children and match. A line kept as a leaf of the outline
/// matched; a line kept because the next one jumps deeper matches only when
/// its own text holds the filter.
PartialTree partialTree(const OutlineLines& source, const LineMatcher& matcher, const std::uint32_t* lines,
                        std::size_t count)
{
    const auto matches = [&](std::size_t node) -> std::size_t {
        const std::size_t line = lines[node];
        const bool leaf = line + 1 == source.Count() || source.Level(line + 1) <= source.Level(line);
        return leaf || matcher.Matches(source, line);
    };
    PartialTree tree;
    std::size_t before = 0;
    for (std::size_t node = 0; node < count; ++node) {
        const std::size_t level = node == 0 ? 0 : source.Level(lines[node]);
        if (node != 0 && level > before + 1) {
            tree.Nodes = node;
            tree.Matches += matches(node - 1); // the last node: nothing follows it
            return tree;
        }
        if (node != 0 && level <= before)
            tree.Matches += matches(node - 1);
        before = level;
    }
    tree.Nodes = count;
    if (count != 0)
        tree.Matches += matches(count - 1);
    return tree;
}

/// What the narrowing cache knows a filter by: its folded text after a unit
/// naming the case mode, so that a filter of one mode never stands for
/// another's, and a filter inside another stays inside it.
std::u16string cacheKey(std::u16string_view filter, TCaseMode mode)
{
    std::u16string key(1, static_cast<char16_t>(0xFDD0 + static_cast<int>(mode))); // noncharacters
    key += filter;
    return key;
}

[[noreturn]] void throwLevelError(std::size_t level, std::u16string_view text)
{
    const std::string digits = std::to_string(level);
    std::u16string message = u"Invalid level (" + Latin1ToUtf16(digits) + u") for item \"";
    message += text;
    message += u'"';
    throw ETreeViewError(std::move(message));
}

} // namespace

void RebuildInto(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string_view foldedFilter,
                 TCaseMode caseMode, PrunePath path, RebuildCounts& counts)
{
    counts = {};
    if (sourceLines.Count() > UINT32_MAX)
        throw std::length_error("outline too long to rebuild");
    KeptLines kept;
    kept.Source = &sourceLines;
    // The buffer a filtered rebuild fills, made ready on every rebuild (so at
    // load, with the empty filter): a keystroke then touches no fresh page.
    kept.Buffer = tree.TakeLineBuffer();
    if (kept.Buffer.Reserve(sourceLines.Count())) {
        std::uint32_t* const data = kept.Buffer.Data();
        const std::size_t count = sourceLines.Count();
        const std::size_t chunks = parallel::ChunkCount(count, minLinesPerChunk);
        parallel::ForEachChunk(chunks, [&](std::size_t c) {
            const std::size_t begin = parallel::ChunkBegin(count, chunks, c);
            std::memset(data + begin, 0, (parallel::ChunkBegin(count, chunks, c + 1) - begin) * sizeof(std::uint32_t));
        });
    }
    std::size_t failedLine = SIZE_MAX;
    std::size_t matchedLeaves = 0;
    if (foldedFilter.empty()) {
        // The whole outline: node i is line i, and the line list knows where
        // it first jumps a level.
        kept.Count = sourceLines.FirstLevelJump();
        if (kept.Count < sourceLines.Count())
            failedLine = kept.Count;
    } else {
        kept.Listed = true;
        std::uint32_t* const lines = kept.Buffer.Data();
        LineMatcher matcher(foldedFilter, caseMode);
        if (path != PrunePath::Exact) {
            matcher.UseCaseSets(sourceLines); // the plain prune reads the letter sets alone
            // Which lines match is looked up or narrowed from earlier filters.
            const NarrowingCacheLease cache(sourceLines);
            const std::u16string key = cacheKey(foldedFilter, caseMode);
            NarrowingCache::Filter* slot = nullptr;
            MatchPlan plan = planMatching(*cache, sourceLines, matcher, key, slot);
            std::size_t matches = plan.KnownMatches;
            // Candidates are few: matched first, so the prune may start from
            // them. Otherwise a well-formed outline is matched as it is walked.
            const bool matchFirst = plan.Source == MatchSource::Candidates || !sourceLines.WellFormed()
                || path == PrunePath::FromMatches;
            if (plan.Out != nullptr && matchFirst) {
                matches = matchAll(sourceLines, matcher, plan);
                finishSlot(slot, key, matches);
                plan.Known = plan.Out; // what the prune reads
                plan.Out = nullptr;
            }
            // The prunes of a well-formed outline count its matched leaves as
            // they go: they are exactly the leaves of its tree.
            if (!sourceLines.WellFormed()) {
                kept.Count = pruneInOrder(sourceLines, plan.Known, lines);
            } else if (plan.Out == nullptr
                       && (path == PrunePath::FromMatches || fewMatches(matches, sourceLines.Count()))) {
                kept.Count = pruneFromMatches(sourceLines, plan.Known, matchedLeaves, lines);
            } else { // its leaves come with all their ancestors: no level can jump
                kept.Count = pruneWellFormed(sourceLines, matcher, plan, matches, matchedLeaves, lines);
                if (plan.Out != nullptr)
                    finishSlot(slot, key, matches);
            }
        } else {
            kept.Count = pruneExactly(sourceLines, foldedFilter, caseMode, lines);
        }
        if (path == PrunePath::Exact || !sourceLines.WellFormed()) {
            const PartialTree built = partialTree(sourceLines, matcher, lines, kept.Count);
            if (built.Nodes < kept.Count)
                failedLine = lines[built.Nodes];
            kept.Count = built.Nodes;
            matchedLeaves = built.Matches;
        }
    }
    const RebuildCounts made{matchedLeaves, kept.Count};
    // The nodes before a level error stay in the tree.
    tree.AddLines(std::move(kept));
    counts = made;
    if (failedLine != SIZE_MAX)
        throwLevelError(sourceLines.Level(failedLine), sourceLines.ItemText(failedLine));
}

void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter, bool& searchMode)
{
    RebuildCounts counts;
    BuildTree(tree, sourceLines, std::move(filter), searchMode, TCaseMode::AsciiFold, counts, PrunePath::Fastest);
}

void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter, bool& searchMode,
               TCaseMode caseMode, RebuildCounts& counts)
{
    BuildTree(tree, sourceLines, std::move(filter), searchMode, caseMode, counts, PrunePath::Fastest);
}

void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter, bool& searchMode,
               PrunePath path)
{
    RebuildCounts counts;
    BuildTree(tree, sourceLines, std::move(filter), searchMode, TCaseMode::AsciiFold, counts, path);
}

void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter, bool& searchMode,
               TCaseMode caseMode, RebuildCounts& counts, PrunePath path)
{
    counts = {};
    tree.Clear();
    tree.BeginUpdate();
    FoldCase(filter, caseMode);
    searchMode = !filter.empty();
    try {
        std::exception_ptr failure;
        try {
            RebuildInto(tree, sourceLines, filter, caseMode, path, counts);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs on success and failure alike, before the failure goes on.
        tree.EndUpdate();
        if (searchMode)
            tree.FullExpand();
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        tree.Invalidate();
        throw;
    }
}

} // namespace zelm

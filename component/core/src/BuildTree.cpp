#include <Zelm/OutlineCore/BuildTree.h>

#include "CaseModeFolding.h"
#include <Zelm/OutlineCore/Exceptions.h>
#include "LineMatcher.h"
#include "ParallelLoops.h"
#include "RebuildPaths.h"
#include "TextConversion.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <vector>

namespace zelm {

namespace {

// Below this many lines a prune chunk is not worth a task of its own.
constexpr std::size_t minLinesPerChunk = std::size_t{1} << 14;

/// The prune pass's state while it walks backwards.
struct PruneState {
    std::size_t previousLevel = 0;
    bool matchPending = false;
    std::size_t expectedAncestorLevel = 0;
    std::size_t lowestLevel = SIZE_MAX; // of the lines walked so far
    std::size_t matched = 0;            // leaves kept because they match
};

/// The prune pass over the lines [begin, end), last to first, as the rebuild
/// defines it; kept lines are written downwards from out and the new start is
/// returned. What a line is (leaf, parent, other) depends on the level of the
/// line after it, which state.previousLevel holds on entry.
template <typename Matched>
std::uint32_t* pruneBackwards(const OutlineLines& source, std::size_t begin, std::size_t end, PruneState& state,
                              std::uint32_t* out, Matched&& matched)
{
    for (std::size_t line = end; line-- > begin;) {
        const std::size_t level = source.Level(line);
        state.lowestLevel = std::min(state.lowestLevel, level);
        bool keep;
        if (level >= state.previousLevel) { // a leaf: the next line is not deeper
            keep = matched(line);
            if (keep) {
                ++state.matched;
                state.matchPending = true;
                state.expectedAncestorLevel = level - 1; // unused when level is 0
            }
        } else if (level + 1 == state.previousLevel) { // a parent of the next line
            keep = state.matchPending && level == state.expectedAncestorLevel;
            if (keep) {
                --state.expectedAncestorLevel;
                if (level == 0)
                    state.matchPending = false;
            }
        } else { // the next line is two or more levels deeper: left alone
            keep = true;
        }
        if (keep)
            *--out = static_cast<std::uint32_t>(line);
        state.previousLevel = level;
    }
    return out;
}

/// One chunk of the parallel prune of a well-formed outline.
struct PruneChunk {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t* kept = nullptr; // the chunk's kept lines: [kept, buffer + end)
    long pendingLevel = -1;        // ancestors of the chunk's first line still wanted, levels 0..this
    std::size_t lowestLevel = 0;   // of all the chunk's lines
    std::size_t matched = 0;       // of the chunk's leaves
    std::vector<std::uint32_t> extra; // ancestors of later chunks' leaves found here, descending
};

/// The prune of a well-formed outline: exactly the matching leaves and their
/// ancestors. Each chunk prunes its own lines in parallel, keeping the
/// ancestors it holds of its own leaves; a chunk that still wants ancestors
/// of its first line hands the wish to the chunks before it. In a
/// well-formed outline the ancestor at level l of a line is the last line
/// before it at level l or less, so a chunk whose lowest level is above the
/// wish is passed over, and one that holds ancestors is walked back only
/// until it has none left. Returns the number kept, listed in buffer's
/// first entries, and adds the leaves that match to `matched`.
std::size_t pruneWellFormed(const OutlineLines& source, const LineMatcher& matcher, std::uint32_t* buffer,
                            std::size_t& matched)
{
    const std::size_t count = source.Count();
    const std::size_t chunkCount = parallel::ChunkCount(count, minLinesPerChunk);
    std::vector<PruneChunk> chunks(chunkCount);
    // When the letter sets rule out few lines, one scan over each chunk's
    // text finds the matches faster than a search of each line.
    const bool oneScan = matcher.ManyCandidates(source);
    parallel::ForEachChunk(chunkCount, [&](std::size_t c) {
        PruneChunk& chunk = chunks[c];
        chunk.begin = parallel::ChunkBegin(count, chunkCount, c);
        chunk.end = parallel::ChunkBegin(count, chunkCount, c + 1);
        PruneState state;
        state.previousLevel = chunk.end < count ? source.Level(chunk.end) : 0;
        if (oneScan) {
            std::vector<std::uint64_t> matched((chunk.end - chunk.begin + 63) / 64, 0);
            matcher.MarkMatchesInOneScan(source, chunk.begin, chunk.end, matched.data());
            chunk.kept = pruneBackwards(source, chunk.begin, chunk.end, state, buffer + chunk.end, [&](std::size_t line) {
                const std::size_t bit = line - chunk.begin;
                return (matched[bit / 64] >> (bit % 64) & 1) != 0;
            });
        } else {
            chunk.kept = pruneBackwards(source, chunk.begin, chunk.end, state, buffer + chunk.end,
                                        [&](std::size_t line) { return matcher.Matches(source, line); });
        }
        if (state.matchPending && state.expectedAncestorLevel != SIZE_MAX)
            chunk.pendingLevel = static_cast<long>(state.expectedAncestorLevel);
        chunk.lowestLevel = state.lowestLevel;
        chunk.matched = state.matched;
    });

    // Hand the wishes for ancestors down, last chunk first.
    long wanted = -1;
    for (std::size_t c = chunkCount; c-- > 0;) {
        PruneChunk& chunk = chunks[c];
        for (std::size_t line = chunk.end;
             wanted >= static_cast<long>(chunk.lowestLevel) && line-- > chunk.begin;) {
            const std::size_t level = source.Level(line);
            if (static_cast<long>(level) <= wanted) {
                chunk.extra.push_back(static_cast<std::uint32_t>(line));
                wanted = static_cast<long>(level) - 1;
            }
        }
        wanted = std::max(wanted, chunk.pendingLevel);
    }

    // Pack the chunks' lists together, in order, each merged with the
    // ancestors it was asked for.
    std::size_t kept = 0;
    std::vector<std::uint32_t> run;
    for (PruneChunk& chunk : chunks) {
        matched += chunk.matched;
        const std::size_t length = static_cast<std::size_t>(buffer + chunk.end - chunk.kept);
        if (chunk.extra.empty()) {
            std::memmove(buffer + kept, chunk.kept, length * sizeof(std::uint32_t)); // moves down
            kept += length;
            continue;
        }
        std::reverse(chunk.extra.begin(), chunk.extra.end());
        run.assign(chunk.kept, chunk.kept + length);
        kept = static_cast<std::size_t>(
            std::set_union(run.begin(), run.end(), chunk.extra.begin(), chunk.extra.end(), buffer + kept) - buffer);
    }
    return kept;
}

/// The prune of any outline, one line after the other as the rebuild defines
/// it, with the matching done in parallel first; adds the leaves that match
/// to `matched`.
std::size_t pruneExactly(const OutlineLines& source, std::u16string_view filter, TCaseMode mode,
                         std::uint32_t* buffer, std::size_t& matched)
{
    const std::vector<std::uint32_t> matchedLines = FindMatchingLines(source, filter, mode);
    auto nextMatch = matchedLines.rbegin();
    PruneState state;
    std::uint32_t* const end = buffer + source.Count();
    std::uint32_t* const first = pruneBackwards(source, 0, source.Count(), state, end, [&](std::size_t line) {
        while (nextMatch != matchedLines.rend() && *nextMatch > line)
            ++nextMatch;
        return nextMatch != matchedLines.rend() && *nextMatch == line;
    });
    const std::size_t kept = static_cast<std::size_t>(end - first);
    std::copy(first, end, buffer);
    matched += state.matched;
    return kept;
}

/// The first kept line two or more levels deeper than the one before it (the
/// first counting as level 0), or count when there is none.
std::size_t firstLevelJump(const OutlineLines& source, const std::uint32_t* lines, std::size_t count)
{
    std::size_t before = 0;
    for (std::size_t node = 0; node < count; ++node) {
        const std::size_t level = source.Level(lines[node]);
        if (node != 0 && level > before + 1)
            return node;
        before = node == 0 ? 0 : level;
    }
    return count;
}

/// How many of the kept lines [from, to) the leaf rule kept, so matched: in
/// search mode it keeps a line whose next line is not deeper only if it
/// matches.
std::size_t matchedLeaves(const OutlineLines& source, const std::uint32_t* lines, std::size_t from, std::size_t to)
{
    std::size_t leaves = 0;
    for (std::size_t node = from; node < to; ++node) {
        const std::size_t line = lines[node];
        leaves += line + 1 == source.Count() || source.Level(line + 1) <= source.Level(line);
    }
    return leaves;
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
    std::size_t matched = 0;
    if (foldedFilter.empty()) {
        // The whole outline: node i is line i, and the line list knows where
        // it first jumps a level.
        kept.Count = sourceLines.FirstLevelJump();
        if (kept.Count < sourceLines.Count())
            failedLine = kept.Count;
    } else {
        kept.Listed = true;
        std::uint32_t* const lines = kept.Buffer.Data();
        if (path == PrunePath::Fastest && sourceLines.WellFormed()) {
            // Its leaves come with all their ancestors: no level can jump.
            kept.Count = pruneWellFormed(sourceLines, LineMatcher(foldedFilter, caseMode), lines, matched);
        } else {
            kept.Count = pruneExactly(sourceLines, foldedFilter, caseMode, lines, matched);
            const std::size_t jump = firstLevelJump(sourceLines, lines, kept.Count);
            if (jump < kept.Count) {
                failedLine = lines[jump];
                matched -= matchedLeaves(sourceLines, lines, jump, kept.Count);
                kept.Count = jump;
            }
        }
    }
    const RebuildCounts made{matched, kept.Count};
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

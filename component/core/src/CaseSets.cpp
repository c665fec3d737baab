/*
 * Runs a per-text set function over the item text of every line, in parallel, and returns an array
 * indexed by line number.
 */
#include "CaseSets.h"

#include "ParallelLoops.h"

namespace zelm {

namespace {

template <typename SetOf>
std::unique_ptr<std::uint32_t[]> makeLineSets(const OutlineLines& lines, SetOf setOf)
{
    const std::size_t count = lines.Count();
    // Left uninitialised, because the chunks below fill in every element.
    auto sets = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    const std::size_t chunks = parallel::ChunkCount(count, std::size_t{1} << 14);
    // Each chunk ends where the next begins, so no two write the same element and no lock is
    // needed; setOf is shared between them.
    parallel::ForEachChunk(chunks, [&](std::size_t chunk) {
        const std::size_t end = parallel::ChunkBegin(count, chunks, chunk + 1);
        for (std::size_t line = parallel::ChunkBegin(count, chunks, chunk); line < end; ++line)
            sets[line] = setOf(lines.ItemText(line));
    });
    return sets;
}

} // namespace

std::unique_ptr<std::uint32_t[]> MakeCaseSets(const OutlineLines& lines)
{
    return makeLineSets(lines, [](std::u16string_view text) { return CaseSetOf(text); });
}

std::unique_ptr<std::uint32_t[]> MakeSmallLetterSets(const OutlineLines& lines)
{
    return makeLineSets(lines, [](std::u16string_view text) { return SmallLettersOf(text); });
}

} // namespace zelm

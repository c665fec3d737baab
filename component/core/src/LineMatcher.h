#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/OutlineLines.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelm {

/// Whether a line's item text contains a folded, non-empty filter once A-Z
/// are folded. The line's letter set rules out most lines unread and decides
/// a one-letter filter alone; the text of the other lines is searched for
/// the filter's first unit, eight units a step, and each hit is checked on
/// the filter's last unit before the whole filter is compared.
class ZELM_OUTLINECORE_EXPORT LineMatcher {
public:
    explicit LineMatcher(std::u16string_view foldedFilter) noexcept;

    bool Matches(const OutlineLines& lines, std::size_t line) const noexcept
    {
        const std::uint32_t set = lines.LetterSet(line);
        if ((set & needleSet_) != needleSet_ || needleSet_ == 0)
            return false;
        return decided_ || matchesText(lines, line);
    }

    /// Whether many lines will be searched: the letter sets of a sample of
    /// the lines admit the filter in at least one in sixteen. Then one scan
    /// over the text of many lines at once beats a search per line (on the
    /// benchmark's outlines the search per line, which waits for each line's
    /// text in turn, cost as much as the whole scan at about 5 % of the lines).
    bool ManyCandidates(const OutlineLines& lines) const noexcept;

    /// Sets bit (firstBit + line - begin) in `bits` for every line of
    /// [begin, end) whose item text contains the filter, found by one scan
    /// over the text of those lines together (line ends and indentation
    /// skipped).
    void MarkMatchesInOneScan(const OutlineLines& lines, std::size_t begin, std::size_t end,
                              std::uint64_t* bits, std::size_t firstBit = 0) const noexcept;

    /// Whether the folded text contains the filter (no letter set consulted).
    bool TextContains(std::u16string_view text) const noexcept;
    /// The same, where `readable` units from text.data() on may be read (the
    /// units past the text are read, never matched).
    bool TextContains(std::u16string_view text, std::size_t readable) const noexcept;

private:
    /// Whether the units between the filter's first and last match at `at`
    /// (both ends already tested).
    bool restMatches(const char16_t* at) const noexcept;
    bool matchesText(const OutlineLines& lines, std::size_t line) const noexcept
    {
        const std::u16string_view text = lines.ItemText(line);
        return TextContains(text, lines.TextSize() - static_cast<std::size_t>(text.data() - lines.Text()));
    }

    std::u16string_view needle_;
    std::uint32_t needleSet_ = 0;
    bool decided_ = false;
    char16_t firstMask_ = 0;
};

/// The lines whose item text (the line without its indentation) contains a
/// folded, non-empty needle once A-Z are folded, in ascending order; searched
/// in parallel chunks.
ZELM_OUTLINECORE_EXPORT std::vector<std::uint32_t> FindMatchingLines(const OutlineLines& lines,
                                                                     std::u16string_view foldedNeedle);

} // namespace zelm

#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/CaseMode.h>
#include <Zelm/OutlineCore/OutlineLines.h>

#include "CaseModeFolding.h"
#include "CaseSets.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelm {

/// Whether a line's item text contains a folded, non-empty filter once the
/// text is folded in the same case mode. The line's letter set rules out most
/// lines unread and decides a one-letter filter alone where the mode allows;
/// the text of the other lines is searched for the units that fold to the
/// filter's first unit, eight units a step, and each hit is checked on the
/// filter's last unit before the whole filter is compared.
class ZELM_OUTLINECORE_PRIVATE_EXPORT LineMatcher {
public:
    explicit LineMatcher(std::u16string_view foldedFilter, TCaseMode mode = TCaseMode::AsciiFold) noexcept;

    // Inlined into the prune's walk, whose time it mostly is.
    [[gnu::always_inline]] bool Matches(const OutlineLines& lines, std::size_t line) const noexcept
    {
        const std::uint32_t set = lines.LetterSet(line);
        if (needle_.empty() || (set & needleSet_) != needleSet_)
            return false;
        if (decided_)
            return true;
        if (smallSets_ != nullptr) // MatchCase, one small letter
            return (smallSets_[line] & smallCapital_) != 0;
        if (caseSets_ != nullptr) { // MatchCase alone
            const int decided = decidedByCaseSet(caseSets_[line]);
            if (decided >= 0)
                return decided == 1;
        }
        return matchesText(lines, line);
    }

    /// Calls body(test) with a test of one line, test(lines, line), that
    /// answers as Matches does. It is chosen once for the filter and holds
    /// copies of the few values it reads, so that a walk over every line
    /// keeps them in registers and reads only the sets that decide: the
    /// letter set where it decides alone; in MatchCase the case set alone
    /// for one capital A-Z, and for one small letter a-z the letter set,
    /// then the case set only to see whether the capital is there too.
    template <typename Body>
    decltype(auto) WithLineTest(Body&& body) const;

    /// Matches, not inlined: for the rare lines a line test cannot decide.
    bool MatchesOutOfLine(const OutlineLines& lines, std::size_t line) const noexcept;

    /// In MatchCase, consults the case sets of the lines of `lines` (made on
    /// the first call for the list, see CaseSets.h) beside their letter sets
    /// where they tell more: for a filter that holds a capital, and for a
    /// one-letter filter of A-Z or a-z, which they then decide in nearly
    /// every line. The matcher may then be used with that list alone.
    /// Without memory for them it goes on without.
    void UseCaseSets(const OutlineLines& lines) noexcept;

    /// Whether many lines will be searched: the letter sets of a sample of
    /// the lines admit the filter in at least one in 32. Then one scan over
    /// the text of many lines at once beats a search per line (the search
    /// per line waits for each line's text in turn: on 2 cores it cost 1.5×
    /// the whole scan with 4.7 % of the lines admitted, the file-system
    /// outline of 10^7 lines and "libq"; on all cores about even there).
    bool ManyCandidates(const OutlineLines& lines) const noexcept;

    /// Whether at least one in `share` of a sample of the lines [begin, end)
    /// matches. Where many lines match, work without a branch on each line's
    /// outcome pays (such branches are then mispredicted about every other
    /// line); where few do, the branches are well predicted and cost less.
    bool ManyLinesMatch(const OutlineLines& lines, std::size_t begin, std::size_t end,
                        std::size_t share) const noexcept;

    /// Sets bit (firstBit + line - begin) in `bits` for every line of
    /// [begin, end) whose item text contains the filter, found by one scan
    /// over the text of those lines together (line ends and indentation
    /// skipped).
    void MarkMatchesInOneScan(const OutlineLines& lines, std::size_t begin, std::size_t end,
                              std::uint64_t* bits, std::size_t firstBit = 0) const noexcept;

    /// Whether the text, once folded, contains the filter (no letter set consulted).
    bool TextContains(std::u16string_view text) const noexcept;
    /// The same, where `readable` units from text.data() on may be read (the
    /// units past the text are read, never matched).
    bool TextContains(std::u16string_view text, std::size_t readable) const noexcept;

private:
    /// Whether Matches reads the line's text: its sets admit the filter and
    /// do not decide it.
    bool readsText(const OutlineLines& lines, std::size_t line) const noexcept;
    /// What a line's case set says, once its letter set admits the filter:
    /// 1 a match, 0 none, -1 it cannot tell.
    int decidedByCaseSet(std::uint32_t set) const noexcept
    {
        if ((set & needleCapitals_) != needleCapitals_)
            return 0;
        if (!oneLetter_)
            return -1;
        return smallCapital_ == 0 ? 1 : HoldsSmallLetter(set, smallCapital_);
    }
    bool matchesText(const OutlineLines& lines, std::size_t line) const noexcept
    {
        const std::u16string_view text = lines.ItemText(line);
        return TextContains(text, lines.ReadableAfter(line));
    }
    /// MarkMatchesInOneScan over one run of lines that lie back to back
    /// [runBegin, runEnd), bits counted from `begin`: the hits and the line
    /// ends of tiles of the text first, then each line decided from them,
    /// its line end telling where it ends (its line data is not read):
    /// where no hit can start in the indentation or span a line end. It
    /// reads the text at the speed of the memory, however many lines match.
    void markRunInTiles(const OutlineLines& lines, std::size_t runBegin, std::size_t runEnd, std::size_t begin,
                        std::uint64_t* bits) const noexcept;
    /// The same, the text scanned to each hit, each hit checked in turn
    /// against the line data: for the other filters.
    void markRunByHits(const OutlineLines& lines, std::size_t runBegin, std::size_t runEnd, std::size_t begin,
                       std::uint64_t* bits) const noexcept;

    std::u16string_view needle_;
    TCaseMode mode_ = TCaseMode::AsciiFold;
    std::uint32_t needleSet_ = 0;
    bool decided_ = false;
    const std::uint32_t* caseSets_ = nullptr; // null: the letter sets alone
    const std::uint32_t* smallSets_ = nullptr; // a one-letter filter of a-z: its line's small letters
    std::uint32_t needleCapitals_ = 0;        // the capitals of the filter
    bool oneLetter_ = false;                  // a one-letter filter of A-Z or a-z
    std::uint32_t smallCapital_ = 0;          // a-z: the capital bit of the filter's letter
    UnitAlternatives first_; // the units that fold to the filter's first unit
    UnitAlternatives last_;  // and to its last
    UnitAlternatives second_; // and to its second, for three units or more
    std::size_t width_ = 1;  // tests per end, rounded up to 1, 2 or 4
    bool hitsStayInLines_ = false; // no hit can start in indentation or span a line end: lines can go in tiles
};

/// The line tests of LineMatcher::WithLineTest.
namespace line_tests {

/// The letter set decides.
struct ByLetterSet {
    std::uint32_t Needed;
    bool operator()(const OutlineLines& lines, std::size_t line) const noexcept
    {
        return (lines.LetterSet(line) & Needed) == Needed;
    }
};

/// MatchCase, one capital A-Z: the line holds it exactly when its case set
/// does (the letter set, which holds the letter then, is not read).
struct ByCapital {
    const std::uint32_t* CaseSets;
    std::uint32_t Capital;
    bool operator()(const OutlineLines&, std::size_t line) const noexcept { return (CaseSets[line] & Capital) != 0; }
};

/// MatchCase, one small letter a-z: a line whose letter set holds the
/// letter holds it small unless the capital is there too; only then are the
/// case set's pairs (or the text) asked.
struct BySmallLetter {
    const LineMatcher* Matcher;
    const std::uint32_t* CaseSets;
    std::uint32_t Needed;
    std::uint32_t Capital;
    bool operator()(const OutlineLines& lines, std::size_t line) const noexcept
    {
        if ((lines.LetterSet(line) & Needed) != Needed)
            return false;
        const int held = HoldsSmallLetter(CaseSets[line], Capital);
        return held >= 0 ? held == 1 : Matcher->MatchesOutOfLine(lines, line);
    }
};

/// MatchCase, one small letter a-z: the line's small letters decide alone.
struct BySmallLetterSet {
    const std::uint32_t* SmallSets;
    std::uint32_t Letter;
    bool operator()(const OutlineLines&, std::size_t line) const noexcept { return (SmallSets[line] & Letter) != 0; }
};

/// Everything else: Matches itself.
struct ByMatcher {
    const LineMatcher* Matcher;
    bool operator()(const OutlineLines& lines, std::size_t line) const noexcept
    {
        return Matcher->Matches(lines, line);
    }
};

} // namespace line_tests

template <typename Body>
decltype(auto) LineMatcher::WithLineTest(Body&& body) const
{
    if (!needle_.empty() && decided_)
        return body(line_tests::ByLetterSet{needleSet_});
    if (!needle_.empty() && smallSets_ != nullptr)
        return body(line_tests::BySmallLetterSet{smallSets_, smallCapital_});
    if (!needle_.empty() && caseSets_ != nullptr && oneLetter_) {
        if (smallCapital_ == 0)
            return body(line_tests::ByCapital{caseSets_, needleCapitals_});
        return body(line_tests::BySmallLetter{this, caseSets_, needleSet_, smallCapital_});
    }
    return body(line_tests::ByMatcher{this});
}

/// The lines whose item text (the line without its indentation) contains a
/// folded, non-empty needle once folded in the mode, in ascending order;
/// searched in parallel chunks.
ZELM_OUTLINECORE_PRIVATE_EXPORT std::vector<std::uint32_t> FindMatchingLines(const OutlineLines& lines,
                                                                             std::u16string_view foldedNeedle,
                                                                             TCaseMode mode = TCaseMode::AsciiFold);

} // namespace zelm

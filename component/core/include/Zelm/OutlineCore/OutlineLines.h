#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelm {

/// One line for OutlineLines::InsertLines: its level and its item text (the
/// text rule of ItemText.h is applied on insertion).
struct OutlineLine {
    std::size_t Level = 0;
    std::u16string_view Text;
};

/// The master line list: the lines of one outline, in file order, each with its
/// indentation and without its line end.
///
/// The lines stay where they were read, in the one UTF-16 buffer the reader
/// filled, and are found through 12 bytes each: one word with the line's end,
/// the length of its line end and its level as SplitLevel counts it, and one
/// word with its letter set (which classes of code units its item text holds,
/// for the matcher). All of it is made in one parallel pass at load, together
/// with what the rebuild asks of the whole outline: whether it is well formed,
/// where the first level jump is, and which lines are at level 0. So a
/// million-line outline costs its text plus 12 bytes a line, a rebuild learns
/// a line's level without touching its text, and no line is copied.
class ZELM_OUTLINECORE_EXPORT OutlineLines {
public:
    OutlineLines() noexcept;
    OutlineLines(OutlineLines&&) noexcept;
    OutlineLines& operator=(OutlineLines&&) noexcept;
    ~OutlineLines();

    /// Whether FromText looks for a U+0000 in the text, or is told there is
    /// none (by a reader that looked while it read).
    enum class NulSearch { Search, NoneInText };

    /// Splits decoded outline text into lines, taking over the buffer: a line
    /// ends at CR LF, a lone CR or a lone LF, and the text ends at the first
    /// U+0000. Every other code unit is kept as it is. The first `skip` units
    /// are left out (a byte-order mark).
    static OutlineLines FromText(std::unique_ptr<char16_t[]> text, std::size_t length,
                                 std::size_t skip = 0, NulSearch nulSearch = NulSearch::Search);

    /// Convenience for callers holding the text in a view (tests, tools).
    static OutlineLines FromText(std::u16string_view text);

    /// Number of lines.
    std::size_t Count() const noexcept { return count_; }

    /// The line at a 0-based index, valid until this list is changed.
    std::u16string_view Line(std::size_t index) const noexcept
    {
        const std::size_t begin = LineBegin(index);
        return {at(begin), LineEnd(index) - begin};
    }

    /// The line without its indentation: SplitLevel(Line(index)).Text.
    std::u16string_view ItemText(std::size_t index) const noexcept
    {
        const std::size_t begin = LineBegin(index) + Level(index);
        return {at(begin), LineEnd(index) - begin};
    }

    /// SplitLevel(Line(index)).Level, without reading the line's text. Levels
    /// too large for the line's word were counted once at load and are looked
    /// up.
    std::size_t Level(std::size_t index) const noexcept
    {
        const std::size_t saved = static_cast<std::size_t>(words_[index] >> levelShift);
        return saved < levelSaturated ? saved : deepLevel(index);
    }

    /// Which classes of code units the line's item text holds (see the
    /// matcher); 0 for an empty item text.
    std::uint32_t LetterSet(std::size_t index) const noexcept { return letterSets_[index]; }

    /// Hints for a search that visits lines far apart: ask the memory for
    /// what Level, LineBegin, LineEnd and LetterSet read of a line, or for
    /// the start and end of its item text, a while before reading them.
    /// They change nothing, and do nothing where the compiler has no hint.
    void PrefetchLine(std::size_t index) const noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(words_.get() + index - (index != 0)); // LineBegin reads the word before
        __builtin_prefetch(letterSets_.get() + index);
#else
        (void)index;
#endif
    }
    void PrefetchItemText(std::size_t index) const noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        const std::u16string_view text = ItemText(index);
        __builtin_prefetch(text.data());
        __builtin_prefetch(text.data() + text.size());
#else
        (void)index;
#endif
    }

    /// The text buffer the lines read lie in; line i is Text()[LineBegin(i) ..
    /// LineEnd(i)) while LineBegin(i) < TextSize() (lines an edit wrote lie in
    /// the arena, beyond: see Editing below).
    const char16_t* Text() const noexcept { return text_.get(); }
    /// Units in the text buffer, lines and line ends (and any mark) together.
    std::size_t TextSize() const noexcept { return capacity_; }
    /// Where a line begins in Text().
    std::size_t LineBegin(std::size_t index) const noexcept
    {
        if ((words_[index] & beginsElsewhere) != 0) // edited: not right after the line before
            return movedBegin(index);
        return index == 0 ? start_ : LineEnd(index - 1) + LineEndLength(index - 1);
    }
    /// Where a line ends in Text() (its line end, if any, follows).
    std::size_t LineEnd(std::size_t index) const noexcept
    {
        return static_cast<std::size_t>(words_[index] & endMask);
    }

    /// Whether the outline is well formed: its first line is at level 0 and no
    /// line is more than one level deeper than the line before it (true for
    /// no lines).
    bool WellFormed() const noexcept { return wellFormed_; }
    /// The first line more than one level deeper than the line before it,
    /// the first line counting as level 0; Count() when there is none. The
    /// whole outline builds up to this line and fails there.
    std::size_t FirstLevelJump() const noexcept { return firstLevelJump_; }
    /// The lines at level 0, ascending.
    const std::vector<std::uint32_t>& TopLevelLines() const noexcept { return topLevel_; }
    /// The last line before `line` whose level is `level` or less, or
    /// SIZE_MAX when there is none. Runs of 64 and 4,096 lines whose levels
    /// are all deeper are passed over whole, so in a well-formed outline an
    /// ancestor far above its descendant is found without reading the lines
    /// between.
    std::size_t PreviousAtOrAbove(std::size_t line, std::size_t level) const noexcept;
    /// The lowest level of the lines [64 run, 64 run + 64) (those of them
    /// there are), or 65535 when that is 65535 or more: the runs
    /// PreviousAtOrAbove passes over.
    std::size_t LowestLevelIn64(std::size_t run) const noexcept { return lowIn64_[run]; }

    /// Empties the list.
    void Clear() noexcept;

    /// Bytes held on the heap for the text, the per-line words and the
    /// rebuilds' record of which lines recent filters matched.
    std::size_t MemoryUsage() const noexcept;

    // -----------------------------------------------------------------------
    // Editing (OutlineLinesEditing.cpp).
    //
    // The text read stays where it is. A new or renamed line's text goes to
    // an append-only arena, addressed after the read text (offsets from
    // TextSize() on). A line an edit left elsewhere than right after the line
    // before it has a bit set in its word and its begin in a short sorted
    // list; every other line begins where the line before ends, as after a
    // load. So an edit moves the 12 bytes a line of the lines after it at
    // most, never text, and a search reads no more after edits than before.
    // Every edit keeps the outline well formed; the lines are then always
    // the tree they build, line i its node i. Texts are passed through
    // MakeItemText first. Views of lines are valid until the next edit.

    /// Whether the list can be edited: no level jump (a partial tree).
    bool Editable() const noexcept { return firstLevelJump_ == count_; }
    /// Whether any edit was made since the list was filled.
    bool Edited() const noexcept { return edited_; }
    /// The line after the subtree of line `index`: the first later line no
    /// deeper than it, or Count().
    std::size_t SubtreeEnd(std::size_t index) const noexcept;
    /// Replaces a line's item text; its level stays.
    void SetItemText(std::size_t index, std::u16string_view text);
    /// Inserts lines before line `at` (Count(): at the end). Each line's level
    /// must keep the outline well formed.
    void InsertLines(std::size_t at, std::span<const OutlineLine> lines);
    /// Deletes the lines [first, first + count), which together with what
    /// follows must leave the outline well formed (a whole subtree does).
    void DeleteLines(std::size_t first, std::size_t count);
    /// Moves the lines [first, first + count) (whole subtrees) so that they
    /// begin before the line that is now `to` (outside the moved lines;
    /// Count(): at the end), each line's level changed by levelChange.
    void MoveLines(std::size_t first, std::size_t count, std::size_t to, long levelChange);

    /// Units that may be read from ItemText(index).data() on (the text of the
    /// lines after it included): for searches that read ahead.
    std::size_t ReadableAfter(std::size_t index) const noexcept
    {
        const std::size_t begin = LineBegin(index) + Level(index);
        return begin >= capacity_ ? arena_.size() - (begin - capacity_) : capacity_ - begin;
    }
    /// The end of the run of lines from `begin` (before `end`) that lie back
    /// to back in Text(), each line's text right after the line before it:
    /// `end` for an outline never edited, begin + 1 for a line in the arena.
    std::size_t RunEnd(std::size_t begin, std::size_t end) const noexcept;

private:
    // Each line's word: its end offset in the low 45 bits (2^45 code units is
    // far beyond any file), whether the line begins elsewhere than right
    // after the line before (begins_ lists its begin: set by edits only) in the
    // next, the length of its line end (0, 1 or 2) in the next 2, its level in
    // the high 16, where levelSaturated means "looked up in deepLevels_".
    static constexpr int endLengthShift = 46;
    static constexpr int levelShift = 48;
    static constexpr std::uint64_t beginsElsewhere = std::uint64_t{1} << 45;
    static constexpr std::uint64_t endMask = beginsElsewhere - 1;
    static constexpr std::size_t levelSaturated = 0xFFFF;

    friend class LineSplitter;
    friend class NarrowingCacheLease;
    struct NarrowingHolder;

    std::size_t LineEndLength(std::size_t index) const noexcept
    {
        return static_cast<std::size_t>((words_[index] >> endLengthShift) & 3);
    }
    std::size_t deepLevel(std::size_t index) const noexcept;
    /// The begin of a line whose beginsElsewhere bit is set.
    std::size_t movedBegin(std::size_t index) const noexcept;

    /// The unit at an offset: the read text below capacity_, the arena above.
    const char16_t* at(std::size_t offset) const noexcept
    {
        return offset < capacity_ ? text_.get() + offset : arena_.data() + (offset - capacity_);
    }

    // Editing's helpers (OutlineLinesEditing.cpp).
    friend class OutlineLinesEditor;
    /// After an edit: the lowest levels of the runs made anew, the record of
    /// which lines recent filters matched dropped.
    void forgetDerived();

    std::unique_ptr<char16_t[]> text_;
    std::size_t capacity_ = 0;
    std::size_t start_ = 0;
    std::size_t count_ = 0;
    std::unique_ptr<std::uint64_t[]> words_;
    std::unique_ptr<std::uint32_t[]> letterSets_;
    std::vector<std::uint32_t> topLevel_;
    std::vector<std::pair<std::uint32_t, std::size_t>> deepLevels_; // (line, level), ascending
    // The lowest level of every run of 64 and of 4,096 lines (runs from line
    // 0 on), 65535 standing for that or more.
    std::unique_ptr<std::uint16_t[]> lowIn64_;
    std::unique_ptr<std::uint16_t[]> lowIn4096_;
    bool wellFormed_ = true;
    std::size_t firstLevelJump_ = 0;

    // Made by edits.
    bool edited_ = false;
    std::size_t lineCapacity_ = 0; // entries the per-line arrays hold
    std::u16string arena_;         // texts of new and renamed lines
    // (line, begin) of every line whose beginsElsewhere bit is set, ascending.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> begins_;

    // Which lines recent filters matched, for the rebuilds from this list
    // alone: made with the list, gone with it.
    std::unique_ptr<NarrowingHolder> narrowing_;
};

} // namespace zelm

#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <Zelm/OutlineCore/SplitLevel.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zelm {

/// The master line list: the lines of one outline, in file order, each with its
/// indentation and without its line end.
///
/// All lines share one UTF-16 buffer and are found through 8 bytes each (the
/// line's end offset, and its level as SplitLevel counts it, saved while the
/// line is read), so a million-line outline costs its text plus 8 bytes a line
/// rather than a heap string per line, and a rebuild learns a line's level
/// without touching its text.
class ZELM_OUTLINECORE_EXPORT OutlineLines {
public:
    OutlineLines() = default;
    OutlineLines(OutlineLines&&) noexcept = default;
    OutlineLines& operator=(OutlineLines&&) noexcept = default;

    /// Splits decoded outline text into lines, taking over the buffer: a line
    /// ends at CR LF, a lone CR or a lone LF, and the text ends at the first
    /// U+0000. Every other code unit is kept as it is. The first `skip` units
    /// are left out (a byte-order mark).
    static OutlineLines FromText(std::unique_ptr<char16_t[]> text, std::size_t length,
                                 std::size_t skip = 0);

    /// Convenience for callers holding the text in a view (tests, tools).
    static OutlineLines FromText(std::u16string_view text);

    /// Number of lines.
    std::size_t Count() const noexcept { return lines_.size(); }

    /// The line at a 0-based index, valid until this list is changed.
    std::u16string_view Line(std::size_t index) const noexcept
    {
        const std::size_t begin = LineBegin(index);
        return {text_.get() + begin, LineEnd(index) - begin};
    }

    /// SplitLevel(Line(index)).Level, without reading the line's text.
    std::size_t Level(std::size_t index) const noexcept
    {
        const std::size_t saved = lines_[index] >> levelShift;
        return saved < levelSaturated ? saved : SplitLevel(Line(index)).Level;
    }

    /// Every line's text, one after another, without line ends: line i is
    /// PackedText().substr(LineBegin(i), LineEnd(i) - LineBegin(i)).
    std::u16string_view PackedText() const noexcept
    {
        return {text_.get(), lines_.empty() ? 0 : LineEnd(lines_.size() - 1)};
    }
    /// Where a line begins in PackedText().
    std::size_t LineBegin(std::size_t index) const noexcept { return index == 0 ? 0 : LineEnd(index - 1); }
    /// Where a line ends in PackedText().
    std::size_t LineEnd(std::size_t index) const noexcept { return lines_[index] & endMask; }

    /// Empties the list.
    void Clear() noexcept;

    /// Bytes held on the heap for the text and the offsets.
    std::size_t MemoryUsage() const noexcept;

private:
    // Each line is one word: its end offset in the low 48 bits (2^48 code
    // units is far beyond any file), its level in the high 16, where
    // levelSaturated means "count it again".
    static constexpr int levelShift = 48;
    static constexpr std::uint64_t endMask = (std::uint64_t{1} << levelShift) - 1;
    static constexpr std::size_t levelSaturated = 0xFFFF;

    std::unique_ptr<char16_t[]> text_;
    std::size_t capacity_ = 0;
    std::vector<std::uint64_t> lines_;
};

} // namespace zelm

#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zelm {

/// The master line list: the lines of one outline, in file order, each with its
/// indentation and without its line end.
///
/// All lines share one UTF-16 buffer and are found through one end offset each,
/// so a million-line outline costs its text plus 8 bytes a line rather than a
/// heap string per line.
class OutlineLines {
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
    std::size_t Count() const noexcept { return lineEnds_.size(); }

    /// The line at a 0-based index, valid until this list is changed.
    std::u16string_view Line(std::size_t index) const noexcept
    {
        const std::size_t begin = index == 0 ? 0 : lineEnds_[index - 1];
        return {text_.get() + begin, lineEnds_[index] - begin};
    }

    /// Empties the list.
    void Clear() noexcept;

    /// Bytes held on the heap for the text and the offsets.
    std::size_t MemoryUsage() const noexcept;

private:
    std::unique_ptr<char16_t[]> text_;
    std::size_t capacity_ = 0;
    std::vector<std::size_t> lineEnds_;
};

} // namespace zelm

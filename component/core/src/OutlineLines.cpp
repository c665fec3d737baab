#include <Zelm/OutlineCore/OutlineLines.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zelm {

namespace {

/// The first CR, LF or NUL at or after begin, or end.
const char16_t* findLineBreak(const char16_t* begin, const char16_t* end) noexcept
{
    // A cheap range test first: almost every code unit is above U+000D.
    for (const char16_t* p = begin; p != end; ++p) {
        const char16_t c = *p;
        if (c <= u'\r' && (c == u'\r' || c == u'\n' || c == u'\0'))
            return p;
    }
    return end;
}

} // namespace

OutlineLines OutlineLines::FromText(std::unique_ptr<char16_t[]> text, std::size_t length,
                                    std::size_t skip)
{
    if (length > endMask)
        throw std::length_error("outline text too long");
    OutlineLines lines;
    char16_t* const base = text.get();
    const char16_t* const end = base + length;
    const char16_t* read = base + std::min(skip, length);
    char16_t* write = base; // lines are packed down over the line ends they lose
    while (read != end && *read != u'\0') {
        const char16_t* lineEnd = findLineBreak(read, end);
        const std::size_t lineLength = static_cast<std::size_t>(lineEnd - read);
        const std::size_t level = SplitLevel({read, lineLength}).Level;
        if (write != read)
            std::memmove(write, read, lineLength * sizeof(char16_t));
        write += lineLength;
        lines.lines_.push_back(static_cast<std::uint64_t>(write - base)
                               | (static_cast<std::uint64_t>(std::min(level, levelSaturated)) << levelShift));
        read = lineEnd;
        if (read != end && *read == u'\r')
            ++read;
        if (read != end && *read == u'\n')
            ++read;
    }
    lines.lines_.shrink_to_fit();
    lines.text_ = std::move(text);
    lines.capacity_ = length;
    return lines;
}

OutlineLines OutlineLines::FromText(std::u16string_view text)
{
    auto buffer = std::make_unique_for_overwrite<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), buffer.get());
    return FromText(std::move(buffer), text.size());
}

void OutlineLines::Clear() noexcept
{
    text_.reset();
    capacity_ = 0;
    lines_.clear();
    lines_.shrink_to_fit();
}

std::size_t OutlineLines::MemoryUsage() const noexcept
{
    return capacity_ * sizeof(char16_t) + lines_.capacity() * sizeof(std::uint64_t);
}

} // namespace zelm

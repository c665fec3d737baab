#include "LabelRun.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace zelm {

namespace {

constexpr char16_t tableEnd = 0x3000; // Latin, Greek, Cyrillic, ... : the characters most labels hold
constexpr char16_t firstRightToLeft = LabelRun::FirstRightToLeft;
constexpr int subpixels = LabelRun::Subpixels;

/// The advance tables of the fonts met, kept per font: a paint meets one or
/// two. (A map: its entries stay where they are as others come.)
std::vector<std::int32_t>& tableFor(const QFont& font)
{
    static std::map<QString, std::vector<std::int32_t>> tables;
    std::vector<std::int32_t>& table = tables[font.key()];
    if (table.empty())
        table.assign(tableEnd, -1);
    return table;
}

std::int32_t inSubpixels(qreal advance)
{
    return static_cast<std::int32_t>(std::lround(advance * subpixels));
}

int toPixels(std::int64_t subpixelWidth)
{
    return static_cast<int>((subpixelWidth + subpixels / 2) / subpixels);
}

} // namespace

LabelRun::LabelRun(const QFont& font) : font_(font) {}

std::int32_t* LabelRun::table() const
{
    if (!advances_)
        advances_ = &tableFor(font_);
    return advances_->data();
}

std::int32_t LabelRun::advance(QStringView text, qsizetype i, qsizetype& units) const
{
    const char16_t unit = text[i].unicode();
    units = 1;
    if (unit < tableEnd) {
        std::int32_t& known = table()[unit];
        if (known < 0)
            known = inSubpixels(QFontMetricsF(font_).horizontalAdvance(QChar(unit)));
        return known;
    }
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return inSubpixels(QFontMetricsF(font_).horizontalAdvance(text.mid(i, 2).toString()));
    }
    return inSubpixels(QFontMetricsF(font_).horizontalAdvance(QChar(unit)));
}

std::int32_t LabelRun::UnitAdvance(char16_t unit) const
{
    qsizetype units = 1;
    return advance(QStringView(&unit, 1), 0, units);
}

std::int64_t LabelRun::sum(QStringView text, qsizetype from, qsizetype to, char16_t& highest) const
{
    // This runs over every long row of every paint. First without a branch,
    // as if every unit were in the table and met before (a unit past the
    // table reads the table's last entry, one not met yet reads -1); only if
    // one was not is the range summed again unit by unit.
    const std::int32_t* known = table();
    const char16_t* units = text.utf16();
    char16_t top = highest; // in a register, not through the reference
    std::int64_t even = 0; // two sums, so that the additions overlap
    std::int64_t odd = 0;
    std::int32_t unmet = 0;
    auto advanceOf = [&](char16_t unit) {
        top = std::max(top, unit);
        const std::int32_t advance = known[std::min<char16_t>(unit, tableEnd - 1)];
        unmet |= advance;
        return advance;
    };
    qsizetype i = from;
    for (; i + 2 <= to; i += 2) {
        even += advanceOf(units[i]);
        odd += advanceOf(units[i + 1]);
    }
    if (i < to)
        even += advanceOf(units[i]);
    highest = top;
    if (unmet >= 0 && top < tableEnd)
        return even + odd;
    std::int64_t width = 0;
    for (qsizetype at = from; at < to;) {
        qsizetype taken = 1;
        width += advance(text, at, taken);
        at += taken;
    }
    return width;
}

LabelRun::Measure LabelRun::Measured(QStringView text) const
{
    if (text.size() <= ShapedWhole)
        return {QFontMetrics(font_).horizontalAdvance(text.toString()), false};
    char16_t highest = 0;
    const std::int64_t width = sum(text, 0, text.size(), highest);
    const bool leftToRight = highest < firstRightToLeft;
    if (!leftToRight && text.size() <= ShapedWholeMixed)
        return {QFontMetrics(font_).horizontalAdvance(text.toString()), false};
    return {toPixels(width), leftToRight};
}

LabelRun::Pieces LabelRun::PiecesIn(QStringView text, int left, int right) const
{
    // Each piece ends PieceUnits after its start, or after the marks that
    // follow there: where the pieces fall depends on the label alone.
    Pieces pieces;
    std::int64_t x = 0;
    const qsizetype size = text.size();
    for (qsizetype begin = 0; begin < size;) {
        qsizetype end = std::min(size, begin + PieceUnits);
        while (end < size && QChar::isMark(text[end].unicode()))
            ++end;
        char16_t highest = 0;
        const std::int64_t width = sum(text, begin, end, highest);
        const int from = toPixels(x);
        const int to = toPixels(x + width);
        if (from >= right)
            break;
        if (to > left)
            pieces.append({begin, end, from, to - from});
        x += width;
        begin = end;
    }
    return pieces;
}

LabelRun::Slice LabelRun::Visible(QStringView text, int width, int left, int right) const
{
    if (text.size() <= ShapedWholeMixed || (left <= 0 && right >= width))
        return {0, text.size(), 0};
    // A few characters more on either side, so that what shaping joins at
    // the slice's ends still lies outside the sight.
    constexpr std::size_t spare = 2;
    const std::int64_t leftEdge = std::int64_t{left} * subpixels;
    const std::int64_t rightEdge = std::int64_t{right} * subpixels;
    std::int64_t x = 0;
    qsizetype i = 0;
    qsizetype units = 1;
    // The starts of the last `spare` characters before the sight, in a ring.
    std::array<std::pair<qsizetype, std::int64_t>, spare> recent{};
    std::size_t seen = 0;
    for (; i < text.size(); i += units) {
        const std::int32_t step = advance(text, i, units);
        if (x + step > leftEdge)
            break;
        recent[seen++ % spare] = {i, x};
        x += step;
    }
    Slice slice;
    if (seen > 0) {
        const auto& first = recent[seen < spare ? 0 : seen % spare];
        slice.Begin = first.first;
        slice.X = toPixels(first.second);
    } else {
        slice.Begin = i;
        slice.X = toPixels(x);
    }
    std::size_t after = 0;
    for (; i < text.size() && (x < rightEdge || after++ < spare); i += units)
        x += advance(text, i, units);
    slice.End = i;
    return slice;
}

} // namespace zelm

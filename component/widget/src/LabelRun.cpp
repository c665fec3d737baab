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

/// Where the piece that starts at begin ends: PieceUnits on, or after the
/// marks that follow there. (No mark comes before U+0300: most units need
/// no look-up.)
qsizetype pieceEnd(QStringView text, qsizetype begin)
{
    const qsizetype size = text.size();
    qsizetype end = std::min(size, begin + LabelRun::PieceUnits);
    while (end < size && text[end].unicode() >= 0x0300 && QChar::isMark(text[end].unicode()))
        ++end;
    return end;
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

void LabelRun::MapTo(QStringView text, Map& map) const
{
    map.Starts.clear();
    if (text.size() <= ShapedWhole) {
        map.Total = Measured(text);
        return;
    }
    // Each piece ends PieceUnits after its start, or after the marks that
    // follow there: where the pieces fall depends on the label alone. Each
    // is summed as sum sums it: the whole is what Measured sums, the same
    // integers in another order.
    const qsizetype size = text.size();
    char16_t top = 0;
    map.Starts.reserve(static_cast<std::size_t>(size / PieceUnits + 2));
    std::int64_t x = 0;
    for (qsizetype begin = 0; begin < size;) {
        const qsizetype end = pieceEnd(text, begin);
        map.Starts.push_back({begin, x});
        x += sum(text, begin, end, top);
        begin = end;
    }
    if (top >= firstRightToLeft) {
        // Not painted in pieces: measured as Measured measures it.
        map.Starts.clear();
        map.Total = Measured(text);
        return;
    }
    map.Starts.push_back({size, x});
    map.Total = {toPixels(x), true};
}

LabelRun::Pieces LabelRun::Map::PiecesIn(int left, int right) const
{
    Pieces pieces;
    if (Starts.size() < 2)
        return pieces;
    // The pieces end in order: the first to end past left is found by halves.
    const auto last = Starts.end() - 1; // the label's end
    auto at = std::partition_point(Starts.begin(), last,
                                   [left](const PieceStart& start) { return toPixels((&start + 1)->X) <= left; });
    for (; at != last; ++at) {
        const int from = toPixels(at->X);
        if (from >= right)
            break;
        const int to = toPixels((at + 1)->X);
        if (to > left)
            pieces.append({at->Begin, (at + 1)->Begin, from, to - from});
    }
    return pieces;
}

const LabelRun::Map& LabelMaps::Get(std::uint64_t key, const LabelRun& run, QStringView text, int dpi)
{
    Entry* entry = nullptr;
    const auto found = slots_.constFind(key);
    if (found != slots_.constEnd()) {
        entry = &entries_[*found];
        if (entry->Dpi == dpi && entry->Font == run.Font() && QStringView(entry->Text) == text)
            return entry->Map;
    } else {
        std::size_t slot = entries_.size();
        if (entries_.size() < static_cast<std::size_t>(Capacity)) {
            entries_.emplace_back();
        } else {
            slot = next_;
            next_ = (next_ + 1) % entries_.size();
            slots_.remove(entries_[slot].Key);
        }
        slots_.insert(key, slot);
        entry = &entries_[slot];
        entry->Key = key;
    }
    // In the entry's own memory: its copy shrinks or grows in place.
    entry->Text.resize(text.size());
    std::copy(text.begin(), text.end(), entry->Text.begin());
    entry->Font = run.Font();
    entry->Dpi = dpi;
    run.MapTo(text, entry->Map);
    return entry->Map;
}

void LabelMaps::Clear()
{
    std::vector<Entry>().swap(entries_);
    slots_.clear();
    next_ = 0;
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

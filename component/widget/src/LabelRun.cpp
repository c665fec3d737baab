#include "LabelRun.h"

#include <QFontMetrics>

#include <map>

namespace zelm {

namespace {

constexpr char16_t tableEnd = 0x3000; // Latin, Greek, Cyrillic, ... : the characters most labels hold

/// The advance tables of the fonts met, kept per font: a paint meets one or
/// two. (A map: its entries stay where they are as others come.)
std::vector<std::int16_t>& tableFor(const QFont& font)
{
    static std::map<QString, std::vector<std::int16_t>> tables;
    std::vector<std::int16_t>& table = tables[font.key()];
    if (table.empty())
        table.assign(tableEnd, -1);
    return table;
}

} // namespace

LabelRun::LabelRun(const QFont& font) : font_(font) {}


int LabelRun::advance(QStringView text, qsizetype i, qsizetype& units) const
{
    const QChar unit = text[i];
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QFontMetrics(font_).horizontalAdvance(text.mid(i, 2).toString());
    }
    units = 1;
    if (unit.unicode() < tableEnd) {
        if (!advances_)
            advances_ = &tableFor(font_);
        std::int16_t& known = (*advances_)[unit.unicode()];
        if (known < 0)
            known = static_cast<std::int16_t>(QFontMetrics(font_).horizontalAdvance(unit));
        return known;
    }
    return QFontMetrics(font_).horizontalAdvance(unit);
}

int LabelRun::Width(QStringView text) const
{
    if (text.size() <= ShapedWhole)
        return QFontMetrics(font_).horizontalAdvance(text.toString());
    int width = 0;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units)
        width += advance(text, i, units);
    return width;
}

LabelRun::Slice LabelRun::Visible(QStringView text, int left, int right) const
{
    if (text.size() <= ShapedWhole || (left <= 0 && right >= Width(text)))
        return {0, text.size(), 0};
    // A few characters more on either side, so that what shaping joins at
    // the slice's ends still lies outside the sight.
    constexpr int spare = 4;
    Slice slice;
    int x = 0;
    qsizetype i = 0;
    qsizetype units = 1;
    std::vector<std::pair<qsizetype, int>> recent; // the last characters' starts
    for (; i < text.size(); i += units) {
        const int width = advance(text, i, units);
        if (x + width > left)
            break;
        recent.emplace_back(i, x);
        if (recent.size() > spare)
            recent.erase(recent.begin());
        x += width;
    }
    if (!recent.empty()) {
        slice.Begin = recent.front().first;
        slice.X = recent.front().second;
    } else {
        slice.Begin = i;
        slice.X = x;
    }
    int after = 0;
    for (; i < text.size() && (x < right || after++ < spare); i += units)
        x += advance(text, i, units);
    slice.End = i;
    return slice;
}

} // namespace zelm

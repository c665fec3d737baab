// The edits of the master line list: rename, insert, delete and move, each a
// move of per-line entries; new texts go to the arena.

#include <Zelm/OutlineCore/ItemText.h>
#include <Zelm/OutlineCore/OutlineLines.h>

#include "LetterSet.h"
#include "ParallelLoops.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace zelm {

std::u16string MakeItemText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one line break: the LF gives its space
        out.push_back(c == u'\r' || c == u'\n' || c == u'\0' ? u' ' : c);
    }
    const std::size_t start = out.find_first_not_of(u"\t ");
    out.erase(0, start == std::u16string::npos ? out.size() : start);
    return out;
}

/// What the edits do to the per-line arrays and the lists kept beside them.
class OutlineLinesEditor {
public:
    using Begin = std::pair<std::uint32_t, std::uint64_t>;

    explicit OutlineLinesEditor(OutlineLines& lines) : l(lines) {}
    /// After every edit, also a refused one: what the list keeps about its
    /// lines as they were (their levels' runs, which lines filters matched)
    /// is made anew.
    ~OutlineLinesEditor() { l.forgetDerived(); }
    OutlineLinesEditor(const OutlineLinesEditor&) = delete;
    OutlineLinesEditor& operator=(const OutlineLinesEditor&) = delete;

    /// Before every edit: refuses a partial outline, and on the first edit
    /// gives the first line level 0 (as the tree counts it), so that the
    /// lines stay exactly the tree.
    void prepare()
    {
        if (!l.Editable())
            throw std::logic_error("outline lines: a partial outline cannot be edited");
        if (l.edited_)
            return;
        l.edited_ = true;
        l.lineCapacity_ = l.count_;
        if (l.count_ != 0 && l.Level(0) != 0) {
            const std::u16string text(l.ItemText(0));
            keepBegin(1);
            l.deepLevels_.erase(std::remove_if(l.deepLevels_.begin(), l.deepLevels_.end(),
                                               [](const auto& entry) { return entry.first == 0; }),
                                l.deepLevels_.end());
            write(0, 0, text);
            l.topLevel_.insert(l.topLevel_.begin(), 0);
        }
        l.wellFormed_ = true;
    }

    /// Room for `count` lines in every per-line array.
    void reserve(std::size_t count)
    {
        if (count <= l.lineCapacity_)
            return;
        if (count > UINT32_MAX)
            throw std::length_error("outline has too many lines");
        // A little more than asked, so that a run of inserts copies rarely.
        const std::size_t capacity = std::max(count, l.lineCapacity_ + l.lineCapacity_ / 8 + 1024);
        grow(l.words_, capacity);
        grow(l.letterSets_, capacity);
        l.lineCapacity_ = capacity;
    }

    /// A line whose line before is about to change keeps its begin: its bit
    /// set and its begin listed (nothing for a line past the end).
    void keepBegin(std::size_t index)
    {
        if (index >= l.count_ || (l.words_[index] & OutlineLines::beginsElsewhere) != 0)
            return;
        setBegin(index, l.LineBegin(index));
    }

    /// Writes line `index` anew in the arena: `level` tabs, then the text.
    void write(std::size_t index, std::size_t level, std::u16string_view text)
    {
        const std::size_t begin = l.capacity_ + l.arena_.size();
        l.arena_.append(level, u'\t');
        l.arena_.append(text);
        const std::size_t saved = std::min(level, OutlineLines::levelSaturated);
        l.words_[index] = static_cast<std::uint64_t>(begin + level + text.size())
            | static_cast<std::uint64_t>(saved) << OutlineLines::levelShift;
        l.letterSets_[index] = LetterSetOf(text);
        setBegin(index, begin);
    }

    /// Moves the per-line entries [from, from + count) to begin at `to`.
    void moveEntries(std::size_t from, std::size_t count, std::size_t to)
    {
        std::memmove(l.words_.get() + to, l.words_.get() + from, count * sizeof(std::uint64_t));
        std::memmove(l.letterSets_.get() + to, l.letterSets_.get() + from, count * sizeof(std::uint32_t));
    }

    /// In a list of ascending line numbers: drops those in [at, at + removed)
    /// and shifts the later ones by inserted - removed.
    template <typename List, typename Line>
    static void shift(List& list, std::size_t at, std::size_t removed, std::size_t inserted, Line&& line)
    {
        const auto first = std::lower_bound(list.begin(), list.end(), at,
                                            [&](const auto& entry, std::size_t value) { return line(entry) < value; });
        auto last = first;
        while (last != list.end() && line(*last) < at + removed)
            ++last;
        for (auto it = last; it != list.end(); ++it)
            line(*it) = static_cast<std::uint32_t>(line(*it) + inserted - removed);
        list.erase(first, last);
    }

    /// In a list of ascending line numbers, the lines of [windowBegin,
    /// windowEnd) renumbered by map and put in order again.
    template <typename List, typename Line, typename Map>
    static void renumber(List& list, std::size_t windowBegin, std::size_t windowEnd, Line&& line, Map&& map)
    {
        const auto less = [&](const auto& entry, std::size_t value) { return line(entry) < value; };
        const auto first = std::lower_bound(list.begin(), list.end(), windowBegin, less);
        const auto last = std::lower_bound(first, list.end(), windowEnd, less);
        for (auto it = first; it != last; ++it)
            line(*it) = static_cast<std::uint32_t>(map(line(*it)));
        std::sort(first, last, [&](const auto& a, const auto& b) { return line(a) < line(b); });
    }

    /// The level the word gives for a line at `level`, and notes a deep one.
    static void noteDeep(std::vector<std::pair<std::uint32_t, std::size_t>>& deep, std::size_t line, std::size_t level)
    {
        if (level >= OutlineLines::levelSaturated)
            deep.emplace_back(static_cast<std::uint32_t>(line), level);
    }

    /// Lists the top-level and the deep lines of [begin, end) anew, from
    /// their words (entries there dropped first; deep levels given by `deep`).
    void relist(std::size_t begin, std::size_t end, const std::vector<std::pair<std::uint32_t, std::size_t>>& deep)
    {
        auto top = std::lower_bound(l.topLevel_.begin(), l.topLevel_.end(), begin);
        top = l.topLevel_.erase(top, std::lower_bound(top, l.topLevel_.end(), end));
        std::vector<std::uint32_t> found;
        for (std::size_t i = begin; i < end; ++i) {
            if (l.words_[i] >> OutlineLines::levelShift == 0)
                found.push_back(static_cast<std::uint32_t>(i));
        }
        l.topLevel_.insert(top, found.begin(), found.end());
        if (deep.empty() && l.deepLevels_.empty())
            return;
        const auto byLine = [](const auto& entry, std::size_t line) { return entry.first < line; };
        auto from = std::lower_bound(l.deepLevels_.begin(), l.deepLevels_.end(), begin, byLine);
        from = l.deepLevels_.erase(from, std::lower_bound(from, l.deepLevels_.end(), end, byLine));
        l.deepLevels_.insert(from, deep.begin(), deep.end());
    }

    /// Whether a line at `level` may follow one at `before` (-1: none).
    static bool mayFollow(long before, std::size_t level) { return static_cast<long>(level) <= before + 1; }

    long levelBefore(std::size_t line) const { return line == 0 ? -1 : static_cast<long>(l.Level(line - 1)); }

    OutlineLines& l;

private:
    void setBegin(std::size_t index, std::size_t begin)
    {
        l.words_[index] |= OutlineLines::beginsElsewhere;
        const auto at = std::lower_bound(l.begins_.begin(), l.begins_.end(), index,
                                         [](const Begin& entry, std::size_t line) { return entry.first < line; });
        if (at != l.begins_.end() && at->first == index)
            at->second = begin;
        else
            l.begins_.insert(at, {static_cast<std::uint32_t>(index), begin});
    }

    template <typename T>
    void grow(std::unique_ptr<T[]>& array, std::size_t capacity)
    {
        auto bigger = std::make_unique_for_overwrite<T[]>(capacity);
        if (array)
            std::memcpy(bigger.get(), array.get(), l.count_ * sizeof(T));
        array = std::move(bigger);
    }
};

namespace {

/// The line number of a list entry: the entry, or its first.
constexpr auto plainLine = [](auto& entry) -> auto& {
    if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(entry)>>)
        return entry;
    else
        return entry.first;
};

} // namespace

std::size_t OutlineLines::movedBegin(std::size_t index) const noexcept
{
    const auto at = std::lower_bound(begins_.begin(), begins_.end(), index,
                                     [](const auto& entry, std::size_t line) { return entry.first < line; });
    return static_cast<std::size_t>(at->second);
}

std::size_t OutlineLines::SubtreeEnd(std::size_t index) const noexcept
{
    const std::size_t level = Level(index);
    if (level == 0) {
        const auto next = std::upper_bound(topLevel_.begin(), topLevel_.end(), index);
        return next == topLevel_.end() ? count_ : *next;
    }
    std::size_t next = index + 1;
    while (next < count_ && Level(next) > level)
        ++next;
    return next;
}

std::size_t OutlineLines::RunEnd(std::size_t begin, std::size_t end) const noexcept
{
    if (begins_.empty())
        return end;
    if (LineBegin(begin) >= capacity_)
        return begin + 1;
    const auto next = std::upper_bound(begins_.begin(), begins_.end(), begin,
                                       [](std::size_t line, const auto& entry) { return line < entry.first; });
    return next == begins_.end() ? end : std::min<std::size_t>(end, next->first);
}

void OutlineLines::SetItemText(std::size_t index, std::u16string_view text)
{
    OutlineLinesEditor edit(*this);
    edit.prepare();
    const std::u16string item = MakeItemText(text);
    edit.keepBegin(index + 1);
    edit.write(index, Level(index), item);
}

void OutlineLines::InsertLines(std::size_t at, std::span<const OutlineLine> lines)
{
    OutlineLinesEditor edit(*this);
    edit.prepare();
    const std::size_t n = lines.size();
    if (n == 0)
        return;
    long before = edit.levelBefore(at);
    for (const OutlineLine& line : lines) {
        if (!OutlineLinesEditor::mayFollow(before, line.Level))
            throw std::invalid_argument("outline lines: an insert would jump a level");
        before = static_cast<long>(line.Level);
    }
    if (at < count_ && !OutlineLinesEditor::mayFollow(before, Level(at)))
        throw std::invalid_argument("outline lines: an insert would jump a level");
    edit.reserve(count_ + n);
    std::vector<std::u16string> texts;
    texts.reserve(n);
    for (const OutlineLine& line : lines)
        texts.push_back(MakeItemText(line.Text));
    edit.keepBegin(at);
    edit.moveEntries(at, count_ - at, at + n);
    count_ += n;
    firstLevelJump_ = count_;
    OutlineLinesEditor::shift(topLevel_, at, 0, n, plainLine);
    OutlineLinesEditor::shift(deepLevels_, at, 0, n, plainLine);
    OutlineLinesEditor::shift(begins_, at, 0, n, plainLine);
    std::vector<std::pair<std::uint32_t, std::size_t>> deep;
    for (std::size_t i = 0; i < n; ++i) {
        edit.write(at + i, lines[i].Level, texts[i]);
        OutlineLinesEditor::noteDeep(deep, at + i, lines[i].Level);
    }
    edit.relist(at, at + n, deep);
}

void OutlineLines::DeleteLines(std::size_t first, std::size_t count)
{
    OutlineLinesEditor edit(*this);
    edit.prepare();
    if (count == 0)
        return;
    if (first + count > count_)
        throw std::out_of_range("outline lines: deleting past the end");
    if (first + count < count_ && !OutlineLinesEditor::mayFollow(edit.levelBefore(first), Level(first + count)))
        throw std::invalid_argument("outline lines: a delete would jump a level");
    edit.keepBegin(first + count);
    edit.moveEntries(first + count, count_ - first - count, first);
    count_ -= count;
    firstLevelJump_ = count_;
    OutlineLinesEditor::shift(topLevel_, first, count, 0, plainLine);
    OutlineLinesEditor::shift(deepLevels_, first, count, 0, plainLine);
    OutlineLinesEditor::shift(begins_, first, count, 0, plainLine);
}

void OutlineLines::MoveLines(std::size_t first, std::size_t count, std::size_t to, long levelChange)
{
    OutlineLinesEditor edit(*this);
    edit.prepare();
    if (count == 0 || first + count > count_ || to > count_ || (to > first && to < first + count))
        throw std::out_of_range("outline lines: a move out of range or into itself");
    if (to == first + count)
        to = first; // just where it is: the same place
    const std::size_t start = to <= first ? to : to - count; // the block's first line afterwards
    std::vector<std::size_t> levels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const long level = static_cast<long>(Level(first + i)) + levelChange;
        if (level < 0)
            throw std::invalid_argument("outline lines: a move below level 0");
        levels[i] = static_cast<std::size_t>(level);
    }
    // The moved block's new neighbours, and the lines the gap it leaves
    // brings together, decide whether the levels still hold.
    const auto level = [&](std::size_t line) { return static_cast<long>(Level(line)); };
    const auto holds = [&](long before, std::size_t line) { return OutlineLinesEditor::mayFollow(before, line); };
    const long back = static_cast<long>(levels.back());
    bool fine;
    if (to < first) { // up: [0, to) block [to, first) [first + count, end)
        fine = holds(edit.levelBefore(to), levels.front()) && holds(back, Level(to))
            && (first + count == count_ || holds(level(first - 1), Level(first + count)));
    } else if (to > first) { // down: [0, first) [first + count, to) block [to, end)
        fine = holds(edit.levelBefore(first), Level(first + count)) && holds(level(to - 1), levels.front())
            && (to == count_ || holds(back, Level(to)));
    } else { // in place: the levels change only
        fine = holds(edit.levelBefore(first), levels.front())
            && (first + count == count_ || holds(back, Level(first + count)));
    }
    if (!fine)
        throw std::invalid_argument("outline lines: a move would jump a level");

    // The lines whose line before changes keep their begins: the block's
    // first, the one after it, and the one it goes before.
    edit.keepBegin(first);
    edit.keepBegin(first + count);
    edit.keepBegin(to);
    // The moved texts, when their indentation changes, are written anew:
    // make the arena room for them first, so that no view into it moves.
    if (levelChange != 0) {
        std::size_t units = 0;
        for (std::size_t i = 0; i < count; ++i)
            units += levels[i] + ItemText(first + i).size();
        arena_.reserve(arena_.size() + units);
    }
    std::vector<std::u16string_view> texts(levelChange != 0 ? count : 0);
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = ItemText(first + i);

    // The block aside, the lines between shifted over its old place, the
    // block put back; the lists follow by renumbering, not by a new look at
    // every line in between.
    const std::size_t windowBegin = std::min(first, start);
    const std::size_t windowEnd = std::max(first, start) + count;
    const auto map = [=](std::size_t line) {
        if (line >= first && line < first + count)
            return start + (line - first);
        return to < first ? line + count : line - count;
    };
    std::vector<std::uint64_t> words(words_.get() + first, words_.get() + first + count);
    std::vector<std::uint32_t> sets(letterSets_.get() + first, letterSets_.get() + first + count);
    if (to < first)
        edit.moveEntries(to, first - to, to + count);
    else if (start > first)
        edit.moveEntries(first + count, start - first, first);
    std::copy(words.begin(), words.end(), words_.get() + start);
    std::copy(sets.begin(), sets.end(), letterSets_.get() + start);
    OutlineLinesEditor::renumber(topLevel_, windowBegin, windowEnd, plainLine, map);
    OutlineLinesEditor::renumber(deepLevels_, windowBegin, windowEnd, plainLine, map);
    OutlineLinesEditor::renumber(begins_, windowBegin, windowEnd, plainLine, map);
    if (levelChange != 0) {
        // The block's levels changed: its texts anew, its lists anew.
        std::vector<std::pair<std::uint32_t, std::size_t>> deep;
        for (std::size_t i = 0; i < count; ++i) {
            edit.write(start + i, levels[i], texts[i]);
            OutlineLinesEditor::noteDeep(deep, start + i, levels[i]);
        }
        edit.relist(start, start + count, deep);
    }
}

} // namespace zelm

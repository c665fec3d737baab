// The edits of the master line list: rename, insert, delete and move, each a
// move of per-line entries; new texts go to the arena.

#include <Zelm/OutlineCore/ItemText.h>
#include <Zelm/OutlineCore/OutlineLines.h>

#include "LetterSet.h"
#include "ParallelLoops.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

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
    explicit OutlineLinesEditor(OutlineLines& lines) : l(lines) {}

    /// Before every edit: refuses a partial outline, and on the first edit
    /// gives each line its begin and the first line level 0 (as the tree
    /// counts it), so that the lines stay exactly the tree.
    void prepare()
    {
        if (!l.Editable())
            throw std::logic_error("outline lines: a partial outline cannot be edited");
        if (l.begins_)
            return;
        l.lineCapacity_ = l.count_;
        l.begins_ = std::make_unique_for_overwrite<std::uint64_t[]>(std::max<std::size_t>(l.count_, 1));
        const std::size_t count = l.count_;
        const std::size_t chunks = parallel::ChunkCount(count, std::size_t{1} << 16);
        parallel::ForEachChunk(chunks, [&](std::size_t c) {
            for (std::size_t i = parallel::ChunkBegin(count, chunks, c); i < parallel::ChunkBegin(count, chunks, c + 1);
                 ++i)
                l.begins_[i] = i == 0 ? l.start_ : l.LineEnd(i - 1) + l.LineEndLength(i - 1);
        });
        if (count != 0 && l.Level(0) != 0) {
            const std::u16string text(l.ItemText(0));
            l.deepLevels_.erase(std::remove_if(l.deepLevels_.begin(), l.deepLevels_.end(),
                                               [](const auto& entry) { return entry.first == 0; }),
                                l.deepLevels_.end());
            write(0, 0, text);
            l.topLevel_.insert(l.topLevel_.begin(), 0);
            repairBreaks(0, 2);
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
        grow(l.begins_, capacity);
        l.lineCapacity_ = capacity;
    }

    /// Writes line `index` anew in the arena: `level` tabs, then the text.
    void write(std::size_t index, std::size_t level, std::u16string_view text)
    {
        const std::size_t begin = l.capacity_ + l.arena_.size();
        l.arena_.append(level, u'\t');
        l.arena_.append(text);
        const std::size_t saved = std::min(level, OutlineLines::levelSaturated);
        l.begins_[index] = begin;
        l.words_[index] = static_cast<std::uint64_t>(begin + level + text.size())
            | static_cast<std::uint64_t>(saved) << OutlineLines::levelShift;
        l.letterSets_[index] = LetterSetOf(text);
    }

    /// Moves the per-line entries [from, from + count) to begin at `to`.
    void moveEntries(std::size_t from, std::size_t count, std::size_t to)
    {
        std::memmove(l.words_.get() + to, l.words_.get() + from, count * sizeof(std::uint64_t));
        std::memmove(l.letterSets_.get() + to, l.letterSets_.get() + from, count * sizeof(std::uint32_t));
        std::memmove(l.begins_.get() + to, l.begins_.get() + from, count * sizeof(std::uint64_t));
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

    /// Recomputes which lines in [begin, end) begin a new run in Text().
    void repairBreaks(std::size_t begin, std::size_t end)
    {
        end = std::min(end, l.count_);
        auto first = std::lower_bound(l.breaks_.begin(), l.breaks_.end(), begin);
        auto last = std::lower_bound(first, l.breaks_.end(), end);
        std::vector<std::uint32_t> found;
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t start = l.begins_[i];
            const bool continues = start < l.capacity_
                && (i == 0 ? start == l.start_
                           : l.begins_[i - 1] < l.capacity_ && l.LineEnd(i - 1) + l.LineEndLength(i - 1) == start);
            if (continues) {
                l.words_[i] &= ~OutlineLines::beginsElsewhere;
            } else {
                l.words_[i] |= OutlineLines::beginsElsewhere;
                if (i != 0)
                    found.push_back(static_cast<std::uint32_t>(i));
            }
        }
        first = l.breaks_.erase(first, last);
        l.breaks_.insert(first, found.begin(), found.end());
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

    /// The level the word gives for a line at `level`, and notes a deep one.
    static void noteDeep(std::vector<std::pair<std::uint32_t, std::size_t>>& deep, std::size_t line, std::size_t level)
    {
        if (level >= OutlineLines::levelSaturated)
            deep.emplace_back(static_cast<std::uint32_t>(line), level);
    }

    /// Whether a line at `level` may follow one at `before` (-1: none).
    static bool mayFollow(long before, std::size_t level) { return static_cast<long>(level) <= before + 1; }

    long levelBefore(std::size_t line) const { return line == 0 ? -1 : static_cast<long>(l.Level(line - 1)); }

    OutlineLines& l;

private:
    template <typename T>
    void grow(std::unique_ptr<T[]>& array, std::size_t capacity)
    {
        auto bigger = std::make_unique_for_overwrite<T[]>(capacity);
        if (array)
            std::memcpy(bigger.get(), array.get(), l.count_ * sizeof(T));
        array = std::move(bigger);
    }
};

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
    if (!begins_)
        return end;
    if (begins_[begin] >= capacity_)
        return begin + 1;
    const auto next = std::upper_bound(breaks_.begin(), breaks_.end(), begin);
    return next == breaks_.end() ? end : std::min<std::size_t>(end, *next);
}

void OutlineLines::SetItemText(std::size_t index, std::u16string_view text)
{
    OutlineLinesEditor edit(*this);
    edit.prepare();
    const std::u16string item = MakeItemText(text);
    edit.write(index, Level(index), item);
    edit.repairBreaks(index, index + 2);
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
    edit.moveEntries(at, count_ - at, at + n);
    count_ += n;
    firstLevelJump_ = count_;
    OutlineLinesEditor::shift(topLevel_, at, 0, n, [](auto& entry) -> auto& { return entry; });
    OutlineLinesEditor::shift(deepLevels_, at, 0, n, [](auto& entry) -> auto& { return entry.first; });
    std::vector<std::pair<std::uint32_t, std::size_t>> deep;
    for (std::size_t i = 0; i < n; ++i) {
        edit.write(at + i, lines[i].Level, texts[i]);
        OutlineLinesEditor::noteDeep(deep, at + i, lines[i].Level);
    }
    OutlineLinesEditor::shift(breaks_, at, 0, n, [](auto& entry) -> auto& { return entry; });
    edit.relist(at, at + n, deep);
    edit.repairBreaks(at, at + n + 1);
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
    edit.moveEntries(first + count, count_ - first - count, first);
    count_ -= count;
    firstLevelJump_ = count_;
    OutlineLinesEditor::shift(topLevel_, first, count, 0, [](auto& entry) -> auto& { return entry; });
    OutlineLinesEditor::shift(deepLevels_, first, count, 0, [](auto& entry) -> auto& { return entry.first; });
    OutlineLinesEditor::shift(breaks_, first, count, 0, [](auto& entry) -> auto& { return entry; });
    edit.repairBreaks(first, first + 1);
}

void OutlineLines::MoveLines(std::size_t first, std::size_t count, std::size_t to, long levelChange)
{
    OutlineLinesEditor edit(*this);
    edit.prepare();
    if (count == 0 || first + count > count_ || to > count_ || (to > first && to < first + count))
        throw std::out_of_range("outline lines: a move out of range or into itself");
    if (to == first + count)
        to = first; // just where it is: the same place
    // The lines in order after the move: the block's new neighbours decide
    // whether the levels still hold.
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
    // The moved texts, when their indentation changes, are written anew:
    // make the arena room for them first, so that no view into it moves.
    std::size_t units = 0;
    if (levelChange != 0) {
        for (std::size_t i = 0; i < count; ++i)
            units += levels[i] + ItemText(first + i).size();
        arena_.reserve(arena_.size() + units);
    }
    std::vector<std::u16string_view> texts(levelChange != 0 ? count : 0);
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = ItemText(first + i);
    std::vector<std::pair<std::uint32_t, std::size_t>> deep; // of the window, after the move
    const std::size_t windowBegin = std::min(first, start);
    const std::size_t windowEnd = std::max(first, start) + count;
    for (std::size_t old = windowBegin; old < windowEnd; ++old) {
        if (old >= first && old < first + count)
            continue;
        const std::size_t moved = to <= first ? old + count : old - count;
        OutlineLinesEditor::noteDeep(deep, moved, Level(old));
    }
    for (std::size_t i = 0; i < count; ++i)
        OutlineLinesEditor::noteDeep(deep, start + i, levels[i]);
    std::sort(deep.begin(), deep.end());

    // The block aside, the lines between shifted over its old place, the
    // block put back.
    std::vector<std::uint64_t> words(words_.get() + first, words_.get() + first + count);
    std::vector<std::uint32_t> sets(letterSets_.get() + first, letterSets_.get() + first + count);
    std::vector<std::uint64_t> begins(begins_.get() + first, begins_.get() + first + count);
    if (to < first)
        edit.moveEntries(to, first - to, to + count);
    else if (start > first)
        edit.moveEntries(first + count, start - first, first);
    std::copy(words.begin(), words.end(), words_.get() + start);
    std::copy(sets.begin(), sets.end(), letterSets_.get() + start);
    std::copy(begins.begin(), begins.end(), begins_.get() + start);
    for (std::size_t i = 0; i < texts.size(); ++i)
        edit.write(start + i, levels[i], texts[i]);
    edit.relist(windowBegin, windowEnd, deep);
    edit.repairBreaks(windowBegin, windowEnd + 1);
}

} // namespace zelm

#include <Zelm/OutlineCore/BuildTree.h>

#include "CaseFold.h"
#include <Zelm/OutlineCore/Exceptions.h>
#include "LineMatcher.h"
#include "TextConversion.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zelm {

namespace {

/// The lines a rebuild works on, as indices into the master line list. A
/// fresh copy holds every line and is kept as just their count; the prune
/// pass lists the lines it keeps, filling an uninitialised array from its
/// end as it walks backwards, so nothing is written per deleted line.
class WorkingCopy {
public:
    void CopyAll(const OutlineLines& source)
    {
        if (source.Count() > UINT32_MAX)
            throw std::length_error("outline too long to rebuild");
        count_ = source.Count();
        pruned_ = false;
        kept_.reset();
        first_ = 0;
    }

    /// Calls visit(line) for each line, first to last.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        if (!pruned_) {
            for (std::size_t line = 0; line < count_; ++line)
                visit(line);
        } else {
            for (std::size_t i = first_; i < count_; ++i)
                visit(kept_[i]);
        }
    }

    /// Runs the prune pass over every line, last to first. matchedLines are
    /// the lines whose item text contains the folded filter, ascending.
    void Prune(const OutlineLines& source, const std::vector<std::uint32_t>& matchedLines)
    {
        std::size_t previousLevel = 0;
        bool matchPending = false;
        std::size_t expectedAncestorLevel = 0;
        auto nextMatch = matchedLines.rbegin();
        kept_ = std::make_unique_for_overwrite<std::uint32_t[]>(count_);
        first_ = count_;
        for (std::size_t line = count_; line-- > 0;) {
            const std::size_t level = source.Level(line);
            const bool matched = nextMatch != matchedLines.rend() && *nextMatch == line;
            if (matched)
                ++nextMatch;
            bool keep;
            if (level >= previousLevel) { // a leaf: the next line is not deeper
                keep = matched;
                if (keep) {
                    matchPending = true;
                    expectedAncestorLevel = level - 1; // unused when level is 0
                }
            } else if (level + 1 == previousLevel) { // a parent of the next line
                keep = matchPending && level == expectedAncestorLevel;
                if (keep) {
                    --expectedAncestorLevel;
                    if (level == 0)
                        matchPending = false;
                }
            } else { // the next line is two or more levels deeper: left alone
                keep = true;
            }
            if (keep)
                kept_[--first_] = static_cast<std::uint32_t>(line);
            previousLevel = level;
        }
        pruned_ = true;
    }

    void Free()
    {
        kept_.reset();
        count_ = 0;
        first_ = 0;
    }

private:
    std::size_t count_ = 0;
    bool pruned_ = false;
    std::unique_ptr<std::uint32_t[]> kept_;
    std::size_t first_ = 0; // kept_[first_ .. count_) are the kept lines
};

[[noreturn]] void throwLevelError(std::size_t level, std::u16string_view text)
{
    const std::string digits = std::to_string(level);
    std::u16string message = u"Invalid level (" + Latin1ToUtf16(digits) + u") for item \"";
    message += text;
    message += u'"';
    throw ETreeViewError(std::move(message));
}

void buildPass(TreeBuilder& tree, const OutlineLines& source, const WorkingCopy& lines)
{
    NodeId last = NoNode;
    lines.ForEach([&](std::size_t index) {
        const std::size_t level = source.Level(index);
        const std::u16string_view text = source.Line(index).substr(level);
        NodeId parent;
        if (last == NoNode) {
            parent = NoNode; // the first line is top-level whatever its level
        } else {
            const std::size_t lastLevel = tree.Level(last);
            if (lastLevel == level) {
                parent = tree.Parent(last);
            } else if (lastLevel + 1 == level) {
                parent = last;
            } else if (lastLevel + 1 < level) {
                throwLevelError(level, text);
            } else {
                NodeId sibling = tree.Parent(last);
                while (tree.Level(sibling) > level)
                    sibling = tree.Parent(sibling);
                parent = tree.Parent(sibling);
            }
        }
        last = tree.AddChild(parent, text);
    });
}

} // namespace

void BuildTree(TreeBuilder& tree, const OutlineLines& sourceLines, std::u16string filter,
               bool& searchMode)
{
    WorkingCopy workingCopy;
    tree.Clear();
    tree.BeginUpdate();
    FoldCase(filter);
    searchMode = !filter.empty();
    try {
        std::exception_ptr failure;
        try {
            workingCopy.CopyAll(sourceLines);
            if (searchMode)
                workingCopy.Prune(sourceLines, FindMatchingLines(sourceLines, filter));
            buildPass(tree, sourceLines, workingCopy);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs on success and failure alike, before the failure goes on.
        tree.EndUpdate();
        if (searchMode)
            tree.FullExpand();
        workingCopy.Free();
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        tree.Invalidate();
        throw;
    }
}

} // namespace zelm

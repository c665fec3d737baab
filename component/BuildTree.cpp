#include "BuildTree.h"

#include "CaseFold.h"
#include "Exceptions.h"
#include "LineMatcher.h"
#include "SplitLevel.h"
#include "TextConversion.h"

#include <cstdint>
#include <exception>
#include <numeric>
#include <vector>

namespace zelm {

namespace {

/// The lines a rebuild works on, as indices into the master line list. The
/// prune pass deletes by packing the kept indices towards the end, which is
/// safe because it walks backwards: it never overwrites a line still to visit.
class WorkingCopy {
public:
    void CopyAll(const OutlineLines& source)
    {
        indices_.resize(source.Count());
        std::iota(indices_.begin(), indices_.end(), std::uint32_t{0});
        first_ = 0;
    }

    const std::uint32_t* begin() const { return indices_.data() + first_; }
    const std::uint32_t* end() const { return indices_.data() + indices_.size(); }

    /// Runs the prune pass over every line, last to first. matched[i] tells
    /// whether line i's item text contains the folded filter.
    void Prune(const OutlineLines& source, const std::vector<std::uint8_t>& matched)
    {
        std::size_t previousLevel = 0;
        bool matchPending = false;
        std::size_t expectedAncestorLevel = 0;
        std::size_t kept = indices_.size();
        for (std::size_t i = indices_.size(); i-- > 0;) {
            const std::uint32_t line = indices_[i];
            const std::size_t level = source.Level(line);
            bool keep;
            if (level >= previousLevel) { // a leaf: the next line is not deeper
                keep = matched[line] != 0;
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
                indices_[--kept] = line;
            previousLevel = level;
        }
        first_ = kept;
    }

    void Free()
    {
        indices_ = {};
        first_ = 0;
    }

private:
    std::vector<std::uint32_t> indices_;
    std::size_t first_ = 0;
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
    for (const std::uint32_t index : lines) {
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
    }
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
            if (searchMode) {
                std::vector<std::uint8_t> matched;
                MarkMatchingLines(sourceLines, filter, matched);
                workingCopy.Prune(sourceLines, matched);
            }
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

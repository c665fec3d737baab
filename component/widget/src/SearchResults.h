#pragma once

#include "FilterMatcher.h"

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/TreeBuilder.h>

#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>

class QKeyEvent;
class QPainter;

namespace zelm {

class TZelmSearchTreeviewPrivate;

/// What the last rebuild of a TZelmSearchTreeview found and what the tree
/// does with it: the counts, the highlighted occurrences in painted labels,
/// the text of an empty result, the way from match to match, and the node
/// kept current when the filter is cleared.
///
/// A match is a leaf of the filtered tree. In a well-formed outline the
/// rebuild keeps exactly the matching leaves and their ancestors, so every
/// leaf it left is one; an outline that jumps levels can leave a parent
/// without its children, which counts only when its text holds the filter.
class SearchResults {
public:
    using TCaseMode = TZelmSearchTreeview::TCaseMode;

    explicit SearchResults(TZelmSearchTreeviewPrivate& d) : d_(d) {}

    // The properties.
    bool HighlightMatches() const noexcept { return highlightMatches_; }
    void SetHighlightMatches(bool highlight);
    const QString& EmptyText() const noexcept { return emptyText_; }
    void SetEmptyText(const QString& text);
    bool KeepCurrentOnClear() const noexcept { return keepCurrentOnClear_; }
    void SetKeepCurrentOnClear(bool keep) { keepCurrentOnClear_ = keep; }
    TCaseMode CaseMode() const noexcept { return caseMode_; }
    void SetCaseMode(TCaseMode mode);

    int MatchCount() const noexcept { return matchCount_; }
    int ShownCount() const noexcept { return shownCount_; }

    /// Before a rebuild under filter: with KeepCurrentOnClear, notes the
    /// master line of the current node of a filtered tree.
    void BeforeRebuild(const QString& filter);
    /// After the rebuild, also a failed one: takes the counts it made, makes
    /// the noted node current where the new tree has it, and reports them.
    void AfterRebuild(const RebuildCounts& counts);

    /// Whether a node of the shown tree is a match.
    bool IsMatch(NodeId node) const;
    /// Makes the next (or previous) match current and selected, wrapping;
    /// false when there is none.
    bool SelectMatch(bool forward);

    /// F3 and Shift+F3 in the tree; true when the key was used.
    bool HandleTreeKey(const QKeyEvent* event);
    /// Enter and Shift+Enter in the bound search box; true when used.
    bool HandleSearchBoxKey(const QKeyEvent* event);

    /// Paints the empty text in the viewport, when the filtered tree is empty.
    void PaintEmptyText(QPainter* painter) const;
    /// Paints the slice of a label that is in sight (the units from begin on
    /// of the painted paintedLength, in rect and font) with its occurrences
    /// of the filter highlighted, when there are any and highlighting is on;
    /// false when it painted nothing. background is the label's own.
    bool PaintLabel(QPainter* painter, const QModelIndex& index, qsizetype paintedLength, qsizetype begin,
                    const QString& slice, const QRect& rect, const QFont& font, const QColor& background) const;

private:
    /// The node of the shown tree that shows a master line, or NoNode.
    NodeId nodeOfLine(std::size_t line) const;

    TZelmSearchTreeviewPrivate& d_;
    bool highlightMatches_ = false;
    QString emptyText_;
    bool keepCurrentOnClear_ = false;
    TCaseMode caseMode_ = TZelmSearchTreeview::AsciiFold;

    QString filter_;        // the last rebuild's
    FilterMatcher matcher_; // of filter_ in caseMode_
    std::size_t keptLine_ = SIZE_MAX;
    int matchCount_ = 0;
    int shownCount_ = 0;
};

} // namespace zelm

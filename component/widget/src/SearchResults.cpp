#include "SearchResults.h"

#include "MatchHighlighter.h"
#include "SearchTreeviewPrivate.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace zelm {

namespace {

int clampedCount(std::size_t count)
{
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

} // namespace

void SearchResults::SetHighlightMatches(bool highlight)
{
    if (highlightMatches_ == highlight)
        return;
    highlightMatches_ = highlight;
    d_.q->viewport()->update();
}

void SearchResults::SetEmptyText(const QString& text)
{
    if (emptyText_ == text)
        return;
    emptyText_ = text;
    d_.q->viewport()->update();
}

void SearchResults::SetCaseMode(TCaseMode mode)
{
    if (caseMode_ == mode)
        return;
    caseMode_ = mode;
    matcher_ = FilterMatcher(filter_, caseMode_);
    d_.q->viewport()->update();
}

void SearchResults::BeforeRebuild(const QString& filter)
{
    filter_ = filter;
    matcher_ = FilterMatcher(filter_, caseMode_);
    keptLine_ = SIZE_MAX;
    // Every rebuild from a filtered tree notes it: a filter deleted letter by
    // letter passes through filtered trees before it is empty.
    if (!keepCurrentOnClear_ || !d_.FSearchMode)
        return;
    const QModelIndex current = d_.q->currentIndex();
    if (d_.ours(current))
        keptLine_ = d_.nodes().SourceLine(OutlineItemModel::NodeOf(current));
}

void SearchResults::AfterRebuild(const RebuildCounts& counts)
{
    // The rebuild counts as it prunes: what it kept, and the leaves kept
    // because their text holds the filter.
    shownCount_ = clampedCount(counts.ShownCount);
    matchCount_ = d_.FSearchMode ? clampedCount(counts.MatchCount) : 0;
    const std::size_t line = std::exchange(keptLine_, SIZE_MAX);
    if (line != SIZE_MAX) {
        if (const NodeId node = nodeOfLine(line); node != NoNode) {
            // The rows are laid out first, while no node is open (the whole
            // outline's are its top-level nodes, which the line list gives):
            // laid out after a node opened, they would be found by a walk
            // over every node. Select() then opens the ancestors only,
            // deepest first, so the rows below them come in once. In the
            // whole outline the node comes into the middle, with what is
            // around it.
            d_.layOutRowsNow();
            TTreeNode(d_.q, node).Select();
            d_.q->scrollTo(d_.indexOf(node), d_.FSearchMode ? QAbstractItemView::EnsureVisible
                                                            : QAbstractItemView::PositionAtCenter);
        }
    }
    Q_EMIT d_.q->searchResultChanged(matchCount_, shownCount_);
}

bool SearchResults::IsMatch(NodeId node) const
{
    const OutlineTree& tree = d_.nodes();
    if (!d_.FSearchMode || node >= tree.NodeCount() || tree.HasChildren(node))
        return false;
    if (d_.FSourceLines->WellFormed())
        return true;
    const std::u16string_view text = tree.Text(node);
    return matcher_.Contains(QStringView(text.data(), static_cast<qsizetype>(text.size())));
}

NodeId SearchResults::nodeOfLine(std::size_t line) const
{
    return d_.nodes().NodeOfLine(line);
}

bool SearchResults::SelectMatch(bool forward)
{
    if (matchCount_ == 0)
        return false;
    const OutlineTree& tree = d_.nodes();
    const std::size_t count = tree.NodeCount();
    // Pre-order is id order in a rebuilt tree; a tree filled otherwise is
    // listed once.
    std::vector<NodeId> order;
    if (!tree.IdsInPreOrder()) {
        order.reserve(count);
        tree.ForEachPreOrder([&](NodeId node, std::size_t) { order.push_back(node); });
    }
    const auto nodeAt = [&](std::size_t position) {
        return order.empty() ? static_cast<NodeId>(position) : order[position];
    };
    const QModelIndex current = d_.q->currentIndex();
    std::size_t from = SIZE_MAX; // before the first, or after the last
    if (d_.ours(current)) {
        const NodeId node = OutlineItemModel::NodeOf(current);
        from = order.empty() ? node : static_cast<std::size_t>(std::find(order.begin(), order.end(), node) - order.begin());
    }
    for (std::size_t step = 1; step <= count; ++step) {
        std::size_t position;
        if (forward)
            position = from == SIZE_MAX ? step - 1 : (from + step) % count;
        else
            position = from == SIZE_MAX ? count - step : (from + count - step) % count;
        const NodeId node = nodeAt(position);
        if (!IsMatch(node))
            continue;
        TTreeNode(d_.q, node).Select();
        const QModelIndex index = d_.indexOf(node);
        if (d_.q->currentIndex() != index)
            return false; // OnChanging refused it
        d_.q->scrollTo(index);
        Q_EMIT d_.q->matchSelected(index);
        return true;
    }
    return false;
}

bool SearchResults::HandleTreeKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    bool forward;
    if ((event->key() == Qt::Key_F3 && modifiers == Qt::NoModifier) || event->matches(QKeySequence::FindNext))
        forward = true;
    else if ((event->key() == Qt::Key_F3 && modifiers == Qt::ShiftModifier)
             || event->matches(QKeySequence::FindPrevious))
        forward = false;
    else
        return false;
    if (!SelectMatch(forward))
        return false;
    // A key moved the current node: its focus frame shows from now on.
    d_.keyboardInUse = true;
    d_.updateRow(d_.q->currentIndex());
    return true;
}

bool SearchResults::HandleSearchBoxKey(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    return SelectMatch(modifiers == Qt::NoModifier);
}

void SearchResults::PaintEmptyText(QPainter* painter) const
{
    if (!d_.FSearchMode || emptyText_.isEmpty() || d_.nodes().NodeCount() != 0)
        return;
    const TZelmSearchTreeview* q = d_.q;
    const QPalette::ColorGroup group = q->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const int margin = q->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, q) + 1;
    painter->save();
    painter->setFont(q->font());
    painter->setPen(q->palette().color(group, QPalette::PlaceholderText));
    painter->drawText(q->viewport()->rect().adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap,
                      emptyText_);
    painter->restore();
}

bool SearchResults::PaintLabel(QPainter* painter, const QModelIndex& index, qsizetype paintedLength,
                               qsizetype begin, const QString& slice, const QRect& rect, const QFont& font,
                               const QColor& background) const
{
    if (!highlightMatches_ || !d_.FSearchMode || matcher_.IsEmpty())
        return false;
    // The whole text is searched as far as an occurrence can reach into the
    // painted part, so one cut by the painted length shows up to the cut;
    // then what lies in the slice is kept, counted from the slice's start.
    const std::u16string_view whole = d_.nodes().Text(OutlineItemModel::NodeOf(index));
    const qsizetype end = begin + slice.size();
    QList<TextRun> runs;
    for (const TextRun& run :
         matcher_.Occurrences(QStringView(whole.data(), static_cast<qsizetype>(whole.size())), paintedLength)) {
        if (run.End > begin && run.Start < end)
            runs.append({std::max(run.Start, begin) - begin, std::min(run.End, end) - begin});
    }
    if (runs.isEmpty())
        return false;
    // The highlight colours whatever the focus: the occurrences are no
    // selection, and the focus is in the search box while typing. On a label
    // already painted in them they are swapped, so the occurrences still show.
    const TZelmSearchTreeview* q = d_.q;
    const QPalette::ColorGroup group = q->isEnabled() ? QPalette::Active : QPalette::Disabled;
    QColor runBackground = q->palette().color(group, QPalette::Highlight);
    QColor runText = q->palette().color(group, QPalette::HighlightedText);
    if (runBackground == background)
        std::swap(runBackground, runText);
    PaintLabelWithRuns(painter, rect, font, slice, runs, runBackground, runText);
    return true;
}

} // namespace zelm

// TZelmSearchTreeview's rows without a per-row layout: their geometry,
// scrolling, keyboard navigation and selection, and the label and button
// rectangles a press is tested against.

#include "SearchTreeviewPrivate.h"

#include "AccessibleSearchTree.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace zelm {

// ---------------------------------------------------------------------------
// Rows. Every row is rowHeight high, so a row's place follows from its
// number and nothing is stored per row.

QModelIndex TZelmSearchTreeviewPrivate::indexOnRow(std::int64_t row) const
{
    if (row < 0 || model->Updating() || static_cast<std::size_t>(row) >= rows.Count())
        return {};
    return indexOf(rows.NodeOn(static_cast<std::size_t>(row)));
}

std::int64_t TZelmSearchTreeviewPrivate::rowOf(const QModelIndex& index) const
{
    if (!ours(index) || model->Updating())
        return -1;
    const std::uint32_t row = rows.RowOf(OutlineItemModel::NodeOf(index));
    return row == ShownRows::NotShown ? -1 : std::int64_t{row};
}

void TZelmSearchTreeviewPrivate::updateRowHeight()
{
    // What the delegate's size hint gives any label, measured on a short
    // text: a row's height never depends on its label's length.
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    rowHeight = std::max(1, q->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), q).height());
    rowHeight = std::max(rowHeight, layOutImages(option)); // as high as an item with an image
}

int TZelmSearchTreeview::verticalOffset() const
{
    const int value = verticalScrollBar()->value();
    return verticalScrollMode() == ScrollPerItem ? value * d->rowHeight : value;
}

int TZelmSearchTreeview::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TZelmSearchTreeviewPrivate::rowTop(std::int64_t row) const
{
    return static_cast<int>(row * rowHeight - q->verticalOffset());
}

std::int64_t TZelmSearchTreeviewPrivate::rowAtY(int y) const
{
    const std::int64_t content = std::int64_t{y} + q->verticalOffset();
    return content < 0 ? -1 : content / rowHeight;
}

int TZelmSearchTreeviewPrivate::rowsPerPage() const
{
    return std::max(1, q->viewport()->height() / rowHeight);
}

int TZelmSearchTreeviewPrivate::contentWidth() const
{
    return std::max(widestLabel, q->viewport()->width());
}

void TZelmSearchTreeviewPrivate::noteLabelRight(int contentRight) const
{
    // The width the horizontal scroll bar covers is the widest label painted
    // (or scrolled to) since the last rebuild: painting measures the labels
    // on screen anyway, so a keystroke never measures a label that is not
    // shown, whatever the number of lines.
    if (contentRight <= widestLabel)
        return;
    widestLabel = contentRight;
    queueGeometryUpdate();
}

void TZelmSearchTreeviewPrivate::queueGeometryUpdate() const
{
    if (geometryUpdateQueued)
        return;
    geometryUpdateQueued = true;
    auto* self = const_cast<TZelmSearchTreeviewPrivate*>(this);
    QMetaObject::invokeMethod(q, [self] {
        self->geometryUpdateQueued = false;
        self->q->updateGeometries();
    }, Qt::QueuedConnection);
}

QRect TZelmSearchTreeviewPrivate::onScreen(const QRect& logical) const
{
    return QStyle::visualRect(q->layoutDirection(), q->viewport()->rect(), logical);
}

QRect TZelmSearchTreeviewPrivate::logicalCell(const QModelIndex& index) const
{
    const std::int64_t row = rowOf(index);
    if (row < 0)
        return {};
    // As QTreeView gives it: the item's cell right of its indentation.
    const int offset = cellOffset(index);
    return {offset - q->horizontalOffset(), rowTop(row), std::max(0, contentWidth() - offset), rowHeight};
}

QRect TZelmSearchTreeviewPrivate::logicalLabel(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    option.rect = logicalLabelCell(index);
    if (!option.rect.isValid())
        return {};
    return CustomDrawDelegate::LabelRect(option, q->PaintedText(index),
                                         delegate->PaintedFont(OutlineItemModel::NodeOf(index)), q);
}

QModelIndex TZelmSearchTreeview::indexAt(const QPoint& point) const
{
    const std::int64_t row = d->rowAtY(point.y());
    const int x = isRightToLeft() ? viewport()->width() - 1 - point.x() : point.x();
    if (x + horizontalOffset() >= d->contentWidth())
        return {};
    return d->indexOnRow(row);
}

QRect TZelmSearchTreeview::visualRect(const QModelIndex& index) const
{
    if (!d->ours(index) || index.column() != 0)
        return {};
    const QRect cell = d->logicalCell(index);
    return cell.isValid() ? d->onScreen(cell) : QRect();
}

QModelIndex TZelmSearchTreeview::indexAbove(const QModelIndex& index) const
{
    const std::int64_t row = d->rowOf(index);
    return row < 0 ? QModelIndex() : d->indexOnRow(row - 1);
}

QModelIndex TZelmSearchTreeview::indexBelow(const QModelIndex& index) const
{
    const std::int64_t row = d->rowOf(index);
    return row < 0 ? QModelIndex() : d->indexOnRow(row + 1);
}

void TZelmSearchTreeview::updateGeometries()
{
    QAbstractItemView::updateGeometries(); // editors; QTreeView's would lay out its own rows
    if (d->baseLaidOutItsOwnRows()) {
        d->adoptBaseLayout();
        return;
    }
    if (!uniformRowHeights()) {
        d->refuse("setUniformRowHeights(false)", "every row of this tree has the same height");
        setUniformRowHeights(true);
    }
    const std::int64_t rows = static_cast<std::int64_t>(d->rows.Count());
    const int height = viewport()->height();
    const auto clamp = [](std::int64_t value) { return static_cast<int>(std::min<std::int64_t>(value, INT_MAX)); };
    QScrollBar* vertical = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int page = d->rowsPerPage();
        vertical->setRange(0, clamp(std::max<std::int64_t>(0, rows - page)));
        vertical->setPageStep(page);
        vertical->setSingleStep(1);
    } else {
        vertical->setRange(0, clamp(std::max<std::int64_t>(0, rows * d->rowHeight - height)));
        vertical->setPageStep(height);
        vertical->setSingleStep(d->rowHeight);
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    horizontal->setRange(0, std::max(0, d->widestLabel - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(std::max(1, indentation()));
}

void TZelmSearchTreeview::doItemsLayout()
{
    // Nothing to lay out per row: QAbstractItemView's part only (geometries
    // and a repaint). QTreeView's would walk every row.
    d->rows.Invalidate();
    d->updateRowHeight();
    QAbstractItemView::doItemsLayout();
}

void TZelmSearchTreeview::reset()
{
    QTreeView::reset();
    d->hiddenNodes.clear();
    d->rows.Invalidate();
    d->baseSync.Forget();
    if (!d->model->Updating())
        d->baseSync.Refill();
    d->widestLabel = 0;
    d->hoverNode = NoNode;
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void TZelmSearchTreeview::scrollContentsBy(int dx, int dy)
{
    if (verticalScrollMode() == ScrollPerItem)
        dy *= d->rowHeight;
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy);
}

void TZelmSearchTreeview::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!d->ours(index))
        return;
    // As QTreeView does: a hidden node's ancestors are expanded first.
    for (QModelIndex up = index.parent(); up.isValid() && state() == NoState && itemsExpandable(); up = up.parent())
        expand(up);
    executeDelayedItemsLayout(); // the scroll bars' ranges for the rows now shown
    const std::int64_t row = d->rowOf(index);
    if (row < 0)
        return;
    QScrollBar* vertical = verticalScrollBar();
    const bool perItem = verticalScrollMode() == ScrollPerItem;
    const std::int64_t unit = perItem ? 1 : d->rowHeight;
    const std::int64_t page = perItem ? d->rowsPerPage() : viewport()->height();
    const std::int64_t top = row * unit;
    const std::int64_t bottom = top + unit; // one past the row
    const std::int64_t first = vertical->value();
    auto setValue = [vertical](std::int64_t value) {
        vertical->setValue(static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)));
    };
    switch (hint) {
    case EnsureVisible:
        if (top < first)
            setValue(top);
        else if (bottom > first + page)
            setValue(bottom - page);
        break;
    case PositionAtTop: setValue(top); break;
    case PositionAtBottom: setValue(bottom - page); break;
    case PositionAtCenter: setValue(top - (page - unit) / 2); break;
    }
    // The label into view horizontally too, as far as it fits.
    const QRect label = d->logicalLabel(index);
    QScrollBar* horizontal = horizontalScrollBar();
    d->noteLabelRight(label.right() + 1 + horizontal->value());
    if (horizontal->maximum() < d->widestLabel - viewport()->width())
        updateGeometries();
    if (label.left() < 0)
        horizontal->setValue(horizontal->value() + label.left());
    else if (label.right() >= viewport()->width())
        horizontal->setValue(horizontal->value() + std::min(label.left(), label.right() + 1 - viewport()->width()));
}

QModelIndex TZelmSearchTreeview::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const std::int64_t rows = static_cast<std::int64_t>(d->rows.Count());
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!d->ours(current))
        return d->indexOnRow(0);
    const std::int64_t shownRow = d->rowOf(current);
    if (shownRow < 0 && (cursorAction == MoveLeft || cursorAction == MoveRight))
        return current; // Left and Right act on a row: a node a collapse hid has none
    // A node a collapse hid moves as from the first row, as in QTreeView.
    const std::int64_t row = std::max<std::int64_t>(0, shownRow);
    // Right to left, Left goes towards the children, as QTreeView has it.
    if (isRightToLeft() && (cursorAction == MoveLeft || cursorAction == MoveRight))
        cursorAction = cursorAction == MoveLeft ? MoveRight : MoveLeft;
    const TTreeNode node = NodeAt(current);
    // A page is the row a viewport's height away, as QTreeView counts it:
    // up, the row under the point that high above this row's top.
    const int height = viewport()->height();
    const std::int64_t pageUp = (height + d->rowHeight - 1) / d->rowHeight;
    const std::int64_t pageDown = std::max(1, height / d->rowHeight);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: return d->indexOnRow(std::max<std::int64_t>(0, row - 1));
    case MoveDown:
    case MoveNext: return d->indexOnRow(std::min(rows - 1, row + 1));
    case MovePageUp: return d->indexOnRow(std::max<std::int64_t>(0, row - pageUp));
    case MovePageDown: return d->indexOnRow(std::min(rows - 1, row + pageDown));
    case MoveHome: return d->indexOnRow(0);
    case MoveEnd: return d->indexOnRow(rows - 1);
    case MoveLeft:
        if (node.HasChildren() && node.Expanded() && d->userMayExpand()) {
            collapse(current);
            return current;
        }
        return node.Parent().IsValid() ? node.Parent().Index() : current;
    case MoveRight:
        if (!node.HasChildren())
            return current;
        if (!node.Expanded()) {
            if (d->userMayExpand())
                expand(current);
            return current;
        }
        return node.Item(0).Index();
    }
    return current;
}

void TZelmSearchTreeview::keyboardSearch(const QString& search)
{
    const std::int64_t rows = static_cast<std::int64_t>(d->rows.Count());
    if (rows == 0)
        return;
    // As QAbstractItemView does it: keys typed within the input interval
    // add up to one search; the same key again moves to the next match.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool restart = search.isEmpty() || d->lastSearchKeyAt < 0
                         || now - d->lastSearchKeyAt > QApplication::keyboardInputInterval();
    d->lastSearchKeyAt = now;
    d->searchInput = restart ? search : d->searchInput + search;
    if (d->searchInput.isEmpty())
        return;
    const QString& input = d->searchInput;
    const bool sameKey = input.size() > 1 && input.count(input.back()) == input.size();
    const QString wanted = sameKey ? QString(input.front()) : input;
    const std::int64_t currentRow = d->rowOf(currentIndex());
    std::int64_t start = currentRow < 0 ? 0 : currentRow;
    if (currentRow >= 0 && (restart || sameKey))
        start = (start + 1) % rows;
    const OutlineTree& tree = d->nodes();
    for (std::int64_t i = 0; i < rows; ++i) {
        const NodeId node = d->rows.NodeOn(static_cast<std::size_t>((start + i) % rows));
        const std::u16string_view text = tree.Text(node);
        const QStringView label(text.data(), static_cast<qsizetype>(std::min<std::size_t>(text.size(), wanted.size())));
        if (label.compare(wanted, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(d->indexOf(node));
            return;
        }
    }
}

namespace {

/// The shown rows first..last as selection ranges: one range for each run
/// of siblings that follow each other.
QItemSelection selectionOfRows(const TZelmSearchTreeviewPrivate& d, std::int64_t first, std::int64_t last)
{
    SiblingRuns runs;
    for (std::int64_t row = first; row <= last; ++row)
        runs.Add(d.indexOnRow(row));
    return runs.Take();
}

} // namespace

void TZelmSearchTreeview::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const std::int64_t rows = static_cast<std::int64_t>(d->rows.Count());
    if (!selectionModel() || rect.isNull() || rows == 0)
        return;
    const QRect area = rect.normalized();
    const std::int64_t first = d->rowAtY(area.top());
    const std::int64_t last = d->rowAtY(area.bottom());
    if (last < 0 || first >= rows) {
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    selectionModel()->select(selectionOfRows(*d, std::max<std::int64_t>(0, first), std::min(rows - 1, last)), command);
}

QRegion TZelmSearchTreeview::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    const std::int64_t firstShown = std::max<std::int64_t>(0, d->rowAtY(0));
    const std::int64_t lastShown = d->rowAtY(area.height());
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != d->model)
            continue;
        // A range is siblings, whose rows lie apart when one is expanded:
        // only the part of it on screen matters.
        if (range.height() > lastShown - firstShown + 1)
            return QRegion(area);
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const std::int64_t shown = d->rowOf(d->model->index(row, 0, range.parent()));
            if (shown >= firstShown && shown <= lastShown)
                region += QRect(0, d->rowTop(shown), area.width(), d->rowHeight);
        }
    }
    return region;
}

void TZelmSearchTreeview::selectAll()
{
    const std::int64_t rows = static_cast<std::int64_t>(d->rows.Count());
    if (!selectionModel() || rows == 0 || selectionMode() == SingleSelection || selectionMode() == NoSelection)
        return;
    selectionModel()->select(selectionOfRows(*d, 0, rows - 1), QItemSelectionModel::ClearAndSelect);
}

int TZelmSearchTreeview::sizeHintForColumn(int column) const
{
    return column == 0 ? d->widestLabel : -1;
}

void TZelmSearchTreeview::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    d->rows.Invalidate();
    updateGeometries();
    viewport()->update();
}

void TZelmSearchTreeview::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    d->rows.Invalidate();
    d->hoverNode = NoNode;
    viewport()->update();
}

// ---------------------------------------------------------------------------
// Item geometry: label and button.

int TZelmSearchTreeviewPrivate::cellOffset(const QModelIndex& index) const
{
    return (model->LevelOf(index) + (q->rootIsDecorated() ? 1 : 0)) * q->indentation();
}

int TZelmSearchTreeview::LabelOffset(const QModelIndex& index) const
{
    if (!d->ours(index))
        return 0; // another model's internal id names no node here
    return d->cellOffset(index) + d->imagesWidth(OutlineItemModel::NodeOf(index));
}

QString TZelmSearchTreeview::PaintedText(const QModelIndex& index) const
{
    const NodeId node = OutlineItemModel::NodeOf(index);
    if (!d->ours(index) || node == NoNode)
        return {};
    const std::u16string_view text = d->nodes().Text(node);
    const std::size_t shown = std::min<std::size_t>(text.size(), MaxPaintedLabelUnits);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(shown));
}

QRect TZelmSearchTreeview::LabelRect(const QModelIndex& index) const
{
    if (!d->ours(index))
        return {};
    const QRect label = d->logicalLabel(index);
    return label.isValid() ? d->onScreen(label) : QRect();
}

QRect TZelmSearchTreeview::ButtonRect(const QModelIndex& index) const
{
    const NodeId node = OutlineItemModel::NodeOf(index);
    if (!d->ours(index) || !d->showButtons || !d->nodes().HasChildren(node))
        return {};
    if (d->model->LevelOf(index) == 0 && !rootIsDecorated())
        return {};
    // The indentation cell before the label, narrowed as the style sees
    // fit: the area QTreeView itself treats as the expand indicator.
    const QRect cell = d->logicalCell(index);
    if (!cell.isValid())
        return {};
    QStyleOption option;
    option.initFrom(this);
    option.direction = Qt::LeftToRight; // mirrored below, with the row
    option.rect = QRect(cell.left() - indentation(), cell.top(), indentation(), cell.height());
    return d->onScreen(style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this));
}

TZelmSearchTreeview::HitTestInfo TZelmSearchTreeview::HitTest(const QPoint& point) const
{
    HitTestInfo info;
    info.Index = indexAt(point);
    if (!info.Index.isValid())
        return info;
    info.OnLabel = LabelRect(info.Index).contains(point);
    info.OnButton = ButtonRect(info.Index).contains(point);
    return info;
}

} // namespace zelm

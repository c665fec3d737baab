// TZelmSearchTreeview's rows without a per-row layout: their geometry,
// scrolling, keyboard navigation and selection, and the label and button
// rectangles a press is tested against.

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include "AccessibleSearchTree.h"
#include "CustomDrawDelegate.h"
#include "OutlineItemModel.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace zelm {

// ---------------------------------------------------------------------------
// Row geometry. Every row is rowHeight_ high, so a row's place follows from
// its number and nothing is stored per row.

void TZelmSearchTreeview::updateRowHeight()
{
    // What the delegate's size hint gives any label, measured on a short
    // text: a row's height never depends on its label's length.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    rowHeight_ = std::max(1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
}

int TZelmSearchTreeview::verticalOffset() const
{
    const int value = verticalScrollBar()->value();
    return verticalScrollMode() == ScrollPerItem ? value * rowHeight_ : value;
}

int TZelmSearchTreeview::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TZelmSearchTreeview::rowTop(int row) const
{
    return row * rowHeight_ - verticalOffset();
}

int TZelmSearchTreeview::rowAtY(int y) const
{
    const int content = y + verticalOffset();
    return content < 0 ? -1 : content / rowHeight_;
}

int TZelmSearchTreeview::rowsPerPage() const
{
    return std::max(1, viewport()->height() / rowHeight_);
}

int TZelmSearchTreeview::contentWidth() const
{
    return std::max(widestLabel_, viewport()->width());
}

void TZelmSearchTreeview::noteLabelRight(int contentRight) const
{
    // The width the horizontal scroll bar covers is the widest label painted
    // (or scrolled to) since the last rebuild: painting measures the labels
    // on screen anyway, so a keystroke never measures a label that is not
    // shown, whatever the number of lines.
    if (contentRight <= widestLabel_)
        return;
    widestLabel_ = contentRight;
    if (geometryUpdateQueued_)
        return;
    geometryUpdateQueued_ = true;
    auto* self = const_cast<TZelmSearchTreeview*>(this);
    QMetaObject::invokeMethod(self, [self] {
        self->geometryUpdateQueued_ = false;
        self->updateGeometries();
    }, Qt::QueuedConnection);
}

QModelIndex TZelmSearchTreeview::indexAt(const QPoint& point) const
{
    const int row = rowAtY(point.y());
    if (row < 0 || row >= model_->rowCount() || point.x() + horizontalOffset() >= contentWidth())
        return {};
    return model_->index(row, 0);
}

QRect TZelmSearchTreeview::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model_ || index.column() != 0)
        return {};
    // As QTreeView gives it: the item's cell right of its indentation.
    const int offset = LabelOffset(index);
    return {offset - horizontalOffset(), rowTop(index.row()), std::max(0, contentWidth() - offset), rowHeight_};
}

QModelIndex TZelmSearchTreeview::indexAbove(const QModelIndex& index) const
{
    return index.isValid() ? model_->index(index.row() - 1, 0) : QModelIndex();
}

QModelIndex TZelmSearchTreeview::indexBelow(const QModelIndex& index) const
{
    return index.isValid() ? model_->index(index.row() + 1, 0) : QModelIndex();
}

void TZelmSearchTreeview::updateGeometries()
{
    QAbstractItemView::updateGeometries(); // editors; QTreeView's would lay out its own rows
    if (baseLaidOutItsOwnRows()) {
        adoptBaseBulkChange();
        return;
    }
    const int rows = model_->rowCount();
    const int height = viewport()->height();
    QScrollBar* vertical = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int page = rowsPerPage();
        vertical->setRange(0, std::max(0, rows - page));
        vertical->setPageStep(page);
        vertical->setSingleStep(1);
    } else {
        vertical->setRange(0, std::max(0, rows * rowHeight_ - height));
        vertical->setPageStep(height);
        vertical->setSingleStep(rowHeight_);
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    horizontal->setRange(0, std::max(0, widestLabel_ - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(std::max(1, indentation()));
}

void TZelmSearchTreeview::doItemsLayout()
{
    // Nothing to lay out per row: QAbstractItemView's part only (geometries
    // and a repaint). QTreeView's would walk every row.
    if (pendingCollapseAll_) {
        pendingCollapseAll_ = false;
        collapseAll();
    }
    updateRowHeight();
    QAbstractItemView::doItemsLayout();
}

void TZelmSearchTreeview::reset()
{
    QTreeView::reset();
    mirrored_.clear();
    queueEnsureMirrors();
    widestLabel_ = 0;
    hoverNode_ = zelm::NoNode;
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void TZelmSearchTreeview::scrollContentsBy(int dx, int dy)
{
    if (verticalScrollMode() == ScrollPerItem)
        dy *= rowHeight_;
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy);
}

void TZelmSearchTreeview::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model_)
        return;
    executeDelayedItemsLayout(); // the scroll bars' ranges for the rows now shown
    const int row = index.row();
    QScrollBar* vertical = verticalScrollBar();
    const bool perItem = verticalScrollMode() == ScrollPerItem;
    const int unit = perItem ? 1 : rowHeight_;
    const int page = perItem ? rowsPerPage() : viewport()->height();
    const int top = row * unit;
    const int bottom = top + unit; // one past the row
    const int first = vertical->value();
    switch (hint) {
    case EnsureVisible:
        if (top < first)
            vertical->setValue(top);
        else if (bottom > first + page)
            vertical->setValue(bottom - page);
        break;
    case PositionAtTop: vertical->setValue(top); break;
    case PositionAtBottom: vertical->setValue(bottom - page); break;
    case PositionAtCenter: vertical->setValue(top - (page - unit) / 2); break;
    }
    // The label into view horizontally too, as far as it fits.
    const QRect label = LabelRect(index);
    QScrollBar* horizontal = horizontalScrollBar();
    noteLabelRight(label.right() + 1 + horizontal->value());
    if (horizontal->maximum() < widestLabel_ - viewport()->width())
        updateGeometries();
    if (label.left() < 0)
        horizontal->setValue(horizontal->value() + label.left());
    else if (label.right() >= viewport()->width())
        horizontal->setValue(horizontal->value() + std::min(label.left(), label.right() + 1 - viewport()->width()));
}

QModelIndex TZelmSearchTreeview::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model_->index(0, 0);
    const int row = current.row();
    const TTreeNode node = NodeAt(current);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: return model_->index(std::max(0, row - 1), 0);
    case MoveDown:
    case MoveNext: return model_->index(std::min(rows - 1, row + 1), 0);
    case MovePageUp: return model_->index(std::max(0, row - rowsPerPage()), 0);
    case MovePageDown: return model_->index(std::min(rows - 1, row + rowsPerPage()), 0);
    case MoveHome: return model_->index(0, 0);
    case MoveEnd: return model_->index(rows - 1, 0);
    case MoveLeft:
        if (node.HasChildren() && node.Expanded()) {
            node.Collapse();
            return current;
        }
        return node.Parent().IsValid() ? node.Parent().Index() : current;
    case MoveRight:
        if (!node.HasChildren())
            return current;
        if (!node.Expanded()) {
            node.Expand();
            return current;
        }
        return node.Item(0).Index();
    }
    return current;
}

void TZelmSearchTreeview::keyboardSearch(const QString& search)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    // As QAbstractItemView does it: keys typed within the input interval
    // add up to one search; the same key again moves to the next match.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool restart = search.isEmpty() || lastSearchKeyAt_ < 0
                         || now - lastSearchKeyAt_ > QApplication::keyboardInputInterval();
    lastSearchKeyAt_ = now;
    searchInput_ = restart ? search : searchInput_ + search;
    if (searchInput_.isEmpty())
        return;
    const bool sameKey = searchInput_.size() > 1 && searchInput_.count(searchInput_.back()) == searchInput_.size();
    const QString wanted = sameKey ? QString(searchInput_.front()) : searchInput_;
    const QModelIndex current = currentIndex();
    int start = current.isValid() ? current.row() : 0;
    if (current.isValid() && (restart || sameKey))
        start = (start + 1) % rows;
    const zelm::OutlineTree& tree = model_->Tree();
    for (int i = 0; i < rows; ++i) {
        const QModelIndex candidate = model_->index((start + i) % rows, 0);
        const std::u16string_view text = tree.Text(OutlineItemModel::NodeOf(candidate));
        const QStringView label(text.data(), static_cast<qsizetype>(std::min<std::size_t>(text.size(), wanted.size())));
        if (label.compare(wanted, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(candidate);
            return;
        }
    }
}

void TZelmSearchTreeview::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = model_->rowCount();
    if (!selectionModel() || rect.isNull() || rows == 0)
        return;
    const QRect area = rect.normalized();
    const int first = rowAtY(area.top());
    const int last = rowAtY(area.bottom());
    if (last < 0 || first >= rows) {
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    const QItemSelection selection(model_->index(std::max(0, first), 0), model_->index(std::min(rows - 1, last), 0));
    selectionModel()->select(selection, command);
}

QRegion TZelmSearchTreeview::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model_)
            continue;
        const int top = rowTop(range.top());
        const QRect rows(0, top, area.width(), (range.bottom() - range.top() + 1) * rowHeight_);
        region += rows.intersected(area);
    }
    return region;
}

void TZelmSearchTreeview::selectAll()
{
    const int rows = model_->rowCount();
    if (!selectionModel() || rows == 0 || selectionMode() == SingleSelection || selectionMode() == NoSelection)
        return;
    selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(rows - 1, 0)),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TZelmSearchTreeview::sizeHintForColumn(int column) const
{
    return column == 0 ? widestLabel_ : -1;
}

void TZelmSearchTreeview::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void TZelmSearchTreeview::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (hoverNode_ != zelm::NoNode) {
        const QModelIndex hover = model_->IndexOf(hoverNode_);
        if (hover.isValid() && hover.row() >= start && hover.row() <= end)
            hoverNode_ = zelm::NoNode;
    }
    viewport()->update();
}

void TZelmSearchTreeview::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

// ---------------------------------------------------------------------------
// Item geometry: label and button.

int TZelmSearchTreeview::LabelOffset(const QModelIndex& index) const
{
    return (model_->LevelOf(index) + (showRoot_ ? 1 : 0)) * indentation();
}

QString TZelmSearchTreeview::PaintedText(const QModelIndex& index) const
{
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (node == zelm::NoNode)
        return {};
    const std::u16string_view text = model_->Tree().Text(node);
    const std::size_t shown = std::min<std::size_t>(text.size(), MaxPaintedLabelUnits);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(shown));
}

QRect TZelmSearchTreeview::LabelRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return CustomDrawDelegate::LabelRect(option, PaintedText(index),
                                         delegate_->PaintedFont(OutlineItemModel::NodeOf(index)), this);
}

QRect TZelmSearchTreeview::ButtonRect(const QModelIndex& index) const
{
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (node == zelm::NoNode || !showButtons_ || !model_->Tree().HasChildren(node))
        return {};
    if (model_->LevelOf(index) == 0 && !showRoot_)
        return {};
    // The indentation cell left of the label, narrowed as the style sees
    // fit: the area QTreeView itself treats as the expand indicator.
    const QRect item = visualRect(index);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(item.left() - indentation(), item.top(), indentation(), item.height());
    return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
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

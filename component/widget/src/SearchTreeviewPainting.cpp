// TZelmSearchTreeview's painting: the rows inside the viewport only, and the
// branch lines and expand buttons in their indentation.

#include "SearchTreeviewPrivate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace zelm {

// Paints the rows that the exposed area touches, finding them by arithmetic on the common row
// height. paintEvent() sets each row's state flags and hands it to drawRow(), which asks for the
// images, then paints background, branches and item in that order, and last reports how far the
// label reached. That report can widen the content for later layouts. paintBranches() does the
// indentation for drawRow() and for drawBranches(), and updateRow() is how other code requests one
// row again.
void TZelmSearchTreeview::paintEvent(QPaintEvent* event)
{
    // A pending layout has to run before the rows are counted, or the loop would work from
    // outdated rows.
    executeDelayedItemsLayout();
    const std::int64_t rows = static_cast<std::int64_t>(d->rows.Count());
    QPainter painter(viewport());
    const QRect area = event->rect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (rows > 0) {
        // Clamped to the rows that exist. Unscrolled, with rows 20 high, an area from y 45 to 84
        // paints rows 2 to 4.
        const std::int64_t first = std::max<std::int64_t>(0, d->rowAtY(area.top()));
        const std::int64_t last = std::min(rows - 1, d->rowAtY(area.bottom()));
        const QModelIndex current = currentIndex();
        const bool focused = hasFocus();
        for (std::int64_t row = first; row <= last; ++row) {
            const QModelIndex index = d->indexOnRow(row);
            const NodeId node = OutlineItemModel::NodeOf(index);
            // QTreeView's record of the rows painted (see BaseExpansionSync).
            d->baseSync.Follow(node);
            // A fresh copy for each row, so no flag carries over from the row before.
            QStyleOptionViewItem rowOption = option;
            rowOption.rect = QRect(0, d->rowTop(row), viewport()->width(), d->rowHeight);
            rowOption.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
            rowOption.state.setFlag(QStyle::State_HasFocus, focused && index == current);
            rowOption.state.setFlag(QStyle::State_MouseOver, node == d->hoverNode);
            // Counts shown rows, not nodes, so the stripes stay regular when a branch collapses:
            // row 0 is plain, row 1 alternate.
            rowOption.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && row % 2 == 1);
            drawRow(&painter, rowOption, index);
        }
    } else {
        d->results.PaintEmptyText(&painter);
    }
}

void TZelmSearchTreeviewPrivate::paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option) const
{
    if (!q->alternatingRowColors())
        return;
    q->style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, painter, q);
}

void TZelmSearchTreeview::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Must precede the delegate: a state index set by a handler also decides where the label
    // begins.
    d->askImageIndexes(index);
    d->paintRowBackground(painter, option);
    const QRect logicalRow(-horizontalOffset(), option.rect.top(), d->contentWidth(), option.rect.height());
    // With RowSelect the delegate fills the whole row first and draws the
    // indentation over its fill.
    if (!d->rowSelect)
        d->paintBranches(painter, logicalRow, index);
    QStyleOptionViewItem item = option;
    item.rect = visualRect(index);
    QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
    QRect label;
    // Only the view's own delegate can tell where it painted the label; for another one, or when
    // it gives no valid rectangle, the computed label stands in.
    if (delegate == d->delegate || !delegate) {
        d->delegate->paint(painter, item, index);
        label = d->delegate->PaintedLabel(index);
    } else {
        d->delegate->paintWith(delegate, painter, item, index);
    }
    if (!label.isValid())
        label = d->logicalLabel(index);
    // QRect's right edge is inclusive, hence the 1; adding the scroll turns it into a content
    // position. A label ending at 149 with a scroll of 30 reports 180.
    d->noteLabelRight(label.right() + 1 + horizontalOffset());
}

bool TZelmSearchTreeviewPrivate::styleDrawsLines() const
{
    // The answer is kept for this style pointer; changeEvent() clears the pointer on a font or
    // style change, which forces a new probe.
    if (linesProbedFor == q->style())
        return stylesDrawsLines;
    linesProbedFor = q->style();
    const int size = std::max(8, q->indentation());
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        q->initViewItemOption(&option);
        option.rect = image.rect();
        // Probes with a sibling but without children, so that an expand button is not mistaken for
        // a line.
        option.state = QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Enabled;
        q->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, q);
    }
    // The painter's block has ended by now, so the image is complete. It started transparent: one
    // pixel with any alpha proves that the style draws.
    stylesDrawsLines = false;
    for (int y = 0; y < size && !stylesDrawsLines; ++y)
        for (int x = 0; x < size && !stylesDrawsLines; ++x)
            stylesDrawsLines = qAlpha(image.pixel(x, y)) != 0;
    return stylesDrawsLines;
}

void TZelmSearchTreeview::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // rect is the row's indentation on screen, as QTreeView passes it.
    const QRect logical = d->onScreen(rect);
    d->paintBranches(painter, QRect(logical.left(), rect.top(), d->contentWidth(), rect.height()), index);
}

void TZelmSearchTreeviewPrivate::paintBranches(QPainter* painter, const QRect& logicalRow,
                                               const QModelIndex& index) const
{
    // The style's branch indicators, one cell per level, as QTreeView draws
    // them: the row's own cell (item, more siblings, children, open), then one
    // cell per ancestor, with a line where that ancestor has more siblings.
    // Whether a node has more siblings is asked of the tree only when the
    // style draws lines: a style that draws none never needs the answer.
    const OutlineTree& tree = nodes();
    NodeId node = OutlineItemModel::NodeOf(index);
    const int indent = q->indentation();
    if (node == NoNode || indent <= 0)
        return;
    const int root = q->rootIsDecorated() ? 1 : 0;
    int level = model->LevelOf(index);
    // A level's cell is column level + root - 1. With an indentation of 20, level 2 starts at 40
    // when the root is decorated and at 20 when it is not; a top node without root decoration gets
    // column -1, so it has no cell.
    if (level + root - 1 < 0)
        return;
    const bool lines = showLines && styleDrawsLines();
    const bool button = showButtons && tree.HasChildren(node);
    if (!lines && !button)
        return;
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    QStyle::State extra = QStyle::State_None;
    extra.setFlag(QStyle::State_Enabled, q->isEnabled());
    extra.setFlag(QStyle::State_Active, q->hasFocus());
    extra.setFlag(QStyle::State_Selected, q->selectionModel()->isSelected(index));
    auto cell = [&](int forLevel) {
        return onScreen(QRect(logicalRow.left() + (forLevel + root - 1) * indent, logicalRow.top(), indent,
                              logicalRow.height()));
    };
    option.rect = cell(level);
    option.state = extra;
    // Without lines the item and sibling flags stay off, leaving just the button for the style to
    // draw.
    if (lines) {
        option.state |= QStyle::State_Item;
        option.state.setFlag(QStyle::State_Sibling, tree.HasNextSibling(node));
    }
    option.state.setFlag(QStyle::State_Children, button);
    option.state.setFlag(QStyle::State_Open, button && model->Expanded(node));
    q->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, q);
    if (!lines)
        return;
    // Level and node must step up together, or a line would land in another ancestor's column.
    // From level 2 with a decorated root this fills columns 1 and 0, then stops.
    for (--level, node = tree.Parent(node); level + root - 1 >= 0 && node != NoNode;
         --level, node = tree.Parent(node)) {
        option.rect = cell(level);
        option.state = extra;
        option.state.setFlag(QStyle::State_Sibling, tree.HasNextSibling(node));
        q->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, q);
    }
}

void TZelmSearchTreeviewPrivate::updateRow(const QModelIndex& index)
{
    // An index on no shown row gives -1 and requests nothing, so callers may pass an invalid
    // index, as hover tracking does when no node was under the mouse.
    const std::int64_t row = rowOf(index);
    if (row >= 0)
        q->viewport()->update(QRect(0, rowTop(row), q->viewport()->width(), rowHeight));
}

} // namespace zelm

// TZelmSearchTreeview's painting: the rows inside the viewport only, and the
// branch lines in their indentation.

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include "CustomDrawDelegate.h"
#include "OutlineItemModel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace zelm {

// ---------------------------------------------------------------------------
// Painting: the rows inside the viewport only.

void TZelmSearchTreeview::paintEvent(QPaintEvent* event)
{
    executeDelayedItemsLayout();
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int first = std::max(0, rowAtY(area.top()));
    const int last = std::min(rows - 1, rowAtY(area.bottom()));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row, 0);
        QStyleOptionViewItem rowOption = option;
        rowOption.rect = QRect(-horizontalOffset(), rowTop(row), contentWidth(), rowHeight_);
        rowOption.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
        rowOption.state.setFlag(QStyle::State_HasFocus, focused && index == current);
        rowOption.state.setFlag(QStyle::State_MouseOver, OutlineItemModel::NodeOf(index) == hoverNode_);
        drawRow(&painter, rowOption, index);
    }
}

void TZelmSearchTreeview::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int offset = LabelOffset(index);
    if (indentation() > 0 && offset > 0)
        drawBranches(painter, QRect(option.rect.left(), option.rect.top(), offset, option.rect.height()), index);
    QStyleOptionViewItem item = option;
    item.rect = visualRect(index);
    delegate_->paint(painter, item, index);
    noteLabelRight(LabelRect(index).right() + 1 + horizontalOffset());
}

bool TZelmSearchTreeview::styleDrawsLines() const
{
    if (linesProbedFor_ == style())
        return styleDrawsLines_;
    linesProbedFor_ = style();
    const int size = std::max(8, indentation());
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = image.rect();
        option.state = QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
    }
    styleDrawsLines_ = false;
    for (int y = 0; y < size && !styleDrawsLines_; ++y)
        for (int x = 0; x < size && !styleDrawsLines_; ++x)
            styleDrawsLines_ = qAlpha(image.pixel(x, y)) != 0;
    return styleDrawsLines_;
}

void TZelmSearchTreeview::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // The style's branch indicators, one cell per level, as QTreeView draws
    // them: the row's own cell (item, more siblings, children, open), then one
    // cell per ancestor, with a line where that ancestor has more siblings.
    // Whether a node has more siblings is asked of the tree only when the
    // style draws lines: a style that draws none never needs the answer.
    const zelm::OutlineTree& tree = model_->Tree();
    zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (node == zelm::NoNode)
        return;
    const int indent = indentation();
    const int root = showRoot_ ? 1 : 0;
    int level = model_->LevelOf(index);
    if (level + root - 1 < 0)
        return;
    const bool lines = showLines_ && styleDrawsLines();
    const bool button = showButtons_ && tree.HasChildren(node);
    if (!lines && !button)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QStyle::State extra = QStyle::State_None;
    extra.setFlag(QStyle::State_Enabled, isEnabled());
    extra.setFlag(QStyle::State_Active, hasFocus());
    extra.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
    auto cell = [&](int forLevel) {
        return QRect(rect.left() + (forLevel + root - 1) * indent, rect.top(), indent, rect.height());
    };
    option.rect = cell(level);
    option.state = extra;
    if (lines) {
        option.state |= QStyle::State_Item;
        option.state.setFlag(QStyle::State_Sibling, tree.HasNextSibling(node));
    }
    option.state.setFlag(QStyle::State_Children, button);
    option.state.setFlag(QStyle::State_Open, button && model_->Expanded(node));
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    if (!lines)
        return;
    for (--level, node = tree.Parent(node); level + root - 1 >= 0 && node != zelm::NoNode;
         --level, node = tree.Parent(node)) {
        option.rect = cell(level);
        option.state = extra;
        option.state.setFlag(QStyle::State_Sibling, tree.HasNextSibling(node));
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    }
}

void TZelmSearchTreeview::updateRow(const QModelIndex& index)
{
    if (index.isValid())
        viewport()->update(QRect(0, rowTop(index.row()), viewport()->width(), rowHeight_));
}

} // namespace zelm

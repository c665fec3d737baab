#include "CustomDrawDelegate.h"

#include "OutlineItemModel.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace zelm {

CustomDrawDelegate::CustomDrawDelegate(TZelmSearchTreeview* tree) : QStyledItemDelegate(tree), tree_(tree) {}

void CustomDrawDelegate::ForgetPaintedFonts()
{
    paintedStyles_.clear();
}

QFont CustomDrawDelegate::PaintedFont(zelm::NodeId node) const
{
    const auto found = paintedStyles_.constFind(node);
    return found == paintedStyles_.constEnd() ? tree_->font() : WithFontStyles(tree_->font(), *found);
}

QRect CustomDrawDelegate::LabelRect(const QStyleOptionViewItem& option, const QString& text, const QFont& font,
                                    const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
    return {option.rect.left(), option.rect.top(), width, option.rect.height()};
}

QSize CustomDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect label = LabelRect(option, tree_->PaintedText(index), PaintedFont(OutlineItemModel::NodeOf(index)), tree_);
    return {label.width(), tree_->RowHeight()};
}

void CustomDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only the start of a huge label: the rest lies beyond any scrolling.
    const QString text = tree_->PaintedText(index);
    const bool enabled = tree_->isEnabled();
    const bool focused = tree_->hasFocus();
    const bool selectionShown = (option.state & QStyle::State_Selected) && (focused || !tree_->HideSelection());

    TCustomDrawState state;
    state.setFlag(cdsSelected, selectionShown);
    state.setFlag(cdsFocused, focused && (option.state & QStyle::State_HasFocus));
    state.setFlag(cdsDisabled, !enabled);
    state.setFlag(cdsHot, tree_->HotTrack() && (option.state & QStyle::State_MouseOver));

    TCanvas& canvas = *tree_->Canvas();
    canvas.Brush.Color = selectionShown ? (focused ? clHighlight : clBtnFace) : clWindow;
    canvas.Font.Color = selectionShown && focused ? clHighlightText : clWindowText;
    canvas.Font.Style = FontStylesOf(tree_->font());
    if (state.testFlag(cdsHot)) {
        canvas.Font.Color = clHotLight;
        canvas.Font.Style |= fsUnderline;
    }
    canvas.Painter = painter;
    canvas.Rect = option.rect;

    bool defaultDraw = true;
    if (const auto& handler = tree_->OnCustomDrawItem())
        handler(tree_, tree_->NodeAt(index), state, defaultDraw);
    canvas.Painter = nullptr;
    if (!defaultDraw)
        return;

    const QPalette::ColorGroup group = !enabled ? QPalette::Disabled : focused ? QPalette::Active : QPalette::Inactive;
    const QPalette& palette = tree_->palette();
    const QFont font = WithFontStyles(tree_->font(), canvas.Font.Style);
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (canvas.Font.Style == FontStylesOf(tree_->font()))
        paintedStyles_.remove(node);
    else
        paintedStyles_.insert(node, canvas.Font.Style);
    const QRect label = LabelRect(option, text, font, tree_);
    const int margin = label.width() - QFontMetrics(font).horizontalAdvance(text);

    painter->save();
    const QRect row(0, option.rect.top(), tree_->viewport()->width(), option.rect.height());
    painter->fillRect(tree_->RowSelect() ? row : label, canvas.Brush.Color.Resolve(palette, group));
    painter->setFont(font);
    painter->setPen(canvas.Font.Color.Resolve(palette, group));
    painter->drawText(label.adjusted(margin / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (state.testFlag(cdsFocused)) {
        QStyleOptionFocusRect focus;
        focus.initFrom(tree_);
        focus.rect = label;
        focus.backgroundColor = canvas.Brush.Color.Resolve(palette, group);
        tree_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, tree_);
    }
    painter->restore();
}

} // namespace zelm

#include "CustomDrawDelegate.h"

#include "LabelLayout.h"
#include "LabelRun.h"
#include "SearchTreeviewPrivate.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace zelm {

namespace {

/// The colour the canvas's brush paints an item's background in. clWindow is
/// the window's own background, which on an alternate row is the row's
/// alternate colour, as a QTreeView leaves it.
QColor backgroundOf(const TCanvas& canvas, const QStyleOptionViewItem& option, const QPalette& palette,
                    QPalette::ColorGroup group)
{
    if (canvas.Brush.Color == clWindow && option.features.testFlag(QStyleOptionViewItem::Alternate))
        return palette.color(group, QPalette::AlternateBase);
    return canvas.Brush.Color.Resolve(palette, group);
}

} // namespace

CustomDrawDelegate::CustomDrawDelegate(TZelmSearchTreeview* tree) : QStyledItemDelegate(tree), tree_(tree) {}

void CustomDrawDelegate::ForgetPaintedFonts()
{
    paintedStyles_.clear();
    maps_.Clear();
}

QFont CustomDrawDelegate::PaintedFont(NodeId node) const
{
    const auto found = paintedStyles_.constFind(node);
    return found == paintedStyles_.constEnd() ? tree_->font() : WithFontStyles(tree_->font(), *found);
}

QRect CustomDrawDelegate::LabelRect(const QStyleOptionViewItem& option, const QString& text, const QFont& font,
                                    const QWidget* widget)
{
    return labelRectOfWidth(option, LabelRun(font).Width(text), widget);
}

QRect CustomDrawDelegate::labelRectOfWidth(const QStyleOptionViewItem& option, int textWidth, const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return {option.rect.left(), option.rect.top(), textWidth + 2 * margin, option.rect.height()};
}

QRect CustomDrawDelegate::PaintedLabel(const QModelIndex& index) const
{
    return index == paintedIndex_ ? paintedLabel_ : QRect();
}

const LabelRun& CustomDrawDelegate::runIn(const QFont& font) const
{
    if (!run_ || run_->Font() != font)
        run_.emplace(font);
    return *run_;
}

LabelGlyphs& CustomDrawDelegate::glyphsIn(const QFont& font, QPaintDevice* device) const
{
    // A custom draw may set a font per row (bold for some): a few are kept.
    constexpr std::size_t kept = 4;
    const auto found = std::find_if(glyphs_.begin(), glyphs_.end(),
                                    [&](const auto& glyphs) { return glyphs->IsFor(font, device); });
    if (found == glyphs_.end()) {
        if (glyphs_.size() == kept)
            glyphs_.erase(glyphs_.begin());
        glyphs_.push_back(std::make_unique<LabelGlyphs>(font, device));
    } else {
        std::rotate(found, found + 1, glyphs_.end());
    }
    return *glyphs_.back();
}

QSize CustomDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const NodeId node = OutlineItemModel::NodeOf(index);
    const QRect label = LabelRect(option, tree_->PaintedText(index), PaintedFont(node), tree_);
    return {TZelmSearchTreeviewPrivate::get(tree_)->imagesWidth(node) + label.width(), tree_->RowHeight()};
}

bool CustomDrawDelegate::customDraw(const QStyleOptionViewItem& option, const QModelIndex& index, QPainter* painter,
                                    bool& selectionShown, TCustomDrawState& state) const
{
    const bool enabled = tree_->isEnabled();
    const bool focused = tree_->hasFocus();
    selectionShown = (option.state & QStyle::State_Selected) && (focused || !tree_->HideSelection());

    state = {};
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
    return defaultDraw;
}

void CustomDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TZelmSearchTreeviewPrivate* d = TZelmSearchTreeviewPrivate::get(tree_);
    paintedIndex_ = QModelIndex();
    bool selectionShown = false;
    TCustomDrawState state;
    if (!customDraw(option, index, painter, selectionShown, state))
        return;

    const TCanvas& canvas = *tree_->Canvas();
    const bool enabled = tree_->isEnabled();
    const bool focused = tree_->hasFocus();
    const QPalette::ColorGroup group = !enabled ? QPalette::Disabled : focused ? QPalette::Active : QPalette::Inactive;
    const QPalette& palette = tree_->palette();
    const QFont font = WithFontStyles(tree_->font(), canvas.Font.Style);
    const NodeId node = OutlineItemModel::NodeOf(index);
    if (canvas.Font.Style == FontStylesOf(tree_->font()))
        paintedStyles_.remove(node);
    else
        paintedStyles_.insert(node, canvas.Font.Style);
    // Only the start of a huge label (the rest lies beyond any scrolling),
    // read in place: a row copies no more of its label than it paints.
    const std::u16string_view whole = d->nodes().Text(node);
    const QStringView text(whole.data(),
                           static_cast<qsizetype>(std::min<std::size_t>(whole.size(),
                                                                        TZelmSearchTreeview::MaxPaintedLabelUnits)));
    // Laid out left to right, then put where the row's direction wants it.
    // Measured once: the view notes the label's extent from here too.
    QStyleOptionViewItem logical = option;
    logical.rect = d->onScreen(option.rect);
    const QRect logicalCell = logical.rect;
    logical.rect.setLeft(logicalCell.left() + d->imagesWidth(node)); // the label starts right of the images
    const LabelRun& run = runIn(font);
    // A long label's measure and where its pieces start, kept from its last
    // paint while it holds the same text: a repaint sums none of it again.
    const LabelRun::Map* map
        = text.size() > LabelRun::ShapedWhole ? &maps_.Get(node, run, text, painter->device()->logicalDpiY()) : nullptr;
    const LabelRun::Measure measure = map ? map->Total : run.Measured(text);
    const int textWidth = measure.Width;
    paintedLabel_ = labelRectOfWidth(logical, textWidth, tree_);
    paintedIndex_ = index;
    const QRect label = d->onScreen(paintedLabel_);
    const int margin = (label.width() - textWidth) / 2;
    const QColor background = backgroundOf(canvas, option, palette, group);

    painter->save();
    if (tree_->RowSelect()) {
        painter->fillRect(QRect(0, option.rect.top(), tree_->viewport()->width(), option.rect.height()), background);
        const QRect logicalRow(-tree_->horizontalScrollBar()->value(), option.rect.top(), d->contentWidth(),
                               option.rect.height());
        d->paintBranches(painter, logicalRow, index);
    } else {
        painter->fillRect(label, background);
    }
    d->paintImages(painter, logicalCell, index, option.state.testFlag(QStyle::State_Selected), selectionShown);
    painter->setFont(font);
    painter->setPen(canvas.Font.Color.Resolve(palette, group));
    // Only what lies in sight is shaped: of a long label, the pieces or the
    // slice the viewport shows, where the label's measure puts them.
    const int textLeft = label.left() + margin;
    const int sightLeft = -textLeft;
    const int sightRight = tree_->viewport()->width() - textLeft;
    if (measure.InPieces) {
        // Its characters run left to right whatever the row's direction.
        painter->setLayoutDirection(Qt::LeftToRight);
        LabelGlyphs& glyphs = glyphsIn(font, painter->device());
        for (const LabelRun::Piece& piece : map->PiecesIn(sightLeft, sightRight)) {
            const QString part = text.mid(piece.Begin, piece.End - piece.Begin).toString();
            const QRect partRect(textLeft + piece.X, label.top(), piece.Width, label.height());
            if (d->results.PaintLabel(painter, index, text.size(), piece.Begin, part, partRect, glyphs.PieceFont(),
                                      background))
                continue;
            if (!glyphs.Add(run, text, piece.Begin, piece.End, piece.X, sightLeft, sightRight)) {
                const LabelLayout& layout =
                    layouts_.Get(part, glyphs.PieceFont(), Qt::LeftToRight, painter->device());
                layout.Draw(painter, layout.OriginIn(partRect));
            }
        }
        glyphs.Draw(painter, textLeft, label);
    } else {
        const LabelRun::Slice shown = run.Visible(text, textWidth, sightLeft, sightRight);
        const QRect textRect(textLeft + shown.X, label.top(), label.right() + 1 - margin - textLeft - shown.X,
                             label.height());
        const QString slice = text.mid(shown.Begin, shown.End - shown.Begin).toString();
        if (!d->results.PaintLabel(painter, index, text.size(), shown.Begin, slice, textRect, font, background))
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                              slice);
    }
    QStyleOptionFocusRect focus;
    focus.initFrom(tree_);
    if (d->keyboardInUse)
        focus.state |= QStyle::State_KeyboardFocusChange;
    // The style's frame, shown as the platform shows it: only once the
    // keyboard is in use (a key moved the current node, or the focus came by
    // Tab), also in the styles that would draw it at any time.
    if (state.testFlag(cdsFocused) && focus.state.testFlag(QStyle::State_KeyboardFocusChange)) {
        focus.rect = label;
        focus.state |= QStyle::State_HasFocus;
        focus.backgroundColor = background;
        tree_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, tree_);
    }
    painter->restore();
}

void CustomDrawDelegate::paintWith(QAbstractItemDelegate* other, QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    bool selectionShown = false;
    TCustomDrawState state;
    if (!customDraw(option, index, painter, selectionShown, state))
        return;
    const TCanvas& canvas = *tree_->Canvas();
    const QPalette::ColorGroup group = !tree_->isEnabled() ? QPalette::Disabled
                                       : tree_->hasFocus() ? QPalette::Active
                                                           : QPalette::Inactive;
    QStyleOptionViewItem styled = option;
    styled.font = WithFontStyles(tree_->font(), canvas.Font.Style);
    const QColor background = backgroundOf(canvas, option, tree_->palette(), group);
    const QColor text = canvas.Font.Color.Resolve(tree_->palette(), group);
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Highlight})
        styled.palette.setColor(group, role, background);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
        styled.palette.setColor(group, role, text);
    other->paint(painter, styled, index);
}

} // namespace zelm

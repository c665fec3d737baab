/*
 * Lays a label out once as a single unwrapped line and keeps its measures, so that painting only
 * places and draws it. OriginIn turns those measures into a position in a rectangle, which Draw
 * then takes. The cache hands back a finished layout when text, font, direction and vertical
 * resolution all match.
 */
#include "LabelLayout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace zelm {

LabelLayout::LabelLayout(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                         QPaintDevice* device)
    : layout_(text, font, device), direction_(direction)
{
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font, device).leading();
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000); // drawText's width for a line that never wraps
        // A leading of 0.4 puts the line at y 1; with ascent 11.2 and descent 3.1, height_ is then
        // 16 and bottom_ 15.3.
        qreal height = std::ceil(leading);
        line.setPosition(QPointF(0, height));
        height_ = std::ceil(height + line.ascent() + line.descent());
        width_ = line.naturalTextWidth();
        top_ = line.y();
        bottom_ = top_ + line.ascent() + line.descent();
        valid_ = true;
    }
    layout_.endLayout();
}

QPointF LabelLayout::OriginIn(const QRect& rect) const
{
    // AlignAbsolute keeps the text at the layout's left edge, so right to left the origin itself
    // moves.
    const qreal x = direction_ == Qt::RightToLeft ? rect.x() + rect.width() - width_ : rect.x();
    return {x, rect.y() + (rect.height() - height_) / 2};
}

void LabelLayout::Draw(QPainter* painter, const QPointF& origin) const
{
    if (valid_)
        layout_.draw(painter, origin);
}

const LabelLayout& LabelLayoutCache::Get(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                                         QPaintDevice* device)
{
    Key key{text, font, direction, device ? device->logicalDpiY() : 0};
    const auto found = layouts_.constFind(key);
    if (found != layouts_.constEnd())
        return **found;
    // Frees the layouts handed out before: a reference from Get holds only until a later call.
    if (layouts_.size() >= Capacity)
        layouts_.clear();
    auto layout = std::make_shared<LabelLayout>(text, font, direction, device);
    const LabelLayout& made = *layout;
    layouts_.insert(std::move(key), std::move(layout));
    return made;
}

} // namespace zelm

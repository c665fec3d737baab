#include "MatchHighlighter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>

#include <cmath>

namespace zelm {

void PaintLabelWithRuns(QPainter* painter, const QRect& rect, const QFont& font, const QString& text,
                        const QList<TextRun>& runs, const QColor& runBackground, const QColor& runText)
{
    // drawText lays out a line with QTextLayout too; this is its layout of a
    // single line (the direction, the leading above it rounded up to whole
    // pixels, then centred vertically and aligned left, which right to left
    // means right), so the glyphs land where drawText puts them.
    QTextLayout layout(text, font, painter->device());
    QTextOption option;
    option.setTextDirection(painter->layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font, painter->device()).leading();
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setLineWidth(0x01000000); // drawText's width for a line that never wraps
    qreal height = std::ceil(leading);
    line.setPosition(QPointF(0, height));
    height = std::ceil(height + line.ascent() + line.descent());
    const qreal width = line.naturalTextWidth();
    layout.endLayout();

    const qreal x = painter->layoutDirection() == Qt::RightToLeft ? rect.x() + rect.width() - width : rect.x();
    const qreal y = rect.y() + (rect.height() - height) / 2;

    const QPointF origin(x, y);
    // The whole label first, then the runs over it: their background, and
    // the same glyphs again in their colour, clipped to them. Clips to
    // rectangles are what the raster engine does fastest; QTextLayout's own
    // selections clip to a path for each, which cost a highlighted row
    // several times its plain painting.
    layout.draw(painter, origin);
    const qreal top = y + line.y();
    const qreal bottom = top + line.ascent() + line.descent();
    QRegion areas;
    for (const TextRun& run : runs) {
        const qreal from = line.cursorToX(static_cast<int>(run.Start));
        const qreal to = line.cursorToX(static_cast<int>(run.End));
        areas += QRectF(QPointF(x + std::min(from, to), top), QPointF(x + std::max(from, to), bottom)).toAlignedRect();
    }
    painter->save();
    for (const QRect& area : areas)
        painter->fillRect(area, runBackground);
    painter->setClipRegion(areas, Qt::IntersectClip);
    painter->setPen(runText);
    layout.draw(painter, origin);
    painter->restore();
}

} // namespace zelm

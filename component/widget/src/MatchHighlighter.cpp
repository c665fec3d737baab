#include "MatchHighlighter.h"

#include "LabelLayout.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace zelm {

void PaintLabelWithRuns(QPainter* painter, const QRect& rect, const QFont& font, const QString& text,
                        const QList<TextRun>& runs, const QColor& runBackground, const QColor& runText)
{
    const LabelLayout layout(text, font, painter->layoutDirection(), painter->device());
    if (!layout.IsValid())
        return;
    const QPointF origin = layout.OriginIn(rect);
    // The whole label first, then the runs over it: their background, and
    // the same glyphs again in their colour, clipped to them. Clips to
    // rectangles are what the raster engine does fastest; QTextLayout's own
    // selections clip to a path for each, which cost a highlighted row
    // several times its plain painting.
    layout.Draw(painter, origin);
    const QTextLine line = layout.Line();
    const qreal top = origin.y() + layout.Top();
    const qreal bottom = origin.y() + layout.Bottom();
    QRegion areas;
    for (const TextRun& run : runs) {
        const qreal from = line.cursorToX(static_cast<int>(run.Start));
        const qreal to = line.cursorToX(static_cast<int>(run.End));
        areas += QRectF(QPointF(origin.x() + std::min(from, to), top), QPointF(origin.x() + std::max(from, to), bottom))
                     .toAlignedRect();
    }
    painter->save();
    for (const QRect& area : areas)
        painter->fillRect(area, runBackground);
    painter->setClipRegion(areas, Qt::IntersectClip);
    painter->setPen(runText);
    layout.Draw(painter, origin);
    painter->restore();
}

} // namespace zelm

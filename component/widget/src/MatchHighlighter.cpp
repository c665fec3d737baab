#include "MatchHighlighter.h"

#include <QFontMetricsF>
#include <QPainter>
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

    QList<QTextLayout::FormatRange> formats;
    formats.reserve(runs.size());
    for (const TextRun& run : runs) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(run.Start);
        range.length = static_cast<int>(run.End - run.Start);
        range.format.setBackground(runBackground);
        range.format.setForeground(runText);
        formats.append(range);
    }
    layout.draw(painter, QPointF(x, y), formats);
}

} // namespace zelm

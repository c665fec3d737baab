#pragma once

#include "FilterMatcher.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace zelm {

/// Paints one label as QPainter::drawText(rect, AlignLeft | AlignVCenter |
/// TextSingleLine | TextDontClip, text) paints it with the painter's pen, in
/// the painter's layout direction, but with the given runs of the text in
/// their own colours: the same glyphs in the same places, so a label looks
/// the same with and without its runs but for their colours. A run covers
/// the span between the edges of its first and its last character, which in
/// text of one direction is exactly its characters.
void PaintLabelWithRuns(QPainter* painter, const QRect& rect, const QFont& font, const QString& text,
                        const QList<TextRun>& runs, const QColor& runBackground, const QColor& runText);

} // namespace zelm

/*
 * Gathers the glyphs of a label's pieces and paints them in one call. Add maps each code unit to a
 * glyph, places it by the run's advances and queues it if it is near the visible range. Draw
 * paints the queue and empties it for the next label. Add refuses a piece it cannot map in full,
 * and the caller then has to lay that piece out.
 */
#include "LabelGlyphs.h"

#include "LabelRun.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

#include <limits>

namespace zelm {

namespace {

// Marks a unit not looked up yet, as distinct from 0, which means it has no directly drawable
// glyph.
constexpr std::uint32_t notMet = std::numeric_limits<std::uint32_t>::max();

} // namespace

LabelGlyphs::LabelGlyphs(const QFont& font, QPaintDevice* device)
    : font_(font), pieceFont_(font), dpi_(device ? device->logicalDpiY() : 0),
      plain_(!font.underline() && !font.overline() && !font.strikeOut()),
      raw_(QRawFont::fromFont(device ? QFont(font, device) : font)),
      line_(QStringLiteral(" "), font, Qt::LeftToRight, device), overhang_(QFontMetricsF(font, device).height()),
      glyphs_(LabelRun::FirstRightToLeft, notMet)
{
    pieceFont_.setKerning(false);
}

bool LabelGlyphs::IsFor(const QFont& font, const QPaintDevice* device) const
{
    return (device ? device->logicalDpiY() : 0) == dpi_ && font == font_;
}

std::uint32_t LabelGlyphs::glyphOf(char16_t unit)
{
    // The table has FirstRightToLeft entries, so the caller must check unit against that bound
    // first.
    std::uint32_t& known = glyphs_[unit];
    if (known == notMet) {
        known = 0;
        const QChar character(unit);
        // A control, a format character or a mark is laid out, not drawn.
        if (character.isPrint() && !character.isMark()) {
            quint32 glyph = 0;
            int count = 1;
            if (raw_.glyphIndexesForChars(&character, 1, &glyph, &count) && count == 1)
                known = glyph; // 0 where the font has no glyph of its own
        }
    }
    return known;
}

bool LabelGlyphs::Add(const LabelRun& run, QStringView text, qsizetype begin, qsizetype end, int x, int left,
                      int right)
{
    // The glyph run built in Draw carries no underline, overline or strike-out, so fonts with
    // these are refused.
    if (!plain_ || !raw_.isValid())
        return false;
    const qsizetype kept = indexes_.size();
    std::int64_t pen = 0; // in LabelRun::Subpixels from x
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t unit = text[i].unicode();
        const std::uint32_t glyph = unit < LabelRun::FirstRightToLeft ? glyphOf(unit) : 0;
        if (glyph == 0) {
            // Takes back only this piece's glyphs; pieces queued earlier stay.
            indexes_.resize(kept);
            positions_.resize(kept);
            return false;
        }
        const std::int32_t advance = run.UnitAdvance(unit);
        const qreal at = x + qreal(pen) / LabelRun::Subpixels;
        // Ink may reach beyond a unit's advance, hence the margin of one font height. With
        // overhang 16 and left 0, a unit 8 wide at -20 is kept (4 > 0), and one at -30 is dropped
        // (-6).
        if (at - overhang_ < right && at + qreal(advance) / LabelRun::Subpixels + overhang_ > left) {
            indexes_.append(glyph);
            positions_.append(QPointF(at, 0));
        }
        // Skipped units move the pen too, or the later glyphs would shift left.
        pen += advance;
    }
    return true;
}

void LabelGlyphs::Draw(QPainter* painter, int labelLeft, const QRect& band)
{
    if (indexes_.isEmpty())
        return;
    QGlyphRun glyphs;
    glyphs.setRawFont(raw_);
    glyphs.setGlyphIndexes(indexes_);
    glyphs.setPositions(positions_);
    // Queued positions have y 0 on the baseline, whose height comes from a laid-out line holding
    // one space.
    const qreal baseline = line_.OriginIn(band).y() + line_.Top() + line_.Line().ascent();
    painter->drawGlyphRun(QPointF(labelLeft, baseline), glyphs);
    indexes_.clear();
    positions_.clear();
}

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include "LabelLayout.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

#include <cstdint>
#include <vector>

class QPainter;
class QPaintDevice;
class QRect;

namespace zelm {

class LabelRun;

/// The glyphs of a long label's pieces, drawn as the font maps its
/// characters, each at the advance LabelRun sums for it, without shaping.
///
/// A long label's piece is otherwise laid out and shaped on its own, which
/// costs more than drawing it. A character the font maps to a glyph of its
/// own, printable and no mark, needs no shaping to be drawn alone: its glyph
/// at the pen, the pen moved by its advance. Kerning and ligatures are left
/// out, as the label's measure leaves them out; a piece laid out instead is
/// laid out in PieceFont, without kerning, so that it looks the same either
/// way. A piece with any other character (a mark, a control, one the font
/// lacks and another font would draw) is left to the caller to lay out; so
/// is every piece in a font with an underline, an overline or a strike-out,
/// which a layout draws.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT LabelGlyphs {
public:
    LabelGlyphs(const QFont& font, QPaintDevice* device);
    LabelGlyphs(const LabelGlyphs&) = delete;
    LabelGlyphs& operator=(const LabelGlyphs&) = delete;

    /// Whether these are the glyphs of font on device.
    bool IsFor(const QFont& font, const QPaintDevice* device) const;
    /// The font to lay a piece out in: the font without kerning.
    const QFont& PieceFont() const { return pieceFont_; }

    /// Adds the glyphs of text's units [begin, end), the first at x pixels
    /// from the label's start, those that reach into [left, right) there;
    /// false, and nothing added, when the piece needs a layout.
    bool Add(const LabelRun& run, QStringView text, qsizetype begin, qsizetype end, int x, int left, int right);
    /// Draws the glyphs added since the last draw with the painter's pen,
    /// the label starting at labelLeft, on the line that a layout of the
    /// font centred vertically in band puts them on.
    void Draw(QPainter* painter, int labelLeft, const QRect& band);

private:
    /// The glyph of a unit below LabelRun::FirstRightToLeft, 0 when the font
    /// has none or it needs shaping.
    std::uint32_t glyphOf(char16_t unit);

    QFont font_;
    QFont pieceFont_;
    int dpi_ = 0;
    bool plain_ = false; // no decoration a layout would draw
    QRawFont raw_;
    LabelLayout line_;   // of one space: where a layout of the font puts its line
    qreal overhang_ = 0; // how far a glyph may reach beyond its advance
    std::vector<std::uint32_t> glyphs_; // per unit; not met until first asked
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/SearchTreeview/CustomDraw.h>
#include <Zelm/OutlineCore/TreeBuilder.h>

#include "LabelGlyphs.h"
#include "LabelLayout.h"
#include "LabelRun.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>
#include <vector>

namespace zelm {

class TZelmSearchTreeview;

/// Paints the searchable tree's items (the view draws each row's
/// indentation, branch lines and expand button). It presets the tree's
/// canvas for each item (its font and colours, the highlight colours for a
/// shown selection), lets the OnCustomDrawItem handler change it, then paints
/// the label with what the handler left, and the focus frame over it. The
/// label is the text's own extent, which is also what a press must hit to
/// count as on the label.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT CustomDrawDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CustomDrawDelegate(TZelmSearchTreeview* tree);

    /// Paints the item whose cell (right of its indentation) is option.rect.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// The custom-draw event for an item that another delegate, one a user
    /// set on the tree, paints: with the canvas's colours and font when the
    /// handler leaves the drawing to it.
    void paintWith(QAbstractItemDelegate* other, QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;
    /// The label's extent and the row's height, measured on the part of the
    /// text that is painted (never all of a huge label).
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The label's rectangle for an item laid out in option.rect (left to
    /// right), in font.
    static QRect LabelRect(const QStyleOptionViewItem& option, const QString& text, const QFont& font,
                           const QWidget* widget);

    /// The font a node's label was last painted in: the tree's, or the one a
    /// custom-draw handler chose (a bold label is wider, and a press must hit
    /// what is seen).
    QFont PaintedFont(NodeId node) const;
    /// Forgets them all, and the long labels' maps: the next rebuild reuses
    /// the node ids.
    void ForgetPaintedFonts();

    /// The label's rectangle (laid out left to right, as LabelRect gives it)
    /// of the row just painted, when index is that row and its label was
    /// painted here; an invalid rectangle otherwise. It spares the view a
    /// second measure of every row it paints.
    QRect PaintedLabel(const QModelIndex& index) const;

private:
    /// Presets the canvas, raises the custom-draw event; returns DefaultDraw.
    bool customDraw(const QStyleOptionViewItem& option, const QModelIndex& index, QPainter* painter,
                    bool& selectionShown, TCustomDrawState& state) const;

    /// LabelRect for a text of textWidth pixels.
    static QRect labelRectOfWidth(const QStyleOptionViewItem& option, int textWidth, const QWidget* widget);
    /// A run in font, kept while the rows are painted in it.
    const LabelRun& runIn(const QFont& font) const;
    /// The glyphs of font on device, kept for the few fonts rows are painted in.
    LabelGlyphs& glyphsIn(const QFont& font, QPaintDevice* device) const;

    TZelmSearchTreeview* tree_;
    // Only the nodes painted in other styles than the tree's font: a few.
    mutable QHash<NodeId, TFontStyles> paintedStyles_;
    mutable std::optional<LabelRun> run_;
    mutable std::vector<std::unique_ptr<LabelGlyphs>> glyphs_; // the latest used last
    mutable LabelLayoutCache layouts_;
    mutable LabelMaps maps_;
    mutable QModelIndex paintedIndex_;
    mutable QRect paintedLabel_;
};

} // namespace zelm

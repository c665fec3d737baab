#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QPalette>
#include <QRect>

class QPainter;

namespace zelm {

/// A colour as a form sets it: either fixed RGB, or one of the system's
/// colours, which follows the palette of the control it is painted on.
class ZELM_SEARCHTREEVIEW_EXPORT TColor {
public:
    constexpr TColor() = default;
    /// A fixed colour from its red, green and blue parts.
    static constexpr TColor FromRgb(int red, int green, int blue) { return TColor(QRgb(0xFF000000u | (red << 16) | (green << 8) | blue)); }
    /// A system colour: a role of the control's palette.
    static constexpr TColor System(QPalette::ColorRole role) { return TColor(role); }

    /// The colour to paint with on a control of this palette and state.
    QColor Resolve(const QPalette& palette, QPalette::ColorGroup group) const;

    bool operator==(const TColor&) const = default;

private:
    constexpr explicit TColor(QRgb rgb) : rgb_(rgb), role_(QPalette::NoRole) {}
    constexpr explicit TColor(QPalette::ColorRole role) : role_(role) {}
    QRgb rgb_ = 0xFF000000u;
    QPalette::ColorRole role_ = QPalette::NoRole;
};

/// System colours, by the names forms use for them.
inline constexpr TColor clWindow = TColor::System(QPalette::Base);
inline constexpr TColor clWindowText = TColor::System(QPalette::Text);
inline constexpr TColor clHighlight = TColor::System(QPalette::Highlight);
inline constexpr TColor clHighlightText = TColor::System(QPalette::HighlightedText);
inline constexpr TColor clBtnFace = TColor::System(QPalette::Button);
inline constexpr TColor clHotLight = TColor::System(QPalette::Link);
/// Fixed colours.
inline constexpr TColor clRed = TColor::FromRgb(255, 0, 0);
inline constexpr TColor clYellow = TColor::FromRgb(255, 255, 0);

/// Font styles a custom-draw handler can set.
enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

/// The state of an item about to be painted.
enum TCustomDrawStateFlag {
    cdsSelected = 0x1,  ///< the item is selected and its selection is shown
    cdsFocused = 0x2,   ///< the item is the current item of a focused control
    cdsDisabled = 0x4,  ///< the control is disabled
    cdsHot = 0x8,       ///< the mouse is over the item and hot tracking is on
};
Q_DECLARE_FLAGS(TCustomDrawState, TCustomDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCustomDrawState)

/// What one item is painted with. The control presets it before each item,
/// a custom-draw handler may change it, and the control then paints with
/// what the handler left.
struct TCanvas {
    struct BrushSettings {
        TColor Color; ///< background behind the label
    } Brush;
    struct FontSettings {
        TColor Color;      ///< text colour
        TFontStyles Style; ///< bold, italic, underline, strike-out
    } Font;
    /// The painter and the item's rectangle, for handlers that paint the item
    /// themselves (DefaultDraw set to false). Valid only inside the handler.
    QPainter* Painter = nullptr;
    QRect Rect;
};

/// The font styles of a Qt font, and a Qt font with the given styles.
ZELM_SEARCHTREEVIEW_EXPORT TFontStyles FontStylesOf(const QFont& font);
ZELM_SEARCHTREEVIEW_EXPORT QFont WithFontStyles(QFont font, TFontStyles styles);

} // namespace zelm

/*
 * Resolves a colour through the palette and carries four style flags between a font and a
 * TFontStyles set.
 */
#include <Zelm/SearchTreeview/CustomDraw.h>

namespace zelm {

QColor TColor::Resolve(const QPalette& palette, QPalette::ColorGroup group) const
{
    // NoRole marks a fixed colour, which ignores both palette and group.
    if (role_ == QPalette::NoRole)
        return QColor::fromRgba(rgb_);
    return palette.color(group, role_);
}

TFontStyles FontStylesOf(const QFont& font)
{
    TFontStyles styles;
    styles.setFlag(fsBold, font.bold());
    styles.setFlag(fsItalic, font.italic());
    styles.setFlag(fsUnderline, font.underline());
    styles.setFlag(fsStrikeOut, font.strikeOut());
    return styles;
}

QFont WithFontStyles(QFont font, TFontStyles styles)
{
    // Flags missing from styles are switched off; family and size stay.
    font.setBold(styles.testFlag(fsBold));
    font.setItalic(styles.testFlag(fsItalic));
    font.setUnderline(styles.testFlag(fsUnderline));
    font.setStrikeOut(styles.testFlag(fsStrikeOut));
    return font;
}

} // namespace zelm

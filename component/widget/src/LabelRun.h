#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QFont>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace zelm {

/// Measures and slices a label without shaping more of it than can be seen.
///
/// Shaping a label costs time in proportion to its length: a screen of rows
/// thousands of characters long took 35 times as long to paint as a screen of
/// short ones, on every repaint and scroll. Labels up to ShapedWhole units are
/// measured and painted whole, as before; a longer one is measured as the sum
/// of its characters' own advances (kerning and ligatures between them left
/// out), and only the slice of it that lies in sight is shaped and painted,
/// at the place that sum gives it.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT LabelRun {
public:
    static constexpr qsizetype ShapedWhole = 256;

    explicit LabelRun(const QFont& font);
    LabelRun(const LabelRun&) = delete;
    LabelRun& operator=(const LabelRun&) = delete;

    /// The label's advance width.
    int Width(QStringView text) const;

    /// The part of a label that covers [left, right), in pixels from the
    /// label's start, and where it starts.
    struct Slice {
        qsizetype Begin = 0;
        qsizetype End = 0;
        int X = 0;
    };
    Slice Visible(QStringView text, int left, int right) const;

private:
    /// The advance of the character (one unit, or a surrogate pair) at i, and
    /// how many units it takes.
    int advance(QStringView text, qsizetype i, qsizetype& units) const;

    QFont font_;
    // The advances of the first characters in this font, shared by every
    // run in it and found as they are met (-1: not yet).
    mutable std::vector<std::int16_t>* advances_ = nullptr;
};

} // namespace zelm

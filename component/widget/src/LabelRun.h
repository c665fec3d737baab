#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>
#include <vector>

namespace zelm {

/// Measures a label, and cuts it into what is painted, without shaping more
/// of it than can be seen.
///
/// Shaping a label costs time in proportion to its length, and measuring it
/// by shaping costs that again. Short labels are measured and painted whole.
/// A longer one is measured as the sum of its characters' own advances
/// (kerning and ligatures between them left out). If all its characters come
/// before Hebrew in Unicode (Latin, Greek, Cyrillic, Armenian, their marks:
/// text that runs left to right and whose letters need no joining), it is
/// painted in pieces of PieceUnits, each shaped on its own at the place that
/// sum gives it, and only the pieces in sight: a glyph lands on the same
/// pixel whatever part of the label the view shows, so a scrolled view looks
/// as a whole repaint would. A label with other characters is shaped whole
/// up to ShapedWholeMixed units (bidirectional text and joined scripts need
/// it); past that, only the slice in sight is shaped (Visible).
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT LabelRun {
public:
    /// Longer labels are measured from the advances: shaping a label twice
    /// this long only to measure it cost more than the rest of its row.
    static constexpr qsizetype ShapedWhole = 48;
    static constexpr qsizetype ShapedWholeMixed = 256;
    static constexpr qsizetype PieceUnits = 32;
    /// Advances are summed in 64ths of a pixel, as the shaper places glyphs.
    static constexpr int Subpixels = 64;
    /// Hebrew: from here on, text may run right to left or join. A label
    /// painted in pieces holds only units below it.
    static constexpr char16_t FirstRightToLeft = 0x0590;

    explicit LabelRun(const QFont& font);
    LabelRun(const LabelRun&) = delete;
    LabelRun& operator=(const LabelRun&) = delete;

    /// The font it measures in.
    const QFont& Font() const { return font_; }

    /// A label's advance width, and whether it is painted in pieces.
    struct Measure {
        int Width = 0;
        bool InPieces = false;
    };
    Measure Measured(QStringView text) const;
    /// The label's advance width.
    int Width(QStringView text) const { return Measured(text).Width; }

    /// A piece of a label painted in pieces: its units, and its extent in
    /// pixels from the label's start.
    struct Piece {
        qsizetype Begin = 0;
        qsizetype End = 0;
        int X = 0;
        int Width = 0;
    };
    using Pieces = QVarLengthArray<Piece, 16>;

    /// Where a piece starts: its first unit, and its x in Subpixels from the
    /// label's start.
    struct PieceStart {
        qsizetype Begin = 0;
        std::int64_t X = 0;
    };
    /// A label's measure and, painted in pieces, where each piece starts:
    /// what a repaint needs of it, without summing the label again.
    struct Map {
        Measure Total;
        /// Each piece's start, then the label's end (empty unless InPieces).
        std::vector<PieceStart> Starts;
        /// The pieces of a label painted in pieces that meet [left,
        /// right), in pixels from the label's start, in order.
        Pieces PiecesIn(int left, int right) const;
    };
    /// The label's map, in one walk over it: Total is Measured(text).
    Map Mapped(QStringView text) const
    {
        Map map;
        MapTo(text, map);
        return map;
    }
    /// Mapped into map, whose memory it reuses.
    void MapTo(QStringView text, Map& map) const;

    /// The advance of a unit below FirstRightToLeft, in Subpixels.
    std::int32_t UnitAdvance(char16_t unit) const;

    /// The part of a label that covers [left, right), in pixels from the
    /// label's start, and where it starts.
    struct Slice {
        qsizetype Begin = 0;
        qsizetype End = 0;
        int X = 0;
    };
    /// The slice of a label (one not painted in pieces) of the given Width
    /// that covers [left, right).
    Slice Visible(QStringView text, int width, int left, int right) const;

private:
    /// The advance of the character (one unit, or a surrogate pair) at i, in
    /// 64ths of a pixel, and how many units it takes.
    std::int32_t advance(QStringView text, qsizetype i, qsizetype& units) const;
    /// The advances of the units [from, to) in 64ths of a pixel; raises
    /// highest to the highest unit among them.
    std::int64_t sum(QStringView text, qsizetype from, qsizetype to, char16_t& highest) const;
    /// This font's table, found when first needed (a short label needs none).
    std::int32_t* table() const;

    QFont font_;
    // The advances of the first characters in this font, shared by every
    // run in it and found as they are met (-1: not yet).
    mutable std::vector<std::int32_t>* advances_ = nullptr;
};

/// The maps of the long labels painted lately, so that a repaint neither
/// measures them again nor walks them from their start to the sight.
///
/// An entry is looked up by its owner's key (a node), but used only while it
/// was made of the same units in the same font at the same resolution: a
/// label renamed, reloaded or given with its node id to another node no
/// longer matches its entry and is mapped anew. It holds at most Capacity
/// entries (a few screens of rows); once full, a new one takes the place of
/// the one made longest ago, in its memory: rows painted for the first time
/// allocate nothing.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT LabelMaps {
public:
    static constexpr qsizetype Capacity = 256;

    /// The map of text in run's font at dpi, made now unless kept. Valid
    /// until the next call.
    const LabelRun::Map& Get(std::uint64_t key, const LabelRun& run, QStringView text, int dpi);
    /// Drops them all, and their memory.
    void Clear();
    /// How many it holds.
    qsizetype Size() const { return slots_.size(); }

private:
    struct Entry {
        std::uint64_t Key = 0;
        QString Text; // a copy: what the map was made of
        QFont Font;
        int Dpi = 0;
        LabelRun::Map Map;
    };
    std::vector<Entry> entries_;
    QHash<std::uint64_t, std::size_t> slots_; // a key's entry
    std::size_t next_ = 0;                    // the entry a new one takes once full
};

} // namespace zelm

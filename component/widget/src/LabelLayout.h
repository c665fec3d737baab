#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class QPaintDevice;

namespace zelm {

/// A label laid out on one line the way QPainter::drawText(rect, AlignLeft |
/// AlignVCenter | TextSingleLine | TextDontClip, text) lays it out: the
/// direction, the leading above it rounded up to whole pixels, then centred
/// vertically and aligned left, which right to left means right. Painting it
/// puts the glyphs where drawText puts them.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT LabelLayout {
public:
    LabelLayout(const QString& text, const QFont& font, Qt::LayoutDirection direction, QPaintDevice* device);
    LabelLayout(const LabelLayout&) = delete;
    LabelLayout& operator=(const LabelLayout&) = delete;

    /// Whether there is a line to paint (an empty text has none).
    bool IsValid() const { return valid_; }
    /// Where the layout's origin goes to paint it in rect.
    QPointF OriginIn(const QRect& rect) const;
    /// The line, for the x of a character (QTextLine::cursorToX).
    QTextLine Line() const { return layout_.lineAt(0); }
    /// The line's ink band, from the origin.
    qreal Top() const { return top_; }
    qreal Bottom() const { return bottom_; }
    /// Paints the glyphs with the painter's pen, the origin at origin.
    void Draw(QPainter* painter, const QPointF& origin) const;

private:
    QTextLayout layout_;
    Qt::LayoutDirection direction_;
    bool valid_ = false;
    qreal width_ = 0;
    qreal height_ = 0;
    qreal top_ = 0;
    qreal bottom_ = 0;
};

/// The layouts of the label pieces painted lately, kept by their text, font,
/// direction and resolution: a repaint or a scroll shapes none of them again.
/// It holds at most Capacity of them (a few screens of rows) and starts over
/// when full.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT LabelLayoutCache {
public:
    static constexpr qsizetype Capacity = 512;

    /// The layout of text, made now if none is kept.
    const LabelLayout& Get(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                           QPaintDevice* device);
    /// How many it holds.
    qsizetype Size() const { return layouts_.size(); }

private:
    struct Key {
        QString Text;
        QFont Font;
        Qt::LayoutDirection Direction;
        int Dpi;
        bool operator==(const Key& other) const
        {
            return Direction == other.Direction && Dpi == other.Dpi && Text == other.Text && Font == other.Font;
        }
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.Text, key.Font, int(key.Direction), key.Dpi);
    }

    QHash<Key, std::shared_ptr<LabelLayout>> layouts_;
};

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QIcon>
#include <QList>
#include <QSize>

namespace zelm {

/// The images a tree paints beside its labels (its Images and StateImages):
/// icons by position, all painted at one size. A value, cheap to copy (QIcon
/// is implicitly shared); a tree keeps its own copy. A list without icons
/// is no image list: the tree then reserves no place for one.
class ZELM_SEARCHTREEVIEW_EXPORT TImageList {
public:
    /// The platform's image lists hold 16 x 16 images unless told otherwise.
    static constexpr QSize DefaultSize{16, 16};

    /// An empty list of 16 x 16 images.
    TImageList() = default;
    /// A list of icons painted at size.
    explicit TImageList(QSize size, QList<QIcon> icons = {});

    /// Appends an icon; returns its index.
    int Add(const QIcon& icon);
    /// The number of icons.
    int Count() const noexcept { return static_cast<int>(icons_.size()); }
    /// Whether the list holds no icon (and so counts as none).
    bool IsEmpty() const noexcept { return icons_.isEmpty(); }
    /// The icon at index, or a null icon for an index out of range (-1 among them).
    QIcon Icon(int index) const;
    /// All icons, by index.
    const QList<QIcon>& Icons() const noexcept { return icons_; }
    /// The size every icon is painted at.
    QSize Size() const noexcept { return size_; }
    void SetSize(QSize size) { size_ = size; }

private:
    QSize size_ = DefaultSize;
    QList<QIcon> icons_;
};

} // namespace zelm

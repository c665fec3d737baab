/*
 * Keeps icons in the order they were added; an index outside the list gives a null icon.
 */
#include <Zelm/SearchTreeview/ImageList.h>

#include <utility>

namespace zelm {

TImageList::TImageList(QSize size, QList<QIcon> icons) : size_(size), icons_(std::move(icons)) {}

int TImageList::Add(const QIcon& icon)
{
    icons_.append(icon);
    return Count() - 1;
}

QIcon TImageList::Icon(int index) const
{
    return index >= 0 && index < Count() ? icons_.at(index) : QIcon();
}

} // namespace zelm

// TZelmSearchTreeview's images: the image lists, the handlers that choose a
// node's images as its row is painted, and where the images go in a row.

#include "SearchTreeviewPrivate.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>

namespace zelm {

// Supplies the images a row shows beside its label and the room they take. Both lists are kept in
// the model's image store, and setting either one runs imageListsChanged(), since a new image size
// can change the row height and label positions. layOutImages() stores one place per list, and
// imagesWidth() and paintImages() both read those places, so label and images stay in step. While
// a row is drawn, askImageIndexes() has to run before paintImages(), which reads the indexes the
// handlers have set.
const TImageList& TZelmSearchTreeview::Images() const
{
    return d->model->Images().Images;
}

void TZelmSearchTreeview::SetImages(const TImageList& images)
{
    d->model->Images().Images = images;
    d->imageListsChanged();
}

const TImageList& TZelmSearchTreeview::StateImages() const
{
    return d->model->Images().StateImages;
}

void TZelmSearchTreeview::SetStateImages(const TImageList& images)
{
    d->model->Images().StateImages = images;
    d->imageListsChanged();
}

const TTVExpandedEvent& TZelmSearchTreeview::OnGetImageIndex() const
{
    return d->FOnGetImageIndex;
}

// A repaint is enough here: the handler is asked again as each row is painted, and the room for
// the image depends on the list, not on the index.
void TZelmSearchTreeview::SetOnGetImageIndex(TTVExpandedEvent handler)
{
    d->FOnGetImageIndex = std::move(handler);
    viewport()->update();
}

const TTVExpandedEvent& TZelmSearchTreeview::OnGetSelectedIndex() const
{
    return d->FOnGetSelectedIndex;
}

void TZelmSearchTreeview::SetOnGetSelectedIndex(TTVExpandedEvent handler)
{
    d->FOnGetSelectedIndex = std::move(handler);
    viewport()->update();
}

int TZelmSearchTreeviewPrivate::imagesWidth(NodeId node) const
{
    const NodeImages& images = model->Images();
    // The image's room is taken for each node once the list has images, so labels of one level
    // line up; the state image's room only for a node with a state. With widths 20 and 18, a label
    // moves by 20 or by 38.
    int width = images.Images.IsEmpty() ? 0 : imagePlace.Width;
    if (images.StateOf(node) >= 0)
        width += statePlace.Width;
    return width;
}

QRect TZelmSearchTreeviewPrivate::logicalLabelCell(const QModelIndex& index) const
{
    QRect cell = logicalCell(index);
    if (cell.isValid())
        cell.setLeft(cell.left() + imagesWidth(OutlineItemModel::NodeOf(index)));
    return cell;
}

int TZelmSearchTreeviewPrivate::layOutImages(const QStyleOptionViewItem& text)
{
    // Cleared before the early return, or labels would stay indented for a list that is now empty.
    imagePlace = {};
    statePlace = {};
    const NodeImages& images = model->Images();
    if (images.Images.IsEmpty() && images.StateImages.IsEmpty())
        return 0;
    // The style lays out an item with a decoration as QTreeView paints one:
    // the image in a margin of its own, the text after it.
    const QStyle* style = q->style();
    QStyleOptionViewItem option = text;
    option.direction = Qt::LeftToRight; // mirrored with the row
    option.rect = QRect(0, 0, 1 << 16, 1 << 10);
    option.features &= ~QStyleOptionViewItem::HasDecoration;
    // The baseline, read with the decoration switched off: a list's width is how far its
    // decoration pushes the text from here. Text at 3 without and at 23 with an image gives 20.
    const int textStart = style->subElementRect(QStyle::SE_ItemViewItemText, &option, q).left();
    int height = 0;
    // Each list is measured alone, as if it were the item's only decoration; paintImages() puts
    // the two places side by side. The height keeps the larger need of both.
    auto place = [&](const TImageList& list) {
        if (list.IsEmpty())
            return ImagePlace{};
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = list.Size();
        option.decorationPosition = QStyleOptionViewItem::Left;
        height = std::max(height, style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), q).height());
        const int start = style->subElementRect(QStyle::SE_ItemViewItemText, &option, q).left();
        const int x = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, q).left();
        return ImagePlace{std::max(0, start - textStart), x};
    };
    imagePlace = place(images.Images);
    statePlace = place(images.StateImages);
    return height;
}

void TZelmSearchTreeviewPrivate::askImageIndexes(const QModelIndex& index)
{
    if (!FOnGetImageIndex && !FOnGetSelectedIndex)
        return;
    const TTreeNode node = q->NodeAt(index);
    // What the handlers set is painted right after: no repaint for it.
    const QScopedValueRollback asking(askingImages, true);
    if (FOnGetImageIndex)
        FOnGetImageIndex(q, node);
    if (FOnGetSelectedIndex)
        FOnGetSelectedIndex(q, node);
}

void TZelmSearchTreeviewPrivate::paintImages(QPainter* painter, const QRect& logicalCell, const QModelIndex& index,
                                             bool selected, bool selectionShown) const
{
    const NodeImages& images = model->Images();
    const NodeId node = OutlineItemModel::NodeOf(index);
    const NodeImages::Indexes indexes = images.Of(node);
    // As QStyle paints an item's icon: its selected form while the selection
    // shows, its open form for an expanded node.
    const QIcon::Mode mode = !q->isEnabled() ? QIcon::Disabled : selectionShown ? QIcon::Selected : QIcon::Normal;
    const QIcon::State state = model->Expanded(node) && nodes().HasChildren(node) ? QIcon::On : QIcon::Off;
    int left = logicalCell.left();
    auto paint = [&](const TImageList& list, const ImagePlace& place, int at) {
        const QSize size = list.Size();
        const QRect logical(left + place.X, logicalCell.top() + (logicalCell.height() - size.height()) / 2,
                            size.width(), size.height());
        const QIcon icon = list.Icon(at);
        if (!icon.isNull())
            icon.paint(painter, onScreen(logical), Qt::AlignCenter, mode, state);
        // Moves on even when the index has no icon, because imagesWidth() counted this place for
        // the label.
        left += place.Width;
    };
    if (images.StateOf(node) >= 0)
        paint(images.StateImages, statePlace, indexes.State);
    if (!images.Images.IsEmpty())
        paint(images.Images, imagePlace, selected ? indexes.Selected : indexes.Image);
}

void TZelmSearchTreeviewPrivate::nodeImageChanged(NodeId node, bool image)
{
    if (askingImages)
        return; // the row is being painted with them
    if (image)
        model->NodeImageChanged(node);
    updateRow(indexOf(node));
}

void TZelmSearchTreeviewPrivate::imageListsChanged()
{
    // The row height comes first, as the scroll bars are then laid out from it.
    updateRowHeight();
    q->updateGeometries();
    q->viewport()->update();
}

} // namespace zelm

/*
 * Presents the nodes of an OutlineTree to Qt views as a one-column model and lets a rebuild refill
 * them. Each index carries its node id, so turning it back into a node needs no lookup. The
 * rebuild's changes run inside a model reset, either one of their own or the one BeginUpdate()
 * holds open. While that one is open, index(), parent(), rowCount() and hasChildren() answer as
 * for an empty model, so views don't walk a half-filled tree.
 */
#include "OutlineItemModel.h"

#include "QtText.h"

#include <QIcon>
#include <QString>

namespace zelm {

OutlineItemModel::OutlineItemModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex OutlineItemModel::IndexOf(NodeId node) const
{
    // The range test also turns an id past the last node into an invalid index, so callers need
    // only check isValid().
    if (node == NoNode || updateCount_ > 0 || node >= tree_.NodeCount())
        return {};
    return createIndex(static_cast<int>(tree_.Row(node)), 0, static_cast<quintptr>(node));
}

NodeId OutlineItemModel::NodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<NodeId>(index.internalId()) : NoNode;
}

int OutlineItemModel::LevelOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<int>(tree_.Level(NodeOf(index))) : -1;
}

QModelIndex OutlineItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || updateCount_ > 0 || (parent.isValid() && parent.column() != 0))
        return {};
    // An invalid parent becomes NoNode, which asks for a top-level node. A row with no child comes
    // back as NoNode too and gives an invalid index.
    const NodeId child = tree_.ChildAt(NodeOf(parent), static_cast<std::size_t>(row));
    return child == NoNode ? QModelIndex() : createIndex(row, 0, static_cast<quintptr>(child));
}

QModelIndex OutlineItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || updateCount_ > 0)
        return {};
    return IndexOf(tree_.Parent(NodeOf(child)));
}

QModelIndex OutlineItemModel::sibling(int row, int column, const QModelIndex& index) const
{
    // The base class would go through parent() and index(); the index's own cell needs neither.
    if (index.isValid() && row == index.row() && column == index.column())
        return index;
    return QAbstractItemModel::sibling(row, column, index);
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const
{
    if (updateCount_ > 0 || parent.column() > 0)
        return 0;
    if (parent.isValid() && !tree_.HasChildren(NodeOf(parent)))
        return 0;
    return static_cast<int>(tree_.ChildCount(NodeOf(parent)));
}

int OutlineItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

bool OutlineItemModel::hasChildren(const QModelIndex& parent) const
{
    if (updateCount_ > 0 || parent.column() > 0)
        return false;
    return tree_.HasChildren(NodeOf(parent));
}

QVariant OutlineItemModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole && index.isValid() && !images_.Images.IsEmpty()) {
        const QIcon icon = images_.Images.Icon(images_.Of(NodeOf(index)).Image);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return ToQString(tree_.Text(NodeOf(index)));
}

Qt::ItemFlags OutlineItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!tree_.HasChildren(NodeOf(index)))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

template <typename Change>
void OutlineItemModel::resetting(Change&& change)
{
    // Inside an open update the reset is already announced, so the change runs bare instead of
    // nesting a second one.
    if (updateCount_ > 0) {
        change();
        return;
    }
    beginResetModel();
    images_.ForgetNodes(); // the nodes are new
    change();
    endResetModel();
}

void OutlineItemModel::Clear()
{
    resetting([this] { tree_.Clear(); });
}

void OutlineItemModel::BeginUpdate()
{
    // Only the outermost call opens the reset: two calls take the counter from 0 to 2, and the
    // second EndUpdate() closes it.
    if (updateCount_++ == 0) {
        beginResetModel();
        images_.ForgetNodes(); // the nodes are new
    }
}

void OutlineItemModel::EndUpdate()
{
    // The counter drops to 0 before endResetModel(), because views query the model from within
    // that call and must find the new nodes.
    if (--updateCount_ == 0)
        endResetModel();
}

NodeId OutlineItemModel::AddChild(NodeId parent, std::u16string_view text)
{
    NodeId node = NoNode;
    resetting([&] { node = tree_.AddChild(parent, text); });
    return node;
}

void OutlineItemModel::AddLines(KeptLines lines)
{
    // Sorting shares the reset with the filling, so views don't see the unsorted order.
    resetting([&] {
        tree_.AddLines(std::move(lines));
        if (sorter_)
            sorter_(tree_);
    });
}

void OutlineItemModel::NodeImageChanged(NodeId node)
{
    // During an update this index is invalid and no signal goes out; the reset makes views read
    // everything again.
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        Q_EMIT dataChanged(index, index, {Qt::DecorationRole});
}

void OutlineItemModel::FullExpand()
{
    resetting([this] { tree_.FullExpand(); });
}

} // namespace zelm

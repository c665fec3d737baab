/*
 * Answers the view's queries from the tree and turns changes to that tree into model signals. A
 * node id travels inside each index, so a query goes straight from index to node and back. While
 * updateCount_ is above zero the model reports no rows and additions send no signals; the
 * EndUpdate that brings it back to zero closes the reset, and the view then reads the tree afresh.
 */
#include "OutlineItemModel.h"

#include <QString>

using zelm::NodeId;
using zelm::NoNode;

OutlineItemModel::OutlineItemModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex OutlineItemModel::IndexOf(NodeId node) const
{
    if (node == NoNode || node >= tree_.NodeCount())
        return {};
    return createIndex(static_cast<int>(tree_.Row(node)), 0, static_cast<quintptr>(node));
}

NodeId OutlineItemModel::NodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<NodeId>(index.internalId()) : NoNode;
}

QModelIndex OutlineItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || updateCount_ > 0)
        return {};
    const NodeId parentNode = NodeOf(parent);
    if (static_cast<std::size_t>(row) >= tree_.ChildCount(parentNode))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(tree_.Child(parentNode, static_cast<std::size_t>(row))));
}

QModelIndex OutlineItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // A top-level node's parent is NoNode, which IndexOf turns into the invalid index Qt uses for
    // the root.
    return IndexOf(tree_.Parent(NodeOf(child)));
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0 || updateCount_ > 0)
        return 0;
    return static_cast<int>(tree_.ChildCount(NodeOf(parent)));
}

int OutlineItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

bool OutlineItemModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant OutlineItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const std::u16string_view text = tree_.Text(NodeOf(index));
    // This constructor copies the characters, so the string does not depend on the tree's buffer.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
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

void OutlineItemModel::Clear()
{
    // The reset is already open here, so a second one must not be started.
    if (updateCount_ > 0) {
        tree_.Clear();
        return;
    }
    beginResetModel();
    tree_.Clear();
    endResetModel();
}

void OutlineItemModel::BeginUpdate()
{
    // Calls may nest: of two BeginUpdate calls, only the first opens the reset.
    if (updateCount_++ == 0)
        beginResetModel();
}

void OutlineItemModel::EndUpdate()
{
    if (--updateCount_ == 0)
        endResetModel();
}

NodeId OutlineItemModel::AddChild(NodeId parent, std::u16string_view text)
{
    if (updateCount_ > 0)
        return tree_.AddChild(parent, text);
    // Outside an update the view learns of each node as a row insertion.
    const int row = static_cast<int>(tree_.ChildCount(parent));
    // Qt must hear of the row before the tree changes. The new node goes last, so with three
    // children its row is 3.
    beginInsertRows(IndexOf(parent), row, row);
    const NodeId node = tree_.AddChild(parent, text);
    endInsertRows();
    return node;
}

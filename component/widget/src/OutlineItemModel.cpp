#include "OutlineItemModel.h"

#include "QtText.h"

#include <QString>

#include <numeric>

namespace zelm {

using zelm::NodeId;
using zelm::NoNode;

OutlineItemModel::OutlineItemModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex OutlineItemModel::IndexOf(NodeId node) const
{
    if (node == NoNode || node >= rowOf_.size() || rowOf_[node] == notShown || updateCount_ > 0)
        return {};
    return createIndex(static_cast<int>(rowOf_[node]), 0, static_cast<quintptr>(node));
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
    if (parent.isValid() || column != 0 || row < 0 || updateCount_ > 0
        || static_cast<std::size_t>(row) >= rows_.size())
        return {};
    return createIndex(row, 0, static_cast<quintptr>(rows_[static_cast<std::size_t>(row)]));
}

QModelIndex OutlineItemModel::parent(const QModelIndex& /*child*/) const
{
    return {};
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || updateCount_ > 0 ? 0 : static_cast<int>(rows_.size());
}

int OutlineItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool OutlineItemModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant OutlineItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return ToQString(tree_.Text(NodeOf(index)));
}

Qt::ItemFlags OutlineItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void OutlineItemModel::appendShownBelow(NodeId node, std::vector<NodeId>& rows) const
{
    tree_.VisitBelow(node, [&](NodeId shown, std::size_t) {
        rows.push_back(shown);
        return tree_.Expanded(shown);
    });
}

void OutlineItemModel::renumberFrom(std::size_t from)
{
    for (std::size_t row = from; row < rows_.size(); ++row)
        rowOf_[rows_[row]] = static_cast<std::uint32_t>(row);
}

void OutlineItemModel::layoutRows()
{
    if (tree_.AllExpanded() && tree_.IdsInPreOrder()) {
        // Every node shown, in id order: a search's tree, without walking it.
        rows_.resize(tree_.NodeCount());
        std::iota(rows_.begin(), rows_.end(), NodeId{0});
        rowOf_.resize(tree_.NodeCount());
        std::iota(rowOf_.begin(), rowOf_.end(), std::uint32_t{0});
        return;
    }
    rows_.clear();
    appendShownBelow(NoNode, rows_);
    rowOf_.assign(tree_.NodeCount(), notShown);
    renumberFrom(0);
}

void OutlineItemModel::SetExpanded(NodeId node, bool expanded)
{
    if (node == NoNode || node >= tree_.NodeCount() || tree_.Expanded(node) == expanded)
        return;
    const std::uint32_t row = updateCount_ > 0 ? notShown : rowOf_[node];
    if (row == notShown || !tree_.HasChildren(node)) {
        tree_.SetExpanded(node, expanded); // nothing shown changes
        if (row != notShown)
            emit expansionChanged(node, expanded);
        return;
    }
    const QModelIndex root;
    if (expanded) {
        tree_.SetExpanded(node, true);
        std::vector<NodeId> shown;
        appendShownBelow(node, shown);
        const int first = static_cast<int>(row) + 1;
        beginInsertRows(root, first, first + static_cast<int>(shown.size()) - 1);
        rows_.insert(rows_.begin() + first, shown.begin(), shown.end());
        renumberFrom(static_cast<std::size_t>(first));
        endInsertRows();
    } else {
        // The shown descendants are the rows right below that are deeper.
        const std::size_t level = tree_.Level(node);
        std::size_t last = row;
        while (last + 1 < rows_.size() && tree_.Level(rows_[last + 1]) > level)
            ++last;
        const int first = static_cast<int>(row) + 1;
        beginRemoveRows(root, first, static_cast<int>(last));
        for (std::size_t r = row + 1; r <= last; ++r)
            rowOf_[rows_[r]] = notShown;
        rows_.erase(rows_.begin() + first, rows_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        tree_.SetExpanded(node, false);
        renumberFrom(static_cast<std::size_t>(first));
        endRemoveRows();
    }
    emit expansionChanged(node, expanded);
}

void OutlineItemModel::Clear()
{
    if (updateCount_ > 0) {
        tree_.Clear();
        return;
    }
    beginResetModel();
    tree_.Clear();
    rows_.clear();
    rowOf_.clear();
    endResetModel();
}

void OutlineItemModel::BeginUpdate()
{
    if (updateCount_++ == 0)
        beginResetModel();
}

void OutlineItemModel::EndUpdate()
{
    if (--updateCount_ == 0) {
        layoutRows();
        endResetModel();
    }
}

NodeId OutlineItemModel::AddChild(NodeId parent, std::u16string_view text)
{
    if (updateCount_ > 0)
        return tree_.AddChild(parent, text);
    // Outside an update a node may land anywhere among the rows: lay them out anew.
    beginResetModel();
    const NodeId node = tree_.AddChild(parent, text);
    layoutRows();
    endResetModel();
    return node;
}

void OutlineItemModel::FullExpand()
{
    if (updateCount_ > 0) { // the rows are laid out when the update ends
        tree_.FullExpand();
        return;
    }
    beginResetModel();
    tree_.FullExpand();
    layoutRows();
    endResetModel();
}

} // namespace zelm

#include "OutlineItemModel.h"

#include "QtText.h"

#include <QString>

#include <algorithm>
#include <numeric>

namespace zelm {

using zelm::NodeId;
using zelm::NoNode;

OutlineItemModel::OutlineItemModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex OutlineItemModel::IndexOf(NodeId node) const
{
    if (node == NoNode || updateCount_ > 0 || node >= tree_.NodeCount())
        return {};
    const std::uint32_t row = rowOf(node);
    if (row == notShown)
        return {};
    return createIndex(static_cast<int>(row), 0, static_cast<quintptr>(node));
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
        || static_cast<std::size_t>(row) >= shownCount())
        return {};
    return createIndex(row, 0, static_cast<quintptr>(nodeOn(static_cast<std::size_t>(row))));
}

QModelIndex OutlineItemModel::parent(const QModelIndex& /*child*/) const
{
    return {};
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || updateCount_ > 0 ? 0 : static_cast<int>(shownCount());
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

void OutlineItemModel::layoutRows() const
{
    if (rowsValid_)
        return;
    rowsValid_ = true;
    rows_.clear();
    allShown_ = tree_.AllExpanded() && tree_.IdsInPreOrder();
    if (allShown_)
        return; // every node shown, in id order: a search's tree, without walking it
    if (tree_.NoneExpanded() && tree_.IdsInPreOrder()) {
        // Only the top-level nodes: the whole outline as loaded.
        const std::size_t count = tree_.ChildCount(NoNode);
        rows_.resize(count);
        for (std::size_t row = 0; row < count; ++row)
            rows_[row] = tree_.Child(NoNode, row);
        return;
    }
    appendShownBelow(NoNode, rows_);
}

std::size_t OutlineItemModel::shownCount() const
{
    layoutRows();
    return allShown_ ? tree_.NodeCount() : rows_.size();
}

std::uint32_t OutlineItemModel::rowOf(NodeId node) const
{
    layoutRows();
    if (allShown_)
        return node;
    if (!tree_.IdsInPreOrder()) { // only a tree filled by hand out of order: rows are not ascending
        const auto found = std::find(rows_.begin(), rows_.end(), node);
        return found != rows_.end() ? static_cast<std::uint32_t>(found - rows_.begin()) : notShown;
    }
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), node);
    return found != rows_.end() && *found == node ? static_cast<std::uint32_t>(found - rows_.begin()) : notShown;
}

void OutlineItemModel::listAllRows()
{
    layoutRows();
    if (!allShown_)
        return;
    rows_.resize(tree_.NodeCount());
    std::iota(rows_.begin(), rows_.end(), NodeId{0});
    allShown_ = false;
}

void OutlineItemModel::SetExpanded(NodeId node, bool expanded)
{
    if (node == NoNode || node >= tree_.NodeCount() || tree_.Expanded(node) == expanded)
        return;
    const std::uint32_t row = updateCount_ > 0 ? notShown : rowOf(node);
    if (row == notShown || !tree_.HasChildren(node)) {
        tree_.SetExpanded(node, expanded); // nothing shown changes
        if (updateCount_ > 0)
            rowsValid_ = false;
        if (row != notShown)
            emit expansionChanged(node, expanded);
        return;
    }
    const QModelIndex root;
    listAllRows();
    if (expanded) {
        tree_.SetExpanded(node, true);
        std::vector<NodeId> shown;
        appendShownBelow(node, shown);
        const int first = static_cast<int>(row) + 1;
        beginInsertRows(root, first, first + static_cast<int>(shown.size()) - 1);
        rows_.insert(rows_.begin() + first, shown.begin(), shown.end());
        endInsertRows();
    } else {
        // The shown descendants are the rows right below that are deeper.
        const std::size_t level = tree_.Level(node);
        std::size_t last = row;
        while (last + 1 < rows_.size() && tree_.Level(rows_[last + 1]) > level)
            ++last;
        const int first = static_cast<int>(row) + 1;
        beginRemoveRows(root, first, static_cast<int>(last));
        rows_.erase(rows_.begin() + first, rows_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        tree_.SetExpanded(node, false);
        endRemoveRows();
    }
    emit expansionChanged(node, expanded);
}

void OutlineItemModel::Clear()
{
    if (updateCount_ > 0) {
        tree_.Clear();
        rowsValid_ = false;
        return;
    }
    beginResetModel();
    tree_.Clear();
    rows_.clear();
    allShown_ = false;
    rowsValid_ = true;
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
        rowsValid_ = false; // laid out when first asked for
        endResetModel();
    }
}

NodeId OutlineItemModel::AddChild(NodeId parent, std::u16string_view text)
{
    if (updateCount_ > 0) {
        rowsValid_ = false;
        return tree_.AddChild(parent, text);
    }
    // Outside an update a node may land anywhere among the rows: lay them out anew.
    beginResetModel();
    const NodeId node = tree_.AddChild(parent, text);
    rowsValid_ = false;
    endResetModel();
    return node;
}

void OutlineItemModel::AddLines(zelm::KeptLines lines)
{
    if (updateCount_ > 0) {
        rowsValid_ = false;
        tree_.AddLines(std::move(lines));
        return;
    }
    beginResetModel();
    tree_.AddLines(std::move(lines));
    rowsValid_ = false;
    endResetModel();
}

void OutlineItemModel::FullExpand()
{
    if (updateCount_ > 0) { // the rows are laid out when the update ends
        tree_.FullExpand();
        rowsValid_ = false;
        return;
    }
    beginResetModel();
    tree_.FullExpand();
    rowsValid_ = false;
    endResetModel();
}

} // namespace zelm

/*
 * Presents the search tree view to assistive technology as a flat list of children under one tree:
 * child 0 is the column header and child n is the item on shown row n - 1. Qt's accessibility
 * layer gets an AccessibleTree through the factory once that is installed, and the tree then makes
 * header and item interfaces on demand and caches their ids. Row numbers shift as nodes expand, so
 * a cached item is used again only while its index still lies on the row asked for. Text, geometry
 * and selection are read from the view and its model at each call.
 */
#include "AccessibleSearchTree.h"

#include "OutlineItemModel.h"
#include "SearchTreeviewPrivate.h"
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QAccessible>

#include <algorithm>
#include <climits>
#include <QAccessibleObject>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

namespace zelm {

namespace {

/// What the tree's header cell and its item cells share: no object, no
/// children, read-only text, and the tree as their parent.
class AccessibleCellOfTree : public QAccessibleInterface {
public:
    explicit AccessibleCellOfTree(TZelmSearchTreeview* view) : view_(view) {}

    // With no QObject behind a cell, Qt cannot look it up by object, so AccessibleTree registers
    // each cell and holds on to the id it gets.
    QObject* object() const override { return nullptr; }
    // Qt keeps one interface per object, so this yields the same AccessibleTree each time;
    // indexOfChild relies on that when it compares the parent with itself.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Turns null when the view is destroyed, which a cell can outlive; isValid tests it.
    QPointer<TZelmSearchTreeview> view_;
};

/// The tree's column header, child 0, as Qt reports a QTreeView's.
class AccessibleHeaderCell : public AccessibleCellOfTree {
public:
    explicit AccessibleHeaderCell(TZelmSearchTreeview* view) : AccessibleCellOfTree(view) {}

    // The methods below use the view and its model without testing them, so a caller has to check
    // this first.
    bool isValid() const override { return view_ && view_->model(); }
    QString text(QAccessible::Text t) const override
    {
        const QAbstractItemModel* model = view_->model();
        if (t == QAccessible::Description)
            return model->headerData(0, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return {};
        // The text meant for accessibility wins, and the displayed header text stands in when the
        // model gives none.
        const QString name = model->headerData(0, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() : name;
    }
    QRect rect() const override
    {
        const QHeaderView* header = view_->header();
        const QPoint zero = header->mapToGlobal(QPoint(0, 0));
        return {zero.x() + header->sectionPosition(0), zero.y(), header->sectionSize(0), header->height()};
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !view_->header()->testAttribute(Qt::WA_WState_Visible);
        state.disabled = !view_->header()->isEnabled();
        return state;
    }

};

/// One shown row: a tree item with its node's text and states.
class AccessibleTreeItem : public AccessibleCellOfTree,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    AccessibleTreeItem(TZelmSearchTreeview* view, const QModelIndex& index) : AccessibleCellOfTree(view), index_(index) {}

    // Fails once the view is gone or the index has been invalidated, for instance by a model reset
    // or the removal of its row.
    bool isValid() const override { return view_ && index_.isValid(); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return {};
        const QString name = index_.data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
    }
    QRect rect() const override
    {
        // visualRect answers in viewport coordinates, so the offset must come from the viewport
        // and not from the view, whose origin differs by the header and frame. A null rectangle
        // means the row has no place on display and is returned as it is.
        QRect r = view_->visualRect(index_);
        if (!r.isNull())
            r.translate(view_->viewport()->mapToGlobal(QPoint(0, 0)));
        return r;
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Without a view there is nothing to ask, so a default state with no flag set is returned.
        if (!view_)
            return state;
        QRect shown = view_->rect();
        shown.translate(view_->mapToGlobal(QPoint(0, 0)));
        // Both rectangles are in screen coordinates here. With the view at y 100 and 300 high, it
        // covers y 100 to 399, so a row starting at y 420 counts as invisible. A null item
        // rectangle intersects nothing and gives the same result.
        state.invisible = !shown.intersects(rect());
        state.selected = view_->selectionModel()->isSelected(index_);
        state.focused = view_->selectionModel()->currentIndex() == index_;
        if (index_.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.expandable = view_->NodeAt(index_).HasChildren();
        // Tied to expandable, so that a node without children is not reported as expanded even if
        // the view has it marked so.
        state.expanded = state.expandable && view_->isExpanded(index_);
        return state;
    }
    // The casts matter: each base sits at its own address within the object, and a void pointer
    // made from this directly would point at the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return view_->selectionModel()->isSelected(index_); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // Child 0 of the tree is the header cell, made at this point if it is not cached yet.
        return {QAccessible::queryAccessibleInterface(view_)->child(0)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return index_.column(); }
    // Counts rows from zero without the header, so it is one less than the item's child number:
    // child 5 answers 4.
    int rowIndex() const override { return static_cast<int>(TZelmSearchTreeviewPrivate::get(view_)->rowOf(index_)); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(view_); }

    // QAccessibleActionInterface: selecting and unselecting, as Qt's cells do.
    QStringList actionNames() const override { return {toggleAction()}; }
    // Toggles the row's selection within the limits of the view's selection mode. Other action
    // names, and views that allow no selection, are ignored.
    void doAction(const QString& actionName) override
    {
        if (actionName != toggleAction() || view_->selectionMode() == QAbstractItemView::NoSelection)
            return;
        if (!isSelected()) {
            // The selection model does not enforce the view's mode, and Select adds to what is
            // there, so the old row has to be cleared first.
            if (view_->selectionMode() == QAbstractItemView::SingleSelection)
                view_->clearSelection();
            view_->selectionModel()->select(index_, QItemSelectionModel::Select);
        } else if (view_->selectionMode() == QAbstractItemView::MultiSelection
                   || view_->selectionMode() == QAbstractItemView::ExtendedSelection
                   || view_->selectionModel()->selectedIndexes().size() > 1) {
            // Reached in multi and extended mode, or when more than one index is selected. In the
            // other modes a sole selected row stays selected.
            view_->selectionModel()->select(index_, QItemSelectionModel::Deselect);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Lets the tree work out which row a cached item stands on now.
    QModelIndex index() const { return index_; }

private:
    // Persistent, because the item is cached across model changes: the index follows its node when
    // rows move and turns invalid when the node goes, where a plain index would be left stale.
    QPersistentModelIndex index_;
};

/// The tree: children are the header and the shown rows, in row order.
class AccessibleTree : public QAccessibleObject, public QAccessibleTableInterface {
public:
    explicit AccessibleTree(TZelmSearchTreeview* view) : QAccessibleObject(view) {}
    // The cells have no QObject whose end would make Qt drop them, so the tree has to delete them
    // by id.
    ~AccessibleTree() override { forget(); }

    // The downcast holds because the factory makes this interface for a TZelmSearchTreeview and
    // nothing else. Qt clears object() when the view dies, so isValid must hold before the other
    // methods are called.
    TZelmSearchTreeview* view() const { return static_cast<TZelmSearchTreeview*>(object()); }
    const TZelmSearchTreeviewPrivate* viewPrivate() const { return TZelmSearchTreeviewPrivate::get(view()); }

    QAccessible::Role role() const override { return QAccessible::Tree; }
    QAccessible::State state() const override
    {
        // What a screen reader needs to offer the tree as a place to go to.
        QAccessible::State state;
        const TZelmSearchTreeview* tree = view();
        state.focusable = tree->focusPolicy() != Qt::NoFocus;
        state.focused = tree->hasFocus();
        state.disabled = !tree->isEnabled();
        state.invisible = !tree->isVisible();
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Description ? view()->accessibleDescription() : view()->accessibleName();
    }
    QRect rect() const override
    {
        if (!view()->isVisible())
            return {};
        return {view()->mapToGlobal(QPoint(0, 0)), view()->size()};
    }
    QAccessibleInterface* parent() const override
    {
        return view()->parent() ? QAccessible::queryAccessibleInterface(view()->parent()) : nullptr;
    }
    // The extra child is the header; rowCount is capped so that this addition cannot overflow.
    int childCount() const override { return rowCount() + 1; }
    // Returns the cached interface or makes and registers a new one. Say child 4 was made for row
    // 3 and a node above then expands by two rows: the item now maps to child 6, so it is deleted
    // and a new one made for row 3. Deletion ends pointers handed out earlier, so callers should
    // not keep them across an expansion.
    QAccessibleInterface* child(int logical) const override
    {
        if (logical < 0 || logical >= childCount())
            return nullptr;
        // A cached item still naming that row is kept; rows move with every
        // expansion, and a rebuild ends every index.
        if (const auto found = children_.constFind(logical); found != children_.constEnd()) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(*found);
            // The test for 0 has to come first: the header is not an AccessibleTreeItem and must
            // not be cast to one.
            if (known && (logical == 0 || AccessibleChildOf(view(), static_cast<AccessibleTreeItem*>(known)->index()) == logical))
                return known;
            // Null here means that Qt no longer knows the id, and then just the cache entry has to
            // go.
            if (known)
                QAccessible::deleteAccessibleInterface(*found);
            children_.remove(logical);
        }
        QAccessibleInterface* made = logical == 0
            ? static_cast<QAccessibleInterface*>(new AccessibleHeaderCell(view()))
            : new AccessibleTreeItem(view(), viewPrivate()->indexOnRow(logical - 1));
        // Registering hands ownership to Qt; the hash keeps the id, through which the interface is
        // later found or deleted.
        children_.insert(logical, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Checking the parent first is what makes the cast below valid: a tree item whose parent
        // is this tree was made by child().
        if (!child || child->parent() != this)
            return -1;
        if (child->role() == QAccessible::ColumnHeader)
            return 0;
        if (child->role() == QAccessible::TreeItem)
            return AccessibleChildOf(view(), static_cast<const AccessibleTreeItem*>(child)->index());
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates, while indexAt expects viewport ones.
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? child(AccessibleChildOf(view(), index)) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Table rows leave out the header, so row 0 is child 1. Column 0 is the one column that
        // has cells.
        return column == 0 && row >= 0 && row < rowCount() ? child(row + 1) : nullptr;
    }
    int columnCount() const override { return view()->model()->columnCount(); }
    // The limit is applied before narrowing to int. It sits one below INT_MAX so that childCount
    // reaches INT_MAX at most.
    int rowCount() const override { return static_cast<int>(std::min<std::size_t>(viewPrivate()->rows.Count(), INT_MAX - 1)); }
    int selectedCellCount() const override { return static_cast<int>(selection().size()); }
    int selectedColumnCount() const override { return static_cast<int>(view()->selectionModel()->selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(view()->selectionModel()->selectedRows().size()); }
    QString columnDescription(int column) const override
    {
        return view()->model()->headerData(column, Qt::Horizontal).toString();
    }
    QString rowDescription(int) const override { return {}; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : selection())
            cells.append(child(AccessibleChildOf(view(), index)));
        return cells;
    }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        for (const QModelIndex& index : view()->selectionModel()->selectedColumns())
            columns.append(index.column());
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (const QModelIndex& index : view()->selectionModel()->selectedRows())
            rows.append(AccessibleChildOf(view(), index) - 1);
        return rows;
    }
    bool isColumnSelected(int column) const override { return view()->selectionModel()->isColumnSelected(column, {}); }
    bool isRowSelected(int row) const override { return view()->selectionModel()->isSelected(viewPrivate()->indexOnRow(row)); }
    bool selectRow(int row) override
    {
        const QModelIndex index = viewPrivate()->indexOnRow(row);
        if (!index.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // Single selection needs the old row cleared by hand; in other modes the new row joins
        // those already selected.
        if (view()->selectionMode() == QAbstractItemView::SingleSelection)
            view()->clearSelection();
        view()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        const QModelIndex index = viewPrivate()->indexOnRow(row);
        // In single selection mode the request is refused while one row is selected, so the view
        // keeps its selection. False is also the answer for a row that has no index.
        if (!index.isValid() || (view()->selectionMode() == QAbstractItemView::SingleSelection && selectedRowCount() == 1))
            return false;
        view()->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override
    {
        // Rows move on every expansion and rebuild: make the items anew.
        forget();
    }

private:
    QModelIndexList selection() const { return view()->selectionModel()->selectedIndexes(); }
    // Deletes the cells through Qt, which owns them, and then empties the cache so that child()
    // starts afresh.
    void forget() const
    {
        for (const QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
        children_.clear();
    }

    // Maps child number to registered id, with 0 for the header. It fills as children are asked
    // for, and is mutable because child() is const in Qt's interface.
    mutable QHash<int, QAccessible::Id> children_;
};

// Qt calls this with the object's class name and then with those of its base classes, so a
// subclass of the view is matched too. Returning null lets Qt go on looking; a returned interface
// belongs to Qt.
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(TZelmSearchTreeview::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<TZelmSearchTreeview*>(object);
    return view ? new AccessibleTree(view) : nullptr;
}

} // namespace

void InstallAccessibleSearchTree()
{
    // The initialiser of a local static runs once, so repeated calls do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

// Turns an index into its child number under the tree, or -1 when it is on no shown row. Row 0
// gives 1, past the header.
int AccessibleChildOf(const TZelmSearchTreeview* view, const QModelIndex& index)
{
    const std::int64_t row = TZelmSearchTreeviewPrivate::get(view)->rowOf(index);
    // The range is checked while the row is still 64 bits wide. The largest row let through is
    // INT_MAX - 1, which gives INT_MAX; one more would overflow the addition.
    return row < 0 || row >= INT_MAX ? -1 : static_cast<int>(row) + 1;
}

} // namespace zelm

// The widget through QAccessible, item by item against a plain QTreeView
// over a QStandardItemModel holding the same outline, expanded the same way.
#include "PlainTree.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

const QString outline = u"0:Colors;1:Red;1:Green;2:Lime;0:Fruits;1:Apple;1:Cherry;2:Sour cherry;0:Tools"_s;

/// Every accessible event sent, as "type child".
QStringList& events()
{
    // Shared by the handler and the tests. It grows until a test clears it, so each step has to
    // call clear() before the change it wants to observe.
    static QStringList seen;
    return seen;
}

// A plain function, because installUpdateHandler takes a function pointer. The event's type tells
// which subclass it is, which is what makes the static casts valid.
void recordEvent(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TableModelChanged) {
        const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        events() << u"model %1"_s.arg(change->modelChangeType());
    } else if (event->type() == QAccessible::StateChanged) {
        const auto* change = static_cast<QAccessibleStateChangeEvent*>(event);
        // changedStates() tells that the expanded state changed, not in which direction, so
        // collapsing a node is recorded with the same text.
        if (change->changedStates().expanded)
            events() << u"expanded %1"_s.arg(event->child());
    } else if (event->type() == QAccessible::SelectionAdd || event->type() == QAccessible::Focus) {
        events()
            << u"%1 %2"_s.arg(event->type() == QAccessible::Focus ? u"focus"_s : u"selected"_s).arg(event->child());
    }
}

QString stateText(QAccessible::State state)
{
    // The states are printed as 0 or 1 in one string, so a failed comparison shows all of them
    // together.
    return u"expandable=%1 expanded=%2 selected=%3 focused=%4 selectable=%5 focusable=%6"_s
        .arg(state.expandable).arg(state.expanded).arg(state.selected).arg(state.focused)
        .arg(state.selectable).arg(state.focusable);
}

/// One accessible child as text: role, name, states, parent, cell place.
QString describe(QAccessibleInterface* tree, int i)
{
    QAccessibleInterface* child = tree->child(i);
    // A missing child becomes a text of its own, so it shows up as a difference in the comparison
    // and not as a crash.
    if (!child)
        return u"none"_s;
    QString text = u"%1 '%2' %3 parent=%4 index=%5"_s
                       .arg(child->role())
                       .arg(child->text(QAccessible::Name))
                       .arg(stateText(child->state()))
                       .arg(child->parent() == tree)
                       .arg(tree->indexOfChild(child));
    // The cell part is added only if the child has this interface, so a child that lacks it
    // differs from its counterpart as well.
    if (QAccessibleTableCellInterface* cell = child->tableCellInterface())
        text += u" cell=%1,%2 selected=%3"_s.arg(cell->rowIndex()).arg(cell->columnIndex()).arg(cell->isSelected());
    return text;
}

QStringList describeAll(QWidget* widget)
{
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(widget);
    // Role and child count come first, so a wrong number of children is visible even before the
    // children are compared.
    QStringList all{u"role %1 children %2"_s.arg(tree->role()).arg(tree->childCount())};
    for (int i = 0; i < tree->childCount(); ++i)
        all << describe(tree, i);
    QAccessibleTableInterface* table = tree->tableInterface();
    all << u"table rows %1 columns %2 selected %3"_s.arg(table->rowCount())
               .arg(table->columnCount())
               .arg(table->selectedCellCount());
    // Not selectedCells(): Qt 6.4's own one for a QTreeView finds the cell by
    // the item's row under its parent, so it names a wrong item for a nested
    // selection (see selectedCellIsTheSelectedItem).
    return all;
}

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // As a screen reader would have it: the platform's accessibility
        // switched on (the offscreen platform has no bridge to do so).
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
        // Installed once for the whole run, so events from every test function end up in the one
        // list.
        QAccessible::installUpdateHandler(recordEvent);
    }

    void itemsAreThoseOfAPlainTreeView_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QString>("selected");
        QTest::newRow("collapsed") << "" << QStringList{} << "";
        QTest::newRow("one level open") << u""_s << QStringList{u"Colors"_s} << u"Red"_s;
        // Colors is not in the list although Green below it is, so an open node lies under a
        // closed one and Lime must not be counted as a row.
        QTest::newRow("open below a closed node") << u""_s << QStringList{u"Green"_s, u"Fruits"_s} << u"Apple"_s;
        QTest::newRow("everything open") << u""_s << QStringList{u"Colors"_s, u"Green"_s, u"Fruits"_s, u"Cherry"_s}
                                         << u"Lime"_s;
        QTest::newRow("filtered") << "e" << QStringList{} << "Sour cherry";
    }

    void itemsAreThoseOfAPlainTreeView()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expanded);
        QFETCH(QString, selected);
        TreeWindow f(outline, {260, 400});
        f.Show();
        // The tree is built before any node is looked up, and the plain tree is made only after
        // the expanding, since it takes its content and open nodes from this one. The selection is
        // then set in both by label.
        f.tree->BuildTree(filter);
        for (const QString& text : expanded)
            f.node(text).Expand();
        PlainTree plain(*f.tree);
        if (!selected.isEmpty()) {
            f.node(selected).Select();
            plain.view.setCurrentIndex(plain.find(selected));
        }
        QVERIFY(QTest::qWaitForWindowExposed(&plain.view));
        const QStringList ours = describeAll(f.tree);
        const QStringList theirs = describeAll(&plain.view);
        // Equal sizes are required first, which keeps at(i) in range for both lists. Comparing
        // entry by entry then reports the very child that differs.
        QCOMPARE(ours.size(), theirs.size());
        for (int i = 0; i < ours.size(); ++i)
            QCOMPARE(ours.at(i), theirs.at(i));
    }

    void selectedCellIsTheSelectedItem()
    {
        TreeWindow f(outline, {260, 400});
        f.Show();
        f.node(u"Fruits"_s).Expand();
        f.node(u"Cherry"_s).Select();
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(f.tree)->tableInterface();
        QCOMPARE(table->selectedCellCount(), 1);
        QCOMPARE(table->selectedCells().value(0)->text(QAccessible::Name), u"Cherry"_s);
        // The shown rows are Colors, Fruits, Apple, Cherry, Tools, so Cherry is row 3 here but row
        // 1 under its parent. A nested item is chosen because only there do the two ways of
        // counting differ.
        QCOMPARE(table->selectedRows(), QList<int>({int(rows(*f.tree).indexOf(u"Cherry"_s))}));
    }

    void changesAreAnnounced()
    {
        TreeWindow f(outline, {260, 400});
        f.Show();
        events().clear();
        f.node(u"Colors"_s).Expand();
        // Children are numbered one higher than rows: Colors, the first row, is child 1, and Red
        // below it is child 2 once Colors is open.
        QVERIFY2(events().contains(u"expanded 1"_s), qPrintable(events().join(u", "_s)));
        QVERIFY(QAccessible::queryAccessibleInterface(f.tree)->child(1)->state().expanded);
        events().clear();
        f.node(u"Red"_s).Select();
        QVERIFY2(events().contains(u"selected 2"_s), qPrintable(events().join(u", "_s)));
        events().clear();
        f.tree->BuildTree(u"cherry"_s);
        QVERIFY2(events().contains(u"model %1"_s.arg(QAccessibleTableModelChangeEvent::ModelReset)),
                 qPrintable(events().join(u", "_s)));
        // After the rebuild the items are the new rows.
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(f.tree);
        // The filter leaves Fruits, Cherry and Sour cherry. With child 0, which is not one of
        // these rows, that makes four, and Sour cherry is child 3.
        QCOMPARE(tree->childCount(), 4);
        QCOMPARE(tree->child(3)->text(QAccessible::Name), u"Sour cherry"_s);
        QVERIFY(tree->child(1)->state().expanded);
    }
};

QTEST_MAIN(AccessibleTest)
#include "tst_view_accessible.moc"

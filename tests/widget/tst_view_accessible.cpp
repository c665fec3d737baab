// The widget through QAccessible, item by item against a plain QTreeView
// over a QStandardItemModel holding the same outline, expanded the same way.
#include "PlainTree.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

using namespace fixture;

namespace {

const char* const outline = "0:Colors;1:Red;1:Green;2:Lime;0:Fruits;1:Apple;1:Cherry;2:Sour cherry;0:Tools";

/// Every accessible event sent, as "type child".
QStringList& events()
{
    static QStringList seen;
    return seen;
}

void recordEvent(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TableModelChanged) {
        const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        events() << QString("model %1").arg(change->modelChangeType());
    } else if (event->type() == QAccessible::StateChanged) {
        const auto* change = static_cast<QAccessibleStateChangeEvent*>(event);
        if (change->changedStates().expanded)
            events() << QString("expanded %1").arg(event->child());
    } else if (event->type() == QAccessible::SelectionAdd || event->type() == QAccessible::Focus) {
        events() << QString("%1 %2").arg(event->type() == QAccessible::Focus ? "focus" : "selected").arg(event->child());
    }
}

QString stateText(QAccessible::State state)
{
    return QString("expandable=%1 expanded=%2 selected=%3 focused=%4 selectable=%5 focusable=%6")
        .arg(state.expandable).arg(state.expanded).arg(state.selected).arg(state.focused)
        .arg(state.selectable).arg(state.focusable);
}

/// One accessible child as text: role, name, states, parent, cell place.
QString describe(QAccessibleInterface* tree, int i)
{
    QAccessibleInterface* child = tree->child(i);
    if (!child)
        return "none";
    QString text = QString("%1 '%2' %3 parent=%4 index=%5")
                       .arg(child->role())
                       .arg(child->text(QAccessible::Name))
                       .arg(stateText(child->state()))
                       .arg(child->parent() == tree)
                       .arg(tree->indexOfChild(child));
    if (QAccessibleTableCellInterface* cell = child->tableCellInterface())
        text += QString(" cell=%1,%2 selected=%3").arg(cell->rowIndex()).arg(cell->columnIndex()).arg(cell->isSelected());
    return text;
}

QStringList describeAll(QWidget* widget)
{
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(widget);
    QStringList all{QString("role %1 children %2").arg(tree->role()).arg(tree->childCount())};
    for (int i = 0; i < tree->childCount(); ++i)
        all << describe(tree, i);
    QAccessibleTableInterface* table = tree->tableInterface();
    all << QString("table rows %1 columns %2 selected %3").arg(table->rowCount()).arg(table->columnCount()).arg(table->selectedCellCount());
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
        QAccessible::installUpdateHandler(recordEvent);
    }

    void itemsAreThoseOfAPlainTreeView_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QString>("selected");
        QTest::newRow("collapsed") << "" << QStringList{} << "";
        QTest::newRow("one level open") << "" << QStringList{"Colors"} << "Red";
        QTest::newRow("open below a closed node") << "" << QStringList{"Green", "Fruits"} << "Apple";
        QTest::newRow("everything open") << "" << QStringList{"Colors", "Green", "Fruits", "Cherry"} << "Lime";
        QTest::newRow("filtered") << "e" << QStringList{} << "Sour cherry";
    }

    void itemsAreThoseOfAPlainTreeView()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expanded);
        QFETCH(QString, selected);
        TreeWindow f(outline, {260, 400});
        f.Show();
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
        QCOMPARE(ours.size(), theirs.size());
        for (int i = 0; i < ours.size(); ++i)
            QCOMPARE(ours.at(i), theirs.at(i));
    }

    void selectedCellIsTheSelectedItem()
    {
        TreeWindow f(outline, {260, 400});
        f.Show();
        f.node("Fruits").Expand();
        f.node("Cherry").Select();
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(f.tree)->tableInterface();
        QCOMPARE(table->selectedCellCount(), 1);
        QCOMPARE(table->selectedCells().value(0)->text(QAccessible::Name), "Cherry");
        QCOMPARE(table->selectedRows(), QList<int>({int(rows(*f.tree).indexOf("Cherry"))}));
    }

    void changesAreAnnounced()
    {
        TreeWindow f(outline, {260, 400});
        f.Show();
        events().clear();
        f.node("Colors").Expand();
        QVERIFY2(events().contains("expanded 1"), qPrintable(events().join(", ")));
        QVERIFY(QAccessible::queryAccessibleInterface(f.tree)->child(1)->state().expanded);
        events().clear();
        f.node("Red").Select();
        QVERIFY2(events().contains("selected 2"), qPrintable(events().join(", ")));
        events().clear();
        f.tree->BuildTree("cherry");
        QVERIFY2(events().contains(QString("model %1").arg(QAccessibleTableModelChangeEvent::ModelReset)),
                 qPrintable(events().join(", ")));
        // After the rebuild the items are the new rows.
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(f.tree);
        QCOMPARE(tree->childCount(), 4);
        QCOMPARE(tree->child(3)->text(QAccessible::Name), "Sour cherry");
        QVERIFY(tree->child(1)->state().expanded);
    }
};

QTEST_MAIN(AccessibleTest)
#include "tst_view_accessible.moc"

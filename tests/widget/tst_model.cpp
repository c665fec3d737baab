// The item model behind the tree: checked by Qt's own model tester through
// loads and rebuilds, and against what the view shows.
#include "WidgetFixture.h"

#include <QAbstractItemModelTester>

using namespace fixture;

class ModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modelStaysConsistentThroughLoadsAndRebuilds()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree.LoadFromFile(WriteOutline(dir, "a.txt", "0:Colors;1:Red;1:Green;0:Fruits;1:Cherry;2:Red cherry;0:Tools"));
        tree.BuildTree("red");
        tree.BuildTree("zzz");
        tree.BuildTree(QString());
        tree.LoadFromFile(WriteOutline(dir, "b.txt", "0:One"));
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 tree.LoadFromFile(WriteOutline(dir, "c.txt", "0:Root;1:Kid;3:Deep")));
        QCOMPARE(RenderTree(tree), "Root(Kid)");
        FindNode(tree, "Root").Expand();
        QCOMPARE(rows(tree), QStringList({"Root", "Kid"}));
    }

    void rebuildShowsFilteredTreeFullyExpanded_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("searchMode");
        QTest::newRow("no filter: collapsed") << "" << treeA << false;
        QTest::newRow("RED") << "RED" << "Colors+(Red),Fruits+(Cherry+(Red cherry)),Tools+(Shredder)" << true;
        QTest::newRow("cherry") << "cherry" << "Fruits+(Cherry+(Red cherry,Black cherry))" << true;
        QTest::newRow("parent text only") << "tool" << "" << true;
    }

    void rebuildShowsFilteredTreeFullyExpanded()
    {
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        QFETCH(bool, searchMode);
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "a.txt", outlineA));
        tree.BuildTree(filter);
        QCOMPARE(RenderTree(tree, Marks::Expanded), shown);
        QCOMPARE(tree.SearchMode(), searchMode);
    }

    void rowsAreTheShownNodesInOrder()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree.LoadFromFile(WriteOutline(dir, "a.txt", "0:A;1:B;2:C;1:D;0:E;1:F"));
        QCOMPARE(rows(tree), QStringList({"A", "E"}));
        FindNode(tree, "B").Expand(); // below a collapsed node: no row changes
        QCOMPARE(rows(tree), QStringList({"A", "E"}));
        FindNode(tree, "A").Expand(); // B keeps its own expanded state
        QCOMPARE(rows(tree), QStringList({"A", "B", "C", "D", "E"}));
        FindNode(tree, "E").Expand();
        QCOMPARE(rows(tree), QStringList({"A", "B", "C", "D", "E", "F"}));
        FindNode(tree, "A").Collapse();
        QCOMPARE(rows(tree), QStringList({"A", "E", "F"}));
        QVERIFY(FindNode(tree, "B").Expanded());
        tree.FullExpand();
        QCOMPARE(rows(tree), QStringList({"A", "B", "C", "D", "E", "F"}));
        QCOMPARE(RenderTree(tree, Marks::Expanded), "A+(B+(C),D),E+(F)");

        // The model is the tree: a parent's children are its rows, and only
        // a leaf is flagged as never having any.
        const QModelIndex b = find(tree, "B");
        QVERIFY(!tree.model()->flags(b).testFlag(Qt::ItemNeverHasChildren));
        QVERIFY(tree.model()->flags(find(tree, "C")).testFlag(Qt::ItemNeverHasChildren));
        QVERIFY(!tree.model()->flags(b).testFlag(Qt::ItemIsEditable));
        QCOMPARE(tree.model()->rowCount(b), 1);
        QCOMPARE(tree.model()->index(0, 0, b), find(tree, "C"));
        QCOMPARE(tree.model()->parent(find(tree, "C")), b);
        QCOMPARE(tree.model()->rowCount(), 2);
        QVERIFY(tree.isHeaderHidden());
        QCOMPARE(tree.model()->columnCount(), 1);
    }

    void rowsFollowPreOrderWhateverTheOrderNodesCameIn()
    {
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        OutlineItemModel& model = *TZelmSearchTreeviewPrivate::get(&tree)->model;
        model.BeginUpdate();
        const zelm::NodeId a = model.AddChild(zelm::NoNode, u"A");
        model.AddChild(zelm::NoNode, u"B");
        model.AddChild(a, u"A1"); // below a node that is no longer the last one
        model.EndUpdate();
        QVERIFY(!model.Tree().IdsInPreOrder());
        tree.FullExpand();
        QCOMPARE(rows(tree), QStringList({"A", "A1", "B"}));
        model.AddChild(zelm::NoNode, u"C"); // outside an update too
        QCOMPARE(rows(tree), QStringList({"A", "A1", "B", "C"}));
    }

    void selectingAHiddenNodeShowsIt()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "a.txt", "0:A;1:B;2:C;0:D"));
        const TTreeNode c = FindNode(tree, "C");
        QVERIFY(!rows(tree).contains("C"));
        c.Select();
        QVERIFY(c.Selected());
        QCOMPARE(rows(tree), QStringList({"A", "B", "C", "D"}));
    }

    void hiddenRowsLeaveTheViewTillTheNextRebuild()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree.LoadFromFile(WriteOutline(dir, "a.txt", "0:A;1:B;2:C;1:D;0:E"));
        tree.FullExpand();
        const QModelIndex a = find(tree, "A");
        tree.setRowHidden(0, a, true); // B, and C with it
        QVERIFY(tree.isRowHidden(0, a));
        QVERIFY(static_cast<QTreeView&>(tree).isRowHidden(0, a)); // QTreeView's record agrees
        QCOMPARE(rows(tree), QStringList({"A", "D", "E"}));
        tree.collapse(a);
        tree.expand(a);
        QCOMPARE(rows(tree), QStringList({"A", "D", "E"}));
        tree.setRowHidden(0, a, false);
        QCOMPARE(rows(tree), QStringList({"A", "B", "C", "D", "E"}));
        tree.setRowHidden(1, QModelIndex(), true);
        QCOMPARE(rows(tree), QStringList({"A", "B", "C", "D"}));
        tree.BuildTree(QString()); // a rebuild shows every row again
        QCOMPARE(rows(tree), QStringList({"A", "E"}));
        QVERIFY(!tree.isRowHidden(1, QModelIndex()));
    }

    void nodeHandlesNavigateTheShownTree()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "a.txt", "0:Top;1:Middle;2:Bottom"));
        const TTreeNode bottom = FindNode(tree, "Bottom");
        QCOMPARE(bottom.Text(), "Bottom");
        QCOMPARE(bottom.Level(), 2);
        QVERIFY(!bottom.HasChildren());
        const TTreeNode middle = bottom.Parent();
        QCOMPARE(middle.Text(), "Middle");
        QVERIFY(middle.HasChildren());
        QVERIFY(!middle.Expanded());
        middle.Expand();
        QVERIFY(middle.Expanded());
        middle.Collapse();
        QVERIFY(!middle.Expanded());
        QVERIFY(!middle.Parent().Parent().IsValid());
    }
};

QTEST_MAIN(ModelTest)
#include "tst_model.moc"

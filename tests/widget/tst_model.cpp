// The item model behind the tree: checked by Qt's own model tester through
// loads and rebuilds, and against what the view shows.
#include "WidgetFixture.h"

#include <QAbstractItemModelTester>

using namespace fixture;
using namespace Qt::StringLiterals;

// Checks the tree's item model against what the view displays. Each test creates its own widget,
// fills it from an outline file or directly through the model, and then drives it with filters,
// node handles or row calls. Results are compared as text: RenderTree gives the structure in
// nested notation, with a "+" after expanded nodes when asked, while rows lists the labels the
// view currently displays. Where a QAbstractItemModelTester is present, it is attached before the
// first load, so it also checks the model's signals during every change that follows.
class ModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modelStaysConsistentThroughLoadsAndRebuilds()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree.LoadFromFile(
            WriteOutline(dir, u"a.txt"_s, u"0:Colors;1:Red;1:Green;0:Fruits;1:Cherry;2:Red cherry;0:Tools"_s));
        // Three kinds of rebuild follow each other: a filter with matches, one that matches
        // nothing and so empties the tree, and an empty filter that brings back the whole outline.
        tree.BuildTree(u"red"_s);
        tree.BuildTree(u"zzz"_s);
        tree.BuildTree(QString());
        tree.LoadFromFile(WriteOutline(dir, u"b.txt"_s, u"0:One"_s));
        // Level 3 directly after level 1 is the error. The load throws, yet the nodes read before
        // the bad line remain, so the tree is Root(Kid) and the "One" of the previous file is
        // gone.
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 tree.LoadFromFile(WriteOutline(dir, u"c.txt"_s, u"0:Root;1:Kid;3:Deep"_s)));
        QCOMPARE(RenderTree(tree), u"Root(Kid)"_s);
        // The tree left by the failed load must still work, so a node of it is expanded and its
        // child has to appear as a row.
        FindNode(tree, u"Root"_s).Expand();
        QCOMPARE(rows(tree), QStringList({u"Root"_s, u"Kid"_s}));
    }

    void rebuildShowsFilteredTreeFullyExpanded_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("searchMode");
        QTest::newRow("no filter: collapsed") << "" << treeA << false;
        // Case is ignored, and a match brings its ancestors along. "Red cherry" therefore keeps
        // Cherry and Fruits, and Tools stays because "Shredder" contains "red"; siblings without a
        // match drop out.
        QTest::newRow("RED") << "RED" << "Colors+(Red),Fruits+(Cherry+(Red cherry)),Tools+(Shredder)" << true;
        QTest::newRow("cherry") << "cherry" << "Fruits+(Cherry+(Red cherry,Black cherry))" << true;
        // The text occurs in Tools but in none of its leaves, and a parent's own text does not
        // count. The tree is empty, yet search mode is still on.
        QTest::newRow("parent text only") << "tool" << "" << true;
    }

    void rebuildShowsFilteredTreeFullyExpanded()
    {
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        QFETCH(bool, searchMode);
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, u"a.txt"_s, outlineA));
        tree.BuildTree(filter);
        // With Marks::Expanded the comparison covers the expansion state as well as the structure,
        // so a filtered parent left collapsed fails here.
        QCOMPARE(RenderTree(tree, Marks::Expanded), shown);
        QCOMPARE(tree.SearchMode(), searchMode);
    }

    void rowsAreTheShownNodesInOrder()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree.LoadFromFile(WriteOutline(dir, u"a.txt"_s, u"0:A;1:B;2:C;1:D;0:E;1:F"_s));
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"E"_s}));
        FindNode(tree, u"B"_s).Expand(); // below a collapsed node: no row changes
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"E"_s}));
        FindNode(tree, u"A"_s).Expand(); // B keeps its own expanded state
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
        FindNode(tree, u"E"_s).Expand();
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
        // Only the rows below A go: F stays because E is still expanded.
        FindNode(tree, u"A"_s).Collapse();
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"E"_s, u"F"_s}));
        // Collapsing A hides B but must not reset B's own flag.
        QVERIFY(FindNode(tree, u"B"_s).Expanded());
        tree.FullExpand();
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
        QCOMPARE(RenderTree(tree, Marks::Expanded), u"A+(B+(C),D),E+(F)"_s);

        // The model is the tree: a parent's children are its rows, and only
        // a leaf is flagged as never having any.
        const QModelIndex b = find(tree, u"B"_s);
        QVERIFY(!tree.model()->flags(b).testFlag(Qt::ItemNeverHasChildren));
        QVERIFY(tree.model()->flags(find(tree, u"C"_s)).testFlag(Qt::ItemNeverHasChildren));
        QVERIFY(!tree.model()->flags(b).testFlag(Qt::ItemIsEditable));
        QCOMPARE(tree.model()->rowCount(b), 1);
        // Equal indexes have the same row, column, internal id and model, so this and the parent
        // check below prove that going down from B to C and back up meets the same nodes.
        QCOMPARE(tree.model()->index(0, 0, b), find(tree, u"C"_s));
        QCOMPARE(tree.model()->parent(find(tree, u"C"_s)), b);
        // Without a parent the count covers the top level, A and E, and not the six rows on
        // display.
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
        // The id is kept because A1 is added below A later. The nodes are created as A, B, A1, but
        // pre-order is A, A1, B.
        const zelm::NodeId a = model.AddChild(zelm::NoNode, u"A");
        model.AddChild(zelm::NoNode, u"B");
        model.AddChild(a, u"A1"); // below a node that is no longer the last one
        model.EndUpdate();
        // Guards the premise: if ids happened to follow pre-order, the row comparison below would
        // not exercise the unordered case.
        QVERIFY(!model.Tree().IdsInPreOrder());
        tree.FullExpand();
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"A1"_s, u"B"_s}));
        model.AddChild(zelm::NoNode, u"C"); // outside an update too
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"A1"_s, u"B"_s, u"C"_s}));
    }

    void selectingAHiddenNodeShowsIt()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, u"a.txt"_s, u"0:A;1:B;2:C;0:D"_s));
        const TTreeNode c = FindNode(tree, u"C"_s);
        QVERIFY(!rows(tree).contains(u"C"_s));
        // C lies two levels down in a fully collapsed tree, so both A and B have to open before
        // its row can exist.
        c.Select();
        QVERIFY(c.Selected());
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    }

    void hiddenRowsLeaveTheViewTillTheNextRebuild()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree.LoadFromFile(WriteOutline(dir, u"a.txt"_s, u"0:A;1:B;2:C;1:D;0:E"_s));
        tree.FullExpand();
        // A plain QModelIndex is valid only while the model's structure stays put. Hiding,
        // collapsing and expanding leave it usable, but it must not be used after the BuildTree
        // below.
        const QModelIndex a = find(tree, u"A"_s);
        tree.setRowHidden(0, a, true); // B, and C with it
        QVERIFY(tree.isRowHidden(0, a));
        // isRowHidden is not virtual in QTreeView, so the cast makes this call read the base
        // class's own state.
        QVERIFY(static_cast<QTreeView&>(tree).isRowHidden(0, a)); // QTreeView's record agrees
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"D"_s, u"E"_s}));
        // Reopening A lays out its children afresh, and the hidden row must not come back with
        // them.
        tree.collapse(a);
        tree.expand(a);
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"D"_s, u"E"_s}));
        tree.setRowHidden(0, a, false);
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
        // An invalid parent addresses the top level, where row 1 is E.
        tree.setRowHidden(1, QModelIndex(), true);
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
        tree.BuildTree(QString()); // a rebuild shows every row again
        QCOMPARE(rows(tree), QStringList({u"A"_s, u"E"_s}));
        QVERIFY(!tree.isRowHidden(1, QModelIndex()));
    }

    void nodeHandlesNavigateTheShownTree()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, u"a.txt"_s, u"0:Top;1:Middle;2:Bottom"_s));
        const TTreeNode bottom = FindNode(tree, u"Bottom"_s);
        QCOMPARE(bottom.Text(), u"Bottom"_s);
        // Levels count from 0: Top is 0, Middle 1 and Bottom 2. The handles work although nothing
        // has been expanded.
        QCOMPARE(bottom.Level(), 2);
        QVERIFY(!bottom.HasChildren());
        const TTreeNode middle = bottom.Parent();
        QCOMPARE(middle.Text(), u"Middle"_s);
        QVERIFY(middle.HasChildren());
        QVERIFY(!middle.Expanded());
        middle.Expand();
        QVERIFY(middle.Expanded());
        middle.Collapse();
        QVERIFY(!middle.Expanded());
        // Middle's parent is Top, and asking for the parent of a top-level node yields an invalid
        // handle, which ends an upward walk.
        QVERIFY(!middle.Parent().Parent().IsValid());
    }
};

QTEST_MAIN(ModelTest)
#include "tst_model.moc"

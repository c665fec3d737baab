// The item model behind the tree: checked by Qt's own model tester through
// loads and rebuilds, and against what the view shows.
#include "WidgetFixture.h"

#include <QAbstractItemModelTester>

using namespace fixture;

class ModelTest : public QObject {
    Q_OBJECT

private slots:
    void modelStaysConsistentThroughLoadsAndRebuilds()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tree.LoadFromFile(writeOutline(dir, "a.txt", "0:Colors;1:Red;1:Green;0:Fruits;1:Cherry;2:Red cherry;0:Tools"));
        tree.BuildTree("red");
        tree.BuildTree("zzz");
        tree.BuildTree(QString());
        tree.LoadFromFile(writeOutline(dir, "b.txt", "0:One"));
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 tree.LoadFromFile(writeOutline(dir, "c.txt", "0:Root;1:Kid;3:Deep")));
        QCOMPARE(render(tree), "Root(Kid)");
    }

    void rebuildShowsFilteredTreeFullyExpanded_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("searchMode");
        QTest::newRow("no filter: collapsed") << "" << "Colors(Red,Green,Blue),Fruits(Apple,Cherry(Red cherry,Black cherry)),Tools(Shredder,Saw)" << false;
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
        tree.LoadFromFile(writeOutline(dir, "a.txt",
            "0:Colors;1:Red;1:Green;1:Blue;0:Fruits;1:Apple;1:Cherry;2:Red cherry;2:Black cherry;0:Tools;1:Shredder;1:Saw"));
        tree.BuildTree(filter);
        QCOMPARE(render(tree, {}, true), shown);
        QCOMPARE(tree.SearchMode(), searchMode);
    }

    void leavesPromiseNoChildren()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(writeOutline(dir, "a.txt", "0:Parent;1:Leaf"));
        const QModelIndex parent = find(tree.model(), "Parent");
        const QModelIndex leaf = find(tree.model(), "Leaf");
        QVERIFY(!tree.model()->flags(parent).testFlag(Qt::ItemNeverHasChildren));
        QVERIFY(tree.model()->flags(leaf).testFlag(Qt::ItemNeverHasChildren));
        QVERIFY(!tree.model()->flags(leaf).testFlag(Qt::ItemIsEditable));
        QVERIFY(tree.isHeaderHidden());
        QCOMPARE(tree.model()->columnCount(), 1);
    }

    void nodeHandlesNavigateTheShownTree()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(writeOutline(dir, "a.txt", "0:Top;1:Middle;2:Bottom"));
        const TTreeNode bottom = tree.NodeAt(find(tree.model(), "Bottom"));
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

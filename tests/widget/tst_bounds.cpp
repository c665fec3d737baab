// Every public function taking a position or an index, given one out of
// range or of another model: an invalid handle or nothing, never a read
// outside the tree (the sanitizer build runs these too).
#include "PlainTree.h"

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

const QList<int> outOfRange(int count)
{
    return {-1, count, count + 1, INT_MAX, INT_MIN};
}

} // namespace

class BoundsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void positionsOutOfRangeGiveInvalidHandles_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::newRow("a tree") << outlineA;
        QTest::newRow("an empty tree") << "";
        QTest::newRow("one node") << "0:Alone";
    }

    void positionsOutOfRangeGiveInvalidHandles()
    {
        QFETCH(QString, outline);
        LoadedTree f(outline);
        const TTreeNodes items = f.tree.Items();
        for (const int position : outOfRange(f.tree.TopLevelCount())) {
            QVERIFY(!f.tree.TopLevelNode(position).IsValid());
            QVERIFY(!items.TopLevelItem(position).IsValid());
        }
        for (const int position : outOfRange(items.Count()))
            QVERIFY(!items.Item(position).IsValid());
        for (int i = 0; i < items.Count(); ++i) {
            const TTreeNode node = items.Item(i);
            QVERIFY(node.IsValid());
            for (const int position : outOfRange(node.Count()))
                QVERIFY(!node.Item(position).IsValid());
        }
        // The collection of no tree, and a node of none, hold nothing.
        QCOMPARE(TTreeNodes().Count(), 0);
        QVERIFY(!TTreeNodes().Item(0).IsValid());
        QVERIFY(!TTreeNodes().TopLevelItem(0).IsValid());
        QVERIFY(!TTreeNodes().GetFirstNode().IsValid());
        QVERIFY(!TTreeNode().Item(0).IsValid());
        QCOMPARE(f.tree.TopLevelNode(0).IsValid(), f.tree.TopLevelCount() > 0);
    }

    void anInvalidHandleDoesNothing()
    {
        LoadedTree f(outlineA);
        // Ids past the tree's nodes, as a handle from before a rebuild has.
        for (const TTreeNode& node : {TTreeNode(), TTreeNode(&f.tree, NoNode), TTreeNode(&f.tree, 5000),
                                      TTreeNode(&f.tree, NodeId(f.tree.Items().Count()))}) {
            QVERIFY(!node.IsValid());
            QVERIFY(!node.Index().isValid());
            QCOMPARE(node.Text(), QString());
            QCOMPARE(node.Level(), -1);
            QVERIFY(!node.Parent().IsValid());
            QVERIFY(!node.HasChildren());
            QCOMPARE(node.Count(), 0);
            QVERIFY(!node.Item(0).IsValid());
            QVERIFY(!node.Expanded());
            node.Expand();
            node.Collapse();
            node.Select();
            QVERIFY(!node.Selected());
        }
        QCOMPARE(RenderTree(f.tree, Marks::Expanded), treeA);
        QVERIFY(!f.tree.Selected().IsValid());
    }

    void indexesOfAnotherModelAreNoneOfItsNodes()
    {
        TreeWindow f(outlineA, {300, 300});
        f.Show();
        PlainTree plain(*f.tree);
        LoadedTree other(outlineA);
        const QString before = RenderTree(*f.tree, Marks::Expanded);
        // Another model's indexes, whose internal ids mean nothing here, and
        // an index of this model's own in a column it does not have.
        const QList<QModelIndex> foreign{plain.find(u"Black cherry"_s), plain.model.index(2, 0),
                                         find(other.tree, u"Black cherry"_s), f.tree->model()->index(0, 1),
                                         QModelIndex()};
        for (const QModelIndex& index : foreign) {
            QVERIFY(!f.tree->NodeAt(index).IsValid());
            QVERIFY(f.tree->LabelRect(index).isEmpty());
            QVERIFY(f.tree->ButtonRect(index).isEmpty());
            QCOMPARE(f.tree->LabelOffset(index), 0);
            QCOMPARE(f.tree->PaintedText(index), QString());
            QVERIFY(f.tree->visualRect(index).isEmpty());
            QVERIFY(!f.tree->isExpanded(index));
            QVERIFY(!f.tree->indexAbove(index).isValid());
            QVERIFY(!f.tree->indexBelow(index).isValid());
            f.tree->setExpanded(index, true);
            f.tree->expand(index);
            f.tree->collapse(index);
            f.tree->expandRecursively(index);
            f.tree->scrollTo(index);
        }
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), before);
    }
};

QTEST_MAIN(BoundsTest)
#include "tst_bounds.moc"

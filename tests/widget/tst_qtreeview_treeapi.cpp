// QTreeView's tree API against a plain QTreeView on the same outline:
// indexAbove()/indexBelow() walk the same rows, and the bulk calls
// (expandToDepth, expandRecursively, expandAll, collapseAll), through a
// QTreeView* too, leave every node as QTreeView's own code leaves it.
#include "PlainTree.h"

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

const QString outline = u"0:Alpha;1:Alpha One;2:Alpha Deep;3:Leaf a1x;2:Leaf a1y;1:Alpha Two leaf;"
                         "0:Beta;1:Beta Deeper;2:Beta Deeper leaf;0:Gamma leaf"_s;

enum class Call { ExpandToDepth, ExpandRecursively, ExpandAll, CollapseAll };

/// Calls one bulk function on a view, as the class it is given as.
template <typename View>
void call(View& view, Call what, int depth, const QModelIndex& index)
{
    switch (what) {
    case Call::ExpandToDepth: view.expandToDepth(depth); break;
    case Call::ExpandRecursively: view.expandRecursively(index, depth); break;
    case Call::ExpandAll: view.expandAll(); break;
    case Call::CollapseAll: view.collapseAll(); break;
    }
}

/// The rows walked with indexBelow() from the first, and with indexAbove()
/// from the last, as texts.
template <typename View>
std::pair<QStringList, QStringList> walk(const View& view, const QModelIndex& first)
{
    QStringList down;
    QModelIndex last;
    for (QModelIndex index = first; index.isValid(); index = view.indexBelow(index)) {
        down << index.data().toString();
        last = index;
    }
    QStringList up;
    for (QModelIndex index = last; index.isValid(); index = view.indexAbove(index))
        up.prepend(index.data().toString());
    return {down, up};
}

} // namespace

Q_DECLARE_METATYPE(Call)

class QTreeViewTreeApiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void indexAboveAndBelowWalkTheShownRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expanded");
        QTest::newRow("collapsed") << "" << QStringList{};
        QTest::newRow("one open") << u""_s << QStringList{u"Beta"_s};
        QTest::newRow("open below a closed node") << u""_s << QStringList{u"Alpha One"_s, u"Beta"_s};
        QTest::newRow("all open") << u""_s
                                  << QStringList{u"Alpha"_s, u"Alpha One"_s, u"Alpha Deep"_s, u"Beta"_s,
                                                 u"Beta Deeper"_s};
        QTest::newRow("filtered") << "a1" << QStringList{};
    }

    void indexAboveAndBelowWalkTheShownRows()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expanded);
        TreeWindow f(outline, {300, 300});
        f.tree->BuildTree(filter);
        for (const QString& text : expanded)
            f.node(text).Expand();
        f.Show();
        PlainTree plain(*f.tree);
        const auto [down, up] = walk(*f.tree, f.tree->model()->index(0, 0));
        const auto [plainDown, plainUp] = walk(plain.view, plain.model.index(0, 0));
        QCOMPARE(down, plainDown);
        QCOMPARE(up, plainUp);
        QCOMPARE(down, up);
        // A node no row shows, and an index of another model, have no
        // neighbours (QTreeView's indexBelow() gives a hidden node the first
        // row for its neighbour below).
        const QModelIndex hidden = f.index(u"Leaf a1x"_s);
        if (!down.contains(u"Leaf a1x"_s)) {
            QVERIFY(!f.tree->indexBelow(hidden).isValid());
            QVERIFY(!f.tree->indexAbove(hidden).isValid());
            QVERIFY(!plain.view.indexAbove(plain.find(u"Leaf a1x"_s)).isValid());
        }
        QVERIFY(!f.tree->indexBelow(plain.model.index(0, 0)).isValid());
        QVERIFY(!f.tree->indexAbove(plain.model.index(1, 0)).isValid());
        QVERIFY(!f.tree->indexBelow(QModelIndex()).isValid());
    }

    void bulkCallsLeaveTheNodesAsQTreeViewLeavesThem_data()
    {
        QTest::addColumn<Call>("what");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("asBase"); // called through a QTreeView*
        QTest::addColumn<QStringList>("expanded");
        const QStringList mixed{u"Alpha Deep"_s, u"Beta"_s, u"Beta Deeper"_s}; // one open below a closed node
        for (const bool asBase : {true, false}) {
            const char* how = asBase ? "QTreeView*" : "widget";
            for (const auto& [start, startName] : {std::pair(QStringList{}, "collapsed"), std::pair(mixed, "mixed")}) {
                // Qt 6.4's QTreeView::expandToDepth(-1) expands every node (it
                // compares the depth unsigned); the widget's collapses them all.
                for (const int depth : {-1, 0, 1, 2})
                    if (asBase || depth >= 0)
                        QTest::addRow("%s: expandToDepth(%d), %s", how, depth, startName)
                            << Call::ExpandToDepth << depth << "" << asBase << start;
                for (const int depth : {-1, 0, 1})
                    for (const char* node : {"Alpha", "Alpha One"})
                        QTest::addRow("%s: expandRecursively(%s, %d), %s", how, node, depth, startName)
                            << Call::ExpandRecursively << depth << node << asBase << start;
                QTest::addRow("%s: expandAll, %s", how, startName) << Call::ExpandAll << 0 << "" << asBase << start;
                QTest::addRow("%s: collapseAll, %s", how, startName) << Call::CollapseAll << 0 << "" << asBase << start;
            }
        }
    }

    void bulkCallsLeaveTheNodesAsQTreeViewLeavesThem()
    {
        QFETCH(Call, what);
        QFETCH(int, depth);
        QFETCH(QString, node);
        QFETCH(bool, asBase);
        QFETCH(QStringList, expanded);
        TreeWindow f(outline, {300, 300});
        for (const QString& text : expanded)
            f.node(text).Expand();
        f.Show();
        PlainTree plain(*f.tree);
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), plain.render());
        const QModelIndex index = node.isEmpty() ? QModelIndex() : f.index(node);
        call(plain.view, what, depth, node.isEmpty() ? QModelIndex() : plain.find(node));
        if (asBase)
            call(*static_cast<QTreeView*>(f.tree), what, depth, index);
        else
            call(*f.tree, what, depth, index);
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), plain.render());
        QCOMPARE(rows(*f.tree), plain.rows());
        // QTreeView's own record says the same of every parent.
        const auto* base = static_cast<const QTreeView*>(f.tree);
        for (const QString& text : OutlineLinesOf(outline)) {
            const TTreeNode each = f.node(text.trimmed());
            if (each.HasChildren())
                QVERIFY2(base->isExpanded(each.Index()) == each.Expanded(), qPrintable(each.Text()));
        }
        // The painted rows are the rows.
        f.tree->viewport()->grab();
        QCOMPARE(f.tree->indexAt(f.tree->visualRect(f.index(plain.rows().last())).center()).data().toString(),
                 plain.rows().last());
    }
};

QTEST_MAIN(QTreeViewTreeApiTest)
#include "tst_qtreeview_treeapi.moc"

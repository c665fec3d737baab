// QTreeView's tree API on the widget, called through a QTreeView*: it acts on
// and reports the nodes' own expanded state, with the signals QTreeView sends.
#include "WidgetFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Checks that a node's expanded state is the same whether it is changed or read through
// QTreeView's calls or through the tree's nodes. Each test builds a fresh ApiFixture on this
// nine-node outline, where the number before a colon is the node's depth. It then acts through the
// base pointer, a node or the widget, and compares what both sides report for the shown rows.
// Where signals matter, the fixture's spies tell which nodes were announced, so a test's counts
// run from the moment its fixture was built.
const QString outline = u"0:A;1:A1;2:A1a;2:A1b;1:A2;0:B;1:B1;2:B1a;0:C"_s;

// The spies are attached last, after the window is shown, so signals sent while it is built and
// shown are not counted.
struct ApiFixture : TreeWindow {
    ApiFixture() : TreeWindow(outline, {300, 300})
    {
        Show();
        base = tree;
        expandedSpy = std::make_unique<QSignalSpy>(base, &QTreeView::expanded);
        collapsedSpy = std::make_unique<QSignalSpy>(base, &QTreeView::collapsed);
    }

    /// The texts of the nodes a spy reported, sorted.
    static QStringList reported(const QSignalSpy& spy)
    {
        QStringList texts;
        // The spy holds plain, not persistent, model indexes, and the text is read only now. Call
        // this before anything that rebuilds the model, or the indexes may no longer be valid.
        for (const QList<QVariant>& call : spy)
            texts << call.at(0).toModelIndex().data().toString();
        // Sorting makes the order of the signals irrelevant, but repeats stay in the list, so a
        // node reported twice fails a comparison.
        texts.sort();
        return texts;
    }
    /// What QTreeView's isExpanded() says of every shown row, as "text+".
    QStringList baseSays() const
    {
        QStringList said;
        for (const QModelIndex& index : shownIndexes(*tree)) {
            said << index.data().toString() + (base->isExpanded(index) ? u"+"_s : u""_s);
        }
        return said;
    }
    /// What the nodes say of the same rows.
    QStringList nodesSay() const
    {
        QStringList said;
        for (const QModelIndex& index : shownIndexes(*tree)) {
            const TTreeNode node = tree->NodeAt(index);
            // A leaf gets no mark even if its own flag is set, because isExpanded() is expected to
            // be false for a leaf and the two lists must match.
            said << node.Text() + (node.Expanded() && node.HasChildren() ? u"+"_s : u""_s);
        }
        return said;
    }

    // The same object as tree, typed as the base class, so a call to a non-virtual function runs
    // QTreeView's own version.
    QTreeView* base = nullptr;
    std::unique_ptr<QSignalSpy> expandedSpy;
    std::unique_ptr<QSignalSpy> collapsedSpy;
};

enum class Call { Expand, SetExpanded, ExpandAll, ExpandToDepth0, ExpandToDepth1, ExpandRecursively, Star };

} // namespace

Q_DECLARE_METATYPE(Call)

class TreeApiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expandThroughTheBaseIsTheNodesState()
    {
        ApiFixture f;
        // Checks the model's consistency on every change made during the test and reports a
        // violation as a test failure.
        QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex a = f.index(u"A"_s);
        QVERIFY(!f.base->isExpanded(a));
        f.base->expand(a);
        QVERIFY(f.node(u"A"_s).Expanded());
        QVERIFY(f.base->isExpanded(a));
        QCOMPARE(rows(*f.tree), QStringList({u"A"_s, u"A1"_s, u"A2"_s, u"B"_s, u"C"_s}));
        QCOMPARE(ApiFixture::reported(*f.expandedSpy), QStringList({u"A"_s}));

        f.node(u"A"_s).Collapse(); // the node's own call: the base hears of it
        QVERIFY(!f.base->isExpanded(f.index(u"A"_s)));
        QCOMPARE(ApiFixture::reported(*f.collapsedSpy), QStringList({u"A"_s}));

        f.node(u"A"_s).Expand();
        QVERIFY(f.base->isExpanded(f.index(u"A"_s)));
        f.base->setExpanded(f.index(u"A"_s), false);
        QVERIFY(!f.node(u"A"_s).Expanded());
        QCOMPARE(rows(*f.tree), QStringList({u"A"_s, u"B"_s, u"C"_s}));
        // Totals so far: expand() and the node's Expand() make two, Collapse() and
        // setExpanded(false) the other two. Each change is signalled once, whichever side made it.
        QCOMPARE(f.expandedSpy->count(), 2);
        QCOMPARE(f.collapsedSpy->count(), 2);

        f.base->expand(f.index(u"C"_s)); // a leaf: nothing to expand, no signal
        QVERIFY(!f.base->isExpanded(f.index(u"C"_s)));
        QCOMPARE(f.expandedSpy->count(), 2);
    }

    void aRebuildsStateIsWhatTheBaseReports()
    {
        ApiFixture f;
        QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.tree->BuildTree(u"b"_s);
        // A and A1 lack a "b" but stay as the path to A1b, while A1a, A2 and C drop out. Every
        // shown node with children comes up expanded.
        QCOMPARE(f.baseSays(), QStringList({u"A+"_s, u"A1+"_s, u"A1b"_s, u"B+"_s, u"B1+"_s, u"B1a"_s}));
        QCOMPARE(f.baseSays(), f.nodesSay());
        f.base->collapse(f.index(u"A1"_s));
        QCOMPARE(f.nodesSay(), QStringList({u"A+"_s, u"A1"_s, u"B+"_s, u"B1+"_s, u"B1a"_s}));
        // An empty filter brings all nodes back collapsed, so only the three roots have rows.
        f.tree->BuildTree(QString());
        QCOMPARE(f.baseSays(), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    }

    void bulkCallsThroughTheBase_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("shown");      // "+" marks expanded nodes
        QTest::addColumn<QStringList>("expanded"); // reported, sorted
        // The rendered text also lists the children of collapsed nodes in parentheses, so the
        // state of hidden nodes is compared too.
        const QString all = u"A+(A1+(A1a,A1b),A2),B+(B1+(B1a)),C"_s;
        QTest::newRow("expand") << Call::Expand << u"A+(A1(A1a,A1b),A2),B(B1(B1a)),C"_s << QStringList{u"A"_s};
        QTest::newRow("setExpanded") << Call::SetExpanded << u"A+(A1(A1a,A1b),A2),B(B1(B1a)),C"_s
                                     << QStringList{u"A"_s};
        QTest::newRow("expandAll") << Call::ExpandAll << all << QStringList{u"A"_s, u"A1"_s, u"B"_s, u"B1"_s};
        QTest::newRow("expandRecursively") << Call::ExpandRecursively << "A+(A1+(A1a,A1b),A2),B(B1(B1a)),C"
                                           << QStringList{u"A"_s, u"A1"_s};
        QTest::newRow("star key") << Call::Star << u"A+(A1+(A1a,A1b),A2),B(B1(B1a)),C"_s
                                  << QStringList{u"A"_s, u"A1"_s};
    }

    void bulkCallsThroughTheBase()
    {
        QFETCH(Call, call);
        QFETCH(QString, shown);
        QFETCH(QStringList, expanded);
        ApiFixture f;
        QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex a = f.index(u"A"_s);
        switch (call) {
        case Call::Expand: f.base->expand(a); break;
        case Call::SetExpanded: f.base->setExpanded(a, true); break;
        case Call::ExpandAll: f.base->expandAll(); break;
        // expandRecursively() is not virtual in QTreeView, so the pointer's type decides which
        // version runs; here it is the widget's.
        case Call::ExpandRecursively: f.tree->expandRecursively(a); break;
        case Call::Star:
            f.tree->setFocus();
            // The key acts on the current row, so A must be made current first.
            f.tree->setCurrentIndex(a);
            QTest::keyClick(f.tree, Qt::Key_Asterisk);
            break;
        default: break;
        }
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), shown);
        QCOMPARE(ApiFixture::reported(*f.expandedSpy), expanded);
        QCOMPARE(f.baseSays(), f.nodesSay());
    }

    void collapseAllThroughTheBase()
    {
        ApiFixture f;
        QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.base->expandAll();
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), u"A+(A1+(A1a,A1b),A2),B+(B1+(B1a)),C"_s);
        f.base->collapseAll();
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), u"A(A1(A1a,A1b),A2),B(B1(B1a)),C"_s);
        // Each node that changed is reported at most once; a node the change
        // hides has no row to report it by, unless QTreeView's own set held
        // it, but every node still shown is reported.
        const QStringList reported = ApiFixture::reported(*f.collapsedSpy);
        // A set drops repeats, so equal sizes mean that no node was reported twice.
        QCOMPARE(QSet<QString>(reported.begin(), reported.end()).size(), reported.size());
        QVERIFY(reported.contains(u"A"_s) && reported.contains(u"B"_s));
        for (const QString& text : reported)
            QVERIFY(QStringList({u"A"_s, u"A1"_s, u"B"_s, u"B1"_s}).contains(text));
        QCOMPARE(f.baseSays(), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    }

    void expandToDepthOnTheWidget_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << "A+(A1(A1a,A1b),A2),B+(B1(B1a)),C";
        QTest::newRow("1") << 1 << "A+(A1+(A1a,A1b),A2),B+(B1+(B1a)),C";
        // No node is at depth -1 or above, so none stays expanded, not even B1.
        QTest::newRow("-1") << -1 << "A(A1(A1a,A1b),A2),B(B1(B1a)),C";
    }

    void expandToDepthOnTheWidget()
    {
        QFETCH(int, depth);
        QFETCH(QString, shown);
        ApiFixture f;
        f.node(u"B1"_s).Expand(); // hidden, expanded: deeper than 0 gets collapsed
        f.tree->expandToDepth(depth);
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), shown);
        QCOMPARE(f.baseSays(), f.nodesSay());
    }

    void theCurrentNodeSurvivesABulkChange()
    {
        ApiFixture f;
        f.tree->setCurrentIndex(f.index(u"C"_s));
        // Expanding moves C from the third row to the ninth, so the current item must follow the
        // node, not its row number.
        f.base->expandAll();
        QCOMPARE(f.tree->currentIndex().data().toString(), u"C"_s);
        QCOMPARE(f.tree->Selected().Text(), u"C"_s);
    }
};

QTEST_MAIN(TreeApiTest)
#include "tst_view_treeapi.moc"

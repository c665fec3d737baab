// The widget's model() as Qt code that walks a tree view's model sees it:
// Qt's model tester descends into every parent through loads, rebuilds,
// expansions and a level error, the model's tree is the shown tree, and a
// second view on it shows the same tree without touching this one's state.
#include "PlainTree.h"

#include <QAbstractItemModelTester>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// A model's whole tree in tree notation, walked as any Qt code would.
QString walkModel(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // An invalid parent stands for the root, so the default argument walks everything. Siblings
    // are joined by commas and children put in parentheses, as in "Tools(Shredder,Saw)", which
    // allows direct comparison with RenderTree.
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString part = index.data().toString();
        // A wrong parent is written into the text, so it fails the caller's string comparison
        // without a separate check here.
        if (model.parent(index) != parent)
            part += u"<wrong parent>"_s;
        // Asks hasChildren instead of testing for an empty result: a node that claims children but
        // has no rows then prints "()" and differs from the expected text.
        if (model.hasChildren(index))
            part += u'(' + walkModel(model, index) + u')';
        parts << part;
    }
    return parts.join(u',');
}

} // namespace

// Treats the widget's model as foreign Qt code would, using only the generic model interface or a
// second view. One test runs a chain of changes on a single widget and compares the walked model
// with the rendered tree after each. The other puts a plain QTreeView on the same model and checks
// that structure is shared while expansion state stays separate for each view.
class ModelTreeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTesterWalksTheTreeThroughEveryChange()
    {
        TreeWindow f(outlineA, {300, 300});
        f.Show();
        QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // expand, expandAll and expandToDepth are not virtual in QTreeView, so calls through this
        // pointer run the base versions even if the widget declares its own.
        auto* base = static_cast<QTreeView*>(f.tree);
        // The order matters, because each step starts from the state the previous one left: Fruits
        // can be found and expanded only after the empty filter has restored the outline. The
        // lambdas capture locals by reference and must run inside this function.
        const QList<std::pair<const char*, std::function<void()>>> steps = {
            {"a search", [&] { f.tree->BuildTree(u"red"_s); }},
            {"nothing found", [&] { f.tree->BuildTree(u"zzz"_s); }},
            {"the whole outline", [&] { f.tree->BuildTree(QString()); }},
            {"a node expanded", [&] { f.node(u"Fruits"_s).Expand(); }},
            {"expanded through QTreeView", [&] { base->expand(f.index(u"Cherry"_s)); }},
            {"collapsed by the button", [&] { f.tree->WMLButtonDown(f.tree->ButtonRect(f.index(u"Fruits"_s)).center().x(),
                                                                   f.tree->ButtonRect(f.index(u"Fruits"_s)).center().y()); }},
            {"expandAll through QTreeView", [&] { base->expandAll(); }},
            {"expandToDepth through QTreeView", [&] { base->expandToDepth(0); }},
            {"collapseAll", [&] { f.tree->collapseAll(); }},
            {"another file", [&] { f.tree->LoadFromFile(WriteOutline(f.dir, u"b.txt"_s, outlineHome)); }},
            {"a level error", [&] {
                 QVERIFY_THROWS_EXCEPTION(ETreeViewError,
                                          f.tree->LoadFromFile(WriteOutline(f.dir, u"c.txt"_s, outlineLevelError)));
             }},
            {"a search on the erroneous lines", [&] {
                 // Either outcome is accepted, an exception or a normal return; the checks after
                 // the step judge the tree that results.
                 try {
                     f.tree->BuildTree(u"o"_s);
                 } catch (const ETreeViewError&) {
                 }
             }},
            {"a good file again", [&] { f.tree->LoadFromFile(WriteOutline(f.dir, u"d.txt"_s, outlineA)); }},
            {"a search after it", [&] { f.tree->BuildTree(u"cherry"_s); }},
        };
        for (const auto& [name, step] : steps) {
            step();
            // A failed check macro inside a step returns from the lambda alone, so the loop has to
            // ask for the failure itself and then names the step.
            if (QTest::currentTestFailed())
                QFAIL(name);
            QVERIFY2(walkModel(*f.tree->model()) == RenderTree(*f.tree), name);
            // The rows found by walking the view must agree in number with the widget's internal
            // row record, which would reveal a record left stale by a step.
            QCOMPARE(rows(*f.tree).size(), int(TZelmSearchTreeviewPrivate::get(f.tree)->rows.Count()));
        }
        // The comparisons in the loop would also hold if both sides were empty, so the last search
        // is checked against a fixed result.
        QCOMPARE(walkModel(*f.tree->model()), u"Fruits(Cherry(Red cherry,Black cherry))"_s);
    }

    void aSecondViewShowsTheSameTreeAndChangesNothingHere()
    {
        TreeWindow f(outlineA, {300, 300});
        f.node(u"Colors"_s).Expand();
        f.Show();
        const QString before = RenderTree(*f.tree, Marks::Expanded);
        // Declared after the window, so it is destroyed first, while the model it borrows still
        // exists; setModel takes no ownership.
        QTreeView second;
        second.setModel(f.tree->model());
        second.resize(300, 300);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        second.expandAll();
        second.grab();
        QStringList secondRows;
        // indexBelow follows the rows as the second view lays them out, so this collects what that
        // view displays rather than what the model contains.
        for (QModelIndex index = second.model()->index(0, 0); index.isValid(); index = second.indexBelow(index))
            secondRows << index.data().toString();
        PlainTree plain(*f.tree);
        plain.view.expandAll();
        QCOMPARE(secondRows, plain.rows()); // every node, in the order of the outline
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), before);
        QCOMPARE(rows(*f.tree), QStringList({u"Colors"_s, u"Red"_s, u"Green"_s, u"Blue"_s, u"Fruits"_s, u"Tools"_s}));
        second.collapseAll();
        // Separation is tested both ways: the second view's collapseAll must leave Colors open
        // here, and expanding Tools here must leave it closed there.
        f.node(u"Tools"_s).Expand();
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), u"Colors+(Red,Green,Blue),Fruits(Apple,Cherry(Red cherry,Black cherry)),Tools+(Shredder,Saw)"_s);
        QVERIFY(!second.isExpanded(f.index(u"Tools"_s)));
        // A rebuild reaches it as one reset: it shows the new tree.
        f.tree->BuildTree(u"saw"_s);
        QCOMPARE(walkModel(*second.model()), u"Tools(Saw)"_s);
    }
};

QTEST_MAIN(ModelTreeTest)
#include "tst_model_tree.moc"

// The widget's model() as Qt code that walks a tree view's model sees it:
// Qt's model tester descends into every parent through loads, rebuilds,
// expansions and a level error, the model's tree is the shown tree, and a
// second view on it shows the same tree without touching this one's state.
#include "PlainTree.h"

#include <QAbstractItemModelTester>

using namespace fixture;

namespace {

/// A model's whole tree in tree notation, walked as any Qt code would.
QString walkModel(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString part = index.data().toString();
        if (model.parent(index) != parent)
            part += "<wrong parent>";
        if (model.hasChildren(index))
            part += u'(' + walkModel(model, index) + u')';
        parts << part;
    }
    return parts.join(u',');
}

} // namespace

class ModelTreeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTesterWalksTheTreeThroughEveryChange()
    {
        TreeWindow f(outlineA, {300, 300});
        f.Show();
        QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* base = static_cast<QTreeView*>(f.tree);
        const QList<std::pair<const char*, std::function<void()>>> steps = {
            {"a search", [&] { f.tree->BuildTree("red"); }},
            {"nothing found", [&] { f.tree->BuildTree("zzz"); }},
            {"the whole outline", [&] { f.tree->BuildTree(QString()); }},
            {"a node expanded", [&] { f.node("Fruits").Expand(); }},
            {"expanded through QTreeView", [&] { base->expand(f.index("Cherry")); }},
            {"collapsed by the button", [&] { f.tree->WMLButtonDown(f.tree->ButtonRect(f.index("Fruits")).center().x(),
                                                                   f.tree->ButtonRect(f.index("Fruits")).center().y()); }},
            {"expandAll through QTreeView", [&] { base->expandAll(); }},
            {"expandToDepth through QTreeView", [&] { base->expandToDepth(0); }},
            {"collapseAll", [&] { f.tree->collapseAll(); }},
            {"another file", [&] { f.tree->LoadFromFile(WriteOutline(f.dir, "b.txt", outlineHome)); }},
            {"a level error", [&] {
                 QVERIFY_THROWS_EXCEPTION(ETreeViewError,
                                          f.tree->LoadFromFile(WriteOutline(f.dir, "c.txt", outlineLevelError)));
             }},
            {"a search on the erroneous lines", [&] {
                 try {
                     f.tree->BuildTree("o");
                 } catch (const ETreeViewError&) {
                 }
             }},
            {"a good file again", [&] { f.tree->LoadFromFile(WriteOutline(f.dir, "d.txt", outlineA)); }},
            {"a search after it", [&] { f.tree->BuildTree("cherry"); }},
        };
        for (const auto& [name, step] : steps) {
            step();
            if (QTest::currentTestFailed())
                QFAIL(name);
            QVERIFY2(walkModel(*f.tree->model()) == RenderTree(*f.tree), name);
            QCOMPARE(rows(*f.tree).size(), int(TZelmSearchTreeviewPrivate::get(f.tree)->rows.Count()));
        }
        QCOMPARE(walkModel(*f.tree->model()), "Fruits(Cherry(Red cherry,Black cherry))");
    }

    void aSecondViewShowsTheSameTreeAndChangesNothingHere()
    {
        TreeWindow f(outlineA, {300, 300});
        f.node("Colors").Expand();
        f.Show();
        const QString before = RenderTree(*f.tree, Marks::Expanded);
        QTreeView second;
        second.setModel(f.tree->model());
        second.resize(300, 300);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        second.expandAll();
        second.grab();
        QStringList secondRows;
        for (QModelIndex index = second.model()->index(0, 0); index.isValid(); index = second.indexBelow(index))
            secondRows << index.data().toString();
        PlainTree plain(*f.tree);
        plain.view.expandAll();
        QCOMPARE(secondRows, plain.rows()); // every node, in the order of the outline
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), before);
        QCOMPARE(rows(*f.tree), QStringList({"Colors", "Red", "Green", "Blue", "Fruits", "Tools"}));
        second.collapseAll();
        f.node("Tools").Expand();
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), "Colors+(Red,Green,Blue),Fruits(Apple,Cherry(Red cherry,Black cherry)),Tools+(Shredder,Saw)");
        QVERIFY(!second.isExpanded(f.index("Tools")));
        // A rebuild reaches it as one reset: it shows the new tree.
        f.tree->BuildTree("saw");
        QCOMPARE(walkModel(*second.model()), "Tools(Saw)");
    }
};

QTEST_MAIN(ModelTreeTest)
#include "tst_model_tree.moc"

// Sorting: SortType and OnCompare order what the tree shows, before and
// after a search and back, keep the current node, the selection and the
// expanded nodes when they change, save the order shown, and keep the
// master line list in the file's order through edits under a sort.

#include "WidgetFixture.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QItemSelectionModel>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

using SortType = TZelmSearchTreeview::TSortType;

// What a row installs as OnCompare: None leaves it unset, Reversed installs reversedTexts().
enum class Handler { None, Reversed };

/// An OnCompare handler putting texts in reverse code-unit order.
TTVCompareEvent reversedTexts()
{
    // The result goes back through compare. Swapping the operands reverses the order: for "apple"
    // and "pear" it is positive, so "pear" comes first. The comparison is case-sensitive, which
    // puts lower case before upper case: fig, apple, Plum.
    return [](QObject*, const TTreeNode& a, const TTreeNode& b, int data, int& compare) {
        QCOMPARE(data, 0);
        compare = b.Text().compare(a.Text());
    };
}

/// The siblings of every node, each pair in the order QCollator gives
/// (case-insensitive, the default locale): the pairs that are not.
QStringList outOfCollatorOrder(const TZelmSearchTreeview& tree)
{
    // A default-constructed collator takes the default locale, which initTestCase has set to
    // German by then.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList wrong;
    // The lambda calls itself, so it needs a named std::function that it can capture by reference.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        const QAbstractItemModel& model = *tree.model();
        // Comparing neighbours is enough, since an ordered chain of neighbours orders the whole
        // list. With no child or one child there is no pair and the loop does not run.
        for (int row = 0; row + 1 < model.rowCount(parent); ++row) {
            const QString a = model.index(row, 0, parent).data().toString();
            const QString b = model.index(row + 1, 0, parent).data().toString();
            // Only a strictly greater left text is wrong; texts that compare equal may stand in
            // either order.
            if (collator.compare(a, b) > 0)
                wrong << a + u" > "_s + b;
        }
        for (int row = 0; row < model.rowCount(parent); ++row)
            walk(model.index(row, 0, parent));
    };
    walk({});
    return wrong;
}

} // namespace

// Most tests compare two things: the tree shown, written as "a(b,c)" with a "+" after an expanded
// node, and the master lines, written as "level:text". Sorting must change the first and leave the
// second in the file's order.
class TestSorting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void ordersBeforeAndAfterASearch_data();
    void ordersBeforeAndAfterASearch();
    void changeKeepsCurrentSelectionAndExpansion_data();
    void changeKeepsCurrentSelectionAndExpansion();
    void hiddenRowsStayWithTheirNodes();
    void savesTheOrderShown();
    void editsUnderASort_data();
    void editsUnderASort();
    void clearedSearchFindsTheCurrentNode();
};

// QtTest runs this once before the first test, so that the expected orders do not depend on the
// locale of the machine.
void TestSorting::initTestCase()
{
    // German collation: "Ä" sorts with "a", "é" with "e".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestSorting::ordersBeforeAndAfterASearch_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<SortType>("sortType");
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("searched");

    // Mixed case on purpose: by code units "Banana" would come before "apricot", while the
    // collated order puts "apricot" first.
    const QString ascii = u"0:pear;1:Plum;1:fig;1:apple;0:Banana;1:kiwi;1:Date;0:apricot"_s;
    // The filter "i" matches neither "Banana" nor "pear"; they stay as parents of the matches
    // "kiwi" and "fig".
    QTest::newRow("ASCII by text") << ascii << TZelmSearchTreeview::stText << Handler::None << u"i"_s
                                   << u"apricot,Banana(Date,kiwi),pear(apple,fig,Plum)"_s
                                   << u"apricot,Banana(kiwi),pear(fig)"_s;
    // The filter "p" also finds "Plum", so the search ignores case.
    QTest::newRow("stBoth as stText") << ascii << TZelmSearchTreeview::stBoth << Handler::None << u"p"_s
                                      << u"apricot,Banana(Date,kiwi),pear(apple,fig,Plum)"_s
                                      << u"apricot,pear(apple,Plum)"_s;
    QTest::newRow("stNone: the file's order") << ascii << TZelmSearchTreeview::stNone << Handler::None << u"p"_s
                                              << u"pear(Plum,fig,apple),Banana(kiwi,Date),apricot"_s
                                              << u"pear(Plum,apple),apricot"_s;
    // Without a handler stData has nothing to compare by, so the result equals that of stNone.
    QTest::newRow("stData without a handler: the file's order")
        << ascii << TZelmSearchTreeview::stData << Handler::None << u"p"_s
        << u"pear(Plum,fig,apple),Banana(kiwi,Date),apricot"_s << u"pear(Plum,apple),apricot"_s;
    // Reversed by code units, the top level is pear, apricot, Banana: the capital B has a lower
    // code than the small letters and so goes last.
    QTest::newRow("OnCompare reversing, stText")
        << ascii << TZelmSearchTreeview::stText << Handler::Reversed << u"i"_s
        << u"pear(fig,apple,Plum),apricot,Banana(kiwi,Date)"_s << u"pear(fig),apricot,Banana(kiwi)"_s;
    QTest::newRow("OnCompare reversing, stData")
        << ascii << TZelmSearchTreeview::stData << Handler::Reversed << u"a"_s
        << u"pear(fig,apple,Plum),apricot,Banana(kiwi,Date)"_s << u"pear(apple),apricot,Banana(Date)"_s;
    QTest::newRow("OnCompare ignored under stNone")
        << ascii << TZelmSearchTreeview::stNone << Handler::Reversed << u"p"_s
        << u"pear(Plum,fig,apple),Banana(kiwi,Date),apricot"_s << u"pear(Plum,apple),apricot"_s;
    // "apfel", "Apfel" and "Äpfel" differ only in case and accent: case is
    // ignored (equal texts keep the file's order), the accent comes after;
    // "é" is an "e" with an accent, so "école" follows "Ecke".
    QTest::newRow("non-ASCII")
        << u"0:Zebra;0:école;0:Äpfel;0:apfel;0:Apfel;0:Ecke"_s << TZelmSearchTreeview::stText << Handler::None
        << u"e"_s << u"apfel,Apfel,Äpfel,Ecke,école,Zebra"_s << u"apfel,Apfel,Äpfel,Ecke,école,Zebra"_s;
    // "x", "X" and "x" count as equal, so their children n2, n1, n3 show that they were not
    // swapped. Sorting by the children or by case would give another order.
    QTest::newRow("equal texts keep the file's order")
        << u"0:b;0:x;1:n2;0:X;1:n1;0:a;0:x;1:n3"_s << TZelmSearchTreeview::stText << Handler::None << u"n"_s
        << u"a,b,x(n2),X(n1),x(n3)"_s << u"x(n2),X(n1),x(n3)"_s;
    // The first line is a top-level node whatever its indentation; sorted
    // behind another, it stays one.
    QTest::newRow("indented first line") << u"1:zulu;1:yankee;2:xray;0:alpha"_s << TZelmSearchTreeview::stText
                                         << Handler::None << u"l"_s << u"alpha,zulu(yankee(xray))"_s
                                         << u"alpha,zulu"_s;
}

void TestSorting::ordersBeforeAndAfterASearch()
{
    QFETCH(QString, outline);
    QFETCH(SortType, sortType);
    QFETCH(Handler, handler);
    QFETCH(QString, filter);
    QFETCH(QString, whole);
    QFETCH(QString, searched);

    TreeWindow f(outline, {300, 400});
    // The tester watches the model's signals and indexes through the sort, the search and the way
    // back, and reports an inconsistency as a test failure.
    QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.tree->SetSearchBox(f.edit);
    if (handler == Handler::Reversed)
        f.tree->SetOnCompare(reversedTexts());
    // The handler is already in place, so the order checked next is the result of this one change.
    f.tree->SetSortType(sortType);
    QCOMPARE(f.tree->SortType(), sortType);
    QCOMPARE(RenderTree(*f.tree), whole);

    f.edit->setText(filter);
    QCOMPARE(RenderTree(*f.tree), searched);
    // In the rendered text an opening bracket stands for a node with children and a "+" for an
    // expanded one. Equal counts mean that the search opened each parent it shows.
    QCOMPARE(RenderTree(*f.tree, Marks::Expanded).count(u'+'), searched.count(u'('));
    f.edit->clear();
    // Clearing the box must give back the sorted whole, not the order in the file.
    QCOMPARE(RenderTree(*f.tree), whole);
    // The expression strips the children: "alpha,zulu(yankee(xray))" becomes "alpha,zulu", where
    // the final + takes both closing brackets. The rows shown are then the top level alone, so the
    // nodes are collapsed again.
    QCOMPARE(rows(*f.tree), RenderTree(*f.tree).remove(QRegularExpression(u"\\(.*?\\)+"_s)).split(u','));

    // The master lines keep the file's order.
    QCOMPARE(RenderOutline(f.tree->SourceLines()), outline);
    // A second check that does not rest on the strings in the row. It applies just where the texts
    // alone decide the order, without a handler.
    if ((sortType == TZelmSearchTreeview::stText || sortType == TZelmSearchTreeview::stBoth)
        && handler == Handler::None)
        QCOMPARE(outOfCollatorOrder(*f.tree), QStringList());
}

void TestSorting::changeKeepsCurrentSelectionAndExpansion_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("unsorted");
    QTest::addColumn<QString>("sorted");

    // The test itself expands c and y, so a has no "+" although it has a child.
    QTest::newRow("whole outline") << QString() << u"c+(zq,y+(q,pq)),b,a(nq)"_s << u"a(nq),b,c+(y+(pq,q),zq)"_s;
    // b has no match and drops out. a is expanded here without the test's doing: the search opened
    // it.
    QTest::newRow("searched") << u"q"_s << u"c+(zq,y+(q,pq)),a+(nq)"_s << u"a+(nq),c+(y+(pq,q),zq)"_s;
}

void TestSorting::changeKeepsCurrentSelectionAndExpansion()
{
    QFETCH(QString, filter);
    QFETCH(QString, unsorted);
    QFETCH(QString, sorted);

    TreeWindow f(u"0:c;1:zq;1:y;2:q;2:pq;0:b;0:a;1:nq"_s, {300, 400});
    QAbstractItemModelTester tester(f.tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.tree->SetSearchBox(f.edit);
    // Needed so that c can be selected next to q, the current node, further down.
    f.tree->SetMultiSelect(true);
    f.Show();
    f.edit->setText(filter);
    f.tree->expand(f.index(u"c"_s));
    f.tree->expand(f.index(u"y"_s));
    f.tree->setCurrentIndex(f.index(u"q"_s));
    // Going through the selection model adds c without making it current, so the current node and
    // the selection differ.
    f.tree->selectionModel()->select(f.index(u"c"_s), QItemSelectionModel::Select);
    QCOMPARE(RenderTree(*f.tree, Marks::Expanded), unsorted);
    // The order of selectedIndexes() may change when rows move, so the texts are sorted to compare
    // just which nodes are selected.
    const auto selected = [&] {
        QStringList texts;
        for (const QModelIndex& index : f.tree->selectionModel()->selectedIndexes())
            texts << index.data().toString();
        texts.sort();
        return texts;
    };
    const QStringList selectedBefore = selected();

    // First into the sorted order, then back: the second round must restore the file's order with
    // the same nodes expanded.
    for (const SortType sortType : {TZelmSearchTreeview::stText, TZelmSearchTreeview::stNone}) {
        f.tree->SetSortType(sortType);
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), sortType == TZelmSearchTreeview::stNone ? unsorted : sorted);
        QCOMPARE(f.tree->currentIndex().data().toString(), u"q"_s);
        QCOMPARE(selected(), selectedBefore);
        // Changing the sort must neither start nor end a search.
        QCOMPARE(f.tree->SearchMode(), !filter.isEmpty());
        // The rows the view paints follow the new order.
        QCOMPARE(f.tree->indexAt(f.tree->visualRect(f.tree->currentIndex()).center()), f.tree->currentIndex());
    }
}

void TestSorting::hiddenRowsStayWithTheirNodes()
{
    LoadedTree f(u"0:c;0:b;1:x;0:a"_s);
    // Walks the shown rows until the first invalid one. b stays collapsed, so x never appears in
    // the list.
    const auto shownTexts = [](const TZelmSearchTreeview& tree) {
        QStringList texts;
        for (int row = 0; shownRow(tree, row).isValid(); ++row)
            texts << shownRow(tree, row).data().toString();
        return texts;
    };
    f.tree.setRowHidden(0, {}, true); // c
    QCOMPARE(shownTexts(f.tree), QStringList({u"b"_s, u"a"_s}));
    f.tree.SetSortType(TZelmSearchTreeview::stText);
    QCOMPARE(shownTexts(f.tree), QStringList({u"a"_s, u"b"_s}));
    // Sorted, the top level is a, b, c: the hidden mark has moved with c from row 0 to row 2. Had
    // it stayed with the row number, a would be hidden instead.
    QVERIFY(f.tree.isRowHidden(2, {}));
    f.tree.SetSortType(TZelmSearchTreeview::stNone);
    QCOMPARE(shownTexts(f.tree), QStringList({u"b"_s, u"a"_s}));
}

void TestSorting::savesTheOrderShown()
{
    LoadedTree f(u"0:c;1:z;1:y;0:b;0:a;1:n"_s);
    f.tree.SetSortType(TZelmSearchTreeview::stText);
    const QString path = f.file(u"out.txt"_s);
    f.tree.SaveToFile(path);
    // The children are written in the shown order as well: z, y in the source become y, z.
    QCOMPARE(RenderFile(path), u"a(n),b,c(y,z)"_s);
    QCOMPARE(RenderOutline(f.tree.SourceLines()), u"0:c;1:z;1:y;0:b;0:a;1:n"_s);
}

void TestSorting::editsUnderASort_data()
{
    // The edit is a short sentence whose words the test takes apart by position, such as "move b
    // after d".
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("outcome");  // the tree shown, or the error
    QTest::addColumn<QString>("lines");    // the master lines after it

    // The same outline that the test loads. The refused edits use it as the expected lines, since
    // they must change nothing.
    const QString file = u"0:m;1:d;1:b;0:k;0:c;1:x"_s;
    QTest::newRow("move down refused") << u"move b after d"_s
                                       << u"EEditError: Nodes cannot be moved up or down while the tree is sorted"_s
                                       << file;
    QTest::newRow("move to first refused")
        << u"move d first"_s << u"EEditError: Nodes cannot be moved up or down while the tree is sorted"_s << file;
    // Among the lines x goes to the end of m's children, after b; in the tree it happens to be
    // last by its text too.
    QTest::newRow("move to another parent") << u"move x under m"_s << u"c,k,m+(b,d,x)"_s
                                            << u"0:m;1:d;1:b;1:x;0:k;0:c"_s;
    // The two orders part here: a is the last child among the lines but the first one shown.
    QTest::newRow("insert goes to its place") << u"add a under m"_s << u"c(x),k,m+(a,b,d)"_s
                                              << u"0:m;1:d;1:b;1:a;0:k;0:c;1:x"_s;
    // The position asked for counts in the lines, where e stands before b. In the tree its text
    // puts it after d.
    QTest::newRow("insert before a sibling") << u"insert e before b"_s << u"c(x),k,m+(b,d,e)"_s
                                             << u"0:m;1:d;1:e;1:b;0:k;0:c;1:x"_s;
    QTest::newRow("delete") << u"delete m"_s << u"c(x),k"_s << u"0:k;0:c;1:x"_s;
    // The line changes in place, between d and k, while the node moves from before d to behind it.
    QTest::newRow("rename moves to its place") << u"rename b to z"_s << u"c(x),k,m+(d,z)"_s
                                               << u"0:m;1:d;1:z;0:k;0:c;1:x"_s;
    QTest::newRow("rename of a top-level node") << u"rename k to a"_s << u"a,c(x),m+(b,d)"_s
                                                << u"0:m;1:d;1:b;0:a;0:c;1:x"_s;
}

void TestSorting::editsUnderASort()
{
    QFETCH(QString, edit);
    QFETCH(QString, outcome);
    QFETCH(QString, lines);

    LoadedTree f(u"0:m;1:d;1:b;0:k;0:c;1:x"_s);
    QAbstractItemModelTester tester(f.tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.tree.SetSortType(TZelmSearchTreeview::stText);
    FindNode(f.tree, u"m"_s).Expand();
    // k is not touched by the edits except for its own rename, so it shows whether the current
    // node survives the reordering.
    f.tree.setCurrentIndex(find(f.tree, u"k"_s));
    QCOMPARE(RenderTree(f.tree, Marks::Expanded), u"c(x),k,m+(b,d)"_s);

    const QStringList words = edit.split(u' ');
    QString result;
    try {
        // For "add" and "insert" the second word is a new text that no node has yet; node is not
        // used in those branches.
        const TTreeNode node = FindNode(f.tree, words[1]);
        // The verb is tested first because "delete m" has two words and no words[2] to read.
        if (words[0] == u"move" && words[2] == u"after")
            node.MoveTo(FindNode(f.tree, words[3]), naAdd);
        else if (words[0] == u"move" && words[2] == u"first")
            node.MoveTo(node, naAddFirst);
        else if (words[0] == u"move")
            node.MoveTo(FindNode(f.tree, words[3]), naAddChild);
        else if (words[0] == u"add")
            QCOMPARE(f.tree.Items().AddChild(FindNode(f.tree, words[3]), words[1]).Text(), words[1]);
        else if (words[0] == u"insert")
            QCOMPARE(f.tree.Items().Insert(FindNode(f.tree, words[3]), words[1]).Text(), words[1]);
        else if (words[0] == u"delete")
            node.Delete();
        else
            node.SetText(words[3]);
        // Reached when the edit did not throw; otherwise result holds the error's text.
        result = RenderTree(f.tree, Marks::Expanded);
    } catch (const EEditError& error) {
        result = u"EEditError: "_s + Q(error.Message());
        // A refused edit must leave the tree, with its expanded nodes, exactly as it was.
        QCOMPARE(RenderTree(f.tree, Marks::Expanded), u"c(x),k,m+(b,d)"_s);
    }
    QCOMPARE(result, outcome);
    QCOMPARE(RenderOutline(f.tree.SourceLines()), lines);
    // The current node stays with its line, renamed or not.
    if (edit != u"rename k to a"_s)
        QCOMPARE(f.tree.currentIndex().data().toString(), u"k"_s);
    else
        QCOMPARE(f.tree.currentIndex().data().toString(), u"a"_s);
    // A search and the way back sort the edited outline alike.
    TreeWindow fresh(lines, {200, 200});
    fresh.tree->SetSortType(TZelmSearchTreeview::stText);
    // Compared without the expansion marks, since m is open in the edited tree and closed in the
    // fresh one.
    QCOMPARE(RenderTree(f.tree), RenderTree(*fresh.tree));
    f.tree.BuildTree(u"x"_s);
    fresh.tree->BuildTree(u"x"_s);
    QCOMPARE(RenderTree(f.tree), RenderTree(*fresh.tree));
}

void TestSorting::clearedSearchFindsTheCurrentNode()
{
    // The text y occurs twice, under c and under a, so that finding the current node again by its
    // text alone could pick the wrong one.
    TreeWindow f(u"0:c;1:z;1:y;0:b;1:w;0:a;1:y"_s, {300, 400});
    f.tree->SetSearchBox(f.edit);
    f.tree->SetKeepCurrentOnClear(true);
    f.tree->SetSortType(TZelmSearchTreeview::stText);
    f.Show();
    f.edit->setText(u"y"_s);
    QCOMPARE(RenderTree(*f.tree), u"a(y),c(y)"_s);
    // In the search result y is c's single child, hence row 0. In the file it is the second child,
    // after z.
    f.tree->setCurrentIndex(f.tree->model()->index(0, 0, find(*f.tree, u"c"_s)));
    f.edit->clear();
    const QModelIndex current = f.tree->currentIndex();
    QCOMPARE(current.data().toString(), u"y"_s);
    // Sorted, a comes before c, so a search for the first y from the top would end up under a.
    QCOMPARE(current.parent().data().toString(), u"c"_s);
    // c is opened to show the current node; a and b stay collapsed.
    QCOMPARE(RenderTree(*f.tree, Marks::Expanded), u"a(y),b(w),c+(y,z)"_s);
}

// Provides main() with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestSorting)
#include "tst_sorting.moc"

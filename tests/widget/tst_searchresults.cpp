// What a search found: the counts after every rebuild, the way from match to
// match (by call and by key), the node kept current when the filter is
// cleared, the text of an empty result, and the properties' names.
#include "WidgetFixture.h"

#include "FilterMatcher.h"

#include <QMetaEnum>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>

#include <random>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// A filter folded as the rebuild folds it: A-Z only.
QString asciiFolded(QString text)
{
    // Adding 32 takes 'A' (65) to 'a' (97). A letter outside A-Z, such as 'Ü', is left as it is.
    for (QChar& unit : text)
        if (unit >= u'A' && unit <= u'Z')
            unit = QChar(unit.unicode() + 32);
    return text;
}

/// The counts a well-formed outline in notation gives under a filter,
/// worked out from its lines alone: the leaves whose text holds the filter,
/// and they with every ancestor.
QPair<int, int> referenceCounts(const QString& notation, const QString& filter)
{
    QList<int> levels;
    QStringList texts;
    for (const QString& line : notation.split(u';', Qt::SkipEmptyParts)) {
        // The first colon ends the level, so a text may hold colons itself: "2:Red cherry" gives
        // level 2 and "Red cherry".
        const qsizetype colon = line.indexOf(u':');
        levels << line.left(colon).toInt();
        texts << line.mid(colon + 1);
    }
    // With no filter nothing counts as a match but the whole outline is shown: outline A gives {0,
    // 12}.
    if (filter.isEmpty())
        return {0, int(levels.size())};
    // A set, because matches share ancestors, and a shared one must be counted once.
    QSet<int> shown;
    int matches = 0;
    for (int line = 0; line < levels.size(); ++line) {
        // A line is a leaf when it is the last one or when the next line is no deeper. A parent is
        // skipped even if its own text holds the filter.
        const bool leaf = line + 1 == levels.size() || levels[line + 1] <= levels[line];
        if (!leaf || !asciiFolded(texts[line]).contains(asciiFolded(filter)))
            continue;
        ++matches;
        shown.insert(line);
        // Walks up from the match and takes the nearest line of each lower level. For "cherry" in
        // outline A, Red cherry on level 2 adds Cherry, steps over Apple and adds Fruits; Black
        // cherry adds the same two, so the counts are {2, 4}. The walk relies on a well-formed
        // outline: without a line for each level above the match it would run past the first line.
        for (int up = line, wanted = levels[line] - 1; wanted >= 0; --up)
            if (levels[up] == wanted) {
                shown.insert(up);
                --wanted;
            }
    }
    return {matches, int(shown.size())};
}

/// A well-formed outline of mixed-case words, the same on every run.
QString generatedOutline(int lines)
{
    static const QStringList words{u"Alpha"_s, u"beta"_s,  u"GAMMA"_s, u"delta"_s, u"Abacus"_s,
                                   u"cab"_s,   u"Zebra"_s, u"apex"_s,  u"EVE"_s};
    // A fixed seed, so that a failing row can be repeated.
    std::mt19937 random(18);
    QStringList out;
    int level = 0;
    for (int line = 0; line < lines; ++line) {
        // A line goes at most one level deeper than the line before it, and never below level 5:
        // after level 2 the choice is 0 to 3. The first line is on level 0, since it has no
        // parent.
        level = line == 0 ? 0 : std::uniform_int_distribution<int>(0, std::min(level + 1, 5))(random);
        out << u"%1:%2 %3"_s.arg(level).arg(words[random() % words.size()], words[random() % words.size()]);
    }
    return out.join(u';');
}

/// A tree bound to an edit, shown, filtering by the edit's text.
struct SearchFixture : TreeWindow {
    // The edit is bound while it is empty, so a test starts from the unfiltered outline and
    // filters by changing the edit's text. The handler records nodes reported as checked, which
    // lets tests show that selecting from code reports none.
    explicit SearchFixture(const QString& outline, QSize size = {300, 300}) : TreeWindow(outline, size)
    {
        tree->SetSearchBox(edit);
        tree->SetOnLeafNodeChecked([this](QObject*, const TTreeNode& node) { checked << node.Text(); });
        Show();
    }

    // Without a current node the index is invalid and its data converts to an empty string, so
    // tests compare with "" to mean no current node.
    QString current() const { return tree->currentIndex().data().toString(); }
    QStringList selected() const
    {
        QStringList texts;
        for (const QModelIndex& index : tree->selectionModel()->selectedIndexes())
            texts << index.data().toString();
        return texts;
    }
    /// Whether an item's whole row lies inside the viewport.
    bool inView(const QModelIndex& index) const
    {
        // An item below a collapsed parent has no valid rectangle and so counts as out of view.
        // QRect's bottom() is the last row of pixels inside the rectangle, hence less than the
        // height and not less or equal.
        const QRect row = tree->visualRect(index);
        return row.isValid() && row.top() >= 0 && row.bottom() < tree->viewport()->height();
    }

    QStringList checked; ///< OnLeafNodeChecked's nodes
};

// "Redwood", a top-level leaf, after outline A: under "red" the filtered
// tree is Colors(Red),Fruits(Cherry(Red cherry)),Tools(Shredder),Redwood.
const QString outlineRed = outlineA + u";0:Redwood"_s;

} // namespace

// Tests that call BuildTree themselves use LoadedTree. Those that need the edit, keys, scrolling
// or painting use SearchFixture, whose window is shown. Spies are set up after the preparing
// steps, so that their counts cover just the step under test.
class SearchResultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // -- Counts ------------------------------------------------------------

    void countsAgainstAnIndependentCount_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("filter");

        // " " finds the two leaves of two words, Red cherry and Black cherry. "tool" occurs in the
        // parent Tools alone and gives {0, 0}, and "RED" must count the same as "red" would.
        for (const char* filter : {"", "re", "RED", "cherry", " ", "tool", "zzz"})
            QTest::addRow("A, \"%s\"", filter) << outlineA << filter;
        QTest::newRow("Home, 1") << outlineHome << "1";
        QTest::newRow("no lines") << "" << "a";
        const QString generated = generatedOutline(3000);
        // "ta g" runs across the blank between two words, as in "beta GAMMA". No pair of the words
        // can give "zq", so that row expects no match in a large outline.
        for (const char* filter : {"a", "AB", "e", "ta g", "zq"})
            QTest::addRow("generated, \"%s\"", filter) << generated << filter;
    }
    void countsAgainstAnIndependentCount()
    {
        QFETCH(QString, outline);
        QFETCH(QString, filter);
        LoadedTree loaded(outline);
        // The spy is made after the load, which sends a report too, so one signal is expected from
        // BuildTree.
        QSignalSpy results(&loaded.tree, &TZelmSearchTreeview::searchResultChanged);
        loaded.tree.BuildTree(filter);
        const QPair<int, int> wanted = referenceCounts(outline, filter);
        QCOMPARE(loaded.tree.MatchCount(), wanted.first);
        QCOMPARE(loaded.tree.ShownCount(), wanted.second);
        QCOMPARE(results.size(), 1);
        // Both counts travel in one signal, so a receiver never sees a new match count beside an
        // old shown count.
        QCOMPARE(results.at(0), QVariantList({wanted.first, wanted.second}));
    }

    void aPartTreeCountsWhatItShows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("shown");

        // Outline 0:Root;2:Deep;0:Other jumps a level: Root stays without
        // its children, a leaf of the tree that is no match of itself.
        QTest::newRow("xyz: Root alone") << "xyz" << false << 0 << 1;
        QTest::newRow("th: Root, Other") << "th" << false << 1 << 2;
        // Left without children, Root is a match when its own text holds the
        // filter, as SelectNextMatch finds it.
        QTest::newRow("oo: Root, a match of its own") << "oo" << false << 1 << 1;
        // Both texts hold an o. Deep does not, so its level jump is not reached and the rebuild
        // succeeds.
        QTest::newRow("o: Root and Other") << "o" << false << 2 << 2;
        QTest::newRow("deep: the level error, Root") << "deep" << true << 0 << 1;
        QTest::newRow("none: the level error, Root") << "" << true << 0 << 1;
    }
    void aPartTreeCountsWhatItShows()
    {
        QFETCH(QString, filter);
        QFETCH(bool, fails);
        QFETCH(int, matches);
        QFETCH(int, shown);
        // A sound outline is loaded first, so that counts left over from it would show up as wrong
        // once the bad file has replaced it.
        LoadedTree loaded(u"0:Root;1:Kid"_s);
        QVERIFY_THROWS_EXCEPTION(ETreeViewError,
                                 loaded.tree.LoadFromFile(WriteOutline(loaded.dir, u"bad.txt"_s, outlineLevelError)));
        QSignalSpy results(&loaded.tree, &TZelmSearchTreeview::searchResultChanged);
        if (fails)
            QVERIFY_THROWS_EXCEPTION(ETreeViewError, loaded.tree.BuildTree(filter));
        else
            loaded.tree.BuildTree(filter);
        // Reported after a failed rebuild as well: the counts follow the tree.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0), QVariantList({matches, shown}));
        QCOMPARE(loaded.tree.MatchCount(), matches);
        // As many nodes as SelectNextMatch goes through before it wraps.
        QSet<QString> reached;
        // Makes up to one call more than the expected matches. For 2 matches the third call wraps
        // to a node already in the set, while a third match would make the set too large. With 0
        // matches the first call returns false and ends the loop. The set holds texts, which works
        // because the nodes of this outline have different ones.
        for (int step = 0; step <= matches && loaded.tree.SelectNextMatch(); ++step)
            reached.insert(loaded.tree.currentIndex().data().toString());
        QCOMPARE(reached.size(), matches);
    }

    void loadingReportsTheWholeOutline()
    {
        LoadedTree loaded(outlineA);
        // The tree is filtered before the load, so the report must show that the load dropped the
        // filter: no matches, and the whole new outline of 7 nodes.
        loaded.tree.BuildTree(u"re"_s);
        QSignalSpy results(&loaded.tree, &TZelmSearchTreeview::searchResultChanged);
        loaded.tree.LoadFromFile(WriteOutline(loaded.dir, u"home.txt"_s, outlineHome));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0), QVariantList({0, 7}));
    }

    void everyKeystrokeReportsOnce()
    {
        SearchFixture f(outlineA);
        QSignalSpy results(f.tree, &TZelmSearchTreeview::searchResultChanged);
        QTest::keyClicks(f.edit, u"re"_s);
        QTest::keyClick(f.edit, Qt::Key_Backspace);
        QTest::keyClick(f.edit, Qt::Key_Backspace);
        QCOMPARE(results.size(), 4);
        QCOMPARE(results.at(0), QVariantList({5, 9})); // r: Red, Green, Red cherry, Black cherry, Shredder
        // Black cherry drops out, but Fruits and Cherry stay for Red cherry: both counts fall by
        // one.
        QCOMPARE(results.at(1), QVariantList({4, 8})); // re
        QCOMPARE(results.at(3), QVariantList({0, 12}));
    }

    // -- From match to match -----------------------------------------------

    void nextAndPreviousWrapAround_data()
    {
        QTest::addColumn<QString>("start"); // current node; empty: none
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reached");

        // Under "re": Colors(Red,Green),Fruits(Cherry(Red cherry)),Tools(Shredder).
        QTest::newRow("none, next") << "" << "next" << "Red";
        QTest::newRow("none, previous") << "" << "previous" << "Shredder";
        QTest::newRow("Red, next") << "Red" << "next" << "Green";
        QTest::newRow("Green, next, down a level") << "Green" << "next" << "Red cherry";
        QTest::newRow("last, next, wraps") << "Shredder" << "next" << "Red";
        QTest::newRow("first, previous, wraps") << "Red" << "previous" << "Shredder";
        // The search starts from the current node's place in tree order, whether or not that node
        // is a match. From Fruits the way down passes Cherry, a parent, and stops at Red cherry.
        QTest::newRow("a parent, next") << "Fruits" << "next" << "Red cherry";
        QTest::newRow("a parent, previous") << "Tools" << "previous" << "Red cherry";
        // Nothing lies before Colors, so the search goes on from the end of the tree.
        QTest::newRow("the first parent, previous") << "Colors" << "previous" << "Shredder";
        QTest::newRow("F3 in the tree") << "Red" << "F3" << "Green";
        QTest::newRow("Shift+F3 in the tree") << "Red" << "Shift+F3" << "Shredder";
        QTest::newRow("Enter in the box") << "" << "Enter" << "Red";
        // The keypad's Enter is a different key code from Return and is tested on its own.
        QTest::newRow("keypad Enter in the box") << "Red" << "keypad Enter" << "Green";
        QTest::newRow("Shift+Enter in the box") << "" << "Shift+Enter" << "Shredder";
    }
    void nextAndPreviousWrapAround()
    {
        QFETCH(QString, start);
        QFETCH(QString, how);
        QFETCH(QString, reached);
        SearchFixture f(outlineA);
        f.edit->setText(u"re"_s);
        if (!start.isEmpty())
            f.tree->setCurrentIndex(f.index(start));
        // For the rows without a start this also shows that filtering makes no node current by
        // itself.
        QCOMPARE(f.current(), start);
        // The spies follow setCurrentIndex, so choosing the start node is not counted.
        QSignalSpy matched(f.tree, &TZelmSearchTreeview::matchSelected);
        QSignalSpy current(f.tree->selectionModel(), &QItemSelectionModel::currentChanged);
        QSignalSpy returnPressed(f.edit, &QLineEdit::returnPressed);

        if (how == u"next"_s)
            QVERIFY(f.tree->SelectNextMatch());
        else if (how == u"previous"_s)
            QVERIFY(f.tree->SelectPreviousMatch());
        else if (how == u"F3"_s)
            QTest::keyClick(f.tree, Qt::Key_F3);
        else if (how == u"Shift+F3"_s)
            QTest::keyClick(f.tree, Qt::Key_F3, Qt::ShiftModifier);
        else if (how == u"Enter"_s)
            QTest::keyClick(f.edit, Qt::Key_Return);
        else if (how == u"keypad Enter"_s)
            QTest::keyClick(f.edit, Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == u"Shift+Enter"_s)
            QTest::keyClick(f.edit, Qt::Key_Return, Qt::ShiftModifier);

        QCOMPARE(f.current(), reached);
        QCOMPARE(f.selected(), QStringList{reached});
        // The current node changes once, straight to the match, with no stop at the nodes passed
        // on the way.
        QCOMPARE(current.size(), 1);
        QCOMPARE(matched.size(), 1);
        // The signal's first argument is the match's index. It can be compared with a fresh lookup
        // because no rebuild has happened in between.
        QCOMPARE(matched.at(0).at(0).value<QModelIndex>(), f.index(reached));
        QVERIFY(f.checked.isEmpty()); // selected from code: no OnLeafNodeChecked
        QCOMPARE(returnPressed.size(), 0); // the box's Enter went to the tree
        QCOMPARE(f.edit->text(), QStringLiteral("re"));
    }

    void aSingleMatchIsReachedAgain()
    {
        SearchFixture f(outlineA);
        f.edit->setText(u"shred"_s);
        QVERIFY(f.tree->SelectNextMatch());
        // From the one match the search wraps round to the match itself. That counts as success,
        // though the current node does not change.
        QVERIFY(f.tree->SelectNextMatch());
        QCOMPARE(f.current(), QStringLiteral("Shredder"));
        QVERIFY(f.tree->SelectPreviousMatch());
        QCOMPARE(f.current(), QStringLiteral("Shredder"));
    }

    void withoutMatchesNothingMoves_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("no filter") << "";
        QTest::newRow("nothing found") << "zzz";
        QTest::newRow("only a parent's text") << "tool";
    }
    void withoutMatchesNothingMoves()
    {
        QFETCH(QString, filter);
        SearchFixture f(outlineA);
        // Setting "" on an empty edit would emit no textChanged. Going through "x" makes the final
        // text a change for each row, the empty filter included.
        f.edit->setText(u"x"_s);
        f.edit->setText(filter);
        // The other two filters leave an empty tree with no node to make current. Without a filter
        // Colors is made current, so that a wrong move would be noticed.
        if (filter.isEmpty())
            f.tree->setCurrentIndex(f.index(u"Colors"_s));
        const QString before = f.current();
        QSignalSpy matched(f.tree, &TZelmSearchTreeview::matchSelected);
        QSignalSpy returnPressed(f.edit, &QLineEdit::returnPressed);
        QVERIFY(!f.tree->SelectNextMatch());
        QVERIFY(!f.tree->SelectPreviousMatch());
        QTest::keyClick(f.tree, Qt::Key_F3);
        QTest::keyClick(f.edit, Qt::Key_Return);
        QCOMPARE(f.current(), before);
        QCOMPARE(matched.size(), 0);
        // F3 goes to the tree and cannot add to this count. With no match to go to, the tree lets
        // Enter through and the edit emits its own signal once.
        QCOMPARE(returnPressed.size(), 1); // Enter stays the box's own
    }

    void aMatchBelowACollapsedNodeIsOpenedAndScrolledTo()
    {
        QStringList lines;
        for (int group = 0; group < 60; ++group)
            lines << u"0:Group %1"_s.arg(group) << u"1:Sub %1"_s.arg(group)
                  << u"2:Item %1 match"_s.arg(group);
        // Sixty groups of three lines are far more rows than a window 160 pixels high can show, so
        // a match at either end has to be scrolled to.
        SearchFixture f(lines.join(u';'), {240, 160});
        f.edit->setText(u"match"_s);
        // With no current node, the previous match is the last one. It lies two levels below the
        // node collapsed here and has no visible row until its ancestors are open.
        f.tree->collapse(f.index(u"Group 59"_s));
        QVERIFY(f.tree->SelectPreviousMatch());
        QCOMPARE(f.current(), QStringLiteral("Item 59 match"));
        QVERIFY(f.tree->isExpanded(f.index(u"Group 59"_s)));
        QVERIFY(f.inView(f.index(u"Item 59 match"_s)));
        QVERIFY(f.tree->SelectNextMatch()); // wraps to the top
        QCOMPARE(f.current(), QStringLiteral("Item 0 match"));
        QVERIFY(f.inView(f.index(u"Item 0 match"_s)));
    }

    // -- Back to the whole outline -----------------------------------------

    void keepCurrentOnClear_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("start"); // current in the filtered tree; empty: none
        QTest::addColumn<QString>("tree");  // the whole outline after clearing, expanded nodes marked

        const QString rest = u",Fruits(Apple,Cherry(Red cherry,Black cherry)),Tools(Shredder,Saw),Redwood"_s;
        // Redwood has no ancestors, so it is kept without expanding a node.
        QTest::newRow("depth 0") << true << u"Redwood"_s << u"Colors(Red,Green,Blue)"_s + rest;
        QTest::newRow("depth 1") << true << u"Red"_s << u"Colors+(Red,Green,Blue)"_s + rest;
        // The + marks an expanded node. Both ancestors of Red cherry are opened to show it, and
        // the rest of the outline stays collapsed.
        QTest::newRow("depth 2") << true << "Red cherry"
                                 << "Colors(Red,Green,Blue),Fruits+(Apple,Cherry+(Red cherry,Black cherry)),"
                                    "Tools(Shredder,Saw),Redwood";
        // A kept parent is shown but not opened itself: Fruits is expanded for Cherry, while
        // Cherry stays closed.
        QTest::newRow("a parent") << true << "Cherry"
                                  << "Colors(Red,Green,Blue),Fruits+(Apple,Cherry(Red cherry,Black cherry)),"
                                     "Tools(Shredder,Saw),Redwood";
        QTest::newRow("none") << true << u""_s << u"Colors(Red,Green,Blue)"_s + rest;
        QTest::newRow("off") << false << u"Red cherry"_s << u"Colors(Red,Green,Blue)"_s + rest;
    }
    void keepCurrentOnClear()
    {
        QFETCH(bool, keep);
        QFETCH(QString, start);
        QFETCH(QString, tree);
        SearchFixture f(outlineRed);
        // Keeping the node has to be switched on; by default a clear leaves no current node.
        QVERIFY(!f.tree->KeepCurrentOnClear());
        f.tree->SetKeepCurrentOnClear(keep);
        f.edit->setText(u"red"_s);
        if (!start.isEmpty())
            f.tree->setCurrentIndex(f.index(start));
        QSignalSpy results(f.tree, &TZelmSearchTreeview::searchResultChanged);
        f.edit->clear();

        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), tree);
        // The node is expected back just when keeping is on and there was one; otherwise both the
        // current node and the selection must be empty.
        const QString kept = keep ? start : QString();
        QCOMPARE(f.current(), kept);
        QCOMPARE(f.selected(), kept.isEmpty() ? QStringList() : QStringList{kept});
        // The row can be in view only if the node's ancestors are expanded, so this covers opening
        // and scrolling together.
        if (!kept.isEmpty())
            QVERIFY(f.inView(f.index(kept)));
        QVERIFY(f.checked.isEmpty());
        // Restoring the node is part of the same rebuild and sends no second report.
        QCOMPARE(results.size(), 1);
    }

    void theCurrentNodeStaysWhileTheFilterIsDeletedLetterByLetter_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("off") << false;
    }
    void theCurrentNodeStaysWhileTheFilterIsDeletedLetterByLetter()
    {
        QFETCH(bool, keep);
        SearchFixture f(outlineRed);
        f.tree->SetKeepCurrentOnClear(keep);
        QTest::keyClicks(f.edit, u"cherr"_s);
        f.tree->setCurrentIndex(f.index(u"Black cherry"_s));
        QStringList seen;
        // The five Backspaces take the filter through "cher", "che", "ch" and "c" to "". The node
        // has to survive each rebuild, since one that is lost while the filter is merely shortened
        // is no longer there to keep at the last.
        for (int letter = 0; letter < 5; ++letter) {
            QTest::keyClick(f.edit, Qt::Key_Backspace);
            seen << f.current();
        }
        const QString kept = keep ? u"Black cherry"_s : u""_s;
        QCOMPARE(seen, QStringList(5, kept));
        QCOMPARE(f.selected(), keep ? QStringList{kept} : QStringList());
    }

    void theCurrentNodeStaysWhileTheFilteredTreeHoldsIt()
    {
        SearchFixture f(outlineRed);
        f.tree->SetKeepCurrentOnClear(true);
        QTest::keyClicks(f.edit, u"ch"_s);
        f.tree->setCurrentIndex(f.index(u"Black cherry"_s));
        // Keeping also works while the filter grows: "che", "cher" and "cherr" still find Black
        // cherry. The x then leaves an empty tree, and with no node to return to, the current one
        // is gone.
        QTest::keyClicks(f.edit, u"err"_s);
        QCOMPARE(f.current(), QStringLiteral("Black cherry"));
        QTest::keyClicks(f.edit, u"x"_s);
        QCOMPARE(f.current(), QString());
    }

    void theKeptNodeIsScrolledIntoView()
    {
        QStringList lines;
        for (int group = 0; group < 300; ++group)
            lines << u"0:Group %1"_s.arg(group) << u"1:Item %1"_s.arg(group);
        SearchFixture f(lines.join(u';'), {240, 160});
        f.tree->SetKeepCurrentOnClear(true);
        f.edit->setText(u"item 2"_s);
        // In the whole outline this item comes after some 250 collapsed groups, well below the
        // first screen, so keeping it must move the scroll bar.
        f.tree->setCurrentIndex(f.index(u"Item 250"_s));
        f.edit->clear();
        QCOMPARE(f.current(), QStringLiteral("Item 250"));
        QVERIFY(f.tree->verticalScrollBar()->value() > 0);
        QVERIFY(f.inView(f.index(u"Item 250"_s)));
        QVERIFY(f.tree->isExpanded(f.index(u"Group 250"_s)));
        // Just the way to the kept node is opened; the group next to it stays collapsed.
        QVERIFY(!f.tree->isExpanded(f.index(u"Group 249"_s)));
    }

    void aLoadKeepsNothing()
    {
        SearchFixture f(outlineRed);
        f.tree->SetKeepCurrentOnClear(true);
        f.edit->setText(u"red"_s);
        f.tree->setCurrentIndex(f.index(u"Red"_s));
        // The same outline is loaded again, so a node with the same text and place exists. It is
        // still not made current: a load starts afresh even with keeping on.
        f.tree->LoadFromFile(WriteOutline(f.dir, u"b.txt"_s, outlineRed));
        QVERIFY(!f.tree->currentIndex().isValid());
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), treeA + u",Redwood"_s);
    }

    void aFailedClearStillKeepsANodeItBuilt()
    {
        // Under "kid": Root(Kid),Next. The whole outline fails at Deep, after
        // Root(Kid),Next: Kid is among the nodes built.
        LoadedTree loaded(u""_s);
        // The level jump comes last in the file, so the nodes before it are built before the error
        // is thrown.
        QVERIFY_THROWS_EXCEPTION(
            ETreeViewError,
            loaded.tree.LoadFromFile(WriteOutline(loaded.dir, u"bad.txt"_s, u"0:Root;1:Kid;0:Next;2:Deep"_s)));
        loaded.tree.SetKeepCurrentOnClear(true);
        // Deep does not hold "kid", so this rebuild skips it and succeeds.
        loaded.tree.BuildTree(u"kid"_s);
        loaded.tree.setCurrentIndex(find(loaded.tree, u"Kid"_s));
        QVERIFY_THROWS_EXCEPTION(ETreeViewError, loaded.tree.BuildTree(u""_s));
        // The exception reaches the caller, yet the kept node has been restored and its parent
        // opened: the restoring must not be skipped when the build throws.
        QCOMPARE(loaded.tree.currentIndex(), find(loaded.tree, u"Kid"_s));
        QCOMPARE(RenderTree(loaded.tree, Marks::Expanded), QStringLiteral("Root+(Kid),Next"));
    }

    // -- An empty result ---------------------------------------------------

    void theEmptyTextShowsInAnEmptyFilteredTreeOnly_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("painted");

        QTest::newRow("nothing found") << outlineA << "No matches" << "zzz" << true;
        QTest::newRow("no text set") << outlineA << "" << "zzz" << false;
        // The outline's one leaf is a match, so the tree is not empty.
        QTest::newRow("something found") << "0:Zzz" << "No matches" << "zzz" << false;
        // The tree is empty here because the outline is, not because of a filter, so the text
        // stays hidden.
        QTest::newRow("an empty file, unfiltered") << "" << "No matches" << "" << false;
    }
    void theEmptyTextShowsInAnEmptyFilteredTreeOnly()
    {
        QFETCH(QString, outline);
        QFETCH(QString, emptyText);
        QFETCH(QString, filter);
        QFETCH(bool, painted);
        SearchFixture f(outline);
        QVERIFY(f.tree->EmptyText().isEmpty());
        f.tree->SetEmptyText(emptyText);
        // A change to "x" first, so that an empty filter also reaches the tree as a change.
        f.edit->setText(u"x"_s);
        f.edit->setText(filter);

        // What the text adds to the picture: only pixels in the middle of
        // the viewport, and there only in an empty filtered tree.
        const QImage with = f.tree->viewport()->grab().toImage();
        f.tree->SetEmptyText(QString());
        const QImage without = f.tree->viewport()->grab().toImage();
        // A band two rows high around the middle: with a height of 300 and rows of 20 it covers y
        // 130 to 169.
        const QRect middle(0, with.height() / 2 - f.tree->RowHeight(), with.width(), 2 * f.tree->RowHeight());
        int inMiddle = 0;
        int elsewhere = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ++(middle.contains(x, y) ? inMiddle : elsewhere);
        // More than 20 differing pixels count as painted text. Outside the band not one may
        // differ.
        QCOMPARE(inMiddle > 20, painted);
        QCOMPARE(elsewhere, 0);
    }

    // -- The properties ----------------------------------------------------

    void thePropertiesByName()
    {
        TZelmSearchTreeview tree;
        QCOMPARE(tree.property("HighlightMatches"), QVariant(false));
        QCOMPARE(tree.property("KeepCurrentOnClear"), QVariant(false));
        QCOMPARE(tree.property("EmptyText"), QVariant(QString()));
        QCOMPARE(tree.CaseMode(), TZelmSearchTreeview::AsciiFold);

        const QMetaEnum modes = QMetaEnum::fromType<TZelmSearchTreeview::TCaseMode>();
        // Both the number of modes and their order are checked, so adding, renaming or reordering
        // a mode fails here.
        QCOMPARE(modes.keyCount(), 3);
        QCOMPARE(QString::fromLatin1(modes.key(0)), QStringLiteral("AsciiFold"));
        QCOMPARE(QString::fromLatin1(modes.key(1)), QStringLiteral("UnicodeFold"));
        QCOMPARE(QString::fromLatin1(modes.key(2)), QStringLiteral("MatchCase"));
        // Forms set the mode by its name.
        QVERIFY(tree.setProperty("CaseMode", u"UnicodeFold"_s));
        QCOMPARE(tree.CaseMode(), TZelmSearchTreeview::UnicodeFold);
        QVERIFY(tree.setProperty("CaseMode", u"MatchCase"_s));
        QCOMPARE(tree.property("CaseMode").value<TZelmSearchTreeview::TCaseMode>(), TZelmSearchTreeview::MatchCase);
        QVERIFY(tree.setProperty("HighlightMatches", true));
        QVERIFY(tree.HighlightMatches());
        QVERIFY(tree.setProperty("EmptyText", u"Nothing"_s));
        QCOMPARE(tree.EmptyText(), QStringLiteral("Nothing"));
        QVERIFY(tree.setProperty("KeepCurrentOnClear", true));
        QVERIFY(tree.KeepCurrentOnClear());
    }

    // -- The occurrences under each case mode ------------------------------

    void occurrencesAgainstAReference()
    {
        // German, Russian and Greek words in mixed case; each filter a
        // recased piece of a word. The reference marks every unit of every
        // occurrence, comparing units folded by Qt's simple case folding.
        static const QStringList words{u"Übersicht"_s, u"straße"_s, u"STRASSE"_s, u"Ärger"_s, u"öl"_s,   u"Москва"_s,
                                       u"ПРИВЕТ"_s,    u"ёлка"_s,   u"Ёж"_s,      u"Σοφία"_s, u"ΌΡΟΣ"_s, u"école"_s};
        // The fixed seed makes the 300 rounds repeatable.
        std::mt19937 random(6);
        auto recase = [&](QString text) {
            // Each unit is recased on its own and stays one unit, so the text keeps its length:
            // 'ß' does not become "SS".
            for (QChar& unit : text)
                unit = random() % 2 ? unit.toUpper() : unit.toLower();
            return text;
        };
        for (int round = 0; round < 300; ++round) {
            QString label;
            for (int word = 0; word < 4; ++word)
                label += recase(words[random() % words.size()]) + u' ';
            const QString source = words[random() % words.size()];
            const qsizetype from = random() % source.size();
            // A piece of 1 unit up to the rest of the word: from position 1 of "école", which has
            // 5 units, 1 to 4 units. It is never empty. The word need not be in the label, so
            // rounds without an occurrence come up too.
            const QString filter = recase(source.mid(from, 1 + random() % (source.size() - from)));
            // From 1 to the label's length, so that the limit can also cut through an occurrence.
            const qsizetype limit = 1 + random() % label.size();
            for (const auto mode : {TZelmSearchTreeview::AsciiFold, TZelmSearchTreeview::UnicodeFold,
                                    TZelmSearchTreeview::MatchCase}) {
                // Maps one unit to one unit, so positions in the folded and the original text
                // agree. It also means that "ss" does not match "ß" in any of the modes.
                auto fold = [mode](QChar unit) {
                    if (mode == TZelmSearchTreeview::UnicodeFold)
                        return QChar(QChar::toCaseFolded(unit.unicode()));
                    if (mode == TZelmSearchTreeview::AsciiFold && unit >= u'A' && unit <= u'Z')
                        return unit.toLower();
                    return unit;
                };
                QList<bool> marked(label.size(), false);
                bool contains = false;
                // Moves on by one unit, not by the filter's length, so overlapping occurrences are
                // found: "aa" in "aaa" occurs at 0 and at 1, and units 0 to 2 are marked.
                for (qsizetype at = 0; at + filter.size() <= label.size(); ++at) {
                    bool here = true;
                    for (qsizetype i = 0; i < filter.size() && here; ++i)
                        here = fold(label[at + i]) == fold(filter[i]);
                    // Whether the label holds the filter does not depend on the limit, so an
                    // occurrence past it still counts here.
                    contains = contains || here;
                    // Marks stop at the limit, even inside an occurrence: 3 units found at 4 with
                    // limit 6 mark units 4 and 5.
                    for (qsizetype i = 0; here && at < limit && i < filter.size() && at + i < limit; ++i)
                        marked[at + i] = true;
                }
                QList<TextRun> wanted;
                // Joins neighbouring marks into runs whose End is one past the last unit: marks at
                // 1, 2, 3 and 6 give {1, 4} and {6, 7}. Occurrences that touch or overlap thus
                // form a single run, and the matcher has to return them joined as well.
                for (qsizetype i = 0; i < label.size(); ++i)
                    if (marked[i] && (wanted.isEmpty() || wanted.back().End != i))
                        wanted.append({i, i + 1});
                    else if (marked[i])
                        wanted.back().End = i + 1;
                // The matcher is given the filter unfolded, so folding it for the mode is the
                // matcher's own work.
                const FilterMatcher matcher(filter, mode);
                // Names the filter, label, limit and mode, since a bare failure would not tell
                // which of the 900 combinations it was.
                const QString what = u"%1 in %2 up to %3, mode %4"_s.arg(filter, label).arg(limit).arg(mode);
                QVERIFY2(matcher.Occurrences(label, limit) == wanted, qPrintable(what));
                QVERIFY2(matcher.Contains(label) == contains, qPrintable(what));
            }
        }
    }
};

QTEST_MAIN(SearchResultsTest)
#include "tst_searchresults.moc"

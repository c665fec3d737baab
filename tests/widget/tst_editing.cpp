// Editing the tree: random renames and structure edits through the public
// API against a plain outline, saved and read back, searched; the label
// editor through real keys and mouse events; what a level error and search
// mode refuse.

#include "WidgetFixture.h"

#include <QAbstractItemModelTester>

#include <random>

using namespace fixture;
using namespace std::literals;
using namespace Qt::StringLiterals;

namespace {

/// The outline the edits should give, in pre-order: one (level, text) a node.
struct Reference {
    std::vector<std::pair<int, QString>> nodes;

    // Gives the index just past i's subtree. In pre-order the descendants of i are the deeper
    // entries that follow it directly, so the scan stops at the first one no deeper than i. With
    // levels 0,1,1,0, end(0) is 3 and end(3) is 4, the size.
    int end(int i) const
    {
        int next = i + 1;
        while (next < size() && nodes[next].first > nodes[i].first)
            ++next;
        return next;
    }
    // Walks back to the nearest earlier entry with a smaller level, which in pre-order is the
    // parent. With levels 0,1,2,0, parent(2) is 1, while parent(3) finds nothing smaller and gives
    // -1, the value the other methods take as the top level.
    int parent(int i) const
    {
        for (int j = i - 1; j >= 0; --j)
            if (nodes[j].first < nodes[i].first)
                return j;
        return -1;
    }
    int size() const { return static_cast<int>(nodes.size()); }
    /// Where a child of p goes, first or last (p = -1: top level).
    int childAt(int p, bool first) const { return p < 0 ? (first ? 0 : size()) : first ? p + 1 : end(p); }
    // Looks only at p, so it must be asked before p itself is shifted or erased.
    int levelUnder(int p) const { return p < 0 ? 0 : nodes[p].first + 1; }
    // Checks nothing: the caller supplies a position and level that fit together. A position equal
    // to size() appends.
    void insert(int at, int level, const QString& text) { nodes.insert(nodes.begin() + at, {level, text}); }
    // Uses the same "level:text" form as PreOrderOf(), so the two lists can be compared directly.
    QStringList lines() const
    {
        QStringList out;
        for (const auto& [level, text] : nodes)
            out << QString::number(level) + u':' + text;
        return out;
    }
};

/// Every node of the tree in pre-order as "level:text".
QStringList PreOrderOf(const TZelmSearchTreeview& tree)
{
    QStringList out;
    // Items() counts nodes of every depth, and position i is the i-th in pre-order. Equal order
    // and equal levels therefore also mean equal parents.
    for (int i = 0; i < tree.Items().Count(); ++i) {
        const TTreeNode node = tree.Items().Item(i);
        out << QString::number(node.Level()) + u':' + node.Text();
    }
    return out;
}

/// A random text: letters, and now and then what the text rule changes or
/// keeps (line breaks, NULs, leading blanks, surrogates).
QString RandomText(std::mt19937& random)
{
    // The s suffix keeps the whole literal; built from a bare pointer, the string would end at the
    // embedded NUL. Units are drawn one at a time, so surrogates turn up alone as well as in
    // pairs.
    static const std::u16string units = u"abxRed \t\r\n\0\xD83D\xDE00\xDC00"s;
    std::u16string text;
    // Zero to five units, so the result can be empty.
    const unsigned length = random() % 6;
    for (unsigned k = 0; k < length; ++k)
        text += units[random() % units.size()];
    return Q(text);
}

// Gives null while no line edit lives under the viewport, which is how the tests see that the
// editor is gone.
QLineEdit* LabelEditorOf(const TZelmSearchTreeview& tree)
{
    return tree.viewport()->findChild<QLineEdit*>();
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake, which then runs once per row. Each test builds its own tree, so none relies on the
// edits of another.
class EditingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomEditsMatchTheReference_data();
    void randomEditsMatchTheReference();
    void structureEditsRaiseRowSignals();
    void moveModes_data();
    void moveModes();
    void searchModeAllowsRenamesOnly();
    void levelErrorRefusesEveryEdit();
    void editorCommitsAndCancels_data();
    void editorCommitsAndCancels();
    void editingEventsRefuseAndChange();
    void nothingButF2Edits();
    void readOnlyEditsNothing();
    void buildsATreeFromNothing();
};

// Fixed seeds make a failure repeatable: the output of std::mt19937 is defined by the standard,
// and the test reduces it with % rather than through a distribution, whose results may differ
// between libraries.
void EditingTest::randomEditsMatchTheReference_data()
{
    QTest::addColumn<unsigned>("seed");
    for (const unsigned seed : {1u, 2u, 3u, 4u})
        QTest::addRow("seed %u", seed) << seed;
}

// Random renames, adds, deletes and moves through the node handles, each
// checked against the reference, with Qt's model tester watching the
// signals and the current node followed; then the tree saved and read back,
// and searched as the saved file is.
void EditingTest::randomEditsMatchTheReference()
{
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    LoadedTree f(u"0:Colors;1:Red;1:Green;0:Fruits;1:Cherry;2:Red cherry;0:Tools"_s);
    TZelmSearchTreeview& tree = f.tree;
    // Checks the model's consistency on each signal and reports a failure through QtTest, so a
    // wrong begin or end of a row change fails the test even if the final tree looks right.
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    Reference reference;
    // The reference starts from what the tree shows. Only the first colon separates level and
    // text, so section(':', 1) keeps later colons in the text.
    for (const QString& line : PreOrderOf(tree))
        reference.nodes.push_back({line.section(u':', 0, 0).toInt(), line.section(u':', 1)});
    // Goes in front of every new text. RandomText() yields no digits, so the number stays distinct
    // even where the random part is empty, and a node can be found again by its text alone.
    int serial = 0;

    for (int step = 0; step < 120; ++step) {
        const int count = reference.size();
        // An empty reference gives -1, for which Item() returns an invalid handle. Only adding
        // makes sense then, and the switch below forces that case.
        const int pick = count == 0 ? -1 : static_cast<int>(random() % count);
        const TTreeNode node = tree.Items().Item(pick);
        // Unique texts, so that the current node can be recognised.
        const QString raw = QString::number(serial++) + RandomText(random);
        // The reference holds the text after EditedText(), since that is what the node is expected
        // to store, not the raw input.
        const QString text = Q(EditedText(U(raw)));
        QString current = tree.currentIndex().data().toString();
        bool currentGone = false; // the view then makes a neighbour current
        QString what;
        // Two of the five values fall to default, so moves come up twice as often as a rename, an
        // add or a delete.
        switch (count == 0 ? 1 : random() % 5) {
        case 0:
            node.SetText(raw);
            // Must run before the reference entry is overwritten, because the old text tells
            // whether the renamed node is the current one.
            if (reference.nodes[pick].second == current)
                current = text;
            reference.nodes[pick].second = text;
            what = u"rename"_s;
            break;
        case 1: {
            const int how = static_cast<int>(random() % 5);
            // Add, AddFirst and Insert create a sibling of the picked node, so position and level
            // follow from its parent; AddChild and AddChildFirst use the picked node itself.
            const int parent = pick < 0 ? -1 : reference.parent(pick);
            const TTreeNode made = how == 0   ? tree.Items().AddChild(node, raw)
                : how == 1                    ? tree.Items().AddChildFirst(node, raw)
                : how == 2                    ? tree.Items().Add(node, raw)
                : how == 3                    ? tree.Items().AddFirst(node, raw)
                                              : tree.Items().Insert(node, raw);
            // Add puts the node last among the siblings, not right behind the picked one. In the
            // starting outline with Red picked (index 1, parent 0), Add gives end(0) = 3, AddFirst
            // and Insert give 1, and AddChild gives end(1) = 2 at level 2. With nothing picked,
            // Insert appends.
            const int at = how == 0 ? reference.childAt(pick, false)
                : how == 1          ? reference.childAt(pick, true)
                : how == 2          ? reference.childAt(parent, false)
                : how == 3          ? reference.childAt(parent, true)
                : pick < 0          ? count
                                    : pick;
            const int level = how <= 1 ? reference.levelUnder(pick) : reference.levelUnder(parent);
            reference.insert(at, level, text);
            QCOMPARE(made.Text(), text);
            QCOMPARE(made.Level(), level);
            what = QStringLiteral("add %1").arg(how);
            break;
        }
        case 2:
            node.Delete();
            // The constant condition only gives end a scope of its own: the default label below
            // could not jump past its initialisation otherwise.
            if (const int end = reference.end(pick); true) {
                // Deleting takes the whole subtree, so the current node may be lost with an
                // ancestor. This has to be looked up before the entries are erased.
                for (int i = pick; i < end; ++i)
                    currentGone = currentGone || reference.nodes[i].second == current;
                reference.nodes.erase(reference.nodes.begin() + pick, reference.nodes.begin() + end);
            }
            what = u"delete"_s;
            break;
        default: {
            const int target = static_cast<int>(random() % (count + 1)) - 1; // -1: none
            const auto mode = static_cast<TNodeAttachMode>(random() % 5);
            const int end = reference.end(pick);
            // The parent the moved node would get: the target itself in the two child modes, the
            // target's parent in the others, and -1 for the top level.
            const int parent = mode == naAddChild || mode == naAddChildFirst ? target
                : target < 0                                                 ? -1
                                                                             : reference.parent(target);
            // A node cannot go below itself, so a new parent inside its own block [pick, end) must
            // throw. The break leaves the reference alone, and the comparison after the switch
            // then shows that the refused move changed nothing.
            if (parent >= pick && parent < end) {
                QVERIFY_THROWS_EXCEPTION(EEditError, node.MoveTo(tree.Items().Item(target), mode));
                break;
            }
            const TTreeNode moved = node.MoveTo(tree.Items().Item(target), mode);
            // The expected result is built in a copy: cut the block out, translate the positions,
            // then put the block back with its levels shifted.
            Reference rest = reference;
            const std::vector<std::pair<int, QString>> block(rest.nodes.begin() + pick, rest.nodes.begin() + end);
            rest.nodes.erase(rest.nodes.begin() + pick, rest.nodes.begin() + end);
            // Translates an index of the full list into one of the list without the block. With
            // pick 1 and end 3, index 5 becomes 3. The node's own index stays, for an insert
            // before itself. Indexes deeper in the block never get here: their parent lies in the
            // block, so the move was refused above.
            const auto after = [&](int i) { return i < pick ? i : i == pick ? pick : i - (end - pick); };
            const int p = parent < 0 ? -1 : after(parent);
            // Computed on the shortened list, as the node is placed among the entries that remain.
            // An insert without a target goes to the end.
            const int at = mode == naInsert ? (target < 0 ? rest.size() : after(target))
                                            : rest.childAt(p, mode == naAddFirst || mode == naAddChildFirst);
            // One shift for the whole block keeps its inner shape: levels 1,2 moved to the top
            // level change by -1 and become 0,1.
            const int change = rest.levelUnder(p) - block.front().first;
            for (int i = 0; i < static_cast<int>(block.size()); ++i)
                rest.insert(at + i, block[i].first + change, block[i].second);
            reference = rest;
            QCOMPARE(moved.Text(), block.front().second);
            what = QStringLiteral("move mode %1").arg(mode);
            break;
        }
        }
        // Runs after every step, refused moves included, so a failure points at the very edit that
        // caused it.
        QCOMPARE(PreOrderOf(tree), reference.lines());
        if (!currentGone)
            QVERIFY2(tree.currentIndex().data().toString() == current, qPrintable(what));
        // Eight times in a run: at step 7, 22 and so on up to 112.
        if (step % 15 == 7) {
            // In search mode: a shown node renamed edits its line in the
            // whole outline; the structure stays as it is.
            tree.BuildTree(u"e"_s);
            if (tree.Items().Count() > 0) {
                const TTreeNode shown = tree.Items().Item(static_cast<int>(random() % tree.Items().Count()));
                // These throw before anything changes; the comparison after the filter is lifted
                // would show a lost or added node.
                QVERIFY_THROWS_EXCEPTION(EEditError, shown.Delete());
                QVERIFY_THROWS_EXCEPTION(EEditError, tree.Items().Add(shown, u"x"_s));
                const QString renamed = QString::number(serial++) + RandomText(random);
                // Positions in the filtered tree differ from those in the outline, so the entry is
                // found by its unique text. This must happen before SetText(), while the node
                // still carries the old one.
                for (auto& [level, text] : reference.nodes)
                    if (text == shown.Text())
                        text = Q(EditedText(U(renamed)));
                shown.SetText(renamed);
            }
            // Back to the whole outline, as the next step may add, delete or move, which is
            // refused while a filter is on.
            tree.BuildTree(QString());
            QCOMPARE(PreOrderOf(tree), reference.lines());
        }
        // Now and then another node becomes current, so that later edits also hit the current
        // node, its ancestors and its neighbours.
        if (random() % 4 == 0 && reference.size() > 0)
            tree.Items().Item(static_cast<int>(random() % reference.size())).Select();
    }

    // What the edited tree saves reads back as the same tree, and searches
    // alike.
    const QString saved = f.file(u"saved.txt"_s);
    tree.SaveToFile(saved);
    TZelmSearchTreeview fresh;
    fresh.LoadFromFile(saved);
    QCOMPARE(PreOrderOf(fresh), reference.lines());
    // The two trees are compared with each other, one holding lines changed by edits, the other
    // lines read from the file. The filters include a blank, a digit from the serial numbers and a
    // character made of a surrogate pair.
    for (const QString& filter : {u"a"_s, u"red"_s, u"x"_s, u" "_s, u"1"_s, u"\U0001F600"_s}) {
        tree.BuildTree(filter);
        fresh.BuildTree(filter);
        QCOMPARE(RenderTree(tree), RenderTree(fresh));
    }
}

// Row signals name the parent and row; the selection and the current node
// follow the node they were on, the view's rows the new tree.
void EditingTest::structureEditsRaiseRowSignals()
{
    LoadedTree f(u"0:A;1:A1;1:A2;0:B;1:B1"_s);
    TZelmSearchTreeview& tree = f.tree;
    QStringList said;
    // A top-level parent is an invalid index whose text is empty, hence the double space in the
    // expected "inserted  0..0".
    QObject::connect(tree.model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex& p, int first, int last) {
        said << QStringLiteral("inserted %1 %2..%3").arg(p.data().toString()).arg(first).arg(last);
    });
    QObject::connect(tree.model(), &QAbstractItemModel::rowsRemoved, [&](const QModelIndex& p, int first, int last) {
        said << QStringLiteral("removed %1 %2..%3").arg(p.data().toString()).arg(first).arg(last);
    });
    // Qt counts the destination row before the move. A1 goes from row 0 to the end of A(A1,A3), so
    // the row is 2, although A1 ends up in row 1.
    QObject::connect(tree.model(), &QAbstractItemModel::rowsMoved,
                     [&](const QModelIndex& from, int first, int, const QModelIndex& to, int row) {
                         said << QStringLiteral("moved %1 %2 to %3 %4").arg(from.data().toString()).arg(first)
                                     .arg(to.data().toString()).arg(row);
                     });
    // Selected before the edits and touched by none of them, so selection and current node must
    // still be B1 at the end, even though inserting Top shifts the rows above it.
    FindNode(tree, u"B1"_s).Select();
    tree.Items().AddChild(FindNode(tree, u"A"_s), u"A3"_s);
    tree.Items().Insert(FindNode(tree, u"A"_s), u"Top"_s);
    FindNode(tree, u"A2"_s).Delete();
    FindNode(tree, u"A1"_s).MoveTo(FindNode(tree, u"A3"_s), naAdd);
    QCOMPARE(said,
             QStringList({u"inserted A 2..2"_s, u"inserted  0..0"_s, u"removed A 1..1"_s, u"moved A 0 to A 2"_s}));
    QCOMPARE(RenderTree(tree), u"Top,A(A3,A1),B(B1)"_s);
    QCOMPARE(tree.Selected().Text(), u"B1"_s);
    QCOMPARE(tree.currentIndex().data().toString(), u"B1"_s);
    // B is open since B1 was selected; A was never expanded, so A3 and A1 have no rows.
    QCOMPARE(rows(tree), QStringList({u"Top"_s, u"A"_s, u"B"_s, u"B1"_s}));
}

void EditingTest::moveModes_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("tree");
    const QString none;
    // Every row starts from A(A1,A2),B(B1,B2),C. naAdd means last among the destination's
    // siblings: A1 lands behind B2, not directly behind B1.
    QTest::newRow("naAdd") << "A1" << "B1" << int(naAdd) << "A(A2),B(B1,B2,A1),C";
    QTest::newRow("naAddFirst") << "B2" << "A2" << int(naAddFirst) << "A(B2,A1,A2),B(B1),C";
    QTest::newRow("naAddChild") << "A" << "C" << int(naAddChild) << "B(B1,B2),C(A(A1,A2))";
    QTest::newRow("naAddChildFirst") << "C" << "A1" << int(naAddChildFirst) << "A(A1(C),A2),B(B1,B2)";
    QTest::newRow("naInsert") << "B" << "A" << int(naInsert) << "B(B1,B2),A(A1,A2),C";
    QTest::newRow("indent") << "A2" << "A1" << int(naAddChild) << "A(A1(A2)),B(B1,B2),C";
    // B1 becomes a sibling of its former parent and, being added last, ends up behind C.
    QTest::newRow("outdent") << "B1" << "B" << int(naAdd) << "A(A1,A2),B(B2),C,B1";
    QTest::newRow("down") << "A" << "B" << int(naAdd) << "B(B1,B2),C,A(A1,A2)";
    QTest::newRow("up past the parent") << "B2" << "B" << int(naInsert) << "A(A1,A2),B2,B(B1),C";
    QTest::newRow("to the top level, last") << "A1" << none << int(naAddChild) << "A(A2),B(B1,B2),C,A1";
    QTest::newRow("to the top level, first") << "B2" << none << int(naAddFirst) << "B2,A(A1,A2),B(B1),C";
    // A legal move that changes nothing; the node must not be lost while it is its own
    // destination.
    QTest::newRow("before itself") << "B" << "B" << int(naInsert) << "A(A1,A2),B(B1,B2),C";
}

void EditingTest::moveModes()
{
    QFETCH(QString, node);
    QFETCH(QString, destination);
    QFETCH(int, mode);
    QFETCH(QString, tree);
    LoadedTree f(u"0:A;1:A1;1:A2;0:B;1:B1;1:B2;0:C"_s);
    QAbstractItemModelTester tester(f.tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // An expanded node and a selected child, so that rows moving A, or A2 itself, have view state
    // to carry along. A2 must stay current in every row.
    FindNode(f.tree, u"A"_s).Expand();
    FindNode(f.tree, u"A2"_s).Select();
    const TTreeNode moved = FindNode(f.tree, node).MoveTo(FindNode(f.tree, destination), TNodeAttachMode(mode));
    QCOMPARE(moved.Text(), node);
    QCOMPARE(RenderTree(f.tree), tree);
    QCOMPARE(f.tree.currentIndex().data().toString(), u"A2"_s);
    // The master lines are the tree: a rebuild shows it again.
    f.tree.BuildTree(QString());
    QCOMPARE(RenderTree(f.tree), tree);
}

void EditingTest::searchModeAllowsRenamesOnly()
{
    // The filter "red" matches regardless of case. It keeps Red and Red cherry with their
    // ancestors and drops Green.
    LoadedTree f(u"0:Colors;1:Red;1:Green;0:Fruits;1:Cherry;2:Red cherry"_s);
    TZelmSearchTreeview& tree = f.tree;
    tree.BuildTree(u"red"_s);
    QCOMPARE(RenderTree(tree), u"Colors(Red),Fruits(Cherry(Red cherry))"_s);
    const TTreeNode red = FindNode(tree, u"Red"_s);
    QVERIFY_THROWS_EXCEPTION(EEditError, red.Delete());
    QVERIFY_THROWS_EXCEPTION(EEditError, red.MoveTo(FindNode(tree, u"Cherry"_s), naAddChild));
    QVERIFY_THROWS_EXCEPTION(EEditError, tree.Items().AddChild(red, u"x"_s));
    QVERIFY_THROWS_EXCEPTION(EEditError, tree.Items().Insert(red, u"x"_s));
    // Uses the same handle as the refused edits, which must have left it valid.
    red.SetText(u"Blue"_s);
    // Still shown, though it no longer matches, until the next rebuild.
    QCOMPARE(RenderTree(tree), u"Colors(Blue),Fruits(Cherry(Red cherry))"_s);
    tree.BuildTree(u"red"_s);
    QCOMPARE(RenderTree(tree), u"Fruits(Cherry(Red cherry))"_s);
    tree.BuildTree(u"blue"_s);
    QCOMPARE(RenderTree(tree), u"Colors(Blue)"_s);
    tree.BuildTree(QString());
    // Green, hidden during the rename, is back in its place: only the one line changed.
    QCOMPARE(RenderTree(tree), u"Colors(Blue,Green),Fruits(Cherry(Red cherry))"_s);
}

// A partial tree is not the outline: nothing edits it and it is never
// written over a file.
void EditingTest::levelErrorRefusesEveryEdit()
{
    QTemporaryDir dir;
    // Level 3 directly after level 1 skips a level, so Deep has no possible parent.
    const QString bad = WriteOutline(dir, u"bad.txt"_s, u"0:Root;1:Kid;3:Deep;0:Rest"_s);
    const QByteArray before = ReadBytes(bad);
    TreeWindow w(u"0:A"_s, QSize(300, 200));
    w.Show();
    QVERIFY_THROWS_EXCEPTION(ETreeViewError, w.tree->LoadFromFile(bad));
    // What came before the bad line stays in the tree; neither Deep nor Rest after it is there.
    QCOMPARE(RenderTree(*w.tree), u"Root(Kid)"_s);
    const TTreeNode kid = FindNode(*w.tree, u"Kid"_s);
    // Stricter than search mode, where a rename is still allowed.
    QVERIFY_THROWS_EXCEPTION(EEditError, kid.SetText(u"x"_s));
    QVERIFY_THROWS_EXCEPTION(EEditError, kid.Delete());
    QVERIFY_THROWS_EXCEPTION(EEditError, w.tree->Items().AddChild(kid, u"x"_s));
    FindNode(*w.tree, u"Root"_s).Select();
    w.tree->setFocus();
    // A key press must simply open no editor, whereas the calls from code above throw.
    QTest::keyClick(w.tree, Qt::Key_F2);
    QVERIFY(!w.tree->IsEditing());
    QVERIFY_THROWS_EXCEPTION(EEditError, w.tree->SaveToFile(bad));
    QCOMPARE(ReadBytes(bad), before);
    // A new file name is refused as well, and no empty file may be left behind.
    QVERIFY_THROWS_EXCEPTION(EEditError, w.tree->SaveToFile(dir.filePath(u"new.txt"_s)));
    QVERIFY(!QFile::exists(dir.filePath(u"new.txt"_s)));
}

void EditingTest::editorCommitsAndCancels_data()
{
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("tree");
    QTest::newRow("Enter") << "Enter" << "A(New),B";
    QTest::newRow("keypad Enter") << "keypad Enter" << "A(New),B";
    QTest::newRow("Escape") << "Escape" << "A(A1),B";
    QTest::newRow("focus away") << "focus" << "A(New),B";
}

// F2 on the current node, typing, then each way to finish, by real keys on
// the shown widgets.
void EditingTest::editorCommitsAndCancels()
{
    QFETCH(QString, finish);
    QFETCH(QString, tree);
    TreeWindow w(u"0:A;1:A1;0:B"_s, QSize(300, 200));
    w.Show();
    w.node(u"A1"_s).Select();
    w.tree->setFocus();
    QTest::keyClick(w.tree, Qt::Key_F2);
    QVERIFY(w.tree->IsEditing());
    QLineEdit* editor = LabelEditorOf(*w.tree);
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"A1"_s);
    // Focus can arrive only after events are processed. The "focus" row depends on it: the editor
    // can lose focus only if it had it.
    QTRY_VERIFY(editor->hasFocus());
    // Over the label's row.
    QVERIFY(editor->geometry().intersects(w.tree->visualRect(w.index(u"A1"_s))));
    QTest::keyClicks(editor, u"New"_s); // the old text is selected: typing replaces it
    if (finish == u"Enter"_s)
        QTest::keyClick(editor, Qt::Key_Return);
    else if (finish == u"keypad Enter"_s)
        QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    else if (finish == u"Escape"_s)
        QTest::keyClick(editor, Qt::Key_Escape);
    else
        w.edit->setFocus();
    // Waits with the event loop running until the editor has left the viewport. The pointer taken
    // above must not be used from here on.
    QTRY_VERIFY(!LabelEditorOf(*w.tree));
    QVERIFY(!w.tree->IsEditing());
    QCOMPARE(RenderTree(*w.tree), tree);
    // In the "focus" row the focus was deliberately given to the search edit; the other ways hand
    // it back to the tree.
    if (finish != u"focus"_s)
        QVERIFY(w.tree->hasFocus());
    // The master line list holds it: the next rebuild shows it too.
    w.tree->BuildTree(QString());
    QCOMPARE(RenderTree(*w.tree), tree);
}

void EditingTest::editingEventsRefuseAndChange()
{
    TreeWindow w(u"0:A;0:B"_s, QSize(300, 200));
    w.Show();
    QStringList said;
    w.tree->SetOnEditing([&](QObject* sender, const TTreeNode& node, bool& allowEdit) {
        QCOMPARE(sender, w.tree);
        said << u"editing "_s + node.Text();
        allowEdit = node.Text() != u"A"_s;
    });
    // The handler still sees the node's old text and may replace the new one through the
    // reference: "c" becomes "C", a line break and "!", which is stored as "C !".
    w.tree->SetOnEdited([&](QObject*, const TTreeNode& node, QString& s) {
        said << u"edited "_s + node.Text() + u" to "_s + s;
        s = s.toUpper() + u"\r\n!"_s;
    });
    w.tree->setFocus();
    w.node(u"A"_s).Select();
    QTest::keyClick(w.tree, Qt::Key_F2);
    QVERIFY(!w.tree->IsEditing());
    w.node(u"B"_s).Select();
    QTest::keyClick(w.tree, Qt::Key_F2);
    QVERIFY(w.tree->IsEditing());
    QTest::keyClicks(LabelEditorOf(*w.tree), u"c"_s);
    QTest::keyClick(LabelEditorOf(*w.tree), Qt::Key_Return);
    QCOMPARE(said, QStringList({u"editing A"_s, u"editing B"_s, u"edited B to c"_s}));
    QCOMPARE(RenderTree(*w.tree), u"A,C !"_s); // the handler's text, after the text rule
    // SetText from code raises neither event.
    said.clear();
    w.node(u"A"_s).SetText(u"D"_s);
    QCOMPARE(said, QStringList());
    // Assigning replaces; an empty handler is skipped.
    w.tree->SetOnEditing({});
    w.tree->SetOnEdited({});
    w.node(u"D"_s).Select();
    QTest::keyClick(w.tree, Qt::Key_F2);
    QVERIFY(w.tree->IsEditing());
    QTest::keyClick(LabelEditorOf(*w.tree), Qt::Key_Escape);
}

// The left press is the component's own: neither a press nor a double
// click on a label, nor typing, opens the editor.
void EditingTest::nothingButF2Edits()
{
    TreeWindow w(u"0:A;1:A1;0:B"_s, QSize(300, 200));
    w.Show();
    w.tree->setFocus();
    // The centre of the label, clear of the expand button, so the presses hit the text itself.
    const QPoint onB = w.tree->LabelRect(w.index(u"B"_s)).center();
    QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, onB);
    // A second click on the label that is already current, a gesture that opens an editor in many
    // item views.
    QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, onB);
    QVERIFY(!w.tree->IsEditing());
    QTest::mouseDClick(w.tree->viewport(), Qt::LeftButton, {}, w.tree->LabelRect(w.index(u"A"_s)).center());
    QVERIFY(!w.tree->IsEditing());
    QCOMPARE(RenderTree(*w.tree, Marks::Expanded), u"A+(A1),B"_s); // the double click toggled as before
    QTest::keyClicks(w.tree, u"a"_s);
    QVERIFY(!w.tree->IsEditing());
    // A and A1 both begin with the typed letter, so only the prefix is checked.
    QVERIFY(w.tree->currentIndex().data().toString().startsWith(u'A')); // typing still searches the labels
}

void EditingTest::readOnlyEditsNothing()
{
    TreeWindow w(u"0:A"_s, QSize(300, 200));
    w.Show();
    QVERIFY(!w.tree->ReadOnly());
    QCOMPARE(w.tree->property("ReadOnly").toBool(), false);
    w.tree->setFocus();
    w.node(u"A"_s).Select();
    QTest::keyClick(w.tree, Qt::Key_F2);
    QVERIFY(w.tree->IsEditing());
    w.tree->SetReadOnly(true); // closes the open editor without setting its text
    QVERIFY(!w.tree->IsEditing());
    // With the flag set, F2 must not open a new editor either.
    QTest::keyClick(w.tree, Qt::Key_F2);
    QVERIFY(!w.tree->IsEditing());
    QCOMPARE(RenderTree(*w.tree), u"A"_s);
}

// A tree that never loaded a file takes nodes too, and saves them.
void EditingTest::buildsATreeFromNothing()
{
    QTemporaryDir dir;
    TZelmSearchTreeview tree;
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // An empty handle as parent means the top level. The leading blanks are dropped and the line
    // break becomes one space, which gives "A line".
    const TTreeNode a = tree.Items().AddChild({}, u" \tA\r\nline"_s);
    tree.Items().AddChild(a, u"B"_s);
    // Goes in front of A, so the handle order here differs from the final order of the tree.
    tree.Items().AddChildFirst({}, u"First"_s);
    QCOMPARE(RenderTree(tree), u"First,A line(B)"_s);
    const QString file = dir.filePath(u"new.txt"_s);
    tree.SaveToFile(file);
    QCOMPARE(RenderFile(file), u"First,A line(B)"_s);
}

// Supplies main() with a QApplication. The include after it brings in the moc output, needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(EditingTest)
#include "tst_editing.moc"

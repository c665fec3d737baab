// Several selected nodes: each MultiSelectStyle against what its rules say,
// by keys (Ctrl+Space, Ctrl and Shift with the moving keys) and by code
// (Select with a shift state, Subselect, ClearSelection), the selection
// read back through SelectionCount and Selections, and the left press that
// still selects the pressed leaf alone.
#include "WidgetFixture.h"

#include <QMetaProperty>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// A expanded, A1 and B collapsed: the rows are A, A1, A2, B, C.
const QString outline = u"0:A;1:A1;2:a1x;2:a1y;1:A2;0:B;1:B1;0:C"_s;

using Styles = TZelmSearchTreeview::TMultiSelectStyle;
// Short names for the style flags, so that a row can combine them with | and the result still fits
// the table's int column.
constexpr auto ctrl = TZelmSearchTreeview::msControlSelect;
constexpr auto shift = TZelmSearchTreeview::msShiftSelect;
constexpr auto visible = TZelmSearchTreeview::msVisibleOnly;
constexpr auto sibling = TZelmSearchTreeview::msSiblingOnly;

/// Selections(0), Selections(1), ... joined by ','.
QString selections(const TZelmSearchTreeview& tree)
{
    // The order matters here: the first selected node is the anchor of a Shift range, and the rows
    // check that it comes first, as in "A2,A,A1,a1x,a1y".
    QStringList texts;
    for (int i = 0; i < tree.SelectionCount(); ++i)
        texts << tree.Selections(i).Text();
    return texts.join(u',');
}

/// The selection model's selected nodes, sorted: the same set as Selections.
QStringList selectedSet(const TZelmSearchTreeview& tree)
{
    // The order of selectedIndexes() follows the model's internal ranges, so the texts are sorted
    // before they are compared with the expected set.
    QStringList texts;
    for (const QModelIndex& index : tree.selectionModel()->selectedIndexes())
        texts << index.data().toString();
    texts.sort();
    return texts;
}

/// A key in the notation "S+C+Down": S Shift, C Ctrl, then the key's name.
void pressKey(TZelmSearchTreeview& tree, const QString& notation)
{
    static const QHash<QString, Qt::Key> keys{
        {u"Up"_s, Qt::Key_Up},     {u"Down"_s, Qt::Key_Down}, {u"Left"_s, Qt::Key_Left},
        {u"Right"_s, Qt::Key_Right}, {u"Home"_s, Qt::Key_Home}, {u"End"_s, Qt::Key_End},
        {u"PgUp"_s, Qt::Key_PageUp}, {u"PgDn"_s, Qt::Key_PageDown}, {u"Space"_s, Qt::Key_Space},
    };
    // "S+C+Down" splits into S, C and Down. takeLast() removes the key's name and leaves just the
    // modifiers in parts.
    QStringList parts = notation.split(u'+');
    const QString name = parts.takeLast();
    // A failing QVERIFY2 returns from this helper alone. The test is marked as failed, but runStep
    // and the loop that called it go on.
    QVERIFY2(keys.contains(name), qPrintable(notation));
    Qt::KeyboardModifiers modifiers;
    // "S" is Shift; any other part is taken as Ctrl.
    for (const QString& part : parts)
        modifiers |= part == u"S"_s ? Qt::ShiftModifier : Qt::ControlModifier;
    QTest::keyClick(&tree, keys.value(name), modifiers);
}

/// One step: "key S+Down", "select X" with an optional C (Ctrl) and S
/// (Shift), "subselect X" with an optional V (Validate), "clear" with an
/// optional K (KeepPrimary), "collapse X", "move X Y" (X right before Y).
void runStep(TreeWindow& f, const QString& step)
{
    const QStringList words = step.split(u' ');
    const QString& verb = words.front();
    // Flags start at the third word, so that a node's name is not mistaken for one: in "select C
    // C" the first C is the node and the second is Ctrl.
    const QStringList flags = words.mid(2);
    if (verb == u"key"_s) {
        pressKey(*f.tree, words.at(1));
    } else if (verb == u"select"_s) {
        Qt::KeyboardModifiers modifiers;
        if (flags.contains(u"C"_s))
            modifiers |= Qt::ControlModifier;
        if (flags.contains(u"S"_s))
            modifiers |= Qt::ShiftModifier;
        // With no flags the modifiers are empty, which selects the node alone and makes it the new
        // anchor.
        f.tree->Select(f.node(words.at(1)), modifiers);
    } else if (verb == u"subselect"_s) {
        f.tree->Subselect(f.node(words.at(1)), flags.contains(u"V"_s));
    } else if (verb == u"clear"_s) {
        // This verb names no node, so K is the second word and is looked for in words; flags
        // starts one word later and would miss it.
        f.tree->ClearSelection(words.contains(u"K"_s));
    } else if (verb == u"collapse"_s) {
        f.node(words.at(1)).Collapse();
    } else if (verb == u"move"_s) {
        f.node(words.at(1)).MoveTo(f.node(words.at(2)), naInsert);
    } else {
        QFAIL(qPrintable(u"unknown step "_s + step));
    }
}

} // namespace

// Each test builds its own tree, so no selection, anchor or expansion carries over from one row or
// test to the next. The main test replays small scripts of steps; the others cover the mouse, the
// property, the shape of the selection model, rebuilding and painting.
class SelectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row is a script: start is selected alone, the steps run in order, then the selection, in
    // its order, and the current node are compared. The two can differ, since Ctrl moves the
    // current node without selecting it.
    void stylesSelectAsTheirRulesSay_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("styles");
        QTest::addColumn<QString>("start"); // selected alone first, by Select(Node)
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("selected"); // Selections(0), Selections(1), ...
        QTest::addColumn<QString>("current");
        const int all = ctrl | shift;
        // multi comes last so that it can default to true; just the two single-selection rows pass
        // false.
        auto row = [](const char* name, int styles, const char* start, QStringList steps, const char* selected,
                      const char* current, bool multi = true) {
            // The values must be streamed in the order in which the columns were added, so multi
            // goes first here although it is the last parameter.
            QTest::newRow(name) << multi << styles << QString::fromUtf8(start) << steps << QString::fromUtf8(selected)
                                << QString::fromUtf8(current);
        };
        // Ctrl alone (the default): Ctrl moves without selecting and toggles.
        row("Ctrl+arrows move, Ctrl+Space adds", ctrl, "A", {u"key C+Down"_s, u"key C+Down"_s, u"key C+Space"_s},
            "A,A2", "A2");
        // An empty selection is a valid result: A is no longer selected but stays current.
        row("Ctrl+Space takes the current node out", ctrl, "A", {u"key C+Space"_s}, "", "A");
        // Ctrl+Down makes A1 current, the first Ctrl+Space gives "A,A1", and the second takes A1
        // out again while it stays current.
        row("Ctrl+Space twice puts it back", ctrl, "A",
            {u"key C+Down"_s, u"key C+Space"_s, u"key C+Space"_s}, "A", "A1");
        // Shift has no effect here, so the two presses act like plain Down: A, then A1, then A2,
        // with the last one selected alone.
        row("without msShiftSelect Shift selects alone", ctrl, "A", {u"key S+Down"_s, u"key S+Down"_s}, "A2", "A2");
        row("Ctrl+Shift without msShiftSelect moves only", ctrl, "A", {u"key S+C+Down"_s}, "A", "A1");
        row("without msControlSelect Ctrl+Space selects alone", shift, "A", {u"key C+Down"_s, u"key C+Space"_s}, "A1",
            "A1");
        row("Select with Ctrl adds", ctrl, "A", {u"select A2 C"_s}, "A,A2", "A2");
        // The first step gives "A,A2", the second takes A out. The node passed to Select becomes
        // current even when the call deselects it.
        row("Select with Ctrl takes out", ctrl, "A", {u"select A2 C"_s, u"select A C"_s}, "A2", "A");
        // Shift: the range from the anchor, and nothing else.
        row("Shift range takes collapsed subtrees", all, "A", {u"key S+Down"_s, u"key S+Down"_s}, "A,A1,a1x,a1y,A2",
            "A2");
        // Same keys as in the row before, but a1x and a1y lie inside collapsed A1 and are left
        // out.
        row("msVisibleOnly: shown rows only", all | visible, "A", {u"key S+Down"_s, u"key S+Down"_s}, "A,A1,A2", "A2");
        // The anchor A2 leads although it is lowest in the tree; the rest of the range follows
        // from top to bottom.
        row("Shift upwards: the anchor stays first", all, "A2", {u"key S+Up"_s, u"key S+Up"_s}, "A2,A,A1,a1x,a1y", "A");
        // The range is worked out afresh from the anchor at each press: down gives
        // "A1,a1x,a1y,A2", up shrinks it to "A1", and up again gives "A1,A". Extending the old
        // range instead would leave A2 selected.
        row("Shift back over the anchor", all, "A1", {u"key S+Down"_s, u"key S+Up"_s, u"key S+Up"_s}, "A1,A", "A");
        row("Ctrl+Shift: Shift's rule first", all | visible, "A", {u"key S+C+Down"_s}, "A,A1", "A1");
        row("Shift+End", all, "A1", {u"key S+End"_s}, "A1,a1x,a1y,A2,B,B1,C", "C");
        row("Shift+End, msVisibleOnly", all | visible, "A1", {u"key S+End"_s}, "A1,A2,B,C", "C");
        row("Shift+Home", all | visible, "B", {u"key S+Home"_s}, "B,A,A1,A2", "A");
        // Five short rows are shown, so one page down from A2 is expected to land on the last row,
        // C. B1 is taken from inside collapsed B.
        row("Shift+Page Down", all, "A2", {u"key S+PgDn"_s}, "A2,B,B1,C", "C");
        // Shift+Right expands A1 and leaves it current, so the next Shift+Down steps to its first
        // child instead of to A2.
        row("Shift+Right opens, then Shift+Down", all | visible, "A1", {u"key S+Right"_s, u"key S+Down"_s}, "A1,a1x",
            "a1x");
        // Ctrl adds C after A, so A is still the first selected node and thus the anchor. The
        // range from A to A1 then drops C.
        row("Shift range replaces what Ctrl added", all, "A", {u"select C C"_s, u"key C+Up"_s, u"select A1 S"_s},
            "A,A1", "A1");
        // The Ctrl keys lead to "A,A2" with A2 current. Shift+Down moves on to B but measures from
        // A, which brings in A1 as well.
        row("the anchor outlives Ctrl moves", all | visible, "A",
            {u"key C+Down"_s, u"key C+Down"_s, u"key C+Space"_s, u"key S+Down"_s}, "A,A1,A2,B", "B");
        row("a plain key makes a new anchor", all | visible, "A", {u"key Down"_s, u"key S+Down"_s}, "A1,A2", "A2");
        row("Select with Shift from code", all, "A1", {u"select C S"_s}, "A1,a1x,a1y,A2,B,B1,C", "C");
        // The node made current is scrolled to, its ancestors expanded first.
        row("Select with Shift to a hidden node shows it", all | visible, "A", {u"select a1y S"_s}, "A,A1,a1x,a1y",
            "a1y");
        // Selecting a1x opens A1, and the first step closes it again. The anchor stays in the
        // range although its row is hidden; a1y, hidden too, does not.
        row("an anchor inside a collapsed subtree", all | visible, "a1x", {u"collapse A1"_s, u"select C S"_s},
            "a1x,A2,B,C", "C");
        // The move makes the top level C, A, B, so the range runs downwards from C. It ends at B
        // itself: B1 comes after B and stays out.
        row("Shift range in tree order after a move", all, "C", {u"move C A"_s, u"select B S"_s},
            "C,A,A1,a1x,a1y,A2,B", "B");
        row("Shift range in tree order after a move, shown only", all | visible, "B",
            {u"move B A"_s, u"select C S"_s}, "B,A,A1,A2,C", "C");
        // Without multiple selection the styles have no effect: Shift+Down selects the next node
        // alone.
        row("Shift in single selection", all, "A", {u"key S+Down"_s}, "A1", "A1", false);
        row("Select with Ctrl in single selection", all, "A", {u"select C C"_s}, "C", "C", false);
        // Siblings of the first selected node only.
        row("msSiblingOnly: Ctrl adds siblings only", ctrl | sibling, "A1",
            {u"key C+Down"_s, u"key C+Space"_s, u"key C+Down"_s, u"key C+Space"_s}, "A1,A2", "B");
        // The current node still goes to C, although B and C, having another parent than A1, are
        // not selected.
        row("msSiblingOnly: a Shift range keeps the anchor's siblings", all | sibling, "A1", {u"key S+End"_s}, "A1,A2",
            "C");
        // Taking out A1 leaves no node to be a sibling of, so B is accepted, and then C as a
        // sibling of B.
        row("msSiblingOnly: any node after the selection is emptied", ctrl | sibling, "A1",
            {u"select A1 C"_s, u"select B C"_s, u"select C C"_s}, "C,B", "C");
        // Subselect and ClearSelection.
        row("Subselect adds a hidden node, the current stays", ctrl, "A", {u"subselect B1"_s}, "A,B1", "A");
        // The steps give "A,A2" and then "A2". Subselect never moves the current node here, so A
        // stays current although it is deselected.
        row("Subselect takes out", ctrl, "A", {u"subselect A2"_s, u"subselect A"_s}, "A2", "A");
        // B is a top-level node and A1 a child of A, so the validated call leaves the selection as
        // it was.
        row("Subselect with Validate keeps msSiblingOnly", ctrl | sibling, "A1", {u"subselect B V"_s}, "A1", "A1");
        row("Subselect without Validate does not", ctrl | sibling, "A1", {u"subselect B"_s}, "A1,B", "A1");
        // The selection is "A,A2,C" before the last step. The node kept is the first selected one,
        // A, not the current one, C.
        row("ClearSelection keeps the primary node", ctrl, "A",
            {u"select A2 C"_s, u"select C C"_s, u"clear K"_s}, "A", "C");
        row("ClearSelection", ctrl, "A", {u"select A2 C"_s, u"clear"_s}, "", "A2");
    }

    void stylesSelectAsTheirRulesSay()
    {
        QFETCH(bool, multi);
        QFETCH(int, styles);
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QString, selected);
        QFETCH(QString, current);
        TreeWindow f(outline, {300, 400});
        f.tree->SetMultiSelect(multi);
        f.tree->SetMultiSelectStyle(Styles::fromInt(styles));
        // This gives the five rows that the key steps count on: Down from A2 must reach B, for
        // example.
        f.node(u"A"_s).Expand();
        f.Show();
        f.tree->setFocus();
        // A start inside a collapsed node, such as a1x, is brought into view by this call, so A1
        // is open when the steps begin.
        f.tree->Select(f.node(start));
        for (const QString& step : steps)
            runStep(f, step);
        QCOMPARE(selections(*f.tree), selected);
        // split() on an empty string gives a list holding one empty string, which would not equal
        // an empty selection.
        QStringList set = selected.isEmpty() ? QStringList() : selected.split(u',');
        set.sort();
        QCOMPARE(selectedSet(*f.tree), set);
        QCOMPARE(f.tree->currentIndex().data().toString(), current);
        // Indexes just outside both ends give an invalid node instead of an exception. With
        // nothing selected, the second check asks for index 0.
        QVERIFY(!f.tree->Selections(-1).IsValid());
        QVERIFY(!f.tree->Selections(f.tree->SelectionCount()).IsValid());
    }

    void leftPressSelectsTheLeafAlone_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("none") << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
        // Combining two modifiers already gives the flags type of the column; the single ones
        // above need the explicit conversion.
        QTest::newRow("Ctrl+Shift") << (Qt::ControlModifier | Qt::ShiftModifier);
    }

    void leftPressSelectsTheLeafAlone()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TreeWindow f(outline, {300, 400});
        f.tree->SetMultiSelect(true);
        // Both styles are on, so a press that obeyed Ctrl or Shift would show in the result.
        f.tree->SetMultiSelectStyle(ctrl | shift);
        f.node(u"A"_s).Expand();
        f.Show();
        int checked = 0;
        f.tree->SetOnLeafNodeChecked([&](QObject*, const TTreeNode&) { ++checked; });
        f.tree->Select(f.node(u"A"_s));
        // Two nodes are selected beforehand, so that clearing, adding and replacing each lead to a
        // different result.
        f.tree->Select(f.node(u"B"_s), Qt::ControlModifier);
        // A parent's label: nothing, whatever is held.
        QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, modifiers, f.tree->LabelRect(f.index(u"A1"_s)).center());
        QCOMPARE(selections(*f.tree), u"A,B"_s);
        // A leaf's label: that leaf alone.
        QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, modifiers, f.tree->LabelRect(f.index(u"C"_s)).center());
        // Adding would have given "A,B,C", and a Shift range from A would have taken in the nodes
        // between.
        QCOMPARE(selections(*f.tree), u"C"_s);
        QCOMPARE(f.tree->currentIndex(), f.index(u"C"_s));
        // The counter is read after both clicks: the press on C counts, the one on A1 does not.
        QCOMPARE(checked, 1);
        // The leaf pressed is the anchor of the next Shift range.
        QTest::keyClick(f.tree, Qt::Key_Up, Qt::ShiftModifier);
        // Up from C reaches B. msVisibleOnly is off, so B1 inside collapsed B lies within the
        // range too.
        QCOMPARE(selections(*f.tree), u"C,B,B1"_s);
    }

    // SetMultiSelect is not called, so this checks the default, single selection. The refused call
    // must leave the selection as it was.
    void subselectNeedsMultiSelect()
    {
        TreeWindow f(outline, {300, 400});
        f.tree->Select(f.node(u"A"_s));
        QVERIFY_THROWS_EXCEPTION(ETreeViewError, f.tree->Subselect(f.node(u"C"_s)));
        QCOMPARE(selections(*f.tree), u"A"_s);
    }

    void stylesAreSetByName_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<int>("styles");
        QTest::newRow("one") << u"msShiftSelect"_s << int(shift);
        // The test also turns the value back into names and compares the texts, so the names must
        // stand in the order in which valueToKeys writes them.
        QTest::newRow("all") << u"msControlSelect|msShiftSelect|msVisibleOnly|msSiblingOnly"_s
                             << int(ctrl | shift | visible | sibling);
        QTest::newRow("two") << u"msControlSelect|msSiblingOnly"_s << int(ctrl | sibling);
    }

    void stylesAreSetByName()
    {
        QFETCH(QString, names);
        QFETCH(int, styles);
        TZelmSearchTreeview tree;
        QCOMPARE(tree.MultiSelectStyle(), Styles(ctrl)); // the default
        // An unknown name gives index -1 and an invalid property, which the next check then
        // reports as not being a flag type.
        const QMetaProperty property = tree.metaObject()->property(tree.metaObject()->indexOfProperty("MultiSelectStyle"));
        QVERIFY(property.isFlagType());
        // Flag names joined by | are converted to a value by the meta-object system; setProperty
        // returns false when it cannot convert them.
        QVERIFY(tree.setProperty("MultiSelectStyle", names));
        QCOMPARE(int(tree.MultiSelectStyle()), styles);
        QCOMPARE(QString::fromLatin1(property.enumerator().valueToKeys(styles)), names);
    }

    void aRangeHoldsOneSelectionRangePerParent()
    {
        // QItemSelectionModel walks its ranges for every isSelected() a
        // painted row asks: the siblings of a range share one.
        TreeWindow f(outline, {300, 400});
        f.tree->SetMultiSelect(true);
        f.tree->SetMultiSelectStyle(ctrl | shift);
        f.tree->Select(f.node(u"A1"_s));
        f.tree->Select(f.node(u"C"_s), Qt::ShiftModifier);
        // A1, a1x, a1y, A2, B, B1 and C. Selecting them one by one could leave seven ranges
        // instead of the four expected below: A1-A2, a1x-a1y, B1 and B-C.
        QCOMPARE(f.tree->SelectionCount(), 7);
        QCOMPARE(f.tree->selectionModel()->selection().size(), 4); // under A, A1, B and the top
    }

    void aRebuildEmptiesTheSelection()
    {
        TreeWindow f(outline, {300, 400});
        f.tree->SetMultiSelect(true);
        f.tree->SetMultiSelectStyle(ctrl | shift);
        f.tree->SetSearchBox(f.edit);
        f.tree->Select(f.node(u"A1"_s));
        f.tree->Select(f.node(u"C"_s), Qt::ShiftModifier);
        QCOMPARE(f.tree->SelectionCount(), 7);
        f.edit->setText(u"a1"_s);
        // The count is read straight after setText, without running the event loop, so the rebuild
        // must be done by the time setText returns.
        QCOMPARE(f.tree->SelectionCount(), 0);
        QVERIFY(!f.tree->Selections(0).IsValid());
        // No anchor is left from before: with no current node either,
        // Shift selects the node alone.
        QVERIFY(!f.tree->currentIndex().isValid());
        f.tree->Select(f.node(u"a1y"_s), Qt::ShiftModifier);
        QCOMPARE(selections(*f.tree), u"a1y"_s);
    }

    void aHiddenSelectedNodeIsPaintedSelectedOnceShown()
    {
        TreeWindow f(outline, {300, 400});
        f.tree->SetMultiSelect(true);
        f.node(u"A"_s).Expand();
        f.Show();
        // The pixels are compared with the highlight colour of the Active palette group, which a
        // view without focus may not use.
        f.tree->setFocus();
        f.tree->Select(f.node(u"A"_s));
        f.tree->Subselect(f.node(u"a1x"_s)); // inside collapsed A1
        QCOMPARE(f.tree->SelectionCount(), 2);
        // a1x was selected while it had no row; expanding its parent must paint it as selected
        // without another selection change.
        f.node(u"A1"_s).Expand();
        const QImage image = f.tree->viewport()->grab().toImage();
        // One pixel in exactly the highlight colour is enough, since the text covers part of the
        // label. The mask drops the alpha byte, so that only red, green and blue are compared.
        auto highlighted = [&](const QString& text) {
            const QRect label = f.tree->LabelRect(f.index(text));
            const QRgb highlight = f.tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
            // Label positions are in logical pixels and the image is in device pixels: at a ratio
            // of 2, x = 10 is read at 20.
            const qreal ratio = image.devicePixelRatio();
            for (int y = label.top(); y <= label.bottom(); ++y)
                for (int x = label.left(); x <= label.right(); ++x)
                    if ((image.pixel(int(x * ratio), int(y * ratio)) & 0xFFFFFF) == highlight)
                        return true;
            return false;
        };
        QVERIFY(highlighted(u"A"_s));
        QVERIFY(highlighted(u"a1x"_s));
        // The unselected sibling shows that the colour comes from the selection and not from the
        // background of the rows.
        QVERIFY(!highlighted(u"a1y"_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"

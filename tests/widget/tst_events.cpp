// The node events on a real tree: what OnChanging, OnExpanding and
// OnCollapsing refuse leaves no trace, from every way the user or code
// changes the tree; the order of the vetoing and the notifying events;
// OnAddition and OnDeletion from the editing API; ChangeDelay; and a
// rebuild, which raises none of them.

#include "WidgetFixture.h"

#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Runs actions on a shown tree whose handlers write what they are told into one log, then compares
// that log, the counts of Qt's signals and the tree's state with what is expected. The actions are
// functions held as test data, so one test body serves many ways of changing a tree. EventsFixture
// expands Parent and sets the current node first, and logEvents sets the handlers afterwards, so
// that this preparation is not logged. Tests that need a refused change pass false to logEvents,
// the others pass true.
const QString Outline = QStringLiteral("0:Parent;1:Leaf one;1:Leaf two;0:Closed;1:Hidden;0:Lone leaf");

/// A shown tree, Parent expanded, the selection painted whatever the focus,
/// and a chosen node current and selected before any handler is set.
struct EventsFixture : TreeWindow {
    // An empty current makes no node current here. Tests use that when they first build another
    // tree or when a current node would add entries to the log.
    explicit EventsFixture(const QString& current = u"Leaf one"_s, const QString& outline = Outline)
        : TreeWindow(outline, {300, 300})
    {
        // With Outline this gives an open Parent beside a collapsed Closed, so there is one node
        // to collapse, one to expand, and Hidden has no row yet. Outlines without a Parent pass
        // through here too, so the call has to stay harmless for a name that is not found.
        node(u"Parent"_s).Expand();
        tree->SetHideSelection(false);
        Show();
        if (!current.isEmpty())
            tree->setCurrentIndex(index(current));
    }

    /// Every handler, each logging its name and node.
    void logEvents(bool allow)
    {
        // Each entry names the node, and the sender when it is not the tree.
        auto name = [this](QObject* sender, const TTreeNode& node) {
            // A change to no node at all hands over an invalid node, whose text must not be asked
            // for; it is logged as none.
            const QString text = node.IsValid() ? node.Text() : u"none"_s;
            return sender == tree ? text : text + u" from another sender"_s;
        };
        // The handlers run long after logEvents has returned, so name and allow are captured by
        // copy. The fixture itself is held by pointer and must stay where it is while they are
        // set.
        tree->SetOnChanging([=, this](QObject* sender, const TTreeNode& node, bool& allowed) {
            log << u"OnChanging "_s + name(sender, node);
            // Logged first and answered afterwards, so a refused question is in the log as well.
            allowed = allow;
        });
        tree->SetOnExpanding([=, this](QObject* sender, const TTreeNode& node, bool& allowed) {
            log << u"OnExpanding "_s + name(sender, node);
            allowed = allow;
        });
        tree->SetOnCollapsing([=, this](QObject* sender, const TTreeNode& node, bool& allowed) {
            log << u"OnCollapsing "_s + name(sender, node);
            allowed = allow;
        });
        // Makes a handler for the events that only notify. Each gets its own copy of the event's
        // name, so told(u"OnChange"_s) logs "OnChange Leaf two" when Leaf two becomes current.
        auto told = [=, this](const QString& event) {
            return [=, this](QObject* sender, const TTreeNode& node) { log << event + u' ' + name(sender, node); };
        };
        tree->SetOnChange(told(u"OnChange"_s));
        tree->SetOnExpanded(told(u"OnExpanded"_s));
        tree->SetOnCollapsed(told(u"OnCollapsed"_s));
        tree->SetOnAddition(told(u"OnAddition"_s));
        tree->SetOnDeletion(told(u"OnDeletion"_s));
        tree->SetOnLeafNodeChecked(told(u"OnLeafNodeChecked"_s));
    }

    /// The log's entries that begin with prefix.
    QStringList logged(const QString& prefix) const
    {
        QStringList entries;
        for (const QString& entry : log)
            if (entry.startsWith(prefix))
                entries << entry;
        return entries;
    }

    // Sorted, because the selection model promises no order: Leaf two and Leaf one give "Leaf
    // one,Leaf two" whichever was selected first. With nothing selected the result is an empty
    // string.
    QString selection() const
    {
        QStringList texts;
        for (const QModelIndex& selected : tree->selectionModel()->selectedIndexes())
            texts << selected.data().toString();
        texts.sort();
        return texts.join(u',');
    }

    /// What a change would show: the nodes with their expanded state, the
    /// current node, the selection, the rows and the painted pixels.
    struct State {
        QString nodes;
        QString current;
        QString selection;
        QStringList rows;
        QImage pixels;
        // Compares in the order of the members, so the images are looked at only when the texts
        // agree.
        bool operator==(const State&) const = default;
    };
    State state() const
    {
        // Without a current node the invalid index gives an empty string, which compares like any
        // other value. The grab paints the viewport as it is now, so two states can be compared
        // only between trees of the same size.
        return {RenderTree(*tree, Marks::Expanded), tree->currentIndex().data().toString(), selection(),
                fixture::rows(*tree), tree->viewport()->grab().toImage()};
    }

    void press(const QString& item, bool onButton = false, Qt::MouseButton button = Qt::LeftButton) const
    {
        const QModelIndex at = index(item);
        // Worked out once, before the press: if the press opens or closes a node and the rows
        // below move, the release still lands on the same point. The item needs a visible row, so
        // Hidden cannot be pressed while Closed is collapsed.
        const QPoint point = onButton ? tree->ButtonRect(at).center() : tree->LabelRect(at).center();
        QTest::mousePress(tree->viewport(), button, {}, point);
        QTest::mouseRelease(tree->viewport(), button, {}, point);
    }
    void doubleClick(const QString& item) const
    {
        // Aims at the label and not at the button, as it is the double click that should open or
        // close the node here.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(index(item)).center());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const { QTest::keyClick(tree, key, modifiers); }

    // Handlers add to it in the order they run, and some tests add marks of their own from Qt's
    // signals or timers, so one list shows how these interleave. Actions that need preparing steps
    // clear it after them.
    QStringList log;
};

using Action = std::function<void(EventsFixture&)>;

/// A fixture whose tree's Qt signals are counted from now on.
struct Spies {
    // Counting starts here, so this must come after the steps that are not to be counted. Two of
    // the spies listen to the selection model the tree has at this moment; setting another model
    // would replace it and leave them deaf.
    explicit Spies(TZelmSearchTreeview* tree)
        : expanded(tree, &QTreeView::expanded), collapsed(tree, &QTreeView::collapsed),
          current(tree->selectionModel(), &QItemSelectionModel::currentChanged),
          selection(tree->selectionModel(), &QItemSelectionModel::selectionChanged)
    {
    }
    // One action can count several times, as choosing another node changes both the current node
    // and the selection. The sum is therefore only good for telling none from some.
    int total() const { return expanded.count() + collapsed.count() + current.count() + selection.count(); }

    QSignalSpy expanded;
    QSignalSpy collapsed;
    QSignalSpy current;
    QSignalSpy selection;
};

} // namespace

// Lets an Action travel in a QVariant, which is how Qt Test stores its columns. The macro
// specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class EventsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the test of the same name, then runs the test once per row. The
    // current node is chosen so that the action has something to refuse: Left collapses when it
    // starts on the open Parent, but goes to the parent when it starts on Leaf one.
    void refusedChangeLeavesNoTrace_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("asked"); // the vetoing event the action raises
        QTest::addColumn<Action>("action");
        const QString changing = u"OnChanging"_s;
        const QString expanding = u"OnExpanding"_s;
        const QString collapsing = u"OnCollapsing"_s;
        const QString one = u"Leaf one"_s;
        // The Action parameter turns each lambda into the std::function the column is declared
        // with. Streamed as it is, a lambda would be of another type than the column.
        auto row = [](const char* name, const QString& current, const QString& asked, Action action) {
            QTest::newRow(name) << current << asked << action;
        };
        // Presses and double clicks.
        row("press on a leaf's label", one, changing, [](EventsFixture& f) { f.press(u"Lone leaf"_s); });
        row("press on a closed button", one, expanding, [](EventsFixture& f) { f.press(u"Closed"_s, true); });
        row("press on an open button", one, collapsing, [](EventsFixture& f) { f.press(u"Parent"_s, true); });
        row("right press selecting", one, changing, [](EventsFixture& f) {
            // Options a row needs are set inside its action, since the test builds two fixtures
            // and both have to get them.
            f.tree->SetRightClickSelect(true);
            f.press(u"Lone leaf"_s, false, Qt::RightButton);
        });
        row("double click on a closed parent", one, expanding, [](EventsFixture& f) { f.doubleClick(u"Closed"_s); });
        row("double click on an open parent", one, collapsing, [](EventsFixture& f) { f.doubleClick(u"Parent"_s); });
        // Keys.
        row("Down", one, changing, [](EventsFixture& f) { f.key(Qt::Key_Down); });
        row("Up", one, changing, [](EventsFixture& f) { f.key(Qt::Key_Up); });
        row("End", one, changing, [](EventsFixture& f) { f.key(Qt::Key_End); });
        row("Page Down", one, changing, [](EventsFixture& f) { f.key(Qt::Key_PageDown); });
        row("Left to the parent", one, changing, [](EventsFixture& f) { f.key(Qt::Key_Left); });
        row("Left collapsing", u"Parent"_s, collapsing, [](EventsFixture& f) { f.key(Qt::Key_Left); });
        row("Right expanding", u"Closed"_s, expanding, [](EventsFixture& f) { f.key(Qt::Key_Right); });
        row("Right to the child", u"Parent"_s, changing, [](EventsFixture& f) { f.key(Qt::Key_Right); });
        row("+", u"Closed"_s, expanding, [](EventsFixture& f) { f.key(Qt::Key_Plus); });
        row("-", u"Parent"_s, collapsing, [](EventsFixture& f) { f.key(Qt::Key_Minus); });
        row("*", u"Closed"_s, expanding, [](EventsFixture& f) { f.key(Qt::Key_Asterisk); });
        // The two letters lead to Lone leaf, as the labels of the other visible leaves go on with
        // "e" after the "L".
        row("typing a label's start", one, changing, [](EventsFixture& f) { QTest::keyClicks(f.tree, u"Lo"_s); });
        row("Shift+Down selecting a range", one, changing, [](EventsFixture& f) {
            f.tree->SetMultiSelect(true);
            f.key(Qt::Key_Down, Qt::ShiftModifier);
        });
        row("Shift+Down selecting a range under msShiftSelect", one, changing, [](EventsFixture& f) {
            f.tree->SetMultiSelect(true);
            f.tree->SetMultiSelectStyle(TZelmSearchTreeview::msControlSelect | TZelmSearchTreeview::msShiftSelect);
            f.key(Qt::Key_Down, Qt::ShiftModifier);
        });
        row("Ctrl+Down moving the current node alone", one, changing, [](EventsFixture& f) {
            f.tree->SetMultiSelect(true);
            f.key(Qt::Key_Down, Qt::ControlModifier);
        });
        row("Select() with Shift from code", one, changing, [](EventsFixture& f) {
            f.tree->SetMultiSelect(true);
            f.tree->SetMultiSelectStyle(TZelmSearchTreeview::msShiftSelect);
            f.tree->Select(f.node(u"Lone leaf"_s), Qt::ShiftModifier);
        });
        // The node handles.
        row("TTreeNode::Select of a hidden node", one, changing, [](EventsFixture& f) { f.node(u"Hidden"_s).Select(); });
        row("TTreeNode::Expand", one, expanding, [](EventsFixture& f) { f.node(u"Closed"_s).Expand(); });
        row("TTreeNode::Collapse", one, collapsing, [](EventsFixture& f) { f.node(u"Parent"_s).Collapse(); });
        // The widget's functions.
        row("expand()", one, expanding, [](EventsFixture& f) { f.tree->expand(f.index(u"Closed"_s)); });
        row("collapse()", one, collapsing, [](EventsFixture& f) { f.tree->collapse(f.index(u"Parent"_s)); });
        row("setExpanded()", one, expanding, [](EventsFixture& f) { f.tree->setExpanded(f.index(u"Closed"_s), true); });
        // Parent is open already and the leaves have no children, so Closed is the node left to
        // expand.
        row("expandAll()", one, expanding, [](EventsFixture& f) { f.tree->expandAll(); });
        row("FullExpand()", one, expanding, [](EventsFixture& f) { f.tree->FullExpand(); });
        row("collapseAll()", one, collapsing, [](EventsFixture& f) { f.tree->collapseAll(); });
        // Depth 0 means the top-level nodes, which is enough to reach Closed.
        row("expandToDepth()", one, expanding, [](EventsFixture& f) { f.tree->expandToDepth(0); });
        row("expandRecursively()", one, expanding,
            [](EventsFixture& f) { f.tree->expandRecursively(f.index(u"Closed"_s)); });
        // Hidden has no row while Closed is collapsed, so scrolling to it needs Closed expanded
        // first. That makes a scroll a change that can be refused.
        row("scrollTo() a hidden node", one, expanding, [](EventsFixture& f) { f.tree->scrollTo(f.index(u"Hidden"_s)); });
        row("setCurrentIndex()", one, changing, [](EventsFixture& f) { f.tree->setCurrentIndex(f.index(u"Lone leaf"_s)); });
        // Goes to the selection model directly and not through a function of the tree, and
        // OnChanging has to be asked all the same.
        row("clearCurrentIndex()", one, changing, [](EventsFixture& f) { f.tree->selectionModel()->clearCurrentIndex(); });
    }

    // Runs the action on two trees, refusing on the first and allowing on the second. The second
    // run gives the first its meaning: an action that missed its target would leave no trace
    // either.
    void refusedChangeLeavesNoTrace()
    {
        QFETCH(QString, current);
        QFETCH(QString, asked);
        QFETCH(Action, action);

        EventsFixture refused(current);
        // Taken before the handlers are set and the spies made, so that nothing the painting may
        // cause is mixed up with what the action does.
        const EventsFixture::State before = refused.state();
        refused.logEvents(false);
        const Spies quiet(refused.tree);
        action(refused);
        // Looks for the event's name whatever the node. Without this check an action that asked
        // nothing and did nothing would pass the comparisons below.
        QVERIFY2(!refused.logged(asked).isEmpty(), qPrintable(refused.log.join(u"; ")));
        // Only the vetoing events were raised; nothing changed and nothing
        // was reported, painted or selected.
        for (const QString& entry : refused.log)
            QVERIFY2(entry.startsWith(u"OnChanging") || entry.startsWith(u"OnExpanding")
                         || entry.startsWith(u"OnCollapsing"),
                     qPrintable(entry));
        // Catches a change that was made and taken back: a node expanded and collapsed again would
        // give equal states but a count of 2.
        QCOMPARE(quiet.total(), 0);
        const EventsFixture::State after = refused.state();
        // Compared field by field rather than as a whole State, so that a failure tells which part
        // differs.
        QCOMPARE(after.nodes, before.nodes);
        QCOMPARE(after.current, before.current);
        QCOMPARE(after.selection, before.selection);
        QCOMPARE(after.rows, before.rows);
        QVERIFY(after.pixels == before.pixels);

        // Allowed, the same action does change the tree.
        EventsFixture allowed(current);
        // A new tree, because the action may have left options such as SetMultiSelect on the first
        // one.
        allowed.logEvents(true);
        const Spies heard(allowed.tree);
        action(allowed);
        QVERIFY(!allowed.logged(asked).isEmpty());
        QVERIFY(heard.total() > 0);
        // before was taken from the other tree, which is comparable because both were built from
        // the same outline, size and current node.
        QVERIFY(!(allowed.state() == before));
    }

    void callsThroughQTreeViewCannotBeRefused_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("told");
        // In this notation a plus follows an expanded node, and the children stand in parentheses
        // either way: Closed+(Hidden) is open, Closed(Hidden) is collapsed.
        QTest::addColumn<QString>("nodes");
        QTest::newRow("expand") << Action([](EventsFixture& f) {
            // The pointer's static type decides which expand runs. Called through f.tree without
            // the cast, the same name asks OnExpanding, as the "expand()" row of the test before
            // this one expects.
            static_cast<QTreeView*>(f.tree)->expand(f.index(u"Closed"_s));
        }) << "OnExpanded Closed" << "Parent+(Leaf one,Leaf two),Closed+(Hidden),Lone leaf";
        QTest::newRow("setExpanded") << Action([](EventsFixture& f) {
            static_cast<QTreeView*>(f.tree)->setExpanded(f.index(u"Closed"_s), true);
        }) << "OnExpanded Closed" << "Parent+(Leaf one,Leaf two),Closed+(Hidden),Lone leaf";
        QTest::newRow("collapse") << Action([](EventsFixture& f) {
            static_cast<QTreeView*>(f.tree)->collapse(f.index(u"Parent"_s));
        }) << "OnCollapsed Parent" << "Parent(Leaf one,Leaf two),Closed(Hidden),Lone leaf";
        // One entry is expected although the call covers the whole tree, since Parent is expanded
        // already.
        QTest::newRow("expandAll") << Action([](EventsFixture& f) { static_cast<QTreeView*>(f.tree)->expandAll(); })
                                   << "OnExpanded Closed" << "Parent+(Leaf one,Leaf two),Closed+(Hidden),Lone leaf";
    }

    void callsThroughQTreeViewCannotBeRefused()
    {
        QFETCH(Action, action);
        QFETCH(QString, told);
        QFETCH(QString, nodes);
        EventsFixture f;
        // Refusing handlers make the test strict: a call that did ask would add its question to
        // the log and leave the tree unchanged.
        f.logEvents(false);
        action(f);
        // QTreeView's non-virtual functions run its own code: nothing is
        // asked, and the change is told as any other.
        QCOMPARE(f.log.join(u"; "), told);
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), nodes);
    }

    // Entries that begin with a small letter come from Qt's own signals, which the test connects
    // to the same log. The lists thus fix the place of expanded between OnExpanding and
    // OnExpanded, and of collapsed likewise.
    void eventsComeInThePlatformsOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("press on a leaf's label")
            << "Leaf one" << Action([](EventsFixture& f) { f.press(u"Lone leaf"_s); })
            << QStringList{u"OnChanging Lone leaf"_s, u"OnChange Lone leaf"_s, u"OnLeafNodeChecked Lone leaf"_s};
        // The leaf is current already, so there is no change to ask about or to tell, but the
        // press still reports the leaf.
        QTest::newRow("press on the current leaf's label")
            << "Leaf one" << Action([](EventsFixture& f) { f.press(u"Leaf one"_s); })
            << QStringList{u"OnLeafNodeChecked Leaf one"_s};
        QTest::newRow("press on a button")
            << "Leaf one" << Action([](EventsFixture& f) { f.press(u"Closed"_s, true); })
            << QStringList{u"OnExpanding Closed"_s, u"expanded Closed"_s, u"OnExpanded Closed"_s};
        // Leaf two is a leaf as well, yet no OnLeafNodeChecked is expected: moving to a leaf by
        // key does not count as the press does.
        QTest::newRow("Down") << "Leaf one" << Action([](EventsFixture& f) { f.key(Qt::Key_Down); })
                              << QStringList{u"OnChanging Leaf two"_s, u"OnChange Leaf two"_s};
        // The selection is asked about before Closed is expanded to show the node, so refusing
        // OnChanging leaves Closed collapsed. OnChange comes last, when Hidden has its row.
        QTest::newRow("Select of a hidden node")
            << "Leaf one" << Action([](EventsFixture& f) { f.node(u"Hidden"_s).Select(); })
            << QStringList{u"OnChanging Hidden"_s, u"OnExpanding Closed"_s, u"expanded Closed"_s,
                           u"OnExpanded Closed"_s, u"OnChange Hidden"_s};
        // Parent is the one open node and so the one asked. Leaf one loses its row by this, but no
        // change of the current node is expected to be reported.
        QTest::newRow("collapseAll")
            << "Leaf one" << Action([](EventsFixture& f) { f.tree->collapseAll(); })
            << QStringList{u"OnCollapsing Parent"_s, u"collapsed Parent"_s, u"OnCollapsed Parent"_s};
        // The whole expansion falls between OnChanging and OnChange: whoever hears OnChange finds
        // the node already open.
        QTest::newRow("AutoExpand") << "Leaf one" << Action([](EventsFixture& f) {
            f.tree->SetAutoExpand(true);
            f.tree->setCurrentIndex(f.index(u"Closed"_s));
        }) << QStringList{u"OnChanging Closed"_s, u"OnExpanding Closed"_s, u"expanded Closed"_s, u"OnExpanded Closed"_s,
                          u"OnChange Closed"_s};
        // No OnChanging here: the deletion moves the current node to Leaf one without asking, and
        // tells it after OnDeletion.
        QTest::newRow("deleting the current node")
            << "Leaf two" << Action([](EventsFixture& f) { f.node(u"Leaf two"_s).Delete(); })
            << QStringList{u"OnDeletion Leaf two"_s, u"OnChange Leaf one"_s};
    }

    void eventsComeInThePlatformsOrder()
    {
        QFETCH(QString, current);
        QFETCH(Action, action);
        QFETCH(QStringList, log);
        EventsFixture f(current);
        f.logEvents(true);
        connect(f.tree, &QTreeView::expanded, f.tree,
                [&f](const QModelIndex& index) { f.log << u"expanded "_s + index.data().toString(); });
        connect(f.tree, &QTreeView::collapsed, f.tree,
                [&f](const QModelIndex& index) { f.log << u"collapsed "_s + index.data().toString(); });
        action(f);
        // Joined into one string, so that a failure prints both sequences in full and not just the
        // first entry that differs.
        QCOMPARE(f.log.join(u"; "), log.join(u"; "));
    }

    // checked is the expected number of OnLeafNodeChecked entries, and it also decides what
    // HideSelection must be at the end.
    void leafNodeCheckedOnlyForASelectedLeaf_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("selection");
        QTest::newRow("allowed") << "Leaf one" << true << 1 << "Lone leaf";
        QTest::newRow("refused") << "Leaf one" << false << 0 << "Leaf one";
        // No change to refuse: the press reports the leaf again.
        QTest::newRow("the current leaf, refusing") << "Lone leaf" << false << 1 << "Lone leaf";
    }

    void leafNodeCheckedOnlyForASelectedLeaf()
    {
        QFETCH(QString, current);
        QFETCH(bool, allow);
        QFETCH(int, checked);
        QFETCH(QString, selection);
        EventsFixture f(current);
        // The fixture has switched this off; it is switched on again so that the press has
        // something to turn off. With checked at 1 it must end false, with 0 it must still be
        // true.
        f.tree->SetHideSelection(true);
        f.logEvents(allow);
        f.press(u"Lone leaf"_s);
        QCOMPARE(f.logged(u"OnLeafNodeChecked"_s).size(), checked);
        QCOMPARE(f.selection(), selection);
        // A leaf the user could not choose does not turn HideSelection off.
        QCOMPARE(f.tree->HideSelection(), checked == 0);
    }

    void refusedMatchIsNotSelected_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("asked");
        // A failing QVERIFY returns from the lambda alone. The failure is recorded, but the test
        // function goes on with its own checks.
        QTest::newRow("SelectNextMatch") << Action([](EventsFixture& f) { QVERIFY(!f.tree->SelectNextMatch()); })
                                         << "Leaf two";
        // From Leaf one, the first match, going back wraps round to the last one, Lone leaf.
        QTest::newRow("SelectPreviousMatch")
            << Action([](EventsFixture& f) { QVERIFY(!f.tree->SelectPreviousMatch()); }) << "Lone leaf";
        QTest::newRow("F3") << Action([](EventsFixture& f) { f.key(Qt::Key_F3); }) << "Leaf two";
        QTest::newRow("Enter in the search box") << Action([](EventsFixture& f) {
            f.tree->SetSearchBox(f.edit);
            QTest::keyClick(f.edit, Qt::Key_Return);
        }) << "Leaf two";
    }

    void refusedMatchIsNotSelected()
    {
        QFETCH(Action, action);
        QFETCH(QString, asked);
        // Braces are needed: with parentheses this line would declare a function. No node is made
        // current yet because BuildTree replaces the nodes; Leaf one is chosen after it, and
        // before the handlers are set.
        EventsFixture f{QString()};
        f.tree->BuildTree(u"leaf"_s);
        f.tree->setCurrentIndex(f.index(u"Leaf one"_s));
        f.logEvents(false);
        QSignalSpy matches(f.tree, &TZelmSearchTreeview::matchSelected);
        action(f);
        // Comparing the whole log shows that the match is asked about once, and that after Leaf
        // two is refused Lone leaf is not tried instead.
        QCOMPARE(f.log, QStringList{u"OnChanging "_s + asked});
        QCOMPARE(matches.count(), 0);
        QCOMPARE(f.tree->currentIndex(), f.index(u"Leaf one"_s));
    }

    void additionsAndDeletions_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("nodes");
        const QString outline = u"0:A;1:B;2:C;1:D;0:E"_s;
        // Wraps an edit into an Action that hands it the tree's nodes and D. The parameter is a
        // plain function pointer, so the lambdas passed in must not capture anything.
        auto add = [](void (*edit)(const TTreeNodes&, const TTreeNode&)) {
            return Action([edit](EventsFixture& f) { edit(f.tree->Items(), f.node(u"D"_s)); });
        };
        QTest::newRow("AddChild") << outline << add([](const TTreeNodes& items, const TTreeNode& at) {
            items.AddChild(at, u"N"_s);
        }) << QStringList{u"OnAddition N"_s} << "A(B(C),D(N)),E";
        QTest::newRow("AddChildFirst") << outline << add([](const TTreeNodes& items, const TTreeNode& at) {
            items.AddChildFirst(at.Parent(), u"N"_s);
        }) << QStringList{u"OnAddition N"_s} << "A(N,B(C),D),E";
        // Add, AddFirst and Insert take a sibling and not a parent. Given D, they put N under A:
        // at the end, at the start, and just before D.
        QTest::newRow("Add") << outline << add([](const TTreeNodes& items, const TTreeNode& at) {
            items.Add(at, u"N"_s);
        }) << QStringList{u"OnAddition N"_s} << "A(B(C),D,N),E";
        QTest::newRow("AddFirst") << outline << add([](const TTreeNodes& items, const TTreeNode& at) {
            items.AddFirst(at, u"N"_s);
        }) << QStringList{u"OnAddition N"_s} << "A(N,B(C),D),E";
        QTest::newRow("Insert") << outline << add([](const TTreeNodes& items, const TTreeNode& at) {
            items.Insert(at, u"N"_s);
        }) << QStringList{u"OnAddition N"_s} << "A(B(C),N,D),E";
        // Under a sort the new node goes to its sorted place, and it is the one told.
        QTest::newRow("AddChildFirst under a sort") << outline << Action([](EventsFixture& f) {
            // Set before the node is added: by text N comes after B and D, so it ends up last
            // although it was added as the first child.
            f.tree->SetSortType(TZelmSearchTreeview::stText);
            f.tree->Items().AddChildFirst(f.node(u"A"_s), u"N"_s);
        }) << QStringList{u"OnAddition N"_s} << "A(B(C),D,N),E";
        QTest::newRow("Delete a leaf") << outline << Action([](EventsFixture& f) { f.node(u"C"_s).Delete(); })
                                       << QStringList{u"OnDeletion C"_s} << "A(B,D),E";
        // Each node of the subtree, children before their parent.
        QTest::newRow("Delete a subtree")
            << outline << Action([](EventsFixture& f) { f.node(u"A"_s).Delete(); })
            << QStringList{u"OnDeletion C"_s, u"OnDeletion B"_s, u"OnDeletion D"_s, u"OnDeletion A"_s} << "E";
        // The order holds at any depth: C goes before B, then D before A, then E, and R last of
        // all. F lies outside the subtree and is not told.
        QTest::newRow("Delete a deeper subtree")
            << u"0:R;1:A;2:B;3:C;2:D;1:E;0:F"_s << Action([](EventsFixture& f) { f.node(u"R"_s).Delete(); })
            << QStringList{u"OnDeletion C"_s, u"OnDeletion B"_s, u"OnDeletion D"_s, u"OnDeletion A"_s,
                           u"OnDeletion E"_s, u"OnDeletion R"_s}
            << "F";
        // The same node in a new place: neither.
        QTest::newRow("MoveTo") << outline << Action([](EventsFixture& f) {
            f.node(u"C"_s).MoveTo(f.node(u"E"_s), naAddChild);
        }) << QStringList{} << "A(B,D),E(C)";
        QTest::newRow("SetText") << outline << Action([](EventsFixture& f) { f.node(u"C"_s).SetText(u"X"_s); })
                                 << QStringList{} << "A(B(X),D),E";
    }

    void additionsAndDeletions()
    {
        QFETCH(QString, outline);
        QFETCH(Action, action);
        QFETCH(QStringList, log);
        QFETCH(QString, nodes);
        // No node is made current, because deleting a current node would add an OnChange entry to
        // a log that is compared as a whole.
        EventsFixture f(QString(), outline);
        // The log names each node by its text: a deleted one is still whole
        // while it is told.
        f.logEvents(true);
        action(f);
        QCOMPARE(f.log, log);
        QCOMPARE(RenderTree(*f.tree), nodes);
    }

    void changeDelayReportsTheLastChangeOnce_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("reported");
        QTest::newRow("no delay, one move") << 0 << 1 << "Leaf two";
        QTest::newRow("a delay, one move") << 40 << 1 << "Leaf two";
        // The moves go from Leaf one to Leaf two, Closed and Hidden, which has a row because the
        // test expands Closed first. Of the three, the last alone is reported.
        QTest::newRow("a delay, three moves within it") << 40 << 3 << "Hidden";
    }

    void changeDelayReportsTheLastChangeOnce()
    {
        QFETCH(int, delay);
        QFETCH(int, moves);
        QFETCH(QString, reported);
        EventsFixture f;
        f.node(u"Closed"_s).Expand();
        f.tree->SetChangeDelay(delay);
        QCOMPARE(f.tree->ChangeDelay(), delay);
        // A property that does not exist also reads as 0, so it is the rows with 40 that prove the
        // property works.
        QCOMPARE(f.tree->property("ChangeDelay").toInt(), delay);
        f.logEvents(true);
        const Spies spies(f.tree);
        for (int i = 0; i < moves; ++i)
            f.key(Qt::Key_Down);
        // Qt's signal comes at once, whatever the delay.
        QCOMPARE(spies.current.count(), moves);
        // Without a delay the report has to be there as soon as the key has been handled, with no
        // waiting.
        if (delay == 0) {
            QCOMPARE(f.logged(u"OnChange "_s), QStringList{u"OnChange "_s + reported});
            return;
        }
        // Has to come before the waiting check, which runs the event loop and so lets the timer
        // fire.
        QCOMPARE(f.logged(u"OnChange "_s).size(), 0);
        QTRY_COMPARE(f.logged(u"OnChange "_s), QStringList{u"OnChange "_s + reported});
        // The waiting check ends at the first match. Another 80 ms at a delay of 40 give a wrong
        // second report the time to show up.
        QTest::qWait(2 * delay);
        QCOMPARE(f.logged(u"OnChange "_s).size(), 1);
    }

    void changeWithinTheDelayStartsItAgain()
    {
        // A change half-way through the delay: OnChange comes after the
        // first change's delay ran out, which a timer started right after
        // that change marks (Qt fires timers due at once in the order they
        // were started).
        constexpr int delay = 120;
        EventsFixture f;
        f.tree->SetChangeDelay(delay);
        f.logEvents(true);
        f.key(Qt::Key_Down);
        // Traced with 120: the first move makes its report due at 120 and this mark is due then
        // too; the second move at 60 puts the report off to 180. Without the restart OnChange
        // would come before the mark.
        QTimer::singleShot(delay, f.tree, [&f] { f.log << u"first delay over"_s; });
        QTimer::singleShot(delay / 2, f.tree, [&f] { f.key(Qt::Key_Down); });
        QTRY_COMPARE(f.logged(u"OnChange "_s).size(), 1);
        QCOMPARE(f.log.last(), u"OnChange Closed"_s);
        QVERIFY(f.log.contains(u"first delay over"_s));
        // The mark stands directly before OnChange. The log is expected to hold two OnChanging
        // entries, the mark and OnChange, which puts the mark at index 2 of 4.
        QCOMPARE(f.log.indexOf(u"first delay over"_s), f.log.size() - 2);
    }

    void delayedChangeReportsItsErrorThroughTheDispatcher()
    {
        // OnChange runs from the event loop then: an error must not unwind
        // through Qt's frames.
        EventsFixture f;
        QString caught;
        // Belongs to the class and not to this one tree, and it refers to the local caught, so it
        // must not be called once this test has returned.
        TZelmSearchTreeview::SetEventDispatcher([&caught](const std::function<void()>& handling) {
            try {
                handling();
            } catch (const EEditError& error) {
                caught = QString::fromStdU16String(error.Message());
            }
        });
        // A delay above 0 is what moves OnChange out of the key press and into the event loop.
        f.tree->SetChangeDelay(10);
        // The node's text is the message, so the caught error also shows which node the handler
        // was given.
        f.tree->SetOnChange([](QObject*, const TTreeNode& node) { throw EEditError(node.Text().toStdU16String()); });
        f.key(Qt::Key_Down);
        QTRY_COMPARE(caught, u"Leaf two"_s);
        TZelmSearchTreeview::SetEventDispatcher({});
    }

    void rebuildRaisesNoNodeEvent_data()
    {
        QTest::addColumn<Action>("action");
        QTest::newRow("typing into the search box") << Action([](EventsFixture& f) {
            f.tree->SetSearchBox(f.edit);
            QTest::keyClicks(f.edit, u"le"_s);
        });
        QTest::newRow("clearing the search box, keeping the current node") << Action([](EventsFixture& f) {
            f.tree->SetSearchBox(f.edit);
            f.edit->setText(u"hid"_s);
            f.tree->SetKeepCurrentOnClear(true);
            // This choice does raise events, which is why the log is cleared after it and before
            // the step under test.
            f.tree->setCurrentIndex(f.index(u"Hidden"_s));
            f.log.clear();
            f.edit->clear(); // Hidden current again, Closed expanded
            // Makes sure the clearing did choose Hidden again; otherwise an empty log would prove
            // little.
            QCOMPARE(f.tree->currentIndex(), f.index(u"Hidden"_s));
        });
        QTest::newRow("BuildTree with a filter") << Action([](EventsFixture& f) { f.tree->BuildTree(u"two"_s); });
        QTest::newRow("BuildTree without") << Action([](EventsFixture& f) { f.tree->BuildTree(QString()); });
        QTest::newRow("LoadFromFile") << Action([](EventsFixture& f) {
            f.tree->LoadFromFile(WriteOutline(f.dir, u"b.txt"_s, u"0:X;1:Y"_s));
        });
        // A change reported later names a node the rebuild replaced.
        QTest::newRow("pending OnChange") << Action([](EventsFixture& f) {
            // Ten seconds keep the report pending for certain while the tree is rebuilt. The test
            // does not wait for them but looks at the private timer, which the rebuild must have
            // stopped.
            f.tree->SetChangeDelay(10000);
            f.key(Qt::Key_Down);
            f.log.clear();
            f.tree->BuildTree(u"l"_s);
            QVERIFY(!TZelmSearchTreeviewPrivate::get(f.tree)->events.changeTimer.isActive());
        });
    }

    void rebuildRaisesNoNodeEvent()
    {
        QFETCH(Action, action);
        EventsFixture f;
        f.logEvents(true);
        action(f);
        QCOMPARE(f.log, QStringList());
    }
};

// Provides main with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT in a source file needs its meta-object code compiled along with
// it.
QTEST_MAIN(EventsTest)
#include "tst_events.moc"

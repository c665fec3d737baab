// The search box binding and the search-mode event: every change of the
// bound edit's text rebuilds the tree and reports the search mode.
#include "WidgetFixture.h"

#include <QLineEdit>
#include <QToolButton>

#include <memory>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// A tree with outline A loaded that records its search-mode events.
struct RecordingTree : LoadedTree {
    // LoadedTree's constructor has already loaded outline A when the handler is set here, so
    // events starts empty. The handler keeps this, so a RecordingTree must stay at its address for
    // as long as its tree can call back.
    RecordingTree() : LoadedTree(outlineA)
    {
        tree.SetOnSearchModeChanged([this](QObject* sender, bool mode) {
            // A failed QCOMPARE in the lambda leaves just the lambda: nothing is recorded for that
            // call, and the test's own comparison of events then fails too.
            QCOMPARE(sender, &tree);
            // The handler runs after the rebuild: it sees the new tree.
            events << QStringLiteral("%1:%2").arg(mode).arg(RenderTree(tree));
        });
    }
    // One entry per event, the mode as 1 or 0, a colon, then the tree as RenderTree writes it:
    // "1:Tools(Saw)" for a tree filtered by "saw".
    QStringList events;
};

} // namespace

// Each slot makes its own trees and edits, so no binding carries over to the next test. The event
// dispatcher is set on the class instead, and a slot that installs one has to take it off again.
class SearchBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingTwoLettersThenErasingThem()
    {
        RecordingTree recording;
        QLineEdit edit;
        recording.tree.SetSearchBox(&edit);
        QCOMPARE(recording.tree.SearchBox(), &edit);

        // keyClicks sends the letters one by one, so the edit goes through "r", "re", "r" and "",
        // four changes and four events. "Black cherry" holds an r but no "re", which is why it
        // leaves at the second letter and returns at the third.
        QTest::keyClicks(&edit, u"re"_s);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(recording.events, QStringList({
            u"1:Colors(Red,Green),Fruits(Cherry(Red cherry,Black cherry)),Tools(Shredder)"_s,
            u"1:Colors(Red,Green),Fruits(Cherry(Red cherry)),Tools(Shredder)"_s,
            u"1:Colors(Red,Green),Fruits(Cherry(Red cherry,Black cherry)),Tools(Shredder)"_s,
            u"0:"_s + treeA,
        }));
        QVERIFY(!recording.tree.SearchMode());
        QVERIFY(!FindNode(recording.tree, u"Colors"_s).Expanded());
    }

    void bindingRunsNoRebuildUntilTheTextChanges()
    {
        RecordingTree recording;
        // The edit holds "cherry" before it is bound. Binding does not read that text, so the tree
        // stays unfiltered until setText makes a change.
        QLineEdit edit(u"cherry"_s);
        recording.tree.SetSearchBox(&edit);
        QVERIFY(recording.events.isEmpty());
        QVERIFY(!recording.tree.SearchMode());
        QCOMPARE(RenderTree(recording.tree), treeA);
        edit.setText(u"saw"_s);
        QCOMPARE(recording.events, QStringList({u"1:Tools(Saw)"_s}));
    }

    void nullSearchBoxKeepsTheBinding()
    {
        RecordingTree recording;
        QLineEdit edit;
        recording.tree.SetSearchBox(&edit);
        // A null argument is ignored rather than taken as a request to unbind: the edit bound
        // before still drives the tree.
        recording.tree.SetSearchBox(nullptr);
        QCOMPARE(recording.tree.SearchBox(), &edit);
        edit.setText(u"saw"_s);
        QCOMPARE(recording.events, QStringList({u"1:Tools(Saw)"_s}));
    }

    void anEditFollowsOnlyTheTreeThatBoundItLast()
    {
        RecordingTree first;
        RecordingTree second;
        QLineEdit edit;
        first.tree.SetSearchBox(&edit);
        // Binding the edit to the second tree takes it from the first, so the change below reaches
        // one tree and the first never enters search mode.
        second.tree.SetSearchBox(&edit);
        edit.setText(u"saw"_s);
        QVERIFY(first.events.isEmpty());
        QCOMPARE(second.events, QStringList({u"1:Tools(Saw)"_s}));
        QVERIFY(!first.tree.SearchMode());
    }

    void rebindingReleasesThePreviousEdit()
    {
        RecordingTree recording;
        QLineEdit oldEdit;
        QLineEdit newEdit;
        recording.tree.SetSearchBox(&oldEdit);
        recording.tree.SetSearchBox(&newEdit);
        oldEdit.setText(u"saw"_s);
        QVERIFY(recording.events.isEmpty());
        newEdit.setText(u"red"_s);
        QCOMPARE(recording.events.size(), 1);
    }

    void theEditsOwnReceiversKeepWorking()
    {
        RecordingTree recording;
        QLineEdit edit;
        edit.setClearButtonEnabled(true);
        int ownReceiverCalls = 0;
        // Connected before the tree binds the edit. If binding dropped more of the edit's
        // connections than a tree's own, this counter would stay at 0 and the clear button would
        // stop following the text.
        QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&] { ++ownReceiverCalls; });
        recording.tree.SetSearchBox(&edit);
        // The edit must be on screen for the clear button to report itself visible and to take a
        // mouse click.
        edit.resize(200, 30);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, u"saw"_s);
        QCOMPARE(ownReceiverCalls, 3);

        // The clear button is driven by the edit's own textChanged receiver.
        auto* clear = edit.findChild<QToolButton*>();
        QVERIFY(clear);
        // The button may appear a little after the text does, so its visibility is polled instead
        // of read once.
        QTRY_VERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(edit.text(), QString());
        // Three typed letters made three calls; the click clears the text in one change and makes
        // the fourth.
        QCOMPARE(ownReceiverCalls, 4);
        QCOMPARE(recording.events.last(), u"0:"_s + treeA);
    }

    void editOutlivingTheTree()
    {
        // Declared outside the inner block so that the tree is destroyed first and the edit can
        // still emit textChanged.
        QLineEdit edit;
        {
            TZelmSearchTreeview tree;
            tree.SetSearchBox(&edit);
        }
        edit.setText(u"after the tree is gone"_s); // must not reach the destroyed tree
        QCOMPARE(edit.text(), u"after the tree is gone"_s);
    }

    void treeOutlivingTheEdit()
    {
        TZelmSearchTreeview tree;
        {
            QLineEdit edit;
            tree.SetSearchBox(&edit);
        }
        // The edit's destruction resets the binding to null, and the tree can then take another
        // edit.
        QCOMPARE(tree.SearchBox(), nullptr);
        QLineEdit next;
        tree.SetSearchBox(&next);
        next.setText(u"x"_s);
        // The tree has no outline and finds nothing, yet it is in search mode: the mode follows
        // the filter text, not the result.
        QVERIFY(tree.SearchMode());
    }

    void aLevelErrorWhileTypingRaisesNoEvent()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QStringList events;
        tree.SetOnSearchModeChanged([&](QObject*, bool mode) { events << QString::number(mode); });
        // The load throws but the tree keeps the lines it read, so a later rebuild can run into
        // the same level jump.
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 tree.LoadFromFile(WriteOutline(dir, u"bad.txt"_s, outlineLevelError)));
        QLineEdit edit;
        tree.SetSearchBox(&edit);

        // A program's dispatcher takes the error where the edit reported the change.
        QStringList reported;
        // The dispatcher is set for the class and holds a reference to the local list, so it is
        // taken off right after the key press, before a check can leave the function.
        TZelmSearchTreeview::SetEventDispatcher([&](const std::function<void()>& handling) {
            try {
                handling();
            } catch (const zelm::ETreeViewError& error) {
                reported << QString::fromStdU16String(error.Message());
            }
        });
        QTest::keyClicks(&edit, u"d"_s);
        TZelmSearchTreeview::SetEventDispatcher({});
        QCOMPARE(reported, QStringList({levelErrorMessage}));
        QVERIFY(events.isEmpty());
        // The mode is switched on before the rebuild and the event comes after it, so an error in
        // between leaves search mode on with no event raised. Root had been built by then and
        // stays.
        QVERIFY(tree.SearchMode());
        QCOMPARE(edit.text(), u"d"_s);
        QCOMPARE(RenderTree(tree, Marks::Expanded), u"Root"_s);

        // Under "d" the line Deep matches and needs a parent one level up that does not exist.
        // "xyz" matches no line, so Deep is never placed and the rebuild completes.
        edit.setText(u"xyz"_s); // the next change rebuilds again, and now succeeds
        QCOMPARE(events, QStringList({u"1"_s}));
        QCOMPARE(RenderTree(tree), u"Root"_s);
    }

    void withoutADispatcherTheErrorGoesOnToTheCaller()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 tree.LoadFromFile(WriteOutline(dir, u"bad.txt"_s, u"0:Root;2:Deep"_s)));
        QLineEdit edit;
        tree.SetSearchBox(&edit);
        // Straight from the handler, not through the edit's signal, so that
        // nothing unwinds through Qt's frames.
        {
            // The blocker keeps setText from starting a rebuild of its own. SearchBoxChange then
            // reads "deep" from the edit.
            const QSignalBlocker quiet(edit);
            edit.setText(u"deep"_s);
        }
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError, tree.SearchBoxChange(&edit));
        QVERIFY(tree.SearchMode());
    }

    void loadingLeavesSearchModeWithoutAnEvent()
    {
        RecordingTree recording;
        QLineEdit edit;
        recording.tree.SetSearchBox(&edit);
        edit.setText(u"saw"_s);
        // Typing "saw" has recorded an event. Clearing the list here lets the check after the load
        // show that the load added none.
        recording.events.clear();

        recording.tree.LoadFromFile(WriteOutline(recording.dir, u"b.txt"_s, u"0:Saws;1:Hand saw;1:Jigsaw;0:Drills"_s));
        QVERIFY(!recording.tree.SearchMode());
        QVERIFY(recording.events.isEmpty());
        // The load drops the filter but leaves the edit's text alone, so the edit reads "saw"
        // above an unfiltered tree until the next change filters again.
        QCOMPARE(edit.text(), u"saw"_s);
        QCOMPARE(RenderTree(recording.tree), u"Saws(Hand saw,Jigsaw),Drills"_s);

        edit.setText(u"jig"_s);
        QCOMPARE(recording.events, QStringList({u"1:Saws(Jigsaw)"_s}));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SearchBoxTest)
#include "tst_searchbox.moc"

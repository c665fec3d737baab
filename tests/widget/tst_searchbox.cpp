// The search box binding and the search-mode event: every change of the
// bound edit's text rebuilds the tree and reports the search mode.
#include "WidgetFixture.h"

#include <QLineEdit>
#include <QToolButton>

#include <memory>

using namespace fixture;

namespace {

/// A tree with outline A loaded that records its search-mode events.
struct RecordingTree : LoadedTree {
    RecordingTree() : LoadedTree(outlineA)
    {
        tree.SetOnSearchModeChanged([this](QObject* sender, bool mode) {
            QCOMPARE(sender, &tree);
            // The handler runs after the rebuild: it sees the new tree.
            events << QStringLiteral("%1:%2").arg(mode).arg(RenderTree(tree));
        });
    }
    QStringList events;
};

} // namespace

class SearchBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingTwoLettersThenErasingThem()
    {
        RecordingTree recording;
        QLineEdit edit;
        recording.tree.SetSearchBox(&edit);
        QCOMPARE(recording.tree.SearchBox(), &edit);

        QTest::keyClicks(&edit, "re");
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(recording.events, QStringList({
            "1:Colors(Red,Green),Fruits(Cherry(Red cherry,Black cherry)),Tools(Shredder)",
            "1:Colors(Red,Green),Fruits(Cherry(Red cherry)),Tools(Shredder)",
            "1:Colors(Red,Green),Fruits(Cherry(Red cherry,Black cherry)),Tools(Shredder)",
            "0:" + treeA,
        }));
        QVERIFY(!recording.tree.SearchMode());
        QVERIFY(!FindNode(recording.tree, "Colors").Expanded());
    }

    void bindingRunsNoRebuildUntilTheTextChanges()
    {
        RecordingTree recording;
        QLineEdit edit("cherry");
        recording.tree.SetSearchBox(&edit);
        QVERIFY(recording.events.isEmpty());
        QVERIFY(!recording.tree.SearchMode());
        QCOMPARE(RenderTree(recording.tree), treeA);
        edit.setText("saw");
        QCOMPARE(recording.events, QStringList({"1:Tools(Saw)"}));
    }

    void nullSearchBoxKeepsTheBinding()
    {
        RecordingTree recording;
        QLineEdit edit;
        recording.tree.SetSearchBox(&edit);
        recording.tree.SetSearchBox(nullptr);
        QCOMPARE(recording.tree.SearchBox(), &edit);
        edit.setText("saw");
        QCOMPARE(recording.events, QStringList({"1:Tools(Saw)"}));
    }

    void anEditFollowsOnlyTheTreeThatBoundItLast()
    {
        RecordingTree first;
        RecordingTree second;
        QLineEdit edit;
        first.tree.SetSearchBox(&edit);
        second.tree.SetSearchBox(&edit);
        edit.setText("saw");
        QVERIFY(first.events.isEmpty());
        QCOMPARE(second.events, QStringList({"1:Tools(Saw)"}));
        QVERIFY(!first.tree.SearchMode());
    }

    void rebindingReleasesThePreviousEdit()
    {
        RecordingTree recording;
        QLineEdit oldEdit;
        QLineEdit newEdit;
        recording.tree.SetSearchBox(&oldEdit);
        recording.tree.SetSearchBox(&newEdit);
        oldEdit.setText("saw");
        QVERIFY(recording.events.isEmpty());
        newEdit.setText("red");
        QCOMPARE(recording.events.size(), 1);
    }

    void theEditsOwnReceiversKeepWorking()
    {
        RecordingTree recording;
        QLineEdit edit;
        edit.setClearButtonEnabled(true);
        int ownReceiverCalls = 0;
        QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&] { ++ownReceiverCalls; });
        recording.tree.SetSearchBox(&edit);
        edit.resize(200, 30);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, "saw");
        QCOMPARE(ownReceiverCalls, 3);

        // The clear button is driven by the edit's own textChanged receiver.
        auto* clear = edit.findChild<QToolButton*>();
        QVERIFY(clear);
        QTRY_VERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(edit.text(), QString());
        QCOMPARE(ownReceiverCalls, 4);
        QCOMPARE(recording.events.last(), "0:" + treeA);
    }

    void editOutlivingTheTree()
    {
        QLineEdit edit;
        {
            TZelmSearchTreeview tree;
            tree.SetSearchBox(&edit);
        }
        edit.setText("after the tree is gone"); // must not reach the destroyed tree
        QCOMPARE(edit.text(), "after the tree is gone");
    }

    void treeOutlivingTheEdit()
    {
        TZelmSearchTreeview tree;
        {
            QLineEdit edit;
            tree.SetSearchBox(&edit);
        }
        QCOMPARE(tree.SearchBox(), nullptr);
        QLineEdit next;
        tree.SetSearchBox(&next);
        next.setText("x");
        QVERIFY(tree.SearchMode());
    }

    void aLevelErrorWhileTypingRaisesNoEvent()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QStringList events;
        tree.SetOnSearchModeChanged([&](QObject*, bool mode) { events << QString::number(mode); });
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError, tree.LoadFromFile(WriteOutline(dir, "bad.txt", outlineLevelError)));
        QLineEdit edit;
        tree.SetSearchBox(&edit);

        // A program's dispatcher takes the error where the edit reported the change.
        QStringList reported;
        TZelmSearchTreeview::SetEventDispatcher([&](const std::function<void()>& handling) {
            try {
                handling();
            } catch (const zelm::ETreeViewError& error) {
                reported << QString::fromStdU16String(error.Message());
            }
        });
        QTest::keyClicks(&edit, "d");
        TZelmSearchTreeview::SetEventDispatcher({});
        QCOMPARE(reported, QStringList({levelErrorMessage}));
        QVERIFY(events.isEmpty());
        QVERIFY(tree.SearchMode());
        QCOMPARE(edit.text(), "d");
        QCOMPARE(RenderTree(tree, Marks::Expanded), "Root");

        edit.setText("xyz"); // the next change rebuilds again, and now succeeds
        QCOMPARE(events, QStringList({"1"}));
        QCOMPARE(RenderTree(tree), "Root");
    }

    void withoutADispatcherTheErrorGoesOnToTheCaller()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError, tree.LoadFromFile(WriteOutline(dir, "bad.txt", "0:Root;2:Deep")));
        QLineEdit edit;
        tree.SetSearchBox(&edit);
        // Straight from the handler, not through the edit's signal, so that
        // nothing unwinds through Qt's frames.
        {
            const QSignalBlocker quiet(edit);
            edit.setText("deep");
        }
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError, tree.SearchBoxChange(&edit));
        QVERIFY(tree.SearchMode());
    }

    void loadingLeavesSearchModeWithoutAnEvent()
    {
        RecordingTree recording;
        QLineEdit edit;
        recording.tree.SetSearchBox(&edit);
        edit.setText("saw");
        recording.events.clear();

        recording.tree.LoadFromFile(WriteOutline(recording.dir, "b.txt", "0:Saws;1:Hand saw;1:Jigsaw;0:Drills"));
        QVERIFY(!recording.tree.SearchMode());
        QVERIFY(recording.events.isEmpty());
        QCOMPARE(edit.text(), "saw");
        QCOMPARE(RenderTree(recording.tree), "Saws(Hand saw,Jigsaw),Drills");

        edit.setText("jig");
        QCOMPARE(recording.events, QStringList({"1:Saws(Jigsaw)"}));
    }
};

QTEST_MAIN(SearchBoxTest)
#include "tst_searchbox.moc"

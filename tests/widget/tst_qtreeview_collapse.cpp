// Collapsing a node that holds, neighbours or is the current item: the
// current item and the selection stay where a plain QTreeView leaves them,
// with the same selection-model signals, whichever way the collapse comes.
#include "PlainTree.h"

#include <QKeySequence>
#include <QSignalSpy>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Does the same thing to the widget and to a plain QTreeView and demands the same outcome.
// PlainTree is built from the widget once that is expanded and shown; both then get the same
// current item. A Record is attached to each selection model just before the step under test, so
// that signals from the preparation stay out, and Record::compare finally matches the logged
// signals and the end state. Everything is compared as text, since the two views have separate
// models whose indexes cannot equal each other.
const QString outline = u"0:Alpha;1:Alpha One;2:Leaf a1x;2:Leaf a1y;1:Alpha Two leaf;"
                         "0:Beta;1:Beta Deeper;2:Beta Deeper leaf;0:Gamma leaf"_s;

// The AsBase values call through a QTreeView pointer. QTreeView::collapse and setExpanded are not
// virtual, so such a call runs QTreeView's own function whatever the widget declares under the
// same name.
enum class Way { Button, Collapse, CollapseAsBase, SetExpanded, SetExpandedAsBase, NodeCollapse };

/// What one view's selection model did and holds after the collapse.
struct Record {
    QString current;
    QStringList selected;
    QStringList currentChanges;   // "previous > current" per signal
    QStringList selectionChanges; // "+selected -deselected" per signal

    // Starts logging at once. The lambdas hold this, so a record has to stay where it was built;
    // its QObject member already rules out copying.
    explicit Record(QItemSelectionModel* selection) : selection_(selection)
    {
        QObject::connect(selection, &QItemSelectionModel::currentChanged, &context_,
                         [this](const QModelIndex& now, const QModelIndex& before) {
                             // When the current item moves from Leaf a1y to Alpha One, this logs
                             // "Leaf a1y > Alpha One". An invalid index has no text and leaves its
                             // side empty.
                             currentChanges << before.data().toString() + u" > "_s + now.data().toString();
                         });
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, &context_,
                         [this](const QItemSelection& added, const QItemSelection& removed) {
                             // One entry per signal, so a change that one view reports in two
                             // steps and the other in one is a difference, even if both end with
                             // the same selection.
                             selectionChanges << u"+"_s + textsOf(added.indexes()).join(u',') + u" -"_s
                                                     + textsOf(removed.indexes()).join(u',');
                         });
    }
    // Reads the end state, so it belongs after the step under test; until then current and
    // selected are empty. The signal lists fill by themselves.
    void take()
    {
        current = selection_->currentIndex().data().toString();
        selected = textsOf(selection_->selectedIndexes());
    }
    /// Compares what two views did, after each took its record.
    static void compare(Record& ours, Record& theirs)
    {
        // The checks below return from this function when they fail, not from the calling test,
        // which goes on with its next statement.
        ours.take();
        theirs.take();
        QCOMPARE(ours.current, theirs.current);
        QCOMPARE(ours.selected, theirs.selected);
        QCOMPARE(ours.currentChanges, theirs.currentChanges);
        QCOMPARE(ours.selectionChanges, theirs.selectionChanges);
    }

private:
    QItemSelectionModel* selection_;
    // The context of both connections. It is destroyed with the record and takes them along, so no
    // later signal reaches a record that is gone.
    QObject context_;
};

/// Makes current the current item, selected with second (when given).
void prepare(QItemSelectionModel* selection, const QModelIndex& current, const QModelIndex& second)
{
    // This clears the old selection, so second has to be added after it. Adding second does not
    // move the current item.
    selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    if (second.isValid())
        selection->select(second, QItemSelectionModel::Select);
}

} // namespace

// Lets a Way be stored in a test data column and fetched from it.
Q_DECLARE_METATYPE(Way)

class CollapseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currentAndSelectionStayAsQTreeViewLeavesThem_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("second"); // also selected, multi selection; empty: single selection
        struct Place {
            const char* name;
            const char* current;
            const char* second;
        };
        struct Target {
            const char* node;
            QList<Place> places;
        };
        // For each node to collapse, the places put the current item above it, on it, inside it or
        // below it. Inside is the case where the collapse hides the current item, and there the
        // second item is hidden along with it.
        const QList<Target> targets = {
            {"Alpha One",
             {{"above", "Alpha", "Gamma leaf"},
              {"on", "Alpha One", "Beta"},
              {"inside", "Leaf a1y", "Leaf a1x"},
              {"below", "Alpha Two leaf", "Alpha"}}},
            {"Beta",
             {{"above", "Alpha Two leaf", "Gamma leaf"},
              {"on", "Beta", "Leaf a1x"},
              {"inside", "Beta Deeper leaf", "Beta Deeper"},
              {"below", "Gamma leaf", "Alpha"}}},
        };
        const QList<std::pair<Way, const char*>> ways = {
            {Way::Button, "button"},
            {Way::Collapse, "collapse"},
            {Way::CollapseAsBase, "QTreeView::collapse"},
            {Way::SetExpanded, "setExpanded"},
            {Way::SetExpandedAsBase, "QTreeView::setExpanded"},
            {Way::NodeCollapse, "TTreeNode::Collapse"},
        };
        // Two nodes, four places, six ways and two selection modes give 96 rows, with names such
        // as "Alpha One, button, current inside, multi". A single-selection row gets an empty
        // second item, from which the test derives the mode.
        for (const Target& target : targets)
            for (const Place& place : target.places)
                for (const auto& [way, wayName] : ways)
                    for (const bool multi : {false, true})
                        QTest::addRow("%s, %s, current %s, %s", target.node, wayName, place.name,
                                      multi ? "multi" : "single")
                            << target.node << way << place.current << (multi ? place.second : "");
    }

    void currentAndSelectionStayAsQTreeViewLeavesThem()
    {
        QFETCH(QString, node);
        QFETCH(Way, way);
        QFETCH(QString, current);
        QFETCH(QString, second);
        TreeWindow f(outline, {300, 320});
        f.tree->SetMultiSelect(!second.isEmpty());
        f.tree->FullExpand();
        f.Show();
        PlainTree plain(*f.tree);
        // Both trees must look the same beforehand, or a difference found later could not be put
        // down to the collapse.
        QCOMPARE(plain.render(), RenderTree(*f.tree, Marks::Expanded));

        prepare(f.tree->selectionModel(), f.index(current), second.isEmpty() ? QModelIndex() : f.index(second));
        prepare(plain.view.selectionModel(), plain.find(current), second.isEmpty() ? QModelIndex() : plain.find(second));
        // Made after prepare, whose own selection changes would otherwise be logged as if the
        // collapse had caused them.
        Record ours(f.tree->selectionModel());
        Record theirs(plain.view.selectionModel());

        const QModelIndex index = f.index(node);
        const QModelIndex plainIndex = plain.find(node);
        switch (way) {
        case Way::Button: {
            const QRect plainItem = plain.view.visualRect(plainIndex);
            // QTreeView draws the branch indicator in the indentation left of the item, so the
            // click goes half an indentation to the left: 10 pixels if the indentation is 20. The
            // widget names its own spot through ButtonRect.
            QTest::mouseClick(plain.view.viewport(), Qt::LeftButton, {},
                              QPoint(plainItem.left() - plain.view.indentation() / 2, plainItem.center().y()));
            QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, f.tree->ButtonRect(index).center());
            break;
        }
        case Way::Collapse:
            plain.view.collapse(plainIndex);
            f.tree->collapse(index);
            break;
        case Way::CollapseAsBase:
            plain.view.collapse(plainIndex);
            static_cast<QTreeView*>(f.tree)->collapse(index);
            break;
        case Way::SetExpanded:
            plain.view.setExpanded(plainIndex, false);
            f.tree->setExpanded(index, false);
            break;
        case Way::SetExpandedAsBase:
            plain.view.setExpanded(plainIndex, false);
            static_cast<QTreeView*>(f.tree)->setExpanded(index, false);
            break;
        case Way::NodeCollapse:
            // A node object has no counterpart in QTreeView, so collapse() is the yardstick for
            // it.
            plain.view.collapse(plainIndex);
            f.node(node).Collapse();
            break;
        }
        QVERIFY(!plain.view.isExpanded(plainIndex));
        QVERIFY(!f.node(node).Expanded());
        QCOMPARE(rows(*f.tree), plain.rows());

        Record::compare(ours, theirs);
        // The widget's own notion of a selected node has to agree too: valid exactly when the
        // plain view has something selected.
        QCOMPARE(f.tree->Selected().IsValid(), !theirs.selected.isEmpty());
    }

    void keysAfterTheCurrentItemWasHiddenMoveAsInQTreeView_data()
    {
        QTest::addColumn<int>("key");
        // The key travels as an int and is turned back into a Qt::Key in the test; its readable
        // name becomes the row's name.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home,
                                  Qt::Key_Left, Qt::Key_Right, Qt::Key_Plus, Qt::Key_Asterisk})
            QTest::addRow("%s", qPrintable(QKeySequence(key).toString())) << int(key);
    }

    void keysAfterTheCurrentItemWasHiddenMoveAsInQTreeView()
    {
        QFETCH(int, key);
        TreeWindow f(outline, {300, 320});
        f.tree->FullExpand();
        f.Show();
        PlainTree plain(*f.tree);
        f.tree->setCurrentIndex(f.index(u"Leaf a1y"_s));
        plain.view.setCurrentIndex(plain.find(u"Leaf a1y"_s));
        // Hides the current leaf in both views. The records come after this, so they hold just
        // what the key does from that state.
        f.tree->collapse(f.index(u"Alpha One"_s));
        plain.view.collapse(plain.find(u"Alpha One"_s));
        Record ours(f.tree->selectionModel());
        Record theirs(plain.view.selectionModel());
        QTest::keyClick(&plain.view, Qt::Key(key));
        QTest::keyClick(f.tree, Qt::Key(key));
        Record::compare(ours, theirs);
        // QTreeView takes Left on a hidden item for a Left on the first row
        // and collapses that; the widget leaves the tree as it is.
        if (key != Qt::Key_Left)
            QCOMPARE(RenderTree(*f.tree, Marks::Expanded), plain.render());
    }

    void aLargeTreeCollapsesAPaintedNodeThroughQTreeViewToo_data()
    {
        QTest::addColumn<bool>("bySetExpanded");
        QTest::newRow("collapse") << false;
        QTest::newRow("setExpanded") << true;
    }

    void aLargeTreeCollapsesAPaintedNodeThroughQTreeViewToo()
    {
        // More nodes than QTreeView's record of expanded nodes is kept whole for.
        QFETCH(bool, bySetExpanded);
        QStringList lines;
        // 400 groups of one parent and seven leaves make 3200 nodes.
        for (int group = 0; group < 400; ++group) {
            lines << u"0:Group %1"_s.arg(group);
            for (int item = 0; item < 7; ++item)
                lines << u"1:Item %1.%2"_s.arg(group).arg(item);
        }
        TreeWindow f(lines.join(u';'), {300, 320});
        f.tree->FullExpand();
        f.Show();
        // Keeps the test honest: should the threshold grow beyond this tree, the large case would
        // no longer be the one tested, and this check says so.
        QVERIFY(f.tree->Items().Count() > int(BaseExpansionSync::SmallTree));
        PlainTree plain(*f.tree);
        // A leaf inside Group 1, so the collapse below hides the current item.
        f.tree->setCurrentIndex(f.index(u"Item 1.3"_s));
        plain.view.setCurrentIndex(plain.find(u"Item 1.3"_s));
        f.tree->viewport()->grab(); // "Group 1" painted
        Record ours(f.tree->selectionModel());
        Record theirs(plain.view.selectionModel());
        // The base class pointer picks QTreeView's own non-virtual functions, as a caller that
        // knows nothing of the widget would.
        auto* base = static_cast<QTreeView*>(f.tree);
        if (bySetExpanded) {
            base->setExpanded(f.index(u"Group 1"_s), false);
            plain.view.setExpanded(plain.find(u"Group 1"_s), false);
        } else {
            base->collapse(f.index(u"Group 1"_s));
            plain.view.collapse(plain.find(u"Group 1"_s));
        }
        QVERIFY(!f.node(u"Group 1"_s).Expanded());
        // Compares the shown rows as well, since the node reporting itself collapsed does not
        // prove that its children have left the view.
        QCOMPARE(rows(*f.tree), plain.rows());
        Record::compare(ours, theirs);
    }
};

QTEST_MAIN(CollapseTest)
#include "tst_qtreeview_collapse.moc"

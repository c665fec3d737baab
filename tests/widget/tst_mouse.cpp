// The left-button press: a leaf's label selects and reports the leaf, an
// expand button toggles its node, and nothing else ever happens.
#include "WidgetFixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// A window with an edit (holding the focus) above the tree, and a record of
/// everything a press could set off.
class PressFixture : public TreeWindow {
public:
    // Sets up five visible rows: Parent, Leaf one, Leaf two, Closed and Lone leaf. Closed stays
    // collapsed over two further levels, which gives the tests a collapsed button and nodes that
    // are not on display.
    PressFixture()
        : TreeWindow(u"0:Parent;1:Leaf one;1:Leaf two;0:Closed;1:Hidden;2:Below hidden;0:Lone leaf"_s, {300, 300})
    {
        FindNode(*tree, u"Parent"_s).Expand();
        // A failed check in the handler returns before the label is recorded, so the test's
        // comparison of checked fails as well.
        tree->SetOnLeafNodeChecked([this](QObject* sender, const TTreeNode& node) {
            QCOMPARE(sender, tree);
            // The handler sees the leaf already selected and the selection shown.
            QVERIFY(node.Selected());
            QVERIFY(!tree->HideSelection());
            checked << node.Text();
        });
        Show();
        // The spies start after the window is shown and watch the base class's signals, which the
        // widget's press handling is expected not to emit.
        clicked = std::make_unique<QSignalSpy>(tree, &QAbstractItemView::clicked);
        pressed = std::make_unique<QSignalSpy>(tree, &QAbstractItemView::pressed);
    }

    // More than one selected node would appear as a comma-separated list, so comparing with a
    // single label also proves that nothing else is selected.
    QString selection() const
    {
        QStringList texts;
        for (const QModelIndex& selected : tree->selectionModel()->selectedIndexes())
            texts << selected.data().toString();
        return texts.join(u',');
    }
    // Sends a press and a release. The viewport is the target because it receives a scroll area's
    // mouse events and because the item rectangles are in its coordinates.
    void press(QPoint at) { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at); }

    // Labels in the order of the handler calls, with repeats kept, so a leaf reported twice
    // appears twice.
    QStringList checked;
    std::unique_ptr<QSignalSpy> clicked;
    std::unique_ptr<QSignalSpy> pressed;
};

enum class Spot { LeafLabel, ParentLabel, ClosedButton, OpenButton, LeafIndentation, RightOfLabel, BelowLastItem };

} // namespace

// Lets Spot travel through a test data column. It has to stand outside the unnamed namespace,
// since the macro specializes a Qt template.
Q_DECLARE_METATYPE(Spot)

class MouseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pressAt_data()
    {
        QTest::addColumn<Spot>("spot");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("shown"); // "+" marks expanded nodes
        const QString initial = u"Parent+(Leaf one,Leaf two),Closed(Hidden(Below hidden)),Lone leaf"_s;
        QTest::newRow("leaf label") << Spot::LeafLabel << u"Leaf two"_s << QStringList{u"Leaf two"_s} << initial;
        QTest::newRow("parent label") << Spot::ParentLabel << "" << QStringList{} << initial;
        // Only Closed gains a "+"; Hidden below it stays collapsed, so a button opens one level
        // and not the whole branch.
        QTest::newRow("button of a collapsed node")
            << Spot::ClosedButton << "" << QStringList{}
            << "Parent+(Leaf one,Leaf two),Closed+(Hidden(Below hidden)),Lone leaf";
        QTest::newRow("button of an expanded node")
            << Spot::OpenButton << "" << QStringList{} << "Parent(Leaf one,Leaf two),Closed(Hidden(Below hidden)),Lone leaf";
        QTest::newRow("indentation of a leaf") << Spot::LeafIndentation << "" << QStringList{} << initial;
        QTest::newRow("right of a label") << Spot::RightOfLabel << "" << QStringList{} << initial;
        QTest::newRow("below the last item") << Spot::BelowLastItem << "" << QStringList{} << initial;
    }

    void pressAt()
    {
        QFETCH(Spot, spot);
        QFETCH(QString, selection);
        QFETCH(QStringList, checked);
        QFETCH(QString, shown);
        PressFixture f;
        // The rectangles are taken before the press, since a press may expand or collapse rows and
        // move them.
        const QRect leafItem = f.tree->visualRect(f.index(u"Leaf two"_s));
        const QRect leafLabel = f.tree->LabelRect(f.index(u"Leaf two"_s));
        const QRect lastItem = f.tree->visualRect(f.index(u"Lone leaf"_s));
        QPoint at;
        switch (spot) {
        case Spot::LeafLabel: at = leafLabel.center(); break;
        case Spot::ParentLabel: at = f.tree->LabelRect(f.index(u"Parent"_s)).center(); break;
        case Spot::ClosedButton: at = f.tree->ButtonRect(f.index(u"Closed"_s)).center(); break;
        case Spot::OpenButton: at = f.tree->ButtonRect(f.index(u"Parent"_s)).center(); break;
        // Half an indentation step to the left of the label, at the leaf's own height: inside its
        // row but off its text.
        case Spot::LeafIndentation: at = QPoint(leafLabel.left() - f.tree->indentation() / 2, leafItem.center().y()); break;
        case Spot::RightOfLabel: at = QPoint(leafLabel.right() + 20, leafLabel.center().y()); break;
        case Spot::BelowLastItem: at = QPoint(leafLabel.center().x(), lastItem.bottom() + 20); break;
        }
        // A point outside the viewport would make the rows that expect no reaction pass without
        // testing anything, for example if the window were too small for the space below the last
        // item.
        QVERIFY(f.tree->viewport()->rect().contains(at));

        f.press(at);
        QCOMPARE(f.selection(), selection);
        QCOMPARE(f.checked, checked);
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), shown);
        // HideSelection starts out true and is switched off by a press that reports a leaf, so it
        // must equal "nothing was reported".
        QCOMPARE(f.tree->HideSelection(), checked.isEmpty());
        QVERIFY(f.edit->hasFocus()); // a press never takes the focus
        QCOMPARE(f.clicked->count(), 0);
        QCOMPARE(f.pressed->count(), 0);
    }

    void expandingKeepsEachChildsOwnState()
    {
        PressFixture f;
        // The flag is set while Hidden has no row. Both presses on Closed below must carry it
        // along unchanged, first when opening and then when closing.
        FindNode(*f.tree, u"Hidden"_s).Expand(); // expanded below a collapsed node
        f.press(f.tree->ButtonRect(f.index(u"Closed"_s)).center());
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded),
                 u"Parent+(Leaf one,Leaf two),Closed+(Hidden+(Below hidden)),Lone leaf"_s);
        f.press(f.tree->ButtonRect(f.index(u"Closed"_s)).center());
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded),
                 u"Parent+(Leaf one,Leaf two),Closed(Hidden+(Below hidden)),Lone leaf"_s);
    }

    void pressingTheSelectedLeafReportsItAgain()
    {
        PressFixture f;
        const QPoint at = f.tree->LabelRect(f.index(u"Leaf one"_s)).center();
        // Separates the two effects of a press: the first one selects and reports, the second
        // finds the leaf already selected and only reports. That gives two entries in checked but
        // one selection change.
        QSignalSpy selectionChanges(f.tree->selectionModel(), &QItemSelectionModel::selectionChanged);
        f.press(at);
        f.press(at);
        QCOMPARE(f.checked, QStringList({u"Leaf one"_s, u"Leaf one"_s}));
        QCOMPARE(selectionChanges.count(), 1);
        QCOMPARE(f.selection(), u"Leaf one"_s);
    }

    void aBoldLabelIsHitWhereItIsPainted()
    {
        PressFixture f;
        // The handler runs during painting and makes the selected item bold, so the label's width
        // depends on the selection and on a paint having taken place.
        f.tree->SetOnCustomDrawItem([](TZelmSearchTreeview* sender, const TTreeNode&, TCustomDrawState state, bool&) {
            if (state.testFlag(cdsSelected))
                sender->Canvas()->Font.Style = fsBold;
        });
        const QModelIndex leaf = f.index(u"Leaf two"_s);
        const QRect regular = f.tree->LabelRect(leaf);
        f.press(regular.center());
        // grab paints at once instead of waiting for the event loop. Without it, the handler might
        // not have run for the selected leaf before its label is measured again.
        f.tree->viewport()->grab(); // painted bold now
        const QRect bold = f.tree->LabelRect(leaf);
        QVERIFY(bold.width() > regular.width());
        // Aims just inside the right end of the widened label, so hit testing has to use the bold
        // width. The second entry in checked shows that the press counted.
        f.press(QPoint(bold.right() - 1, bold.center().y()));
        QCOMPARE(f.checked, QStringList({u"Leaf two"_s, u"Leaf two"_s}));
    }

    void aDoubleClickReportsTheLeafOnce()
    {
        PressFixture f;
        // What a platform delivers: press, release, the second press as a
        // double click, release.
        const QPoint at = f.tree->LabelRect(f.index(u"Lone leaf"_s)).center();
        // Qt's own doubleClicked signal is still expected once, although the second press must not
        // add another report.
        QSignalSpy doubleClicked(f.tree, &QAbstractItemView::doubleClicked);
        QTest::mousePress(f.tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(f.tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(f.tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(f.checked, QStringList({u"Lone leaf"_s}));
        QCOMPARE(f.selection(), u"Lone leaf"_s);
    }

    void draggingAfterAPressSelectsNothingElse()
    {
        PressFixture f;
        // The press alone decides. Moving over a parent and another leaf, and releasing there,
        // must neither shift nor extend the selection, nor produce a click.
        QTest::mousePress(f.tree->viewport(), Qt::LeftButton, {}, f.tree->LabelRect(f.index(u"Leaf one"_s)).center());
        QTest::mouseMove(f.tree->viewport(), f.tree->LabelRect(f.index(u"Parent"_s)).center());
        QTest::mouseMove(f.tree->viewport(), f.tree->LabelRect(f.index(u"Lone leaf"_s)).center());
        QTest::mouseRelease(f.tree->viewport(), Qt::LeftButton, {},
                            f.tree->LabelRect(f.index(u"Lone leaf"_s)).center());
        QCOMPARE(f.selection(), u"Leaf one"_s);
        QCOMPARE(f.checked, QStringList({u"Leaf one"_s}));
        QCOMPARE(f.clicked->count(), 0);
    }

    void keyboardSelectionReportsNoLeaf()
    {
        PressFixture f;
        f.tree->setFocus();
        // Down moves from Parent to the next displayed row, which is Leaf one because the fixture
        // expanded Parent.
        f.tree->setCurrentIndex(f.index(u"Parent"_s));
        QTest::keyClick(f.tree, Qt::Key_Down);
        QCOMPARE(f.selection(), u"Leaf one"_s);
        QVERIFY(f.checked.isEmpty());
        // Selecting by keyboard does not switch HideSelection off, unlike a press on a leaf's
        // label.
        QVERIFY(f.tree->HideSelection());
    }

    void selectionStaysShownAcrossLoads()
    {
        PressFixture f;
        QVERIFY(f.tree->HideSelection());
        f.press(f.tree->LabelRect(f.index(u"Leaf one"_s)).center());
        QVERIFY(!f.tree->HideSelection());
        // The new file has no Leaf one, so the selected node disappears. The setting belongs to
        // the widget and must outlast both this load and the filtered rebuild after it.
        f.tree->LoadFromFile(WriteOutline(f.dir, u"b.txt"_s, u"0:Other"_s));
        f.tree->BuildTree(u"oth"_s);
        QVERIFY(!f.tree->HideSelection());
    }

    void anExceptionFromTheHandlerLeavesTheSelection()
    {
        PressFixture f;
        // Replaces the recording handler of the fixture, so checked stays empty in this test.
        f.tree->SetOnLeafNodeChecked([](QObject*, const TTreeNode&) { throw std::runtime_error("handler failed"); });
        // Calls the press method directly rather than sending a mouse event, because Qt does not
        // support exceptions travelling through its event dispatch.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 f.tree->WMLButtonDown(f.tree->LabelRect(f.index(u"Leaf one"_s)).center().x(),
                                                       f.tree->LabelRect(f.index(u"Leaf one"_s)).center().y()));
        // The leaf is selected and the selection made visible before the handler is called, so
        // both survive when it throws.
        QCOMPARE(f.selection(), u"Leaf one"_s);
        QVERIFY(!f.tree->HideSelection());
    }
};

// Supplies main with a QApplication, which must exist before a test can create widgets.
QTEST_MAIN(MouseTest)
#include "tst_mouse.moc"

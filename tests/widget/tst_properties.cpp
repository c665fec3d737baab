// The tree-view properties: each one changes what the tree draws or does.
#include "WidgetFixture.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Changes one property at a time and looks for its effect in label geometry, painted pixels,
// signals, expansion or the tool tip. Most tests build a fresh PropertyFixture, which shows a
// narrow tree whose parents start collapsed, so a test that measures a deeper node expands its
// ancestors first. Pixel checks grab the viewport anew after the property is set, and compare
// colours without their alpha byte.
struct PropertyFixture : TreeWindow {
    PropertyFixture()
        : TreeWindow(u"0:Parent;1:Child with a label long enough to be cut off at the right edge of a narrow tree;"
                     "1:Second;2:Grandchild;0:Other"_s,
                     {260, 300})
    {
        Show();
    }
    // Grabs the viewport on each call, so two calls around a property change see the painting
    // before and after it.
    QRgb pixel(QPoint at) const { return tree->viewport()->grab().toImage().pixel(at) & 0xFFFFFF; }
    QRgb base() const { return tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF; }

};

} // namespace

class PropertiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theClassHoldsOnlyItsPrivatePart()
    {
        // Its state lives in the private class, so the library can change
        // it without changing the installed class's layout.
        static_assert(sizeof(TZelmSearchTreeview) == sizeof(QTreeView) + sizeof(void*));
        // The assertion above is settled by the compiler: a data member added to the widget class
        // itself stops the build, and nothing is left to check at run time.
        QVERIFY(true);
    }

    void searchModeChangedTellsEveryChange()
    {
        LoadedTree t(QStringLiteral("0:Root;1:Kid"));
        QSignalSpy spy(&t.tree, &TZelmSearchTreeview::searchModeChanged);
        t.tree.BuildTree(QStringLiteral("kid"));
        t.tree.BuildTree(QStringLiteral("k")); // still searching: no change
        // Two searches have run, but just the first one switched the mode, so there is a single
        // signal carrying true.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        // A load leaves search mode, also one that fails on a level error...
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 t.tree.LoadFromFile(WriteOutline(t.dir, QStringLiteral("bad.txt"),
                                                                  QStringLiteral("0:Root;1:Kid;3:Deep"))));
        // The outline jumps from level 1 to level 3, which is the level error. The signal has
        // arrived although the load threw, so callers that catch the exception still learn that
        // search mode has ended.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        // ... and a failed rebuild has set it all the same.
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError, t.tree.BuildTree(QStringLiteral("deep")));
        // The exception does not roll the mode back: the signals so far are true, false, true, and
        // the property read below agrees with the last of them.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(2).at(0).toBool(), true);
        QCOMPARE(t.tree.property("SearchMode").toBool(), true);
        const QMetaObject* meta = t.tree.metaObject();
        // A property of that name that did not exist would give index -1 and an invalid
        // QMetaProperty, which has no notify signal either, so this check also covers a renamed
        // property.
        QVERIFY(meta->property(meta->indexOfProperty("SearchMode")).hasNotifySignal());
    }

    void indentMovesEachLevelsLabel()
    {
        PropertyFixture f;
        f.tree->SetIndent(19);
        QCOMPARE(f.tree->Indent(), 19);
        f.node(u"Parent"_s).Expand();
        f.node(u"Second"_s).Expand();
        // Measuring from Parent's label cancels whatever offset top-level labels have. One level
        // down must then differ by 19 and two levels down by 2 * 19 = 38.
        const int top = f.tree->LabelRect(f.index(u"Parent"_s)).left();
        QCOMPARE(f.tree->LabelRect(f.index(u"Second"_s)).left() - top, 19);
        QCOMPARE(f.tree->LabelRect(f.index(u"Grandchild"_s)).left() - top, 38);
    }

    void showRootOffGivesTopLevelNodesNoButton()
    {
        PropertyFixture f;
        QVERIFY(f.tree->ShowRoot());
        QVERIFY(!f.tree->ButtonRect(f.index(u"Parent"_s)).isEmpty());
        f.tree->SetShowRoot(false);
        QVERIFY(f.tree->ButtonRect(f.index(u"Parent"_s)).isEmpty());
        // With the button gone its column goes too: the label starts right at the item's left
        // edge.
        QCOMPARE(f.tree->LabelRect(f.index(u"Parent"_s)).left(), f.tree->visualRect(f.index(u"Parent"_s)).left());
        f.node(u"Parent"_s).Expand();
        QVERIFY(!f.tree->ButtonRect(f.index(u"Second"_s)).isEmpty()); // deeper nodes keep theirs
    }

    void showButtonsOffDrawsAndHitsNoButton()
    {
        PropertyFixture f;
        // Taken while buttons are still on, so that the very same area can be scanned and clicked
        // after they are switched off.
        const QRect button = f.tree->ButtonRect(f.index(u"Parent"_s));
        QVERIFY(!button.isEmpty());
        // Collects the distinct colours inside the button's area from a new grab, so calling it
        // again after SetShowButtons shows the changed painting.
        auto colours = [&] {
            const QImage image = f.tree->viewport()->grab().toImage();
            QSet<QRgb> seen;
            for (int y = button.top(); y <= button.bottom(); ++y)
                for (int x = button.left(); x <= button.right(); ++x)
                    seen.insert(image.pixel(x, y) & 0xFFFFFF);
            return seen;
        };
        QVERIFY(colours().size() > 1); // the indicator is drawn
        f.tree->SetShowButtons(false);
        // Nothing but the background may remain, which rules out leftovers of the indicator as
        // well as anything else drawn in that area.
        QCOMPARE(colours(), QSet<QRgb>({f.base()}));
        // The click lands where the button used to be. Parent staying collapsed shows that hit
        // testing follows the property and not just the drawing.
        QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, button.center());
        QVERIFY(!f.node(u"Parent"_s).Expanded());
    }

    void rowSelectPaintsTheSelectionAcrossTheRow()
    {
        PropertyFixture f;
        // This test gives the tree no focus, so the selection made from code would otherwise stay
        // unpainted.
        f.tree->SetHideSelection(false);
        f.tree->NodeAt(f.index(u"Other"_s)).Select();
        const QRect row = f.tree->visualRect(f.index(u"Other"_s));
        // Two pixels inside the row's right end. The next check makes sure that this lies beyond
        // the label, since a point on the label could show the selection without RowSelect.
        const QPoint farRight(row.right() - 2, row.center().y());
        QVERIFY(!f.tree->LabelRect(f.index(u"Other"_s)).contains(farRight));
        QCOMPARE(f.pixel(farRight), f.base());
        f.tree->SetRowSelect(true);
        QVERIFY(f.pixel(farRight) != f.base());
    }

    void multiSelectMapsToTheSelectionMode()
    {
        PropertyFixture f;
        QVERIFY(!f.tree->MultiSelect());
        QCOMPARE(f.tree->selectionMode(), QAbstractItemView::SingleSelection);
        f.tree->SetMultiSelect(true);
        QCOMPARE(f.tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void autoExpandExpandsTheNewCurrentNode()
    {
        PropertyFixture f;
        // The counterpart without AutoExpand: becoming current leaves the node collapsed.
        f.tree->setCurrentIndex(f.index(u"Parent"_s));
        QVERIFY(!f.node(u"Parent"_s).Expanded());
        f.tree->SetAutoExpand(true);
        // Setting the index that is already current changes nothing, so the current item moves to
        // Other first and Parent becomes current anew.
        f.tree->setCurrentIndex(f.index(u"Other"_s));
        f.tree->setCurrentIndex(f.index(u"Parent"_s));
        QVERIFY(f.node(u"Parent"_s).Expanded());
    }

    void keysExpandCollapseAndMoveBetweenLevels()
    {
        PropertyFixture f;
        // The key presses form one chain, each starting from the state the one before it left, so
        // they cannot be reordered.
        f.tree->setFocus();
        f.tree->setCurrentIndex(f.index(u"Parent"_s));
        QTest::keyClick(f.tree, Qt::Key_Right); // expands
        QVERIFY(f.node(u"Parent"_s).Expanded());
        QTest::keyClick(f.tree, Qt::Key_Right); // to the first child
        QCOMPARE(f.tree->currentIndex(),
                 f.index(u"Child with a label long enough to be cut off at the right edge of a narrow tree"_s));
        QTest::keyClick(f.tree, Qt::Key_Left); // back to the parent
        QCOMPARE(f.tree->currentIndex(), f.index(u"Parent"_s));
        QTest::keyClick(f.tree, Qt::Key_Left); // collapses
        QVERIFY(!f.node(u"Parent"_s).Expanded());
        // Parent is current and collapsed again here, so the expansion that follows can come from
        // the plus key alone.
        QTest::keyClick(f.tree, Qt::Key_Plus);
        QVERIFY(f.node(u"Parent"_s).Expanded());
        QTest::keyClick(f.tree, Qt::Key_Minus);
        QVERIFY(!f.node(u"Parent"_s).Expanded());
    }

    void hotTrackMarksTheItemUnderTheMouse_data()
    {
        QTest::addColumn<bool>("hotTrack");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void hotTrackMarksTheItemUnderTheMouse()
    {
        QFETCH(bool, hotTrack);
        PropertyFixture f;
        f.tree->SetHotTrack(hotTrack);
        QStringList hot;
        f.tree->SetOnCustomDrawItem([&](TZelmSearchTreeview*, const TTreeNode& node, TCustomDrawState state, bool&) {
            if (state.testFlag(cdsHot))
                hot << node.Text();
        });
        const QPoint over = f.tree->LabelRect(f.index(u"Other"_s)).center();
        // A hover event sent by hand, so the result does not depend on where the real pointer is.
        // The old position of (-1, -1) lies outside the viewport, as if the mouse had just come
        // in.
        QHoverEvent move(QEvent::HoverMove, over, f.tree->viewport()->mapToGlobal(over), QPointF(-1, -1));
        QCoreApplication::sendEvent(f.tree->viewport(), &move);
        // The handler runs while painting, so hot stays empty until the viewport is drawn again.
        f.tree->viewport()->grab();
        // One comparison serves both rows: Other must be reported with hot tracking on and must be
        // missing with it off.
        QCOMPARE(hot.contains(u"Other"_s), hotTrack);
        QVERIFY(!hot.contains(u"Parent"_s));
    }

    void toolTipsShowACutOffLabel_data()
    {
        QTest::addColumn<bool>("toolTips");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void toolTipsShowACutOffLabel()
    {
        QFETCH(bool, toolTips);
        PropertyFixture f;
        f.tree->SetToolTips(toolTips);
        f.node(u"Parent"_s).Expand();
        const QString text = u"Child with a label long enough to be cut off at the right edge of a narrow tree"_s;
        const QRect label = f.tree->LabelRect(f.index(text));
        // The precondition of the test: a label that fitted the viewport would not be cut off, and
        // there would be nothing for a tool tip to complete.
        QVERIFY(label.right() > f.tree->viewport()->width());
        // Near the left end, because the centre of so wide a label may itself lie beyond the
        // viewport.
        const QPoint at(label.left() + 5, label.center().y());
        QHelpEvent help(QEvent::ToolTip, at, f.tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(f.tree->viewport(), &help);
        // An invisible tool tip counts as empty text, so the row with tool tips off expects an
        // empty string.
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), toolTips ? text : QString());
        // The tool tip belongs to the application and not to this tree, so it could outlive the
        // fixture and be seen by the next data row.
        QToolTip::hideText();
    }
};

QTEST_MAIN(PropertiesTest)
#include "tst_properties.moc"

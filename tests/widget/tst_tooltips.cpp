// Tool tips: the tree's own tip (setToolTip) where no cut-off label's tip
// applies, as over a plain QTreeView, and a label's tip for a label cut at
// either edge, after horizontal scrolling too.
#include "PlainTree.h"

#include <QScrollBar>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Both labels are pasted into outline strings, where a semicolon separates the items, so neither
// may contain one.
const QString longLabel = u"A label long enough to be cut off at the right edge of this narrow tree, and then some"_s;
const QString middleLabel = u"Cut when scrolled"_s;

} // namespace

class ToolTipsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTreesOwnTipShowsWhereNoLabelsTipApplies_data()
    {
        QTest::addColumn<QString>("spot"); // an item's label, or "below" the last row
        QTest::addColumn<bool>("toolTips");
        QTest::addColumn<QString>("tip");
        QTest::newRow("a short label") << "Short" << true << "The tree's own tip";
        QTest::newRow("a parent's label") << "Parent" << true << "The tree's own tip";
        QTest::newRow("below the rows") << "below" << true << "The tree's own tip";
        QTest::newRow("a cut label") << longLabel << true << longLabel;
        // The same label as in the row before, so only the switch can account for the different
        // tip.
        QTest::newRow("a cut label, ToolTips off") << longLabel << false << "The tree's own tip";
    }

    void theTreesOwnTipShowsWhereNoLabelsTipApplies()
    {
        QFETCH(QString, spot);
        QFETCH(bool, toolTips);
        QFETCH(QString, tip);
        TreeWindow f(u"0:Parent;1:"_s + longLabel + u";1:Short"_s, {220, 200});
        f.tree->setToolTip(u"The tree's own tip"_s);
        f.tree->SetToolTips(toolTips);
        // Without this the children would have no rows on screen and their rectangles would be
        // empty.
        f.node(u"Parent"_s).Expand();
        f.Show();
        PlainTree plain(*f.tree);
        plain.view.setToolTip(u"The tree's own tip"_s);
        const QRect last = f.tree->visualRect(f.index(u"Short"_s));
        const QRect label = spot == u"below"_s ? QRect() : f.tree->LabelRect(f.index(spot));
        // Five pixels in from the label's left edge is a visible spot even for the long label,
        // whose centre may lie beyond the window. The other spot is 30 pixels under the last row,
        // where no item is.
        const QPoint at
            = spot == u"below"_s ? QPoint(40, last.bottom() + 30) : QPoint(label.left() + 5, label.center().y());
        QCOMPARE(tipAt(*f.tree, at), tip);
        if (tip == u"The tree's own tip"_s)
            QCOMPARE(tipAt(plain.view, at), tip); // as over a plain QTreeView
    }

    void aLabelCutAtTheLeftEdgeGetsItsTip()
    {
        TreeWindow f(u"0:Parent;1:"_s + longLabel + u";1:"_s + middleLabel, {220, 200});
        f.node(u"Parent"_s).Expand();
        f.Show();
        QScrollBar* bar = f.tree->horizontalScrollBar();
        // The scroll range is known only once the window is laid out, hence the wait. It must be
        // wide enough because setValue cuts larger values down to the maximum.
        QTRY_VERIFY(bar->maximum() > 100);
        const QModelIndex middle = f.index(middleLabel);
        const QRect before = f.tree->LabelRect(middle);
        QVERIFY(before.right() < f.tree->viewport()->width());
        QCOMPARE(tipAt(*f.tree, before.center()), QString()); // whole: no tip
        // Moves the label's start 40 pixels out of view: one that began at x = 50 is scrolled by
        // 90 and then begins at -40.
        bar->setValue(before.left() + 40);
        const QRect after = f.tree->LabelRect(middle);
        QVERIFY(after.left() < 0);
        // The right end must still be inside the viewport, so that the label is cut at the left
        // only and has a visible part to point at.
        QVERIFY(after.right() > 0 && after.right() < f.tree->viewport()->width());
        QCOMPARE(tipAt(*f.tree, QPoint(after.right() - 5, after.center().y())), middleLabel);
    }
};

QTEST_MAIN(ToolTipsTest)
#include "tst_tooltips.moc"

// Right to left against a plain QTreeView on the same outline: where labels
// and buttons are painted, visualRect(), hit tests and the press rules, the
// arrow keys, and horizontal scrolling.
#include "PlainTree.h"

#include <QScreen>
#include <QScrollBar>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Drives the widget and a plain QTreeView, both mirrored over one outline, and compares them by
// painted pixels, geometry, hit tests, clicks and keys. Rows are matched between the two by label
// text, so the labels have to differ. In the input tests the plain view gets each click or key
// first, then the widget. The scrolling test has a narrower window and no plain tree: it compares
// the widget's screen pixels with a whole repaint.
const QString outline = u"0:Alpha;1:Alpha One;2:Leaf a1x;2:Leaf a1y;1:Alpha Two leaf;"
                         "0:Beta;1:Beta leaf;0:Gamma leaf"_s;

struct RtlFixture : TreeWindow {
    RtlFixture() : TreeWindow(outline, {300, 300})
    {
        tree->setLayoutDirection(Qt::RightToLeft);
        node(u"Alpha"_s).Expand();
        node(u"Alpha One"_s).Expand();
        Show();
        // Comes last because it is built from the tree as it stands by now, mirrored and with two
        // nodes open; the tests expect both views to start with the same rows.
        plain = std::make_unique<PlainTree>(*tree);
    }
    // The mask drops the alpha byte: an opaque 0xFFFFFFFF becomes 0xFFFFFF.
    QRgb base() const { return tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF; }

    std::unique_ptr<PlainTree> plain;
};

/// A row's part of an image: the item's cell, or its indentation.
QRect cellOf(const QAbstractItemView& view, const QModelIndex& index, bool indentation)
{
    // QRect::right() is the last pixel, not one past it: in a viewport 300 wide, a cell covering x
    // 0 to 259 leaves an indentation that starts at 260 and is 300 - 259 - 1 = 40 wide.
    const QRect cell = view.visualRect(index);
    if (!indentation)
        return cell;
    // Right to left the indentation lies right of the cell.
    return QRect(cell.right() + 1, cell.top(), view.viewport()->width() - cell.right() - 1, cell.height());
}

} // namespace

class RightToLeftTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAreWhereQTreeViewPaintsThem()
    {
        RtlFixture f;
        QVERIFY(f.tree->isRightToLeft());
        const QImage ours = viewportImage(*f.tree);
        const QImage theirs = viewportImage(f.plain->view);
        QCOMPARE(rows(*f.tree), f.plain->rows());
        for (const QString& text : rows(*f.tree)) {
            const QModelIndex index = f.index(text);
            const QModelIndex plainIndex = f.plain->find(text);
            // Equal rectangles here let the areas below, taken from the plain view, be used on
            // both images.
            QCOMPARE(f.tree->visualRect(index), f.plain->view.visualRect(plainIndex));
            for (const bool indentation : {false, true}) {
                const QRect area = cellOf(f.plain->view, plainIndex, indentation);
                const auto [ourFirst, ourLast] = inkRange(ours, area, f.base());
                const auto [theirFirst, theirLast] = inkRange(theirs, area, f.base());
                const QString what = text + (indentation ? u" (indentation)"_s : u" (label)"_s);
                // A label without ink would let two blank cells pass as equal; an indentation may
                // well be blank.
                QVERIFY2(theirFirst <= theirLast || indentation, qPrintable(what));
                // Ink at 200..250 matches 203..247, while 204..250 fails.
                QVERIFY2(std::abs(ourFirst - theirFirst) <= 3 && std::abs(ourLast - theirLast) <= 3,
                         qPrintable(u"%1: ink x %2..%3, QTreeView %4..%5"_s
                                        .arg(what).arg(ourFirst).arg(ourLast).arg(theirFirst).arg(theirLast)));
            }
            // The label rectangle holds the label's ink.
            const auto [first, last] = inkRange(ours, cellOf(*f.tree, index, false), f.base());
            const QRect label = f.tree->LabelRect(index);
            QVERIFY2(label.left() <= first && last <= label.right(), qPrintable(text));
            QCOMPARE(f.tree->indexAt(label.center()), index);
            QCOMPARE(f.plain->view.indexAt(label.center()), plainIndex);
        }
    }

    void pressesFollowTheMirroredRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("onButton"); // else on the label's ink
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("a leaf's label") << "Leaf a1y" << false << "Leaf a1y" << false;
        QTest::newRow("a parent's label") << "Alpha One" << false << "" << false;
        QTest::newRow("an open button") << "Alpha One" << true << "" << true;
        QTest::newRow("a closed button") << "Beta" << true << "" << true;
        // onButton only picks the place of the press: a leaf has no button there, so the press
        // neither selects nor toggles.
        QTest::newRow("a leaf's indentation") << "Gamma leaf" << true << "" << false;
    }

    void pressesFollowTheMirroredRows()
    {
        QFETCH(QString, item);
        QFETCH(bool, onButton);
        QFETCH(QString, selected);
        QFETCH(bool, toggles);
        RtlFixture f;
        const QModelIndex plainIndex = f.plain->find(item);
        // The point from QTreeView's geometry and pixels: the middle of the
        // label's ink, or of the expand indicator's cell.
        const QRect cell = f.plain->view.visualRect(plainIndex);
        QPoint at;
        if (onButton) {
            // Mirrored, the innermost indentation step begins just after the cell. With a cell
            // ending at x 259 and an indentation of 20, the press lands at 259 + 1 + 10 = 270, the
            // middle of that step.
            at = QPoint(cell.right() + 1 + f.plain->view.indentation() / 2, cell.center().y());
        } else {
            const auto [first, last] = inkRange(viewportImage(f.plain->view), cell, f.base());
            at = QPoint((first + last) / 2, cell.center().y());
        }
        const bool wasExpanded = f.node(item).Expanded();
        QTest::mouseClick(f.plain->view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.plain->view.isExpanded(plainIndex) != wasExpanded, toggles); // QTreeView agrees on the spot

        // Asked before the widget is pressed, while its nodes are still as they were when the
        // plain view was pressed. OnButton is compared with toggles, not onButton, because of the
        // leaf pressed in its indentation.
        const TZelmSearchTreeview::HitTestInfo hit = f.tree->HitTest(at);
        QCOMPARE(hit.Index, f.index(item));
        QCOMPARE(hit.OnButton, toggles);
        QCOMPARE(hit.OnLabel, !onButton);
        QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(textsOf(f.tree->selectionModel()->selectedIndexes()).join(u','), selected);
        QCOMPARE(f.node(item).Expanded() != wasExpanded, toggles);
    }

    void leftAndRightAreSwappedAsInQTreeView()
    {
        RtlFixture f;
        f.tree->setCurrentIndex(f.index(u"Beta"_s));
        f.plain->view.setCurrentIndex(f.plain->find(u"Beta"_s));
        // Beta starts closed, so the first Left opens it and the run of Rights closes it again. Up
        // then leads to Alpha Two leaf, where Left and Right meet a node without children.
        const QList<Qt::Key> keys{Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                                  Qt::Key_Up, Qt::Key_Left, Qt::Key_Right};
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(&f.plain->view, keys[i]);
            QTest::keyClick(f.tree, keys[i]);
            // Compared after each key, so the views cannot drift apart unnoticed and meet again at
            // the end.
            QCOMPARE(f.tree->currentIndex().data().toString(), f.plain->view.currentIndex().data().toString());
            QCOMPARE(RenderTree(*f.tree, Marks::Expanded), f.plain->render());
        }
    }

    void aScrolledViewRepaintsAsAWholeRepaintWould()
    {
        const QString label = u"A label long enough to run far past the left edge of this narrow view"_s;
        TreeWindow f(u"0:Alpha;1:%1;1:Short;0:Beta"_s.arg(label), {220, 200});
        f.tree->setLayoutDirection(Qt::RightToLeft);
        f.node(u"Alpha"_s).Expand();
        f.Show();
        QScrollBar* bar = f.tree->horizontalScrollBar();
        // A scroll bar clamps values to its maximum, so the range has to reach 40 before the value
        // is set, or the shift checked below would be smaller.
        QTRY_VERIFY(bar->maximum() >= 40);
        settle();
        const QImage before = onScreen(f.window, f.tree->viewport());
        const QRect labelBefore = f.tree->LabelRect(f.index(label));
        bar->setValue(40);
        settle();
        const QImage scrolled = onScreen(f.window, f.tree->viewport());
        // If nothing had moved, the zero count on the next line would say nothing about scrolling.
        QVERIFY(scrolled != before);
        QCOMPARE(pixelsAWholeRepaintChanges(f.window, f.tree->viewport()), 0);
        // Right to left, the content moved right: more of the label's end shows.
        QCOMPARE(f.tree->LabelRect(f.index(label)), labelBefore.translated(40, 0));
        // Presses follow: the short label's ink is where its hit test is.
        const QModelIndex shortLabel = f.index(u"Short"_s);
        const QRect shortRect = f.tree->LabelRect(shortLabel);
        const auto [first, last] = inkRange(onScreen(f.window, f.tree->viewport()), f.tree->visualRect(shortLabel),
                                            f.tree->palette().color(QPalette::Base).rgb());
        // An empty range has to be ruled out before its ends are compared with the label or
        // averaged into a point.
        QVERIFY(first <= last);
        QVERIFY2(shortRect.left() <= first && last <= shortRect.right(),
                 qPrintable(
                     u"ink %1..%2 outside %3..%4"_s.arg(first).arg(last).arg(shortRect.left()).arg(shortRect.right())));
        QVERIFY(f.tree->HitTest(QPoint((first + last) / 2, shortRect.center().y())).OnLabel);
    }
};

QTEST_MAIN(RightToLeftTest)
#include "tst_qtreeview_rtl.moc"

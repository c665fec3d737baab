// Presses of every mouse button at points found in what the tree painted:
// the label and button rectangles the hit test uses are where the pixels are.
#include "WidgetFixture.h"

#include <QSignalSpy>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Parent is expanded before the window shows and Closed is left collapsed, so one tree offers an
// open button, a closed button, and leaves both nested and top-level.
struct PressFixture : TreeWindow {
    PressFixture() : TreeWindow(u"0:Parent;1:Leaf one;1:Leaf two;0:Closed;1:Hidden;0:Lone leaf"_s, {300, 300})
    {
        node(u"Parent"_s).Expand();
        Show();
    }

    /// The bounding box of the pixels in a row that differ from the
    /// background, left of x (the indentation) or from x on (the item).
    QRect painted(const QModelIndex& index, bool indentation) const
    {
        // Grabbing paints the tree as it is now, so the box must be taken before a press changes
        // the selection or expansion.
        const QImage image = tree->viewport()->grab().toImage();
        const QRgb base = tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        const QRect row = tree->visualRect(index);
        // The row's left edge divides the two halves: with a left of 20, the indentation is
        // columns 0 to 19 and the item runs from 20 to the image's right edge.
        const int from = indentation ? 0 : row.left();
        const int to = indentation ? row.left() : image.width();
        // Starts null, and uniting it with the first inked pixel gives that pixel alone. A half
        // without ink returns it still empty, which callers must check before using its centre.
        QRect box;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = from; x < to; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != base)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // Texts come in the selection model's order, unsorted, and no selection gives an empty string,
    // which is what the data rows compare with.
    QString selection() const
    {
        QStringList texts;
        for (const QModelIndex& selected : tree->selectionModel()->selectedIndexes())
            texts << selected.data().toString();
        return texts.join(u',');
    }
};

// Decides both which half of the row is searched for ink and which of the tree's rectangles must
// hold it.
enum class Spot { Label, Button };

} // namespace

Q_DECLARE_METATYPE(Spot)

class PressesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paintedPixelsLieInTheHitRectangles_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Spot>("spot");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("shown");
        // A plus follows an expanded node, and children are listed in parentheses even under a
        // collapsed one, so Closed(Hidden) is collapsed.
        const QString initial = u"Parent+(Leaf one,Leaf two),Closed(Hidden),Lone leaf"_s;
        QTest::newRow("leaf label") << "Leaf two" << Spot::Label << "Leaf two" << initial;
        QTest::newRow("top-level leaf label") << "Lone leaf" << Spot::Label << "Lone leaf" << initial;
        // A press on a parent's label neither selects it nor toggles it, so the tree reads as it
        // did at the start.
        QTest::newRow("parent label") << "Parent" << Spot::Label << "" << initial;
        // The press collapses Parent, which loses its plus; in the next row Closed gains one.
        QTest::newRow("open button") << "Parent" << Spot::Button << "" << "Parent(Leaf one,Leaf two),Closed(Hidden),Lone leaf";
        QTest::newRow("closed button") << "Closed" << Spot::Button << "" << "Parent+(Leaf one,Leaf two),Closed+(Hidden),Lone leaf";
    }

    void paintedPixelsLieInTheHitRectangles()
    {
        QFETCH(QString, item);
        QFETCH(Spot, spot);
        QFETCH(QString, selection);
        QFETCH(QString, shown);
        PressFixture f;
        const QModelIndex index = f.index(item);
        const QRect pixels = f.painted(index, spot == Spot::Button);
        QVERIFY(!pixels.isEmpty());
        const QRect rect = spot == Spot::Label ? f.tree->LabelRect(index) : f.tree->ButtonRect(index);
        // Containment is checked one way only: the rectangle may be larger than the ink, but no
        // inked pixel may fall outside it.
        QVERIFY2(rect.contains(pixels),
                 qPrintable(u"%1 outside %2"_s.arg(QDebug::toString(pixels), QDebug::toString(rect))));
        // A press in the middle of what is painted hits it.
        f.tree->WMLButtonDown(pixels.center().x(), pixels.center().y());
        // No release has been sent, so the selection and the expansion must already have changed
        // on the press itself.
        QCOMPARE(f.selection(), selection);
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), shown);
    }

    void otherButtonsSelectNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("rightClickSelect");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("contextMenus");
        QTest::newRow("right on a leaf") << Qt::RightButton << false << "Leaf one" << "" << 1;
        QTest::newRow("right on a parent") << Qt::RightButton << false << "Parent" << "" << 1;
        QTest::newRow("middle on a leaf") << Qt::MiddleButton << false << "Leaf one" << "" << 0;
        QTest::newRow("middle on a parent") << Qt::MiddleButton << false << "Closed" << "" << 0;
        // With the option on, a right press selects a parent too, which a left press on its label
        // does not.
        QTest::newRow("right selects a leaf") << Qt::RightButton << true << "Leaf one" << "Leaf one" << 1;
        QTest::newRow("right selects a parent") << Qt::RightButton << true << "Parent" << "Parent" << 1;
        QTest::newRow("middle still selects nothing") << Qt::MiddleButton << true << "Leaf one" << "" << 0;
    }

    void otherButtonsSelectNothing()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, rightClickSelect);
        QFETCH(QString, item);
        QFETCH(QString, selection);
        QFETCH(int, contextMenus);
        PressFixture f;
        // The option must be off by default, as the rows that leave it off rely on that.
        QVERIFY(!f.tree->RightClickSelect());
        f.tree->SetRightClickSelect(rightClickSelect);
        // Under this policy the widget emits a signal for a context menu request, which the spy
        // below can count.
        f.tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // Dragging is enabled so that the move with the button held could start a drag if these
        // buttons allowed one.
        f.tree->setDragEnabled(true);
        f.tree->setDragDropMode(QAbstractItemView::DragOnly);
        const QModelIndex lone = f.index(u"Lone leaf"_s);
        // Makes Lone leaf current without selecting it, so a press that wrongly moves the current
        // item shows even when the selection stays empty.
        f.tree->selectionModel()->setCurrentIndex(lone, QItemSelectionModel::NoUpdate);
        QSignalSpy menus(f.tree, &QWidget::customContextMenuRequested);
        QSignalSpy clicked(f.tree, &QAbstractItemView::clicked);
        QSignalSpy pressed(f.tree, &QAbstractItemView::pressed);

        // Through the window, as the platform delivers it (the context menu
        // event follows a right press there).
        const QPoint at = f.tree->LabelRect(f.index(item)).center();
        QWindow* window = f.window.windowHandle();
        const QPoint inWindow = f.tree->viewport()->mapTo(&f.window, at);
        QTest::mousePress(window, button, {}, inWindow);
        QTest::mouseMove(window, inWindow + QPoint(0, 40)); // no drag, no drag-select
        QTest::mouseRelease(window, button, {}, inWindow + QPoint(0, 40));
        QCOMPARE(f.selection(), selection);
        // The current item moves only together with the selection; otherwise it is still Lone
        // leaf.
        QCOMPARE(f.tree->currentIndex(), selection.isEmpty() ? lone : f.index(item));
        QCOMPARE(menus.count(), contextMenus);

        // A later left press on a leaf's label is a press, not a click.
        const QPoint leaf = f.tree->viewport()->mapTo(&f.window, f.tree->LabelRect(f.index(u"Leaf two"_s)).center());
        QTest::mouseClick(window, Qt::LeftButton, {}, leaf);
        // The left press replaces what a right press selected: after Leaf one, only Leaf two
        // remains.
        QCOMPARE(f.selection(), u"Leaf two"_s);
        // Both spies have listened since before the first press, so neither signal may come from
        // any button in this test, even though a full left press and release was just sent.
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(pressed.count(), 0);
    }
};

QTEST_MAIN(PressesTest)
#include "tst_view_presses.moc"

// What the tree paints: the canvas a custom-draw handler leaves, and the
// selection shown or hidden by HideSelection and the focus.
#include "WidgetFixture.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace fixture;

namespace {

struct PaintFixture : TreeWindow {
    PaintFixture() : TreeWindow("0:Parent;1:Leaf with a long label;0:Other", {320, 240})
    {
        FindNode(*tree, "Parent").Expand();
        Show();
    }

    /// How many pixels of each colour lie inside the item's label.
    QHash<QRgb, int> labelColours(const QString& text) const
    {
        const QImage image = tree->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRect label = tree->LabelRect(index(text));
        QHash<QRgb, int> colours;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                ++colours[image.pixel(int(x * ratio), int(y * ratio)) & 0xFFFFFF];
        return colours;
    }

};

constexpr QRgb yellow = 0xFFFF00;
constexpr QRgb red = 0xFF0000;

} // namespace

class PaintingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHandlersCanvasIsWhatGetsPainted()
    {
        PaintFixture f;
        QStringList seen;
        f.tree->SetOnCustomDrawItem([&](TZelmSearchTreeview* sender, const TTreeNode& node, TCustomDrawState state,
                                        bool& defaultDraw) {
            QCOMPARE(sender, f.tree);
            QVERIFY(defaultDraw);
            if (state.testFlag(cdsSelected)) {
                seen << node.Text();
                sender->Canvas()->Brush.Color = clYellow;
                sender->Canvas()->Font.Color = clRed;
                sender->Canvas()->Font.Style = fsBold;
            }
        });
        QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, f.tree->LabelRect(f.index("Leaf with a long label")).center());
        const QHash<QRgb, int> colours = f.labelColours("Leaf with a long label");
        QVERIFY2(colours.value(yellow) > colours.size(), "the label's background is not yellow");
        QVERIFY2(colours.value(red) > 10, "no red text in the label");
        QVERIFY(seen.contains("Leaf with a long label"));

        // An item that is not selected keeps the window colours.
        const QColor window = f.tree->palette().color(QPalette::Base);
        const QHash<QRgb, int> other = f.labelColours("Other");
        QCOMPARE(other.value(yellow), 0);
        QVERIFY(other.value(window.rgb() & 0xFFFFFF) > 0);
    }

    void hideSelectionHidesItWhileUnfocused()
    {
        PaintFixture f;
        const QRgb highlight = f.tree->palette().color(QPalette::Inactive, QPalette::Button).rgb() & 0xFFFFFF;
        const QRgb window = f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        QVERIFY(highlight != window);
        TCustomDrawState lastState;
        f.tree->SetOnCustomDrawItem([&](TZelmSearchTreeview*, const TTreeNode& node, TCustomDrawState state, bool&) {
            if (node.Text() == "Other")
                lastState = state;
        });

        f.tree->NodeAt(f.index("Other")).Select(); // selected from code, the tree unfocused
        QVERIFY(f.tree->HideSelection());
        QVERIFY(!f.tree->hasFocus());
        QCOMPARE(f.labelColours("Other").value(highlight), 0);
        QVERIFY(!lastState.testFlag(cdsSelected));

        f.tree->SetHideSelection(false);
        QVERIFY(f.labelColours("Other").value(highlight) > 0);
        QVERIFY(lastState.testFlag(cdsSelected));
    }

    void defaultDrawOffLeavesTheItemToTheHandler()
    {
        PaintFixture f;
        f.tree->SetOnCustomDrawItem([](TZelmSearchTreeview* sender, const TTreeNode& node, TCustomDrawState, bool& defaultDraw) {
            if (node.Text() != "Other")
                return;
            defaultDraw = false;
            sender->Canvas()->Painter->fillRect(sender->Canvas()->Rect, Qt::green);
        });
        const QHash<QRgb, int> colours = f.labelColours("Other");
        QCOMPARE(colours.size(), 1);
        QVERIFY(colours.contains(0x00FF00));
    }

    void aSelectedRowPaintsNoHighlightOutsideItsLabel()
    {
        PaintFixture f;
        f.tree->setFocus();
        f.tree->NodeAt(f.index("Parent")).Select();
        const QRgb highlight = f.tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
        const QImage image = f.tree->viewport()->grab().toImage();
        const QRect item = f.tree->visualRect(f.index("Parent"));
        const QRect label = f.tree->LabelRect(f.index("Parent"));
        int outside = 0;
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = 0; x < f.tree->viewport()->width(); ++x)
                if (!label.contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == highlight)
                    ++outside;
        QCOMPARE(outside, 0);
        QCOMPARE(f.labelColours("Parent").contains(highlight), true);
    }
};

QTEST_MAIN(PaintingTest)
#include "tst_painting.moc"

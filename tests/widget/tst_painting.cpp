// What the tree paints: the canvas a custom-draw handler leaves, and the
// selection shown or hidden by HideSelection and the focus.
#include "WidgetFixture.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Judges painting by pixels: each test builds its own window, grabs the viewport into an image and
// counts colours in it. The fixture expands Parent and shows the tree; a test then installs a
// custom-draw handler or selects a node, and calls labelColours, whose grab makes the tree paint
// and so runs the handler. What a handler records is therefore read after a grab.
struct PaintFixture : TreeWindow {
    PaintFixture() : TreeWindow(u"0:Parent;1:Leaf with a long label;0:Other"_s, {320, 240})
    {
        // The leaf needs a shown row, or it would have no label rectangle to sample.
        FindNode(*tree, u"Parent"_s).Expand();
        Show();
    }

    /// How many pixels of each colour lie inside the item's label.
    QHash<QRgb, int> labelColours(const QString& text) const
    {
        const QImage image = tree->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The label is in logical pixels and the image in device pixels, hence the scaling below:
        // at a ratio of 2 the point (10, 5) reads pixel (20, 10). The mask drops the alpha byte,
        // so opaque yellow 0xFFFFFF00 is counted under 0xFFFF00.
        const QRect label = tree->LabelRect(index(text));
        QHash<QRgb, int> colours;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                ++colours[image.pixel(int(x * ratio), int(y * ratio)) & 0xFFFFFF];
        return colours;
    }

};

// Without alpha, to match the keys that labelColours returns.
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
            // A failing check here leaves the handler, not the test slot, though the failure is
            // still recorded.
            QCOMPARE(sender, f.tree);
            QVERIFY(defaultDraw);
            if (state.testFlag(cdsSelected)) {
                seen << node.Text();
                sender->Canvas()->Brush.Color = clYellow;
                sender->Canvas()->Font.Color = clRed;
                sender->Canvas()->Font.Style = fsBold;
            }
        });
        // A click rather than Select(), because an unfocused tree with HideSelection on reports no
        // cdsSelected, and the handler would then colour nothing.
        QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {},
                          f.tree->LabelRect(f.index(u"Leaf with a long label"_s)).center());
        const QHash<QRgb, int> colours = f.labelColours(u"Leaf with a long label"_s);
        // Smoothed text adds many blended colours, so their number serves as the bar: with 40
        // distinct colours, at least 41 pixels must be pure yellow.
        QVERIFY2(colours.value(yellow) > colours.size(), "the label's background is not yellow");
        QVERIFY2(colours.value(red) > 10, "no red text in the label");
        QVERIFY(seen.contains(u"Leaf with a long label"_s));

        // An item that is not selected keeps the window colours.
        const QColor window = f.tree->palette().color(QPalette::Base);
        const QHash<QRgb, int> other = f.labelColours(u"Other"_s);
        QCOMPARE(other.value(yellow), 0);
        QVERIFY(other.value(window.rgb() & 0xFFFFFF) > 0);
    }

    void hideSelectionHidesItWhileUnfocused()
    {
        PaintFixture f;
        const QRgb highlight = f.tree->palette().color(QPalette::Inactive, QPalette::Button).rgb() & 0xFFFFFF;
        const QRgb window = f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        // If the two colours were equal, counting highlight pixels could not tell a hidden
        // selection from a shown one.
        QVERIFY(highlight != window);
        TCustomDrawState lastState;
        f.tree->SetOnCustomDrawItem([&](TZelmSearchTreeview*, const TTreeNode& node, TCustomDrawState state, bool&) {
            if (node.Text() == u"Other"_s)
                lastState = state;
        });

        f.tree->NodeAt(f.index(u"Other"_s)).Select(); // selected from code, the tree unfocused
        QVERIFY(f.tree->HideSelection());
        QVERIFY(!f.tree->hasFocus());
        // This grab repaints the item and refreshes lastState, so it has to come before the check
        // of the flag.
        QCOMPARE(f.labelColours(u"Other"_s).value(highlight), 0);
        QVERIFY(!lastState.testFlag(cdsSelected));

        f.tree->SetHideSelection(false);
        QVERIFY(f.labelColours(u"Other"_s).value(highlight) > 0);
        QVERIFY(lastState.testFlag(cdsSelected));
    }

    void defaultDrawOffLeavesTheItemToTheHandler()
    {
        PaintFixture f;
        f.tree->SetOnCustomDrawItem([](TZelmSearchTreeview* sender, const TTreeNode& node, TCustomDrawState, bool& defaultDraw) {
            if (node.Text() != u"Other"_s)
                return;
            defaultDraw = false;
            sender->Canvas()->Painter->fillRect(sender->Canvas()->Rect, Qt::green);
        });
        const QHash<QRgb, int> colours = f.labelColours(u"Other"_s);
        // One colour means that the fill reached every sampled pixel and that no default text was
        // drawn over it.
        QCOMPARE(colours.size(), 1);
        QVERIFY(colours.contains(0x00FF00));
    }

    void aSelectedRowPaintsNoHighlightOutsideItsLabel()
    {
        PaintFixture f;
        // Focus keeps HideSelection from hiding the selection and makes the active palette group
        // the one to look for.
        f.tree->setFocus();
        f.tree->NodeAt(f.index(u"Parent"_s)).Select();
        const QRgb highlight = f.tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
        const QImage image = f.tree->viewport()->grab().toImage();
        const QRect item = f.tree->visualRect(f.index(u"Parent"_s));
        const QRect label = f.tree->LabelRect(f.index(u"Parent"_s));
        int outside = 0;
        // The scan starts at x = 0 and not at the item's left edge, so it also covers the
        // indentation and the button.
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = 0; x < f.tree->viewport()->width(); ++x)
                if (!label.contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == highlight)
                    ++outside;
        QCOMPARE(outside, 0);
        // Guards the zero above, which would also hold if no highlight had been painted at all.
        QCOMPARE(f.labelColours(u"Parent"_s).contains(highlight), true);
    }
};

QTEST_MAIN(PaintingTest)
#include "tst_painting.moc"

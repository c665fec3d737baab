// The tree's custom draw, by its pixels: a selected leaf in bold red on
// yellow; a selected parent like any unselected item, in the window's colours.
#include "AppTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include <QHash>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);

/// The colour that covers most of rect in image.
QRgb dominantColour(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

/// How many pixels of rect are close to colour.
int countNear(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 24)
{
    int count = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) <= tolerance && qAbs(pixel.green() - colour.green()) <= tolerance
                && qAbs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

/// The width of the run of colour along row y that starts at x.
int runWidth(const QImage& image, int x, int y, const QColor& colour)
{
    int width = 0;
    while (x + width < image.width() && image.pixelColor(x + width, y) == colour)
        ++width;
    return width;
}

QImage picture(TZelmSearchTreeview* tree)
{
    return tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestCustomDraw : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    /// A window, shown, with an outline of one parent and two leaves,
    /// expanded; focused on request.
    void prepare(TFormSearchTreeview& window, bool focused)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path
            = WriteLines(dir_.filePath(QStringLiteral("draw.txt")),
                         {u"Parent of leaves"_s, u"\tSelected leaf label"_s, u"\tOther leaf"_s}, Mark::ByteOrder);
        window.TV->LoadFromFile(path);
        window.TV->FullExpand();
        if (focused) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            window.TV->setFocus(Qt::OtherFocusReason);
            QVERIFY(window.TV->hasFocus());
        }
    }

private Q_SLOTS:
    void selectedLeaf_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("tree without focus") << false;
        QTest::newRow("tree with focus") << true;
    }
    void selectedLeaf()
    {
        QFETCH(bool, focused);
        TFormSearchTreeview window;
        prepare(window, focused);
        TZelmSearchTreeview* tree = window.TV;
        const QModelIndex leaf = FindNode(*tree, QStringLiteral("Selected leaf label")).Index();
        QVERIFY(leaf.isValid());
        const QRect label = tree->LabelRect(leaf);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label.center());
        QVERIFY(tree->NodeAt(leaf).Selected());

        const QImage image = picture(tree);
        QCOMPARE(QColor(dominantColour(image, label)), yellow);
        QVERIFY2(countNear(image, label, red) >= 10, "the label's text is red");
        // Bold: the yellow label is wider than the label in the tree's own
        // (regular) font.
        const int painted = runWidth(image, label.left(), label.top(), yellow);
        QVERIFY2(painted > label.width(), qPrintable(QStringLiteral("%1 <= %2").arg(painted).arg(label.width())));

        // The other items keep the window's colours.
        const QModelIndex other = FindNode(*tree, QStringLiteral("Other leaf")).Index();
        const QColor base = tree->palette().color(QPalette::Base);
        QCOMPARE(QColor(dominantColour(image, tree->LabelRect(other))), base);
        QCOMPARE(countNear(image, tree->LabelRect(other), red), 0);
        QCOMPARE(countNear(image, tree->LabelRect(other), yellow, 0), 0);
    }

    void selectedParentIsNotHighlighted_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("selected by keyboard, tree with focus") << true;
        QTest::newRow("selected from code after a leaf click, tree without focus") << false;
    }
    void selectedParentIsNotHighlighted()
    {
        QFETCH(bool, focused);
        TFormSearchTreeview window;
        prepare(window, focused);
        TZelmSearchTreeview* tree = window.TV;
        const QModelIndex parent = FindNode(*tree, QStringLiteral("Parent of leaves")).Index();
        const QModelIndex leaf = FindNode(*tree, QStringLiteral("Selected leaf label")).Index();
        QVERIFY(parent.isValid() && leaf.isValid());
        if (focused) {
            // Down to the leaf and back up to its parent.
            QTest::keyClick(tree, Qt::Key_Home);
            QTest::keyClick(tree, Qt::Key_Down);
            QTest::keyClick(tree, Qt::Key_Up);
        } else {
            // A leaf click keeps the selection shown without the focus.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(leaf).center());
            QVERIFY(!tree->HideSelection());
            tree->NodeAt(parent).Select();
        }
        QVERIFY(tree->NodeAt(parent).Selected());
        QVERIFY(!tree->NodeAt(leaf).Selected());

        const QImage image = picture(tree);
        const QRect label = tree->LabelRect(parent);
        const QPalette& palette = tree->palette();
        const QColor base = palette.color(QPalette::Base);
        // The system's highlight (focused) or face colour (unfocused) would
        // be what the tree paints a selected item with. With the focus, the
        // current item's focus frame (the keyboard moved it there) tints the
        // window colour a little, as the style draws it.
        const QColor dominant(dominantColour(image, label));
        if (focused) {
            const int off = std::max({std::abs(dominant.red() - base.red()), std::abs(dominant.green() - base.green()),
                                      std::abs(dominant.blue() - base.blue())});
            QVERIFY2(off <= 40, qPrintable(dominant.name()));
        } else {
            QCOMPARE(dominant, base);
        }
        QCOMPARE(countNear(image, label, palette.color(QPalette::Active, QPalette::Highlight), 8), 0);
        QCOMPARE(countNear(image, label, yellow, 0), 0);
        QVERIFY2(countNear(image, label, palette.color(QPalette::Text), 40) >= 10, "the text has the text colour");
        QCOMPARE(countNear(image, label, red), 0);
        // And the leaf, no longer selected, is plain again.
        QCOMPARE(QColor(dominantColour(image, tree->LabelRect(leaf))), base);
    }
};

QUORVEL_APP_TEST_MAIN(TestCustomDraw)
#include "tst_customdraw.moc"

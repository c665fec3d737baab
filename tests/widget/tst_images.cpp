// Images beside the labels: where the state image and the image are painted
// (found in the pixels, held against a plain QTreeView's decoration), the
// row height, the label that moves right of them and what follows it, the
// press rules, the handlers asked for the painted rows, the node indexes'
// life, and a tree without image lists painting exactly as before.
#include "PlainTree.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// These constants carry no alpha, while QImage::pixel() returns it in the top byte: an opaque red
// pixel reads 0xFFFF0000. Comparisons therefore mask with 0xFFFFFF first, which leaves 0xFF0000. A
// comparison without the mask would not match an opaque pixel.
constexpr QRgb red = 0xFF0000;
constexpr QRgb green = 0x00C000;
constexpr QRgb blue = 0x0000FF;
constexpr QRgb magenta = 0xFF00FF;
constexpr QRgb cyan = 0x00FFFF; // the green icon, painted with the selection shown

// One parent with two leaves, then a leaf at the top level. With the parent expanded that makes
// four shown rows. The tests look nodes up by these texts, so the texts have to stay unique.
const QString outline = u"0:Parent;1:Leaf one;1:Leaf two;0:Other leaf"_s;

/// An icon of one colour; painted with the selection shown, another colour.
QIcon solidIcon(QRgb colour, QSize size = {16, 16}, QRgb selected = 0)
{
    QPixmap pixmap(size);
    // QColor's constructor from a QRgb ignores alpha and gives a solid colour, so the constants
    // above fill the pixmap opaquely.
    pixmap.fill(QColor(colour));
    QIcon icon(pixmap);
    // Zero stands for "no separate selected pixmap", so black cannot be asked for as the selected
    // colour.
    if (selected != 0) {
        QPixmap other(size);
        other.fill(QColor(selected));
        icon.addPixmap(other, QIcon::Selected);
    }
    return icon;
}

/// Red, green and blue icons of one size: indexes 0, 1, 2.
TImageList colourList(QSize size = {16, 16})
{
    // Only the green icon has a second pixmap for the selected mode. Cyan in a picture thus proves
    // two things at once: index 1 was chosen, and it was painted as selected.
    return TImageList(size, {solidIcon(red, size), solidIcon(green, size, cyan), solidIcon(blue, size)});
}

/// The bounding box of the pixels of one colour inside area.
QRect boxOf(const QImage& image, const QRect& area, QRgb colour)
{
    // The box starts as a null rectangle, and uniting that with a pixel's rectangle gives the
    // pixel's. If the colour is not found the result stays null, which callers test with isNull().
    QRect box;
    // Clipping to the image keeps pixel() within its valid coordinates when a row or label reaches
    // past the viewport.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

/// The x range of the text's ink in a row: pixels neither background nor
/// one of the icons' colours.
std::pair<int, int> textInk(const QImage& image, const QRect& area, QRgb background)
{
    // The extremes are reversed so that the first ink pixel sets both ends. An area without ink
    // returns INT_MAX and INT_MIN, a first greater than its last.
    int first = INT_MAX;
    int last = INT_MIN;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            // The icons are solid blocks of these exact colours, so leaving them out keeps an
            // image in the area from counting as text.
            if (pixel != background && pixel != red && pixel != green && pixel != blue && pixel != magenta && pixel != cyan) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {first, last};
}

/// A direction column, one row for each.
void bothDirections()
{
    // The column's name has to be the variable name used in QFETCH by the tests that take their
    // rows from here.
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// A shown tree window with its parent already open, plus the measurements the tests share. Most
// tests set lists and indexes on it afterwards, so those changes have to take effect on a tree
// already on screen.
struct ImageFixture : TreeWindow {
    explicit ImageFixture(Qt::LayoutDirection direction = Qt::LeftToRight, const QString& text = outline)
        : TreeWindow(text, {320, 240})
    {
        tree->setLayoutDirection(direction);
        // A test may pass an outline without this node, as the one with 200 leaves does. The node
        // is then invalid and nothing is expanded.
        if (node(u"Parent"_s).IsValid())
            node(u"Parent"_s).Expand();
        Show();
    }
    QImage image() const { return viewportImage(*tree); }
    QRgb base() const { return tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF; }
    /// A row, the whole width of the viewport.
    QRect row(const QString& text) const
    {
        // The cell begins after the indentation, so the strip is widened to the whole viewport. A
        // search in it also finds an image painted in the wrong place, in the indentation for
        // example.
        const QRect cell = tree->visualRect(index(text));
        return {0, cell.top(), tree->viewport()->width(), cell.height()};
    }
    // Empty when nothing is selected, which the press test's rows write as "".
    QString selection() const { return textsOf(tree->selectionModel()->selectedIndexes()).join(u','); }
};

// Where the press test clicks. Except for the label and the button, the point is found from
// painted pixels.
enum class Spot { Image, StateImage, Label, ParentsImage, Button };
// None leaves the leaf unselected, Hidden selects it while the tree lacks the focus, and Shown
// selects it with the focus in the tree.
enum class Selection { None, Hidden, Shown };

} // namespace

// The macro specialises a template in the global namespace, so it has to stand outside the unnamed
// one. QtTest keeps the column values by their meta-type.
Q_DECLARE_METATYPE(Spot)
Q_DECLARE_METATYPE(Selection)

class ImagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The colour column names the icon expected in the leaf's row: red for the image index, green
    // for the selected index painted normally, cyan for the selected index painted in the selected
    // mode.
    void imagesLieBetweenIndentationAndLabel_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<bool>("state");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("rowSelect");
        for (const auto& [name, direction] : {std::pair("left to right", Qt::LeftToRight), std::pair("right to left", Qt::RightToLeft)}) {
            QTest::addRow("image, %s", name) << direction << Selection::None << false << red << false;
            QTest::addRow("selected image, selection hidden, %s", name) << direction << Selection::Hidden << false << green << false;
            QTest::addRow("selected image, selection shown, %s", name) << direction << Selection::Shown << false << cyan << false;
            QTest::addRow("selected image over RowSelect's fill, %s", name) << direction << Selection::Shown << false << cyan << true;
            QTest::addRow("state image and image, %s", name) << direction << Selection::None << true << red << false;
        }
    }

    // Finds the icons by colour in the leaf's row and checks size, vertical centring and order.
    // From the reading side the order is cell edge, state image, image, label; right to left, the
    // comparisons are mirrored.
    void imagesLieBetweenIndentationAndLabel()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(Selection, selection);
        QFETCH(bool, state);
        QFETCH(QRgb, colour);
        QFETCH(bool, rowSelect);
        ImageFixture f(direction);
        f.tree->SetRowSelect(rowSelect);
        f.tree->SetImages(colourList());
        // The state list is set in each case, even where the leaf gets no state index, so those
        // rows also check that a list alone paints nothing. Its 10 pixel icons cannot be mistaken
        // for the 16 pixel images.
        f.tree->SetStateImages(TImageList(QSize(10, 10), {solidIcon(magenta, {10, 10})}));
        const TTreeNode leaf = f.node(u"Leaf one"_s);
        leaf.SetImageIndex(0);    // red
        leaf.SetSelectedIndex(1); // green, cyan while the selection shows
        if (state)
            leaf.SetStateIndex(0);
        if (selection == Selection::Shown)
            f.tree->setFocus();
        if (selection != Selection::None)
            leaf.Select(); // unfocused, HideSelection hides the selection, not the selected image
        const QImage image = f.image();
        const QRect row = f.row(u"Leaf one"_s);
        const QRect cell = f.tree->visualRect(leaf.Index());
        const QRect label = f.tree->LabelRect(leaf.Index());
        const bool rtl = direction == Qt::RightToLeft;

        const QRect icon = boxOf(image, row, colour);
        QCOMPARE(icon.size(), QSize(16, 16));
        // The leaf has both an image index and a selected index, but just one of the two may be
        // painted, and in one mode. The expected colour itself is skipped.
        for (const QRgb other : {red, green, cyan})
            QVERIFY(other == colour || boxOf(image, row, other).isNull());
        // The gaps above and below may differ by one pixel, since an odd remainder cannot be
        // halved: a 16 pixel icon in a 19 pixel row leaves 1 and 2.
        QVERIFY2(qAbs((icon.top() - row.top()) - (row.bottom() - icon.bottom())) <= 1, "not centred in the row");
        QVERIFY(rtl ? icon.left() > label.right() && icon.right() <= cell.right()
                    : icon.left() >= cell.left() && icon.right() < label.left());
        const QRect stateIcon = boxOf(image, row, magenta);
        if (!state) {
            QVERIFY(stateIcon.isNull());
            return;
        }
        QCOMPARE(stateIcon.size(), QSize(10, 10));
        QVERIFY2(qAbs((stateIcon.top() - row.top()) - (row.bottom() - stateIcon.bottom())) <= 1, "not centred");
        QVERIFY(rtl ? stateIcon.left() > icon.right() && stateIcon.right() <= cell.right()
                    : stateIcon.left() >= cell.left() && stateIcon.right() < icon.left());
    }

    void paintedWhereQTreeViewPaintsTheDecoration_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("size");
        QTest::newRow("16, left to right") << Qt::LeftToRight << 16;
        QTest::newRow("16, right to left") << Qt::RightToLeft << 16;
        QTest::newRow("28, left to right") << Qt::LeftToRight << 28;
        QTest::newRow("28, right to left") << Qt::RightToLeft << 28;
    }

    // Sets the tree beside a plain QTreeView showing the same rows and compares cell, icon and
    // text positions in the pixels. No node gets an image index here, so each uses the default 0,
    // the red icon, and the plain items are given red icons to match.
    void paintedWhereQTreeViewPaintsTheDecoration()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, size);
        ImageFixture f(direction);
        f.tree->SetImages(colourList({size, size}));
        PlainTree plain(*f.tree);
        plain.view.setIconSize({size, size});
        const QStringList texts = rows(*f.tree);
        for (const QString& text : texts)
            plain.model.itemFromIndex(plain.find(text))->setIcon(solidIcon(red, {size, size}));
        // The geometry is compared row by row, which means something only if both views show the
        // same rows in the same order.
        QCOMPARE(plain.rows(), texts);
        const QImage ours = f.image();
        const QImage theirs = viewportImage(plain.view);

        QCOMPARE(f.tree->RowHeight(), plain.view.visualRect(plain.find(texts.first())).height());
        for (const QString& text : texts) {
            // Once the cells are known to be equal, this one rectangle serves as the search area
            // in both pictures.
            const QRect cell = f.tree->visualRect(f.index(text));
            QCOMPARE(cell, plain.view.visualRect(plain.find(text)));
            QCOMPARE(boxOf(ours, cell, red), boxOf(theirs, cell, red));
            // The text starts where QTreeView starts it, right of the image. Right
            // to left, QTreeView aligns the text right where this tree lays it out
            // left to right and mirrors it: a fraction of a pixel's rounding apart.
            const auto [ourFirst, ourLast] = textInk(ours, cell, f.base());
            const auto [theirFirst, theirLast] = textInk(theirs, cell, f.base());
            // The compared end is the one next to the image: the text's left end left to right,
            // its right end right to left.
            if (direction == Qt::LeftToRight)
                QCOMPARE(ourFirst, theirFirst);
            else
                QVERIFY2(qAbs(ourLast - theirLast) <= 1, qPrintable(text));
        }
    }

    void everyRowAsHighAsTheImagesNeed_data()
    {
        QTest::addColumn<int>("imageSize"); // 0: no list
        QTest::addColumn<int>("stateSize");
        QTest::newRow("small images") << 8 << 0; // QTreeView's item with an icon: a little higher still
        QTest::newRow("images higher than the text") << 30 << 0;
        QTest::newRow("state images higher than the text") << 0 << 30;
        QTest::newRow("the higher of both") << 20 << 36;
    }

    // The expected height is measured from a plain QTreeView with an icon as high as the higher
    // list, and is never less than the height without lists. For 20 and 36 the icon is 36 high. No
    // node has a state index here, so the state list's size alone must raise the rows.
    void everyRowAsHighAsTheImagesNeed()
    {
        QFETCH(int, imageSize);
        QFETCH(int, stateSize);
        ImageFixture f;
        const int before = f.tree->RowHeight();
        // A plain QTreeView's row with an icon as high as the highest.
        const int highest = std::max(imageSize, stateSize);
        // Declared before the view, so it is destroyed after it; setModel() does not take
        // ownership. The appended item belongs to the model.
        QStandardItemModel model;
        model.appendRow(new QStandardItem(solidIcon(red, {highest, highest}), u"Leaf one"_s));
        QTreeView plain;
        plain.setModel(&model);
        plain.setFont(f.tree->font());
        plain.setIconSize({highest, highest});
        plain.show();
        // The row is measured once the view is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        const int expected = std::max(before, plain.visualRect(model.index(0, 0)).height());

        if (imageSize > 0)
            f.tree->SetImages(colourList({imageSize, imageSize}));
        if (stateSize > 0)
            f.tree->SetStateImages(TImageList({stateSize, stateSize}, {solidIcon(magenta, {stateSize, stateSize})}));
        QCOMPARE(f.tree->RowHeight(), expected);
        // Checking the tops shows that the rows lie without gaps and share one height: the third
        // shown row has to start at exactly twice the expected height.
        const QModelIndexList shown = shownIndexes(*f.tree);
        for (int row = 0; row < shown.size(); ++row)
            QCOMPARE(f.tree->visualRect(shown[row]).top(), row * expected);

        // Empty lists must bring back the first height, not leave the rows at the higher one.
        f.tree->SetImages({});
        f.tree->SetStateImages({});
        QCOMPARE(f.tree->RowHeight(), before);
    }

    // An empty selection and an empty report mean that the click did nothing. The label row is the
    // counter-check that clicks do arrive, and the button rows are the ones where the parent ends
    // up collapsed.
    void pressesOnImagesDoNothing_data()
    {
        QTest::addColumn<Spot>("spot");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<bool>("parentExpanded");
        for (const auto& [name, direction] : {std::pair("left to right", Qt::LeftToRight), std::pair("right to left", Qt::RightToLeft)}) {
            QTest::addRow("a leaf's image, %s", name) << Spot::Image << direction << "" << QStringList() << true;
            QTest::addRow("a leaf's state image, %s", name) << Spot::StateImage << direction << "" << QStringList() << true;
            QTest::addRow("a leaf's label, %s", name) << Spot::Label << direction << "Leaf one" << QStringList{u"Leaf one"_s} << true;
            QTest::addRow("a parent's image, %s", name) << Spot::ParentsImage << direction << "" << QStringList() << true;
            QTest::addRow("a parent's button, %s", name) << Spot::Button << direction << "" << QStringList() << false;
        }
    }

    void pressesOnImagesDoNothing()
    {
        QFETCH(Spot, spot);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, selection);
        QFETCH(QStringList, reported);
        QFETCH(bool, parentExpanded);
        ImageFixture f(direction);
        f.tree->SetImages(colourList());
        f.tree->SetStateImages(TImageList(QSize(12, 12), {solidIcon(magenta, {12, 12})}));
        f.node(u"Leaf one"_s).SetStateIndex(0);
        f.node(u"Parent"_s).SetImageIndex(2);
        QStringList got;
        f.tree->SetOnLeafNodeChecked([&](QObject*, const TTreeNode& node) { got << node.Text(); });
        // The picture is taken before the click, so the click goes to where an icon was really
        // painted, independent of the tree's own idea of its geometry.
        const QImage image = f.image();
        QPoint at;
        switch (spot) {
        case Spot::Image: at = boxOf(image, f.row(u"Leaf one"_s), red).center(); break;
        case Spot::StateImage: at = boxOf(image, f.row(u"Leaf one"_s), magenta).center(); break;
        case Spot::Label: at = f.tree->LabelRect(f.index(u"Leaf one"_s)).center(); break;
        case Spot::ParentsImage: at = boxOf(image, f.row(u"Parent"_s), blue).center(); break;
        case Spot::Button: at = f.tree->ButtonRect(f.index(u"Parent"_s)).center(); break;
        }
        // An icon that was not found gives a null rectangle, whose centre works out as (0, 0).
        // This stops the test before it clicks the corner instead.
        QVERIFY(!at.isNull());
        // The hit test runs before the click, because a click on the button collapses the parent
        // and moves the rows.
        const TZelmSearchTreeview::HitTestInfo hit = f.tree->HitTest(at);
        QCOMPARE(hit.OnLabel, spot == Spot::Label);
        QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.selection(), selection);
        QCOMPARE(got, reported);
        QCOMPARE(f.node(u"Parent"_s).Expanded(), parentExpanded);
    }

    void theLabelFollowsTheImages_data() { bothDirections(); }

    // Measures the labels and the scroll range before and after the lists are set. The label must
    // keep its width and move by exactly the change in its offset, and the range must grow by the
    // long label's own change.
    void theLabelFollowsTheImages()
    {
        QFETCH(Qt::LayoutDirection, direction);
        const bool rtl = direction == Qt::RightToLeft;
        const QString longText = u"A label long enough to reach past the edge of this tree by far"_s;
        ImageFixture f(direction, u"0:Parent;1:Leaf one;1:"_s + longText);
        f.image(); // painted once: the widest label is known
        const QModelIndex leaf = f.index(u"Leaf one"_s);
        const QRect before = f.tree->LabelRect(leaf);
        const int offsetBefore = f.tree->LabelOffset(leaf);
        const int longOffsetBefore = f.tree->LabelOffset(f.index(longText));
        const int rangeBefore = f.tree->horizontalScrollBar()->maximum();
        // The long label has to reach past the edge from the start. Otherwise free space would
        // take up part of the shift, and the range would grow by less than the offset does.
        QVERIFY(rangeBefore > 0);

        f.tree->SetImages(colourList({12, 12}));
        f.node(u"Leaf one"_s).SetStateIndex(0);
        f.tree->SetStateImages(TImageList(QSize(12, 12), {solidIcon(magenta, {12, 12})}));
        const QImage image = f.image();
        QCoreApplication::processEvents(); // the scroll range follows the painted labels
        const QRect after = f.tree->LabelRect(leaf);
        const int shift = f.tree->LabelOffset(leaf) - offsetBefore;
        // Two images of 12 pixels take 24, and the spacing around them must add something more.
        QVERIFY(shift > 24);
        QCOMPARE(after.width(), before.width());
        // Right to left, the images stand at the right, so the same shift moves the label to the
        // left.
        QCOMPARE(after.left(), before.left() + (rtl ? -shift : shift));
        QVERIFY(f.tree->HitTest(after.center()).OnLabel);
        // The text is painted in the moved label, and the images beside it.
        const auto [first, last] = textInk(image, after, f.base());
        QVERIFY(first > after.left() && last < after.right());
        QVERIFY(!boxOf(image, f.row(u"Leaf one"_s), red).intersects(after));
        // The long label, with an image but no state image, reaches as much further.
        QCOMPARE(f.tree->horizontalScrollBar()->maximum(),
                 rangeBefore + f.tree->LabelOffset(f.index(longText)) - longOffsetBefore);
    }

    void theEditorAndTheHighlightFollowTheLabel_data() { bothDirections(); }

    // Two things drawn at the label have to move with it: the highlight of a filter match, then
    // the inline editor. The highlight is searched in the whole row, so a part left at the old
    // place would break the containment check.
    void theEditorAndTheHighlightFollowTheLabel()
    {
        QFETCH(Qt::LayoutDirection, direction);
        ImageFixture f(direction);
        f.tree->SetImages(colourList());
        f.tree->SetHighlightMatches(true);
        f.tree->BuildTree(u"one"_s);
        const QModelIndex leaf = f.index(u"Leaf one"_s);
        const QRect label = f.tree->LabelRect(leaf);
        const QRgb highlight = f.tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
        const QRect found = boxOf(f.image(), f.row(u"Leaf one"_s), highlight);
        QVERIFY(!found.isNull());
        QVERIFY(label.contains(found));

        // An empty filter gives the whole outline again, so that the leaf can be edited without
        // one.
        f.tree->BuildTree(QString());
        f.node(u"Parent"_s).Expand();
        f.tree->SetImages(colourList());
        QVERIFY(f.node(u"Leaf one"_s).EditText());
        auto* editor = f.tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        const QRect place = f.tree->LabelRect(f.index(u"Leaf one"_s));
        // Only the edge where the text begins is compared, so the editor's width is left open.
        if (direction == Qt::LeftToRight)
            QCOMPARE(editor->geometry().left(), place.left());
        else
            QCOMPARE(editor->geometry().right(), place.right());
    }

    void aLabelTheImagesPushPastTheEdgeShowsItsTip()
    {
        ImageFixture f;
        f.tree->setToolTip(u"The tree's own tip"_s);
        const QModelIndex leaf = f.index(u"Other leaf"_s);
        const int rightBefore = f.tree->LabelRect(leaf).right();
        f.tree->SetImages(colourList());
        // The old left edge is worked out from the old right edge, as images do not change the
        // label's width. With an old right edge of 99 and a width of 60 it was 40; a new left edge
        // of 60 gives a shift of 20.
        const int shift = f.tree->LabelRect(leaf).left() - (rightBefore + 1 - f.tree->LabelRect(leaf).width());
        QVERIFY(shift > 0);
        // Just wide enough for the label without images.
        const int widen = rightBefore + 1 + shift / 2 - f.tree->viewport()->width();
        // The viewport ends halfway into the shift. With a right edge of 99 and a shift of 20 it
        // becomes 110 wide: the label fits without images, but with them its right edge is 119 and
        // it is cut.
        f.window.resize(f.window.width() + widen, f.window.height());
        QCoreApplication::processEvents();
        QCOMPARE(f.tree->viewport()->width(), rightBefore + 1 + shift / 2);
        const QRect label = f.tree->LabelRect(leaf);
        QVERIFY(label.right() >= f.tree->viewport()->width());
        QCOMPARE(tipAt(*f.tree, label.center()), u"Other leaf"_s);
        // Without the lists the label fits again, so the tree's own tip has to return.
        f.tree->SetImages({});
        QCOMPARE(tipAt(*f.tree, f.tree->LabelRect(leaf).center()), u"The tree's own tip"_s);
    }

    void theHandlersAreAskedForThePaintedRowsOnly_data()
    {
        QTest::addColumn<bool>("lists");
        QTest::newRow("with image lists") << true;
        QTest::newRow("without image lists") << false;
    }

    // Records the handlers' calls during one paint of a scrolled tree of 200 leaves. Both handlers
    // must be asked once for each row in view, from top to bottom, image before selected index,
    // whether or not there are lists to paint from.
    void theHandlersAreAskedForThePaintedRowsOnly()
    {
        QFETCH(bool, lists);
        QString text;
        for (int i = 0; i < 200; ++i)
            text += u"0:Leaf %1;"_s.arg(i);
        // Drops the separator after the last entry.
        text.chop(1);
        ImageFixture f(Qt::LeftToRight, text);
        if (lists)
            f.tree->SetImages(colourList());
        QStringList asked;
        int shift = 2;
        f.tree->SetOnGetImageIndex([&](QObject* sender, const TTreeNode& node) {
            QCOMPARE(sender, f.tree);
            asked << u"image "_s + node.Text();
            // The rows cycle through the three icons. Row 52 gets (52 + 2) % 3 = 0, red, at first
            // and 52 % 3 = 1, green, once shift is 0.
            node.SetImageIndex((node.Index().row() + shift) % 3); // red, green, blue
        });
        f.tree->SetOnGetSelectedIndex([&](QObject*, const TTreeNode& node) { asked << u"selected "_s + node.Text(); });
        f.tree->verticalScrollBar()->setValue(50);
        QCoreApplication::processEvents();
        // Scrolling has painted already, so those calls are dropped and the list holds just the
        // paint below.
        asked.clear();
        shift = 0; // every painted row's image changes with this paint
        const QImage image = f.image();

        QStringList expected;
        for (const QModelIndex& index : shownIndexes(*f.tree))
            if (f.tree->visualRect(index).intersects(f.tree->viewport()->rect()))
                expected << u"image "_s + index.data().toString() << u"selected "_s + index.data().toString();
        // A row gives two entries, so this asks for more than five rows in view and fewer than
        // fifty. It keeps the comparison from passing on an empty view or on all 200 leaves.
        QVERIFY(expected.size() > 10 && expected.size() < 100);
        QCOMPARE(asked, expected);
        // What the handler set is what was painted, and asks for no repaint.
        const QModelIndex green1 = f.index(u"Leaf 52"_s);
        QCOMPARE(f.tree->NodeAt(green1).ImageIndex(), 1);
        // The index is stored in both cases, but without a list there is no icon to paint for it.
        QCOMPARE(boxOf(image, f.row(u"Leaf 52"_s), green).isNull(), !lists);
        asked.clear();
        for (int turn = 0; turn < 3; ++turn) // an update asked for while painting takes two turns
            QCoreApplication::processEvents();
        QCOMPARE(asked, QStringList());
    }

    void withoutImageListsThePixelsAreTodays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        for (const auto& [name, direction] : {std::pair("left to right", Qt::LeftToRight), std::pair("right to left", Qt::RightToLeft)}) {
            QTest::addRow("lists set, then emptied, %s", name) << "emptied" << direction;
            QTest::addRow("node indexes, no lists, %s", name) << "indexes" << direction;
            QTest::addRow("handlers, no lists, %s", name) << "handlers" << direction;
        }
    }

    // Two trees get the same setup and only the second gets the change; then row height, label
    // rectangles and finally the whole viewport picture must be equal.
    void withoutImageListsThePixelsAreTodays()
    {
        QFETCH(QString, change);
        QFETCH(Qt::LayoutDirection, direction);
        ImageFixture today(direction);
        ImageFixture f(direction);
        for (ImageFixture* each : {&today, &f}) {
            each->tree->SetHideSelection(false); // shown in the inactive colours
            each->node(u"Leaf two"_s).Select();
            each->tree->SetHighlightMatches(true);
        }
        if (change == u"emptied"_s) {
            f.tree->SetImages(colourList({40, 40}));
            f.tree->SetStateImages(colourList({40, 40}));
            // Paints once with the large icons, so that the second tree has really been laid out
            // and drawn with images before they are taken away.
            f.image();
            f.tree->SetImages({});
            f.tree->SetStateImages({});
        } else if (change == u"indexes"_s) {
            for (const QString& text : rows(*f.tree)) {
                f.node(text).SetImageIndex(1);
                f.node(text).SetSelectedIndex(2);
                f.node(text).SetStateIndex(0);
            }
        } else {
            // The handlers set indexes during painting. Without lists these must affect neither
            // the layout nor the pixels.
            f.tree->SetOnGetImageIndex([](QObject*, const TTreeNode& node) { node.SetStateIndex(1); });
            f.tree->SetOnGetSelectedIndex([](QObject*, const TTreeNode& node) { node.SetSelectedIndex(1); });
        }
        QCOMPARE(f.tree->RowHeight(), today.tree->RowHeight());
        for (const QString& text : rows(*f.tree))
            QCOMPARE(f.tree->LabelRect(f.index(text)), today.tree->LabelRect(today.index(text)));
        QCOMPARE(f.image(), today.image());
    }

    void theModelGivesTheNodesImage()
    {
        ImageFixture f;
        const QModelIndex leaf = f.index(u"Leaf two"_s);
        f.node(u"Leaf two"_s).SetImageIndex(2);
        QVERIFY(!leaf.data(Qt::DecorationRole).isValid()); // no list: no decoration
        const TImageList list = colourList();
        f.tree->SetImages(list);
        // Copies of a QIcon share its cache key, so equal keys show that the model returns the
        // list's own icon and not one that merely looks alike.
        QCOMPARE(leaf.data(Qt::DecorationRole).value<QIcon>().cacheKey(), list.Icon(2).cacheKey());
        QCOMPARE(f.index(u"Leaf one"_s).data(Qt::DecorationRole).value<QIcon>().cacheKey(), list.Icon(0).cacheKey());
        // The list has three icons, so 0 to 2 are valid. An index above or below that range gives
        // no decoration at all, not a neighbouring icon.
        f.node(u"Leaf two"_s).SetImageIndex(7); // out of range
        QVERIFY(!leaf.data(Qt::DecorationRole).isValid());
        f.node(u"Leaf two"_s).SetImageIndex(-1);
        QVERIFY(!leaf.data(Qt::DecorationRole).isValid());
    }

    // Changes to a living node keep its indexes. A rebuild and a load make the nodes anew, so the
    // indexes fall back to their defaults.
    void theIndexesLiveAsLongAsTheirNode_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a node inserted before it") << "insert" << true;
        QTest::newRow("a node before it deleted") << "delete before" << true;
        QTest::newRow("moved") << "move" << true;
        QTest::newRow("renamed") << "rename" << true;
        QTest::newRow("sorted") << "sort" << true;
        QTest::newRow("renamed under a sort") << "rename sorted" << true;
        QTest::newRow("a node inserted under a sort") << "insert sorted" << true;
        QTest::newRow("a rebuild") << "rebuild" << false;
        QTest::newRow("a load") << "load" << false;
    }

    // Gives one leaf three indexes, applies one change, then looks the leaf up again by its text.
    // The values 2, 1 and 0 each differ from the default of their index, which are 0, 0 and -1, so
    // a lost index cannot pass for a kept one.
    void theIndexesLiveAsLongAsTheirNode()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        ImageFixture f;
        const TTreeNode leaf = f.node(u"Leaf two"_s);
        leaf.SetImageIndex(2);
        leaf.SetSelectedIndex(1);
        leaf.SetStateIndex(0);
        // Follows the node's current text, because the lookup after the change needs the new name
        // where the node was renamed.
        QString text = u"Leaf two"_s;
        if (change == u"insert"_s)
            f.tree->Items().AddFirst(f.node(u"Parent"_s), u"New first"_s);
        else if (change == u"delete before"_s)
            f.node(u"Leaf one"_s).Delete();
        else if (change == u"move"_s)
            leaf.MoveTo(f.node(u"Other leaf"_s), naAdd);
        else if (change == u"rename"_s)
            leaf.SetText(text = u"Renamed"_s);
        else if (change.endsWith(u"sorted"_s) || change == u"sort"_s) {
            // A sort renumbers the nodes: the indexes go with theirs.
            f.tree->SetSortType(TZelmSearchTreeview::stText);
            // The call on the left is evaluated before its argument, so the node is found by its
            // old text before the assignment inside SetText changes the variable. The new names
            // begin with A to make the sort move nodes once more.
            if (change == u"rename sorted"_s)
                f.node(text).SetText(text = u"Aaa first now"_s);
            else if (change == u"insert sorted"_s)
                f.tree->Items().AddChildFirst(f.node(u"Parent"_s), u"A new first"_s);
        }
        else if (change == u"rebuild"_s)
            f.tree->BuildTree(u"two"_s);
        else
            f.tree->LoadFromFile(f.dir.filePath(u"a.txt"_s));
        const TTreeNode now = f.node(text);
        QVERIFY(now.IsValid());
        QCOMPARE(now.ImageIndex(), kept ? 2 : 0);
        QCOMPARE(now.SelectedIndex(), kept ? 1 : 0);
        QCOMPARE(now.StateIndex(), kept ? 0 : -1);
        // No other node took them over.
        for (const QString& other : rows(*f.tree))
            if (other != text)
                QCOMPARE(f.node(other).ImageIndex(), 0);
        // Deleting the moved node must take its indexes along. If they stayed behind, another node
        // could show the state index 0 instead of the default -1.
        if (change == u"move"_s) {
            f.node(text).Delete();
            for (const QString& other : rows(*f.tree))
                QCOMPARE(f.node(other).StateIndex(), -1);
        }
    }
};

QTEST_MAIN(ImagesTest)
#include "tst_images.moc"

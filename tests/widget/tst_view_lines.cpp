// Branch lines: the style's indicators in each painted row's indentation,
// with the sibling, item and children states a QTreeView gives them.
#include "WidgetFixture.h"

#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTreeView>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// PlainTree below builds the same items by hand, so a change to one has to be made in the other.
// Middle has a child and a sibling after it, so Deep's row also has to carry the line that leads
// on to Last.
const QString outline = u"0:Parent;1:First;1:Middle;2:Deep;1:Last;0:Other"_s;

/// The indentation of every shown row (left of its item), as an image.
QImage indentation(QAbstractItemView* view, const QModelIndex& index)
{
    // The item must be shown. For a hidden one visualRect is empty, and QImage::copy given a null
    // rectangle returns the whole picture.
    const QRect item = view->visualRect(index);
    return view->viewport()->grab().toImage().copy(QRect(0, item.top(), item.left(), item.height()));
}

/// The same outline in a plain QTreeView, every node expanded.
struct PlainTree {
    // setStyle does not take ownership, so the caller has to keep the style alive longer than this
    // object. The items, in contrast, belong to the model once they are appended.
    explicit PlainTree(QStyle* style, QSize size)
    {
        auto* parent = new QStandardItem(u"Parent"_s);
        auto* middle = new QStandardItem(u"Middle"_s);
        middle->appendRow(new QStandardItem(u"Deep"_s));
        parent->appendRows({new QStandardItem(u"First"_s), middle, new QStandardItem(u"Last"_s)});
        model.appendRow({parent});
        model.appendRow({new QStandardItem(u"Other"_s)});
        view.setStyle(style);
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.expandAll();
        view.resize(size);
        view.show();
    }
    // Declared before the view so that it is destroyed after it.
    QStandardItemModel model;
    QTreeView view;
};

// Counts the pixels whose colour is not base. The alpha bits are masked off in the image only, so
// base has to come without them; otherwise every pixel would count as different.
int countUnlike(const QImage& image, QRgb base)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != base;
    return count;
}

} // namespace

class LinesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theIndentationIsWhatAQTreeViewPaints_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* item : {"Parent", "First", "Middle", "Deep", "Last", "Other"})
            QTest::newRow(item) << item;
    }

    void theIndentationIsWhatAQTreeViewPaints()
    {
        QFETCH(QString, item);
        // Both trees get this one style object, so a difference in the pictures comes from the
        // states the views pass to it. It is declared first and therefore outlives them.
        std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_s));
        QVERIFY(windows);
        TreeWindow f(outline, {300, 300});
        f.tree->setStyle(windows.get());
        f.tree->FullExpand();
        f.Show();
        QVERIFY(f.tree->ShowLines());
        PlainTree plain(windows.get(), f.tree->size());
        QVERIFY(QTest::qWaitForWindowExposed(&plain.view));
        const QModelIndex ours = f.index(item);
        // Searches all levels from the first top-level row and stops at one hit. Without a hit,
        // value(0) gives an invalid index.
        const QModelIndex theirs = plain.model.match(plain.model.index(0, 0), Qt::DisplayRole, item, 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QCOMPARE(f.tree->RowHeight(), plain.view.visualRect(theirs).height());
        const QImage mine = indentation(f.tree, ours);
        // Two blank pictures would be equal as well, so something must be drawn before the
        // comparison means anything.
        QVERIFY(countUnlike(mine, f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF) > 0);
        QCOMPARE(mine, indentation(&plain.view, theirs));
    }

    void showLinesOffLeavesOnlyTheButtons()
    {
        std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_s));
        TreeWindow f(outline, {300, 300});
        f.tree->setStyle(windows.get());
        f.tree->FullExpand();
        f.Show();
        const QRgb base = f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        // A leaf has no button, so whatever is painted left of it is lines, and the count must
        // fall to exactly 0 when they are switched off.
        const QModelIndex leaf = f.index(u"First"_s);
        QVERIFY(countUnlike(indentation(f.tree, leaf), base) > 0); // its lines
        f.tree->SetShowLines(false);
        QCOMPARE(countUnlike(indentation(f.tree, leaf), base), 0);
        // A parent keeps its button, and the button still toggles it.
        const QModelIndex middle = f.index(u"Middle"_s);
        QVERIFY(countUnlike(indentation(f.tree, middle), base) > 0);
        const QRect button = f.tree->ButtonRect(middle);
        // FullExpand has opened Middle, so one press on the centre of its button must close it.
        f.tree->WMLButtonDown(button.center().x(), button.center().y());
        QVERIFY(!f.node(u"Middle"_s).Expanded());
    }

    void fusionDrawsNoLines()
    {
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
        TreeWindow f(outline, {300, 300});
        f.tree->setStyle(fusion.get());
        f.tree->FullExpand();
        f.Show();
        const QRgb base = f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        // Deep has no children and so no arrow, which leaves its indentation blank in this style.
        // The check on Middle shows that the pictures do hold what is painted.
        QCOMPARE(countUnlike(indentation(f.tree, f.index(u"Deep"_s)), base), 0);
        QVERIFY(countUnlike(indentation(f.tree, f.index(u"Middle"_s)), base) > 0); // the arrow
    }
};

QTEST_MAIN(LinesTest)
#include "tst_view_lines.moc"

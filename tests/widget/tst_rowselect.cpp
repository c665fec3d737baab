// RowSelect in the Fusion and Windows styles: the selected row is filled
// across, indentation included, and its expand button and branch lines are
// drawn over the fill, right to left too.
#include "PlainTree.h"

#include <QStyleFactory>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

const QString outline = u"0:Alpha;1:Alpha One;2:Leaf a1x;2:Leaf a1y;1:Alpha Two leaf;0:Beta;1:Beta leaf"_s;

} // namespace

class RowSelectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFillLeavesButtonsAndLinesShowing_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("lines"); // the style draws branch lines
        QTest::addColumn<bool>("rightToLeft");
        for (const bool rightToLeft : {false, true})
            for (const char* style : {"Fusion", "Windows"})
                for (const char* item : {"Alpha", "Alpha One", "Leaf a1x", "Alpha Two leaf"})
                    QTest::addRow("%s, %s%s", style, item, rightToLeft ? ", right to left" : "")
                        << style << item << (QString::fromLatin1(style) == u"Windows"_s) << rightToLeft;
    }

    void theFillLeavesButtonsAndLinesShowing()
    {
        QFETCH(QString, style);
        QFETCH(QString, item);
        QFETCH(bool, lines);
        QFETCH(bool, rightToLeft);
        std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
        QVERIFY(theStyle);
        TreeWindow f(outline, {300, 300});
        f.tree->setStyle(theStyle.get());
        f.tree->FullExpand();
        f.tree->SetRowSelect(true);
        f.tree->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        f.Show();
        f.tree->setFocus();
        QVERIFY(f.tree->hasFocus());
        f.node(item).Select();

        const QImage image = viewportImage(*f.tree);
        const QRgb fill = f.tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
        const QModelIndex index = f.index(item);
        const QRect cell = f.tree->visualRect(index);
        const int y = cell.center().y();
        // Across the whole row: past the label's end and at the row's start.
        const int start = rightToLeft ? image.width() - 2 : 1;
        const int end = rightToLeft ? 2 : image.width() - 3;
        QCOMPARE(image.pixel(end, y) & 0xFFFFFF, fill);
        QCOMPARE(image.pixel(start, y) & 0xFFFFFF, fill);
        QVERIFY(!f.tree->LabelRect(index).adjusted(-1, 0, 1, 0).contains(end, y));
        // The button, where there is one, and the lines show through.
        const QRect button = f.tree->ButtonRect(index);
        if (f.node(item).HasChildren()) {
            QVERIFY(!button.isEmpty());
            QVERIFY2(countUnlike(image, button, fill) > 4, "no expand button over the fill");
        }
        const QRect indentation = rightToLeft
                                      ? QRect(cell.right() + 1, cell.top(), image.width() - cell.right() - 1, cell.height())
                                      : QRect(0, cell.top(), cell.left(), cell.height());
        const int unlike = countUnlike(image, indentation, fill)
                           - (button.isEmpty() ? 0 : countUnlike(image, button, fill));
        if (lines && f.node(item).Level() > 0)
            QVERIFY2(unlike > 4, "no branch lines over the fill");
        else if (!lines)
            QCOMPARE(unlike, 0);
        // Rows not selected keep the window's colour.
        const QModelIndex other = f.index(item == u"Beta leaf"_s ? u"Beta"_s : u"Beta leaf"_s);
        QCOMPARE(image.pixel(end, f.tree->visualRect(other).center().y()) & 0xFFFFFF,
                 f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF);
    }
};

QTEST_MAIN(RowSelectTest)
#include "tst_rowselect.moc"

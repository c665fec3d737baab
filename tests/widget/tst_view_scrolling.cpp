// Scrolling and keys over the shown rows: horizontal scrolling to a long
// label, paging and typing a label's start on a large filtered tree, and
// labels far too long to measure whole.
#include "WidgetFixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QToolTip>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// Whether any pixel of the rectangle differs from the tree's background.
bool paintedIn(const TZelmSearchTreeview& tree, const QRect& area)
{
    const QImage image = tree.viewport()->grab().toImage();
    const QRgb base = tree.palette().color(QPalette::Base).rgb() & 0xFFFFFF;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != base)
                return true;
    return false;
}

/// 100,000 lines: groups of ten items below a group line, every item
/// containing "e"; one item, far down, starts with "Zeta".
QString largeOutline()
{
    QStringList lines;
    for (int group = 0; group < 10000; ++group) {
        lines << u"0:Group %1"_s.arg(group);
        for (int item = 0; item < 9; ++item)
            lines << u"1:%1 %2"_s.arg(group == 7000 && item == 4 ? u"Zeta target"_s : u"item e"_s).arg(group);
    }
    return lines.join(u';');
}

/// The tool tip's label while one is shown.
QLabel* toolTipLabel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::ToolTip)
            if (auto* label = qobject_cast<QLabel*>(widget))
                return label;
    return nullptr;
}

} // namespace

class ScrollingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLongLabelAtDepthEightCanBeScrolledTo()
    {
        const QString label = u"The label at depth eight, long enough to run well past the right edge of the view"_s;
        QStringList lines;
        for (int level = 0; level < 8; ++level)
            lines << u"%1:Level %1"_s.arg(level);
        lines << u"8:"_s + label << u"0:Short"_s;
        TreeWindow f(lines.join(u';'), {260, 300});
        f.tree->FullExpand();
        f.Show();
        QScrollBar* bar = f.tree->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0); // the widest painted label sets the range
        const QModelIndex deep = f.index(label);
        QVERIFY(f.tree->LabelRect(deep).right() > f.tree->viewport()->width());
        QCOMPARE(bar->value(), 0);

        f.tree->setCurrentIndex(deep); // scrolls to it, horizontally too
        const QRect shown = f.tree->LabelRect(deep);
        QVERIFY(bar->value() > 0);
        QVERIFY(shown.left() >= 0);
        QVERIFY(shown.right() < f.tree->viewport()->width() || shown.left() == 0);
        QVERIFY(paintedIn(*f.tree, QRect(shown.left(), shown.top(), 20, shown.height())));
        // A press where the label is now painted still hits it.
        QVERIFY(f.tree->HitTest(shown.center()).OnLabel);

        f.tree->BuildTree(u"short"_s); // nothing wide left: no range
        QTRY_COMPARE(bar->maximum(), 0);
    }

    void keysOnALargeFilteredTree_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current"); // its text, or "#row"
        QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << "" << "#page";
        QTest::newRow("page down twice, up once") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp} << "" << "#back";
        QTest::newRow("end") << QList<int>{Qt::Key_End} << "" << "item e 9999";
        QTest::newRow("end, then home") << QList<int>{Qt::Key_End, Qt::Key_Home} << "" << "Group 0";
        QTest::newRow("typing a label's start") << QList<int>{} << "zeta" << "Zeta target 7000";
        QTest::newRow("typing a group's start") << QList<int>{} << "group 1" << "Group 1";
    }

    void keysOnALargeFilteredTree()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, typed);
        QFETCH(QString, current);
        TreeWindow f(largeOutline(), {300, 400});
        f.Show();
        f.tree->BuildTree(u"e"_s); // every line shown, fully expanded
        QCOMPARE(TZelmSearchTreeviewPrivate::get(f.tree)->rows.Count(), std::size_t{100000});
        f.tree->setFocus();
        f.tree->setCurrentIndex(f.tree->model()->index(0, 0));
        for (const int key : keys)
            QTest::keyClick(f.tree, Qt::Key(key));
        QTest::keyClicks(f.tree, typed);
        const QModelIndex now = f.tree->currentIndex();
        const int height = f.tree->viewport()->height();
        const int rowHeight = f.tree->RowHeight();
        if (current == u"#page"_s) {
            QCOMPARE(TZelmSearchTreeviewPrivate::get(f.tree)->rowOf(now), height / rowHeight);
        } else if (current == u"#back"_s) {
            // As QTreeView pages: down to the row a viewport's height below,
            // up to the row under the point that high above the row's top.
            const int up = (height + rowHeight - 1) / rowHeight;
            QCOMPARE(TZelmSearchTreeviewPrivate::get(f.tree)->rowOf(now), 2 * (height / rowHeight) - up);
        } else {
            QCOMPARE(now.data().toString(), current);
        }
        // The current row is brought into view.
        QVERIFY(f.tree->viewport()->rect().contains(f.tree->visualRect(now).topLeft()));
        QCOMPARE(f.tree->indexAt(f.tree->visualRect(now).center()), now);
        QVERIFY(paintedIn(*f.tree, f.tree->LabelRect(now)));
    }

    void aHugeLabelIsMeasuredAndPaintedByItsStart()
    {
        // 5 million code units (10 MB of UTF-16) in one label.
        const QString huge = u"Start of a huge label "_s + QString(5'000'000, u'x');
        TreeWindow f(u"0:Parent;1:"_s + huge + u";0:After"_s, {300, 300});
        f.node(u"Parent"_s).Expand();
        f.Show();
        const QModelIndex index = f.index(huge);
        QVERIFY(index.isValid());
        QCOMPARE(f.tree->PaintedText(index).size(), TZelmSearchTreeview::MaxPaintedLabelUnits);
        QVERIFY(huge.startsWith(f.tree->PaintedText(index)));
        const QRect label = f.tree->LabelRect(index);
        QVERIFY(label.right() > f.tree->viewport()->width());
        const QFontMetrics metrics(f.tree->font());
        QVERIFY(label.width() < metrics.horizontalAdvance(QString(TZelmSearchTreeview::MaxPaintedLabelUnits + 100, u'x')));
        QCOMPARE(f.tree->itemDelegate()->sizeHint(QStyleOptionViewItem(), index).width(), label.width());
        QVERIFY(paintedIn(*f.tree, QRect(label.left(), label.top(), 40, label.height())));
        QVERIFY(paintedIn(*f.tree, f.tree->LabelRect(f.index(u"After"_s))));
        QCOMPARE(index.data().toString().size(), huge.size()); // the model keeps it whole
    }

    void toolTipsShowLabelsAsPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << "<img width=6000 height=6000> and more text to be cut off at the edge";
        QTest::newRow("bold markup") << "<b>not bold</b> and more text to be cut off at the right edge";
        QTest::newRow("plain") << "A plain label, long enough to be cut off at the right edge of the tree";
    }

    void toolTipsShowLabelsAsPlainText()
    {
        QFETCH(QString, text);
        TreeWindow f(u"0:"_s + text, {200, 200});
        f.Show();
        const QRect label = f.tree->LabelRect(f.index(text));
        QVERIFY(label.right() > f.tree->viewport()->width());
        const QPoint at(label.left() + 5, label.center().y());
        QHelpEvent help(QEvent::ToolTip, at, f.tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(f.tree->viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        QLabel* tip = toolTipLabel();
        QVERIFY(tip);
        const QString shown = tip->textFormat() == Qt::PlainText || !Qt::mightBeRichText(tip->text())
                                  ? tip->text()
                                  : QTextDocumentFragment::fromHtml(tip->text()).toPlainText();
        QCOMPARE(shown, text);
        QVERIFY(tip->sizeHint().height() < 200);
        QToolTip::hideText();
    }
};

QTEST_MAIN(ScrollingTest)
#include "tst_view_scrolling.moc"

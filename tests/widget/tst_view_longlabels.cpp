// Long labels: only what lies in sight is shaped, and it is painted where
// the label's measure puts it, wherever the view is scrolled.
#include "WidgetFixture.h"

#include <QFontMetrics>
#include <QScrollBar>

using namespace fixture;

namespace {

/// A label of `units` code units: words of Latin letters and spaces.
QString longLabel(int units)
{
    QString label;
    while (label.size() < units)
        label += QStringLiteral("Lorem ipsum dolor sit amet ");
    label.truncate(units);
    return label;
}

/// The columns of the row band at `top` that hold any ink, as a bit per x.
QList<bool> inkedColumns(const QImage& image, int top, int height, QRgb base)
{
    QList<bool> inked(image.width(), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < top + height && !inked[x]; ++y)
            inked[x] = (image.pixel(x, y) & 0xFFFFFF) != base;
    return inked;
}

/// The longest run of columns without ink.
int longestGap(const QList<bool>& inked, int from, int to)
{
    int longest = 0;
    int gap = 0;
    for (int x = from; x < to; ++x) {
        gap = inked[x] ? 0 : gap + 1;
        longest = std::max(longest, gap);
    }
    return longest;
}

} // namespace

class LongLabelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLongLabelIsMeasuredAsItsCharacters()
    {
        // Past the length shaped whole, the label's width is the sum of its
        // characters' advances: for plain Latin text within a few pixels of
        // the shaped width, never a screen away.
        TreeWindow f(QStringLiteral("0:") + longLabel(3000), {400, 200});
        f.Show();
        const QModelIndex index = f.tree->model()->index(0, 0);
        const int shaped = QFontMetrics(f.tree->font()).horizontalAdvance(longLabel(3000));
        const int measured = f.tree->LabelRect(index).width();
        QVERIFY2(std::abs(measured - shaped) < shaped / 100 + 20, qPrintable(QStringLiteral("%1 vs %2").arg(measured).arg(shaped)));
    }

    void whatIsInSightIsPainted_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("at"); // where the view is scrolled, as a fraction of its range
        QTest::newRow("shaped whole") << 200 << 0.5;
        QTest::newRow("long, start") << 20000 << 0.0;
        QTest::newRow("long, middle") << 20000 << 0.5;
        QTest::newRow("long, near the end") << 20000 << 0.97;
        QTest::newRow("cut at 4096 units, end") << 100000 << 1.0;
    }

    void whatIsInSightIsPainted()
    {
        QFETCH(int, units);
        QFETCH(double, at);
        TreeWindow f(QStringLiteral("0:") + longLabel(units) + QStringLiteral(";0:Short"), {400, 200});
        f.Show();
        const QModelIndex index = f.tree->model()->index(0, 0);
        QScrollBar* bar = f.tree->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(static_cast<int>(bar->maximum() * at));
        const QRect label = f.tree->LabelRect(index);
        const QImage image = f.tree->viewport()->grab().toImage();
        const QRgb base = f.tree->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        const QList<bool> inked = inkedColumns(image, label.top(), label.height(), base);
        // Ink all along the part of the label in sight: no gap wider than a
        // few spaces between words.
        const int from = std::max(label.left() + 4, 0);
        const int to = std::min(label.right() - 4, image.width());
        QVERIFY(to - from > 100);
        const int gap = longestGap(inked, from, to);
        const int spaces = 4 * QFontMetrics(f.tree->font()).horizontalAdvance(QLatin1Char(' '));
        QVERIFY2(gap <= spaces, qPrintable(QStringLiteral("a gap of %1 pixels").arg(gap)));
        // And none past the label's end.
        if (label.right() + 2 < image.width())
            QCOMPARE(longestGap(inked, label.right() + 2, image.width()), image.width() - label.right() - 2);
        // A press there is still on the label.
        QVERIFY(f.tree->HitTest(QPoint((from + to) / 2, label.center().y())).OnLabel);
    }
};

QTEST_MAIN(LongLabelsTest)
#include "tst_view_longlabels.moc"

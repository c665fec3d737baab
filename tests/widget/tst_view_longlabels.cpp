// Long labels: only what lies in sight is shaped, and it is painted where
// the label's measure puts it, wherever the view is scrolled.
#include "WidgetFixture.h"

#include "LabelRun.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>

#include <memory>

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

/// A label of `units` code units, of narrow letters or of wide ones: two
/// labels as long as each other and of quite different widths.
QString labelOfLetters(int units, bool wide)
{
    const QString words = wide ? QStringLiteral("MOW WHAM MMM ") : QStringLiteral("ill lit fill ");
    QString label;
    while (label.size() < units)
        label += words;
    label.truncate(units);
    return label;
}

/// How many pixels of two pictures differ (all of them when their sizes do).
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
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
    void aLongLabelIsMeasuredAsItsCharacters_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("bold");
        QTest::newRow("long") << longLabel(3000) << false;
        QTest::newRow("long, bold") << longLabel(3000) << true;
        QTest::newRow("just past the shaped length") << longLabel(60) << false;
        QTest::newRow("just past the shaped length, bold") << longLabel(60) << true;
        QTest::newRow("with Hebrew, shaped whole") << longLabel(60) + QStringLiteral(" \u05E9\u05DC\u05D5\u05DD") << false;
        QTest::newRow("with Hebrew, long") << longLabel(3000) + QStringLiteral(" \u05E9\u05DC\u05D5\u05DD") << false;
    }

    void aLongLabelIsMeasuredAsItsCharacters()
    {
        // Past the length shaped whole, the label's width is the sum of its
        // characters' advances, in the font it is painted in: for plain text
        // within a few pixels of the shaped width, never a screen away.
        QFETCH(QString, label);
        QFETCH(bool, bold);
        TreeWindow f(QStringLiteral("0:") + label, {400, 200});
        f.tree->SetOnCustomDrawItem([bold](TZelmSearchTreeview* sender, const TTreeNode&, TCustomDrawState, bool&) {
            if (bold)
                sender->Canvas()->Font.Style = fsBold;
        });
        f.Show();
        f.tree->viewport()->grab(); // painted, so in its own font
        const QModelIndex index = f.tree->model()->index(0, 0);
        const QFont font = bold ? WithFontStyles(f.tree->font(), fsBold) : f.tree->font();
        const int shaped = QFontMetrics(font).horizontalAdvance(label);
        const int margin = f.tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f.tree) + 1;
        const int measured = f.tree->LabelRect(index).width() - 2 * margin;
        QVERIFY2(std::abs(measured - shaped) <= shaped / 100 + 3,
                 qPrintable(QStringLiteral("%1 vs %2").arg(measured).arg(shaped)));
    }

    void aScrolledViewLooksAsAWholeRepaint_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("step"); // pixels a scroll moves
        QTest::newRow("just past the shaped length") << 70 << false << 37;
        QTest::newRow("long, small steps") << 5000 << false << 13;
        QTest::newRow("long, larger steps") << 5000 << false << 150;
        QTest::newRow("long, right to left") << 5000 << true << 37;
    }

    void aScrolledViewLooksAsAWholeRepaint()
    {
        // A scroll moves what is painted and paints only the strip it
        // uncovers: the pieces painted then must put every glyph where a
        // whole repaint puts it.
        QFETCH(int, units);
        QFETCH(bool, rightToLeft);
        QFETCH(int, step);
        TreeWindow f(QStringLiteral("0:Top;1:") + longLabel(units) + QStringLiteral(";1:Short"), {240, 200});
        f.tree->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        f.tree->FullExpand();
        f.Show();
        QScrollBar* bar = f.tree->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() >= 4 * step);
        settle();
        for (int i = 0; i < 4; ++i) {
            bar->setValue(bar->value() + step);
            settle();
        }
        QCOMPARE(pixelsAWholeRepaintChanges(f.window, f.tree->viewport()), 0);
    }

    void anOccurrenceAcrossPiecesIsHighlightedWhole_data()
    {
        QTest::addColumn<int>("at"); // where the occurrence starts, in units
        // Put after the occurrence, in its piece: what only shaping draws right.
        QTest::addColumn<QString>("after");
        QTest::newRow("inside the first piece") << 10 << QString();
        QTest::newRow("across the first pieces' border") << 29 << QString();
        QTest::newRow("far in") << 1500 << QString();
        QTest::newRow("a mark in the piece") << 10 << QStringLiteral("e\u0301");
        QTest::newRow("marks on a letter in the piece") << 1500 << QStringLiteral("a\u0308\u0323");
        // Cyrillic En with a left hook: printable, not in DejaVu Sans.
        QTest::newRow("a letter the font lacks in the piece") << 10 << QStringLiteral("\u0528");
    }

    void anOccurrenceAcrossPiecesIsHighlightedWhole()
    {
        QFETCH(int, at);
        QFETCH(QString, after);
        QString label = longLabel(3000);
        label.replace(at, 7, QStringLiteral("zquxwvy"));
        label.insert(at + 9, after);
        TreeWindow f(QStringLiteral("0:Top;1:") + label, {400, 200});
        f.tree->SetSearchBox(f.edit);
        f.tree->SetHighlightMatches(true);
        f.Show();
        f.edit->setText(QStringLiteral("zquxwvy"));
        const QModelIndex index = f.index(label);
        QVERIFY(index.isValid());
        // The occurrence where the characters' advances put it, in sight.
        const QFontMetricsF metrics(f.tree->font());
        auto advanceTo = [&](int units) {
            qreal x = 0;
            for (int i = 0; i < units; ++i)
                x += metrics.horizontalAdvance(label[i]);
            return qRound(x);
        };
        const int margin = f.tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f.tree) + 1;
        QScrollBar* bar = f.tree->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > advanceTo(at));
        bar->setValue(std::max(0, advanceTo(at) - 100));
        const QRect rect = f.tree->LabelRect(index);
        const int from = rect.left() + margin + advanceTo(at);
        const int to = rect.left() + margin + advanceTo(at + 7) - 1;
        QVERIFY(from >= 0 && to < f.tree->viewport()->width());

        const QRgb highlight = f.tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
        const QImage lit = f.tree->viewport()->grab().toImage();
        QList<bool> columns(lit.width(), false);
        for (int x = 0; x < lit.width(); ++x)
            for (int y = rect.top(); y <= rect.bottom() && !columns[x]; ++y)
                columns[x] = (lit.pixel(x, y) & 0xFFFFFF) == highlight;
        // One run of highlighted columns, where the characters are.
        const int first = int(columns.indexOf(true));
        const int last = int(columns.lastIndexOf(true));
        QVERIFY2(first >= 0 && std::abs(first - from) <= 2 && std::abs(last - to) <= 2,
                 qPrintable(QStringLiteral("%1..%2, wanted %3..%4").arg(first).arg(last).arg(from).arg(to)));
        QCOMPARE(longestGap(columns, first, last + 1), 0);
        // And the rest of the row as without highlighting: the occurrence's
        // piece is laid out then, the others drawn as when none is lit.
        f.tree->SetHighlightMatches(false);
        const QImage plain = f.tree->viewport()->grab().toImage();
        int differing = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                differing += (x < first - 2 || x > last + 2) && lit.pixel(x, y) != plain.pixel(x, y);
        QCOMPARE(differing, 0);
    }

    void aLabelsMapGivesItsMeasureAndPieces_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("pixelSize"); // a size no other row uses: characters not met yet
        QTest::newRow("shaped whole") << longLabel(LabelRun::ShapedWhole) << 13;
        QTest::newRow("just past the shaped length") << longLabel(LabelRun::ShapedWhole + 1) << 14;
        QTest::newRow("long") << longLabel(3000) << 15;
        QTest::newRow("cut at 4096 units") << longLabel(TZelmSearchTreeview::MaxPaintedLabelUnits) << 16;
        // Marks right where pieces would end: the pieces take them along.
        QString marked = longLabel(3000);
        for (int at : {31, 32, 63, 64, 65, 1000})
            marked.insert(at, QChar(0x0301));
        marked.insert(96, QStringLiteral("\u0308\u0323\u0301"));
        QTest::newRow("marks at pieces' ends") << marked << 17;
        QTest::newRow("Greek and Cyrillic")
            << QString(longLabel(500) + QStringLiteral("\u03B1\u03B2\u0436\u0439")).repeated(4) << 18;
        QTest::newRow("with Hebrew, shaped whole")
            << longLabel(100) + QStringLiteral(" \u05E9\u05DC\u05D5\u05DD") << 19;
        QTest::newRow("with Hebrew, long") << longLabel(3000) + QStringLiteral(" \u05E9\u05DC\u05D5\u05DD") << 20;
        QTest::newRow("with a character past the BMP") << longLabel(3000) + QStringLiteral("\U0001F600") << 21;
    }

    void aLabelsMapGivesItsMeasureAndPieces()
    {
        // The map a repaint keeps gives the label's measure, made first
        // (before the measure met the label's characters) and after; its
        // pieces lie back to back where the advances of the units before
        // them put them, and those in a window are the ones that meet it.
        QFETCH(QString, label);
        QFETCH(int, pixelSize);
        QFont font;
        font.setPixelSize(pixelSize);
        const LabelRun run(font);
        const LabelRun::Map first = run.Mapped(label);
        const LabelRun::Measure measure = run.Measured(label);
        const LabelRun::Map again = run.Mapped(label);
        for (const LabelRun::Map* map : {&first, &again}) {
            QCOMPARE(map->Total.Width, measure.Width);
            QCOMPARE(map->Total.InPieces, measure.InPieces);
            QCOMPARE(map->Starts.empty(), !measure.InPieces);
        }
        if (!measure.InPieces)
            return;
        const auto pixels = [](std::int64_t subpixels) {
            return int((subpixels + LabelRun::Subpixels / 2) / LabelRun::Subpixels);
        };
        LabelRun::Pieces all;
        std::int64_t pen = 0;
        QCOMPARE(first.Starts.front().Begin, 0);
        QCOMPARE(first.Starts.back().Begin, label.size());
        for (std::size_t i = 0; i + 1 < first.Starts.size(); ++i) {
            const qsizetype begin = first.Starts[i].Begin;
            const qsizetype end = first.Starts[i + 1].Begin;
            QVERIFY(end > begin);
            QCOMPARE(first.Starts[i].X, pen);
            // A piece ends PieceUnits on, or after the marks that follow.
            QVERIFY2(end - begin == LabelRun::PieceUnits || end == label.size() || label[end - 1].isMark(),
                     qPrintable(QString::number(end)));
            if (end < label.size())
                QVERIFY2(!label[end].isMark(), qPrintable(QString::number(end)));
            const int from = pixels(pen);
            for (qsizetype unit = begin; unit < end; ++unit)
                pen += run.UnitAdvance(label[unit].unicode());
            all.append({begin, end, from, pixels(pen) - from});
        }
        QCOMPARE(first.Starts.back().X, pen);
        QCOMPARE(pixels(pen), measure.Width);
        const int step = std::max(1, measure.Width / 37);
        for (int left = -50; left < measure.Width + 50; left += step) {
            for (int width : {0, 1, 7, 200, 1000}) {
                LabelRun::Pieces expected;
                for (const LabelRun::Piece& piece : all) {
                    if (piece.X < left + width && piece.X + piece.Width > left)
                        expected.append(piece);
                }
                const LabelRun::Pieces mapped = first.PiecesIn(left, left + width);
                QCOMPARE(mapped.size(), expected.size());
                for (qsizetype i = 0; i < expected.size(); ++i) {
                    QCOMPARE(mapped[i].Begin, expected[i].Begin);
                    QCOMPARE(mapped[i].End, expected[i].End);
                    QCOMPARE(mapped[i].X, expected[i].X);
                    QCOMPARE(mapped[i].Width, expected[i].Width);
                }
            }
        }
    }

    void theMapsKeptAreOfTheLabelsAsked_data()
    {
        QTest::addColumn<int>("labels");
        QTest::newRow("a few") << 10;
        QTest::newRow("as many as it holds") << int(LabelMaps::Capacity);
        QTest::newRow("more than it holds") << int(LabelMaps::Capacity) + 37;
        QTest::newRow("three times as many") << 3 * int(LabelMaps::Capacity);
    }

    void theMapsKeptAreOfTheLabelsAsked()
    {
        // However the entries are reused, a key gets the map of the text
        // asked now, never of the text it or another key was asked with.
        QFETCH(int, labels);
        QFont font;
        const LabelRun run(font);
        auto labelFor = [](int i) { return labelOfLetters(LabelRun::ShapedWhole + 1 + (i * 37) % 2000, i % 3 == 0); };
        LabelMaps maps;
        // The same measure and piece starts as a map made now.
        auto agrees = [&](int key, const QString& text) {
            const LabelRun::Map& kept = maps.Get(key, run, text, 96);
            const LabelRun::Map made = run.Mapped(text);
            bool same = kept.Total.Width == made.Total.Width && kept.Total.InPieces == made.Total.InPieces
                && kept.Starts.size() == made.Starts.size();
            for (std::size_t i = 0; same && i < made.Starts.size(); ++i)
                same = kept.Starts[i].Begin == made.Starts[i].Begin && kept.Starts[i].X == made.Starts[i].X;
            return same;
        };
        for (int key = 0; key < labels; ++key)
            QVERIFY2(agrees(key, labelFor(key)), qPrintable(QString::number(key)));
        QVERIFY(maps.Size() <= LabelMaps::Capacity);
        for (int key = labels - 1; key >= 0; --key) // back again: kept or made anew
            QVERIFY2(agrees(key, labelFor(key)), qPrintable(QString::number(key)));
        for (int key = 0; key < labels; ++key) // each key with its neighbour's text
            QVERIFY2(agrees(key, labelFor(key + 1)), qPrintable(QString::number(key)));
        QVERIFY(maps.Size() <= LabelMaps::Capacity);
        maps.Clear();
        QCOMPARE(maps.Size(), 0);
        QVERIFY(agrees(0, labelFor(5)));
    }

    void aChangedLabelIsPaintedAsAFreshViewPaintsIt_data()
    {
        QTest::addColumn<QString>("change");
        // The same number of units: only the text itself tells it changed.
        QTest::newRow("renamed, as many units") << QStringLiteral("rename");
        QTest::newRow("renamed, longer") << QStringLiteral("rename longer");
        QTest::newRow("bold through custom draw") << QStringLiteral("bold");
        QTest::newRow("the tree's font") << QStringLiteral("font");
        QTest::newRow("reloaded, as many units") << QStringLiteral("reload");
        // The filtered tree's first node, with the id the narrow label had.
        QTest::newRow("filtered onto another line of as many units") << QStringLiteral("filter");
    }

    void aChangedLabelIsPaintedAsAFreshViewPaintsIt()
    {
        // A repaint keeps what it found of a long label from the last paint:
        // after any change of the label's text or font, the view must look
        // (and scroll) as a view that never painted the old label.
        QFETCH(QString, change);
        constexpr int units = 3000;
        const QString narrow = labelOfLetters(units, false);
        const QString wide = change == QStringLiteral("rename longer") ? labelOfLetters(units + 500, true)
                                                                       : labelOfLetters(units, true);
        const QString before = change == QStringLiteral("filter")
            ? QStringLiteral("0:a ") + narrow + QStringLiteral(";0:b ") + wide
            : QStringLiteral("0:a ") + narrow + QStringLiteral(";0:Short");
        const bool renamed = change.startsWith(QStringLiteral("rename")) || change == QStringLiteral("reload");
        const QString after = renamed ? QStringLiteral("0:a ") + wide + QStringLiteral(";0:Short") : before;
        QFont bigger;
        bigger.setPixelSize(19);

        auto set = [&](TreeWindow& f, bool changed) {
            f.tree->SetSearchBox(f.edit);
            auto bold = std::make_shared<bool>(changed && change == QStringLiteral("bold"));
            f.tree->SetOnCustomDrawItem([bold](TZelmSearchTreeview* sender, const TTreeNode&, TCustomDrawState, bool&) {
                if (*bold)
                    sender->Canvas()->Font.Style = fsBold;
            });
            if (changed && change == QStringLiteral("font"))
                f.tree->setFont(bigger);
            if (changed && change == QStringLiteral("filter"))
                f.edit->setText(QStringLiteral("b MOW"));
            return bold;
        };
        auto scrollToEnd = [](TreeWindow& f) {
            QScrollBar* bar = f.tree->horizontalScrollBar();
            for (int i = 0; i < 3; ++i) { // each paint may widen the range
                settle();
                bar->setValue(bar->maximum());
            }
            settle();
        };

        TreeWindow changed(before, {400, 200});
        const auto bold = set(changed, false);
        changed.Show();
        QTRY_VERIFY(changed.tree->horizontalScrollBar()->maximum() > 0);
        scrollToEnd(changed);
        changed.tree->viewport()->grab(); // the long label painted as it was
        if (change == QStringLiteral("bold")) {
            *bold = true;
            changed.tree->viewport()->update();
        } else if (change == QStringLiteral("font")) {
            changed.tree->setFont(bigger);
        } else if (change == QStringLiteral("filter")) {
            changed.edit->setText(QStringLiteral("b MOW"));
            QTRY_COMPARE(rows(*changed.tree).size(), 1);
        } else if (change == QStringLiteral("reload")) {
            changed.tree->LoadFromFile(WriteOutline(changed.dir, QStringLiteral("b.txt"), after));
        } else {
            changed.node(QStringLiteral("a ") + narrow).SetText(QStringLiteral("a ") + wide);
        }
        const bool filtered = change == QStringLiteral("filter");
        QCOMPARE(rows(*changed.tree).first(),
                 (filtered ? QStringLiteral("b ") : QStringLiteral("a ")) + (renamed || filtered ? wide : narrow));
        scrollToEnd(changed);

        TreeWindow fresh(after, {400, 200});
        set(fresh, true);
        fresh.Show();
        QTRY_VERIFY(fresh.tree->horizontalScrollBar()->maximum() > 0);
        scrollToEnd(fresh);

        QCOMPARE(changed.tree->horizontalScrollBar()->maximum(), fresh.tree->horizontalScrollBar()->maximum());
        QCOMPARE(changed.tree->horizontalScrollBar()->value(), fresh.tree->horizontalScrollBar()->value());
        const QModelIndex first = changed.tree->model()->index(0, 0);
        QCOMPARE(changed.tree->LabelRect(first), fresh.tree->LabelRect(fresh.tree->model()->index(0, 0)));
        const QImage seen = changed.tree->viewport()->grab().toImage();
        const QImage wanted = fresh.tree->viewport()->grab().toImage();
        QCOMPARE(differingPixels(seen, wanted), 0);
        // The label's end was in sight, where a stale measure would show.
        const QRect label = changed.tree->LabelRect(first);
        QVERIFY(label.right() < seen.width() && label.right() > seen.width() / 2);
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

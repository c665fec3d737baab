// Highlighted matches: every occurrence of the filter in a painted label in
// the palette's highlight colours, where its characters are, the rest of the
// label painted exactly as without highlighting.
#include "WidgetFixture.h"

#include <QScrollBar>
#include <QStyle>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

using Span = QPair<int, int>; // first and last column, in viewport pixels

/// A window whose tree filters by what its edit holds.
struct HighlightFixture : TreeWindow {
    explicit HighlightFixture(const QString& outline, QSize size = {360, 240}) : TreeWindow(outline, size)
    {
        tree->SetSearchBox(edit);
        tree->SetHighlightMatches(true);
    }

    QRgb highlight() const { return tree->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF; }

    /// The columns of a label's row where the highlight colour is painted,
    /// as runs of adjacent columns.
    QList<Span> highlightedSpans(const QString& text) const
    {
        const QImage image = tree->viewport()->grab().toImage();
        const QRect label = tree->LabelRect(index(text));
        QList<Span> spans;
        for (int x = std::max(0, label.left()); x <= std::min(label.right(), image.width() - 1); ++x) {
            bool lit = false;
            for (int y = label.top(); y <= label.bottom() && !lit; ++y)
                lit = (image.pixel(x, y) & 0xFFFFFF) == highlight();
            if (!lit)
                continue;
            if (!spans.isEmpty() && spans.back().second == x - 1)
                spans.back().second = x;
            else
                spans.append({x, x});
        }
        return spans;
    }

    /// Where a run of a short label's characters is painted, from the font's
    /// own advances: the label's text starts one margin inside its rectangle.
    Span expectedSpan(const QString& text, int start, int length, const QFont& font) const
    {
        const QRect label = tree->LabelRect(index(text));
        const QFontMetrics metrics(font);
        const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
        const int left = label.left() + margin + metrics.horizontalAdvance(text.left(start));
        return {left, left + metrics.horizontalAdvance(text.mid(start, length)) - 1};
    }
};

/// Whether two spans agree within a pixel at each end (anti-aliased edges).
bool near(const Span& seen, const Span& wanted)
{
    return std::abs(seen.first - wanted.first) <= 1 && std::abs(seen.second - wanted.second) <= 1;
}

QString spansText(const QList<Span>& spans)
{
    QStringList parts;
    for (const Span& span : spans)
        parts << u"%1-%2"_s.arg(span.first).arg(span.second);
    return parts.join(u' ');
}

} // namespace

class HighlightTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void occurrencesArePaintedWhereTheirCharactersAre_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("runs"); // start, length, start, length...
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("rightToLeft");

        const QString outline = u"0:Parts;1:Shredder;1:Red;1:Blue glue;1:abcXabc;1:banana"_s;
        QTest::newRow("one, inside") << outline << "red" << "Shredder" << QList<int>{2, 3} << false << false;
        QTest::newRow("at the start, case folded") << outline << "re" << "Red" << QList<int>{0, 2} << false << false;
        QTest::newRow("at the end") << outline << "ue" << "Blue glue" << QList<int>{2, 2, 7, 2} << false << false;
        QTest::newRow("several") << outline << "abc" << "abcXabc" << QList<int>{0, 3, 4, 3} << false << false;
        QTest::newRow("overlapping, merged") << outline << "ana" << "banana" << QList<int>{1, 5} << false << false;
        QTest::newRow("a parent's label too") << outline << "r" << "Parts" << QList<int>{2, 1} << false << false;
        QTest::newRow("bold") << outline << "red" << "Shredder" << QList<int>{2, 3} << true << false;
        QTest::newRow("right to left") << outline << "abc" << "abcXabc" << QList<int>{0, 3, 4, 3} << false << true;
        QTest::newRow("right to left, bold") << outline << "red" << "Shredder" << QList<int>{2, 3} << true << true;
    }
    void occurrencesArePaintedWhereTheirCharactersAre()
    {
        QFETCH(QString, outline);
        QFETCH(QString, filter);
        QFETCH(QString, label);
        QFETCH(QList<int>, runs);
        QFETCH(bool, bold);
        QFETCH(bool, rightToLeft);

        HighlightFixture f(outline);
        if (rightToLeft)
            f.window.setLayoutDirection(Qt::RightToLeft);
        f.tree->SetOnCustomDrawItem([&](TZelmSearchTreeview* sender, const TTreeNode& node, TCustomDrawState, bool&) {
            if (bold && node.Text() == label)
                sender->Canvas()->Font.Style = fsBold;
        });
        f.Show();
        f.edit->setText(filter);
        QVERIFY(f.index(label).isValid());
        const QFont font = bold ? WithFontStyles(f.tree->font(), fsBold) : f.tree->font();

        // Painted first: a bold label's rectangle is known once it is painted.
        const QList<Span> seen = f.highlightedSpans(label);
        QList<Span> wanted;
        for (int i = 0; i < runs.size(); i += 2)
            wanted << f.expectedSpan(label, runs[i], runs[i + 1], font);
        QVERIFY2(seen.size() == wanted.size(), qPrintable(spansText(seen) + u" against "_s + spansText(wanted)));
        for (int i = 0; i < seen.size(); ++i)
            QVERIFY2(near(seen[i], wanted[i]), qPrintable(spansText(seen) + u" against "_s + spansText(wanted)));

        // Outside the occurrences the label is what it is without them.
        const QRect row = f.tree->visualRect(f.index(label));
        const QImage lit = f.tree->viewport()->grab().toImage();
        f.tree->SetHighlightMatches(false);
        QVERIFY(f.highlightedSpans(label).isEmpty());
        const QImage plain = f.tree->viewport()->grab().toImage();
        int differing = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const bool inRun = std::any_of(wanted.begin(), wanted.end(), [x](const Span& span) {
                    return x >= span.first - 2 && x <= span.second + 2;
                });
                if (!inRun && lit.pixel(x, y) != plain.pixel(x, y))
                    ++differing;
            }
        QCOMPARE(differing, 0);
    }

    void nothingIsHighlightedUnlessAskedOrFiltered()
    {
        HighlightFixture f(u"0:Parts;1:Shredder;1:Red"_s);
        f.tree->SetHighlightMatches(false);
        QVERIFY(!f.tree->HighlightMatches());
        f.Show();
        f.edit->setText(u"red"_s);
        QVERIFY(f.highlightedSpans(u"Shredder"_s).isEmpty());
        f.tree->SetHighlightMatches(true);
        QCOMPARE(f.highlightedSpans(u"Shredder"_s).size(), 1);
        // The whole outline again: nothing to highlight.
        f.edit->clear();
        QVERIFY(f.highlightedSpans(u"Parts"_s).isEmpty());
    }

    void theHighlightGoesOverTheCustomDrawColours()
    {
        HighlightFixture f(u"0:Parts;1:Shredder;1:Red"_s);
        f.tree->SetHideSelection(false);
        f.tree->SetOnCustomDrawItem([](TZelmSearchTreeview* sender, const TTreeNode& node, TCustomDrawState state, bool&) {
            if (state.testFlag(cdsSelected) && !node.HasChildren()) {
                sender->Canvas()->Brush.Color = clYellow;
                sender->Canvas()->Font.Color = clRed;
                sender->Canvas()->Font.Style = fsBold;
            }
        });
        f.Show();
        f.edit->setText(u"red"_s);
        f.node(u"Shredder"_s).Select();
        const QFont bold = WithFontStyles(f.tree->font(), fsBold);
        const QList<Span> seen = f.highlightedSpans(u"Shredder"_s); // painted first, then measured
        QCOMPARE(seen.size(), 1);
        QVERIFY(near(seen[0], f.expectedSpan(u"Shredder"_s, 2, 3, bold)));
        // The rest of the label keeps the handler's background.
        const QImage image = f.tree->viewport()->grab().toImage();
        const QRect label = f.tree->LabelRect(f.index(u"Shredder"_s));
        QCOMPARE(image.pixel(label.left() + 1, label.center().y()) & 0xFFFFFF, 0xFFFF00u);
    }

    void aSelectionInTheHighlightColoursStillShowsTheOccurrences()
    {
        HighlightFixture f(u"0:Parts;1:Shredder;1:Red"_s);
        f.Show();
        f.edit->setText(u"red"_s);
        f.tree->setFocus();
        f.node(u"Shredder"_s).Select(); // painted in the highlight colours
        const QRgb highlightText = f.tree->palette().color(QPalette::Active, QPalette::HighlightedText).rgb() & 0xFFFFFF;
        const QImage image = f.tree->viewport()->grab().toImage();
        const Span run = f.expectedSpan(u"Shredder"_s, 2, 3, f.tree->font());
        const QRect label = f.tree->LabelRect(f.index(u"Shredder"_s));
        // Inside the occurrence the colours are swapped: its background is
        // the highlighted text's colour.
        QCOMPARE(image.pixel((run.first + run.second) / 2, label.top() + 2) & 0xFFFFFF, highlightText);
        QCOMPARE(image.pixel(label.left() + 1, label.top() + 2) & 0xFFFFFF, f.highlight());
    }

    void aLongLabelIsHighlightedUpToWhereItIsCut_data()
    {
        QTest::addColumn<int>("start"); // of the occurrence
        QTest::addColumn<int>("shownLength"); // of it, up to the cut

        const int cut = TZelmSearchTreeview::MaxPaintedLabelUnits;
        QTest::newRow("ending at the cut") << cut - 4 << 4;
        QTest::newRow("across the cut") << cut - 2 << 2;
        QTest::newRow("beyond the cut") << cut + 10 << 0;
    }
    void aLongLabelIsHighlightedUpToWhereItIsCut()
    {
        QFETCH(int, start);
        QFETCH(int, shownLength);
        const QString label = QString(start, u'x') + u"abcd"_s + QString(20, u'x');
        HighlightFixture f(u"0:Long;1:"_s + label + u";1:abcd"_s);
        f.Show();
        f.edit->setText(u"abcd"_s);
        QScrollBar* bar = f.tree->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        f.tree->scrollTo(f.index(label));
        bar->setValue(bar->maximum()); // the painted label's end in view
        QVERIFY(f.tree->LabelRect(f.index(label)).right() < f.tree->viewport()->width());
        const QList<Span> seen = f.highlightedSpans(label);
        if (shownLength == 0) {
            QVERIFY2(seen.isEmpty(), qPrintable(spansText(seen)));
            return;
        }
        // The run is as wide as its painted characters and ends where the
        // painted label does: a long label's glyphs are shaped in the slice
        // in sight, which may end a few pixels from the label's measure (the
        // sum of its characters' whole-pixel advances).
        QCOMPARE(seen.size(), 1);
        const QRect shown = f.tree->LabelRect(f.index(label));
        const int margin = f.tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f.tree) + 1;
        const int width = QFontMetrics(f.tree->font()).horizontalAdvance(u"abcd"_s.left(shownLength));
        QVERIFY2(std::abs(seen[0].second - seen[0].first + 1 - width) <= 2, qPrintable(spansText(seen)));
        QVERIFY2(std::abs(seen[0].second - (shown.right() - margin)) <= 4, qPrintable(spansText(seen)));
    }

    void theCaseModeDecidesWhatIsHighlighted_data()
    {
        QTest::addColumn<TZelmSearchTreeview::TCaseMode>("mode");
        QTest::addColumn<bool>("parentLit"); // Übersicht, for the filter über
        QTest::addColumn<bool>("leafLit");   // über alles

        QTest::newRow("A-Z only") << TZelmSearchTreeview::AsciiFold << false << true;
        QTest::newRow("Unicode") << TZelmSearchTreeview::UnicodeFold << true << true;
        QTest::newRow("exact") << TZelmSearchTreeview::MatchCase << false << true;
    }
    void theCaseModeDecidesWhatIsHighlighted()
    {
        QFETCH(TZelmSearchTreeview::TCaseMode, mode);
        QFETCH(bool, parentLit);
        QFETCH(bool, leafLit);
        HighlightFixture f(u"0:Übersicht;1:über alles;1:Ende"_s);
        f.tree->SetCaseMode(mode);
        f.Show();
        f.edit->setText(u"über"_s);
        QCOMPARE(f.highlightedSpans(u"Übersicht"_s).isEmpty(), !parentLit);
        QCOMPARE(f.highlightedSpans(u"über alles"_s).isEmpty(), !leafLit);
    }
};

QTEST_MAIN(HighlightTest)
#include "tst_highlight.moc"

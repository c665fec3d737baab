// What the window adds to the search: the tree's highlighting, "No matches",
// the match count in the search box, its placeholder and clear button, going
// from match to match with the leaf reached in the status bar, and the found
// item kept in the whole outline once the box is cleared.
#include "AppTestSupport.h"
#include "SearchResultsDisplay.h"

#include <QToolButton>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

/// The count shown in the search box, or "<hidden>".
QString shownCount(const TFormSearchTreeview& window)
{
    // isVisible is true only if the window is shown too, so a test has to call prepare first or it
    // reads "<hidden>" whatever was typed. A missing label gets an answer of its own, so it cannot
    // pass for a hidden one.
    const auto* count = window.SearchBox->findChild<TMatchCountLabel*>();
    if (!count)
        return QStringLiteral("<no count>");
    return count->isVisible() ? count->text() : QStringLiteral("<hidden>");
}

} // namespace

// Each test makes its own window, so no typed text, selection or outline carries over to the next.
// Only dir_, which holds the outlines written for them, is shared.
class TestSearch : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    /// A shown, active window with the focus in the search box.
    void prepare(TFormSearchTreeview& window)
    {
        window.show();
        // Focus takes effect only in an active window, so without the wait the checks on the focus
        // widget would depend on the window system's timing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.SearchBox->setFocus(Qt::OtherFocusReason);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void theTreeAndTheBoxAreSetUpForSearching()
    {
        TFormSearchTreeview window;
        QVERIFY(window.TV->HighlightMatches());
        QCOMPARE(window.TV->EmptyText(), QStringLiteral("No matches"));
        // The setting behind the later test that clears the box: the found item stays current when
        // the whole outline returns.
        QVERIFY(window.TV->KeepCurrentOnClear());
        QCOMPARE(window.TV->CaseMode(), TZelmSearchTreeview::UnicodeFold);
        QCOMPARE(window.SearchBox->placeholderText(), QStringLiteral("Search"));
        QVERIFY(window.SearchBox->isClearButtonEnabled());
        QCOMPARE(window.SearchBox->text(), QString()); // the placeholder is no text
    }

    void theCountFollowsEverySearch_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");

        // Each entry is a level, a colon and a text, so Tools holds Hammer, Saw and Drill, and
        // Parts holds Hammer head. "ham" therefore finds two leaves, one under each parent.
        const QString outline = u"0:Tools;1:Hammer;1:Saw;1:Drill;0:Parts;1:Hammer head"_s;
        QTest::newRow("several") << outline << "ham" << "2 matches";
        QTest::newRow("one") << outline << "saw" << "1 match";
        QTest::newRow("none") << outline << "zzz" << "0 matches";
        // The text does occur in the outline, but in an item with children; the count is of
        // matching leaves, so it is 0.
        QTest::newRow("a parent's text only") << outline << "tools" << "0 matches";
        QTest::newRow("nothing typed") << outline << "" << "<hidden>";
    }
    void theCountFollowsEverySearch()
    {
        QFETCH(QString, outline);
        QFETCH(QString, typed);
        QFETCH(QString, count);
        TFormSearchTreeview window;
        window.OpenFile(WriteOutline(dir_, u"tools.txt"_s, outline));
        prepare(window);
        QCOMPARE(shownCount(window), QStringLiteral("<hidden>"));
        QTest::keyClicks(window.SearchBox, typed);
        QCOMPARE(shownCount(window), count);
        // Deleting it all hides the count again.
        window.SearchBox->selectAll();
        // With everything selected, one Backspace empties the box in a single edit, so no shorter
        // search runs in between.
        QTest::keyClick(window.SearchBox, Qt::Key_Backspace);
        QCOMPARE(shownCount(window), QStringLiteral("<hidden>"));
    }

    void theCountSitsAtTheBoxsRightEndLeftOfTheClearButton()
    {
        TFormSearchTreeview window;
        prepare(window);
        // Taken before typing, when the count is still hidden, to show that its appearance does
        // not resize or shift the box.
        const QRect box = window.SearchBox->geometry();
        QTest::keyClicks(window.SearchBox, QStringLiteral("a"));
        const auto* count = window.SearchBox->findChild<TMatchCountLabel*>();
        QVERIFY(count && count->isVisible());
        // No file is opened here, so the number is read from the tree instead of being written
        // down. The plural holds unless "a" matches exactly one leaf.
        QCOMPARE(count->text(), u"%1 matches"_s.arg(window.TV->MatchCount()));
        QCOMPARE(window.SearchBox->geometry(), box); // nothing moved
        // The label is a child of the box, so its geometry is in the box's own coordinates and can
        // be compared with rect() and with the clear button's place.
        const QRect inBox = count->geometry();
        QVERIFY(window.SearchBox->rect().contains(inBox));
        QVERIFY(inBox.left() > box.width() / 2);
        const auto* clear = window.SearchBox->findChild<QToolButton*>();
        QVERIFY(clear);
        // Polled, since the button need not be visible in the same moment as the text that brings
        // it up.
        QTRY_VERIFY(clear->isVisible());
        QVERIFY(inBox.right() < clear->geometry().left());
        // The typed text keeps clear of it.
        QVERIFY(window.SearchBox->textMargins().right() >= inBox.width());
    }

    void aLoadWhileTheBoxHoldsTextHidesTheCount()
    {
        TFormSearchTreeview window;
        prepare(window);
        QTest::keyClicks(window.SearchBox, QStringLiteral("a"));
        // The count belonged to the outline searched before. The load keeps the typed text but
        // runs no new search for it, so a number left standing would describe the wrong outline.
        window.OpenFile(WriteOutline(dir_, u"other.txt"_s, u"0:Alpha;1:Beta"_s));
        QCOMPARE(window.SearchBox->text(), QStringLiteral("a"));
        QCOMPARE(shownCount(window), QStringLiteral("<hidden>"));
    }

    void enterAndF3GoFromMatchToMatch()
    {
        TFormSearchTreeview window;
        window.OpenFile(WriteOutline(dir_, u"tools.txt"_s, u"0:Tools;1:Hammer;1:Saw;0:Parts;1:Hammer head"_s));
        prepare(window);
        QTest::keyClicks(window.SearchBox, QStringLiteral("ham"));
        // The starting state for the check after Enter, which has to switch this off; otherwise
        // the item reached would not look selected while the focus is in the box.
        QVERIFY(window.TV->HideSelection());

        QTest::keyClick(window.SearchBox, Qt::Key_Return);
        QCOMPARE(panel(window, 1), QStringLiteral("\"Hammer\" selected"));
        QCOMPARE(window.TV->Selected().Text(), QStringLiteral("Hammer"));
        // Shown as chosen, though the focus stays in the box.
        QVERIFY(!window.TV->HideSelection());
        QCOMPARE(QApplication::focusWidget(), window.SearchBox);

        QTest::keyClick(window.SearchBox, Qt::Key_Return);
        QCOMPARE(panel(window, 1), QStringLiteral("\"Hammer head\" selected"));
        QTest::keyClick(window.SearchBox, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(panel(window, 1), QStringLiteral("\"Hammer\" selected"));

        // From here the keys go to the tree, to show that F3 does not depend on the focus being in
        // the box. The walk stands on Hammer, the first of two matches, so a step back lands on
        // the last, and the next step forward wraps to the first.
        window.TV->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(window.TV, Qt::Key_F3, Qt::ShiftModifier); // wraps
        QCOMPARE(panel(window, 1), QStringLiteral("\"Hammer head\" selected"));
        QTest::keyClick(window.TV, Qt::Key_F3);
        QCOMPARE(panel(window, 1), QStringLiteral("\"Hammer\" selected"));
    }

    void clearingTheBoxShowsTheFoundItemInTheWholeOutline_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("the clear button") << "clear button";
        QTest::newRow("deleting") << "deleting";
    }
    void clearingTheBoxShowsTheFoundItemInTheWholeOutline()
    {
        QFETCH(QString, how);
        TFormSearchTreeview window;
        // Bolt stands before the item sought and does not match "head", so its return shows that
        // the whole outline is back and not just the search's result.
        window.OpenFile(WriteOutline(dir_, u"tools.txt"_s, u"0:Tools;1:Hammer;1:Saw;0:Parts;1:Bolt;1:Hammer head"_s));
        prepare(window);
        QTest::keyClicks(window.SearchBox, QStringLiteral("head"));
        QTest::keyClick(window.SearchBox, Qt::Key_Return);
        if (how == u"Escape"_s) {
            // Sent to the window and not to the box, so the key finds its way to its handler as a
            // real key press would.
            QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        } else if (how == u"clear button"_s) {
            auto* clear = window.SearchBox->findChild<QToolButton*>();
            QVERIFY(clear);
            QTRY_VERIFY(clear->isVisible());
            clear->click();
        } else {
            // One Backspace for each letter of "head". The searches for "hea", "he" and "h" run in
            // between, and the found item has to survive them as well as the final clearing.
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(window.SearchBox, Qt::Key_Backspace);
        }
        QCOMPARE(window.SearchBox->text(), QString());
        QVERIFY(!window.TV->SearchMode());
        // The plus sign marks an expanded item: only Parts, the parent of the found item, is
        // opened, while Tools stays closed.
        QCOMPARE(RenderTree(*window.TV, Marks::Expanded), QStringLiteral("Tools(Hammer,Saw),Parts+(Bolt,Hammer head)"));
        QCOMPARE(window.TV->Selected().Text(), QStringLiteral("Hammer head"));
        QCOMPARE(window.TV->currentIndex(), window.TV->Selected().Index());
        QCOMPARE(shownCount(window), QStringLiteral("<hidden>"));
    }

    void anEmptyResultSaysNoMatches()
    {
        TFormSearchTreeview window;
        prepare(window);
        QTest::keyClicks(window.SearchBox, QStringLiteral("zzzz"));
        // With no row shown, the message is the one thing that can differ between the two pictures
        // taken below.
        QCOMPARE(window.TV->ShownCount(), 0);
        const QImage with = window.TV->viewport()->grab().toImage();
        // The message is painted and is not an item that could be read from the tree, so the test
        // removes it and compares the pictures. Equal ones would mean that it was never drawn.
        window.TV->SetEmptyText(QString());
        const QImage without = window.TV->viewport()->grab().toImage();
        QVERIFY(with != without);
    }
};

QUORVEL_APP_TEST_MAIN(TestSearch)
#include "tst_search.moc"

// The main window's keys: Ctrl+O, Ctrl+S, Ctrl+F, Ctrl+Q, and Escape and
// Down in the search box. Each does what a click or a focus change does, and
// leaves the tab order, the texts and the buttons as they are.
#include "AppTestSupport.h"
#include "RadioGroup.h"

#include <QPushButton>
#include <QRadioButton>

using namespace apptest;
using namespace Qt::StringLiterals;

// Each test builds its own window, so no search text, focus or loaded file carries over to the
// next. Keys go in through the window, and the tests then look at the focus, the texts and the
// tree; where a dialog may come up, a ModalDriver answers it.
class TestKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    /// A shown, active window with the focus in the tree.
    void prepare(TFormSearchTreeview& window)
    {
        // Shortcuts and focus need an active window, which the window system grants some time
        // after show(). Keys sent before that could be lost.
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.TV->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), window.TV);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void openLoadsThroughTheDialog()
    {
        TFormSearchTreeview window;
        prepare(window);
        // The leading tab puts the second line one level below the first, which RenderTree writes
        // as Keyed(Child).
        const QString own
            = WriteLines(dir_.filePath(QStringLiteral("keyed.txt")), {u"Keyed"_s, u"\tChild"_s}, Mark::ByteOrder);
        DialogSeen open;
        // The driver must be in place before the key is pressed: the press does not return until
        // the modal dialog has been answered.
        ModalDriver driver{chooseFile(own, &open)};
        press(window, QKeySequence::Open);
        QVERIFY(open.seen);
        // The dialog seen is the form's own, the one the button uses, and not a second one made
        // for the key.
        QCOMPARE(open.dialog.data(), window.FileOpenDialog);
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Keyed(Child)"));
        // The panel shows the file's name without its folder.
        QCOMPARE(panel(window, 0), QStringLiteral("keyed.txt"));
        QVERIFY(driver.unexpected().isEmpty());
    }

    void saveWhileTheButtonIsEnabled_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no search text: enabled") << QString() << true;
        QTest::newRow("search text: disabled") << QStringLiteral("point") << false;
    }
    void saveWhileTheButtonIsEnabled()
    {
        QFETCH(QString, search);
        QFETCH(bool, saved);
        TFormSearchTreeview window;
        prepare(window);
        // An empty text sends no keys, so the first row leaves the window as it started, with the
        // button enabled.
        QTest::keyClicks(window.SearchBox, search);
        QCOMPARE(window.btnSave->isEnabled(), saved);
        // The bool is written as a number, giving keyed-save-1.txt and keyed-save-0.txt. The
        // second row therefore cannot come across the file saved by the first.
        const QString target = dir_.filePath(QStringLiteral("keyed-save-%1.txt").arg(saved));
        ModalDriver driver{chooseFile(target)};
        press(window, QKeySequence::Save);
        QCOMPARE(driver.finished(), saved); // a dialog came only while enabled
        QCOMPARE(QFile::exists(target), saved);
        // The saved file, loaded again, must give the tree on the screen; in the other row there
        // is no file to read.
        if (saved)
            QCOMPARE(RenderFile(target), RenderTree(*window.TV));
        QVERIFY(driver.unexpected().isEmpty());
    }

    void findFocusesTheSearchBoxWithItsTextSelected()
    {
        TFormSearchTreeview window;
        prepare(window);
        window.SearchBox->setText(QStringLiteral("edit"));
        // The box starts with text but no selection, and the focus goes back to the tree, so both
        // can only come from the key.
        window.SearchBox->deselect();
        window.TV->setFocus(Qt::OtherFocusReason);
        press(window, QKeySequence::Find);
        QCOMPARE(QApplication::focusWidget(), window.SearchBox);
        QCOMPARE(window.SearchBox->selectedText(), QStringLiteral("edit"));
        // Typing replaces it.
        QTest::keyClicks(window.SearchBox, QStringLiteral("menu"));
        QCOMPARE(window.SearchBox->text(), QStringLiteral("menu"));
    }

    void escapeClearsTheSearchBox()
    {
        TFormSearchTreeview window;
        prepare(window);
        const QString whole = RenderTree(*window.TV);
        window.SearchBox->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(window.SearchBox, QStringLiteral("label"));
        // These three show that the search has taken hold. Without them the checks after Escape
        // could pass on a window that had never changed.
        QVERIFY(window.TV->SearchMode());
        QVERIFY(!window.btnSave->isEnabled());
        QVERIFY(RenderTree(*window.TV) != whole);

        // Sent to the window and not to a widget, so the key takes the usual way through the
        // shortcuts to whatever has the focus.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        // An ordinary change: the whole tree again, save enabled again.
        QCOMPARE(window.SearchBox->text(), QString());
        QVERIFY(!window.TV->SearchMode());
        QVERIFY(window.btnSave->isEnabled());
        QCOMPARE(RenderTree(*window.TV), whole);
        QCOMPARE(QApplication::focusWidget(), window.SearchBox);
        // Escape closes a dialog by default; here it must leave the window open.
        QVERIFY(window.isVisible());
    }

    void escapeInAnEmptySearchBoxDoesNothing()
    {
        TFormSearchTreeview window;
        prepare(window);
        window.SearchBox->setFocus(Qt::OtherFocusReason);
        int rebuilds = 0;
        // Counts the changes of search mode: clearing a box that is already empty must not set one
        // off.
        window.TV->SetOnSearchModeChanged([&](QObject*, bool) { ++rebuilds; });
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QCOMPARE(rebuilds, 0);
        QVERIFY(window.isVisible());
        QCOMPARE(QApplication::focusWidget(), window.SearchBox);
    }

    void downMovesIntoTheTreeOntoItsFirstRow_data()
    {
        QTest::addColumn<QString>("search");
        QTest::newRow("whole outline") << QString();
        QTest::newRow("search results") << QStringLiteral("label");
    }
    void downMovesIntoTheTreeOntoItsFirstRow()
    {
        QFETCH(QString, search);
        TFormSearchTreeview window;
        prepare(window);
        window.SearchBox->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(window.SearchBox, search);
        // A current row further down, which Down must not keep.
        window.TV->setCurrentIndex(window.TV->indexBelow(window.TV->indexBelow(window.TV->model()->index(0, 0))));
        window.SearchBox->setFocus(Qt::OtherFocusReason);

        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), window.TV);
        // Row 0 of the model in view: the outline's first entry in one row, the first result in
        // the other.
        QCOMPARE(window.TV->currentIndex(), window.TV->model()->index(0, 0));
        QCOMPARE(window.SearchBox->text(), search);
        // From there the tree's own keys go on.
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
        QCOMPARE(window.TV->currentIndex(), window.TV->indexBelow(window.TV->model()->index(0, 0)));
    }

    void quitClosesTheWindow()
    {
        TFormSearchTreeview window;
        prepare(window);
        // Given no answers, the driver only notes dialogs that come up, and any would be listed in
        // unexpected().
        ModalDriver driver; // no question is asked
        // Ctrl+Q also where the key scheme has no Quit key, as offscreen's.
        press(window, QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(!window.isVisible());
        QVERIFY(driver.unexpected().isEmpty());
    }

    void textsCarryNoMnemonics()
    {
        TFormSearchTreeview window;
        // text() and title() return a mnemonic's ampersand as part of the string, so the exact
        // comparison fails as soon as one is added.
        QCOMPARE(window.btnLoad->text(), QStringLiteral("Load from file"));
        QCOMPARE(window.btnSave->text(), QStringLiteral("Save to file"));
        QCOMPARE(window.RadioGroupSelect->title(), QStringLiteral("Select file"));
        QCOMPARE(window.RadioGroupSelect->Button(0)->text(), QStringLiteral("ToolPalette data"));
        QCOMPARE(window.RadioGroupSelect->Button(1)->text(), QStringLiteral("Multi-level data"));
        QCOMPARE(window.LabelSearchBox->text(), QStringLiteral("Search Box"));
    }
};

QUORVEL_APP_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

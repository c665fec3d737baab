// The main window's handlers at work: start-up, the sample choice, loading
// and saving through the real file dialogs, their failures, search mode and
// the status bar's leaf panel.
#include "AppTestSupport.h"
#include "EditCommands.h"
#include "RadioGroup.h"

#include <QPushButton>
#include <QRadioButton>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

// Each test builds its own window, acts on it mostly with simulated clicks and keys, and compares
// the tree, the panels, the buttons and the current file with the expected state. A modal dialog
// holds up the click that opened it, so a ModalDriver with the planned answers is set up before
// that click and asked afterwards for dialogs nobody planned. Trees are compared as text such as
// "Alpha(Beta),Gamma", where brackets hold children and commas part siblings. The tests share one
// temporary folder and keep apart by using different file names.
const QString palette = QStringLiteral("TVToolPalette.txt");
const QString multiLevels = QStringLiteral("TVMultiLevels.txt");

/// The window's current file (the save dialog offers it, or for a sample
/// the same name in the documents folder).
QString currentFile(TFormSearchTreeview& window)
{
    return window.CurrentFile();
}

/// Loads path through "Load from file" and its dialog.
void loadThroughDialog(TFormSearchTreeview& window, const QString& path)
{
    ModalDriver driver{chooseFile(path)};
    QTest::mouseClick(window.btnLoad, Qt::LeftButton);
    // Without finished() a click that opened no dialog would go unnoticed. A failed check returns
    // from this helper only; the calling test is marked as failed but still runs on.
    QVERIFY(driver.finished());
    QVERIFY(driver.unexpected().isEmpty());
}

} // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase first and once.
// A slot ending in _data supplies the rows for the slot named before the suffix. One object serves
// all of them, so the temporary folder lasts for the whole run.
class TestWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Each leading tab in a line is one level: "Top" followed by "\tMiddle" makes Middle a child
    // of Top. Callers use the result as the path of the written file.
    QString outline(const QString& name, const QStringList& lines) { return WriteLines(dir_.filePath(name), lines, Mark::ByteOrder); }

private Q_SLOTS:
    // If a check fails here, QtTest runs none of the tests, so a missing folder or sample is
    // reported once instead of through a string of misleading failures.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY2(QFile::exists(sampleFile(palette)), qPrintable(sampleFile(palette)));
        QVERIFY(QFile::exists(sampleFile(multiLevels)));
    }

    void startupState()
    {
        // The driver must exist before the window, because the first sample is loaded in the
        // window's constructor and an error box would come up there.
        ModalDriver driver; // no box may come
        TFormSearchTreeview window;
        QVERIFY(driver.unexpected().isEmpty());

        const QString shown = RenderTree(*window.TV);
        // Two empty renderings would compare as equal, so the tree must first be seen to hold
        // something.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown, RenderFile(sampleFile(palette)));
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(panel(window, 1), QString());
        QVERIFY(window.SearchBox->text().isEmpty());
        QVERIFY(!window.TV->SearchMode());
        QVERIFY(window.btnSave->isEnabled());
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 0);
        QVERIFY(window.RadioGroupSelect->Button(0)->isChecked());
        QCOMPARE(currentFile(window), sampleFile(palette));
    }

    void searchBoxIsBound()
    {
        TFormSearchTreeview window;
        const QString whole = RenderTree(*window.TV);
        // The window is never shown; the keys go straight to the edit, so the box has to be bound
        // by the time the constructor returns. No item matches this text, which leaves an empty
        // tree, and clearing the box must bring back every node.
        QTest::keyClicks(window.SearchBox, QStringLiteral("zzqx-no-such-item"));
        QVERIFY(window.TV->SearchMode());
        QCOMPARE(RenderTree(*window.TV), QString());
        window.SearchBox->clear();
        QCOMPARE(RenderTree(*window.TV), whole);
    }

    void radioGroupSwitchesSamples()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(window.RadioGroupSelect->Button(1), Qt::LeftButton);
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 1);
        QCOMPARE(RenderTree(*window.TV), RenderFile(sampleFile(multiLevels)));
        QCOMPARE(panel(window, 0), multiLevels);
        QCOMPARE(currentFile(window), sampleFile(multiLevels));

        // The way back is tested too, since item 0 was loaded by the constructor at first and not
        // by a click.
        QTest::mouseClick(window.RadioGroupSelect->Button(0), Qt::LeftButton);
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 0);
        QCOMPARE(RenderTree(*window.TV), RenderFile(sampleFile(palette)));
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(currentFile(window), sampleFile(palette));
    }

    void radioItemAlreadySelectedDoesNotReload_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("ToolPalette data") << 0;
        QTest::newRow("Multi-level data") << 1;
    }
    void radioItemAlreadySelectedDoesNotReload()
    {
        // The test puts a file of its own between two choices of the same item. For item 1 the
        // sequence is: click, sample loaded, own.txt loaded over it, click again, and own.txt must
        // still be there.
        QFETCH(int, item);
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Item 0 is already selected at start-up, so only the other row needs a click to reach its
        // starting point.
        if (item != 0)
            QTest::mouseClick(window.RadioGroupSelect->Button(item), Qt::LeftButton);
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), item);

        // Another file in the tree shows whether a sample is loaded again.
        const QString own = outline(QStringLiteral("own.txt"), {u"Own"_s, u"\tChild"_s});
        loadThroughDialog(window, own);
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Own(Child)"));

        // The button is checked already, so this click changes no choice. A reload would replace
        // the tree, panel 0 and the current file with those of the sample, which is why all three
        // are compared.
        QTest::mouseClick(window.RadioGroupSelect->Button(item), Qt::LeftButton);
        QVERIFY(window.RadioGroupSelect->Button(item)->isChecked());
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), item);
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Own(Child)"));
        QCOMPARE(panel(window, 0), QStringLiteral("own.txt"));
        QCOMPARE(currentFile(window), own);
    }

    void radioGroupByKeyboard()
    {
        TFormSearchTreeview window;
        window.show();
        // Being exposed is not enough here: a widget gets the keyboard focus only once its window
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.RadioGroupSelect->Button(0)->setFocus();
        // In a group of exclusive radio buttons an arrow key moves both the focus and the check
        // mark to the neighbour. The choice goes from 0 to 1 without a mouse click and must load
        // the sample just the same.
        QTest::keyClick(window.RadioGroupSelect->Button(0), Qt::Key_Right);
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 1);
        QCOMPARE(panel(window, 0), multiLevels);
        QCOMPARE(RenderTree(*window.TV), RenderFile(sampleFile(multiLevels)));
    }

    void loadThroughTheDialog()
    {
        TFormSearchTreeview window;
        const QString own
            = outline(QStringLiteral("loaded.txt"), {u"Alpha"_s, u"\tBeta"_s, u"\t\tDelta"_s, u"Gamma"_s});
        DialogSeen open;
        ModalDriver driver{chooseFile(own, &open)};
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);

        QVERIFY(open.seen);
        QCOMPARE(open.dialog.data(), window.FileOpenDialog);
        // The levels are 0, 1, 2, 0: Beta goes into Alpha, Delta into Beta, and Gamma returns to
        // the top. A line may go back several levels at once, though it may go down only one.
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Alpha(Beta(Delta)),Gamma"));
        QCOMPARE(panel(window, 0), QStringLiteral("loaded.txt"));
        QCOMPARE(panel(window, 1), QString());
        QCOMPARE(currentFile(window), own);
        QVERIFY(driver.unexpected().isEmpty());

        // The same dialog next time, still in the folder of the last file.
        DialogSeen again;
        // Cancelling lets the test look at the dialog's folder without loading anything more.
        ModalDriver cancelling{cancelDialog(&again)};
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);
        QVERIFY(again.seen);
        QCOMPARE(again.dialog.data(), window.FileOpenDialog);
        // The dialog can still be read after it has closed because it is the window's own member.
        // Both paths go through QDir so that they are compared in the same form.
        QCOMPARE(again.dialog->directory().absolutePath(), QDir(dir_.path()).absolutePath());
    }

    // Opening the dialog must have no effect by itself: the tree, both panels and the current file
    // stay as start-up left them.
    void loadCancelled()
    {
        TFormSearchTreeview window;
        const QString before = RenderTree(*window.TV);
        DialogSeen open;
        ModalDriver driver{cancelDialog(&open)};
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);

        QVERIFY(open.seen);
        QCOMPARE(RenderTree(*window.TV), before);
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(panel(window, 1), QString());
        QCOMPARE(currentFile(window), sampleFile(palette));
        QVERIFY(driver.unexpected().isEmpty());
    }

    void loadMissingFile()
    {
        TFormSearchTreeview window;
        const QString before = RenderTree(*window.TV);
        const QString missing = dir_.filePath(QStringLiteral("missing.txt"));
        BoxSeen box;
        // The answers are used in order: the first picks the file in the open dialog, the second
        // closes the error box that follows. The click returns only after both.
        ModalDriver driver{chooseFile(missing), confirmBox(&box)};
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);

        QCOMPARE(describe(box), errorBox(u"Cannot open file \""_s + missing + u"\". No such file or directory."_s));
        QVERIFY(driver.unexpected().isEmpty());

        // The tree is untouched, panel 0 names the last file loaded, and the
        // failed file is the current one.
        QCOMPARE(RenderTree(*window.TV), before);
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(currentFile(window), missing);

        // The window goes on as usual.
        const QString own = outline(QStringLiteral("after.txt"), {u"After"_s});
        loadThroughDialog(window, own);
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("After"));
        QCOMPARE(panel(window, 0), QStringLiteral("after.txt"));
    }

    void loadMalformedFile()
    {
        TFormSearchTreeview window;
        // Deep has three tabs, level 3, but the item before it is at level 1 and can take a child
        // at level 2 at most. Items are built in file order, so Top and Middle are in the tree by
        // then, while Deep and Other never get there.
        const QString bad = outline(QStringLiteral("bad.txt"), {u"Top"_s, u"\tMiddle"_s, u"\t\t\tDeep"_s, u"Other"_s});
        BoxSeen box;
        ModalDriver driver{chooseFile(bad), confirmBox(&box)};
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);

        QCOMPARE(describe(box), errorBox(QStringLiteral("Invalid level (3) for item \"Deep\""))); // no full stop added
        QVERIFY(driver.unexpected().isEmpty());

        // What the rebuild built before the bad line stays.
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Top(Middle)"));
        // The panel and the tree now speak of different files: the panel names the last one loaded
        // in full, while the tree holds the first part of bad.txt.
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(currentFile(window), bad);
        QVERIFY(!window.btnSave->isEnabled()); // a partial tree is never saved
    }

    void saveThroughTheDialog()
    {
        TFormSearchTreeview window;
        const QString target = dir_.filePath(QStringLiteral("saved.txt"));
        // With any earlier file removed, the later check that the target exists can be met only by
        // this save.
        QFile::remove(target);
        DialogSeen save;
        ModalDriver driver{chooseFile(target, &save)};
        QTest::mouseClick(window.btnSave, Qt::LeftButton);

        QVERIFY(save.seen);
        QCOMPARE(save.dialog.data(), window.FileSaveDialog);
        // Preset with the current file, a sample: its name, not in the samples' folder.
        QCOMPARE(save.offered, SaveDialogPreset(sampleFile(palette), QFileInfo(sampleFile(palette)).absolutePath()));
        // The comparison above relies on SaveDialogPreset for its expected value; this one checks
        // the folder without its help.
        QVERIFY(!save.offered.startsWith(QFileInfo(sampleFile(palette)).absolutePath()));
        QVERIFY(QFile::exists(target));
        // The saved file is read back and compared as an outline, not byte by byte. It is held
        // against both the tree and the sample, so a node lost on loading or on saving would show.
        QCOMPARE(RenderFile(target), RenderTree(*window.TV));
        QCOMPARE(RenderFile(target), RenderFile(sampleFile(palette)));
        // A save changes neither the current file nor the panels.
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(panel(window, 1), QString());
        QCOMPARE(currentFile(window), sampleFile(palette));
        QVERIFY(driver.unexpected().isEmpty());
    }

    void saveReplacesWithoutAsking()
    {
        TFormSearchTreeview window;
        const QString own = outline(QStringLiteral("replace-source.txt"), {u"New"_s, u"\tContent"_s});
        loadThroughDialog(window, own);
        // The target must exist beforehand, with other content, because that is when a save dialog
        // would normally ask. "New(Content)" at the end shows that the old line is gone and not
        // merely added to.
        const QString target = outline(QStringLiteral("replaced.txt"), {u"Old"_s});
        ModalDriver driver{chooseFile(target)};
        QTest::mouseClick(window.btnSave, Qt::LeftButton);

        // A question would have been a modal box of its own.
        QVERIFY(driver.unexpected().isEmpty());
        QVERIFY(driver.finished());
        QCOMPARE(RenderFile(target), QStringLiteral("New(Content)"));
    }

    void saveCancelled()
    {
        TFormSearchTreeview window;
        const QString target = dir_.filePath(QStringLiteral("never.txt"));
        DialogSeen save;
        ModalDriver driver{cancelDialog(&save)};
        QTest::mouseClick(window.btnSave, Qt::LeftButton);

        QVERIFY(save.seen);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(currentFile(window), sampleFile(palette));
        QVERIFY(driver.unexpected().isEmpty());
    }

    void saveFailure()
    {
        TFormSearchTreeview window;
        // The save does not create the folder, so the dialog accepts the name and creating the
        // file then fails. That is why a box is planned after the dialog.
        const QString target = dir_.filePath(QStringLiteral("no-such-folder/out.txt"));
        BoxSeen box;
        ModalDriver driver{chooseFile(target), confirmBox(&box)};
        QTest::mouseClick(window.btnSave, Qt::LeftButton);

        QCOMPARE(describe(box), errorBox(u"Cannot create file \""_s + target + u"\". No such file or directory."_s));
        QVERIFY(driver.unexpected().isEmpty());
        QVERIFY(!QFile::exists(target));
        // Nothing changed in the window.
        QCOMPARE(RenderTree(*window.TV), RenderFile(sampleFile(palette)));
        QCOMPARE(panel(window, 0), palette);
        QCOMPARE(currentFile(window), sampleFile(palette));
    }

    void searchModeDisablesSave()
    {
        TFormSearchTreeview window;
        // Two letters are typed so that the first Backspace leaves "a", which is still a search.
        // Only the second one, which empties the box, ends search mode and enables the button
        // again.
        QTest::keyClicks(window.SearchBox, QStringLiteral("ab"));
        QVERIFY(window.TV->SearchMode());
        QVERIFY(!window.btnSave->isEnabled());
        QTest::keyClick(window.SearchBox, Qt::Key_Backspace);
        QVERIFY(window.TV->SearchMode());
        QVERIFY(!window.btnSave->isEnabled());
        QTest::keyClick(window.SearchBox, Qt::Key_Backspace);
        QVERIFY(window.SearchBox->text().isEmpty());
        QVERIFY(!window.TV->SearchMode());
        QVERIFY(window.btnSave->isEnabled());
    }

    void saveRefusedInSearchMode()
    {
        TFormSearchTreeview window;
        QTest::keyClicks(window.SearchBox, QStringLiteral("a"));
        QVERIFY(window.TV->SearchMode());
        const QString target = dir_.filePath(QStringLiteral("refused.txt"));
        DialogSeen save;
        // An answer is planned although no dialog should come: if one did open, it would be
        // recorded and closed instead of blocking the test.
        ModalDriver driver{chooseFile(target, &save)};
        // Around the disabled button, straight to the handler.
        window.btnSaveClick(window.btnSave);
        // Queued events are run first, so that a dialog opened with a delay would also be noticed.
        QCoreApplication::processEvents();

        QVERIFY(!save.seen);
        QVERIFY(!QFile::exists(target));
        QVERIFY(driver.unexpected().isEmpty());
    }

    void saveFollowsSearchModeNotTheButton()
    {
        // A search whose rebuild fails raises no event: the button stays
        // enabled in search mode, and a click on it does nothing.
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Deep is at level 2 directly after Top at level 0, where level 1 is the deepest allowed.
        const QString bad = outline(QStringLiteral("bad-search.txt"), {u"Top"_s, u"\t\tDeep"_s, u"Other"_s});
        BoxSeen loadBox;
        ModalDriver loading{chooseFile(bad), confirmBox(&loadBox)};
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);
        QVERIFY(loadBox.seen);
        QVERIFY(!window.TV->SearchMode());

        // A typed letter: the rebuild fails inside the edit's change signal,
        // and the application reports it there.
        BoxSeen searchBox;
        ModalDriver searching{confirmBox(&searchBox)};
        QTest::keyClicks(window.SearchBox, QStringLiteral("D")); // the error is reported where the edit reported the change
        QVERIFY(searchBox.seen);
        // The search goes through the same outline and meets the same bad level, so typing brings
        // up the message already seen on loading.
        QCOMPARE(searchBox.text, QStringLiteral("Invalid level (2) for item \"Deep\""));
        QCOMPARE(window.SearchBox->text(), QStringLiteral("D"));
        // The failed rebuild undoes nothing: the letter stays in the box and search mode stays on.
        QVERIFY(window.TV->SearchMode());
        QVERIFY(!window.btnSave->isEnabled()); // after the level error

        const QString target = dir_.filePath(QStringLiteral("not-saved.txt"));
        DialogSeen save;
        ModalDriver saving{chooseFile(target, &save)};
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!save.seen);
        QVERIFY(!QFile::exists(target));
        QVERIFY(saving.unexpected().isEmpty());
    }

    void loadWhileSearching()
    {
        TFormSearchTreeview window;
        QTest::keyClicks(window.SearchBox, QStringLiteral("be"));
        QVERIFY(!window.btnSave->isEnabled());
        const QString own
            = outline(QStringLiteral("while-searching.txt"), {u"Alpha"_s, u"\tBeta"_s, u"\tGamma"_s, u"Delta"_s});
        loadThroughDialog(window, own);

        // The whole new outline, search mode left, the box keeps its text,
        // and the button waits for the next change of the search text.
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Alpha(Beta,Gamma),Delta"));
        QCOMPARE(window.SearchBox->text(), QStringLiteral("be"));
        QVERIFY(!window.TV->SearchMode());
        QVERIFY(!window.btnSave->isEnabled());

        QTest::keyClick(window.SearchBox, Qt::Key_Backspace);
        // The text is now "b". Beta matches, as case is ignored, and Alpha is shown only because
        // it is Beta's parent; Gamma and Delta contain no "b".
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Alpha(Beta)"));
        QVERIFY(!window.btnSave->isEnabled());
        QTest::keyClick(window.SearchBox, Qt::Key_Backspace);
        QVERIFY(window.btnSave->isEnabled());
    }

    void leafClickNamesTheLeaf_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plain label") << "Edit" << "\"Edit\" selected";
        QTest::newRow("an empty label") << "" << "\"\" selected";
        QTest::newRow("quotation marks, not escaped") << "say \"hi\"" << "\"say \"hi\"\" selected";
        QTest::newRow("markup, shown as text") << "<b>x</b>" << "\"<b>x</b>\" selected";
        QTest::newRow("non-ASCII") << "Größe ✓" << "\"Größe ✓\" selected";
    }
    void leafClickNamesTheLeaf()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The tree is loaded directly, without the dialog. For the empty label the second line is
        // a lone tab, which still makes an item at level 1.
        window.TV->LoadFromFile(outline(QStringLiteral("leaves.txt"), {u"Group"_s, u"\t"_s + label, u"\tOther"_s}));
        const TTreeNode group = window.TV->TopLevelNode(0);
        // A child of a collapsed node is not laid out, so there would be no place to click on.
        group.Expand();
        const QModelIndex leaf = group.Item(0).Index();
        QVERIFY(leaf.isValid());
        // With the label known to be intact in the model, a wrong text below must come from the
        // panel.
        QCOMPARE(leaf.data().toString(), label);

        // Item views receive mouse events on their viewport, so the position is given in its
        // coordinates. The centre of the label keeps the click off the expand arrow.
        QTest::mouseClick(window.TV->viewport(), Qt::LeftButton, {}, window.TV->LabelRect(leaf).center());
        QCOMPARE(panel(window, 1), shown);
        // The stored text is the same in either format, so the format needs its own check. With
        // Qt's automatic detection "<b>x</b>" would appear as a bold x without its tags.
        QCOMPARE(window.StatusBar->Panel(1)->textFormat(), Qt::PlainText);
    }

    void clickOnAParentLeavesThePanel()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const TTreeNode node = window.TV->TopLevelNode(0);
        // The sample's first node must be a parent, or the click below would hit a leaf and test
        // something else.
        QVERIFY(node.HasChildren());
        const QModelIndex parent = node.Index();
        QTest::mouseClick(window.TV->viewport(), Qt::LeftButton, {}, window.TV->LabelRect(parent).center());
        QCOMPARE(panel(window, 1), QString());
    }

    void loadingKeepsTheLeafPanel()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.TV->LoadFromFile(outline(QStringLiteral("keep.txt"), {u"Kept"_s}));
        // Kept is at the top level but has no children, and that alone makes it a leaf.
        const QModelIndex leaf = window.TV->TopLevelNode(0).Index();
        QTest::mouseClick(window.TV->viewport(), Qt::LeftButton, {}, window.TV->LabelRect(leaf).center());
        QCOMPARE(panel(window, 1), QStringLiteral("\"Kept\" selected"));

        QTest::mouseClick(window.RadioGroupSelect->Button(1), Qt::LeftButton);
        QCOMPARE(panel(window, 0), multiLevels);
        // Kept is no longer in the tree by now; panel 1 holds the last leaf clicked until another
        // one is.
        QCOMPARE(panel(window, 1), QStringLiteral("\"Kept\" selected"));
    }
};

QUORVEL_APP_TEST_MAIN(TestWindow)
#include "tst_window.moc"

// The program's editing: each command by its key, undone and redone; what
// search mode allows; the question before unsaved edits are dropped, with
// each answer; Save after a level error; the save dialog's preset.
#include "AppTestSupport.h"
#include "EditCommands.h"
#include "RadioGroup.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QUndoStack>

#include <memory>

#include <unistd.h>

using namespace apptest;
using namespace Qt::StringLiterals;

// Drives the main window with real keys, clicks and dialogs, and compares the tree, rendered as
// text, with what each edit should leave. Each test makes its own window, and `prepare` loads the
// same small outline and selects a node, so that no test depends on the edits of another. Dialogs
// block the call that opens them, so a ModalDriver holding the answers in order is set up before
// the step that brings them up. The temporary directory is shared by the tests, which write
// differently named files for their results.
class TestEditCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    /// A shown window with an outline of its own loaded and the focus on
    /// `current` in the tree.
    QString prepare(TFormSearchTreeview& window, const QString& current = QStringLiteral("A1"))
    {
        // The number before each colon is the level: A and B are roots, A1 and A2 children of A.
        // RenderTree shows the same outline as "A(A1,A2),B".
        const QString file = WriteOutline(dir_, QStringLiteral("edit.txt"), QStringLiteral("0:A;1:A1;1:A2;0:B"));
        window.OpenFile(file);
        window.show();
        // Only a warning: the test goes on, and a later check of focus or of a key's effect tells
        // whether activation mattered.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        window.TV->setFocus(Qt::OtherFocusReason);
        // Selecting comes after the load, because the nodes looked up here are the ones the load
        // has built. The commands act on the selected node.
        FindNode(*window.TV, current).Select();
        return file;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void commandsUndoAndRedo_data();
    void commandsUndoAndRedo();
    void contextMenuActsOnTheNodePressed();
    void searchModeAllowsRenamingOnly();
    void questionBeforeEditsAreDropped_data();
    void questionBeforeEditsAreDropped();
    void closingAsks();
    void saveRefusedAfterLevelError();
    void presetForSamplesIsTheDocumentsFolder();
};

// `edited` is in RenderTree's notation: children in parentheses after their parent, siblings
// parted by commas. Every row starts from "A(A1,A2),B".
void TestEditCommands::commandsUndoAndRedo_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("edited");
    // The new sibling goes directly behind the current node, not to the end of its level: A1, New
    // item, A2.
    QTest::newRow("Insert: new sibling") << QKeySequence(Qt::Key_Insert) << "A1" << "A(A1,New item,A2),B";
    QTest::newRow("Ctrl+N: new sibling") << QKeySequence(QKeySequence::New) << "B" << "A(A1,A2),B,New item";
    QTest::newRow("Ctrl+Shift+N: new child") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N) << "A1"
                                             << "A(A1(New item),A2),B";
    // The node goes with its whole subtree, so deleting A leaves only B.
    QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << "A" << "B";
    QTest::newRow("Alt+Up") << QKeySequence(Qt::ALT | Qt::Key_Up) << "A2" << "A(A2,A1),B";
    QTest::newRow("Alt+Down") << QKeySequence(Qt::ALT | Qt::Key_Down) << "A" << "B,A(A1,A2)";
    // The node becomes a child of the sibling before it: A2 goes under A1.
    QTest::newRow("Alt+Right: indent") << QKeySequence(Qt::ALT | Qt::Key_Right) << "A2" << "A(A1(A2)),B";
    // The node lands directly behind its former parent. A2, which followed it, stays under A and
    // is not taken along as a child.
    QTest::newRow("Alt+Left: outdent") << QKeySequence(Qt::ALT | Qt::Key_Left) << "A1" << "A(A2),A1,B";
    // The expected text is Z and not A2Z, so what is typed must replace the old text.
    QTest::newRow("F2: rename") << QKeySequence(Qt::Key_F2) << "A2" << "A(A1,Z),B";
}

// Each command by its key in the tree; then Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z and
// Ctrl+Y, the title's modified mark following.
void TestEditCommands::commandsUndoAndRedo()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, current);
    QFETCH(QString, edited);
    TFormSearchTreeview window;
    const QString file = prepare(window, current);
    // Taken before the key is pressed; both undo steps below must lead back to exactly this text.
    const QString original = RenderTree(*window.TV);
    QVERIFY(!window.isWindowModified());

    press(window, keys);
    // Null for commands that open no editor, such as Delete or Alt+Up; the block is then skipped.
    if (auto* editor = window.TV->viewport()->findChild<QLineEdit*>()) {
        // A new node opens its editor at once; a rename is typed in it.
        QTRY_VERIFY(editor->hasFocus());
        if (keys == QKeySequence(Qt::Key_F2)) {
            QTest::keyClicks(editor, QStringLiteral("Z"));
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            // Escape ends only the naming. The node stays, with the text New item that the rows
            // expect.
            QTest::keyClick(editor, Qt::Key_Escape);
        }
    }
    // The editor may close a little after its key, so the tree is compared only when editing has
    // ended.
    QTRY_VERIFY(!window.TV->IsEditing());
    QCOMPARE(RenderTree(*window.TV), edited);
    QVERIFY(window.isWindowModified());

    // The editor may have held the focus; the undo and redo keys are meant for the tree.
    window.TV->setFocus(Qt::OtherFocusReason);
    // One undo must restore the tree even where the command also opened an editor, so adding a
    // node and leaving its editor count as a single step.
    press(window, QKeySequence::Undo);
    QCOMPARE(RenderTree(*window.TV), original);
    // Back at the loaded state, the window must count as unmodified again, not merely as edited
    // and undone.
    QVERIFY(!window.isWindowModified());
    press(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(RenderTree(*window.TV), edited);
    press(window, QKeySequence::Undo);
    QCOMPARE(RenderTree(*window.TV), original);
    // The sequence ends on a redo, because the rebuild and the save below need the edited outline.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(RenderTree(*window.TV), edited);
    // The outline's lines hold it: the next rebuild and a load of the saved
    // file show it.
    window.TV->BuildTree(QString());
    QCOMPARE(RenderTree(*window.TV), edited);
    const QString saved = dir_.filePath(QStringLiteral("commands-saved.txt"));
    // The driver must exist before the save starts, since the dialog runs inside that call.
    ModalDriver driver{chooseFile(saved)};
    QVERIFY(window.Edits->SaveToChosenFile(file));
    // RenderFile reads the file back, so this checks what was written and not what the window
    // still shows.
    QCOMPARE(RenderFile(saved), edited);
    QVERIFY(!window.isWindowModified());
}

// A is selected but the menu is requested over B. The request must move the selection to B first,
// or the delete at the end would remove A and its children.
void TestEditCommands::contextMenuActsOnTheNodePressed()
{
    TFormSearchTreeview window;
    prepare(window, QStringLiteral("A"));
    const QPoint onB = window.TV->LabelRect(FindNode(*window.TV, u"B"_s).Index()).center();
    // The event takes the position twice: in the viewport's coordinates, in which LabelRect's
    // result is used here, and in global ones.
    QContextMenuEvent event(QContextMenuEvent::Mouse, onB, window.TV->viewport()->mapToGlobal(onB));
    QApplication::sendEvent(window.TV->viewport(), &event);
    QTRY_VERIFY(window.Edits->ContextMenu->isVisible());
    QCOMPARE(window.TV->Selected().Text(), u"B"_s);
    QVERIFY(window.Edits->ContextMenu->actions().contains(window.Edits->DeleteNode));
    window.Edits->ContextMenu->close();
    // The action is triggered directly once the menu is closed; it must still act on B.
    window.Edits->DeleteNode->trigger();
    QCOMPARE(RenderTree(*window.TV), u"A(A1,A2)"_s);
}

// With text in the search box only renaming, and undoing it, work; the
// structure edits and their undo wait until the box is empty.
void TestEditCommands::searchModeAllowsRenamingOnly()
{
    TFormSearchTreeview window;
    prepare(window, QStringLiteral("B"));
    // Puts a structure edit on the undo stack before the search starts, so there is a step that
    // has to wait.
    press(window, QKeySequence(Qt::Key_Delete));
    QCOMPARE(RenderTree(*window.TV), u"A(A1,A2)"_s);
    // The search ignores case: "a2" finds A2. Its parent A stays visible above it, as the
    // renderings below show.
    QTest::keyClicks(window.SearchBox, QStringLiteral("a2"));
    QVERIFY(window.TV->SearchMode());
    for (QAction* action : {window.Edits->NewSibling, window.Edits->NewChild, window.Edits->DeleteNode,
                            window.Edits->MoveUp, window.Edits->MoveDown, window.Edits->Indent, window.Edits->Outdent})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(!window.Edits->Undo->isEnabled()); // the delete waits
    QVERIFY(!window.btnSave->isEnabled());

    window.TV->setFocus(Qt::OtherFocusReason);
    FindNode(*window.TV, u"A2"_s).Select();
    QVERIFY(window.Edits->Rename->isEnabled());
    press(window, QKeySequence(Qt::Key_F2));
    QLineEdit* editor = window.TV->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The renamed node stays in the result although "Renamed" no longer contains "a2"; a rename
    // does not run the search again.
    QCOMPARE(RenderTree(*window.TV), u"A(Renamed)"_s);
    QVERIFY(window.Edits->Undo->isEnabled());
    window.TV->setFocus(Qt::OtherFocusReason);
    press(window, QKeySequence::Undo);
    QCOMPARE(RenderTree(*window.TV), u"A(A2)"_s);
    // With the rename undone, the next step to undo is the delete, which is barred in search mode.
    // The rename itself can be redone.
    QVERIFY(!window.Edits->Undo->isEnabled());
    QVERIFY(window.Edits->Redo->isEnabled());

    window.SearchBox->clear();
    QVERIFY(window.Edits->Undo->isEnabled());
    press(window, QKeySequence::Undo);
    // Both nodes have their first names and B is back: the rename was undone during the search,
    // the delete just now.
    QCOMPARE(RenderTree(*window.TV), u"A(A1,A2),B"_s);
}

// Six rows, two ways to drop the edits times three answers. The answer travels as an int and is
// turned back into a button by the test.
void TestEditCommands::questionBeforeEditsAreDropped_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    for (const char* how : {"load", "radio"}) {
        QTest::addRow("%s, Cancel", how) << how << int(QMessageBox::Cancel);
        QTest::addRow("%s, Discard", how) << how << int(QMessageBox::Discard);
        QTest::addRow("%s, Save", how) << how << int(QMessageBox::Save);
    }
}

// Load from file and a switch of the samples ask first; Cancel keeps
// everything, Discard goes on, Save saves the whole outline (the search box
// cleared first) and goes on.
void TestEditCommands::questionBeforeEditsAreDropped()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    TFormSearchTreeview window;
    prepare(window, QStringLiteral("B"));
    press(window, QKeySequence(Qt::Key_Delete));
    // Typed after the delete, so the outline is both edited and filtered when the question comes.
    // That lets the Save rows tell the whole outline from the search's result.
    QTest::keyClicks(window.SearchBox, QStringLiteral("a1"));
    const QString saved = dir_.filePath(how + QStringLiteral("-saved.txt"));
    const QString other = WriteOutline(dir_, QStringLiteral("other.txt"), QStringLiteral("0:Other"));

    BoxSeen question;
    DialogSeen save;
    std::unique_ptr<ModalDriver> driver;
    // The answers must be listed in the order the dialogs appear. Load with Save has three: the
    // question, the save dialog, the open dialog. A switch of the samples has no open dialog, and
    // Cancel ends after the question.
    const auto ask = answerBox(QMessageBox::StandardButton(answer), &question);
    if (answer == QMessageBox::Save && how == u"load"_s)
        driver.reset(new ModalDriver{ask, chooseFile(saved, &save), chooseFile(other)});
    else if (answer == QMessageBox::Save)
        driver.reset(new ModalDriver{ask, chooseFile(saved, &save)});
    else if (answer == QMessageBox::Discard && how == u"load"_s)
        driver.reset(new ModalDriver{ask, chooseFile(other)});
    else
        driver.reset(new ModalDriver{ask});
    if (how == u"load"_s)
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);
    else
        QTest::mouseClick(window.RadioGroupSelect->Button(1), Qt::LeftButton);
    QTRY_VERIFY(driver->finished());
    QVERIFY(question.seen);
    QCOMPARE(question.text, u"Save changes?"_s);
    QVERIFY(driver->unexpected().isEmpty());

    if (answer == QMessageBox::Cancel) {
        QCOMPARE(window.SearchBox->text(), u"a1"_s);
        // The search has to go before the comparison, as the tree shows only its matches until
        // then.
        window.SearchBox->clear();
        QCOMPARE(RenderTree(*window.TV), u"A(A1,A2)"_s);
        // The click was on button 1, yet after Cancel the group must show the first sample, the
        // one selected before.
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 0);
        QVERIFY(window.isWindowModified());
        return;
    }
    if (answer == QMessageBox::Save) {
        QVERIFY(save.seen);
        QCOMPARE(RenderFile(saved), u"A(A1,A2)"_s); // the whole outline, not the search's
    }
    QVERIFY(!window.isWindowModified());
    // The undo steps belonged to the outline that was dropped and must not apply to the new one.
    QVERIFY(!window.Edits->Undo->isEnabled());
    if (how == u"load"_s)
        QCOMPARE(RenderTree(*window.TV), u"Other"_s);
    else
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 1);
}

// Closes the edited window in two ways: by Ctrl+Q, answered with Cancel, which must leave it open,
// and by close(), answered with Discard, which must let it go.
void TestEditCommands::closingAsks()
{
    TFormSearchTreeview window;
    prepare(window, QStringLiteral("B"));
    press(window, QKeySequence(Qt::Key_Delete));
    {
        // The inner scope ends the first driver before the second one is set up for the next
        // question.
        BoxSeen question;
        ModalDriver driver{answerBox(QMessageBox::Cancel, &question)};
        press(window, QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTRY_VERIFY(driver.finished());
        QVERIFY(question.seen);
        QVERIFY(window.isVisible());
    }
    BoxSeen question;
    ModalDriver driver{answerBox(QMessageBox::Discard, &question)};
    QVERIFY(window.close());
    QVERIFY(question.seen);
    QVERIFY(!window.isVisible());
}

// After a load stopped by a level error, saving and editing must be off, so that a partly read
// outline cannot overwrite its file. The bytes compared at the end show that the save key wrote
// nothing.
void TestEditCommands::saveRefusedAfterLevelError()
{
    TFormSearchTreeview window;
    prepare(window);
    // Deep jumps from level 1 to level 3. An item may be at most one level deeper than the one
    // before it, so the load fails there.
    const QString bad = WriteOutline(dir_, QStringLiteral("bad.txt"), QStringLiteral("0:Top;1:Kid;3:Deep;0:Rest"));
    const QByteArray before = ReadBytes(bad);
    BoxSeen box;
    ModalDriver driver{confirmBox(&box)};
    // Dispatch turns the exception of the failed load into the error box; without it the exception
    // would leave the test function.
    Application::Dispatch([&] { window.OpenFile(bad); });
    QVERIFY(box.seen);
    QVERIFY(!window.btnSave->isEnabled());
    QVERIFY(!window.Edits->DeleteNode->isEnabled());
    QVERIFY(!window.Edits->Rename->isEnabled());
    press(window, QKeySequence::Save);
    QCOMPARE(ReadBytes(bad), before);
    QVERIFY(driver.unexpected().isEmpty());
    // A load that succeeds gives Save back.
    window.OpenFile(WriteOutline(dir_, QStringLiteral("good.txt"), QStringLiteral("0:Good")));
    QVERIFY(window.btnSave->isEnabled());
}

// Checks which path the save dialog proposes: samples are sent to the documents folder, a user's
// own file keeps its path, and a file in a folder without write permission is sent to the
// documents folder too.
void TestEditCommands::presetForSamplesIsTheDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be configured but absent, as on a bare test machine; the home
    // folder then takes its place.
    const QString home = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const QString samples = QFileInfo(sampleFile(QStringLiteral("TVToolPalette.txt"))).absolutePath();
    QCOMPARE(SaveDialogPreset(sampleFile(QStringLiteral("TVToolPalette.txt")), samples),
             QDir(home).filePath(QStringLiteral("TVToolPalette.txt")));
    // Through a link to the samples' folder, as the installed program finds it.
    const QString link = dir_.filePath(QStringLiteral("data-link"));
    // The link's path does not begin with the samples' path, so comparing the two as plain text
    // would not recognise a sample.
    QVERIFY(QFile::link(samples, link));
    QCOMPARE(SaveDialogPreset(link + QStringLiteral("/TVMultiLevels.txt"), samples),
             QDir(home).filePath(QStringLiteral("TVMultiLevels.txt")));
    const QString own = dir_.filePath(QStringLiteral("own.txt"));
    QCOMPARE(SaveDialogPreset(own, samples), own);
    // Root may write in spite of the permissions, so this case would prove nothing there.
    if (geteuid() != 0) {
        QDir(dir_.path()).mkdir(QStringLiteral("locked"));
        // Reading and entering stay allowed, only writing is taken away. The file x.txt need not
        // exist for the check.
        QFile::setPermissions(dir_.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(SaveDialogPreset(dir_.filePath(QStringLiteral("locked/x.txt")), samples),
                 QDir(home).filePath(u"x.txt"_s));
    }

    // The window's save dialog, after start-up on the first sample.
    TFormSearchTreeview window;
    DialogSeen save;
    // Cancelling writes nothing; the test needs only the path the dialog offered.
    ModalDriver driver{cancelDialog(&save)};
    QTest::mouseClick(window.btnSave, Qt::LeftButton);
    QVERIFY(save.seen);
    QCOMPARE(QFileInfo(save.offered).fileName(), QStringLiteral("TVToolPalette.txt"));
    QVERIFY(!save.offered.startsWith(samples));
}

QUORVEL_APP_TEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"

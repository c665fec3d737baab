#pragma once

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QUndoCommand;
class QUndoStack;
class TFormSearchTreeview;

/// The file the save dialog proposes for the current file: the file itself,
/// or, when it lies in the program's installed sample folder or in a folder
/// the user cannot write, the same name in the user's documents folder (the
/// home folder when there is none).
QString SaveDialogPreset(const QString& fileName, const QString& sampleFolder);

/// The main window's editing: the commands on the tree's nodes (rename, new
/// sibling, new child, delete, move up and down, indent, outdent) as
/// actions with keys and a context menu on the nodes, every edit on an
/// undo stack, the modified mark in the title, and the question before
/// unsaved edits would be dropped.
///
/// Keys, while the tree has the focus: F2 renames (the tree's own), Insert
/// or Ctrl+N adds a sibling after the current node, Ctrl+Shift+N a child,
/// Delete deletes the current node with its subtree, Alt+Up and Alt+Down
/// move it among its siblings, Alt+Right makes it the last child of the
/// sibling before it, Alt+Left the sibling after its parent. In the whole
/// window: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. In search mode only
/// renaming and its undo work; the rest waits, disabled, until the search
/// box is empty.
class EditCommands : public QObject {
    Q_OBJECT

public:
    explicit EditCommands(TFormSearchTreeview& window);

    /// Asks "Save changes?" (Save / Discard / Cancel) when there are unsaved
    /// edits; true when the caller may go on (nothing unsaved, saved, or
    /// discarded). Save clears the search box first, so that the whole
    /// outline is saved, and a cancelled save dialog answers false.
    bool AskSaveChanges();
    /// Runs the save dialog, preset as SaveDialogPreset says, and saves the
    /// tree; false when the dialog was cancelled. The edits count as saved.
    bool SaveToChosenFile(const QString& currentFile);
    /// A load ran (or failed): the undo history goes, the actions follow.
    void Loaded();
    /// Whether a save is possible now: outside search mode, with a whole tree.
    bool CanSave() const;

    /// The undo history.
    QUndoStack* UndoStack() const noexcept { return stack_; }
    /// The actions, for the tests and the context menu.
    QAction* Rename;
    QAction* NewSibling;
    QAction* NewChild;
    QAction* DeleteNode;
    QAction* MoveUp;
    QAction* MoveDown;
    QAction* Indent;
    QAction* Outdent;
    QAction* Undo;
    QAction* Redo;
    /// The context menu of a node.
    QMenu* ContextMenu;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateActions();
    /// Pushes a command; its first redo makes the edit.
    void push(QUndoCommand* command);
    void addNode(bool child);
    void moveCurrent(int how);
    void showContextMenu(const QPoint& at);

    TFormSearchTreeview& window_;
    zelm::TZelmSearchTreeview& tree_;
    QUndoStack* stack_;
    bool partialLoaded_ = false; ///< the last load stopped at a level error
};

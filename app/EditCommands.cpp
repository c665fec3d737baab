#include "EditCommands.h"

#include "Application.h"
#include "QuorvelMain.h"

#include <Zelm/OutlineCore/ItemText.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUndoStack>

#include <functional>
#include <utility>
#include <vector>

using namespace zelm;

QString SaveDialogPreset(const QString& fileName, const QString& sampleFolder)
{
    if (fileName.isEmpty())
        return fileName;
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    const QString samples = QFileInfo(sampleFolder).canonicalFilePath();
    // The samples are the package's; a folder the user cannot write would
    // only fail the save.
    const bool sample = !samples.isEmpty() && folder.canonicalFilePath() == samples;
    if (!sample && folder.isWritable())
        return fileName;
    // Without a documents folder (a fresh account), the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()).filePath(file.fileName());
}

namespace {

/// The node on a whole outline's line (-1: none, the top level's parent).
TTreeNode nodeOnLine(TZelmSearchTreeview& tree, int line)
{
    return line < 0 ? TTreeNode() : tree.Items().Item(line);
}

/// The row-th child of parent (an invalid one: the top level).
TTreeNode childOf(TZelmSearchTreeview& tree, const TTreeNode& parent, int row)
{
    return parent.IsValid() ? parent.Item(row) : tree.Items().TopLevelItem(row);
}

/// An edit on the undo stack. The nodes are named by their lines in the
/// whole outline: handles do not outlive a structure edit, and the stack
/// makes each command's undo find the outline its redo left.
class NodeCommand : public QUndoCommand {
public:
    NodeCommand(TZelmSearchTreeview& tree, const QString& text, bool structure)
        : QUndoCommand(text), tree_(tree), structure_(structure)
    {
    }
    /// Whether it can be undone or redone now: a structure edit not in
    /// search mode.
    virtual bool Possible() const { return !structure_ || !tree_.SearchMode(); }

protected:
    /// Adds a node as child `row` of the node on parentLine.
    TTreeNode addAt(int parentLine, int row, const QString& text) const
    {
        const TTreeNode parent = nodeOnLine(tree_, parentLine);
        const TTreeNode next = childOf(tree_, parent, row);
        return next.IsValid() ? tree_.Items().Insert(next, text) : tree_.Items().AddChild(parent, text);
    }
    /// Moves node to be child `row` of the node on parentLine, afterwards.
    TTreeNode placeAt(const TTreeNode& node, int parentLine, int row) const
    {
        const TTreeNode parent = nodeOnLine(tree_, parentLine);
        const bool sameParent = node.Parent().SourceLine() == parentLine;
        const int at = sameParent && node.Index().row() < row ? row + 1 : row;
        const TTreeNode next = childOf(tree_, parent, at);
        return next.IsValid() ? node.MoveTo(next, naInsert) : node.MoveTo(parent, naAddChild);
    }
    static int parentLine(const TTreeNode& node) { return node.Parent().SourceLine(); }

    TZelmSearchTreeview& tree_;
    bool structure_;
};

/// A rename: in search mode too, while the node is shown.
class RenameCommand : public NodeCommand {
public:
    RenameCommand(TZelmSearchTreeview& tree, int line, QString before, QString after, bool done)
        : NodeCommand(tree, QObject::tr("Rename"), false), line_(line), before_(std::move(before)),
          after_(std::move(after)), skip_(done)
    {
    }
    bool Possible() const override { return node().IsValid(); }
    void redo() override
    {
        if (std::exchange(skip_, false))
            return; // the tree's editor has set it already
        node().SetText(after_);
    }
    void undo() override { node().SetText(before_); }

private:
    TTreeNode node() const
    {
        if (!tree_.SearchMode())
            return nodeOnLine(tree_, line_);
        for (int i = 0; i < tree_.Items().Count(); ++i) {
            if (const TTreeNode shown = tree_.Items().Item(i); shown.SourceLine() == line_)
                return shown;
        }
        return {};
    }

    int line_;
    QString before_;
    QString after_;
    bool skip_;
};

/// A new node; the first redo runs the add it was made with.
class AddCommand : public NodeCommand {
public:
    AddCommand(TZelmSearchTreeview& tree, const QString& text, std::function<TTreeNode()> add)
        : NodeCommand(tree, text, true), add_(std::move(add))
    {
    }
    void redo() override
    {
        TTreeNode made;
        if (add_) {
            made = std::exchange(add_, nullptr)();
            parent_ = parentLine(made);
            row_ = made.Index().row();
            text_ = made.Text();
        } else {
            made = addAt(parent_, row_, text_);
        }
        line_ = made.SourceLine();
        made.Select();
    }
    void undo() override { nodeOnLine(tree_, line_).Delete(); }

private:
    std::function<TTreeNode()> add_;
    int parent_ = -1;
    int row_ = 0;
    QString text_;
    int line_ = -1;
};

/// A deleted node with its subtree.
class DeleteCommand : public NodeCommand {
public:
    DeleteCommand(TZelmSearchTreeview& tree, int line) : NodeCommand(tree, QObject::tr("Delete"), true), line_(line) {}
    void redo() override
    {
        const TTreeNode node = nodeOnLine(tree_, line_);
        parent_ = parentLine(node);
        row_ = node.Index().row();
        const OutlineLines& lines = tree_.SourceLines();
        const std::size_t end = lines.SubtreeEnd(static_cast<std::size_t>(line_));
        const std::size_t base = static_cast<std::size_t>(node.Level());
        subtree_.clear();
        for (std::size_t line = static_cast<std::size_t>(line_); line < end; ++line) {
            const std::u16string_view text = lines.ItemText(line);
            const std::size_t level = line == 0 ? 0 : lines.Level(line);
            subtree_.emplace_back(level - base, QString::fromStdU16String(std::u16string(text)));
        }
        node.Delete();
    }
    void undo() override
    {
        std::vector<TTreeNode> path{addAt(parent_, row_, subtree_.front().second)};
        for (std::size_t i = 1; i < subtree_.size(); ++i) {
            const std::size_t depth = subtree_[i].first;
            path.resize(depth);
            path.push_back(tree_.Items().AddChild(path[depth - 1], subtree_[i].second));
        }
        path.front().Select();
    }

private:
    int line_;
    int parent_ = -1;
    int row_ = 0;
    std::vector<std::pair<std::size_t, QString>> subtree_; // depth below the root, text
};

/// A move of a node with its subtree (up, down, indent, outdent).
class MoveCommand : public NodeCommand {
public:
    MoveCommand(TZelmSearchTreeview& tree, const QString& text, int line, int destination, TNodeAttachMode mode)
        : NodeCommand(tree, text, true), line_(line), destination_(destination), mode_(mode)
    {
    }
    void redo() override
    {
        const TTreeNode node = nodeOnLine(tree_, line_);
        const int count = static_cast<int>(tree_.SourceLines().SubtreeEnd(static_cast<std::size_t>(line_))) - line_;
        int parent = parentLine(node);
        row_ = node.Index().row();
        const TTreeNode moved = node.MoveTo(nodeOnLine(tree_, destination_), mode_);
        start_ = moved.SourceLine();
        // Where the old parent is now: the lines between the old and the new
        // place moved by the subtree's length.
        if (start_ < line_ && parent >= start_ && parent < line_)
            parent += count;
        else if (start_ > line_ && parent >= line_ + count && parent < start_ + count)
            parent -= count;
        parent_ = parent;
        moved.Select();
    }
    void undo() override { placeAt(nodeOnLine(tree_, start_), parent_, row_).Select(); }

private:
    int line_;
    int destination_;
    TNodeAttachMode mode_;
    int parent_ = -1;
    int row_ = 0;
    int start_ = -1;
};

const NodeCommand* commandAt(const QUndoStack* stack, int index)
{
    return index >= 0 && index < stack->count() ? static_cast<const NodeCommand*>(stack->command(index)) : nullptr;
}

} // namespace

EditCommands::EditCommands(TFormSearchTreeview& window)
    : QObject(&window), window_(window), tree_(*window.TV), stack_(new QUndoStack(this))
{
    const auto action = [this](const QString& text, QList<QKeySequence> keys, auto handler) {
        auto* made = new QAction(text, this);
        made->setShortcuts(keys);
        made->setShortcutContext(Qt::WidgetShortcut); // the tree's own, not its label editor's
        tree_.addAction(made);
        connect(made, &QAction::triggered, this, Dispatched(handler));
        return made;
    };
    Rename = action(tr("Rename"), {}, [this] { tree_.NodeAt(tree_.currentIndex()).EditText(); }); // F2 is the tree's own
    NewSibling = action(tr("New sibling"), {QKeySequence(Qt::Key_Insert), QKeySequence::New}, [this] { addNode(false); });
    NewChild = action(tr("New child"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, [this] { addNode(true); });
    DeleteNode = action(tr("Delete"), {QKeySequence(Qt::Key_Delete)}, [this] {
        push(new DeleteCommand(tree_, tree_.NodeAt(tree_.currentIndex()).SourceLine()));
    });
    MoveUp = action(tr("Move up"), {QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { moveCurrent(0); });
    MoveDown = action(tr("Move down"), {QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { moveCurrent(1); });
    Indent = action(tr("Indent"), {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { moveCurrent(2); });
    Outdent = action(tr("Outdent"), {QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { moveCurrent(3); });

    Undo = new QAction(tr("Undo"), this);
    Undo->setShortcuts(QKeySequence::Undo);
    Redo = new QAction(tr("Redo"), this);
    Redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* history : {Undo, Redo}) {
        history->setShortcutContext(Qt::WindowShortcut);
        window.addAction(history);
    }
    connect(Undo, &QAction::triggered, this, Dispatched([this] { stack_->undo(); }));
    connect(Redo, &QAction::triggered, this, Dispatched([this] { stack_->redo(); }));

    ContextMenu = new QMenu(&tree_);
    ContextMenu->addActions({Rename, NewSibling, NewChild, DeleteNode});
    ContextMenu->addSeparator();
    ContextMenu->addActions({MoveUp, MoveDown, Indent, Outdent});
    ContextMenu->addSeparator();
    ContextMenu->addActions({Undo, Redo});
    tree_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree_, &QWidget::customContextMenuRequested, this, &EditCommands::showContextMenu);

    // The label editor's commits go on the stack; the editor sets the text.
    tree_.SetOnEdited([this](QObject*, const TTreeNode& node, QString& S) {
        const QString after = QString::fromStdU16String(MakeItemText(S.toStdU16String()));
        if (after != node.Text())
            push(new RenameCommand(tree_, node.SourceLine(), node.Text(), after, true));
    });

    if (!window.windowTitle().contains(QStringLiteral("[*]")))
        window.setWindowTitle(window.windowTitle() + QStringLiteral("[*]"));
    connect(stack_, &QUndoStack::cleanChanged, this, [this](bool clean) { window_.setWindowModified(!clean); });
    connect(stack_, &QUndoStack::indexChanged, this, &EditCommands::updateActions);
    connect(&tree_, &TZelmSearchTreeview::searchModeChanged, this, &EditCommands::updateActions);
    connect(tree_.selectionModel(), &QItemSelectionModel::currentChanged, this, &EditCommands::updateActions);
    connect(tree_.model(), &QAbstractItemModel::modelReset, this, &EditCommands::updateActions);
    window.installEventFilter(this);
    updateActions();
}

bool EditCommands::eventFilter(QObject* watched, QEvent* event)
{
    // Closing, Ctrl+Q included, asks before unsaved edits go.
    if (watched == &window_ && event->type() == QEvent::Close && !AskSaveChanges()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool EditCommands::AskSaveChanges()
{
    if (stack_->isClean())
        return true;
    QMessageBox box(QMessageBox::Question, Application::Title(), tr("Save changes?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // The whole outline is saved: an ordinary change of the box first.
        window_.SearchBox->clear();
        return SaveToChosenFile(window_.CurrentFile());
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool EditCommands::CanSave() const
{
    return !tree_.SearchMode() && tree_.SourceLines().Editable();
}

bool EditCommands::SaveToChosenFile(const QString& currentFile)
{
    if (!CanSave())
        return false;
    const QString samples = QFileInfo(SamplePath(QCoreApplication::applicationFilePath(), 0)).absolutePath();
    QFileDialog* dialog = window_.FileSaveDialog;
    dialog->selectFile(SaveDialogPreset(currentFile, samples));
    if (dialog->exec() != QDialog::Accepted)
        return false;
    bool saved = false;
    Application::Dispatch([&] { saved = window_.SaveOutlineTo(dialog->selectedFiles().value(0)); });
    if (saved)
        stack_->setClean();
    return saved;
}

void EditCommands::Loaded()
{
    stack_->clear();
    // Save waits for the next change of the search text after a load, as
    // before; only a partial tree disables it, until a load succeeds.
    const bool whole = tree_.SourceLines().Editable();
    if (!whole)
        window_.btnSave->setEnabled(false);
    else if (std::exchange(partialLoaded_, false))
        window_.btnSave->setEnabled(window_.SearchBox->text().isEmpty());
    partialLoaded_ = !whole;
    updateActions();
}

void EditCommands::push(QUndoCommand* command)
{
    stack_->push(command);
    updateActions();
}

void EditCommands::addNode(bool child)
{
    const TTreeNode current = tree_.NodeAt(tree_.currentIndex());
    const QString text = tr("New item");
    push(new AddCommand(tree_, child ? tr("New child") : tr("New sibling"), [this, current, child, text] {
        if (child)
            return tree_.Items().AddChild(current, text);
        // After the current node; with none, at the end.
        const TTreeNode next = current.IsValid() ? childOf(tree_, current.Parent(), current.Index().row() + 1) : TTreeNode();
        return next.IsValid() ? tree_.Items().Insert(next, text) : tree_.Items().Add(current, text);
    }));
    tree_.NodeAt(tree_.currentIndex()).EditText(); // name it right away
}

void EditCommands::moveCurrent(int how)
{
    const TTreeNode node = tree_.NodeAt(tree_.currentIndex());
    if (!node.IsValid())
        return;
    const TTreeNode parent = node.Parent();
    const int row = node.Index().row();
    const TTreeNode before = row > 0 ? childOf(tree_, parent, row - 1) : TTreeNode();
    const TTreeNode after = childOf(tree_, parent, row + 1);
    TTreeNode destination;
    TNodeAttachMode mode = naInsert;
    QString text;
    switch (how) {
    case 0: // up: before the sibling before
        destination = before;
        text = tr("Move up");
        break;
    case 1: { // down: after the sibling after
        if (!after.IsValid())
            return;
        const TTreeNode afterThat = childOf(tree_, parent, row + 2);
        destination = afterThat.IsValid() ? afterThat : after;
        mode = afterThat.IsValid() ? naInsert : naAdd;
        text = tr("Move down");
        break;
    }
    case 2: // indent: the last child of the sibling before
        destination = before;
        mode = naAddChild;
        text = tr("Indent");
        break;
    default: { // outdent: right after the parent
        if (!parent.IsValid())
            return;
        const TTreeNode parentAfter = childOf(tree_, parent.Parent(), parent.Index().row() + 1);
        destination = parentAfter.IsValid() ? parentAfter : parent;
        mode = parentAfter.IsValid() ? naInsert : naAdd;
        text = tr("Outdent");
        break;
    }
    }
    if (!destination.IsValid())
        return; // nowhere to go
    if (how == 2)
        destination.Expand();
    push(new MoveCommand(tree_, text, node.SourceLine(), destination.SourceLine(), mode));
}

void EditCommands::showContextMenu(const QPoint& at)
{
    // A right press on a node acts on that node.
    if (const QModelIndex index = tree_.indexAt(at); index.isValid())
        tree_.NodeAt(index).Select();
    updateActions();
    ContextMenu->popup(tree_.viewport()->mapToGlobal(at));
}

void EditCommands::updateActions()
{
    const bool whole = tree_.SourceLines().Editable();
    const bool structure = whole && !tree_.SearchMode();
    const TTreeNode node = tree_.NodeAt(tree_.currentIndex());
    const int row = node.IsValid() ? node.Index().row() : -1;
    const TTreeNode parent = node.Parent();
    const int siblings = node.IsValid() ? (parent.IsValid() ? parent.Count() : tree_.Items().TopLevelCount()) : 0;
    Rename->setEnabled(whole && !tree_.ReadOnly() && node.IsValid());
    NewSibling->setEnabled(structure);
    NewChild->setEnabled(structure && node.IsValid());
    DeleteNode->setEnabled(structure && node.IsValid());
    MoveUp->setEnabled(structure && row > 0);
    MoveDown->setEnabled(structure && node.IsValid() && row + 1 < siblings);
    Indent->setEnabled(structure && row > 0);
    Outdent->setEnabled(structure && parent.IsValid());
    const NodeCommand* toUndo = commandAt(stack_, stack_->index() - 1);
    const NodeCommand* toRedo = commandAt(stack_, stack_->index());
    Undo->setEnabled(toUndo && toUndo->Possible());
    Redo->setEnabled(toRedo && toRedo->Possible());
}

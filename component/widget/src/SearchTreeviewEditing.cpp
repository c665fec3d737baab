// TZelmSearchTreeview's label editing: ReadOnly, the in-place editor that
// F2 opens, OnEditing and OnEdited, and what every edit must hold to.

#include "SearchTreeviewPrivate.h"

#include "AccessibleSearchTree.h"

#include <Zelm/OutlineCore/Exceptions.h>

#include <QAccessible>

namespace zelm {

bool TZelmSearchTreeview::ReadOnly() const noexcept
{
    return d->readOnly;
}

void TZelmSearchTreeview::SetReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    if (readOnly)
        d->finishEditing(false);
}

bool TZelmSearchTreeview::IsEditing() const
{
    return !d->labelEditor.isNull();
}

const TTVEditingEvent& TZelmSearchTreeview::OnEditing() const
{
    return d->FOnEditing;
}

void TZelmSearchTreeview::SetOnEditing(TTVEditingEvent handler)
{
    d->FOnEditing = std::move(handler);
}

const TTVEditedEvent& TZelmSearchTreeview::OnEdited() const
{
    return d->FOnEdited;
}

void TZelmSearchTreeview::SetOnEdited(TTVEditedEvent handler)
{
    d->FOnEdited = std::move(handler);
}

bool TZelmSearchTreeview::edit(const QModelIndex& index, EditTrigger trigger, QEvent* /*event*/)
{
    // QAbstractItemView asks on F2, on any key typed and on clicks; only the
    // edit key and code's edit(index) edit here.
    if (trigger != EditKeyPressed && trigger != AllEditTriggers)
        return false;
    return d->startEditing(index);
}

bool TZelmSearchTreeviewPrivate::userMayEdit() const
{
    // A tree left partial by a level error is not the outline: editing it
    // and saving it would lose the rest of the file.
    return !readOnly && FSourceLines->Editable();
}

void TZelmSearchTreeviewPrivate::requireEditable(bool structure) const
{
    if (!FSourceLines->Editable())
        throw EEditError(u"The tree is incomplete after a level error: it cannot be edited");
    if (structure && (FSearchMode || !nodes().ShowsEveryLine()))
        throw EEditError(u"Nodes cannot be added, deleted or moved while the tree is filtered");
}

void TZelmSearchTreeviewPrivate::setNodeText(NodeId node, const QString& text)
{
    requireEditable(false);
    // In search mode the node's line is the line of the whole outline: the
    // node stays shown until the next rebuild, whether it matches or not.
    FSourceLines->SetItemText(nodes().LineOf(node), text.toStdU16String());
    model->NodeTextChanged(node);
    q->viewport()->update();
    if (QAccessible::isActive()) {
        if (const int child = AccessibleChildOf(q, indexOf(node)); child >= 0) {
            QAccessibleEvent renamed(q, QAccessible::NameChanged);
            renamed.setChild(child);
            QAccessible::updateAccessibility(&renamed);
        }
    }
}

bool TZelmSearchTreeviewPrivate::startEditing(const QModelIndex& index)
{
    if (!ours(index) || !userMayEdit() || labelEditor)
        return false;
    const NodeId node = OutlineItemModel::NodeOf(index);
    const TTreeNode handle(q, node);
    if (FOnEditing) {
        bool allowEdit = true;
        FOnEditing(q, handle, allowEdit);
        if (!allowEdit)
            return false;
    }
    q->scrollTo(index);
    auto* editor = new LabelEditor(q->viewport(), node, handle.Text());
    labelEditor = editor;
    QRect cell = onScreen(logicalLabelCell(index)); // the label's place: right of the images
    const int height = std::max(cell.height(), editor->sizeHint().height());
    cell.setTop(cell.center().y() - height / 2);
    cell.setHeight(height);
    editor->setGeometry(cell);
    QObject::connect(editor, &LabelEditor::finished, q, [this](bool commit) { finishEditing(commit); });
    // A rebuild or a load makes other nodes: the edit is dropped.
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, editor, [this] { finishEditing(false); });
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void TZelmSearchTreeviewPrivate::finishEditing(bool commit)
{
    LabelEditor* const editor = labelEditor;
    if (!editor)
        return;
    labelEditor = nullptr;
    editor->Finish(commit); // when closed from here, not by the editor
    const NodeId node = editor->Node();
    QString text = editor->text();
    if (editor->hasFocus())
        q->setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
    if (!commit || node >= nodes().NodeCount())
        return;
    TZelmSearchTreeview::Dispatch([&] {
        if (FOnEdited)
            FOnEdited(q, TTreeNode(q, node), text);
        setNodeText(node, text);
    });
}

void TZelmSearchTreeviewPrivate::nodesChanged()
{
    rows.Invalidate();
    hoverNode = NoNode;
    queueGeometryUpdate();
    q->viewport()->update();
    // Screen readers list the rows anew.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent changed(q, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&changed);
    }
}

} // namespace zelm

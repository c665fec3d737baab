/*
 * Turns Escape, Enter and loss of focus into a single finished signal by sending them all through
 * Finish.
 */
#include "LabelEditor.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace zelm {

LabelEditor::LabelEditor(QWidget* parent, NodeId node, const QString& text) : QLineEdit(text, parent), node_(node)
{
    setFrame(true);
    selectAll();
}

void LabelEditor::Finish(bool commit)
{
    if (done_)
        return;
    // Set before the signal goes out: a slot that hides the editor can cause a focus-out, which
    // calls Finish again.
    done_ = true;
    Q_EMIT finished(commit);
}

void LabelEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        Finish(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Finish(true);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void LabelEditor::focusOutEvent(QFocusEvent* event)
{
    // The base class handles the event first, before a finished slot can act on the editor.
    QLineEdit::focusOutEvent(event);
    // The edit's own context menu takes the focus for a while.
    if (event->reason() != Qt::PopupFocusReason)
        Finish(true);
}

} // namespace zelm

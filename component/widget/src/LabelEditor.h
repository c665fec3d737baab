#pragma once

#include <Zelm/OutlineCore/TreeBuilder.h>

#include <QLineEdit>

namespace zelm {

/// The in-place editor of one node's label: a line edit over the label that
/// finishes once, committing on Enter or when the focus leaves it (not to
/// its own context menu), cancelling on Escape.
class LabelEditor : public QLineEdit {
    Q_OBJECT

public:
    LabelEditor(QWidget* parent, NodeId node, const QString& text);

    /// The node being edited.
    NodeId Node() const noexcept { return node_; }
    /// Finishes the edit (the first call only counts).
    void Finish(bool commit);

Q_SIGNALS:
    /// The edit ended: commit tells whether its text is to be set.
    void finished(bool commit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    NodeId node_;
    bool done_ = false;
};

} // namespace zelm

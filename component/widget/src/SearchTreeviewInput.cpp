// TZelmSearchTreeview's mouse and key handling: the left-button press, the
// other buttons, double clicks, keys, hot tracking and tooltips.

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include "AccessibleSearchTree.h"
#include "CustomDrawDelegate.h"
#include "OutlineItemModel.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace zelm {

// ---------------------------------------------------------------------------
// Mouse and keys.

void TZelmSearchTreeview::WMLButtonDown(int X, int Y)
{
    const HitTestInfo hit = HitTest(QPoint(X, Y));
    if (!hit.Index.isValid())
        return;
    const TTreeNode node = NodeAt(hit.Index);
    if (hit.OnLabel && !node.HasChildren()) {
        node.Select();
        SetHideSelection(false);
        if (FOnLeafNodeChecked)
            FOnLeafNodeChecked(this, node);
    }
    if (hit.OnButton) {
        if (node.Expanded())
            node.Collapse();
        else
            node.Expand();
    }
}

void TZelmSearchTreeview::mousePressEvent(QMouseEvent* event)
{
    // Every press is ours alone: none of the view's press handling
    // (selection, current index, drag start, click tracking) runs. The
    // context menu comes as its own event, whatever happens here.
    event->accept();
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        WMLButtonDown(at.x(), at.y());
    } else if (event->button() == Qt::RightButton && rightClickSelect_) {
        if (const QModelIndex index = indexAt(at); index.isValid())
            NodeAt(index).Select();
    }
}

void TZelmSearchTreeview::mouseMoveEvent(QMouseEvent* event)
{
    // Moving with a button held after a press we took would drag-select.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void TZelmSearchTreeview::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept(); // like a press of that button: nothing
        return;
    }
    // QTreeView would hand a double click whose first press it never saw back
    // to mousePressEvent, running the leaf logic a second time. This is what
    // it does otherwise: report the double click and, on a label of a node
    // with children, toggle it.
    const HitTestInfo hit = HitTest(event->position().toPoint());
    if (!hit.Index.isValid() || hit.OnButton)
        return;
    const TTreeNode node = NodeAt(hit.Index);
    emit doubleClicked(hit.Index);
    if (expandsOnDoubleClick() && node.HasChildren()) {
        if (node.Expanded())
            node.Collapse();
        else
            node.Expand();
    }
}

void TZelmSearchTreeview::keyPressEvent(QKeyEvent* event)
{
    // The keys a tree gives for expanding and for moving between levels;
    // the rest (moving, paging, typing a label's start) is QAbstractItemView's
    // through moveCursor() and keyboardSearch(). QTreeView's own handling
    // would walk the model's children, which the flat rows do not have.
    const TTreeNode node = NodeAt(currentIndex());
    if (!node.IsValid() || event->modifiers() & ~Qt::KeypadModifier) {
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        setCurrentIndex(moveCursor(event->key() == Qt::Key_Left ? MoveLeft : MoveRight, event->modifiers()));
        break;
    case Qt::Key_Plus:
        node.Expand();
        break;
    case Qt::Key_Minus:
        node.Collapse();
        break;
    case Qt::Key_Asterisk:
        expandRecursively(currentIndex());
        break;
    default:
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TZelmSearchTreeview::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect label = LabelRect(index);
        if (toolTips_ && index.isValid() && label.right() > viewport()->width()) {
            // Always the label's own characters: a label that looks like
            // markup is shown escaped, not laid out as rich text.
            QString text = PaintedText(index);
            if (Qt::mightBeRichText(text))
                text = QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
            QToolTip::showText(help->globalPos(), text, viewport(), label);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Leave: {
        zelm::NodeId hover = zelm::NoNode;
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
            hover = OutlineItemModel::NodeOf(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        if (hover != hoverNode_) {
            updateRow(model_->IndexOf(hoverNode_));
            hoverNode_ = hover;
            updateRow(model_->IndexOf(hoverNode_));
        }
        break;
    }
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void TZelmSearchTreeview::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        linesProbedFor_ = nullptr;
        updateRowHeight();
        updateGeometries();
    }
}

void TZelmSearchTreeview::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // QAbstractItemView's part (repaint, scroll to it); QTreeView's would
    // name the item to screen readers by its own row layout.
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(AccessibleChildOf(current));
        QAccessible::updateAccessibility(&focus);
    }
    if (autoExpand_ && current.isValid())
        NodeAt(current).Expand();
}

void TZelmSearchTreeview::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    auto report = [this](const QItemSelection& ranges, QAccessible::Event type) {
        for (const QItemSelectionRange& range : ranges) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                QAccessibleEvent event(this, type);
                event.setChild(AccessibleChildOf(model_->index(row, 0)));
                QAccessible::updateAccessibility(&event);
            }
        }
    };
    report(deselected, QAccessible::SelectionRemove);
    report(selected, QAccessible::SelectionAdd);
}

} // namespace zelm

// TZelmSearchTreeview's mouse and key handling: the left-button press, the
// other buttons, double clicks, keys, hot tracking and tool tips.

#include "SearchTreeviewPrivate.h"

#include "AccessibleSearchTree.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

namespace zelm {

void TZelmSearchTreeview::WMLButtonDown(int X, int Y)
{
    const HitTestInfo hit = HitTest(QPoint(X, Y));
    if (!hit.Index.isValid())
        return;
    const TTreeNode node = NodeAt(hit.Index);
    if (hit.OnLabel && !node.HasChildren()) {
        node.Select();
        // A selection OnChanging refused chose no leaf: nothing to report.
        if (NodeAt(currentIndex()) == node) {
            SetHideSelection(false);
            if (d->FOnLeafNodeChecked)
                d->FOnLeafNodeChecked(this, node);
        }
    }
    if (hit.OnButton && d->userMayExpand()) {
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
    } else if (event->button() == Qt::RightButton && d->rightClickSelect) {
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
    // it does otherwise: report the double click, activate the item where the
    // style activates on double clicks and, on a node with children, toggle it.
    const HitTestInfo hit = HitTest(event->position().toPoint());
    if (!hit.Index.isValid() || hit.OnButton)
        return;
    const QPersistentModelIndex index = hit.Index;
    Q_EMIT doubleClicked(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (index.isValid() && !style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, &option, this))
        Q_EMIT activated(index);
    const TTreeNode node = NodeAt(index);
    if (index.isValid() && expandsOnDoubleClick() && d->userMayExpand() && node.HasChildren()) {
        if (node.Expanded())
            node.Collapse();
        else
            node.Expand();
    }
}

void TZelmSearchTreeview::keyPressEvent(QKeyEvent* event)
{
    // The keys a tree gives for expanding and for moving between levels,
    // whatever the modifiers (on many layouts '*' and '+' come with Shift);
    // the rest (moving, paging, typing a label's start) is
    // QAbstractItemView's through moveCursor() and keyboardSearch().
    // QTreeView's own handling would walk a per-row layout this view keeps
    // none of.
    const TreeEvents::Scope gesture = d->events.Gesture(); // a refused move selects nothing
    if (d->results.HandleTreeKey(event))
        return; // F3, Shift+F3: from match to match
    const QModelIndex current = currentIndex();
    // With MultiSelect, Ctrl and Shift select as MultiSelectStyle says.
    const bool selectionKey = d->selection.HandleKey(event);
    bool handled = selectionKey || NodeAt(current).IsValid();
    if (handled && !selectionKey) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            handled = !(event->modifiers() & ~Qt::KeypadModifier); // with modifiers: the selection's keys
            if (handled)
                setCurrentIndex(moveCursor(event->key() == Qt::Key_Left ? MoveLeft : MoveRight, event->modifiers()));
            break;
        case Qt::Key_Plus:
            if (d->userMayExpand())
                expand(current);
            break;
        case Qt::Key_Minus:
            if (d->userMayExpand())
                collapse(current);
            break;
        case Qt::Key_Asterisk:
            if (d->userMayExpand())
                expandRecursively(current);
            break;
        default:
            handled = false;
            break;
        }
    }
    if (handled)
        event->accept();
    else
        QAbstractItemView::keyPressEvent(event);
    if (handled || currentIndex() != current) {
        // From now on the current node shows its focus frame.
        d->keyboardInUse = true;
        d->updateRow(currentIndex());
    }
}

void TZelmSearchTreeview::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        d->keyboardInUse = true;
    QTreeView::focusInEvent(event);
}

bool TZelmSearchTreeview::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect label = LabelRect(index);
        if (d->toolTips && index.isValid() && (label.right() >= viewport()->width() || label.left() < 0)) {
            // Always the label's own characters: a label that looks like
            // markup is shown escaped, not laid out as rich text.
            QString text = PaintedText(index);
            if (Qt::mightBeRichText(text))
                text = QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
            QToolTip::showText(help->globalPos(), text, viewport(), label);
            return true;
        }
        // No label's tip here: the tree's own tool tip, as any widget's.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Leave: {
        NodeId hover = NoNode;
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
            hover = OutlineItemModel::NodeOf(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        if (hover != d->hoverNode) {
            d->updateRow(d->indexOf(d->hoverNode));
            d->hoverNode = hover;
            d->updateRow(d->indexOf(d->hoverNode));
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
        d->linesProbedFor = nullptr;
        d->updateRowHeight();
        updateGeometries();
    }
    if (event->type() == QEvent::LayoutDirectionChange)
        viewport()->update();
}

void TZelmSearchTreeview::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // QAbstractItemView's part (repaint, scroll to it); QTreeView's would
    // name the item to screen readers by its own row layout.
    QAbstractItemView::currentChanged(current, previous);
    d->baseSync.Follow(OutlineItemModel::NodeOf(current));
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(AccessibleChildOf(this, current));
        QAccessible::updateAccessibility(&focus);
    }
    if (d->autoExpand && current.isValid())
        expand(current);
    d->events.CurrentChanged();
}

void TZelmSearchTreeview::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    auto report = [this](const QItemSelection& ranges, QAccessible::Event type) {
        for (const QModelIndex& index : ranges.indexes()) {
            const int child = AccessibleChildOf(this, index);
            if (child < 0)
                continue;
            QAccessibleEvent event(this, type);
            event.setChild(child);
            QAccessible::updateAccessibility(&event);
        }
    };
    report(deselected, QAccessible::SelectionRemove);
    report(selected, QAccessible::SelectionAdd);
}

} // namespace zelm

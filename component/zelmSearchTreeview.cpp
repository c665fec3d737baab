/*
 * Shows an outline in a QTreeView, filters it through a search box and decides for itself what a
 * left click does. Loading and searching both end in BuildTree(), which fills the model from the
 * source lines. A left press goes from mousePressEvent() to WMLButtonDown(), where HitTest() tells
 * label from button: a leaf's label selects the node and calls the handler, a button toggles its
 * row. Because QTreeView does not see that press, the move and double-click handlers have to make
 * up for it, the former with the help of leftPressTaken_.
 */
#include "zelmSearchTreeview.h"

#include "BuildTree.h"
#include "CustomDrawDelegate.h"
#include "LabelSelectionStyle.h"
#include "OutlineItemModel.h"
#include "OutlineReader.h"
#include "OutlineWriter.h"
#include "SearchBoxBinding.h"

#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

std::filesystem::path toPath(const QString& fileName)
{
#ifdef _WIN32
    return std::filesystem::path(fileName.toStdWString());
#else
    // The same bytes Qt itself would open for this name.
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

} // namespace

TZelmSearchTreeview::TZelmSearchTreeview(QWidget* owner)
    : QTreeView(owner),
      FSourceLines(std::make_unique<zelm::OutlineLines>()),
      model_(new OutlineItemModel(this)),
      delegate_(new CustomDrawDelegate(this))
{
    auto* style = new LabelSelectionStyle;
    // QWidget::setStyle() does not take ownership, so the parent is what deletes the style along
    // with the tree.
    style->setParent(this);
    setStyle(style);
    setModel(model_);
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    setUniformRowHeights(true); // keeps expanding a million rows linear
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setDragEnabled(false);
    setFocusPolicy(Qt::TabFocus); // a press never takes the focus; Tab still does
    connect(model_, &OutlineItemModel::fullExpandRequested, this, &QTreeView::expandAll);
    connect(model_, &OutlineItemModel::invalidateRequested, viewport(), qOverload<>(&QWidget::update));
}

TZelmSearchTreeview::~TZelmSearchTreeview()
{
    // Undone first, while the tree is whole, because the line edit may live longer than the tree.
    if (FSearchBox)
        SearchBoxBinding::Release(FSearchBox, this);
    FSourceLines.reset();
}

void TZelmSearchTreeview::LoadFromFile(const QString& fileName)
{
    zelm::ReadOutlineFile(toPath(fileName), *FSourceLines);
    BuildTree(QString());
}

void TZelmSearchTreeview::SaveToFile(const QString& fileName)
{
    // The tree is what gets written, and during a search it is not the full outline, so nothing is
    // saved then.
    if (FSearchMode)
        return;
    zelm::WriteOutlineFile(toPath(fileName), model_->Tree());
}

void TZelmSearchTreeview::BuildTree(const QString& filter)
{
    zelm::BuildTree(*model_, *FSourceLines, filter.toStdU16String(), FSearchMode);
}

void TZelmSearchTreeview::SetSearchBox(QLineEdit* value)
{
    if (!value)
        return;
    if (FSearchBox && FSearchBox != value)
        SearchBoxBinding::Release(FSearchBox, this);
    FSearchBox = value;
    SearchBoxBinding::Bind(value, this);
}

void TZelmSearchTreeview::SearchBoxChange(QObject* /*sender*/)
{
    // The rebuild comes first, so the handler already finds the new tree and the new mode.
    BuildTree(FSearchBox ? FSearchBox->text() : QString());
    if (FOnSearchModeChanged)
        FOnSearchModeChanged(this, FSearchMode);
}

TTreeNode TZelmSearchTreeview::NodeAt(const QModelIndex& index) const
{
    // The index is passed on unchecked. Selected() and WMLButtonDown() call this with valid
    // indexes only, and new callers need to do the same.
    return TTreeNode(const_cast<TZelmSearchTreeview*>(this), OutlineItemModel::NodeOf(index));
}

TTreeNode TZelmSearchTreeview::Selected() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? TTreeNode() : NodeAt(selected.first());
}

QRect TZelmSearchTreeview::LabelRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // visualRect() is in viewport coordinates, so the result can be compared directly with a mouse
    // position.
    option.rect = visualRect(index);
    return CustomDrawDelegate::LabelRect(option, index.data(Qt::DisplayRole).toString(), font(), this);
}

QRect TZelmSearchTreeview::ButtonRect(const QModelIndex& index) const
{
    if (!index.isValid() || !showButtons_ || !itemsExpandable() || !model_->hasChildren(index))
        return {};
    // Without root decoration the top level has no branch cell, so there is no place for a button.
    if (!index.parent().isValid() && !rootIsDecorated())
        return {};
    // The branch cell left of the item, narrowed as the style sees fit: the
    // same area QTreeView itself treats as the expand indicator.
    const QRect item = visualRect(index);
    QStyleOption option;
    option.initFrom(this);
    // The cell ends where the item begins. With an item at x = 40 and an indentation of 20 it
    // covers x = 20 to 39.
    option.rect = QRect(item.left() - indentation(), item.top(), indentation(), item.height());
    return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
}

TZelmSearchTreeview::HitTestInfo TZelmSearchTreeview::HitTest(const QPoint& point) const
{
    HitTestInfo info;
    info.Index = indexAt(point);
    if (!info.Index.isValid())
        return info;
    // indexAt() matches the row and not just its text, so a point to the right of the label gives
    // a valid Index with both flags false.
    info.OnLabel = LabelRect(info.Index).contains(point);
    info.OnButton = ButtonRect(info.Index).contains(point);
    return info;
}

void TZelmSearchTreeview::WMLButtonDown(int X, int Y)
{
    const HitTestInfo hit = HitTest(QPoint(X, Y));
    if (!hit.Index.isValid())
        return;
    // Handlers may rebuild the tree; a persistent index notices.
    const QPersistentModelIndex index(hit.Index);
    const TTreeNode node = NodeAt(hit.Index);
    if (hit.OnLabel && !node.HasChildren()) {
        node.Select();
        // This outlasts the click: nothing in the press handling turns HideSelection on again.
        SetHideSelection(false);
        if (FOnLeafNodeChecked)
            FOnLeafNodeChecked(this, node);
    }
    // A press does not act twice, since the branch above wants a node without children and
    // ButtonRect() is empty for those.
    if (hit.OnButton && index.isValid())
        setExpanded(index, !isExpanded(index));
}

void TZelmSearchTreeview::mousePressEvent(QMouseEvent* event)
{
    // Other buttons keep QTreeView's usual press handling.
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // The press is ours alone: none of the view's press handling (selection,
    // current index, drag start, click tracking) runs.
    leftPressTaken_ = true;
    event->accept();
    // A scroll area passes on its viewport's mouse events, so this position is in the coordinates
    // that HitTest() needs.
    const QPoint at = event->position().toPoint();
    WMLButtonDown(at.x(), at.y());
}

void TZelmSearchTreeview::mouseMoveEvent(QMouseEvent* event)
{
    // Moving with the button held after a press we took would drag-select.
    if (leftPressTaken_ && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    // The first move without the left button ends the hold, and normal move handling resumes with
    // that same event.
    leftPressTaken_ = false;
    QTreeView::mouseMoveEvent(event);
}

void TZelmSearchTreeview::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    // QTreeView would hand a double click whose first press it never saw back
    // to mousePressEvent, running the leaf logic a second time. This is what
    // it does otherwise: report the double click and, on a label of a node
    // with children, toggle it.
    const QPoint at = event->position().toPoint();
    const HitTestInfo hit = HitTest(at);
    // The first press of the pair has already toggled the node through its button. Dropping the
    // second means that a quick double click on the button of a closed node opens it and leaves it
    // open.
    if (!hit.Index.isValid() || hit.OnButton)
        return;
    // A slot connected to doubleClicked() may rebuild the tree; the index then turns invalid and
    // the toggle below is skipped.
    const QPersistentModelIndex index(hit.Index);
    emit doubleClicked(index);
    // The label is not asked for, so a double click beside the text toggles the row as well.
    if (index.isValid() && itemsExpandable() && expandsOnDoubleClick() && model_->hasChildren(index))
        setExpanded(index, !isExpanded(index));
}

void TZelmSearchTreeview::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (showButtons_) {
        QTreeView::drawBranches(painter, rect, index);
        return;
    }
    // Only the background is painted, so branch lines vanish together with the buttons. The Active
    // group is used even in an inactive window, so the strip keeps its colour when the focus moves
    // elsewhere.
    painter->fillRect(rect, palette().brush(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
}

bool TZelmSearchTreeview::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect label = LabelRect(index);
        // A tip appears only for a label cut off at the right edge. In a viewport 200 wide, a
        // label ending at 260 gets one and a label ending at 180 does not.
        if (toolTips_ && index.isValid() && label.right() > viewport()->width())
            QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), label);
        else
            QToolTip::hideText();
        // Handled in both cases; passing the event on would let QAbstractItemView ask the delegate
        // for a tip of its own.
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TZelmSearchTreeview::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Only the new current row is opened; the previous one is not closed again.
    if (autoExpand_ && current.isValid())
        expand(current);
}

void TZelmSearchTreeview::SetHideSelection(bool hide)
{
    // WMLButtonDown() calls this on every press on a leaf's label, and the test spares a repaint
    // when nothing changes.
    if (hideSelection_ == hide)
        return;
    hideSelection_ = hide;
    viewport()->update();
}

void TZelmSearchTreeview::SetShowButtons(bool show)
{
    // ButtonRect() reads the same flag, so a button that is not drawn does not react to clicks
    // either.
    showButtons_ = show;
    viewport()->update();
}

void TZelmSearchTreeview::SetRowSelect(bool rowSelect)
{
    rowSelect_ = rowSelect;
    viewport()->update();
}

void TZelmSearchTreeview::SetHotTrack(bool hotTrack)
{
    hotTrack_ = hotTrack;
    viewport()->setAttribute(Qt::WA_Hover, hotTrack);
    // Repaints at once, so that no row stays drawn under the old setting until the mouse next
    // moves.
    viewport()->update();
}

bool TZelmSearchTreeview::MultiSelect() const
{
    // Derived from the selection mode, so there is no second flag to keep in step with it.
    return selectionMode() == ExtendedSelection;
}

void TZelmSearchTreeview::SetMultiSelect(bool multi)
{
    setSelectionMode(multi ? ExtendedSelection : SingleSelection);
}

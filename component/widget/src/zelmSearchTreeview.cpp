#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <Zelm/OutlineCore/BuildTree.h>
#include "CustomDrawDelegate.h"
#include "DefaultErrorReport.h"
#include "OutlineItemModel.h"
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>
#include "SearchBoxBinding.h"

#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

namespace zelm {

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

TEventDispatcher& eventDispatcher()
{
    static TEventDispatcher dispatcher;
    return dispatcher;
}

} // namespace

void TZelmSearchTreeview::SetEventDispatcher(TEventDispatcher dispatcher)
{
    eventDispatcher() = std::move(dispatcher);
}

void TZelmSearchTreeview::Dispatch(const std::function<void()>& handling)
{
    if (const TEventDispatcher& dispatcher = eventDispatcher())
        dispatcher(handling);
    else
        RunReportingErrors(handling); // an error must not unwind through Qt's frames
}

TZelmSearchTreeview::TZelmSearchTreeview(QWidget* owner)
    : QTreeView(owner),
      FSourceLines(std::make_unique<zelm::OutlineLines>()),
      model_(new OutlineItemModel(this)),
      delegate_(new CustomDrawDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    setRootIsDecorated(false); // the rows are flat: the delegate draws the tree
    setUniformRowHeights(true); // keeps laying out a million rows linear
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setDragEnabled(false);
    setFocusPolicy(Qt::TabFocus); // a press never takes the focus; Tab still does
    connect(model_, &QAbstractItemModel::modelReset, delegate_, &CustomDrawDelegate::ForgetPaintedFonts);
    connect(model_, &OutlineItemModel::invalidateRequested, viewport(), qOverload<>(&QWidget::update));
    connect(model_, &OutlineItemModel::expansionChanged, this, [this](zelm::NodeId node, bool expanded) {
        const QModelIndex index = model_->IndexOf(node);
        viewport()->update();
        if (expanded)
            emit this->expanded(index);
        else
            emit collapsed(index);
    });
}

TZelmSearchTreeview::~TZelmSearchTreeview()
{
    if (FSearchBox)
        SearchBoxBinding::Release(FSearchBox, this);
    FSourceLines.reset();
}

void TZelmSearchTreeview::LoadFromFile(const QString& fileName)
{
    zelm::OutlineLines lines;
    zelm::ReadOutlineFile(toPath(fileName), lines);
    // The nodes view the text of the lines they were built from: empty the
    // tree before that text goes.
    model_->Clear();
    *FSourceLines = std::move(lines);
    BuildTree(QString());
}

void TZelmSearchTreeview::SaveToFile(const QString& fileName)
{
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
    searchBoxBound_ = true;
    SearchBoxBinding::Bind(value, this);
}

void TZelmSearchTreeview::SetSearchBoxName(const QString& name)
{
    searchBoxName_ = name;
    if (testAttribute(Qt::WA_WState_Polished))
        BindNamedSearchBox();
}

void TZelmSearchTreeview::BindNamedSearchBox()
{
    if (searchBoxBound_ || searchBoxName_.isEmpty())
        return;
    // A form's widgets all exist before it is shown; while the tree is
    // polished earlier (a size hint asked for during set-up) the edit may
    // not yet, and the show tries again.
    if (auto* edit = window()->findChild<QLineEdit*>(searchBoxName_))
        SetSearchBox(edit);
}

bool TZelmSearchTreeview::event(QEvent* event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        BindNamedSearchBox();
    return QTreeView::event(event);
}

void TZelmSearchTreeview::SearchBoxChange(QObject* /*sender*/)
{
    BuildTree(FSearchBox ? FSearchBox->text() : QString());
    if (FOnSearchModeChanged)
        FOnSearchModeChanged(this, FSearchMode);
}

TTreeNode TZelmSearchTreeview::NodeAt(const QModelIndex& index) const
{
    return TTreeNode(const_cast<TZelmSearchTreeview*>(this), OutlineItemModel::NodeOf(index));
}

TTreeNode TZelmSearchTreeview::Selected() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? TTreeNode() : NodeAt(selected.first());
}

int TZelmSearchTreeview::TopLevelCount() const
{
    return static_cast<int>(model_->Tree().ChildCount(zelm::NoNode));
}

TTreeNode TZelmSearchTreeview::TopLevelNode(int index) const
{
    return TTreeNode(const_cast<TZelmSearchTreeview*>(this),
                     model_->Tree().Child(zelm::NoNode, static_cast<std::size_t>(index)));
}

void TZelmSearchTreeview::FullExpand()
{
    model_->FullExpand();
}

int TZelmSearchTreeview::LabelOffset(const QModelIndex& index) const
{
    return (model_->LevelOf(index) + (showRoot_ ? 1 : 0)) * indentation();
}

QRect TZelmSearchTreeview::LabelRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.rect.setLeft(option.rect.left() + LabelOffset(index));
    return CustomDrawDelegate::LabelRect(option, index.data(Qt::DisplayRole).toString(),
                                         delegate_->PaintedFont(OutlineItemModel::NodeOf(index)), this);
}

QRect TZelmSearchTreeview::ButtonRect(const QModelIndex& index) const
{
    return index.isValid() ? ButtonRect(index, visualRect(index)) : QRect();
}

QRect TZelmSearchTreeview::ButtonRect(const QModelIndex& index, const QRect& row) const
{
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (node == zelm::NoNode || !showButtons_ || !model_->Tree().HasChildren(node))
        return {};
    if (model_->LevelOf(index) == 0 && !showRoot_)
        return {};
    // The indentation cell left of the label, narrowed as the style sees
    // fit: the area QTreeView itself treats as the expand indicator.
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(row.left() + LabelOffset(index) - indentation(), row.top(), indentation(), row.height());
    return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
}

TZelmSearchTreeview::HitTestInfo TZelmSearchTreeview::HitTest(const QPoint& point) const
{
    HitTestInfo info;
    info.Index = indexAt(point);
    if (!info.Index.isValid())
        return info;
    info.OnLabel = LabelRect(info.Index).contains(point);
    info.OnButton = ButtonRect(info.Index).contains(point);
    return info;
}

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
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // The press is ours alone: none of the view's press handling (selection,
    // current index, drag start, click tracking) runs.
    leftPressTaken_ = true;
    event->accept();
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
    // The keys a tree gives for expanding and for moving between levels,
    // which QTreeView cannot give on flat rows.
    const TTreeNode node = NodeAt(currentIndex());
    if (!node.IsValid() || event->modifiers() & ~Qt::KeypadModifier) {
        QTreeView::keyPressEvent(event);
        return;
    }
    auto moveTo = [this](const TTreeNode& target) {
        setCurrentIndex(target.Index());
    };
    switch (event->key()) {
    case Qt::Key_Left:
        if (node.HasChildren() && node.Expanded())
            node.Collapse();
        else if (node.Parent().IsValid())
            moveTo(node.Parent());
        break;
    case Qt::Key_Right:
        if (!node.HasChildren())
            break;
        if (!node.Expanded())
            node.Expand();
        else
            moveTo(node.Item(0));
        break;
    case Qt::Key_Plus:
        node.Expand();
        break;
    case Qt::Key_Minus:
        node.Collapse();
        break;
    default:
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TZelmSearchTreeview::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect label = LabelRect(index);
        if (toolTips_ && index.isValid() && label.right() > viewport()->width())
            QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), label);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TZelmSearchTreeview::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (autoExpand_ && current.isValid())
        NodeAt(current).Expand();
}

void TZelmSearchTreeview::SetHideSelection(bool hide)
{
    if (hideSelection_ == hide)
        return;
    hideSelection_ = hide;
    viewport()->update();
}

void TZelmSearchTreeview::SetShowButtons(bool show)
{
    showButtons_ = show;
    viewport()->update();
}

void TZelmSearchTreeview::SetShowRoot(bool show)
{
    showRoot_ = show;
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
    viewport()->update();
}

bool TZelmSearchTreeview::MultiSelect() const
{
    return selectionMode() == ExtendedSelection;
}

void TZelmSearchTreeview::SetMultiSelect(bool multi)
{
    setSelectionMode(multi ? ExtendedSelection : SingleSelection);
}

} // namespace zelm

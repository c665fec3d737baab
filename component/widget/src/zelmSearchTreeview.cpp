#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <Zelm/OutlineCore/BuildTree.h>
#include "AccessibleSearchTree.h"
#include "CustomDrawDelegate.h"
#include "ExpansionMirrorModel.h"
#include "DefaultErrorReport.h"
#include "OutlineItemModel.h"
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>
#include "SearchBoxBinding.h"

#include <QEvent>
#include <QFile>
#include <QLineEdit>

#include <utility>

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
      model_(new ExpansionMirrorModel(this)),
      delegate_(new CustomDrawDelegate(this))
{
    InstallAccessibleSearchTree();
    setModel(model_);
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setDragEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setFocusPolicy(Qt::TabFocus); // a press never takes the focus; Tab still does
    updateRowHeight();
    connect(model_, &QAbstractItemModel::modelReset, delegate_, &CustomDrawDelegate::ForgetPaintedFonts);
    connect(model_, &OutlineItemModel::invalidateRequested, viewport(), qOverload<>(&QWidget::update));
    connect(model_, &OutlineItemModel::expansionChanged, this, &TZelmSearchTreeview::onModelExpansion);
    connect(this, &QTreeView::expanded, this, &TZelmSearchTreeview::onBaseExpanded);
    connect(this, &QTreeView::collapsed, this, &TZelmSearchTreeview::onBaseCollapsed);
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
    expandAll();
}

// ---------------------------------------------------------------------------
// Properties.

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
    setRootIsDecorated(show); // what QTreeView users read
    viewport()->update();
}

void TZelmSearchTreeview::SetShowLines(bool show)
{
    showLines_ = show;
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

/*
 * Shows an outline in a QTreeView and narrows it to a filter, always building the tree from source
 * lines that it keeps in memory. A load reads a file into fresh lines and hands them to
 * takeLines(), which swaps them in and calls BuildTree() with an empty filter; a change of the
 * search box reaches the same BuildTree() through SearchBoxChange(). BuildTree() brackets the
 * core's rebuild with bookkeeping for events and results, and passes the resulting mode to
 * setSearchMode(). The mode matters beyond display, because SaveToFile() writes the tree and not
 * the source lines. Settings and helpers live in the private object behind d.
 */
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include "AccessibleSearchTree.h"
#include "DefaultErrorReport.h"
#include "SearchBoxBinding.h"
#include "SearchTreeviewPrivate.h"

#include <Zelm/OutlineCore/BackgroundRelease.h>
#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/Exceptions.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineWriter.h>

#include <QEvent>
#include <QFile>
#include <QLineEdit>

#include <utility>

namespace zelm {

namespace {

std::filesystem::path toPath(const QString& fileName)
{
#ifdef _WIN32
    // A Windows path holds wide characters, so the name is passed as such and never squeezed
    // through a code page that may lack some of its letters.
    return std::filesystem::path(fileName.toStdWString());
#else
    // The same bytes Qt itself would open for this name.
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

TEventDispatcher& eventDispatcher()
{
    // Made on the first call, so a dispatcher can be set during static initialization, whatever
    // order that runs in. One object serves every view in the process.
    static TEventDispatcher dispatcher;
    return dispatcher;
}

} // namespace

// The order of initialization counts: rows and baseSync both use the model, so it has to exist
// before them.
TZelmSearchTreeviewPrivate::TZelmSearchTreeviewPrivate(TZelmSearchTreeview* view)
    : q(view),
      FSourceLines(std::make_unique<OutlineLines>()),
      model(new OutlineItemModel(view)),
      delegate(new CustomDrawDelegate(view)),
      rows(model->Tree()),
      baseSync(*view, *model)
{
    // The set is handed over once, by address. setRowHidden() later edits it in place and then has
    // to call rows.Invalidate().
    rows.SetHidden(&hiddenNodes);
}

void TZelmSearchTreeviewPrivate::setSearchMode(bool searchMode)
{
    // BuildTree() calls this after each rebuild, so two rebuilds in a row that end in the same
    // mode emit one signal at most.
    if (FSearchMode == searchMode)
        return;
    // Stored before the signal goes out, so a slot that asks SearchMode() gets the new value.
    FSearchMode = searchMode;
    Q_EMIT q->searchModeChanged(searchMode);
}

// setModel() and setRootIndex() return nothing, so this warning is how a caller learns that the
// call had no effect.
void TZelmSearchTreeviewPrivate::refuse(const char* what, const char* why) const
{
    qWarning("TZelmSearchTreeview: %s is not supported: %s", what, why);
}

void TZelmSearchTreeview::SetEventDispatcher(TEventDispatcher dispatcher)
{
    eventDispatcher() = std::move(dispatcher);
}

void TZelmSearchTreeview::Dispatch(const std::function<void()>& handling)
{
    // The reference declared in the condition is itself tested: an unset dispatcher counts as
    // false and leaves the handling to the default below.
    if (const TEventDispatcher& dispatcher = eventDispatcher())
        dispatcher(handling);
    else
        RunReportingErrors(handling); // an error must not unwind through Qt's frames
}

TZelmSearchTreeview::TZelmSearchTreeview(QWidget* owner)
    : QTreeView(owner), d(std::make_unique<TZelmSearchTreeviewPrivate>(this))
{
    InstallAccessibleSearchTree();
    // The base class is named on purpose. This class's own setModel() returns at once when given
    // d->model, so calling it here would leave the view without a model.
    QTreeView::setModel(d->model);
    // QAbstractItemView::setModel() gives the view a new selection model, so this has to follow
    // it; in the other order that call would replace the one installed here.
    d->events.InstallSelectionModel();
    setItemDelegate(d->delegate);
    setHeaderHidden(true);
    // QTreeView then measures one row and takes its height for the rest, which keeps layout cheap
    // for long outlines.
    setUniformRowHeights(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setDragEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setFocusPolicy(Qt::TabFocus); // a press never takes the focus; Tab still does
    d->updateRowHeight();
    connect(d->model, &QAbstractItemModel::modelReset, d->delegate, &CustomDrawDelegate::ForgetPaintedFonts);
    connect(d->model, &OutlineItemModel::invalidateRequested, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { d->onBaseChanged(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { d->onBaseChanged(index, false); });
}

TZelmSearchTreeview::~TZelmSearchTreeview()
{
    // The line edit can outlive the tree, so the binding between them is undone while the tree is
    // still whole.
    if (d->FSearchBox)
        SearchBoxBinding::Release(d->FSearchBox, this);
    d->FSourceLines.reset();
}

void TZelmSearchTreeview::LoadFromFile(const QString& fileName)
{
    // The file is read into a local, so if reading throws, the old lines and the tree built from
    // them stay as they were.
    OutlineLines lines;
    ReadOutlineFile(toPath(fileName), lines);
    d->takeLines(std::move(lines));
}

void TZelmSearchTreeview::LoadFromUtf8File(const QString& fileName)
{
    OutlineLines lines;
    ReadUtf8OutlineFile(toPath(fileName), lines);
    d->takeLines(std::move(lines));
}

void TZelmSearchTreeviewPrivate::takeLines(OutlineLines&& lines)
{
    // The nodes view the text of the lines they were built from: empty the
    // tree before that text goes. Its memory goes back on a thread of its
    // own, so that a reload does not wait for it.
    const TreeEvents::Scope rebuilding = events.Rebuilding();
    model->Clear();
    ReleaseInBackground(std::move(*FSourceLines));
    *FSourceLines = std::move(lines);
    forgetTextOrder();
    // The filter is empty whatever the search box holds at that moment; its text counts again when
    // SearchBoxChange() next runs.
    q->BuildTree(QString());
}

void TZelmSearchTreeview::SaveToFile(const QString& fileName)
{
    // In search mode the tree holds what the filter left, and saving that would lose the rest of
    // the outline. The call returns without writing and without an error.
    if (d->FSearchMode)
        return;
    // Stands before the write, so that if it throws, the file on disk has not been touched.
    d->requireWholeOutline();
    WriteOutlineFile(toPath(fileName), d->model->Tree());
}

void TZelmSearchTreeview::BuildTree(const QString& filter)
{
    // takeLines() already holds such a scope when it calls this method, so the scopes have to
    // nest.
    const TreeEvents::Scope rebuilding = d->events.Rebuilding(); // no user change
    d->results.BeforeRebuild(filter);
    // The core changes this copy and not the field. Were the field passed instead, setSearchMode()
    // would find it equal to the new value and searchModeChanged would not be emitted.
    bool searchMode = d->FSearchMode;
    RebuildCounts counts;
    // The widget's case modes are the core's, in the same order.
    const auto caseMode = static_cast<zelm::TCaseMode>(d->results.CaseMode());
    try {
        // The namespace has to be written out, since inside the class a plain BuildTree names the
        // member.
        zelm::BuildTree(*d->model, *d->FSourceLines, filter.toStdU16String(), searchMode, caseMode, counts);
    } catch (...) {
        d->setSearchMode(searchMode); // the rebuild set it before it failed
        // Both ways out report to the results, so once the core has been entered, BeforeRebuild()
        // is matched by AfterRebuild() even when the rebuild throws.
        d->results.AfterRebuild(counts);
        throw;
    }
    d->setSearchMode(searchMode);
    d->results.AfterRebuild(counts);
}

bool TZelmSearchTreeview::SearchMode() const noexcept
{
    return d->FSearchMode;
}

QLineEdit* TZelmSearchTreeview::SearchBox() const
{
    return d->FSearchBox;
}

void TZelmSearchTreeview::SetSearchBox(QLineEdit* value)
{
    // Null is ignored and the current box stays, so this method can exchange a box but not detach
    // it.
    if (!value)
        return;
    if (d->FSearchBox && d->FSearchBox != value)
        SearchBoxBinding::Release(d->FSearchBox, this);
    d->FSearchBox = value;
    // From here on bindNamedSearchBox() does nothing, so a box set by code is not replaced by one
    // found by name.
    d->searchBoxBound = true;
    SearchBoxBinding::Bind(value, this);
}

QString TZelmSearchTreeview::SearchBoxName() const
{
    return d->searchBoxName;
}

void TZelmSearchTreeview::SetSearchBoxName(const QString& name)
{
    if (d->searchBoxName == name)
        return;
    d->searchBoxName = name;
    Q_EMIT searchBoxNameChanged(name);
    // A polished widget has already had its Polish event, so the lookup is made now. Before that
    // it can wait, because event() will do it.
    if (testAttribute(Qt::WA_WState_Polished))
        d->bindNamedSearchBox();
}

void TZelmSearchTreeviewPrivate::bindNamedSearchBox()
{
    // With a null name findChild() would accept a line edit of any name, so an unnamed search box
    // must not get as far as the lookup.
    if (searchBoxBound || searchBoxName.isEmpty())
        return;
    // A form's widgets all exist before it is shown; while the tree is
    // polished earlier (a size hint asked for during set-up) the edit may
    // not yet, and the show tries again.
    if (auto* edit = q->window()->findChild<QLineEdit*>(searchBoxName))
        q->SetSearchBox(edit);
}

bool TZelmSearchTreeview::event(QEvent* event)
{
    // Show can arrive many times; after a box is bound the repeated calls return at their first
    // test. The event still goes on to QTreeView.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        d->bindNamedSearchBox();
    return QTreeView::event(event);
}

void TZelmSearchTreeview::SearchBoxChange(QObject* /*sender*/)
{
    BuildTree(d->FSearchBox ? d->FSearchBox->text() : QString());
    // Unlike the searchModeChanged signal, this handler is also called when the mode stayed the
    // same. It is skipped if BuildTree() throws.
    if (d->FOnSearchModeChanged)
        d->FOnSearchModeChanged(this, d->FSearchMode);
}

const TOnSearchModeChanged& TZelmSearchTreeview::OnSearchModeChanged() const
{
    return d->FOnSearchModeChanged;
}

void TZelmSearchTreeview::SetOnSearchModeChanged(TOnSearchModeChanged handler)
{
    d->FOnSearchModeChanged = std::move(handler);
}

const TTVExpandedEvent& TZelmSearchTreeview::OnLeafNodeChecked() const
{
    return d->FOnLeafNodeChecked;
}

void TZelmSearchTreeview::SetOnLeafNodeChecked(TTVExpandedEvent handler)
{
    d->FOnLeafNodeChecked = std::move(handler);
}

const TTVCustomDrawItemEvent& TZelmSearchTreeview::OnCustomDrawItem() const
{
    return d->FOnCustomDrawItem;
}

void TZelmSearchTreeview::SetOnCustomDrawItem(TTVCustomDrawItemEvent handler)
{
    d->FOnCustomDrawItem = std::move(handler);
}

TCanvas* TZelmSearchTreeview::Canvas()
{
    return &d->canvas;
}

const OutlineLines& TZelmSearchTreeview::SourceLines() const
{
    // takeLines() assigns into this same object, so the reference lasts as long as the tree, but
    // its contents change with each load.
    return *d->FSourceLines;
}

TTreeNodes TZelmSearchTreeview::Items() const
{
    // The node handles take a view that can be changed, so even a const tree gives out handles
    // through which it can be altered.
    return TTreeNodes(const_cast<TZelmSearchTreeview*>(this));
}

TTreeNode TZelmSearchTreeview::NodeAt(const QModelIndex& index) const
{
    if (!d->ours(index))
        return {};
    return TTreeNode(const_cast<TZelmSearchTreeview*>(this), OutlineItemModel::NodeOf(index));
}

TTreeNode TZelmSearchTreeview::Selected() const
{
    // Qt does not sort this list, so with MultiSelect on, the node returned need not be the
    // topmost selected one.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? TTreeNode() : NodeAt(selected.first());
}

int TZelmSearchTreeview::TopLevelCount() const
{
    return Items().TopLevelCount();
}

TTreeNode TZelmSearchTreeview::TopLevelNode(int index) const
{
    return Items().TopLevelItem(index);
}

void TZelmSearchTreeview::FullExpand()
{
    expandAll();
}

// ---------------------------------------------------------------------------
// Properties.

int TZelmSearchTreeview::RowHeight() const noexcept
{
    return d->rowHeight;
}

bool TZelmSearchTreeview::HideSelection() const noexcept
{
    return d->hideSelection;
}

void TZelmSearchTreeview::SetHideSelection(bool hide)
{
    if (d->hideSelection == hide)
        return;
    d->hideSelection = hide;
    viewport()->update();
    Q_EMIT hideSelectionChanged(hide);
}

int TZelmSearchTreeview::Indent() const
{
    return indentation();
}

void TZelmSearchTreeview::SetIndent(int pixels)
{
    setIndentation(pixels);
}

bool TZelmSearchTreeview::ShowButtons() const noexcept
{
    return d->showButtons;
}

void TZelmSearchTreeview::SetShowButtons(bool show)
{
    d->showButtons = show;
    // Only a repaint is requested: the rows and the indent keep their places when the buttons go.
    viewport()->update();
}

bool TZelmSearchTreeview::ShowRoot() const
{
    return rootIsDecorated();
}

void TZelmSearchTreeview::SetShowRoot(bool show)
{
    setRootIsDecorated(show); // QTreeView repaints and lays out again
}

bool TZelmSearchTreeview::ShowLines() const noexcept
{
    return d->showLines;
}

void TZelmSearchTreeview::SetShowLines(bool show)
{
    d->showLines = show;
    viewport()->update();
}

bool TZelmSearchTreeview::RowSelect() const noexcept
{
    return d->rowSelect;
}

void TZelmSearchTreeview::SetRowSelect(bool rowSelect)
{
    d->rowSelect = rowSelect;
    viewport()->update();
}

bool TZelmSearchTreeview::ToolTips() const noexcept
{
    return d->toolTips;
}

void TZelmSearchTreeview::SetToolTips(bool show)
{
    d->toolTips = show;
}

bool TZelmSearchTreeview::HotTrack() const noexcept
{
    return d->hotTrack;
}

void TZelmSearchTreeview::SetHotTrack(bool hotTrack)
{
    d->hotTrack = hotTrack;
    // With this attribute Qt sends the viewport hover events and repaints it when the mouse enters
    // or leaves.
    viewport()->setAttribute(Qt::WA_Hover, hotTrack);
    viewport()->update();
}

bool TZelmSearchTreeview::MultiSelect() const
{
    // Read from the view and not from a flag, so a direct setSelectionMode() shows here too. Any
    // mode but ExtendedSelection, even Qt's MultiSelection, gives false.
    return selectionMode() == ExtendedSelection;
}

void TZelmSearchTreeview::SetMultiSelect(bool multi)
{
    setSelectionMode(multi ? ExtendedSelection : SingleSelection);
}

bool TZelmSearchTreeview::AutoExpand() const noexcept
{
    return d->autoExpand;
}

void TZelmSearchTreeview::SetAutoExpand(bool autoExpand)
{
    d->autoExpand = autoExpand;
}

bool TZelmSearchTreeview::RightClickSelect() const noexcept
{
    return d->rightClickSelect;
}

void TZelmSearchTreeview::SetRightClickSelect(bool select)
{
    d->rightClickSelect = select;
}

// ---------------------------------------------------------------------------
// What QAbstractItemView lets a user change that this view cannot follow.

void TZelmSearchTreeview::setModel(QAbstractItemModel* model)
{
    if (model == d->model)
        return;
    // The rows, the nodes and the search are this view's own model's.
    d->refuse("setModel()", "the tree shows its own model, filled by LoadFromFile() and the search");
}

bool TZelmSearchTreeview::isRowHidden(int row, const QModelIndex& parent) const
{
    // The answer comes from hiddenNodes, the set that rows works with, and not from QTreeView's
    // record. A row that does not exist counts as not hidden.
    const QModelIndex index = d->model->index(row, 0, parent);
    return index.isValid() && d->hiddenNodes.contains(OutlineItemModel::NodeOf(index));
}

void TZelmSearchTreeview::setRowHidden(int row, const QModelIndex& parent, bool hide)
{
    const QModelIndex index = d->model->index(row, 0, parent);
    if (!index.isValid() || isRowHidden(row, parent) == hide)
        return;
    if (hide)
        d->hiddenNodes.insert(OutlineItemModel::NodeOf(index));
    else
        d->hiddenNodes.remove(OutlineItemModel::NodeOf(index));
    // rows has the set by address and cannot notice an edit. It has to be told before the call
    // below, which lays the rows out again.
    d->rows.Invalidate();
    QTreeView::setRowHidden(row, parent, hide); // its record, for its own code; lays out again
}

void TZelmSearchTreeview::setRootIndex(const QModelIndex& index)
{
    // QAbstractItemView::reset() calls this with an invalid index, so only valid ones are refused;
    // refusing them all would cut into every model reset.
    if (index.isValid()) {
        d->refuse("setRootIndex()", "the tree always shows every top-level node");
        return;
    }
    QTreeView::setRootIndex(index); // a reset's: lays the rows out again
}

} // namespace zelm

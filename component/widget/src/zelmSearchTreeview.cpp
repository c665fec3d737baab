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

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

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

namespace {

/// Visits every node of the tree, each before its children.
template <typename Visit>
void forEachNode(const zelm::OutlineTree& tree, Visit&& visit)
{
    std::vector<zelm::NodeId> pending;
    for (std::size_t i = tree.ChildCount(zelm::NoNode); i-- > 0;)
        pending.push_back(tree.Child(zelm::NoNode, i));
    while (!pending.empty()) {
        const zelm::NodeId node = pending.back();
        pending.pop_back();
        visit(node);
        for (std::size_t i = tree.ChildCount(node); i-- > 0;)
            pending.push_back(tree.Child(node, i));
    }
}

/// Whether a node has a sibling after it.
bool hasNextSibling(const zelm::OutlineTree& tree, zelm::NodeId node)
{
    return tree.HasNextSibling(node);
}

} // namespace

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
// Row geometry. Every row is rowHeight_ high, so a row's place follows from
// its number and nothing is stored per row.

void TZelmSearchTreeview::updateRowHeight()
{
    // What the delegate's size hint gives any label, measured on a short
    // text: a row's height never depends on its label's length.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    rowHeight_ = std::max(1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
}

int TZelmSearchTreeview::verticalOffset() const
{
    const int value = verticalScrollBar()->value();
    return verticalScrollMode() == ScrollPerItem ? value * rowHeight_ : value;
}

int TZelmSearchTreeview::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TZelmSearchTreeview::rowTop(int row) const
{
    return row * rowHeight_ - verticalOffset();
}

int TZelmSearchTreeview::rowAtY(int y) const
{
    const int content = y + verticalOffset();
    return content < 0 ? -1 : content / rowHeight_;
}

int TZelmSearchTreeview::rowsPerPage() const
{
    return std::max(1, viewport()->height() / rowHeight_);
}

int TZelmSearchTreeview::contentWidth() const
{
    return std::max(widestLabel_, viewport()->width());
}

void TZelmSearchTreeview::noteLabelRight(int contentRight) const
{
    // The width the horizontal scroll bar covers is the widest label painted
    // (or scrolled to) since the last rebuild: painting measures the labels
    // on screen anyway, so a keystroke never measures a label that is not
    // shown, whatever the number of lines.
    if (contentRight <= widestLabel_)
        return;
    widestLabel_ = contentRight;
    if (geometryUpdateQueued_)
        return;
    geometryUpdateQueued_ = true;
    auto* self = const_cast<TZelmSearchTreeview*>(this);
    QMetaObject::invokeMethod(self, [self] {
        self->geometryUpdateQueued_ = false;
        self->updateGeometries();
    }, Qt::QueuedConnection);
}

QModelIndex TZelmSearchTreeview::indexAt(const QPoint& point) const
{
    const int row = rowAtY(point.y());
    if (row < 0 || row >= model_->rowCount() || point.x() + horizontalOffset() >= contentWidth())
        return {};
    return model_->index(row, 0);
}

QRect TZelmSearchTreeview::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model_ || index.column() != 0)
        return {};
    // As QTreeView gives it: the item's cell right of its indentation.
    const int offset = LabelOffset(index);
    return {offset - horizontalOffset(), rowTop(index.row()), std::max(0, contentWidth() - offset), rowHeight_};
}

QModelIndex TZelmSearchTreeview::indexAbove(const QModelIndex& index) const
{
    return index.isValid() ? model_->index(index.row() - 1, 0) : QModelIndex();
}

QModelIndex TZelmSearchTreeview::indexBelow(const QModelIndex& index) const
{
    return index.isValid() ? model_->index(index.row() + 1, 0) : QModelIndex();
}

void TZelmSearchTreeview::updateGeometries()
{
    QAbstractItemView::updateGeometries(); // editors; QTreeView's would lay out its own rows
    if (baseLaidOutItsOwnRows()) {
        adoptBaseBulkChange();
        return;
    }
    const int rows = model_->rowCount();
    const int height = viewport()->height();
    QScrollBar* vertical = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int page = rowsPerPage();
        vertical->setRange(0, std::max(0, rows - page));
        vertical->setPageStep(page);
        vertical->setSingleStep(1);
    } else {
        vertical->setRange(0, std::max(0, rows * rowHeight_ - height));
        vertical->setPageStep(height);
        vertical->setSingleStep(rowHeight_);
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    horizontal->setRange(0, std::max(0, widestLabel_ - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(std::max(1, indentation()));
}

void TZelmSearchTreeview::doItemsLayout()
{
    // Nothing to lay out per row: QAbstractItemView's part only (geometries
    // and a repaint). QTreeView's would walk every row.
    if (pendingCollapseAll_) {
        pendingCollapseAll_ = false;
        collapseAll();
    }
    updateRowHeight();
    QAbstractItemView::doItemsLayout();
}

void TZelmSearchTreeview::reset()
{
    QTreeView::reset();
    mirrored_.clear();
    queueEnsureMirrors();
    widestLabel_ = 0;
    hoverNode_ = zelm::NoNode;
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void TZelmSearchTreeview::scrollContentsBy(int dx, int dy)
{
    if (verticalScrollMode() == ScrollPerItem)
        dy *= rowHeight_;
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy);
}

void TZelmSearchTreeview::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model_)
        return;
    executeDelayedItemsLayout(); // the scroll bars' ranges for the rows now shown
    const int row = index.row();
    QScrollBar* vertical = verticalScrollBar();
    const bool perItem = verticalScrollMode() == ScrollPerItem;
    const int unit = perItem ? 1 : rowHeight_;
    const int page = perItem ? rowsPerPage() : viewport()->height();
    const int top = row * unit;
    const int bottom = top + unit; // one past the row
    const int first = vertical->value();
    switch (hint) {
    case EnsureVisible:
        if (top < first)
            vertical->setValue(top);
        else if (bottom > first + page)
            vertical->setValue(bottom - page);
        break;
    case PositionAtTop: vertical->setValue(top); break;
    case PositionAtBottom: vertical->setValue(bottom - page); break;
    case PositionAtCenter: vertical->setValue(top - (page - unit) / 2); break;
    }
    // The label into view horizontally too, as far as it fits.
    const QRect label = LabelRect(index);
    QScrollBar* horizontal = horizontalScrollBar();
    noteLabelRight(label.right() + 1 + horizontal->value());
    if (horizontal->maximum() < widestLabel_ - viewport()->width())
        updateGeometries();
    if (label.left() < 0)
        horizontal->setValue(horizontal->value() + label.left());
    else if (label.right() >= viewport()->width())
        horizontal->setValue(horizontal->value() + std::min(label.left(), label.right() + 1 - viewport()->width()));
}

QModelIndex TZelmSearchTreeview::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model_->index(0, 0);
    const int row = current.row();
    const TTreeNode node = NodeAt(current);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: return model_->index(std::max(0, row - 1), 0);
    case MoveDown:
    case MoveNext: return model_->index(std::min(rows - 1, row + 1), 0);
    case MovePageUp: return model_->index(std::max(0, row - rowsPerPage()), 0);
    case MovePageDown: return model_->index(std::min(rows - 1, row + rowsPerPage()), 0);
    case MoveHome: return model_->index(0, 0);
    case MoveEnd: return model_->index(rows - 1, 0);
    case MoveLeft:
        if (node.HasChildren() && node.Expanded()) {
            node.Collapse();
            return current;
        }
        return node.Parent().IsValid() ? node.Parent().Index() : current;
    case MoveRight:
        if (!node.HasChildren())
            return current;
        if (!node.Expanded()) {
            node.Expand();
            return current;
        }
        return node.Item(0).Index();
    }
    return current;
}

void TZelmSearchTreeview::keyboardSearch(const QString& search)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    // As QAbstractItemView does it: keys typed within the input interval
    // add up to one search; the same key again moves to the next match.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool restart = search.isEmpty() || lastSearchKeyAt_ < 0
                         || now - lastSearchKeyAt_ > QApplication::keyboardInputInterval();
    lastSearchKeyAt_ = now;
    searchInput_ = restart ? search : searchInput_ + search;
    if (searchInput_.isEmpty())
        return;
    const bool sameKey = searchInput_.size() > 1 && searchInput_.count(searchInput_.back()) == searchInput_.size();
    const QString wanted = sameKey ? QString(searchInput_.front()) : searchInput_;
    const QModelIndex current = currentIndex();
    int start = current.isValid() ? current.row() : 0;
    if (current.isValid() && (restart || sameKey))
        start = (start + 1) % rows;
    const zelm::OutlineTree& tree = model_->Tree();
    for (int i = 0; i < rows; ++i) {
        const QModelIndex candidate = model_->index((start + i) % rows, 0);
        const std::u16string_view text = tree.Text(OutlineItemModel::NodeOf(candidate));
        const QStringView label(text.data(), static_cast<qsizetype>(std::min<std::size_t>(text.size(), wanted.size())));
        if (label.compare(wanted, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(candidate);
            return;
        }
    }
}

void TZelmSearchTreeview::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = model_->rowCount();
    if (!selectionModel() || rect.isNull() || rows == 0)
        return;
    const QRect area = rect.normalized();
    const int first = rowAtY(area.top());
    const int last = rowAtY(area.bottom());
    if (last < 0 || first >= rows) {
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    const QItemSelection selection(model_->index(std::max(0, first), 0), model_->index(std::min(rows - 1, last), 0));
    selectionModel()->select(selection, command);
}

QRegion TZelmSearchTreeview::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model_)
            continue;
        const int top = rowTop(range.top());
        const QRect rows(0, top, area.width(), (range.bottom() - range.top() + 1) * rowHeight_);
        region += rows.intersected(area);
    }
    return region;
}

void TZelmSearchTreeview::selectAll()
{
    const int rows = model_->rowCount();
    if (!selectionModel() || rows == 0 || selectionMode() == SingleSelection || selectionMode() == NoSelection)
        return;
    selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(rows - 1, 0)),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TZelmSearchTreeview::sizeHintForColumn(int column) const
{
    return column == 0 ? widestLabel_ : -1;
}

void TZelmSearchTreeview::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void TZelmSearchTreeview::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (hoverNode_ != zelm::NoNode) {
        const QModelIndex hover = model_->IndexOf(hoverNode_);
        if (hover.isValid() && hover.row() >= start && hover.row() <= end)
            hoverNode_ = zelm::NoNode;
    }
    viewport()->update();
}

void TZelmSearchTreeview::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

// ---------------------------------------------------------------------------
// Painting: the rows inside the viewport only.

void TZelmSearchTreeview::paintEvent(QPaintEvent* event)
{
    executeDelayedItemsLayout();
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int first = std::max(0, rowAtY(area.top()));
    const int last = std::min(rows - 1, rowAtY(area.bottom()));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row, 0);
        QStyleOptionViewItem rowOption = option;
        rowOption.rect = QRect(-horizontalOffset(), rowTop(row), contentWidth(), rowHeight_);
        rowOption.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
        rowOption.state.setFlag(QStyle::State_HasFocus, focused && index == current);
        rowOption.state.setFlag(QStyle::State_MouseOver, OutlineItemModel::NodeOf(index) == hoverNode_);
        drawRow(&painter, rowOption, index);
    }
}

void TZelmSearchTreeview::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int offset = LabelOffset(index);
    if (indentation() > 0 && offset > 0)
        drawBranches(painter, QRect(option.rect.left(), option.rect.top(), offset, option.rect.height()), index);
    QStyleOptionViewItem item = option;
    item.rect = visualRect(index);
    delegate_->paint(painter, item, index);
    noteLabelRight(LabelRect(index).right() + 1 + horizontalOffset());
}

bool TZelmSearchTreeview::styleDrawsLines() const
{
    if (linesProbedFor_ == style())
        return styleDrawsLines_;
    linesProbedFor_ = style();
    const int size = std::max(8, indentation());
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = image.rect();
        option.state = QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
    }
    styleDrawsLines_ = false;
    for (int y = 0; y < size && !styleDrawsLines_; ++y)
        for (int x = 0; x < size && !styleDrawsLines_; ++x)
            styleDrawsLines_ = qAlpha(image.pixel(x, y)) != 0;
    return styleDrawsLines_;
}

void TZelmSearchTreeview::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // The style's branch indicators, one cell per level, as QTreeView draws
    // them: the row's own cell (item, more siblings, children, open), then one
    // cell per ancestor, with a line where that ancestor has more siblings.
    // Whether a node has more siblings is asked of the tree only when the
    // style draws lines: a style that draws none never needs the answer.
    const zelm::OutlineTree& tree = model_->Tree();
    zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (node == zelm::NoNode)
        return;
    const int indent = indentation();
    const int root = showRoot_ ? 1 : 0;
    int level = model_->LevelOf(index);
    if (level + root - 1 < 0)
        return;
    const bool lines = showLines_ && styleDrawsLines();
    const bool button = showButtons_ && tree.HasChildren(node);
    if (!lines && !button)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QStyle::State extra = QStyle::State_None;
    extra.setFlag(QStyle::State_Enabled, isEnabled());
    extra.setFlag(QStyle::State_Active, hasFocus());
    extra.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
    auto cell = [&](int forLevel) {
        return QRect(rect.left() + (forLevel + root - 1) * indent, rect.top(), indent, rect.height());
    };
    option.rect = cell(level);
    option.state = extra;
    if (lines) {
        option.state |= QStyle::State_Item;
        option.state.setFlag(QStyle::State_Sibling, hasNextSibling(tree, node));
    }
    option.state.setFlag(QStyle::State_Children, button);
    option.state.setFlag(QStyle::State_Open, button && model_->Expanded(node));
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    if (!lines)
        return;
    for (--level, node = tree.Parent(node); level + root - 1 >= 0 && node != zelm::NoNode;
         --level, node = tree.Parent(node)) {
        option.rect = cell(level);
        option.state = extra;
        option.state.setFlag(QStyle::State_Sibling, hasNextSibling(tree, node));
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    }
}

void TZelmSearchTreeview::updateRow(const QModelIndex& index)
{
    if (index.isValid())
        viewport()->update(QRect(0, rowTop(index.row()), viewport()->width(), rowHeight_));
}

// ---------------------------------------------------------------------------
// Item geometry: label and button.

int TZelmSearchTreeview::LabelOffset(const QModelIndex& index) const
{
    return (model_->LevelOf(index) + (showRoot_ ? 1 : 0)) * indentation();
}

QString TZelmSearchTreeview::PaintedText(const QModelIndex& index) const
{
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (node == zelm::NoNode)
        return {};
    const std::u16string_view text = model_->Tree().Text(node);
    const std::size_t shown = std::min<std::size_t>(text.size(), MaxPaintedLabelUnits);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(shown));
}

QRect TZelmSearchTreeview::LabelRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return CustomDrawDelegate::LabelRect(option, PaintedText(index),
                                         delegate_->PaintedFont(OutlineItemModel::NodeOf(index)), this);
}

QRect TZelmSearchTreeview::ButtonRect(const QModelIndex& index) const
{
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (node == zelm::NoNode || !showButtons_ || !model_->Tree().HasChildren(node))
        return {};
    if (model_->LevelOf(index) == 0 && !showRoot_)
        return {};
    // The indentation cell left of the label, narrowed as the style sees
    // fit: the area QTreeView itself treats as the expand indicator.
    const QRect item = visualRect(index);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(item.left() - indentation(), item.top(), indentation(), item.height());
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

// ---------------------------------------------------------------------------
// The tree API and QTreeView's own expanded set.

void TZelmSearchTreeview::mirrorExpanded(const QModelIndex& index)
{
    if (mirroring_)
        return;
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    const auto found = mirrored_.constFind(node);
    if (found != mirrored_.constEnd() && found->isValid())
        return;
    // QTreeView's expand() stores the index in its set; it reports nothing
    // here, the node being expanded already.
    mirroring_ = true;
    const QSignalBlocker quiet(this);
    QTreeView::expand(index);
    mirrored_.insert(node, QPersistentModelIndex(index));
    mirroring_ = false;
}

void TZelmSearchTreeview::emitExpansion(const QModelIndex& index, bool expanded)
{
    emittingOwn_ = true;
    if (expanded)
        emit this->expanded(index);
    else
        emit collapsed(index);
    emittingOwn_ = false;
}

void TZelmSearchTreeview::queueEnsureMirrors()
{
    if (mirrorsQueued_)
        return;
    mirrorsQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        mirrorsQueued_ = false;
        ensureMirrors();
    }, Qt::QueuedConnection);
}

void TZelmSearchTreeview::ensureMirrors()
{
    int kept = 0;
    for (auto it = mirrored_.constBegin(); it != mirrored_.constEnd(); ++it)
        kept += it->isValid() && model_->Expanded(it.key()) ? 1 : 0;
    const zelm::OutlineTree& tree = model_->Tree();
    const int rows = model_->rowCount();
    for (int row = 0; kept < 2 && row < rows; ++row) {
        const QModelIndex index = model_->index(row, 0);
        const zelm::NodeId node = OutlineItemModel::NodeOf(index);
        if (tree.HasChildren(node) && model_->Expanded(node) && !mirrored_.contains(node)) {
            mirrorExpanded(index);
            ++kept;
        }
    }
}

void TZelmSearchTreeview::onModelExpansion(zelm::NodeId node, bool expanded)
{
    const QModelIndex index = model_->IndexOf(node);
    if (!expanded && mirrored_.contains(node)) {
        mirroring_ = true;
        const QSignalBlocker quiet(this);
        QTreeView::collapse(index);
        mirrored_.remove(node);
        mirroring_ = false;
        queueEnsureMirrors();
    }
    updateGeometries();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.expanded = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(AccessibleChildOf(index));
        QAccessible::updateAccessibility(&event);
    }
    if (!applyingBase_)
        emitExpansion(index, expanded);
}

bool TZelmSearchTreeview::baseLaidOutItsOwnRows() const
{
    // QTreeView's expandAll() and expandToDepth() are not virtual: they build
    // QTreeView's own row list, which this view otherwise never has. Its
    // visualRect() tells whether that list holds a row.
    if (model_->rowCount() == 0)
        return false;
    return QTreeView::visualRect(model_->index(0, 0)).isValid();
}

bool TZelmSearchTreeview::baseSetLost(zelm::NodeId besides) const
{
    // QTreeView's collapseAll() empties its set before it reports each
    // index: a mirrored node still expanded that the set no longer holds.
    for (auto it = mirrored_.constBegin(); it != mirrored_.constEnd(); ++it) {
        if (it.key() == besides || !it->isValid() || !model_->Expanded(it.key()))
            continue;
        auto* self = const_cast<TZelmSearchTreeview*>(this);
        self->mirroring_ = true;
        const bool stored = QTreeView::isExpanded(*it);
        self->mirroring_ = false;
        return !stored;
    }
    return false;
}

void TZelmSearchTreeview::onBaseExpanded(const QModelIndex& index)
{
    if (mirroring_ || emittingOwn_)
        return;
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (baseLaidOutItsOwnRows()) { // inside QTreeView's expandAll() or expandToDepth()
        pendingBaseBulk_ = true;
        reportedByBase_.insert(node);
        return;
    }
    mirrored_.insert(node, QPersistentModelIndex(index));
    if (!model_->Expanded(node)) {
        applyingBase_ = true;
        model_->SetExpanded(node, true);
        applyingBase_ = false;
    }
}

void TZelmSearchTreeview::onBaseCollapsed(const QModelIndex& index)
{
    if (mirroring_ || emittingOwn_)
        return;
    const zelm::NodeId node = OutlineItemModel::NodeOf(index);
    if (baseLaidOutItsOwnRows()) {
        pendingBaseBulk_ = true;
        return;
    }
    if (pendingCollapseAll_ || baseSetLost(node)) { // inside QTreeView's collapseAll()
        pendingCollapseAll_ = true;
        reportedByBase_.insert(node);
        return;
    }
    mirrored_.remove(node);
    queueEnsureMirrors();
    if (model_->Expanded(node)) {
        applyingBase_ = true;
        model_->SetExpanded(node, false);
        applyingBase_ = false;
    }
}

void TZelmSearchTreeview::adoptBaseBulkChange()
{
    // Drop QTreeView's row list and set (its reset() does, along with the
    // current index and the selection, which are put back), then expand
    // every node, which is what QTreeView's expandAll() means.
    pendingBaseBulk_ = false;
    const zelm::NodeId current = OutlineItemModel::NodeOf(currentIndex());
    std::vector<zelm::NodeId> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        selected.push_back(OutlineItemModel::NodeOf(index));
    QTreeView::reset();
    mirrored_.clear();
    if (current != zelm::NoNode)
        selectionModel()->setCurrentIndex(model_->IndexOf(current), QItemSelectionModel::NoUpdate);
    for (const zelm::NodeId node : selected)
        selectionModel()->select(model_->IndexOf(node), QItemSelectionModel::Select);
    expandAll();
}

void TZelmSearchTreeview::setExpandedWhere(const std::function<bool(zelm::NodeId, int)>& wanted)
{
    const zelm::OutlineTree& tree = model_->Tree();
    std::vector<zelm::NodeId> changed;
    forEachNode(tree, [&](zelm::NodeId node) {
        if (tree.HasChildren(node) && model_->Expanded(node) != wanted(node, static_cast<int>(tree.Level(node))))
            changed.push_back(node);
    });
    if (changed.empty()) {
        reportedByBase_.clear();
        return;
    }
    const zelm::NodeId current = OutlineItemModel::NodeOf(currentIndex());
    std::vector<zelm::NodeId> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        selected.push_back(OutlineItemModel::NodeOf(index));
    // One model reset for all of them: expanding one node at a time would
    // move every row below it each time.
    model_->BeginUpdate();
    for (const zelm::NodeId node : changed)
        model_->SetExpanded(node, !model_->Expanded(node));
    model_->EndUpdate();
    auto shown = [this](zelm::NodeId node) {
        const zelm::OutlineTree& nodes = model_->Tree();
        for (zelm::NodeId up = nodes.Parent(node); up != zelm::NoNode; up = nodes.Parent(up))
            if (!model_->Expanded(up))
                return false;
        return true;
    };
    if (current != zelm::NoNode && shown(current))
        selectionModel()->setCurrentIndex(model_->IndexOf(current), QItemSelectionModel::NoUpdate);
    for (const zelm::NodeId node : selected)
        if (shown(node))
            selectionModel()->select(model_->IndexOf(node), QItemSelectionModel::Select);
    if (current != zelm::NoNode && shown(current))
        scrollTo(model_->IndexOf(current));
    ensureMirrors();
    const QSet<zelm::NodeId> reported = std::exchange(reportedByBase_, {});
    for (const zelm::NodeId node : changed) {
        const QModelIndex index = model_->IndexOf(node);
        if (index.isValid() && !reported.contains(node))
            emitExpansion(index, model_->Expanded(node));
    }
}

void TZelmSearchTreeview::expandAll()
{
    setExpandedWhere([](zelm::NodeId, int) { return true; });
}

void TZelmSearchTreeview::collapseAll()
{
    setExpandedWhere([](zelm::NodeId, int) { return false; });
}

void TZelmSearchTreeview::expandToDepth(int depth)
{
    setExpandedWhere([depth](zelm::NodeId, int level) { return level <= depth; });
}

void TZelmSearchTreeview::expandRecursively(const QModelIndex& index, int depth)
{
    const zelm::NodeId root = OutlineItemModel::NodeOf(index);
    if (root == zelm::NoNode || depth < -1)
        return;
    const zelm::OutlineTree& tree = model_->Tree();
    const int rootLevel = static_cast<int>(tree.Level(root));
    // The node and its descendants down to depth levels below it (all of
    // them for -1); every other node keeps its state.
    setExpandedWhere([&](zelm::NodeId node, int level) {
        const bool below = level - rootLevel <= depth || depth == -1;
        bool inside = node == root;
        for (zelm::NodeId up = tree.Parent(node); !inside && up != zelm::NoNode; up = tree.Parent(up))
            inside = up == root;
        return inside && below ? true : model_->Expanded(node);
    });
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

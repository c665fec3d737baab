// TZelmSearchTreeview's node events: the vetoing OnChanging, OnExpanding
// and OnCollapsing, the notifying OnChange, OnExpanded, OnCollapsed,
// OnAddition and OnDeletion, and ChangeDelay.

#include "SearchTreeviewEvents.h"

#include "SearchTreeviewPrivate.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

namespace zelm {

namespace {

/// The view's selection model, asking OnChanging before the current index
/// changes. QItemSelectionModel's setters are virtual, so this is the one
/// place every change passes: QAbstractItemView's keys and setCurrentIndex(),
/// the tree's own Select(), code on selectionModel().
class AskingSelectionModel final : public QItemSelectionModel {
public:
    AskingSelectionModel(QAbstractItemModel* model, QObject* parent, TreeEvents& events)
        : QItemSelectionModel(model, parent), events_(events)
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (events_.AllowChange(index))
            QItemSelectionModel::setCurrentIndex(index, command);
    }

    void clearCurrentIndex() override
    {
        if (events_.AllowChange(QModelIndex()))
            QItemSelectionModel::clearCurrentIndex();
    }

    // A key that moves with Shift sets the current index, then selects the
    // range up to it: when the move was refused, so is the range.
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (!events_.SelectionRefused())
            QItemSelectionModel::select(index, command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (!events_.SelectionRefused())
            QItemSelectionModel::select(selection, command);
    }

private:
    TreeEvents& events_;
};

} // namespace

TreeEvents::TreeEvents(TZelmSearchTreeviewPrivate& d) : d_(d)
{
    changeTimer.setSingleShot(true);
    QObject::connect(&changeTimer, &QTimer::timeout, d_.q, [this] {
        // From the event loop: an error is reported, not thrown through Qt.
        TZelmSearchTreeview::Dispatch([this] { raiseChange(); });
    });
}

void TreeEvents::InstallSelectionModel()
{
    QItemSelectionModel* const replaced = d_.q->selectionModel();
    d_.q->setSelectionModel(new AskingSelectionModel(d_.q->model(), d_.q, *this));
    delete replaced; // the view keeps no other
}

TTreeNode TreeEvents::handle(NodeId node) const
{
    return TTreeNode(d_.q, node);
}

TreeEvents::Scope TreeEvents::Rebuilding()
{
    // The node a pending OnChange would name is about to go.
    changeTimer.stop();
    return Scope(rebuilding_);
}

TreeEvents::Scope TreeEvents::Gesture()
{
    if (gestures_ == 0)
        gestureRefused_ = false;
    return Scope(gestures_);
}

bool TreeEvents::AllowChange(const QModelIndex& to)
{
    if (SelectionRefused())
        return false; // asked once for this gesture, which changes nothing now
    if (quiet() || unasked_ > 0 || !FOnChanging || to == d_.q->currentIndex()
        || (approved_.isValid() && to == approved_))
        return true;
    bool allowChange = true;
    FOnChanging(d_.q, d_.q->NodeAt(to), allowChange);
    if (!allowChange && gestures_ > 0)
        gestureRefused_ = true;
    return allowChange;
}

bool TreeEvents::AllowExpansion(NodeId node, bool expand)
{
    if (quiet())
        return true;
    bool allow = true;
    if (expand && FOnExpanding)
        FOnExpanding(d_.q, handle(node), allow);
    else if (!expand && FOnCollapsing)
        FOnCollapsing(d_.q, handle(node), allow);
    return allow;
}

void TreeEvents::FilterExpansions(std::vector<NodeId>& nodes)
{
    if (quiet() || (!FOnExpanding && !FOnCollapsing))
        return;
    const OutlineItemModel& model = *d_.model;
    std::erase_if(nodes, [&](NodeId node) { return !AllowExpansion(node, !model.Expanded(node)); });
}

void TreeEvents::CurrentChanged()
{
    if (quiet() || !FOnChange)
        return;
    if (changeDelay > 0)
        changeTimer.start(changeDelay); // a running delay starts again
    else
        raiseChange();
}

void TreeEvents::raiseChange()
{
    // The node current now: the last of the changes within the delay.
    if (FOnChange)
        FOnChange(d_.q, d_.q->NodeAt(d_.q->currentIndex()));
}

void TreeEvents::ExpansionChanged(NodeId node, bool expanded)
{
    if (quiet())
        return;
    const TTVExpandedEvent& told = expanded ? FOnExpanded : FOnCollapsed;
    if (told)
        told(d_.q, handle(node));
}

void TreeEvents::ExpansionsChanged(const std::vector<NodeId>& nodes)
{
    if (quiet() || (!FOnExpanded && !FOnCollapsed))
        return;
    for (const NodeId node : nodes)
        ExpansionChanged(node, d_.model->Expanded(node));
}

void TreeEvents::Added(NodeId node)
{
    if (!quiet() && FOnAddition)
        FOnAddition(d_.q, handle(node));
}

void TreeEvents::Deleting(NodeId node)
{
    if (quiet() || !FOnDeletion)
        return;
    // Children before their parent, as a tree deletes them: each node is
    // told once its whole subtree was, while all of them still exist.
    const OutlineTree& tree = d_.nodes();
    std::vector<std::pair<NodeId, std::size_t>> open{{node, tree.Level(node)}};
    std::vector<NodeId> order;
    tree.VisitBelow(node, [&](NodeId below, std::size_t level) {
        while (open.back().second >= level) {
            order.push_back(open.back().first);
            open.pop_back();
        }
        open.emplace_back(below, level);
        return true;
    });
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        order.push_back(it->first);
    for (const NodeId deleted : order)
        FOnDeletion(d_.q, handle(deleted));
}

// ---------------------------------------------------------------------------
// The widget's side.

const TTVChangingEvent& TZelmSearchTreeview::OnChanging() const
{
    return d->events.FOnChanging;
}

void TZelmSearchTreeview::SetOnChanging(TTVChangingEvent handler)
{
    d->events.FOnChanging = std::move(handler);
}

const TTVChangedEvent& TZelmSearchTreeview::OnChange() const
{
    return d->events.FOnChange;
}

void TZelmSearchTreeview::SetOnChange(TTVChangedEvent handler)
{
    d->events.FOnChange = std::move(handler);
}

const TTVExpandingEvent& TZelmSearchTreeview::OnExpanding() const
{
    return d->events.FOnExpanding;
}

void TZelmSearchTreeview::SetOnExpanding(TTVExpandingEvent handler)
{
    d->events.FOnExpanding = std::move(handler);
}

const TTVCollapsingEvent& TZelmSearchTreeview::OnCollapsing() const
{
    return d->events.FOnCollapsing;
}

void TZelmSearchTreeview::SetOnCollapsing(TTVCollapsingEvent handler)
{
    d->events.FOnCollapsing = std::move(handler);
}

const TTVExpandedEvent& TZelmSearchTreeview::OnExpanded() const
{
    return d->events.FOnExpanded;
}

void TZelmSearchTreeview::SetOnExpanded(TTVExpandedEvent handler)
{
    d->events.FOnExpanded = std::move(handler);
}

const TTVExpandedEvent& TZelmSearchTreeview::OnCollapsed() const
{
    return d->events.FOnCollapsed;
}

void TZelmSearchTreeview::SetOnCollapsed(TTVExpandedEvent handler)
{
    d->events.FOnCollapsed = std::move(handler);
}

const TTVExpandedEvent& TZelmSearchTreeview::OnAddition() const
{
    return d->events.FOnAddition;
}

void TZelmSearchTreeview::SetOnAddition(TTVExpandedEvent handler)
{
    d->events.FOnAddition = std::move(handler);
}

const TTVExpandedEvent& TZelmSearchTreeview::OnDeletion() const
{
    return d->events.FOnDeletion;
}

void TZelmSearchTreeview::SetOnDeletion(TTVExpandedEvent handler)
{
    d->events.FOnDeletion = std::move(handler);
}

int TZelmSearchTreeview::ChangeDelay() const
{
    return d->events.changeDelay;
}

void TZelmSearchTreeview::SetChangeDelay(int milliseconds)
{
    d->events.changeDelay = std::max(0, milliseconds);
}

} // namespace zelm

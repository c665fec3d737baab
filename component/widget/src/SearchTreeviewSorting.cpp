// TZelmSearchTreeview's sorting: SortType and OnCompare order the siblings
// of every tree shown, never the master line list.

#include "SearchTreeviewPrivate.h"

#include <Zelm/OutlineCore/SiblingOrder.h>

#include <QCollator>
#include <QScopeGuard>

namespace zelm {

namespace {

/// Item texts in the order of the platform's text sort: QCollator for the
/// default locale, case-insensitive.
class CollatorOrder : public LineOrder {
public:
    explicit CollatorOrder(const OutlineLines& lines) : lines_(lines)
    {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    bool Less(std::size_t lineA, std::size_t lineB) override
    {
        return collator_.compare(textOf(lineA), textOf(lineB)) < 0;
    }

private:
    QStringView textOf(std::size_t line) const
    {
        const std::u16string_view text = lines_.ItemText(line);
        return {text.data(), static_cast<qsizetype>(text.size())};
    }

    const OutlineLines& lines_;
    QCollator collator_;
};

} // namespace

TZelmSearchTreeview::TSortType TZelmSearchTreeview::SortType() const noexcept
{
    return d->sortType;
}

void TZelmSearchTreeview::SetSortType(TSortType sortType)
{
    if (d->sortType == sortType)
        return;
    d->sortType = sortType;
    d->sortOrderChanged();
}

const TTVCompareEvent& TZelmSearchTreeview::OnCompare() const
{
    return d->FOnCompare;
}

void TZelmSearchTreeview::SetOnCompare(TTVCompareEvent handler)
{
    d->FOnCompare = std::move(handler);
    d->sortOrderChanged();
}

bool TZelmSearchTreeviewPrivate::sorting() const
{
    if (sortType == TZelmSearchTreeview::stNone)
        return false;
    // Nodes carry no data: by data alone, all are equal and keep the file's order.
    return FOnCompare || sortType != TZelmSearchTreeview::stData;
}

void TZelmSearchTreeviewPrivate::sortOrderChanged()
{
    const bool wasSorting = model->Sorting();
    if (!ranksFollowEdits) {
        QObject::connect(model, &OutlineItemModel::linesEdited, q, [this] { forgetTextOrder(); });
        QObject::connect(model, &OutlineItemModel::lineRenamed, q, [this](std::size_t line) { textOrderRenamed(line); });
        ranksFollowEdits = true;
    }
    if (sorting()) {
        model->SetSiblingSorter([this](OutlineTree& tree) { sortSiblings(tree); }, [this] { nodesChanged(); });
    } else {
        model->SetSiblingSorter(nullptr, nullptr);
        if (!wasSorting)
            return; // the file's order before and after
    }
    // The editor names its node by id, which the new order changes; rows
    // hidden with setRowHidden stay hidden with their lines.
    finishEditing(false);
    std::vector<std::size_t> hiddenLines;
    for (const NodeId node : std::as_const(hiddenNodes))
        hiddenLines.push_back(nodes().LineOf(node));
    const auto hideAgain = qScopeGuard([&] {
        hiddenNodes.clear();
        for (const std::size_t line : hiddenLines) {
            if (const NodeId node = nodes().NodeOfLine(line); node != NoNode)
                hiddenNodes.insert(node);
        }
        nodesChanged();
    });
    model->Resort();
}

void TZelmSearchTreeviewPrivate::textOrderRenamed(std::size_t line)
{
    // A rename moves one subtree among its siblings: the order is mended
    // there, not made again for the whole outline.
    if (!textOrderValid || !FSourceLines->WellFormed() || line >= FSourceLines->Count()) {
        forgetTextOrder();
        return;
    }
    CollatorOrder order(*FSourceLines);
    ResortRenamedLine(*FSourceLines, line, order, textRanks, textOrder);
}

void TZelmSearchTreeviewPrivate::sortSiblings(OutlineTree& tree)
{
    if (FOnCompare) {
        // The handler runs on this thread, with the nodes as they stand
        // before the sort.
        tree.SortSiblings([this](NodeId a, NodeId b) {
            int compare = 0;
            FOnCompare(q, TTreeNode(q, a), TTreeNode(q, b), 0, compare);
            return compare < 0;
        });
        return;
    }
    const OutlineLines& lines = *FSourceLines;
    if (lines.WellFormed()) {
        // A rebuilt tree's siblings are siblings in the whole outline, and
        // its nodes keep their ancestors: its order is the whole outline's
        // sorted order with the lines it does not keep left out. That order
        // is made once per load or edit (collating each sibling group, in
        // parallel); a keystroke then orders its tree in time linear in its
        // nodes, where collating its siblings would cost several rebuilds.
        if (!textOrderValid) {
            textRanks = RankAmongSiblings(lines, [&lines] { return std::make_unique<CollatorOrder>(lines); });
            textOrder = SortWholeOutline(lines, textRanks);
            textOrderValid = true;
        }
        tree.SortSiblingsLike(textOrder.Order, textOrder.PositionOf);
        return;
    }
    // An outline that jumps a level may give a node another parent than it
    // has in the whole outline: collated directly.
    CollatorOrder order(lines);
    tree.SortSiblings([&](NodeId a, NodeId b) { return order.Less(tree.LineOf(a), tree.LineOf(b)); });
}

} // namespace zelm

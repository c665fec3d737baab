/*
 * Keeps image indexes only for nodes that differ from the defaults, so a missing entry reads as
 * the defaults and setting them back removes it.
 */
#include "NodeImages.h"

namespace zelm {

bool NodeImages::Set(NodeId node, const Indexes& indexes)
{
    if (Of(node) == indexes)
        return false;
    if (indexes == Indexes{})
        indexes_.remove(node); // back to the defaults: nothing to keep
    else
        indexes_.insert(node, indexes);
    return true;
}

void NodeImages::ForgetNodes(NodeId first, NodeId end)
{
    indexes_.removeIf([first, end](const auto& entry) { return entry.key() >= first && entry.key() < end; });
}

void NodeImages::Renumber(const std::function<NodeId(NodeId)>& map)
{
    if (indexes_.isEmpty())
        return;
    // Filled apart from the old hash, since old and new ids may overlap: with 3 moving to 4 and 4
    // to 5, writing in place could overwrite 4 before it is read.
    QHash<NodeId, Indexes> renumbered;
    renumbered.reserve(indexes_.size());
    for (auto it = indexes_.cbegin(); it != indexes_.cend(); ++it)
        if (const NodeId node = map(it.key()); node != NoNode)
            renumbered.insert(node, it.value());
    indexes_ = std::move(renumbered);
}

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/TreeBuilder.h>
#include <Zelm/SearchTreeview/ImageList.h>

#include <QHash>

#include <functional>

namespace zelm {

/// A tree's two image lists and the image indexes of its nodes.
///
/// The indexes are kept only for the nodes whose indexes were set, keyed by
/// node: a tree of millions of nodes with a handful of icons set costs a
/// handful of entries, and one with no image list none at all. A rebuild
/// makes new nodes, as the platform's tree does, so the indexes are dropped
/// with it; an edit moves them with their nodes.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT NodeImages {
public:
    /// A node's indexes: into Images (image, selected) and StateImages
    /// (state); -1 is none. New nodes show image 0 in both states and no
    /// state image, as the platform's nodes do.
    struct Indexes {
        int Image = 0;
        int Selected = 0;
        int State = -1;
        bool operator==(const Indexes&) const = default;
    };

    TImageList Images;
    TImageList StateImages;

    /// A node's indexes (the defaults for one never set).
    Indexes Of(NodeId node) const { return indexes_.value(node); }
    /// Sets a node's indexes; true when they changed.
    bool Set(NodeId node, const Indexes& indexes);
    /// A node's state index, looked up only where a state image list is set.
    int StateOf(NodeId node) const { return StateImages.IsEmpty() ? -1 : Of(node).State; }

    /// How many nodes have indexes set.
    std::size_t Count() const noexcept { return static_cast<std::size_t>(indexes_.size()); }
    /// Drops every node's indexes: the nodes are new.
    void ForgetNodes() { indexes_.clear(); }
    /// Drops the indexes of the nodes [first, end): they are deleted.
    void ForgetNodes(NodeId first, NodeId end);
    /// Moves each node's indexes to the node's new id, map(old id).
    void Renumber(const std::function<NodeId(NodeId)>& map);

private:
    QHash<NodeId, Indexes> indexes_;
};

} // namespace zelm

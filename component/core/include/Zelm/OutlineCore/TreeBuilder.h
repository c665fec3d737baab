#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelm {

/// A node of a tree that the rebuild fills: a light handle, not an object.
using NodeId = std::uint32_t;

/// "No node": the parent of a top-level node, and the parent to pass to
/// AddChild for a new top-level node.
inline constexpr NodeId NoNode = UINT32_MAX;

/// The operations the rebuild needs of a tree. The widget's item model
/// implements them for the screen, OutlineTree for everything without a GUI.
class ZELM_OUTLINECORE_EXPORT TreeBuilder {
public:
    virtual ~TreeBuilder() = default;

    /// Deletes every node.
    virtual void Clear() = 0;
    /// Raises the update count; while above zero the tree is not redrawn.
    virtual void BeginUpdate() = 0;
    /// Lowers the update count; at zero, redrawing resumes.
    virtual void EndUpdate() = 0;
    /// Appends a collapsed node as the last child of parent (or as the last
    /// top-level node for NoNode) and returns it. The tree keeps a view of
    /// text, so the caller keeps the characters alive as long as the node.
    virtual NodeId AddChild(NodeId parent, std::u16string_view text) = 0;
    /// The node's number of ancestors.
    virtual std::size_t Level(NodeId node) const = 0;
    /// The node's parent, or NoNode for a top-level node.
    virtual NodeId Parent(NodeId node) const = 0;
    /// Expands every node.
    virtual void FullExpand() = 0;
    /// Asks for a repaint of the whole tree.
    virtual void Invalidate() = 0;
};

} // namespace zelm

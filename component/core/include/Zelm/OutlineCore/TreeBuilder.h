#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace zelm {

class OutlineLines;

/// A node of a tree that the rebuild fills: a light handle, not an object.
using NodeId = std::uint32_t;

/// "No node": the parent of a top-level node, and the parent to pass to
/// AddChild for a new top-level node.
inline constexpr NodeId NoNode = UINT32_MAX;

/// A heap block of line numbers that a rebuild fills and a tree keeps, then
/// hands back for the next rebuild, so that its pages are touched once.
class ZELM_OUTLINECORE_EXPORT LineBuffer {
public:
    LineBuffer() = default;
    LineBuffer(LineBuffer&& other) noexcept
        : data_(std::move(other.data_)), capacity_(std::exchange(other.capacity_, 0))
    {
    }
    LineBuffer& operator=(LineBuffer&& other) noexcept
    {
        data_ = std::move(other.data_);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    /// The numbers, valid for Capacity() entries.
    std::uint32_t* Data() const noexcept { return data_.get(); }
    std::size_t Capacity() const noexcept { return capacity_; }
    /// Makes room for at least `count` numbers, keeping none of the old ones;
    /// returns whether it took a new block (whose pages are not touched yet).
    bool Reserve(std::size_t count);
    /// Bytes held on the heap.
    std::size_t MemoryUsage() const noexcept { return capacity_ * sizeof(std::uint32_t); }

private:
    std::unique_ptr<std::uint32_t[]> data_;
    std::size_t capacity_ = 0;
};

/// The tree a rebuild made, as the master lines it keeps: node i is line
/// Lines[i] (line i when Lines is null, the whole outline), in pre-order.
/// Every node's level is its line's level except the first node's, which is 0;
/// no node is more than one level deeper than the node before it, so parents
/// and children follow from the levels.
struct KeptLines {
    const OutlineLines* Source = nullptr;
    LineBuffer Buffer;         // holds Lines when they are listed
    bool Listed = false;       // false: node i is line i
    std::size_t Count = 0;

    std::size_t LineOf(std::size_t node) const noexcept { return Listed ? Buffer.Data()[node] : node; }
};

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

    /// Appends the nodes of a rebuilt tree, collapsed, to an empty tree; the
    /// lines' text stays alive as long as the nodes. This one adds them one by
    /// one with AddChild, a node's parent found from the levels, as a tree
    /// must see them that watches each node; a tree that keeps the list
    /// itself takes it whole.
    virtual void AddLines(KeptLines lines);
    /// A buffer to fill for the next AddLines: the one the tree held, when it
    /// held one, so its pages are reused. Called after Clear.
    virtual LineBuffer TakeLineBuffer() { return {}; }
};

} // namespace zelm

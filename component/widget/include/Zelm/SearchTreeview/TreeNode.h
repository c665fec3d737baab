#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/OutlineCore/TreeBuilder.h>

#include <QModelIndex>
#include <QString>

namespace zelm {

class TZelmSearchTreeview;

/// Where TTreeNode::MoveTo puts a node, relative to its destination.
enum TNodeAttachMode {
    naAdd,           ///< the destination's last sibling
    naAddFirst,      ///< the destination's first sibling
    naAddChild,      ///< the destination's last child
    naAddChildFirst, ///< the destination's first child
    naInsert,        ///< right before the destination
};

/// A handle to one node of a TZelmSearchTreeview: the tree and the node's id.
/// It is a value, cheap to copy, and names that node until the tree is next
/// rebuilt (a load or a change of the search text) or its structure is
/// edited (a node added, deleted or moved: the handle an edit returns names
/// its node); a handle from before names whatever node has its id then, or
/// none. A rename keeps every handle.
class ZELM_SEARCHTREEVIEW_EXPORT TTreeNode {
public:
    TTreeNode() = default;
    TTreeNode(TZelmSearchTreeview* tree, NodeId id) : tree_(tree), id_(id) {}

    /// Whether this handle names a node of its tree.
    bool IsValid() const noexcept;
    /// The tree the node belongs to.
    TZelmSearchTreeview* TreeView() const noexcept { return tree_; }
    /// The node's index in the tree's model.
    QModelIndex Index() const;

    /// The item text.
    QString Text() const;
    /// The number of ancestors: 0 for a top-level node.
    int Level() const;
    /// The parent, or an invalid handle for a top-level node.
    TTreeNode Parent() const;
    /// Whether the node has at least one child in the shown tree.
    bool HasChildren() const;
    /// The number of children, and one of them by position (an invalid
    /// handle for a position out of range).
    int Count() const;
    TTreeNode Item(int index) const;
    /// Whether the node's children are shown.
    bool Expanded() const;
    /// Shows the node's children; each keeps its own expanded state.
    void Expand() const;
    /// Hides the node's children; each keeps its own expanded state.
    void Collapse() const;
    /// Makes this the selected node through the view's ordinary selection,
    /// expanding its ancestors first when it is hidden; OnChanging, asked
    /// first, may refuse, and then nothing changes.
    void Select() const;
    /// Whether the node is selected.
    bool Selected() const;

    // Editing (TreeNodeEditing.cpp). Each edit changes the master line list
    // too: the next rebuild shows it and SaveToFile writes it. They throw
    // EEditError (Zelm/OutlineCore/Exceptions.h) while the tree is partial
    // after a level error, and the structure edits also in search mode.

    /// The node's line in the master line list: its position in pre-order in
    /// the whole outline, in search mode too (-1 for an invalid handle).
    int SourceLine() const;
    /// Sets the item text from code (no OnEditing or OnEdited), after the
    /// text rule of MakeItemText; in search mode too, the node's line in the
    /// whole outline.
    void SetText(const QString& S) const;
    /// Opens the tree's in-place editor on the node's label, as F2 does
    /// (OnEditing may refuse); false when nothing opened.
    bool EditText() const;
    /// Deletes the node with its subtree.
    void Delete() const;
    /// Moves the node with its subtree to the place Mode names relative to
    /// Destination (an invalid one: the top level, last for naAdd,
    /// naAddChild and naInsert, first for naAddFirst and naAddChildFirst),
    /// its levels following; returns its handle there. Throws EEditError for
    /// a place inside the node's own subtree.
    TTreeNode MoveTo(const TTreeNode& Destination, TNodeAttachMode Mode) const;

    // Images (TreeNodeImages.cpp): indexes into the tree's Images and
    // StateImages, -1 for none; an index out of range paints nothing. A new
    // node, and every node after a rebuild, has ImageIndex and SelectedIndex
    // 0 and StateIndex -1, as the platform's nodes have. An edit keeps them.
    // An invalid handle gives -1 and sets nothing.

    /// The image of the node when it is not selected.
    int ImageIndex() const;
    void SetImageIndex(int index) const;
    /// The image of the node while it is selected.
    int SelectedIndex() const;
    void SetSelectedIndex(int index) const;
    /// The state image, left of the image.
    int StateIndex() const;
    void SetStateIndex(int index) const;

    bool operator==(const TTreeNode&) const = default;

private:
    TZelmSearchTreeview* tree_ = nullptr;
    NodeId id_ = NoNode;
};

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include "BaseExpansionSync.h"
#include "CustomDrawDelegate.h"
#include "LabelEditor.h"
#include "OutlineItemModel.h"
#include "SearchResults.h"
#include "SearchTreeviewEvents.h"
#include "SearchTreeviewSelection.h"
#include "ShownRows.h"

#include <Zelm/OutlineCore/SiblingOrder.h>

#include <QPointer>

#include <functional>
#include <memory>

namespace zelm {

/// The state and the inner workings of a TZelmSearchTreeview: the master
/// line list, the model, the shown rows and their geometry, the properties'
/// values, the event handlers and the search box's binding.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT TZelmSearchTreeviewPrivate {
public:
    explicit TZelmSearchTreeviewPrivate(TZelmSearchTreeview* view);

    static TZelmSearchTreeviewPrivate* get(TZelmSearchTreeview* view) { return view->d.get(); }
    static const TZelmSearchTreeviewPrivate* get(const TZelmSearchTreeview* view) { return view->d.get(); }

    const OutlineTree& nodes() const { return model->Tree(); }
    /// The index of a node, or invalid.
    QModelIndex indexOf(NodeId node) const { return model->IndexOf(node); }
    /// The index on a shown row, or invalid.
    QModelIndex indexOnRow(std::int64_t row) const;
    /// The shown row of an index, or -1.
    std::int64_t rowOf(const QModelIndex& index) const;
    /// Whether an index belongs to this tree's model.
    bool ours(const QModelIndex& index) const { return index.isValid() && index.model() == model; }

    // Row geometry: every row rowHeight high, in viewport coordinates.
    /// The first row whose top lies at or above y.
    std::int64_t rowAtY(int y) const;
    /// The top of a row.
    int rowTop(std::int64_t row) const;
    /// Rows that fit in the viewport entirely (at least one).
    int rowsPerPage() const;
    /// The width the rows are laid out in: the viewport's, or the widest
    /// label painted since the last rebuild, whichever is more.
    int contentWidth() const;
    void updateRowHeight();
    /// Extends the widest label seen; the scroll bar follows at the next turn
    /// of the event loop (this runs while painting).
    void noteLabelRight(int contentRight) const;
    /// Lays out the scroll bars at the next turn of the event loop.
    void queueGeometryUpdate() const;
    /// A rectangle in content-relative coordinates (x from the row's start
    /// as left to right lays it out, minus the scroll) put on screen: the
    /// same, or mirrored in the viewport for right to left.
    QRect onScreen(const QRect& logical) const;
    /// The logical rectangle of an item's cell, right of its indentation.
    QRect logicalCell(const QModelIndex& index) const;
    /// How far from the row's start an item's cell begins: its indentation.
    int cellOffset(const QModelIndex& index) const;
    /// The logical rectangle of an item's label.
    QRect logicalLabel(const QModelIndex& index) const;
    /// Runs the view's delayed layout and lays out the shown rows now.
    void layOutRowsNow()
    {
        q->executeDelayedItemsLayout();
        rows.Count();
    }
    /// Repaints one row.
    void updateRow(const QModelIndex& index);
    /// Whether the style draws anything for a branch line (Fusion draws
    /// none); found once per style by drawing one into an image.
    bool styleDrawsLines() const;
    /// Draws a row's indentation: branch lines and the expand button.
    void paintBranches(QPainter* painter, const QRect& logicalRow, const QModelIndex& index) const;
    /// Paints a row's alternating background, where asked for.
    void paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option) const;

    // Expansion.
    /// Expands or collapses one node, as the user or the code asked: the
    /// rows follow, QTreeView's record follows, and expanded() or
    /// collapsed() is emitted once for a node that changed. byBase: QTreeView's
    /// own code changed its record and said so already.
    void setNodeExpanded(NodeId node, bool expanded, bool byBase = false);
    /// Sets every node's state to wanted(node, level) in one go, keeps the
    /// current node and the selection, and reports each shown node that changed.
    /// byBase: QTreeView's own code asked for it, which cannot be refused.
    void setExpandedWhere(const std::function<bool(NodeId node, int level)>& wanted, bool byBase = false);
    /// QTreeView's expanded()/collapsed() signals: news only when QTreeView's
    /// own code changed its record.
    void onBaseChanged(const QModelIndex& index, bool expanded);
    /// QTreeView's expandAll()/expandToDepth() laid out rows of its own (they
    /// are not virtual): take over the state they left, then drop the rows.
    bool baseLaidOutItsOwnRows() const;
    void adoptBaseLayout();
    /// The user's own expand or collapse (a button, a key, a double click).
    bool userMayExpand() const;

    /// Makes lines the master line list and shows the whole outline.
    void takeLines(OutlineLines&& lines);
    /// Binds the edit SearchBoxName names, unless an edit is bound already.
    void bindNamedSearchBox();
    /// The search mode after a rebuild, told to NOTIFY's receivers.
    void setSearchMode(bool searchMode);
    /// Warns once that a QTreeView setting is not served, and why.
    void refuse(const char* what, const char* why) const;

    TZelmSearchTreeview* const q;

    bool FSearchMode = false;
    TOnSearchModeChanged FOnSearchModeChanged;
    TTVExpandedEvent FOnLeafNodeChecked;
    QPointer<QLineEdit> FSearchBox;
    std::unique_ptr<OutlineLines> FSourceLines;
    TTVCustomDrawItemEvent FOnCustomDrawItem;

    QString searchBoxName;
    bool searchBoxBound = false; ///< SetSearchBox has bound an edit

    OutlineItemModel* model;
    CustomDrawDelegate* delegate;
    ShownRows rows;
    BaseExpansionSync baseSync;
    TCanvas canvas;

    bool hideSelection = true;
    bool showButtons = true;
    bool rowSelect = false;
    bool toolTips = true;
    bool hotTrack = false;
    bool autoExpand = false;
    bool showLines = true;
    bool rightClickSelect = false;
    /// A key moved the current node, or the focus came by Tab: the focus
    /// frame shows, as the platform shows it once the keyboard is in use.
    bool keyboardInUse = false;
    /// Rows hidden with setRowHidden(), with their subtrees; a reset shows
    /// them again, as QTreeView's does.
    QSet<NodeId> hiddenNodes;

    int rowHeight = 1;
    mutable const QStyle* linesProbedFor = nullptr;
    mutable bool stylesDrawsLines = false;
    mutable int widestLabel = 0; // content x of the widest label's right edge
    mutable bool geometryUpdateQueued = false;
    NodeId hoverNode = NoNode;
    QString searchInput;
    qint64 lastSearchKeyAt = -1;

    SearchResults results{*this};

    // Editing (SearchTreeviewEditing.cpp).
    /// Whether the user may edit labels now: not ReadOnly, no level error.
    bool userMayEdit() const;
    /// Throws EEditError unless the outline can be edited (no level error),
    /// and for a structure edit, unless the whole outline is shown.
    void requireEditable(bool structure) const;
    /// Sets a node's text in the tree and in its master line.
    void setNodeText(NodeId node, const QString& text);
    /// Opens the label editor on a node; false when refused.
    bool startEditing(const QModelIndex& index);
    /// Closes the label editor, setting its text when commit.
    void finishEditing(bool commit);
    /// After a structure edit changed the nodes: the rows and their geometry.
    void nodesChanged();

    bool readOnly = false;
    TTVEditingEvent FOnEditing;
    TTVEditedEvent FOnEdited;
    QPointer<LabelEditor> labelEditor;

    // Images (SearchTreeviewImages.cpp): the state image, then the image,
    // between a row's indentation and its label. With no image list set
    // nothing here is looked up, and rows look as they would without.
    /// How far the label begins right of the item's cell start: the places
    /// of the node's state image and image (0 without image lists).
    int imagesWidth(NodeId node) const;
    /// The logical rectangle right of an item's images, which the label
    /// starts: its cell, less the images.
    QRect logicalLabelCell(const QModelIndex& index) const;
    /// Raises OnGetImageIndex and OnGetSelectedIndex for a row about to be
    /// painted; what the handlers set is painted, without a further repaint.
    void askImageIndexes(const QModelIndex& index);
    /// Paints an item's state image and image inside the logical cell.
    void paintImages(QPainter* painter, const QRect& logicalCell, const QModelIndex& index, bool selected,
                     bool selectionShown) const;
    /// Finds where each list's images go in a row laid out as text (the
    /// option the row height is measured with), as the style places an
    /// item's decoration; returns the row height they need (0 without).
    int layOutImages(const QStyleOptionViewItem& text);
    /// After a node's index changed: the row, and the views for its image.
    void nodeImageChanged(NodeId node, bool image);
    /// After an image list changed: row height, label places, repaint.
    void imageListsChanged();

    TTVExpandedEvent FOnGetImageIndex;
    TTVExpandedEvent FOnGetSelectedIndex;
    /// The handlers are being asked while a row is painted.
    bool askingImages = false;
    /// One list's place in a row: the width it takes before the label, and
    /// where its image lies in it (from the cell's start, left to right).
    struct ImagePlace {
        int Width = 0;
        int X = 0;
    };
    ImagePlace imagePlace;
    ImagePlace statePlace;

    // The node events and ChangeDelay (SearchTreeviewEvents.cpp).
    TreeEvents events{*this};

    // Several selected nodes (SearchTreeviewSelection.cpp).
    /// Where a moving key (an arrow, Page Up/Down, Home, End) takes the
    /// current node, through the view's moveCursor(); false for other keys.
    bool cursorForKey(const QKeyEvent* event, QModelIndex& target);
    MultiSelection selection{*this};

    // Saving (SearchTreeviewStreams.cpp).
    /// Throws EEditError while the tree is partial after a level error: a
    /// save would lose the lines after it.
    void requireWholeOutline() const;

    // Sorting (SearchTreeviewSorting.cpp).
    /// Whether siblings are shown in another order than the file's:
    /// stText or stBoth, or any sort with an OnCompare handler.
    bool sorting() const;
    /// Orders a tree that a rebuild or an edit made, as SortType and
    /// OnCompare say.
    void sortSiblings(OutlineTree& tree);
    /// SortType or OnCompare changed: the shown tree in the new order.
    void sortOrderChanged();
    /// The master lines changed: their order by text is made again when
    /// next needed.
    void forgetTextOrder() { textOrderValid = false; }
    /// A line's text changed: its siblings' text order follows it.
    void textOrderRenamed(std::size_t line);

    TZelmSearchTreeview::TSortType sortType = TZelmSearchTreeview::stNone;
    TTVCompareEvent FOnCompare;
    std::vector<std::uint32_t> textRanks; ///< each line's place among its siblings by text
    SortedOutline textOrder; ///< the whole outline with its siblings in text order
    bool textOrderValid = false;
    bool ranksFollowEdits = false; ///< connected to the model's linesEdited
};

} // namespace zelm

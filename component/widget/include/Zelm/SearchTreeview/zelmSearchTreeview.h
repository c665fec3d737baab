#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/SearchTreeview/CustomDraw.h>
#include <Zelm/SearchTreeview/ImageList.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/SearchTreeview/TreeNode.h>
#include <Zelm/SearchTreeview/TreeNodes.h>

#include <QIODevice>
#include <QLineEdit>
#include <QTreeView>

#include <functional>
#include <memory>

namespace zelm {

class TZelmSearchTreeviewPrivate;

/// Raised after every rebuild caused by a change of the search box's text.
/// Sendet is the control, SearchMode its search mode after the rebuild.
using TOnSearchModeChanged = std::function<void(QObject* Sendet, bool SearchMode)>;

/// Raised for a node: by TZelmSearchTreeview, a left-button press on a leaf's label.
using TTVExpandedEvent = std::function<void(QObject* Sender, const TTreeNode& Node)>;

/// Raised before each item is painted; the handler may change the control's
/// Canvas(), and clears DefaultDraw when it painted the item itself.
using TTVCustomDrawItemEvent = std::function<void(TZelmSearchTreeview* Sender, const TTreeNode& Node,
                                                  TCustomDrawState State, bool& DefaultDraw)>;

/// Raised before the user edits a node's label in place; the handler clears
/// AllowEdit to refuse the edit.
using TTVEditingEvent = std::function<void(QObject* Sender, const TTreeNode& Node, bool& AllowEdit)>;

/// Raised when the user commits an edit of a node's label, before the text
/// is set; the handler may change S, the text to set.
using TTVEditedEvent = std::function<void(QObject* Sender, const TTreeNode& Node, QString& S)>;

/// Raised before the current node becomes Node; the handler clears
/// AllowChange to refuse the change.
using TTVChangingEvent = std::function<void(QObject* Sender, const TTreeNode& Node, bool& AllowChange)>;
/// Raised once the current node became Node (an invalid handle: none).
using TTVChangedEvent = std::function<void(QObject* Sender, const TTreeNode& Node)>;
/// Raised before Node is expanded; the handler clears AllowExpansion to refuse.
using TTVExpandingEvent = std::function<void(QObject* Sender, const TTreeNode& Node, bool& AllowExpansion)>;
/// Raised before Node is collapsed; the handler clears AllowCollapse to refuse.
using TTVCollapsingEvent = std::function<void(QObject* Sender, const TTreeNode& Node, bool& AllowCollapse)>;
/// Asked for the order of two sibling nodes while the tree sorts them: the
/// handler sets Compare below 0 when Node1 goes first, above 0 when Node2
/// does, and leaves it 0 for equal ones, which keep the file's order. Data
/// is always 0 (the nodes carry no data of their own).
using TTVCompareEvent = std::function<void(QObject* Sender, const TTreeNode& Node1, const TTreeNode& Node2, int Data,
                                           int& Compare)>;

/// Runs the handling of one event that Qt delivers to the tree (a change of
/// the search box's text). Without one set, the tree runs it itself and
/// reports an error as a QApplication's default handling would: a critical
/// message box with the application's name, the message and an OK button.
using TEventDispatcher = std::function<void(const std::function<void()>& handling)>;

/// A tree view of an outline file that filters itself as a bound search box
/// changes: while the box holds text, only the leaves containing it (A-Z
/// folded), with their ancestors, fully expanded; with an empty box, the whole
/// outline again.
///
/// A left-button press selects and reports a leaf whose label it hits, and
/// toggles a node whose expand button it hits, and does nothing else: no
/// selection of parents, no drag, no focus change, no click signal.
///
/// Its model() is the shown tree (index(), parent(), rowCount() describe it).
/// The view lays out nothing per row: every row has the same height, so a
/// row's place follows from its number in the list of shown nodes, and only
/// the rows inside the viewport are ever looked at or painted, whatever the
/// number of rows shown. docs/widget.md, "The view", lists where QTreeView's
/// non-virtual functions, called through a QTreeView*, differ.
class ZELM_SEARCHTREEVIEW_EXPORT TZelmSearchTreeview : public QTreeView {
    Q_OBJECT
    // A form cannot hold a pointer to another widget: it names the search
    // box instead (SearchBoxName), and code binds one with SetSearchBox.
    Q_PROPERTY(QLineEdit* SearchBox READ SearchBox WRITE SetSearchBox DESIGNABLE false)
    Q_PROPERTY(QString SearchBoxName READ SearchBoxName WRITE SetSearchBoxName NOTIFY searchBoxNameChanged)
    Q_PROPERTY(bool SearchMode READ SearchMode NOTIFY searchModeChanged DESIGNABLE false)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection NOTIFY hideSelectionChanged)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
    Q_PROPERTY(bool ShowRoot READ ShowRoot WRITE SetShowRoot)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ToolTips READ ToolTips WRITE SetToolTips)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE SetHotTrack)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)
    Q_PROPERTY(bool ShowLines READ ShowLines WRITE SetShowLines)
    Q_PROPERTY(bool RightClickSelect READ RightClickSelect WRITE SetRightClickSelect)
    // Search results.
    Q_PROPERTY(bool HighlightMatches READ HighlightMatches WRITE SetHighlightMatches)
    Q_PROPERTY(QString EmptyText READ EmptyText WRITE SetEmptyText)
    Q_PROPERTY(bool KeepCurrentOnClear READ KeepCurrentOnClear WRITE SetKeepCurrentOnClear)
    Q_PROPERTY(TCaseMode CaseMode READ CaseMode WRITE SetCaseMode)
    // Editing.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    // Events.
    Q_PROPERTY(int ChangeDelay READ ChangeDelay WRITE SetChangeDelay)
    // Several selected nodes.
    Q_PROPERTY(TMultiSelectStyle MultiSelectStyle READ MultiSelectStyle WRITE SetMultiSelectStyle)
    // Sorting.
    Q_PROPERTY(TSortType SortType READ SortType WRITE SetSortType)

public:
    /// An empty tree with an empty master line list, owned by owner.
    explicit TZelmSearchTreeview(QWidget* owner = nullptr);
    /// Frees the master line list and releases the search box's binding.
    ~TZelmSearchTreeview() override;

    /// Reads an outline file into the master line list and shows the whole
    /// outline, leaving search mode. Raises no event and leaves the search box
    /// alone. Throws EFOpenError (nothing changed) or EFReadError when the
    /// file cannot be read, ETreeViewError when its levels are malformed.
    /// Invokable, for a form built at run time by QUiLoader, whose tree comes
    /// from the Designer plugin's copy of this library.
    Q_INVOKABLE void LoadFromFile(const QString& fileName);
    /// LoadFromFile for a UTF-8 text file (no zero byte, no UTF-16 mark,
    /// valid UTF-8): the same checks and errors, its text converted into the
    /// outline; EFReadError for bytes that are no UTF-8.
    void LoadFromUtf8File(const QString& fileName);

    /// Writes the shown tree, every node, as an outline file; does nothing at
    /// all in search mode. Throws EFCreateError or EFWriteError on failure,
    /// leaving any existing file as it was, and EEditError, writing nothing,
    /// while the tree is partial after a level error.
    Q_INVOKABLE void SaveToFile(const QString& fileName);

    /// The stream forms of LoadFromFile and SaveToFile, for text that is not
    /// in a file of its own (a resource, converted text, a network reply):
    /// the same outline format, result and errors. LoadFromStream reads the
    /// open device to its end (a sequential one until it says no more will
    /// come) before anything changes; SaveToStream writes every byte and
    /// waits until the device has passed them on. A device that is not open
    /// for it, or fails, gives EFReadError or EFWriteError with its error
    /// string, and a failed load changes nothing.
    void LoadFromStream(QIODevice* stream);
    void SaveToStream(QIODevice* stream);

    /// Rebuilds the shown tree from the master line list under filter.
    void BuildTree(const QString& filter);

    /// True while the shown tree is filtered.
    bool SearchMode() const noexcept;

    /// The bound search box, or null.
    QLineEdit* SearchBox() const;
    /// Binds a search box: from its next change on, every change of its text
    /// rebuilds this tree. Null is ignored. Runs no rebuild now.
    void SetSearchBox(QLineEdit* value);

    /// The object name of the QLineEdit, among the children of this tree's
    /// window, that becomes the search box when the tree is first polished or
    /// shown, as SetSearchBox would bind it; for forms, which cannot hold a
    /// pointer. Ignored once SetSearchBox has bound an edit. Empty: none.
    QString SearchBoxName() const;
    /// Sets the name; on a tree already polished, binds the edit now.
    void SetSearchBoxName(const QString& name);

    /// The change handler the binding calls: rebuilds with the box's text,
    /// then raises OnSearchModeChanged. A failed rebuild raises no event.
    void SearchBoxChange(QObject* sender);

    /// How the binding runs SearchBoxChange, for every tree of the program.
    /// Qt's own libraries may be built without exception support, so no
    /// exception may unwind through the edit's signal: without a dispatcher
    /// the tree reports the error in a critical message box itself; a program
    /// with error reporting of its own sets a dispatcher that does it instead.
    static void SetEventDispatcher(TEventDispatcher dispatcher);
    /// Runs handling through the dispatcher set.
    static void Dispatch(const std::function<void()>& handling);

    /// The left-button press at (X, Y) in viewport coordinates.
    void WMLButtonDown(int X, int Y);

    /// The handlers of the control's events; assigning replaces, empty skips.
    const TOnSearchModeChanged& OnSearchModeChanged() const;
    void SetOnSearchModeChanged(TOnSearchModeChanged handler);
    const TTVExpandedEvent& OnLeafNodeChecked() const;
    void SetOnLeafNodeChecked(TTVExpandedEvent handler);
    const TTVCustomDrawItemEvent& OnCustomDrawItem() const;
    void SetOnCustomDrawItem(TTVCustomDrawItemEvent handler);
    const TTVEditingEvent& OnEditing() const;
    void SetOnEditing(TTVEditingEvent handler);
    const TTVEditedEvent& OnEdited() const;
    void SetOnEdited(TTVEditedEvent handler);

    /// What the item being painted is painted with; for custom-draw handlers.
    TCanvas* Canvas();

    /// The master line list.
    const OutlineLines& SourceLines() const;
    /// The nodes of the shown tree.
    TTreeNodes Items() const;

    /// The node of a model index, or an invalid handle.
    TTreeNode NodeAt(const QModelIndex& index) const;
    /// The selected node, or an invalid handle.
    TTreeNode Selected() const;
    /// The top-level nodes: how many, and one by position (an invalid
    /// handle for a position out of range).
    int TopLevelCount() const;
    TTreeNode TopLevelNode(int index) const;

    /// Expands every node.
    void FullExpand();

    /// Where a point lies relative to the item there.
    struct HitTestInfo {
        QModelIndex Index;     ///< the item on the point's row, if any
        bool OnLabel = false;  ///< on the item's text
        bool OnButton = false; ///< on the item's expand button
    };
    /// Hit test at a point in viewport coordinates.
    HitTestInfo HitTest(const QPoint& point) const;
    /// The rectangle of an item's text label, in viewport coordinates, in the
    /// font it was last painted in.
    QRect LabelRect(const QModelIndex& index) const;
    /// The rectangle of an item's expand button, empty when it has none.
    QRect ButtonRect(const QModelIndex& index) const;
    /// How far from the row's start (its left end, or its right end right to
    /// left) an item's label begins: its indentation, then its images.
    int LabelOffset(const QModelIndex& index) const;
    /// The part of an item's text that is measured and painted: all of it up
    /// to MaxPaintedLabelUnits code units, the start of a longer one.
    QString PaintedText(const QModelIndex& index) const;
    /// The longest label start that is measured and painted, in code units.
    static constexpr int MaxPaintedLabelUnits = 4096;
    /// The height of every row, in pixels.
    int RowHeight() const noexcept;

    /// True: the selection is hidden while the control lacks focus.
    bool HideSelection() const noexcept;
    void SetHideSelection(bool hide);
    /// Indentation per level, in pixels.
    int Indent() const;
    void SetIndent(int pixels);
    /// Expand buttons shown and active.
    bool ShowButtons() const noexcept;
    void SetShowButtons(bool show);
    /// Top-level nodes get buttons and indentation: QTreeView's
    /// rootIsDecorated, either name sets it.
    bool ShowRoot() const;
    void SetShowRoot(bool show);
    /// The selection is painted across the whole row, not just the label.
    bool RowSelect() const noexcept;
    void SetRowSelect(bool rowSelect);
    /// A label cut off at either edge shows in full as a tool tip.
    bool ToolTips() const noexcept;
    void SetToolTips(bool show);
    /// The item under the mouse is drawn underlined in the link colour.
    bool HotTrack() const noexcept;
    void SetHotTrack(bool hotTrack);
    /// Several nodes can be selected with the keyboard and modifiers.
    bool MultiSelect() const;
    void SetMultiSelect(bool multi);
    /// A node that becomes the current node is expanded.
    bool AutoExpand() const noexcept;
    void SetAutoExpand(bool autoExpand);
    /// The style's branch lines are drawn in each row's indentation.
    bool ShowLines() const noexcept;
    void SetShowLines(bool show);
    /// A right-button press on a node selects it; when false, buttons other
    /// than the left one change neither the selection nor the current node.
    bool RightClickSelect() const noexcept;
    void SetRightClickSelect(bool select);

    // -----------------------------------------------------------------------
    // Search results: what a search found, shown in the labels and counted,
    // the way from one match to the next, and back to the whole outline.

    /// How the filter is compared with item texts.
    enum TCaseMode {
        AsciiFold,   ///< A-Z folded to a-z, every other code unit exact
        UnicodeFold, ///< every code unit folded by Unicode's simple case folding
        MatchCase,   ///< every code unit exact
    };
    Q_ENUM(TCaseMode)

    /// Every occurrence of the filter in a painted label is painted in the
    /// palette's highlight colours, over what a custom-draw handler chose.
    bool HighlightMatches() const noexcept;
    void SetHighlightMatches(bool highlight);
    /// Painted in the middle of a filtered tree that shows nothing; empty
    /// paints nothing.
    QString EmptyText() const;
    void SetEmptyText(const QString& text);
    /// When the filter becomes empty, the node that was current in the
    /// filtered tree becomes current and selected in the whole outline, with
    /// only its ancestors expanded, and is scrolled into view. While the
    /// filter changes, it stays current in each filtered tree that holds it
    /// (so deleting the filter letter by letter keeps it too).
    bool KeepCurrentOnClear() const noexcept;
    void SetKeepCurrentOnClear(bool keep);
    /// How the filter is compared; what is highlighted follows it.
    TCaseMode CaseMode() const noexcept;
    void SetCaseMode(TCaseMode mode);

    /// The matched leaves the last rebuild left (0 without a filter).
    int MatchCount() const noexcept;
    /// The nodes of the shown tree, shown rows or not.
    int ShownCount() const noexcept;

    /// Makes the next matched leaf in pre-order after the current node (the
    /// first without one, wrapping after the last) current and selected, and
    /// scrolls to it; raises no OnLeafNodeChecked. False when there is none,
    /// or when OnChanging refuses it (then nothing changes).
    /// F3 in the tree and Enter in the bound search box call it.
    bool SelectNextMatch();
    /// The same, backwards: Shift+F3 and Shift+Enter.
    bool SelectPreviousMatch();

    // Label editing (SearchTreeviewEditing.cpp).
    /// False (the default): F2 (EditKeyPressed) on the current node opens an
    /// in-place line editor over its label; Enter or moving the focus away
    /// commits, Escape cancels. True: nothing edits. While the tree is
    /// partial after a level error it acts as true.
    bool ReadOnly() const noexcept;
    void SetReadOnly(bool readOnly);
    /// Whether the in-place editor is open.
    bool IsEditing() const;

    // Images (SearchTreeviewImages.cpp). Each row shows, between its
    // indentation and its label, the node's state image (StateIndex into
    // StateImages) and then its image (ImageIndex into Images, SelectedIndex
    // for a selected node), as QTreeView paints Qt::DecorationRole: mirrored
    // right to left, vertically centred, every row as high as the highest
    // list's images need. The label, which a press must hit, stays the text.
    // With neither list set (the default) nothing changes.
    /// The images; an empty list is none. Every row keeps the place of its
    /// image, so that labels line up.
    const TImageList& Images() const;
    void SetImages(const TImageList& images);
    /// The state images; an empty list is none. Only a node whose StateIndex
    /// is not -1 gets the place of a state image.
    const TImageList& StateImages() const;
    void SetStateImages(const TImageList& images);
    /// Raised for each row as it is painted, to let the handler set the
    /// node's ImageIndex (and its other indexes); then OnGetSelectedIndex,
    /// for its SelectedIndex. What they set is what is painted.
    const TTVExpandedEvent& OnGetImageIndex() const;
    void SetOnGetImageIndex(TTVExpandedEvent handler);
    const TTVExpandedEvent& OnGetSelectedIndex() const;
    void SetOnGetSelectedIndex(TTVExpandedEvent handler);
    // The node events (SearchTreeviewEvents.cpp). The vetoing ones are asked
    // before a change made through the widget (a press, a key, a double
    // click, TTreeNode, the widget's own functions); the notifying ones are
    // told after it, once per change. A rebuild raises none of them.
    /// Before the current node changes; refusing leaves everything as it was.
    const TTVChangingEvent& OnChanging() const;
    void SetOnChanging(TTVChangingEvent handler);
    /// After the current node changed, ChangeDelay ms later.
    const TTVChangedEvent& OnChange() const;
    void SetOnChange(TTVChangedEvent handler);
    /// Before a node with children is expanded or collapsed.
    const TTVExpandingEvent& OnExpanding() const;
    void SetOnExpanding(TTVExpandingEvent handler);
    const TTVCollapsingEvent& OnCollapsing() const;
    void SetOnCollapsing(TTVCollapsingEvent handler);
    /// After a node with children was expanded or collapsed.
    const TTVExpandedEvent& OnExpanded() const;
    void SetOnExpanded(TTVExpandedEvent handler);
    const TTVExpandedEvent& OnCollapsed() const;
    void SetOnCollapsed(TTVExpandedEvent handler);
    /// After TTreeNodes added a node; before TTreeNode::Delete deletes each
    /// node of a subtree, children before their parent.
    const TTVExpandedEvent& OnAddition() const;
    void SetOnAddition(TTVExpandedEvent handler);
    const TTVExpandedEvent& OnDeletion() const;
    void SetOnDeletion(TTVExpandedEvent handler);
    /// Milliseconds between a change of the current node and OnChange; a
    /// change within them starts them again, so OnChange reports the last
    /// one only. 0 (the default): at once.
    int ChangeDelay() const;
    void SetChangeDelay(int milliseconds);

    // -----------------------------------------------------------------------
    // Several selected nodes (SearchTreeviewSelection.cpp): how the keys and
    // the code select with MultiSelect true, and the selection node by node.

    /// The ways a selection of several nodes is made, with MultiSelect true.
    enum TMultiSelectStyles {
        msControlSelect = 0x1, ///< Ctrl toggles one node into or out of the selection
        msShiftSelect = 0x2,   ///< Shift selects the nodes from the anchor to the node, and no others
        msVisibleOnly = 0x4,   ///< a Shift range leaves out the nodes inside collapsed subtrees
        msSiblingOnly = 0x8,   ///< only siblings of the first selected node join the selection
    };
    Q_DECLARE_FLAGS(TMultiSelectStyle, TMultiSelectStyles)
    Q_FLAG(TMultiSelectStyle)
    /// How Ctrl and Shift select, by keys and by Select(); msControlSelect
    /// alone by default. Without MultiSelect one node is selected at a time.
    TMultiSelectStyle MultiSelectStyle() const noexcept;
    void SetMultiSelectStyle(TMultiSelectStyle style);

    /// Selects Node as the modifiers in ShiftState say under
    /// MultiSelectStyle, making it current: Shift selects the range from the
    /// anchor to it (msShiftSelect), Ctrl toggles it (msControlSelect);
    /// otherwise, and without MultiSelect, it is selected alone, its
    /// ancestors expanded, and becomes the anchor. Raises no
    /// OnLeafNodeChecked (the left press ignores the modifiers).
    void Select(const TTreeNode& Node, Qt::KeyboardModifiers ShiftState = Qt::NoModifier);
    /// Toggles Node's selection, leaving the current node where it is; with
    /// Validate, a node MultiSelectStyle keeps out (msSiblingOnly) is not
    /// added. Throws ETreeViewError when MultiSelect is false.
    void Subselect(const TTreeNode& Node, bool Validate = false);
    /// The number of selected nodes, hidden ones included.
    int SelectionCount() const;
    /// A selected node: 0 is the primary one (the anchor while it is
    /// selected, else the current node when selected), the others follow in
    /// tree order; an invalid handle for a position out of range.
    TTreeNode Selections(int Index) const;
    /// Deselects every node, or every node but Selections(0) when
    /// KeepPrimary; the current node stays.
    void ClearSelection(bool KeepPrimary = false);

    // -----------------------------------------------------------------------
    // Sorting (SearchTreeviewSorting.cpp): the order siblings are shown in.
    // The master line list keeps the file's order; SaveToFile writes the
    // order shown.

    /// How siblings are ordered.
    enum TSortType {
        stNone, ///< the file's order
        stData, ///< by OnCompare; without a handler the file's order (nodes carry no data)
        stText, ///< by text, as QCollator orders it for the default locale, case-insensitive; by OnCompare when assigned
        stBoth, ///< as stText
    };
    Q_ENUM(TSortType)

    /// stNone (the default) shows the file's order. A change orders the
    /// shown tree at once, keeping the current node, the selection and the
    /// expanded nodes; every rebuild orders its tree again.
    TSortType SortType() const noexcept;
    void SetSortType(TSortType sortType);
    /// Decides the order under every SortType but stNone; assigning one
    /// orders the shown tree again.
    const TTVCompareEvent& OnCompare() const;
    void SetOnCompare(TTVCompareEvent handler);

    /// The shown rows directly above and below an item's, or invalid. They
    /// hide QTreeView's, which search a per-row layout this view keeps none of.
    QModelIndex indexAbove(const QModelIndex& index) const;
    QModelIndex indexBelow(const QModelIndex& index) const;

    /// The node's own expanded state. They hide QTreeView's, which read and
    /// write QTreeView's record of expanded indexes; that record holds what
    /// docs/widget.md says, and these are right for every node.
    bool isExpanded(const QModelIndex& index) const;
    void setExpanded(const QModelIndex& index, bool expand);
    /// Hides a row with its subtree, or shows it again, until the next
    /// rebuild; they hide QTreeView's, which the rows here do not follow.
    bool isRowHidden(int row, const QModelIndex& parent) const;
    void setRowHidden(int row, const QModelIndex& parent, bool hide);

    // QAbstractItemView, from the shown rows
    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void keyboardSearch(const QString& search) override;
    void doItemsLayout() override;
    void reset() override;
    void selectAll() override;
    int sizeHintForColumn(int column) const override;
    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(const QModelIndex& index) override;

public Q_SLOTS:
    /// The tree API on the nodes' own expanded state. They hide QTreeView's
    /// slots of the same names; each emits expanded() or collapsed() for
    /// every shown node whose state it changes.
    void expand(const QModelIndex& index);
    void collapse(const QModelIndex& index);
    void expandAll();
    void collapseAll();
    void expandToDepth(int depth);
    void expandRecursively(const QModelIndex& index, int depth = -1);

Q_SIGNALS:
    /// SearchMode changed, by a rebuild (a load included).
    void searchModeChanged(bool searchMode);
    void searchBoxNameChanged(const QString& name);
    void hideSelectionChanged(bool hide);
    /// After every rebuild (a load, a failed rebuild included): MatchCount()
    /// and ShownCount().
    void searchResultChanged(int matchCount, int shownCount);
    /// SelectNextMatch or SelectPreviousMatch made this leaf current.
    void matchSelected(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    /// Opens the label editor for EditKeyPressed (F2) and for code's edit();
    /// no other trigger edits (a press never does).
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class TZelmSearchTreeviewPrivate;
    std::unique_ptr<TZelmSearchTreeviewPrivate> const d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TZelmSearchTreeview::TMultiSelectStyle)

} // namespace zelm

#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <Zelm/SearchTreeview/CustomDraw.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/SearchTreeview/TreeNode.h>

#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace zelm {

class OutlineItemModel;
class CustomDrawDelegate;

/// Raised after every rebuild caused by a change of the search box's text.
/// Sendet is the control, SearchMode its search mode after the rebuild.
using TOnSearchModeChanged = std::function<void(QObject* Sendet, bool SearchMode)>;

/// Raised for a node: by TZelmSearchTreeview, a left-button press on a leaf's label.
using TTVExpandedEvent = std::function<void(QObject* Sender, const TTreeNode& Node)>;

/// Raised before each item is painted; the handler may change the control's
/// Canvas(), and clears DefaultDraw when it painted the item itself.
using TTVCustomDrawItemEvent = std::function<void(TZelmSearchTreeview* Sender, const TTreeNode& Node,
                                                  TCustomDrawState State, bool& DefaultDraw)>;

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
/// Its model lists the shown nodes as flat rows and keeps the expanded state
/// itself (see OutlineItemModel); the tree draws each row's indentation and
/// button. Expand nodes through TTreeNode or FullExpand(): QTreeView's own
/// expand(), collapse() and expandAll() see only flat rows.
class ZELM_SEARCHTREEVIEW_EXPORT TZelmSearchTreeview : public QTreeView {
    Q_OBJECT
    // A form cannot hold a pointer to another widget: it names the search
    // box instead (SearchBoxName), and code binds one with SetSearchBox.
    Q_PROPERTY(QLineEdit* SearchBox READ SearchBox WRITE SetSearchBox DESIGNABLE false)
    Q_PROPERTY(QString SearchBoxName READ SearchBoxName WRITE SetSearchBoxName)
    Q_PROPERTY(bool SearchMode READ SearchMode DESIGNABLE false)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
    Q_PROPERTY(bool ShowRoot READ ShowRoot WRITE SetShowRoot)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ToolTips READ ToolTips WRITE SetToolTips)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE SetHotTrack)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)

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

    /// Writes the shown tree, every node, as an outline file; does nothing at
    /// all in search mode. Throws EFCreateError or EFWriteError on failure,
    /// leaving any existing file as it was.
    Q_INVOKABLE void SaveToFile(const QString& fileName);

    /// Rebuilds the shown tree from the master line list under filter.
    void BuildTree(const QString& filter);

    /// True while the shown tree is filtered.
    bool SearchMode() const noexcept { return FSearchMode; }

    /// The bound search box, or null.
    QLineEdit* SearchBox() const { return FSearchBox; }
    /// Binds a search box: from its next change on, every change of its text
    /// rebuilds this tree. Null is ignored. Runs no rebuild now.
    void SetSearchBox(QLineEdit* value);

    /// The object name of the QLineEdit, among the children of this tree's
    /// window, that becomes the search box when the tree is first polished or
    /// shown, as SetSearchBox would bind it; for forms, which cannot hold a
    /// pointer. Ignored once SetSearchBox has bound an edit. Empty: none.
    QString SearchBoxName() const { return searchBoxName_; }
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
    TOnSearchModeChanged OnSearchModeChanged() const { return FOnSearchModeChanged; }
    void SetOnSearchModeChanged(TOnSearchModeChanged handler) { FOnSearchModeChanged = std::move(handler); }
    TTVExpandedEvent OnLeafNodeChecked() const { return FOnLeafNodeChecked; }
    void SetOnLeafNodeChecked(TTVExpandedEvent handler) { FOnLeafNodeChecked = std::move(handler); }
    const TTVCustomDrawItemEvent& OnCustomDrawItem() const { return onCustomDrawItem_; }
    void SetOnCustomDrawItem(TTVCustomDrawItemEvent handler) { onCustomDrawItem_ = std::move(handler); }

    /// What the item being painted is painted with; for custom-draw handlers.
    TCanvas* Canvas() { return &canvas_; }

    /// The master line list.
    const zelm::OutlineLines& SourceLines() const { return *FSourceLines; }
    /// The shown tree's model.
    OutlineItemModel* Items() const { return model_; }

    /// The node on a row of the model.
    TTreeNode NodeAt(const QModelIndex& index) const;
    /// The selected node, or an invalid handle.
    TTreeNode Selected() const;
    /// The top-level nodes.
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
    /// The same for an item whose row is known to lie at row (a painter
    /// knows it; finding it again costs a search through the shown rows).
    QRect ButtonRect(const QModelIndex& index, const QRect& row) const;
    /// How far right of the row's start an item's label begins.
    int LabelOffset(const QModelIndex& index) const;

    /// True: the selection is hidden while the control lacks focus.
    bool HideSelection() const noexcept { return hideSelection_; }
    void SetHideSelection(bool hide);
    /// Indentation per level, in pixels.
    int Indent() const { return indentation(); }
    void SetIndent(int pixels) { setIndentation(pixels); }
    /// Expand buttons shown and active.
    bool ShowButtons() const noexcept { return showButtons_; }
    void SetShowButtons(bool show);
    /// Top-level nodes get buttons and indentation.
    bool ShowRoot() const noexcept { return showRoot_; }
    void SetShowRoot(bool show);
    /// The selection is painted across the whole row, not just the label.
    bool RowSelect() const noexcept { return rowSelect_; }
    void SetRowSelect(bool rowSelect);
    /// A label cut off at the right edge shows in full as a tool tip.
    bool ToolTips() const noexcept { return toolTips_; }
    void SetToolTips(bool show) { toolTips_ = show; }
    /// The item under the mouse is drawn underlined in the link colour.
    bool HotTrack() const noexcept { return hotTrack_; }
    void SetHotTrack(bool hotTrack);
    /// Several nodes can be selected with the keyboard and modifiers.
    bool MultiSelect() const;
    void SetMultiSelect(bool multi);
    /// A node that becomes the current node is expanded.
    bool AutoExpand() const noexcept { return autoExpand_; }
    void SetAutoExpand(bool autoExpand) { autoExpand_ = autoExpand; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    /// Binds the edit SearchBoxName names, unless an edit is bound already.
    void BindNamedSearchBox();

    bool FSearchMode = false;
    TOnSearchModeChanged FOnSearchModeChanged;
    TTVExpandedEvent FOnLeafNodeChecked;
    QPointer<QLineEdit> FSearchBox;
    QString searchBoxName_;
    bool searchBoxBound_ = false; ///< SetSearchBox has bound an edit
    std::unique_ptr<zelm::OutlineLines> FSourceLines;

    OutlineItemModel* model_;
    CustomDrawDelegate* delegate_;
    TTVCustomDrawItemEvent onCustomDrawItem_;
    TCanvas canvas_;
    bool hideSelection_ = true;
    bool showButtons_ = true;
    bool showRoot_ = true;
    bool rowSelect_ = false;
    bool toolTips_ = true;
    bool hotTrack_ = false;
    bool autoExpand_ = false;
    bool leftPressTaken_ = false;
};

} // namespace zelm

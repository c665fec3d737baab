#pragma once

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <QMainWindow>
#include <QPoint>
#include <QString>

class EditCommands;
class QFileDialog;
class QMimeData;
class QLabel;
class TAnchorLayout;
class TFileChangeWatch;
class QLineEdit;
class QPushButton;
class TRadioGroup;
class TStatusBar;

/// The path of a sample outline file for an executable: the folder "data" in
/// the parent folder of the executable's folder, and in it TVToolPalette.txt
/// for item 0 of the sample choice, TVMultiLevels.txt for any other item.
/// An executable in the root folder, which has no parent, gives the literal
/// "/data/<name>" (with the host's separator).
QString SamplePath(const QString& executablePath, int itemIndex);

/// The file-name part of a path: everything after its last separator.
QString ExtractFileName(const QString& path);

/// The main window: the searchable tree with its search box, buttons to load
/// and save outline files, a choice between the two sample files and a
/// status bar naming the current file and the last leaf chosen.
///
/// Beyond the designed window: its controls follow its edges when it is
/// resized; a file dropped on it, and one chosen from the recent files (the
/// context menu of "Load from file"), loads as "Load from file" loads it;
/// the window offers to load the file it shows again when that changes on
/// disk; it asks before it loads a file of UTF-8 text as such, and before it
/// saves over that file. Every load goes through LoadOutline.
///
/// Its controls come from the form description QuorvelMain.ui. Construction
/// binds the handlers to the controls' events and the tree to the search box,
/// and then runs FormCreate, which loads the first sample, before the window
/// is first shown. The handlers catch nothing: an error reaches the user
/// through the application's error box.
class TFormSearchTreeview : public QMainWindow {
    Q_OBJECT

public:
    /// The window with its controls, bound and with the first sample loaded;
    /// an error of that load has been reported when this returns.
    explicit TFormSearchTreeview(QWidget* parent = nullptr);
    /// Unbinds the tree's events, then destroys the controls with the window.
    ~TFormSearchTreeview() override;

    zelm::TZelmSearchTreeview* TV;       ///< the searchable tree
    QLineEdit* SearchBox;          ///< the search text entry
    QPushButton* btnLoad;          ///< "Load from file"
    QFileDialog* FileOpenDialog;   ///< chooses the file to load
    QPushButton* btnSave;          ///< "Save to file"
    TRadioGroup* RadioGroupSelect; ///< chooses between the two samples
    QLabel* LabelSearchBox;        ///< the caption above the search entry
    TStatusBar* StatusBar;         ///< panel 0: the current file; panel 1: the last leaf chosen
    QFileDialog* FileSaveDialog;   ///< chooses the file to save to
    EditCommands* Edits;           ///< the editing commands, their keys and the undo history

    /// Asks "Save changes?" before unsaved edits would be dropped (a load,
    /// a switch of the samples, closing); false when the user cancelled.
    /// Every path that replaces the outline calls it first.
    bool AskSaveChanges();
    /// The full path of the current outline file.
    const QString& CurrentFile() const noexcept { return FFileName; }

    /// "Load from file": loads the file chosen in FileOpenDialog.
    void btnLoadClick(QObject* Sender);
    /// "Save to file": outside search mode, saves the tree to the file chosen
    /// in FileSaveDialog, which offers the current file first.
    void btnSaveClick(QObject* Sender);
    /// The tree's search mode changed: saving is possible only outside it.
    void TVSearchModeChanged(QObject* Sendet, bool SearchMode);
    /// Loads the sample file of the radio group's selected item.
    void RadioGroupSelectClick(QObject* Sender);
    /// Runs once, when construction is complete: loads the first sample.
    void FormCreate(QObject* Sender);
    /// Loads an outline file as "Load from file" does once its dialog has
    /// chosen it: the current file becomes FileName (made absolute), then
    /// the tree loads it, then panel 0 names it. For a file named on the
    /// command line.
    void OpenFile(const QString& FileName);
    /// Every load of the window, whatever asked for it: the current file
    /// becomes FileName (made absolute), then the tree loads it (as UTF-8
    /// text when the file looks like it and the user agrees), then panel 0
    /// names it, the window watches it for changes and, with Remember, it
    /// heads the recent files. The wait cursor shows while the file loads.
    /// Callers ask AskSaveChanges() first.
    void LoadOutline(const QString& FileName, bool Remember = true);
    /// Writes the tree to target, as "Save to file" does once its dialog has
    /// chosen it: asks first over a file that was read as UTF-8 text, shows
    /// the wait cursor, and keeps the window's own save from being reported
    /// as a change on disk. False when the user declined.
    bool SaveOutlineTo(const QString& target);
    /// A file of the recent files was chosen: loads it as OpenFile does.
    void RecentFileClick(const QString& FileName);
    /// The file the window shows changed on disk: asks whether to load it
    /// again; no keeps what the tree shows.
    void FileChangedOnDisk(const QString& FileName);
    /// The window's size and place of the last run, when there was one.
    void RestoreWindowGeometry();

    /// A leaf was clicked: its label goes to the status bar.
    void TVLeafNodeChecked(QObject* Sender, const zelm::TTreeNode& Node);
    /// The tree paints an item: a selected leaf in bold red on yellow, every
    /// other item, a selected parent too, in the window's colours.
    void TVCustomDrawItem(zelm::TZelmSearchTreeview* Sender, const zelm::TTreeNode& Node, zelm::TCustomDrawState State,
                          bool& DefaultDraw);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// The one local file a drag carries, or empty.
    static QString DraggedFile(const QMimeData* data);
    /// A yes-or-no question in the program's title; true for yes.
    bool Ask(const QString& question, bool yesFirst);
    void ShowRecentFiles(const QPoint& at);

    QString FFileName; ///< the full path of the current outline file
    QString convertedFile_; ///< the file the tree shows, when it was read as UTF-8 text
    TAnchorLayout* layout_;
    TFileChangeWatch* fileWatch_;
    bool noticeOpen_ = false; ///< the question about a change on disk is showing
    int FSampleIndex = 0; ///< the sample the radio group last loaded
};

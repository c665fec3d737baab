#include "QuorvelMain.h"

#include "AnchorLayout.h"
#include "Application.h"
#include "BusyCursor.h"
#include "EditCommands.h"
#include "FileChangeWatch.h"
#include "FileDialog.h"
#include "KeyboardShortcuts.h"
#include "RadioGroup.h"
#include "RecentFiles.h"
#include "SearchResultsDisplay.h"
#include "StatusBar.h"
#include "Utf8File.h"
#include "ui_QuorvelMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSettings>
#include <QUrl>

using namespace zelm;

namespace {

#ifdef Q_OS_WIN
constexpr char16_t folderSeparator = u'\\';
bool endsFolder(QChar c) { return c == u'\\' || c == u':'; }
#else
constexpr char16_t folderSeparator = u'/';
bool endsFolder(QChar c) { return c == u'/'; }
#endif

/// The client area as designed, less the status bar: where the controls
/// stand at the designed size.
constexpr QSize designedControlArea(247, 466 - 19);
/// The smallest window in which no control covers another.
constexpr QSize smallestWindow(240, 300);

const QString geometryKey = QStringLiteral("windowGeometry");

} // namespace

QString SamplePath(const QString& executablePath, int itemIndex)
{
    const QString path = QDir::toNativeSeparators(executablePath);
    qsizetype folderEnd = path.size();
    while (folderEnd > 0 && !endsFolder(path[folderEnd - 1]))
        --folderEnd;
    QString folder = path.left(folderEnd);
    folder.chop(1);
    // Only a separator ends the parent: "C:" alone is a root, not a parent.
    const qsizetype parentEnd = folder.lastIndexOf(folderSeparator);
    const QString parent = parentEnd < 0 ? QString() : folder.left(parentEnd);
    const QString name = itemIndex == 0 ? QStringLiteral("TVToolPalette.txt") : QStringLiteral("TVMultiLevels.txt");
    return parent + QChar(folderSeparator) + QStringLiteral("data") + QChar(folderSeparator) + name;
}

QString ExtractFileName(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    qsizetype nameStart = native.size();
    while (nameStart > 0 && !endsFolder(native[nameStart - 1]))
        --nameStart;
    return native.mid(nameStart);
}

TFormSearchTreeview::TFormSearchTreeview(QWidget* parent) : QMainWindow(parent)
{
    // The icon lives in this library's resources, which a static library
    // must register itself.
    Q_INIT_RESOURCE(quorvel);

    // Tahoma, 11 pixels high; the form description's format knows only point
    // sizes. Where Tahoma is missing the font system substitutes its nearest.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // The face colour of dialogs and buttons, rather than the plain window's.
    setBackgroundRole(QPalette::Button);

    Ui::TFormSearchTreeview form;
    form.setupUi(this);
    TV = form.TV;
    SearchBox = form.SearchBox;
    btnLoad = form.btnLoad;
    btnSave = form.btnSave;
    RadioGroupSelect = form.RadioGroupSelect;
    LabelSearchBox = form.LabelSearchBox;
    StatusBar = form.StatusBar;

    LabelSearchBox->adjustSize(); // sized to its text, in whatever font it got
    StatusBar->SetPanels({100, 300});

    // At the designed size every control stands where the form puts it;
    // resized, the search box and the tree follow the window's right edge,
    // the tree its bottom too, and the buttons and the radio group keep
    // their distance to the corners they stand in.
    setMinimumSize(smallestWindow);
    layout_ = new TAnchorLayout(centralWidget(), designedControlArea);
    layout_->Add(LabelSearchBox, Anchor::Left | Anchor::Top);
    layout_->Add(SearchBox, Anchor::Left | Anchor::Top | Anchor::Right);
    layout_->Add(TV, Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom);
    layout_->Add(btnLoad, Anchor::Left | Anchor::Bottom);
    layout_->Add(btnSave, Anchor::Right | Anchor::Bottom);
    layout_->Add(RadioGroupSelect, Anchor::Left | Anchor::Bottom);

    // The window icon at every size the build renders, the designed
    // 32 x 32 picture among them.
    QIcon icon(QStringLiteral(":/quorvel.png"));
    const QDir rendered(QStringLiteral(":/icons"));
    for (const QString& name : rendered.entryList({QStringLiteral("*.png")})) {
        const int size = QFileInfo(name).baseName().toInt();
        icon.addFile(rendered.filePath(name), QSize(size, size));
    }
    setWindowIcon(icon);
    TV->setAccessibleName(tr("Outline"));

    fileWatch_ = new TFileChangeWatch(this);
    setAcceptDrops(true);
    btnLoad->setContextMenuPolicy(Qt::CustomContextMenu);
    btnLoad->setToolTip(tr("Right-click for the files loaded last"));

    // Qt's own dialogs, the same on every desktop: no filters, no title of
    // their own, kept for the window's life so the open dialog remembers
    // where it was. The open dialog takes a name that does not exist; the
    // save dialog replaces a file without asking.
    FileOpenDialog = new TFileDialog(this, QFileDialog::AcceptOpen);
    FileOpenDialog->setObjectName(QStringLiteral("FileOpenDialog"));
    FileSaveDialog = new TFileDialog(this, QFileDialog::AcceptSave, QFileDialog::DontConfirmOverwrite);
    FileSaveDialog->setObjectName(QStringLiteral("FileSaveDialog"));

    // The event bindings, then the tree's search box, once every control
    // exists. Each handler runs through the application's dispatch, which
    // reports an error where the event was dispatched, so that no exception
    // unwinds through Qt's own frames.
    TV->SetOnCustomDrawItem(Dispatched([this](TZelmSearchTreeview* Sender, const TTreeNode& Node,
                                              TCustomDrawState State, bool& DefaultDraw) {
        TVCustomDrawItem(Sender, Node, State, DefaultDraw);
    }));
    TV->SetOnSearchModeChanged(
        Dispatched([this](QObject* Sendet, bool SearchMode) { TVSearchModeChanged(Sendet, SearchMode); }));
    TV->SetOnLeafNodeChecked(
        Dispatched([this](QObject* Sender, const TTreeNode& Node) { TVLeafNodeChecked(Sender, Node); }));
    connect(btnLoad, &QPushButton::clicked, this, Dispatched([this] { btnLoadClick(btnLoad); }));
    connect(btnSave, &QPushButton::clicked, this, Dispatched([this] { btnSaveClick(btnSave); }));
    connect(RadioGroupSelect, &TRadioGroup::Click, this,
            Dispatched([this] { RadioGroupSelectClick(RadioGroupSelect); }));
    connect(btnLoad, &QWidget::customContextMenuRequested, this,
            Dispatched([this](const QPoint& at) { ShowRecentFiles(at); }));
    connect(fileWatch_, &TFileChangeWatch::Changed, this,
            Dispatched([this](const QString& path) { FileChangedOnDisk(path); }));
    TV->SetSearchBox(SearchBox);
    InstallKeyboardShortcuts(*this);
    InstallSearchResultsDisplay(*this);
    Edits = new EditCommands(*this);

    // Construction is complete. An error of the creation handler is reported
    // like any other, and the window opens all the same.
    Application::Dispatch([this] { FormCreate(this); });
}

TFormSearchTreeview::~TFormSearchTreeview()
{
    // The tree outlives this part of the window; it must not call back.
    TV->SetOnCustomDrawItem({});
    TV->SetOnSearchModeChanged({});
    TV->SetOnLeafNodeChecked({});
    TV->SetOnEdited({});
}

bool TFormSearchTreeview::AskSaveChanges()
{
    return Edits->AskSaveChanges();
}

void TFormSearchTreeview::btnLoadClick(QObject* /*Sender*/)
{
    if (!AskSaveChanges())
        return;
    if (FileOpenDialog->exec() != QDialog::Accepted)
        return;
    OpenFile(FileOpenDialog->selectedFiles().value(0));
}

void TFormSearchTreeview::OpenFile(const QString& FileName)
{
    LoadOutline(FileName);
}

void TFormSearchTreeview::LoadOutline(const QString& FileName, bool Remember)
{
    // The one place every load passes. Whoever makes it load has asked
    // "Save changes?" first (AskSaveChanges), before anything changes.
    const QString path = QFileInfo(FileName).absoluteFilePath();
    const bool asUtf8 = LooksLikeUtf8File(path) && Ask(tr("\"%1\" is not an outline file (UTF-16LE) but reads as UTF-8 text.\n"
                                       "Open it as UTF-8 text?")
                                        .arg(QDir::toNativeSeparators(path)),
                                    true);
    FFileName = path;
    const auto loaded = qScopeGuard([this] { Edits->Loaded(); }); // a failed load too
    {
        const TBusyCursor busy(*this);
        // Read as UTF-8 or as the outline format, either way with every check
        // of a load: the lock of a save under way, an interrupted save's copy.
        if (asUtf8)
            TV->LoadFromUtf8File(FFileName);
        else
            TV->LoadFromFile(FFileName);
    }
    convertedFile_ = asUtf8 ? FFileName : QString();
    StatusBar->Panel(0)->setText(ExtractFileName(FFileName));
    fileWatch_->Watch(FFileName);
    if (Remember)
        TRecentFiles::Add(FFileName);
}

void TFormSearchTreeview::btnSaveClick(QObject* /*Sender*/)
{
    if (TV->SearchMode())
        return;
    Edits->SaveToChosenFile(FFileName);
}

bool TFormSearchTreeview::SaveOutlineTo(const QString& target)
{
    const bool overConverted = !convertedFile_.isEmpty() && QFileInfo(target) == QFileInfo(convertedFile_);
    if (overConverted && !Ask(tr("\"%1\" was opened as UTF-8 text. Saving writes it as an outline file "
                                 "(UTF-16LE) instead.\nSave it all the same?")
                                  .arg(QDir::toNativeSeparators(convertedFile_)),
                              false))
        return false;
    // The window's own save is no change to tell the user about.
    const bool overWatched = !fileWatch_->File().isEmpty() && QFileInfo(target) == QFileInfo(fileWatch_->File());
    if (overWatched)
        fileWatch_->Pause();
    const auto resume = qScopeGuard([&] {
        if (overWatched)
            fileWatch_->Resume();
    });
    {
        const TBusyCursor busy(*this);
        TV->SaveToFile(target);
    }
    if (overConverted)
        convertedFile_.clear();
    return true;
}

void TFormSearchTreeview::RecentFileClick(const QString& FileName)
{
    if (!AskSaveChanges())
        return;
    OpenFile(FileName);
}

void TFormSearchTreeview::ShowRecentFiles(const QPoint& at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RecentFilesMenu"));
    const QStringList files = TRecentFiles::Files();
    // Whichever way an item is triggered (a click, a key, a screen reader),
    // its file is the one chosen.
    QString chosen;
    for (const QString& file : files)
        connect(menu.addAction(QDir::toNativeSeparators(file)), &QAction::triggered, &menu, [&chosen, file] { chosen = file; });
    if (files.isEmpty())
        menu.addAction(tr("No files loaded yet"))->setEnabled(false);
    menu.exec(btnLoad->mapToGlobal(at));
    if (!chosen.isEmpty())
        RecentFileClick(chosen);
}

void TFormSearchTreeview::FileChangedOnDisk(const QString& FileName)
{
    // One notice at a time: a change while the question is open is what
    // its answer already covers.
    if (FileName != fileWatch_->File() || noticeOpen_)
        return;
    const QScopedValueRollback open(noticeOpen_, true);
    const QString question = isWindowModified()
        ? tr("\"%1\" has changed on disk.\nLoad it again? The tree has changes of yours that are not saved.")
        : tr("\"%1\" has changed on disk.\nLoad it again? What the tree shows now is replaced.");
    if (Ask(question.arg(QDir::toNativeSeparators(FileName)), true) && AskSaveChanges())
        LoadOutline(FileName);
}

bool TFormSearchTreeview::Ask(const QString& question, bool yesFirst)
{
    QMessageBox box(QMessageBox::Question, Application::Title(), question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yesFirst ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TFormSearchTreeview::RestoreWindowGeometry()
{
    const QByteArray geometry = QSettings().value(geometryKey).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void TFormSearchTreeview::closeEvent(QCloseEvent* event)
{
    QSettings().setValue(geometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

QString TFormSearchTreeview::DraggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return QString();
    return data->urls().front().toLocalFile();
}

void TFormSearchTreeview::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFormSearchTreeview::dropEvent(QDropEvent* event)
{
    const QString file = DraggedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    Application::Dispatch([&] {
        if (AskSaveChanges())
            OpenFile(file);
    });
}

void TFormSearchTreeview::TVSearchModeChanged(QObject* /*Sendet*/, bool SearchMode)
{
    btnSave->setEnabled(!SearchMode && TV->SourceLines().Editable()); // never a partial tree
}

void TFormSearchTreeview::RadioGroupSelectClick(QObject* /*Sender*/)
{
    if (!AskSaveChanges()) {
        RadioGroupSelect->SetItemIndex(FSampleIndex);
        return;
    }
    FSampleIndex = RadioGroupSelect->ItemIndex();
    LoadOutline(SamplePath(QCoreApplication::applicationFilePath(), RadioGroupSelect->ItemIndex()), false);
}

void TFormSearchTreeview::FormCreate(QObject* /*Sender*/)
{
    RadioGroupSelectClick(this);
}

void TFormSearchTreeview::TVLeafNodeChecked(QObject* /*Sender*/, const TTreeNode& Node)
{
    StatusBar->Panel(1)->setText(tr("\"%1\" selected").arg(Node.Text()));
}

void TFormSearchTreeview::TVCustomDrawItem(TZelmSearchTreeview* /*Sender*/, const TTreeNode& Node,
                                           TCustomDrawState State, bool& DefaultDraw)
{
    DefaultDraw = true;
    TCanvas* canvas = TV->Canvas();
    if (State.testFlag(cdsSelected) && !Node.HasChildren()) {
        canvas->Brush.Color = clYellow;
        canvas->Font.Color = clRed;
        canvas->Font.Style = fsBold;
    } else {
        // Also for a selected parent: the system's highlight never shows.
        canvas->Brush.Color = clWindow;
        canvas->Font.Color = clWindowText;
    }
}

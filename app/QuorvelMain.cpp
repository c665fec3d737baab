#include "QuorvelMain.h"

#include "Application.h"
#include "EditCommands.h"
#include "FileDialog.h"
#include "KeyboardShortcuts.h"
#include "RadioGroup.h"
#include "StatusBar.h"
#include "ui_QuorvelMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace zelm;

namespace {

#ifdef Q_OS_WIN
constexpr char16_t folderSeparator = u'\\';
bool endsFolder(QChar c) { return c == u'\\' || c == u':'; }
#else
constexpr char16_t folderSeparator = u'/';
bool endsFolder(QChar c) { return c == u'/'; }
#endif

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
    TV->SetSearchBox(SearchBox);
    InstallKeyboardShortcuts(*this);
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
    FFileName = QFileInfo(FileName).absoluteFilePath();
    const auto loaded = qScopeGuard([this] { Edits->Loaded(); }); // a failed load too
    TV->LoadFromFile(FFileName);
    StatusBar->Panel(0)->setText(ExtractFileName(FFileName));
}

void TFormSearchTreeview::btnSaveClick(QObject* /*Sender*/)
{
    if (TV->SearchMode())
        return;
    Edits->SaveToChosenFile(FFileName);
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
    FFileName = SamplePath(QCoreApplication::applicationFilePath(), RadioGroupSelect->ItemIndex());
    const auto loaded = qScopeGuard([this] { Edits->Loaded(); }); // a failed load too
    TV->LoadFromFile(FFileName);
    StatusBar->Panel(0)->setText(ExtractFileName(FFileName));
}

void TFormSearchTreeview::FormCreate(QObject* /*Sender*/)
{
    RadioGroupSelectClick(this);
}

void TFormSearchTreeview::TVLeafNodeChecked(QObject* /*Sender*/, const TTreeNode& Node)
{
    StatusBar->Panel(1)->setText(u'"' + Node.Text() + QStringLiteral("\" selected"));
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

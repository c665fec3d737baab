// Benchmarks of the searchable tree widget on screen, next to two anchors
// built from stock Qt classes, all in one program run.
//
// Every measurement uses a real, shown window (a QLineEdit above the tree,
// 800 x 600, on whatever platform QT_QPA_PLATFORM names; offscreen unless told
// otherwise) and ends when the tree's viewport has been laid out and painted
// once: QWidget::grab() on the viewport sends it a paint event, whose handler
// first runs the view's pending delayed layout.
//
// What is measured:
//
//  - Keystroke/ours: QLineEdit::setText(filter) on the box bound with
//    SetSearchBox (its textChanged runs the rebuild) through the grab. Before
//    each timed keystroke, untimed, the box is set to the filter minus its
//    last letter (for "e" that is the empty box: the whole outline collapsed),
//    that state is painted and every pending event processed, so each
//    keystroke starts from the state the user had just seen. The "clear"
//    keystroke goes from "e" to the empty box; the "x"->"y" ones take a
//    letter back (Backspace), from the state the filter "x" left. Counters:
//    rebuild_ms (setText alone), layout_paint_ms (the grab alone), worst_ms
//    (the slowest single keystroke of the run).
//  - Keystroke/ours_images: the same at 10^6 lines with both image lists set
//    (16 x 16 icons) and OnGetImageIndex/OnGetSelectedIndex setting each
//    painted row's indexes (a state image on every top-level node): next to
//    Keystroke/ours, what images cost; Keystroke/ours is the same tree with
//    no image list.
//  - Keystroke/QTreeWidget: one QTreeWidgetItem per kept node, rebuilt per
//    keystroke: clear(), items created from the zelm::OutlineTree that
//    zelm::BuildTree keeps for the filter, addTopLevelItems, expandAll, grab.
//    The filtering pass (BuildTree into a zelm::OutlineTree) is clocked on
//    its own and left out of the time, which only favours the anchor; the
//    counters filter_pass_ms and with_filter_pass_ms give it and the sum. The
//    previous state is built the same way from the filter minus its last
//    letter, untimed.
//  - Keystroke/proxy: the whole outline in a QStandardItemModel (one
//    QStandardItem per line) under a QSortFilterProxyModel with recursive
//    filtering, whose filterAcceptsRow tests leaves only (parents are kept only
//    through recursive filtering), case-insensitive fixed string, in a
//    QTreeView. A keystroke is setFilterFixedString(filter), expandAll(), grab.
//    The previous state (untimed): the proxy reset (setSourceModel) with the
//    filter minus its last letter, expandAll() unless that is empty, grab. A
//    reset, not a filter change, because taking many rows out of a proxy that
//    has mapped every parent takes minutes at 10^6 lines on Qt 6.4; the three
//    timed changes ("" to "e", "quorvelit" to "quorvelite", "zqx" to "zqxj")
//    take few rows out.
//  - Load: LoadFromFile of a 10^6-line file (warm page cache) through the
//    grab, into a freshly shown empty widget and as a reload.
//  - Memory/*: process heap growth (glibc mallinfo2: uordblks + hblkhd) from
//    before the window is created to after the state is painted, less the
//    file's size, per line. Ours: after the "e" filter and after the empty
//    filter with FullExpand(); the anchors: every line an item, all expanded.
//
// Both anchors get the widget's own view settings (uniform row heights, no
// header). At 10^6 lines each anchor keystroke runs once per repetition.
// All times are wall-clock per keystroke (manual timing): the Time column.
// The CPU column covers the untimed steps as well and means nothing here.

#include "OutlineGenerator.h"
#include "WidgetBenchmarkMain.h"

#include <Zelm/OutlineCore/BuildTree.h>
#include "SearchTreeviewPrivate.h"
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// The number of rows the widget shows.
std::size_t shownRows(const zelm::TZelmSearchTreeview& tree)
{
    return zelm::TZelmSearchTreeviewPrivate::get(&tree)->rows.Count();
}

using namespace quorvel::bench;
using namespace zelm;
using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

/// Bytes the C heap holds for the program: small blocks in the arenas plus
/// blocks mapped on their own.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// Runs every pending event, deferred deletions included.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// Lays out and paints a view's viewport once.
QPixmap paint(QAbstractItemView* view)
{
    return view->viewport()->grab();
}

// ---------------------------------------------------------------------------
// The outlines, made once per size.

struct Outline {
    std::filesystem::path file;
    QString fileName;
    std::size_t fileBytes = 0;
    zelm::OutlineLines lines; // the master line list, for the anchors
    zelm::OutlineTree whole;  // the whole outline, every node
};

QString qString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

/// The tree zelm::BuildTree keeps for filter.
zelm::OutlineTree keptTree(const zelm::OutlineLines& lines, const QString& filter)
{
    zelm::OutlineTree tree;
    bool searchMode = false;
    zelm::BuildTree(tree, lines, filter.toStdU16String(), searchMode);
    return tree;
}

const Outline& outline(std::size_t lineCount, OutlineKind kind = OutlineKind::Notes)
{
    return CachedPerOutline<Outline>(lineCount, kind, [&](const OutlineFile& generated) {
        auto o = std::make_unique<Outline>();
        o->file = generated.path;
        o->fileName = QString::fromStdString(o->file.string());
        o->fileBytes = generated.fileBytes;
        zelm::ReadOutlineFile(o->file, o->lines);
        if (o->lines.Count() != lineCount)
            throw std::logic_error("generator: wrong line count");
        o->whole = keptTree(o->lines, {});
        return o;
    });
}

/// The QTreeWidget anchor's own filtering pass over its lines, the way a Qt
/// program would write it: each leaf's text tested with QStringView::contains
/// (case-insensitive), the ancestors of a match kept through a path of the
/// lines above, and the kept lines added node by node.
zelm::OutlineTree qtFilterPass(const zelm::OutlineLines& lines, const QString& filter)
{
    const std::size_t count = lines.Count();
    std::vector<std::uint32_t> kept;
    std::vector<std::uint32_t> path;   // the current line's ancestors, top first
    std::size_t keptOfPath = 0;        // how many of path are kept already
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t level = lines.Level(i);
        path.resize(std::min(path.size(), level));
        keptOfPath = std::min(keptOfPath, path.size());
        const bool leaf = i + 1 == count || lines.Level(i + 1) <= level;
        const std::u16string_view text = lines.ItemText(i);
        if (leaf && !filter.isEmpty()
            && QStringView(text.data(), static_cast<qsizetype>(text.size())).contains(filter, Qt::CaseInsensitive)) {
            kept.insert(kept.end(), path.begin() + static_cast<std::ptrdiff_t>(keptOfPath), path.end());
            kept.push_back(static_cast<std::uint32_t>(i));
            keptOfPath = path.size();
        }
        path.push_back(static_cast<std::uint32_t>(i));
    }
    zelm::OutlineTree tree;
    std::vector<zelm::NodeId> nodeAt;
    for (const std::uint32_t line : kept) {
        const std::size_t level = lines.Level(line);
        nodeAt.resize(level);
        nodeAt.push_back(tree.AddChild(level == 0 ? zelm::NoNode : nodeAt[level - 1], lines.ItemText(line)));
    }
    return tree;
}

/// The texts of a tree in pre-order, to compare two trees.
std::vector<std::u16string_view> PreOrderTexts(const zelm::OutlineTree& tree)
{
    std::vector<std::u16string_view> texts;
    tree.ForEachPreOrder([&](zelm::NodeId node, std::size_t) { texts.push_back(tree.Text(node)); });
    return texts;
}

std::size_t leafCount(const zelm::OutlineTree& tree)
{
    std::size_t leaves = 0;
    for (std::size_t n = 0; n < tree.NodeCount(); ++n)
        leaves += !tree.HasChildren(static_cast<zelm::NodeId>(n));
    return leaves;
}

// ---------------------------------------------------------------------------
// The keystrokes measured: the text typed and the box's text just before.

struct Keystroke {
    std::string name;
    QString text;
    QString previous;
    OutlineKind kind = OutlineKind::Notes;
};

Keystroke typed(const std::string& name, std::u16string_view filter, OutlineKind kind = OutlineKind::Notes)
{
    QString text = qString(filter);
    QString previous = text;
    previous.chop(1);
    return {name, text, previous, kind};
}

const Keystroke almostAll = typed("almost_all", FilterAlmostAll);
const Keystroke onePercent = typed("one_percent", FilterAboutOnePercent);
const Keystroke none = typed("none", FilterNone);
const Keystroke clearBox{"clear", QString(), qString(FilterAlmostAll)};

/// A word typed letter by letter, each keystroke measured from the state the
/// one before it left.
std::vector<Keystroke> typedWord(const std::string& prefix, std::u16string_view word, OutlineKind kind)
{
    std::vector<Keystroke> keys;
    for (std::size_t length = 1; length <= word.size(); ++length) {
        const std::u16string_view text = word.substr(0, length);
        keys.push_back(typed(prefix + "\"" + QString(qString(text)).toStdString() + "\"", text, kind));
    }
    return keys;
}

/// A word taken back letter by letter (Backspace), each keystroke from the
/// state the one before it left: "walrus" -> "walru", ..., "w" -> "".
std::vector<Keystroke> erasedWord(const std::string& prefix, std::u16string_view word, OutlineKind kind)
{
    std::vector<Keystroke> keys;
    for (std::size_t length = word.size(); length >= 1; --length) {
        const QString from = qString(word.substr(0, length));
        const QString to = from.left(from.size() - 1);
        keys.push_back({prefix + "\"" + from.toStdString() + "\"->\"" + to.toStdString() + "\"", to, from, kind});
    }
    return keys;
}

// ---------------------------------------------------------------------------
// The windows. One heavy window lives at a time (the anchors at 10^6 lines hold
// hundreds of megabytes); asking for another kind or size replaces it.

struct Window {
    virtual ~Window() = default;
    std::size_t lines = 0;
    OutlineKind kind = OutlineKind::Notes;
};

std::unique_ptr<Window> currentWindow;

template <typename W>
W& window(std::size_t lines, OutlineKind kind)
{
    auto* w = dynamic_cast<W*>(currentWindow.get());
    if (w == nullptr || w->lines != lines || w->kind != kind) {
        currentWindow.reset();
        settle();
        auto made = std::make_unique<W>(lines, kind);
        made->lines = lines;
        made->kind = kind;
        w = made.get();
        currentWindow = std::move(made);
        settle();
    }
    return *w;
}

void dropWindow()
{
    currentWindow.reset();
    settle();
}

/// An 800 x 600 top-level window with a line edit above a view.
struct Frame {
    QWidget top;
    QLineEdit* edit = nullptr;

    void place(QWidget* view)
    {
        auto* layout = new QVBoxLayout(&top);
        edit = new QLineEdit(&top);
        layout->addWidget(edit);
        layout->addWidget(view);
        top.resize(800, 600);
        top.show();
        settle();
    }
};

/// The widget under test, bound to the frame's line edit, with an outline
/// loaded (lines 0 for none).
struct OurWindow : Window {
    Frame frame;
    TZelmSearchTreeview* tree = new TZelmSearchTreeview;

    explicit OurWindow(std::size_t lineCount, OutlineKind kind = OutlineKind::Notes)
    {
        frame.place(tree);
        tree->SetSearchBox(frame.edit);
        if (lineCount != 0) {
            tree->LoadFromFile(outline(lineCount, kind).fileName);
            paint(tree);
            settle();
        }
    }
};

/// The first anchor: a QTreeWidget rebuilt from a kept tree.
struct TreeWidgetWindow : Window {
    Frame frame;
    QTreeWidget* tree = new QTreeWidget;

    explicit TreeWidgetWindow(std::size_t = 0, OutlineKind = OutlineKind::Notes)
    {
        tree->setColumnCount(1);
        tree->setHeaderHidden(true);
        tree->setUniformRowHeights(true);
        frame.place(tree);
    }

    /// clear(), one item per node of kept, added in one call, and expandAll()
    /// when asked.
    void rebuild(const zelm::OutlineTree& kept, bool expand)
    {
        tree->clear();
        // Node ids are given in pre-order, so a parent's item always exists
        // before its children's.
        std::vector<QTreeWidgetItem*> itemOf(kept.NodeCount());
        QList<QTreeWidgetItem*> topLevel;
        topLevel.reserve(static_cast<qsizetype>(kept.ChildCount(zelm::NoNode)));
        for (std::size_t n = 0; n < kept.NodeCount(); ++n) {
            const auto node = static_cast<zelm::NodeId>(n);
            auto* item = new QTreeWidgetItem;
            item->setText(0, qString(kept.Text(node)));
            const zelm::NodeId parent = kept.Parent(node);
            if (parent == zelm::NoNode)
                topLevel.append(item);
            else
                itemOf[parent]->addChild(item);
            itemOf[n] = item;
        }
        tree->addTopLevelItems(topLevel);
        if (expand)
            tree->expandAll();
    }
};

/// Keeps the leaves whose text contains the fixed string; a parent only
/// through recursive filtering.
class LeafFilterProxy : public QSortFilterProxyModel {
public:
    LeafFilterProxy()
    {
        setRecursiveFilteringEnabled(true);
        setFilterCaseSensitivity(Qt::CaseInsensitive);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        if (sourceModel()->hasChildren(sourceModel()->index(sourceRow, 0, sourceParent)))
            return false;
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

/// The second anchor: the whole outline in a QStandardItemModel under the
/// filter proxy, in a QTreeView.
struct ProxyWindow : Window {
    QStandardItemModel model; // declared before the frame: outlives the view
    LeafFilterProxy proxy;
    Frame frame;
    QTreeView* view = new QTreeView;

    explicit ProxyWindow(std::size_t lineCount, OutlineKind kind = OutlineKind::Notes)
    {
        const zelm::OutlineTree& whole = outline(lineCount, kind).whole;
        std::vector<QStandardItem*> itemOf(whole.NodeCount());
        QList<QStandardItem*> topLevel;
        for (std::size_t n = 0; n < whole.NodeCount(); ++n) {
            const auto node = static_cast<zelm::NodeId>(n);
            auto* item = new QStandardItem(qString(whole.Text(node)));
            const zelm::NodeId parent = whole.Parent(node);
            if (parent == zelm::NoNode)
                topLevel.append(item);
            else
                itemOf[parent]->appendRow(item);
            itemOf[n] = item;
        }
        model.invisibleRootItem()->appendRows(topLevel);
        proxy.setSourceModel(&model);
        view->setHeaderHidden(true);
        view->setUniformRowHeights(true);
        view->setModel(&proxy);
        frame.place(view);
        paint(view);
        settle();
    }

    /// Brings the proxy to the state a keystroke leaves for text, from a model
    /// reset rather than from whatever filter was set before: taking many rows
    /// out of a proxy that has mapped every parent (after an expandAll, even
    /// collapsed again) takes minutes at 10^6 lines on Qt 6.4.
    void start(const QString& text)
    {
        proxy.setSourceModel(nullptr);
        proxy.setFilterFixedString(text);
        proxy.setSourceModel(&model); // a reset: no mapping, nothing expanded
        if (!text.isEmpty())
            view->expandAll();
    }

    void filter(const QString& text, bool expand)
    {
        proxy.setFilterFixedString(text);
        if (expand)
            view->expandAll();
    }
};

std::size_t countRows(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    const int rows = model.rowCount(parent);
    std::size_t count = static_cast<std::size_t>(rows);
    for (int row = 0; row < rows; ++row)
        count += countRows(model, model.index(row, 0, parent));
    return count;
}

void setCounters(benchmark::State& state, const Outline& o, const zelm::OutlineTree& kept)
{
    state.counters["lines"] = static_cast<double>(o.lines.Count());
    state.counters["nodes_shown"] = static_cast<double>(kept.NodeCount());
    state.counters["leaf_fraction"] =
        static_cast<double>(leafCount(kept)) / static_cast<double>(leafCount(o.whole));
}

// ---------------------------------------------------------------------------
// Keystrokes

void BM_KeystrokeOurs(benchmark::State& state, const Keystroke& key)
{
    const auto lineCount = static_cast<std::size_t>(state.range(0));
    const Outline& o = outline(lineCount, key.kind);
    OurWindow& w = window<OurWindow>(lineCount, key.kind);
    const auto step = [&](const QString& text) {
        w.frame.edit->setText(text);
        return paint(w.tree);
    };
    step(key.previous); // warm-up, untimed
    step(key.text);
    double rebuild = 0;
    double layoutPaint = 0;
    double worst = 0;
    for (auto _ : state) {
        step(key.previous);
        settle();
        const Clock::time_point start = Clock::now();
        w.frame.edit->setText(key.text);
        const Clock::time_point rebuilt = Clock::now();
        const QPixmap shot = paint(w.tree);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(secondsBetween(start, end));
        rebuild += secondsBetween(start, rebuilt);
        layoutPaint += secondsBetween(rebuilt, end);
        worst = std::max(worst, secondsBetween(start, end));
    }
    // The two halves of the time: setText (the rebuild and the model reset)
    // and the grab (the view's delayed layout and the paint).
    state.counters["rebuild_ms"] = benchmark::Counter(rebuild * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["layout_paint_ms"] = benchmark::Counter(layoutPaint * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["worst_ms"] = worst * 1e3; // the slowest single keystroke
    settle();
    const zelm::OutlineTree kept = keptTree(o.lines, key.text);
    const bool shownAll = shownRows(*w.tree) == kept.NodeCount();
    if (w.tree->SearchMode() != !key.text.isEmpty() || (!key.text.isEmpty() && !shownAll)) {
        state.SkipWithError("the widget does not show the kept tree, fully expanded");
        return;
    }
    setCounters(state, o, kept);
    state.counters["rows"] = shownRows(*w.tree);
}

/// Keystroke/ours with both image lists set and handlers choosing each
/// painted row's images: beside Keystroke/ours, what images cost.
void BM_KeystrokeOursWithImages(benchmark::State& state, const Keystroke& key)
{
    OurWindow& w = window<OurWindow>(static_cast<std::size_t>(state.range(0)), key.kind);
    const auto icon = [](Qt::GlobalColor colour) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    };
    w.tree->SetImages(TImageList({16, 16}, {icon(Qt::darkYellow), icon(Qt::darkCyan), icon(Qt::darkGreen)}));
    w.tree->SetStateImages(TImageList({16, 16}, {icon(Qt::darkRed)}));
    w.tree->SetOnGetImageIndex([](QObject*, const TTreeNode& node) {
        node.SetImageIndex(node.HasChildren() ? 0 : 1);
        node.SetStateIndex(node.Level() == 0 ? 0 : -1);
    });
    w.tree->SetOnGetSelectedIndex([](QObject*, const TTreeNode& node) { node.SetSelectedIndex(2); });
    BM_KeystrokeOurs(state, key);
    w.tree->SetOnGetImageIndex({});
    w.tree->SetOnGetSelectedIndex({});
    w.tree->SetImages({});
    w.tree->SetStateImages({});
}

void BM_KeystrokeTreeWidget(benchmark::State& state, const Keystroke& key)
{
    const auto lineCount = static_cast<std::size_t>(state.range(0));
    const Outline& o = outline(lineCount, key.kind);
    TreeWidgetWindow& w = window<TreeWidgetWindow>(lineCount, key.kind);
    const zelm::OutlineTree previous = keptTree(o.lines, key.previous);
    double filterPass = 0;
    double widgetPart = 0;
    for (auto _ : state) {
        w.rebuild(previous, !key.previous.isEmpty());
        paint(w.tree);
        settle();
        // Its own filtering pass, clocked on its own and left out of the time.
        const Clock::time_point filtering = Clock::now();
        const zelm::OutlineTree kept = qtFilterPass(o.lines, key.text);
        const Clock::time_point start = Clock::now();
        w.rebuild(kept, !key.text.isEmpty());
        const QPixmap shot = paint(w.tree);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(secondsBetween(start, end));
        filterPass += secondsBetween(filtering, start);
        widgetPart += secondsBetween(start, end);
    }
    settle();
    const zelm::OutlineTree kept = keptTree(o.lines, key.text);
    if (PreOrderTexts(kept) != PreOrderTexts(qtFilterPass(o.lines, key.text)) && !key.text.isEmpty()) {
        state.SkipWithError("the anchor's filtering pass keeps another tree");
        return;
    }
    setCounters(state, o, kept);
    state.counters["top_level_items"] = w.tree->topLevelItemCount();
    state.counters["filter_pass_ms"] = benchmark::Counter(filterPass * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["with_filter_pass_ms"] =
        benchmark::Counter((filterPass + widgetPart) * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_KeystrokeProxy(benchmark::State& state, const Keystroke& key)
{
    const auto lineCount = static_cast<std::size_t>(state.range(0));
    const Outline& o = outline(lineCount, key.kind);
    ProxyWindow& w = window<ProxyWindow>(lineCount, key.kind);
    const zelm::OutlineTree kept = keptTree(o.lines, key.text);
    for (auto _ : state) {
        w.start(key.previous);
        paint(w.view);
        settle();
        const Clock::time_point start = Clock::now();
        w.filter(key.text, !key.text.isEmpty());
        const QPixmap shot = paint(w.view);
        state.SetIterationTime(secondsBetween(start, Clock::now()));
    }
    settle();
    const std::size_t rows = countRows(w.proxy);
    if (rows != kept.NodeCount()) {
        state.SkipWithError("the proxy keeps another set of nodes than zelm::BuildTree");
        return;
    }
    setCounters(state, o, kept);
    state.counters["rows"] = static_cast<double>(rows);
}

// ---------------------------------------------------------------------------
// Loading

void BM_LoadFromFile(benchmark::State& state, bool reload)
{
    const auto lineCount = static_cast<std::size_t>(state.range(0));
    const Outline& o = outline(lineCount);
    dropWindow();
    std::unique_ptr<OurWindow> w = std::make_unique<OurWindow>(reload ? lineCount : 0);
    double total = 0;
    for (auto _ : state) {
        if (!reload) {
            w.reset();
            settle();
            w = std::make_unique<OurWindow>(0);
        }
        settle();
        const Clock::time_point start = Clock::now();
        w->tree->LoadFromFile(o.fileName);
        const QPixmap shot = paint(w->tree);
        const double seconds = secondsBetween(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (shownRows(*w->tree) != o.whole.ChildCount(zelm::NoNode)) {
        state.SkipWithError("the loaded outline does not show its top-level nodes");
        return;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * o.fileBytes));
    state.counters["lines"] = static_cast<double>(lineCount);
    state.counters["file_bytes"] = static_cast<double>(o.fileBytes);
    state.counters["file_MB_per_s"] =
        static_cast<double>(o.fileBytes) * static_cast<double>(state.iterations()) / total / 1e6;
    state.counters["Mlines_per_s"] =
        static_cast<double>(lineCount) * static_cast<double>(state.iterations()) / total / 1e6;
}

// ---------------------------------------------------------------------------
// Memory. The time of these is meaningless; the counters are the result.

struct HeapGrowth {
    double perLine;      // growth per line
    double beyondFile;   // growth less the file's size, per line
};

HeapGrowth growth(std::size_t before, const Outline& o)
{
    const double grown = static_cast<double>(heapInUse()) - static_cast<double>(before);
    const double lines = static_cast<double>(o.lines.Count());
    return {grown / lines, (grown - static_cast<double>(o.fileBytes)) / lines};
}

void BM_MemoryOurs(benchmark::State& state)
{
    const auto lineCount = static_cast<std::size_t>(state.range(0));
    const Outline& o = outline(lineCount);
    const zelm::OutlineTree kept = keptTree(o.lines, almostAll.text);
    dropWindow();
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto w = std::make_unique<OurWindow>(0);
        state.counters["empty_window_bytes"] = static_cast<double>(heapInUse() - before);

        w->tree->LoadFromFile(o.fileName);
        paint(w->tree);
        settle();
        const HeapGrowth loaded = growth(before, o);

        w->frame.edit->setText(almostAll.text); // the rebuild; the view's layout waits
        const HeapGrowth rebuilt = growth(before, o);
        paint(w->tree);
        settle();
        const HeapGrowth filtered = growth(before, o);
        if (shownRows(*w->tree) != kept.NodeCount()) {
            state.SkipWithError("the filter does not show the kept tree, fully expanded");
            return;
        }
        state.counters["rows_almost_all"] = shownRows(*w->tree);
        state.counters["lines_MemoryUsage"] = static_cast<double>(w->tree->SourceLines().MemoryUsage());
        state.counters["model_tree_MemoryUsage"] = static_cast<double>(zelm::TZelmSearchTreeviewPrivate::get(w->tree)->nodes().MemoryUsage());

        w->frame.edit->setText({});
        w->tree->FullExpand();
        paint(w->tree);
        settle();
        const HeapGrowth expanded = growth(before, o);
        if (shownRows(*w->tree) != lineCount) {
            state.SkipWithError("FullExpand does not show every line");
            return;
        }

        state.counters["loaded_beyond_file_per_line"] = loaded.beyondFile;
        state.counters["almost_all_beyond_file_per_line"] = filtered.beyondFile;
        // Of which: what the rebuild added over the loaded state (the model's
        // side), and what the view's layout added on the grab.
        state.counters["almost_all_rebuild_added_per_line"] = rebuilt.perLine - loaded.perLine;
        state.counters["almost_all_view_layout_added_per_line"] = filtered.perLine - rebuilt.perLine;
        state.counters["all_expanded_beyond_file_per_line"] = expanded.beyondFile;
        state.counters["target_met"] = filtered.beyondFile <= 40 && expanded.beyondFile <= 40 ? 1 : 0;
        w.reset();
        settle();
    }
    state.counters["lines"] = static_cast<double>(lineCount);
    state.counters["file_bytes"] = static_cast<double>(o.fileBytes);
    state.counters["nodes_almost_all"] = static_cast<double>(kept.NodeCount());
}

/// The heap an anchor window holds with every line shown and expanded:
/// makeWindow() builds it, showAll(window) fills, expands and paints it.
template <typename MakeWindow, typename ShowAll>
void measureAnchorMemory(benchmark::State& state, MakeWindow&& makeWindow, ShowAll&& showAll)
{
    const auto lineCount = static_cast<std::size_t>(state.range(0));
    const Outline& o = outline(lineCount);
    dropWindow();
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto w = makeWindow(lineCount);
        state.counters["empty_window_bytes"] = static_cast<double>(heapInUse() - before);
        showAll(*w, o);
        settle();
        const HeapGrowth expanded = growth(before, o);
        state.counters["all_expanded_per_line"] = expanded.perLine;
        state.counters["all_expanded_beyond_file_per_line"] = expanded.beyondFile;
        w.reset();
        settle();
    }
    state.counters["lines"] = static_cast<double>(lineCount);
}

void BM_MemoryTreeWidget(benchmark::State& state)
{
    measureAnchorMemory(
        state, [](std::size_t) { return std::make_unique<TreeWidgetWindow>(); },
        [](TreeWidgetWindow& w, const Outline& o) {
            w.rebuild(o.whole, true);
            paint(w.tree);
        });
}

void BM_MemoryProxy(benchmark::State& state)
{
    measureAnchorMemory(
        state, [](std::size_t lineCount) { return std::make_unique<ProxyWindow>(lineCount); },
        [](ProxyWindow& w, const Outline&) {
            w.view->expandAll();
            paint(w.view);
        });
}

// ---------------------------------------------------------------------------

constexpr std::int64_t tenToThe4 = 10'000;
constexpr std::int64_t tenToThe5 = 100'000;
constexpr std::int64_t tenToThe6 = 1'000'000;
constexpr std::int64_t tenToThe7 = 10'000'000;

benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* b, std::int64_t lines)
{
    return b->ArgName("lines")->Arg(lines)->UseManualTime()->Unit(benchmark::kMillisecond);
}

/// The keystrokes of the notes outline: a word typed letter by letter that
/// starts with English's commonest letter (its first letter is the filter
/// matching almost every leaf), the 1 % word, nothing, and back to "".
std::vector<Keystroke> notesKeys()
{
    std::vector<Keystroke> keys = typedWord("notes/", u"engine", OutlineKind::Notes);
    for (Keystroke key : {onePercent, none, clearBox}) {
        key.name = "notes/" + key.name;
        keys.push_back(key);
    }
    return keys;
}

/// The keystrokes of the file-system outline: "libqt6" letter by letter,
/// only folders ("/"), almost every leaf ("e"), nothing, and back to "".
std::vector<Keystroke> fileSystemKeys()
{
    std::vector<Keystroke> keys = typedWord("filesystem/", u"libqt6", OutlineKind::FileSystem);
    keys.push_back(typed("filesystem/parents_only", FilterParentsOnly, OutlineKind::FileSystem));
    keys.push_back(typed("filesystem/almost_all", FilterAlmostAll, OutlineKind::FileSystem));
    keys.push_back(typed("filesystem/none", FilterNone, OutlineKind::FileSystem));
    keys.push_back({"filesystem/clear", QString(), qString(FilterAlmostAll), OutlineKind::FileSystem});
    for (Keystroke& key : erasedWord("filesystem/", u"libqt6", OutlineKind::FileSystem))
        keys.push_back(std::move(key));
    return keys;
}

/// The keystrokes of the outline of program sources: "walrus" typed letter
/// by letter (a few rows, one of them the longest line, 72,575 units), then
/// taken back to the empty box, "self" (many rows), and back to "" from "e".
std::vector<Keystroke> pythonKeys()
{
    std::vector<Keystroke> keys = typedWord("python/", u"walrus", OutlineKind::PythonSources);
    for (Keystroke& key : erasedWord("python/", u"walrus", OutlineKind::PythonSources))
        keys.push_back(std::move(key));
    keys.push_back(typed("python/\"self\"", u"self", OutlineKind::PythonSources));
    keys.push_back(typed("python/almost_all", FilterAlmostAll, OutlineKind::PythonSources));
    keys.push_back({"python/clear", QString(), qString(FilterAlmostAll), OutlineKind::PythonSources});
    return keys;
}

/// Registered in an order that builds each heavy window once.
void registerAll()
{
    static const std::vector<Keystroke> notes = notesKeys();
    static const std::vector<Keystroke> fileSystem = fileSystemKeys();
    static const std::vector<Keystroke> python = pythonKeys();
    for (const std::int64_t lines : {tenToThe4, tenToThe5, tenToThe6, tenToThe7}) {
        for (const Keystroke& key : notes)
            timed(benchmark::RegisterBenchmark(("Keystroke/ours/" + key.name).c_str(), BM_KeystrokeOurs, key),
                  lines);
    }
    for (const Keystroke& key : fileSystem)
        timed(benchmark::RegisterBenchmark(("Keystroke/ours/" + key.name).c_str(), BM_KeystrokeOurs, key),
              tenToThe6);
    for (const Keystroke& key : python)
        timed(benchmark::RegisterBenchmark(("Keystroke/ours/" + key.name).c_str(), BM_KeystrokeOurs, key),
              tenToThe6);
    for (const Keystroke& key : notes)
        timed(benchmark::RegisterBenchmark(("Keystroke/ours_images/" + key.name).c_str(), BM_KeystrokeOursWithImages,
                                           key),
              tenToThe6);
    for (const std::int64_t lines : {tenToThe6, tenToThe7}) {
        timed(benchmark::RegisterBenchmark("Load/ours/fresh", BM_LoadFromFile, false), lines);
        timed(benchmark::RegisterBenchmark("Load/ours/reload", BM_LoadFromFile, true), lines);
    }
    benchmark::RegisterBenchmark("Memory/ours", BM_MemoryOurs)->ArgName("lines")->Arg(tenToThe6)->Iterations(1);

    // The anchors at 10^6 lines, on the keystrokes whose states they can
    // reach in reasonable time; each anchor keystroke runs once per repetition.
    const std::vector<Keystroke> anchorKeys = {notes[0], notes[1], notes[5], notes[6], notes[7],
                                               fileSystem[0], fileSystem[5], fileSystem[6], fileSystem[8]};
    for (const Keystroke& key : anchorKeys)
        timed(benchmark::RegisterBenchmark(("Keystroke/QTreeWidget/" + key.name).c_str(), BM_KeystrokeTreeWidget,
                                           key),
              tenToThe6)
            ->Iterations(1);
    benchmark::RegisterBenchmark("Memory/QTreeWidget", BM_MemoryTreeWidget)
        ->ArgName("lines")->Arg(tenToThe6)->Iterations(1);
    // Not "en" for the proxy: going there from "e" takes two thirds of the
    // rows out of a proxy that maps every one, which took over a minute.
    for (const Keystroke& key : anchorKeys) {
        if (key.name == notes[1].name)
            continue;
        timed(benchmark::RegisterBenchmark(("Keystroke/proxy/" + key.name).c_str(), BM_KeystrokeProxy, key),
              tenToThe6)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("Memory/proxy", BM_MemoryProxy)->ArgName("lines")->Arg(tenToThe6)->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    // Every widget goes before the application object.
    return quorvel::bench::RunWidgetBenchmarks(argc, argv, registerAll, dropWindow);
}

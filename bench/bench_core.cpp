// Benchmarks of the outline core: reading a file into the master line list,
// splitting levels, rebuilding the tree with and without a filter, the plain
// text scan that bounds a filtered rebuild from below, and memory use.
//
// Every benchmark runs for 10^4, 10^5 and 10^6 generated lines (see
// OutlineGenerator.h); the files live in one temporary folder under the
// system temporary folder, removed at exit.

#include "OutlineGenerator.h"

#include <Zelm/OutlineCore/BuildTree.h>
#include "BlockScans.h"
#include "CaseFold.h"
#include "NarrowingCache.h"
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include <Zelm/OutlineCore/SplitLevel.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <deque>
#include <fstream>
#include <utility>
#include <vector>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Heap accounting: the global allocation functions are replaced so that the
// memory benchmark can state the bytes really held and the peak reached while
// reading, next to what MemoryUsage() reports. Each block carries its size in
// a header of one default-alignment unit, which keeps the block aligned.

namespace {

constexpr std::size_t heapHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
std::atomic<std::size_t> heapLive{0};
std::atomic<std::size_t> heapPeak{0};

void* heapAllocate(std::size_t size) noexcept
{
    void* block = std::malloc(size + heapHeader);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    const std::size_t live = heapLive.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = heapPeak.load(std::memory_order_relaxed);
    while (live > peak && !heapPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(block) + heapHeader;
}

void heapFree(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    void* block = static_cast<char*>(pointer) - heapHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    heapLive.fetch_sub(size, std::memory_order_relaxed);
    std::free(block);
}

void* heapAllocateOrThrow(std::size_t size)
{
    if (void* pointer = heapAllocate(size))
        return pointer;
    throw std::bad_alloc();
}

/// Resets the peak to the current live bytes and returns them.
std::size_t heapStartPeak() noexcept
{
    const std::size_t live = heapLive.load(std::memory_order_relaxed);
    heapPeak.store(live, std::memory_order_relaxed);
    return live;
}

} // namespace

void* operator new(std::size_t size) { return heapAllocateOrThrow(size); }
void* operator new[](std::size_t size) { return heapAllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heapAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heapAllocate(size); }
void operator delete(void* pointer) noexcept { heapFree(pointer); }
void operator delete[](void* pointer) noexcept { heapFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { heapFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { heapFree(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { heapFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { heapFree(pointer); }

// ---------------------------------------------------------------------------

namespace {

using namespace quorvel::bench;

enum class Filter { Empty, AlmostAll, AboutOnePercent, None };

std::u16string_view filterText(Filter filter)
{
    switch (filter) {
    case Filter::Empty: return {};
    case Filter::AlmostAll: return FilterAlmostAll;
    case Filter::AboutOnePercent: return FilterAboutOnePercent;
    case Filter::None: return FilterNone;
    }
    return {};
}

/// One generated outline, made once per size and kind and shared by every benchmark.
struct Outline {
    std::filesystem::path file;
    std::size_t fileBytes = 0;
    std::u16string text;        // the whole file decoded, line ends included, no mark
    zelm::OutlineLines lines;   // the master line list read from the file
    std::size_t leaves = 0;     // lines not followed by a deeper line
};

/// Checks what the generator promises: first line at level 0, never more than
/// one level deeper than the line before, levels up to MaxLevel, and 2 to 20
/// children under every parent. Counts the leaves.
std::size_t checkShape(const zelm::OutlineLines& lines)
{
    zelm::OutlineTree tree;
    bool searchMode = false;
    zelm::BuildTree(tree, lines, {}, searchMode);
    if (tree.NodeCount() != lines.Count())
        throw std::logic_error("generator: the tree has not one node per line");
    std::size_t leaves = 0;
    std::size_t previous = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::size_t level = zelm::SplitLevel(lines.Line(i)).Level;
        if ((i == 0 && level != 0) || level > previous + 1 || level > MaxLevel)
            throw std::logic_error("generator: outline not well formed");
        previous = level;
        const std::size_t children = tree.ChildCount(static_cast<zelm::NodeId>(i));
        if (children == 0)
            ++leaves;
        else if (children < 2 || children > 20)
            throw std::logic_error("generator: a parent without 2 to 20 children");
    }
    return leaves;
}

/// Checks that an outline is well formed, and counts its leaves.
std::size_t checkWellFormed(const zelm::OutlineLines& lines)
{
    if (!lines.WellFormed())
        throw std::logic_error("generator: outline not well formed");
    std::size_t leaves = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i)
        leaves += i + 1 == lines.Count() || lines.Level(i + 1) <= lines.Level(i);
    return leaves;
}

const Outline& outline(std::size_t lineCount, OutlineKind kind = OutlineKind::Notes)
{
    return CachedPerOutline<Outline>(lineCount, kind, [&](const OutlineFile& generated) {
        auto o = std::make_unique<Outline>();
        o->file = generated.path;
        o->fileBytes = generated.fileBytes;
        if (lineCount <= 1'000'000) { // the plain scan's text; not kept for the largest outline
            const std::string bytes = ReadFileBytes(o->file);
            o->text.resize(bytes.size() / 2 - 1);
            std::memcpy(o->text.data(), bytes.data() + 2, o->text.size() * 2); // little-endian host
        }
        zelm::ReadOutlineFile(o->file, o->lines);
        if (o->lines.Count() != lineCount)
            throw std::logic_error("generator: wrong line count");
        o->leaves = kind == OutlineKind::Notes && lineCount <= 1'000'000 ? checkShape(o->lines)
                                                                         : checkWellFormed(o->lines);
        return o;
    });
}

/// Leaves whose text contains filter, A-Z folded, counted without the core's
/// code: the check on the rebuild's result.
std::size_t countMatchingLeaves(const zelm::OutlineLines& lines, std::u16string_view filter)
{
    std::u16string folded;
    std::u16string foldedFilter(filter);
    zelm::FoldCase(foldedFilter);
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const auto [level, text] = zelm::SplitLevel(lines.Line(i));
        const bool leaf = i + 1 == lines.Count() || zelm::SplitLevel(lines.Line(i + 1)).Level <= level;
        if (!leaf)
            continue;
        folded.assign(text);
        zelm::FoldCase(folded);
        if (folded.find(foldedFilter) != std::u16string::npos)
            ++count;
    }
    return count;
}

std::size_t leafCount(const zelm::OutlineTree& tree)
{
    std::size_t leaves = 0;
    for (std::size_t n = 0; n < tree.NodeCount(); ++n)
        leaves += !tree.HasChildren(static_cast<zelm::NodeId>(n));
    return leaves;
}

void setCommonCounters(benchmark::State& state, const Outline& o)
{
    state.counters["lines"] = static_cast<double>(o.lines.Count());
    state.counters["file_bytes"] = static_cast<double>(o.fileBytes);
}

// ---------------------------------------------------------------------------

/// zelm::ReadOutlineFile from a warm page cache into a list that already
/// holds the outline (as a reload does: the old lines are freed in the loop).
void BM_ReadOutlineFile(benchmark::State& state)
{
    const Outline& o = outline(static_cast<std::size_t>(state.range(0)));
    zelm::OutlineLines lines;
    zelm::ReadOutlineFile(o.file, lines); // warms the page cache
    for (auto _ : state) {
        zelm::ReadOutlineFile(o.file, lines);
        benchmark::DoNotOptimize(lines.Count());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * o.fileBytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * o.lines.Count()));
    setCommonCounters(state, o);
}

/// OutlineLines::FromText alone: the split of the decoded text into lines,
/// levels, letter sets and the outline's checks, into a buffer that already
/// holds the text (so no page is faulted in the timed part).
void BM_SplitLines(benchmark::State& state)
{
    const Outline& o = outline(static_cast<std::size_t>(state.range(0)));
    zelm::OutlineLines lines;
    for (auto _ : state) {
        state.PauseTiming();
        lines.Clear();
        auto buffer = std::make_unique_for_overwrite<char16_t[]>(o.text.size());
        std::memcpy(buffer.get(), o.text.data(), o.text.size() * 2);
        state.ResumeTiming();
        lines = zelm::OutlineLines::FromText(std::move(buffer), o.text.size());
        benchmark::DoNotOptimize(lines.Count());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * o.lines.Count()));
    setCommonCounters(state, o);
}

/// zelm::SplitLevel over every line of the master list.
void BM_SplitLevel(benchmark::State& state)
{
    const Outline& o = outline(static_cast<std::size_t>(state.range(0)));
    const std::size_t count = o.lines.Count();
    for (auto _ : state) {
        std::size_t levels = 0;
        for (std::size_t i = 0; i < count; ++i)
            levels += zelm::SplitLevel(o.lines.Line(i)).Level;
        benchmark::DoNotOptimize(levels);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    setCommonCounters(state, o);
}

/// zelm::BuildTree into an OutlineTree that is rebuilt again and again (as
/// the widget does on every filter change), with the given filter.
void BM_BuildTreeWith(benchmark::State& state, OutlineKind kind, std::u16string_view text)
{
    const Outline& o = outline(static_cast<std::size_t>(state.range(0)), kind);
    zelm::OutlineTree tree;
    bool searchMode = false;
    zelm::BuildTree(tree, o.lines, std::u16string(text), searchMode);
    for (auto _ : state) {
        // A first search of the filter: what earlier rebuilds matched is
        // forgotten (the typing benchmarks below time the narrowing).
        state.PauseTiming();
        zelm::NarrowingCacheLease::Drop(o.lines);
        state.ResumeTiming();
        zelm::BuildTree(tree, o.lines, std::u16string(text), searchMode);
        benchmark::DoNotOptimize(tree.NodeCount());
        benchmark::ClobberMemory();
    }
    const std::size_t matched = leafCount(tree);
    if (!text.empty() && matched != countMatchingLeaves(o.lines, text)) {
        state.SkipWithError("the rebuild kept another number of leaves than match");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * o.lines.Count()));
    setCommonCounters(state, o);
    state.counters["nodes"] = static_cast<double>(tree.NodeCount());
    state.counters["leaves_matched"] = static_cast<double>(matched);
    state.counters["leaf_fraction"] = static_cast<double>(matched) / static_cast<double>(o.leaves);
}

void BM_BuildTree(benchmark::State& state, Filter filter)
{
    BM_BuildTreeWith(state, OutlineKind::Notes, filterText(filter));
}

/// One keystroke of a word typed letter by letter (forwards: `before` is the
/// filter less its last letter) or taken back (backwards: `before` is the
/// filter with the next letter, and the filter itself was typed on the way),
/// as the widget rebuilds: the same tree, and what the rebuilds before it
/// matched known, nothing else. Only the keystroke is timed.
void BM_Keystroke(benchmark::State& state, OutlineKind kind, std::u16string_view before, std::u16string_view filter,
                  bool backwards)
{
    const Outline& o = outline(static_cast<std::size_t>(state.range(0)), kind);
    zelm::OutlineTree tree;
    bool searchMode = false;
    for (auto _ : state) {
        state.PauseTiming();
        zelm::NarrowingCacheLease::Drop(o.lines);
        if (backwards)
            zelm::BuildTree(tree, o.lines, std::u16string(filter), searchMode);
        zelm::BuildTree(tree, o.lines, std::u16string(before), searchMode);
        state.ResumeTiming();
        zelm::BuildTree(tree, o.lines, std::u16string(filter), searchMode);
        benchmark::DoNotOptimize(tree.NodeCount());
        benchmark::ClobberMemory();
    }
    const std::size_t matched = leafCount(tree);
    if (!filter.empty() && o.lines.Count() <= 1'000'000 && matched != countMatchingLeaves(o.lines, filter)) {
        state.SkipWithError("the rebuild kept another number of leaves than match");
        return;
    }
    setCommonCounters(state, o);
    state.counters["nodes"] = static_cast<double>(tree.NodeCount());
    state.counters["leaves_matched"] = static_cast<double>(matched);
}

/// The keystrokes of typing a word into each outline's shape and taking it
/// back to the empty filter, for 10^6 and 10^7 lines.
void registerTyping()
{
    static std::deque<std::u16string> kept; // the views below stay valid as it grows
    struct Typed {
        const char* group;
        OutlineKind kind;
        const char* word;
    };
    for (const Typed& typed : {Typed{"notes", OutlineKind::Notes, "engine"},
                               Typed{"filesystem", OutlineKind::FileSystem, "libqt6"},
                               Typed{"python", OutlineKind::PythonSources, "walrus"}}) {
        const std::string word = typed.word;
        for (const bool backwards : {false, true}) {
            for (std::size_t length = 1; length <= word.size(); ++length) {
                const std::string from = backwards ? word.substr(0, length) : word.substr(0, length - 1);
                const std::string to = backwards ? word.substr(0, length - 1) : word.substr(0, length);
                const std::string name = std::string("BM_Keystroke/") + typed.group + "/\"" + from + "\"->\"" + to + "\"";
                kept.emplace_back(from.begin(), from.end());
                const std::u16string_view before = kept.back();
                kept.emplace_back(to.begin(), to.end());
                const std::u16string_view filter = kept.back();
                const OutlineKind kind = typed.kind;
                // A fixed count of keystrokes: the untimed set-up before each
                // costs more than the keystroke, often far more ("e" -> "").
                for (const auto& [lines, keystrokes] : {std::pair{1'000'000, 20}, std::pair{10'000'000, 4}}) {
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                        BM_Keystroke(state, kind, before, filter, backwards);
                    })->ArgName("lines")->Arg(lines)->Iterations(keystrokes)->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
}

const bool typingRegistered = (registerTyping(), true);

/// The outline whose first line is 70,000 levels deep, then 10^6 lines "a"
/// at level 0: reading it and rebuilding it must stay linear, the deep
/// level counted once at load.
void BM_DeepFirstLine(benchmark::State& state, std::u16string_view filter)
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvel-bench-cache" / "deep-first-line.txt";
        std::error_code error;
        if (!std::filesystem::exists(path, error)) {
            std::u16string text = u"\uFEFF" + std::u16string(70'000, u'\t') + u"deep\r\n";
            for (int i = 0; i < 1'000'000; ++i)
                text += u"a\r\n";
            std::filesystem::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
        }
        return path;
    }();
    zelm::OutlineLines lines;
    zelm::OutlineTree tree;
    bool searchMode = false;
    for (auto _ : state) {
        zelm::ReadOutlineFile(file, lines);
        zelm::BuildTree(tree, lines, std::u16string(filter), searchMode);
        benchmark::DoNotOptimize(tree.NodeCount());
    }
    state.counters["nodes"] = static_cast<double>(tree.NodeCount());
    state.counters["first_level"] = static_cast<double>(lines.Level(0));
}

/// The floor for a filtered rebuild: every occurrence of the filter in the
/// whole decoded text with std::u16string_view::find (case-sensitive, which
/// only makes the floor lower).
void BM_PlainScan(benchmark::State& state, Filter filter)
{
    const Outline& o = outline(static_cast<std::size_t>(state.range(0)));
    const std::u16string_view text = o.text;
    const std::u16string_view needle = filterText(filter);
    if (text.empty()) {
        state.SkipWithError("no plain text kept at this size");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (std::size_t at = text.find(needle); at != std::u16string_view::npos;
             at = text.find(needle, at + needle.size()))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
    setCommonCounters(state, o);
    state.counters["occurrences"] = static_cast<double>(found);
}

/// Memory of the master line list against the file, and of the tree after an
/// empty-filter rebuild against its nodes. The time is meaningless; the
/// counters are the result.
void BM_Memory(benchmark::State& state)
{
    const Outline& o = outline(static_cast<std::size_t>(state.range(0)));
    const double lineCount = static_cast<double>(o.lines.Count());

    zelm::OutlineLines lines;
    const std::size_t before = heapStartPeak();
    zelm::ReadOutlineFile(o.file, lines);
    const std::size_t heapHeld = heapLive.load() - before;
    const std::size_t heapPeakRead = heapPeak.load() - before;

    zelm::OutlineTree tree;
    bool searchMode = false;
    zelm::BuildTree(tree, lines, {}, searchMode);

    std::size_t usage = 0;
    for (auto _ : state) {
        usage = lines.MemoryUsage();
        benchmark::DoNotOptimize(usage);
        benchmark::DoNotOptimize(tree.MemoryUsage());
    }
    const double fileBytes = static_cast<double>(o.fileBytes);
    setCommonCounters(state, o);
    state.counters["lines_MemoryUsage"] = static_cast<double>(usage);
    state.counters["lines_beyond_file_per_line"] = (static_cast<double>(usage) - fileBytes) / lineCount;
    // 8 bytes of line word and 4 of letter set a line, the lowest levels of
    // every 64 lines (2 bytes) and the lines at level 0.
    state.counters["lines_target_met"] = static_cast<double>(usage) <= fileBytes + 12.1 * lineCount ? 1 : 0;
    state.counters["lines_heap_beyond_file_per_line"] = (static_cast<double>(heapHeld) - fileBytes) / lineCount;
    state.counters["read_peak_beyond_file_per_line"] = (static_cast<double>(heapPeakRead) - fileBytes) / lineCount;
    const double nodes = static_cast<double>(tree.NodeCount());
    state.counters["tree_MemoryUsage"] = static_cast<double>(tree.MemoryUsage());
    state.counters["tree_bytes_per_node"] = static_cast<double>(tree.MemoryUsage()) / nodes;
    // The child index is built on the first Child() call (a view showing rows).
    benchmark::DoNotOptimize(tree.Child(zelm::NoNode, 0));
    state.counters["tree_bytes_per_node_with_index"] = static_cast<double>(tree.MemoryUsage()) / nodes;

    // What the rebuilds keep of the filters typed: more filters than are
    // kept, so the cache is full.
    const std::size_t beforeTyping = lines.MemoryUsage();
    for (const char16_t* filter : {u"e", u"en", u"eng", u"engi", u"engin", u"engine", u"a", u"b", u"c", u"d"})
        zelm::BuildTree(tree, lines, filter, searchMode);
    state.counters["narrowing_bytes_per_line"] =
        (static_cast<double>(lines.MemoryUsage()) - static_cast<double>(beforeTyping)) / lineCount;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("lines")->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

void sizesUpTo10e7(benchmark::internal::Benchmark* b)
{
    sizes(b);
    b->Arg(10'000'000);
}

/// A word typed letter by letter into the file-system outline, and the
/// filters of its other shapes: almost every leaf, only folders, nothing.
void registerFileSystem()
{
    static std::deque<std::u16string> kept; // the views below stay valid as it grows
    const auto add = [](const char* group, OutlineKind kind, const char* filter) {
        const std::string name = std::string("BM_BuildTree/") + group + "/\"" + filter + "\"";
        kept.emplace_back(filter, filter + std::strlen(filter));
        const std::u16string_view text = kept.back();
        benchmark::RegisterBenchmark(name.c_str(), [kind, text](benchmark::State& state) {
            BM_BuildTreeWith(state, kind, text);
        })->ArgName("lines")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
    };
    for (const char* filter : {"l", "li", "lib", "libq", "libqt", "libqt6", "e", "/", "zqxj"})
        add("filesystem", OutlineKind::FileSystem, filter);
    for (const char* filter : {"en", "eng", "engi", "engin", "engine"})
        add("notes", OutlineKind::Notes, filter);
    for (const char* filter : {"w", "wa", "wal", "walr", "walru", "walrus", "self", "zqxj"})
        add("python", OutlineKind::PythonSources, filter);
}

const bool fileSystemRegistered = (registerFileSystem(), true);

} // namespace

BENCHMARK(BM_ReadOutlineFile)->Apply(sizesUpTo10e7);
BENCHMARK(BM_SplitLines)->Apply(sizes);
BENCHMARK(BM_SplitLevel)->Apply(sizes);
BENCHMARK_CAPTURE(BM_BuildTree, empty, Filter::Empty)->Apply(sizesUpTo10e7);
BENCHMARK_CAPTURE(BM_BuildTree, almost_all, Filter::AlmostAll)->Apply(sizesUpTo10e7);
BENCHMARK_CAPTURE(BM_BuildTree, one_percent, Filter::AboutOnePercent)->Apply(sizesUpTo10e7);
BENCHMARK_CAPTURE(BM_BuildTree, none, Filter::None)->Apply(sizesUpTo10e7);
BENCHMARK_CAPTURE(BM_DeepFirstLine, empty, u"")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepFirstLine, a, u"a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainScan, one_percent, Filter::AboutOnePercent)->Apply(sizes);
BENCHMARK_CAPTURE(BM_PlainScan, none, Filter::None)->Apply(sizes);
BENCHMARK(BM_Memory)->Apply(sizesUpTo10e7)->Iterations(1);

// --narrowest-scans: the matcher's narrowest vector scans, as on a processor
// without the wider ones (to compare the two in one binary).
int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--narrowest-scans") == 0)
            zelm::block_scans::UseNarrowest(true);
        else
            arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::AddCustomContext("block_scans", zelm::block_scans::InstructionSet());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

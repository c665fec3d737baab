// The rebuild in each case mode: AsciiFold, UnicodeFold and MatchCase on a
// generated German and Russian outline (ForeignOutlineGenerator.h) and on the
// English notes outline, 10^6 lines, with all cores and with 2. UnicodeFold
// should stay within twice AsciiFold's time on the non-English outline, and
// MatchCase should be no slower than AsciiFold. Each rebuild is a first
// search of its filter (what earlier rebuilds matched is dropped first).
//
//     build/release/bench/bench_casemode --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// gives the median of five repetitions of each. Every rebuild's counts are
// checked against leaves counted here, the plain way.

#include "ForeignOutlineGenerator.h"
#include "OutlineGenerator.h"

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/CaseMode.h>
#include <Zelm/OutlineCore/OutlineLines.h>
#include <Zelm/OutlineCore/OutlineTree.h>
#include "NarrowingCache.h"
#include "ParallelLoops.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace quorvel::bench;
using zelm::TCaseMode;

enum class Language { Foreign, English };

constexpr std::size_t lineCount = 1'000'000;

/// The outline of a language, made once per run.
const zelm::OutlineLines& outline(Language language)
{
    static std::map<Language, std::unique_ptr<zelm::OutlineLines>> made;
    std::unique_ptr<zelm::OutlineLines>& slot = made[language];
    if (!slot) {
        std::u16string text;
        if (language == Language::Foreign) {
            text = GenerateForeignOutlineText(lineCount);
        } else {
            const std::string bytes = GenerateOutlineBytes(lineCount);
            text.resize(bytes.size() / 2 - 1);
            std::memcpy(text.data(), bytes.data() + 2, text.size() * 2); // little-endian host, no mark
        }
        slot = std::make_unique<zelm::OutlineLines>(zelm::OutlineLines::FromText(text));
    }
    return *slot;
}

/// Leaves whose folded item text contains the folded filter, found with
/// std::u16string::find: the check on the rebuild's MatchCount.
std::size_t countMatchingLeaves(const zelm::OutlineLines& lines, std::u16string_view filter, TCaseMode mode)
{
    const std::u16string needle = zelm::FoldText(filter, mode);
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const bool leaf = i + 1 == lines.Count() || lines.Level(i + 1) <= lines.Level(i);
        if (leaf && zelm::FoldText(lines.ItemText(i), mode).find(needle) != std::u16string::npos)
            ++count;
    }
    return count;
}

/// zelm::BuildTree in a mode into a tree rebuilt again and again, as the
/// widget does on every keystroke; state.range(0) workers (0: all cores).
void BM_CaseMode(benchmark::State& state, Language language, TCaseMode mode, std::u16string_view filter)
{
    const zelm::OutlineLines& lines = outline(language);
    std::optional<zelm::parallel::WorkerLimit> limit;
    if (state.range(0) != 0)
        limit.emplace(static_cast<std::size_t>(state.range(0)));
    zelm::OutlineTree tree;
    bool searchMode = false;
    zelm::RebuildCounts counts;
    zelm::BuildTree(tree, lines, std::u16string(filter), searchMode, mode, counts);
    for (auto _ : state) {
        // A first search of the filter: what earlier rebuilds matched is
        // forgotten (a MatchCase list's capitals, made by the rebuild above,
        // stay, as they do for a user who types on).
        state.PauseTiming();
        zelm::NarrowingCacheLease::Drop(lines);
        state.ResumeTiming();
        zelm::BuildTree(tree, lines, std::u16string(filter), searchMode, mode, counts);
        benchmark::DoNotOptimize(counts.ShownCount);
        benchmark::ClobberMemory();
    }
    static std::map<std::pair<std::u16string, TCaseMode>, std::size_t> expected; // counted once per filter
    const auto key = std::pair{std::u16string(filter) + (language == Language::English ? u"|en" : u""), mode};
    if (!expected.contains(key))
        expected[key] = countMatchingLeaves(lines, filter, mode);
    if (counts.MatchCount != expected[key] || counts.ShownCount != tree.NodeCount()) {
        state.SkipWithError("the rebuild's counts differ from the leaves counted here");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.Count()));
    state.counters["matched"] = static_cast<double>(counts.MatchCount);
    state.counters["shown"] = static_cast<double>(counts.ShownCount);
}

void registerAll()
{
    static std::deque<std::u16string> kept; // the views below stay valid as it grows
    struct Filter {
        Language language;
        const char* name;
        std::u16string text;
    };
    const Filter filters[] = {
        {Language::Foreign, "ueber", u"über"},
        {Language::Foreign, "UEBER", u"ÜBER"},
        {Language::Foreign, "moskva", u"москва"},
        {Language::Foreign, "DOM", u"ДОМ"},
        {Language::Foreign, "cyrillic_e", u"е"},
        {Language::Foreign, "odos", u"οδός"},
        {Language::Foreign, "marker", std::u16string(ForeignMarkerWord)},
        {Language::Foreign, "none", u"zqxj"},
        {Language::English, "en_e", u"e"},
        {Language::English, "en_E", u"E"},
        {Language::English, "en_t", u"t"},
        {Language::English, "en_en", u"en"},
        {Language::English, "en_engine", u"engine"},
        {Language::English, "en_marker", std::u16string(MarkerWord)},
    };
    for (const Filter& filter : filters) {
        kept.push_back(filter.text);
        const std::u16string_view text = kept.back();
        for (const TCaseMode mode : {TCaseMode::AsciiFold, TCaseMode::UnicodeFold, TCaseMode::MatchCase}) {
            const std::string name = std::string("BM_CaseMode/") + filter.name + "/" + zelm::CaseModeName(mode);
            const Language language = filter.language;
            benchmark::RegisterBenchmark(name.c_str(), [language, mode, text](benchmark::State& state) {
                BM_CaseMode(state, language, mode, text);
            })->ArgName("workers")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
        }
    }
}

const bool registered = (registerAll(), true);

} // namespace

BENCHMARK_MAIN();

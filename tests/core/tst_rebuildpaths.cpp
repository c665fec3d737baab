// The rebuild's two prunes and the parallel line split: the parallel prune of
// a well-formed outline must give exactly what the prune one line after the
// other gives, and the split exactly what splitting line by line gives,
// wherever the chunk borders fall and on one thread or many. So must the
// rebuilds that reuse which lines earlier filters matched, whatever came
// before them.

#include "CoreTestSupport.h"

#include "FoldedSearch.h"
#include "LetterSet.h"
#include "LineMatcher.h"
#include "NarrowingCache.h"
#include "ParallelLoops.h"
#include "RebuildPaths.h"

#include <QTest>

#include <random>
#include <thread>
#include <vector>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

namespace {

/// A tree filled one node at a time through AddChild, as a tree that watches
/// each node gets it: a third way to the same tree.
class NodeByNodeTree : public zelm::OutlineTree {};

enum class Shape { WellFormed, FirstIndented, Jumps, Staircase, Flat };

/// A random outline of the given shape; every line's text from a small
/// alphabet with both cases, a space and an accented letter.
std::u16string RandomOutline(Shape shape, unsigned seed, std::size_t count)
{
    std::mt19937 random(seed);
    const std::u16string letters = u"abqzAB \u00E9-";
    std::u16string text;
    int level = shape == Shape::FirstIndented ? 1 + static_cast<int>(random() % 3) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            const unsigned roll = random() % 100;
            switch (shape) {
            case Shape::Flat: level = 0; break;
            case Shape::Staircase: level = roll < 60 ? level + 1 : std::max(0, level - 1 - static_cast<int>(roll % 3)); break;
            case Shape::Jumps:
                if (roll < 8) {
                    level += 2 + static_cast<int>(random() % 3);
                    break;
                }
                [[fallthrough]];
            default:
                if (roll < 45)
                    ++level;
                else if (roll >= 80)
                    level = static_cast<int>(random() % static_cast<unsigned>(level + 1));
            }
        }
        for (int k = 0; k < level; ++k)
            text += random() % 3 == 0 ? u' ' : u'\t';
        const unsigned length = random() % 6;
        for (unsigned k = 0; k < length; ++k) {
            char16_t c = letters[random() % letters.size()];
            if (k == 0 && c == u' ')
                c = u'x'; // a leading space would be indentation
            text += c;
        }
        const unsigned end = random() % 3;
        text += end == 0 ? u"\r\n" : end == 1 ? u"\n" : u"\r";
    }
    return text;
}

/// A row's random outline, split with the row's chunk size, and the row's
/// number of workers for as long as it lives.
struct RowOutline {
    zelm::parallel::WorkerLimit Limit;
    zelm::OutlineLines Lines;

    RowOutline(int shape, unsigned seed, int chunkItems, int workers, std::size_t count)
        : Limit(static_cast<std::size_t>(workers)),
          Lines((zelm::parallel::ForceChunkItems(static_cast<std::size_t>(chunkItems)),
                 zelm::OutlineLines::FromText(RandomOutline(static_cast<Shape>(shape), seed, count))))
    {
    }
};

/// The matches of a filtered tree counted from the tree itself: its nodes
/// without children whose text holds the filter, A-Z folded.
std::size_t matchesInTree(const zelm::OutlineTree& tree, const QString& filter)
{
    const auto folded = [](std::u16string text) {
        for (char16_t& c : text)
            c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
        return text;
    };
    const std::u16string needle = folded(U(filter));
    std::size_t matches = 0;
    for (std::size_t node = 0; node < tree.NodeCount() && !needle.empty(); ++node) {
        const auto id = static_cast<zelm::NodeId>(node);
        matches += !tree.HasChildren(id) && folded(std::u16string(tree.Text(id))).find(needle) != std::u16string::npos;
    }
    return matches;
}

/// What a rebuild made: its outcome and the tree in pre-order, and its
/// counts where they differ from the tree's.
QString Rebuilt(zelm::OutlineTree& tree, const zelm::OutlineLines& lines, const QString& filter, zelm::PrunePath path)
{
    bool searchMode = false;
    zelm::RebuildCounts counts{99, 99};
    const QString outcome = Outcome(
        [&] { zelm::BuildTree(tree, lines, U(filter), searchMode, zelm::TCaseMode::AsciiFold, counts, path); });
    QString text = outcome + u'|' + PreOrder(tree).join(u';') + u'|' + ExpandedState(tree) + u'|' + TreeProblems(tree);
    const std::size_t matches = matchesInTree(tree, filter);
    if (counts.MatchCount != matches || counts.ShownCount != tree.NodeCount())
        text += u"|counted %1 matches and %2 nodes of %3 and %4"_s.arg(counts.MatchCount)
                    .arg(counts.ShownCount)
                    .arg(matches)
                    .arg(tree.NodeCount());
    return text;
}

} // namespace

class TestRebuildPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { zelm::parallel::ForceChunkItems(0); }

    void splitIsTheSameInChunks_data();
    void splitIsTheSameInChunks();
    void fastAndExactPrunesAgree_data();
    void fastAndExactPrunesAgree();
    void bothMatchStrategiesAreUsed();
    void levelErrorAtEveryChunkBorder();
    void ancestorsInEarlierChunks_data();
    void ancestorsInEarlierChunks();
    void levelsBeyondTheLineWord();
    void parentsFromLevelsMatchTheIndex_data();
    void parentsFromLevelsMatchTheIndex();
    void typingAgreesWithThePlainPath_data();
    void typingAgreesWithThePlainPath();
    void previousAtOrAboveAgreesWithAWalk();
    void farAncestorsFromTheMatches();
    void ancestorAboveLinesWithoutMatches();
    void narrowingCacheKeepsTheRightFilters();
    void loadDropsWhatEarlierFiltersMatched();
    void editsAndCaseModesDropWhatEarlierFiltersMatched();
    void rebuildsAtOnceFromOneList();
};

void TestRebuildPaths::splitIsTheSameInChunks_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("chunkItems");
    QTest::addColumn<int>("workers");
    for (const int shape : {0, 1, 2, 3, 4}) {
        for (const unsigned seed : {11u, 12u}) {
            for (const int chunk : {1, 2, 3, 7, 50}) {
                for (const int workers : {1, 8})
                    QTest::addRow("shape %d, seed %u, chunk %d, %d workers", shape, seed, chunk, workers)
                        << shape << seed << chunk << workers;
            }
        }
    }
}

// The split in chunks of a few code units, so that borders fall inside CR LF
// pairs, indentation and level jumps, against the same text split whole.
void TestRebuildPaths::splitIsTheSameInChunks()
{
    QFETCH(int, shape);
    QFETCH(unsigned, seed);
    QFETCH(int, chunkItems);
    QFETCH(int, workers);

    std::u16string text = RandomOutline(static_cast<Shape>(shape), seed, 60);
    if (seed % 2 == 0)
        text.insert(text.size() * 2 / 3, 1, u'\0'); // the text ends there
    const zelm::parallel::WorkerLimit limit(static_cast<std::size_t>(workers));
    const zelm::OutlineLines whole = zelm::OutlineLines::FromText(text);
    zelm::parallel::ForceChunkItems(static_cast<std::size_t>(chunkItems));
    const zelm::OutlineLines chunked = zelm::OutlineLines::FromText(text);

    // The line by line reference: the reading rules applied one unit at a time.
    std::vector<std::u16string> expected;
    for (std::size_t at = 0; at < text.size() && text[at] != u'\0';) {
        std::size_t end = at;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n' && text[end] != u'\0')
            ++end;
        expected.push_back(text.substr(at, end - at));
        at = end;
        if (at < text.size() && text[at] == u'\r')
            ++at;
        if (at < text.size() && text[at] == u'\n')
            ++at;
    }
    std::size_t jump = expected.size();
    std::vector<std::uint32_t> topLevel;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t level = zelm::SplitLevel(expected[i]).Level;
        const std::size_t before = i <= 1 ? 0 : zelm::SplitLevel(expected[i - 1]).Level;
        if (i != 0 && level > before + 1 && jump == expected.size())
            jump = i;
        if (level == 0)
            topLevel.push_back(static_cast<std::uint32_t>(i));
    }
    const bool wellFormed = jump == expected.size()
        && (expected.empty() || zelm::SplitLevel(expected[0]).Level == 0);

    for (const zelm::OutlineLines* lines : {&whole, &chunked}) {
        QCOMPARE(lines->Count(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(Q(lines->Line(i)), Q(expected[i]));
            QCOMPARE(lines->Level(i), zelm::SplitLevel(expected[i]).Level);
            QCOMPARE(Q(lines->ItemText(i)), Q(zelm::SplitLevel(expected[i]).Text));
            QCOMPARE(lines->LetterSet(i), zelm::LetterSetOf(zelm::SplitLevel(expected[i]).Text));
        }
        QCOMPARE(lines->FirstLevelJump(), jump);
        QCOMPARE(lines->WellFormed(), wellFormed);
        QCOMPARE(lines->TopLevelLines(), topLevel);
    }
}

void TestRebuildPaths::fastAndExactPrunesAgree_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("chunkItems");
    QTest::addColumn<int>("workers");
    // Filters whose letters most lines hold are found by one scan over the
    // text, the rare ones ("q-\xC3\xA9", and in some outlines "\xC3\xA9-a" and
    // "-\xC3\xA9b") line by line.
    const char* const filters[] = {"", "a", "B", "ab", "q z", "\xC3\xA9", "-", "zz", "nothing", "\xC3\xA9-a",
                                   "-\xC3\xA9" "b", "q-\xC3\xA9"};
    for (const int shape : {0, 1, 2, 3, 4}) {
        for (const unsigned seed : {1u, 2u}) {
            for (const char* filter : filters) {
                for (const int chunk : {0, 1, 3, 40}) {
                    for (const int workers : {1, 6})
                        QTest::addRow("shape %d, seed %u, \"%s\", chunk %d, %d workers", shape, seed, filter, chunk,
                                      workers)
                            << shape << seed << QString::fromUtf8(filter) << chunk << workers;
                }
            }
        }
    }
}

// The fastest rebuild, the exact prune and a tree filled node by node give
// the same tree, the same error and the same partial tree, and for a
// well-formed outline the leaves that match with their ancestors.
void TestRebuildPaths::fastAndExactPrunesAgree()
{
    QFETCH(int, shape);
    QFETCH(unsigned, seed);
    QFETCH(QString, filter);
    QFETCH(int, chunkItems);
    QFETCH(int, workers);
    const RowOutline row(shape, seed, chunkItems, workers, 400);
    const zelm::OutlineLines& lines = row.Lines;
    QCOMPARE(lines.WellFormed(), shape == 0 || shape == 3 || shape == 4);

    zelm::OutlineTree fast;
    zelm::OutlineTree exact;
    zelm::OutlineTree fromMatches;
    NodeByNodeTree byNode;
    const QString fastResult = Rebuilt(fast, lines, filter, zelm::PrunePath::Fastest);
    QCOMPARE(Rebuilt(exact, lines, filter, zelm::PrunePath::Exact), fastResult);
    QCOMPARE(Rebuilt(fromMatches, lines, filter, zelm::PrunePath::FromMatches), fastResult);
    QCOMPARE(Rebuilt(byNode, lines, filter, zelm::PrunePath::Fastest), fastResult);

    if (lines.WellFormed()) {
        // Matching leaves and their ancestors, found the plain way.
        std::u16string needle = U(filter);
        zelm::FoldCase(needle);
        std::vector<bool> keep(lines.Count(), needle.empty());
        for (std::size_t i = 0; i < lines.Count() && !needle.empty(); ++i) {
            const bool leaf = i + 1 == lines.Count() || lines.Level(i + 1) <= lines.Level(i);
            if (!leaf || !ContainsFolded(lines.ItemText(i), needle))
                continue;
            keep[i] = true;
            std::size_t want = lines.Level(i);
            for (std::size_t k = i; want > 0 && k-- > 0;) {
                if (lines.Level(k) == want - 1) {
                    keep[k] = true;
                    --want;
                }
            }
        }
        QStringList expected;
        for (std::size_t i = 0; i < lines.Count(); ++i) {
            if (keep[i])
                expected << QString::number(lines.Level(i)) + u':' + Q(lines.ItemText(i));
        }
        QCOMPARE(PreOrder(fast), expected);
    }
}

// The filters above reach both ways of matching: one scan over the text for
// common letters, a search per admitted line for rare ones, with matches.
void TestRebuildPaths::bothMatchStrategiesAreUsed()
{
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(RandomOutline(Shape::WellFormed, 1, 400));
    for (const auto& [filter, oneScan] : {std::pair{u"ab"s, true}, std::pair{u"q-\u00E9"s, false}}) {
        const zelm::LineMatcher matcher(filter);
        QCOMPARE(matcher.ManyCandidates(lines), oneScan);
        QVERIFY(!zelm::FindMatchingLines(lines, filter).empty());
    }
}

// A level jump right before, on and after every possible chunk border: the
// same error and the same partial tree.
void TestRebuildPaths::levelErrorAtEveryChunkBorder()
{
    const QString outline = QStringLiteral("0:a;1:b;1:c;3:Deep x;0:d;1:e x");
    for (const QString& filter : {QString(), QStringLiteral("x"), QStringLiteral("c")}) {
        QString expected;
        for (int chunk = 0; chunk <= 12; ++chunk) {
            zelm::parallel::ForceChunkItems(static_cast<std::size_t>(chunk));
            const zelm::OutlineLines lines = ParseOutline(outline);
            QVERIFY(!lines.WellFormed());
            QCOMPARE(lines.FirstLevelJump(), std::size_t{3});
            zelm::OutlineTree tree;
            const QString result = Rebuilt(tree, lines, filter, zelm::PrunePath::Fastest);
            if (chunk == 0)
                expected = result;
            QCOMPARE(result, expected);
        }
        QVERIFY2(filter == u"c"_s || expected.startsWith(u"ETreeViewError: Invalid level (3) for item \"Deep x\""_s),
                 qPrintable(expected));
    }
}

void TestRebuildPaths::ancestorsInEarlierChunks_data()
{
    QTest::addColumn<int>("chunkItems");
    QTest::addColumn<int>("workers");
    for (const int chunk : {1, 2, 5, 16, 100}) {
        for (const int workers : {1, 4})
            QTest::addRow("chunk %d, %d workers", chunk, workers) << chunk << workers;
    }
}

// A matched leaf far below its ancestors, with many chunks of unmatched
// deeper lines between, and a second match whose ancestors the first one
// already brought in.
void TestRebuildPaths::ancestorsInEarlierChunks()
{
    QFETCH(int, chunkItems);
    QFETCH(int, workers);
    QString outline = QStringLiteral("0:Root;1:Mid;2:Low;3:first filler");
    for (int i = 0; i < 60; ++i)
        outline += QStringLiteral(";3:filler %1;4:under %1").arg(i);
    outline += QStringLiteral(";3:Target;2:Other;3:target too;0:After;1:no");

    const zelm::parallel::WorkerLimit limit(static_cast<std::size_t>(workers));
    zelm::parallel::ForceChunkItems(static_cast<std::size_t>(chunkItems));
    const zelm::OutlineLines lines = ParseOutline(outline);
    QVERIFY(lines.WellFormed());
    const BuiltOutline built(ParseOutline(outline), QStringLiteral("TARGET"));
    QCOMPARE(RenderTree(built.tree), QStringLiteral("Root(Mid(Low(Target),Other(target too)))"));
    QCOMPARE(TreeProblems(built.tree), QString());
}

// Levels above what a line's word holds are counted once at load and read
// back exactly, in the tree and in the level error.
void TestRebuildPaths::levelsBeyondTheLineWord()
{
    const auto indent = [](std::size_t count) { return std::u16string(count, u'\t'); };
    const std::u16string text = indent(65600) + u"Top\r\n\tChild\r\n" + indent(65535) + u"Saturated\r\n"
        + indent(65534) + u"Largest saved\r\n";
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(text);
    QCOMPARE(lines.Count(), std::size_t{4});
    QCOMPARE(lines.Level(0), std::size_t{65600});
    QCOMPARE(lines.Level(2), std::size_t{65535});
    QCOMPARE(lines.Level(3), std::size_t{65534});
    QCOMPARE(Q(lines.ItemText(0)), QStringLiteral("Top"));
    QCOMPARE(lines.FirstLevelJump(), std::size_t{2});

    const BuiltOutline built(zelm::OutlineLines::FromText(text.substr(0, text.find(u"\r\n\t\t") + 2)));
    QCOMPARE(RenderTree(built.tree), QStringLiteral("Top(Child)"));

    zelm::OutlineTree tree;
    bool searchMode = false;
    for (const std::u16string& filter : {u""s, u"a"s}) {
        QCOMPARE(Outcome([&] { zelm::BuildTree(tree, lines, filter, searchMode); }),
                 QStringLiteral("ETreeViewError: Invalid level (65535) for item \"Saturated\""));
        // Filtered, Top is a leaf without a match and Child, left alone
        // before a deeper line, becomes the first node.
        QCOMPARE(RenderTree(tree), filter.empty() ? QStringLiteral("Top(Child)") : QStringLiteral("Child"));
    }
}

void TestRebuildPaths::parentsFromLevelsMatchTheIndex_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("filter");
    for (const int shape : {0, 1, 3, 4}) {
        for (const char* filter : {"", "a", "q z"})
            QTest::addRow("shape %d, \"%s\"", shape, filter) << shape << QString::fromUtf8(filter);
    }
}

// Parent and HasNextSibling answered from the levels (skipping blocks of
// nodes by their lowest level) agree with the child index, over enough nodes
// to skip whole blocks of 64 and 4096 both ways.
void TestRebuildPaths::parentsFromLevelsMatchTheIndex()
{
    QFETCH(int, shape);
    QFETCH(QString, filter);
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(RandomOutline(static_cast<Shape>(shape), 5, 20000));
    zelm::OutlineTree fromLevels;
    zelm::OutlineTree indexed;
    bool searchMode = false;
    Outcome([&] { zelm::BuildTree(fromLevels, lines, U(filter), searchMode); });
    Outcome([&] { zelm::BuildTree(indexed, lines, U(filter), searchMode); });
    QCOMPARE(fromLevels.NodeCount(), indexed.NodeCount());
    if (indexed.NodeCount() != 0)
        QCOMPARE(indexed.Row(0), std::size_t{0}); // builds the child index
    for (std::size_t n = 0; n < indexed.NodeCount(); ++n) {
        const auto node = static_cast<zelm::NodeId>(n);
        QCOMPARE(fromLevels.Parent(node), indexed.Parent(node));
        const zelm::NodeId parent = indexed.Parent(node);
        QCOMPARE(fromLevels.HasNextSibling(node), indexed.Row(node) + 1 < indexed.ChildCount(parent));
    }
    QCOMPARE(TreeProblems(indexed), QString());
}

void TestRebuildPaths::typingAgreesWithThePlainPath_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("chunkItems");
    QTest::addColumn<int>("workers");
    for (const int shape : {0, 2, 3}) {
        for (const int chunk : {0, 1, 37, 64, 130}) {
            for (const int workers : {1, 6})
                QTest::addRow("shape %d, chunk %d, %d workers", shape, chunk, workers)
                    << shape << 21u << chunk << workers;
        }
    }
}

// Filters typed on letter by letter, taken back, met again in the other
// case, replaced by others and one not containing the last: every rebuild
// through the fastest path, which narrows from the filters before, gives
// what the plain path gives on a tree of its own.
void TestRebuildPaths::typingAgreesWithThePlainPath()
{
    QFETCH(int, shape);
    QFETCH(unsigned, seed);
    QFETCH(int, chunkItems);
    QFETCH(int, workers);
    const RowOutline row(shape, seed, chunkItems, workers, 3000);
    const zelm::OutlineLines& lines = row.Lines;
    // "abq" is rare enough that "abqa" is searched among its lines alone.
    QVERIFY(zelm::FindMatchingLines(lines, u"abq").size() * 16 < lines.Count());
    QVERIFY(!zelm::FindMatchingLines(lines, u"abqa").empty() || !zelm::FindMatchingLines(lines, u"abqb").empty());

    const QStringList filters = {u"a"_s, u"ab"_s, u"abq"_s, u"abqa"_s, u"abq"_s, u"abqb"_s, u"ab"_s, u"AB"_s, u"aBq"_s, u""_s,   u"b"_s,
                                 u"bq"_s, u"abq"_s, u"q"_s, u"qa"_s, u"q z"_s, u"\u00E9"_s, u"\u00E9-"_s, u"\u00E9-a"_s, u"a"_s, u""_s,
                                 u"zz"_s, u"zzz"_s, u"b"_s, u"ba"_s, u"bab"_s, u"baba"_s, u"bab"_s, u"ba"_s, u"b"_s, u"a"_s, u"ab"_s};
    zelm::OutlineTree typed; // one tree through the whole sequence, as the widget's
    zelm::OutlineTree typedFromMatches;
    for (const QString& filter : filters) {
        zelm::OutlineTree plain;
        const QString expected = Rebuilt(plain, lines, filter, zelm::PrunePath::Exact);
        QCOMPARE(Rebuilt(typed, lines, filter, zelm::PrunePath::Fastest), expected);
        QCOMPARE(Rebuilt(typedFromMatches, lines, filter, zelm::PrunePath::FromMatches), expected);
    }
}

// The last line at or above a level before a line, with runs of 64 and 4,096
// deeper lines passed over, against a walk back line by line.
void TestRebuildPaths::previousAtOrAboveAgreesWithAWalk()
{
    for (const Shape shape : {Shape::WellFormed, Shape::Staircase, Shape::Jumps}) {
        const zelm::OutlineLines lines = zelm::OutlineLines::FromText(RandomOutline(shape, 3, 9000));
        std::mt19937 random(4);
        for (int query = 0; query < 3000; ++query) {
            const std::size_t line = random() % (lines.Count() + 1);
            const std::size_t level = random() % 12;
            std::size_t expected = SIZE_MAX;
            for (std::size_t k = line; k-- > 0;) {
                if (lines.Level(k) <= level) {
                    expected = k;
                    break;
                }
            }
            QCOMPARE(lines.PreviousAtOrAbove(line, level), expected);
        }
    }
}

// Leaves whose ancestors lie thousands of lines above them, across runs of
// 64 and 4,096 deeper lines, and leaves sharing some ancestors: the prune
// from the matches alone keeps what the plain one keeps.
void TestRebuildPaths::farAncestorsFromTheMatches()
{
    QString outline = QStringLiteral("0:Root;1:Mid;2:Low;3:target first");
    for (int i = 0; i < 5000; ++i)
        outline += QStringLiteral(";3:filler %1;4:under %1").arg(i);
    outline += QStringLiteral(";3:Target;2:Other");
    for (int i = 0; i < 3000; ++i)
        outline += QStringLiteral(";3:more %1").arg(i);
    outline += QStringLiteral(";3:target too;1:Side;2:target side;0:After;1:no target;1:no");
    const zelm::OutlineLines lines = ParseOutline(outline);
    QVERIFY(lines.WellFormed());
    for (const QString& filter : {QStringLiteral("target"), QStringLiteral("TARGET T"), QStringLiteral("3")}) {
        zelm::OutlineTree plain;
        zelm::OutlineTree fromMatches;
        QCOMPARE(Rebuilt(fromMatches, lines, filter, zelm::PrunePath::FromMatches),
                 Rebuilt(plain, lines, filter, zelm::PrunePath::Exact));
    }
    const BuiltOutline built(ParseOutline(outline), QStringLiteral("target"));
    QCOMPARE(RenderTree(built.tree),
             QStringLiteral("Root(Mid(Low(target first,Target),Other(target too)),Side(target side)),After(no target)"));
}

// The walk passes over a word of 64 lines at once where none matches and no
// ancestor is wanted; one that holds the ancestor of the matches below it is
// walked, with the matches scanned for and with them known from the rebuild
// before.
void TestRebuildPaths::ancestorAboveLinesWithoutMatches()
{
    QString outline;
    for (int i = 0; i < 64; ++i)
        outline += QStringLiteral("0:top %1;").arg(i);
    outline += QStringLiteral("0:Folder");
    for (int i = 0; i < 63; ++i)
        outline += QStringLiteral(";1:other %1").arg(i);
    for (int i = 0; i < 1000; ++i)
        outline += QStringLiteral(";1:seen %1").arg(i);
    outline += QStringLiteral(";0:After");
    const zelm::OutlineLines lines = ParseOutline(outline);
    QVERIFY(lines.WellFormed());
    zelm::OutlineTree plain;
    const QString expected = Rebuilt(plain, lines, u"ee"_s, zelm::PrunePath::Exact);
    QVERIFY(expected.contains(u"0:Folder;1:seen 0;"_s));
    for (int round = 0; round < 2; ++round) { // scanned, then known
        zelm::OutlineTree fast;
        QCOMPARE(Rebuilt(fast, lines, u"ee"_s, zelm::PrunePath::Fastest), expected);
    }
}

// The cache finds a filter again, narrows from the filter inside the new one
// that matched the fewest lines, and makes room by dropping the filter used
// least recently, never the one it narrows from.
void TestRebuildPaths::narrowingCacheKeepsTheRightFilters()
{
    zelm::NarrowingCache cache;
    const auto add = [&](std::u16string_view text, std::size_t matches, const zelm::NarrowingCache::Filter* keep) {
        zelm::NarrowingCache::Filter& slot = cache.Claim(keep);
        QVERIFY(!slot.Valid);
        slot.Text.assign(text);
        slot.Matches = matches;
        slot.Valid = true;
    };
    add(u"e", 900, nullptr);
    add(u"en", 300, nullptr);
    add(u"ng", 40, nullptr);
    QVERIFY(cache.Find(u"eng") == nullptr);
    QVERIFY(cache.Find(u"en") != nullptr);
    QCOMPARE(cache.Narrowest(u"eng")->Text, u"ng"s);
    QCOMPARE(cache.Narrowest(u"xen")->Text, u"en"s);
    QVERIFY(cache.Narrowest(u"n") == nullptr);
    QVERIFY(cache.Narrowest(u"abc") == nullptr);

    // Full: the next claim drops the least recently used filter. "e" was
    // used last of the first three only when it was added; the others since.
    for (std::size_t i = 3; i < zelm::NarrowingCache::MaxFilters; ++i)
        add(u"f" + std::u16string(i, u'x'), 1, nullptr);
    QVERIFY(cache.Find(u"en") != nullptr);
    QVERIFY(cache.Find(u"ng") != nullptr);
    const zelm::NarrowingCache::Filter* narrower = cache.Narrowest(u"e!");
    QCOMPARE(narrower->Text, u"e"s);
    add(u"e!", 5, narrower); // "e" is the oldest, but it is kept as the narrower
    QVERIFY(cache.Find(u"e") != nullptr);
    QVERIFY(cache.Find(u"fxxx") == nullptr); // the oldest after "e"
    QVERIFY(cache.Find(u"e!") != nullptr);
}

// A load replaces the line list and with it what earlier filters matched: the
// same filter on a new outline of as many lines finds the new lines.
void TestRebuildPaths::loadDropsWhatEarlierFiltersMatched()
{
    zelm::OutlineLines lines = zelm::OutlineLines::FromText(u"Root\r\n\talpha\r\n\tbeta\r\n");
    zelm::OutlineTree tree;
    QCOMPARE(Rebuilt(tree, lines, u"alp"_s, zelm::PrunePath::Fastest), u"ok|0:Root;1:alpha|all|"_s);
    QCOMPARE(Rebuilt(tree, lines, u"al"_s, zelm::PrunePath::Fastest), u"ok|0:Root;1:alpha|all|"_s);
    tree.Clear();
    lines = zelm::OutlineLines::FromText(u"Root\r\n\tgamma\r\n\tbetalp\r\n");
    QCOMPARE(Rebuilt(tree, lines, u"al"_s, zelm::PrunePath::Fastest), u"ok|0:Root;1:betalp|all|"_s);
    QCOMPARE(Rebuilt(tree, lines, u"alp"_s, zelm::PrunePath::Fastest), u"ok|0:Root;1:betalp|all|"_s);
    lines.Clear();
    QCOMPARE(Rebuilt(tree, lines, u"alp"_s, zelm::PrunePath::Fastest), u"ok||empty|"_s);
}

// Which lines an earlier filter matched is of the lines as they were: an
// edit of the list forgets it, and a filter in one case mode never stands
// for the same text in another.
void TestRebuildPaths::editsAndCaseModesDropWhatEarlierFiltersMatched()
{
    zelm::OutlineLines lines = zelm::OutlineLines::FromText(u"Root\r\n\talpha\r\n\tbeta\r\n\tALPINE\r\n");
    zelm::OutlineTree tree;
    QCOMPARE(Rebuilt(tree, lines, u"alp"_s, zelm::PrunePath::Fastest), u"ok|0:Root;1:alpha;1:ALPINE|all|"_s);
    tree.Clear();
    lines.SetItemText(2, u"alphabet");
    QCOMPARE(Rebuilt(tree, lines, u"alp"_s, zelm::PrunePath::Fastest),
             u"ok|0:Root;1:alpha;1:alphabet;1:ALPINE|all|"_s);
    QCOMPARE(Rebuilt(tree, lines, u"alph"_s, zelm::PrunePath::Fastest), u"ok|0:Root;1:alpha;1:alphabet|all|"_s);
    tree.Clear();
    lines.DeleteLines(1, 1);
    QCOMPARE(Rebuilt(tree, lines, u"alph"_s, zelm::PrunePath::Fastest), u"ok|0:Root;1:alphabet|all|"_s);
    // The same folded text in another mode: searched, not looked up.
    bool searchMode = false;
    zelm::RebuildCounts counts;
    zelm::BuildTree(tree, lines, u"alp", searchMode, zelm::TCaseMode::AsciiFold, counts);
    QCOMPARE(counts.MatchCount, std::size_t{2});
    zelm::BuildTree(tree, lines, u"alp", searchMode, zelm::TCaseMode::MatchCase, counts);
    QCOMPARE(counts.MatchCount, std::size_t{1});
    QCOMPARE(PreOrder(tree).join(u';'), u"0:Root;1:alphabet"_s);
    zelm::BuildTree(tree, lines, u"ALP", searchMode, zelm::TCaseMode::MatchCase, counts);
    QCOMPARE(PreOrder(tree).join(u';'), u"0:Root;1:ALPINE"_s);
}

// Rebuilds from one line list on several threads at once, each typing its
// own filters: each gets what the plain path gives.
void TestRebuildPaths::rebuildsAtOnceFromOneList()
{
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(RandomOutline(Shape::WellFormed, 8, 3000));
    const std::vector<QStringList> sequences = {{u"a"_s, u"ab"_s, u"abq"_s, u"ab"_s, u"a"_s}, {u"b"_s, u"ba"_s, u"bab"_s, u"ba"_s},
                                                {u"q"_s, u"q "_s, u"q z"_s, u"q"_s}, {u"ab"_s, u"abq"_s, u"abqa"_s, u"abq"_s}};
    std::vector<QString> failures(sequences.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < sequences.size(); ++t) {
        threads.emplace_back([&, t] {
            zelm::OutlineTree typed;
            for (int round = 0; round < 20 && failures[t].isEmpty(); ++round) {
                for (const QString& filter : sequences[t]) {
                    zelm::OutlineTree plain;
                    const QString fast = Rebuilt(typed, lines, filter, zelm::PrunePath::Fastest);
                    if (fast != Rebuilt(plain, lines, filter, zelm::PrunePath::Exact))
                        failures[t] = filter + QStringLiteral(": ") + fast.left(200);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const QString& failure : failures)
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_APPLESS_MAIN(TestRebuildPaths)
#include "tst_rebuildpaths.moc"

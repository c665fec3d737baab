// The core's sibling order: a rebuilt tree's children sorted in place of
// the file's order, subtrees with their roots, checked on small outlines
// and on random ones against a plain recursive sort.

#include "CoreTestSupport.h"

#include "ParallelLoops.h"

#include <Zelm/OutlineCore/SiblingOrder.h>

#include <QTest>

#include <algorithm>
#include <random>

using namespace coretest;
using zelm::NodeId;
using zelm::OutlineTree;

namespace {

/// Texts compared unit by unit; "=" texts compare equal to each other
/// whatever follows, so that stability shows.
bool textLess(std::u16string_view a, std::u16string_view b)
{
    const auto key = [](std::u16string_view text) { return text.starts_with(u'=') ? text.substr(0, 1) : text; };
    return key(a) < key(b);
}

class TextOrder : public zelm::LineOrder {
public:
    explicit TextOrder(const zelm::OutlineLines& lines) : lines_(lines) {}
    bool Less(std::size_t a, std::size_t b) override { return textLess(lines_.ItemText(a), lines_.ItemText(b)); }

private:
    const zelm::OutlineLines& lines_;
};

/// A plain recursive sort of what the tree shows: each node's children
/// stably sorted, rendered in tree notation.
QString referenceSorted(const OutlineTree& tree, NodeId parent = zelm::NoNode)
{
    std::vector<NodeId> kids;
    for (std::size_t row = 0; row < tree.ChildCount(parent); ++row)
        kids.push_back(tree.Child(parent, row));
    std::stable_sort(kids.begin(), kids.end(), [&](NodeId a, NodeId b) { return textLess(tree.Text(a), tree.Text(b)); });
    QStringList parts;
    for (const NodeId kid : kids) {
        QString part = Q(tree.Text(kid));
        if (tree.HasChildren(kid))
            part += u'(' + referenceSorted(tree, kid) + u')';
        parts << part;
    }
    return parts.join(u',');
}

/// A random outline of short texts drawn from few words (so that equal
/// texts are common), well formed or not.
QString randomOutline(std::mt19937& random, int lines, bool wellFormed)
{
    static const QStringList words{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"),
                                   QStringLiteral("=x"), QStringLiteral("=y"), QStringLiteral("ab")};
    QStringList out;
    int level = wellFormed ? 0 : int(random() % 3);
    for (int i = 0; i < lines; ++i) {
        out << QString::number(level) + u':' + words[int(random() % words.size())] + QString::number(i % 3);
        const int step = int(random() % 5);
        level = step == 0 ? level + 1 : step == 1 ? std::max(0, level - 1 - int(random() % 3)) : level;
        if (!wellFormed && random() % 40 == 0)
            level += 2; // a level jump: the tree ends before it
    }
    return out.join(u';');
}

/// An outline and its tree, the partial one when the outline jumps a level.
struct PartlyBuilt {
    zelm::OutlineLines lines;
    OutlineTree tree;
    bool searchMode = false;

    PartlyBuilt(const QString& notation, const QString& filter) : lines(ParseOutline(notation))
    {
        try {
            zelm::BuildTree(tree, lines, U(filter), searchMode);
        } catch (const zelm::ETreeViewError&) {
        }
    }
};

} // namespace

class TestSiblingSort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { zelm::parallel::ForceChunkItems(0); }

    void sortsEachSiblingGroup_data();
    void sortsEachSiblingGroup();
    void expandedStatesFollowTheirNodes();
    void randomOutlinesMatchARecursiveSort_data();
    void randomOutlinesMatchARecursiveSort();
    void renamesMendTheOrder();
};

void TestSiblingSort::sortsEachSiblingGroup_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sorted");

    QTest::newRow("whole outline, every level")
        << "0:c;1:z;1:y;2:q;2:p;0:a;1:n;0:b" << QString() << "a(n),b,c(y(p,q),z)";
    QTest::newRow("equal texts keep the file's order")
        << "0:=3;0:b;0:=1;1:k;0:=2" << QString() << "=3,=1(k),=2,b";
    QTest::newRow("filtered tree") << "0:c;1:zr;1:ar;0:a;1:r;1:x" << QStringLiteral("r") << "a(r),c(ar,zr)";
    // The first line is a top-level node whatever its indentation, also
    // when a sort moves it behind others.
    QTest::newRow("indented first line moves") << "1:z;1:b;2:c;0:a" << QString() << "a,z(b(c))";
    QTest::newRow("one node") << "0:a" << QString() << "a";
    QTest::newRow("no nodes") << "" << QString() << "";
}

void TestSiblingSort::sortsEachSiblingGroup()
{
    QFETCH(QString, outline);
    QFETCH(QString, filter);
    QFETCH(QString, sorted);

    BuiltOutline built(outline, filter);
    const QString unsorted = RenderTree(built.tree);
    const QStringList linesBefore = [&] {
        QStringList lines;
        for (NodeId node = 0; node < built.tree.NodeCount(); ++node)
            lines << QString::number(built.tree.SourceLine(node));
        return lines;
    }();

    built.tree.SortSiblings([&](NodeId a, NodeId b) { return textLess(built.tree.Text(a), built.tree.Text(b)); });
    QCOMPARE(RenderTree(built.tree), sorted);
    QCOMPARE(TreeProblems(built.tree), QString());
    // Every node still names its own line, and is found from it.
    for (NodeId node = 0; node < built.tree.NodeCount(); ++node) {
        const std::size_t line = built.tree.SourceLine(node);
        QCOMPARE(Q(built.tree.Text(node)), Q(built.lines.ItemText(line)));
        QCOMPARE(built.tree.NodeOfLine(line), node);
    }
    QCOMPARE(built.tree.ShowsEveryLine(), filter.isEmpty());

    // Ranks among the whole outline's siblings sort it the same.
    BuiltOutline ranked(outline, filter);
    ranked.tree.SortSiblingsByRank(
        zelm::RankAmongSiblings(ranked.lines, [&] { return std::make_unique<TextOrder>(ranked.lines); }));
    if (ranked.lines.WellFormed()) {
        QCOMPARE(RenderTree(ranked.tree), sorted);
        BuiltOutline like(outline, filter);
        const zelm::SortedOutline whole = zelm::SortWholeOutline(
            like.lines, zelm::RankAmongSiblings(like.lines, [&] { return std::make_unique<TextOrder>(like.lines); }));
        like.tree.SortSiblingsLike(whole.Order, whole.PositionOf);
        QCOMPARE(RenderTree(like.tree), sorted);
    }

    // Back in the lines' order: the tree as the rebuild made it.
    built.tree.RestoreLineOrder();
    QCOMPARE(RenderTree(built.tree), unsorted);
    QStringList linesAfter;
    for (NodeId node = 0; node < built.tree.NodeCount(); ++node)
        linesAfter << QString::number(built.tree.SourceLine(node));
    QCOMPARE(linesAfter, linesBefore);
    QCOMPARE(built.tree.ShowsWholeLines(), filter.isEmpty());
}

void TestSiblingSort::expandedStatesFollowTheirNodes()
{
    BuiltOutline built(QStringLiteral("0:c;1:z;2:q;1:y;2:p;0:a;1:n;2:m"));
    built.tree.SetExpanded(FindNode(built.tree, QStringLiteral("c")), true);
    built.tree.SetExpanded(FindNode(built.tree, QStringLiteral("y")), true);
    built.tree.SetExpanded(FindNode(built.tree, QStringLiteral("n")), true);
    built.tree.SortSiblings([&](NodeId a, NodeId b) { return built.tree.Text(a) < built.tree.Text(b); });
    QCOMPARE(RenderTree(built.tree, Marks::Expanded), QStringLiteral("a(n+(m)),c+(y+(p),z(q))"));
    built.tree.RestoreLineOrder();
    QCOMPARE(RenderTree(built.tree, Marks::Expanded), QStringLiteral("c+(z(q),y+(p)),a(n+(m))"));

    // A handler that throws leaves the tree as it was.
    built.tree.SortSiblings([&](NodeId a, NodeId b) { return built.tree.Text(a) < built.tree.Text(b); });
    const QString before = RenderTree(built.tree, Marks::Expanded);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, built.tree.SortSiblings([](NodeId, NodeId) -> bool {
        throw std::runtime_error("refused");
    }));
    QCOMPARE(RenderTree(built.tree, Marks::Expanded), before);
    QCOMPARE(TreeProblems(built.tree), QString());
}

void TestSiblingSort::randomOutlinesMatchARecursiveSort_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<int>("chunkItems");
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        for (const bool wellFormed : {true, false}) {
            for (const int chunk : {0, 5})
                QTest::addRow("seed %u, %s, chunks of %d", seed, wellFormed ? "well formed" : "jumps", chunk)
                    << seed << wellFormed << chunk;
        }
    }
}

void TestSiblingSort::randomOutlinesMatchARecursiveSort()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, wellFormed);
    QFETCH(int, chunkItems);
    const zelm::parallel::WorkerLimit workers(4);
    zelm::parallel::ForceChunkItems(static_cast<std::size_t>(chunkItems));

    std::mt19937 random(seed);
    const QString outline = randomOutline(random, 400, wellFormed);
    for (const QString& filter : {QString(), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("=")}) {
        PartlyBuilt byLess(outline, filter);
        const QString expected = referenceSorted(byLess.tree);
        byLess.tree.SortSiblings([&](NodeId a, NodeId b) { return textLess(byLess.tree.Text(a), byLess.tree.Text(b)); });
        QCOMPARE(RenderTree(byLess.tree), expected);
        QCOMPARE(TreeProblems(byLess.tree), QString());

        if (!byLess.lines.WellFormed())
            continue;
        PartlyBuilt byRank(outline, filter);
        byRank.tree.SortSiblingsByRank(
            zelm::RankAmongSiblings(byRank.lines, [&] { return std::make_unique<TextOrder>(byRank.lines); }));
        QCOMPARE(RenderTree(byRank.tree), expected);
        QCOMPARE(TreeProblems(byRank.tree), QString());

        // The whole outline sorted once, each tree ordered after it.
        PartlyBuilt like(outline, filter);
        const zelm::SortedOutline sorted = zelm::SortWholeOutline(
            like.lines, zelm::RankAmongSiblings(like.lines, [&] { return std::make_unique<TextOrder>(like.lines); }));
        like.tree.SortSiblingsLike(sorted.Order, sorted.PositionOf);
        QCOMPARE(RenderTree(like.tree), expected);
        QCOMPARE(TreeProblems(like.tree), QString());
    }
}

// A rename mends the whole outline's order where the renamed line's group
// lies; it stays what sorting the renamed outline afresh makes.
void TestSiblingSort::renamesMendTheOrder()
{
    std::mt19937 random(7);
    zelm::OutlineLines lines = ParseOutline(randomOutline(random, 300, true));
    const auto makeOrder = [&] { return std::make_unique<TextOrder>(lines); };
    std::vector<std::uint32_t> ranks = zelm::RankAmongSiblings(lines, makeOrder);
    zelm::SortedOutline sorted = zelm::SortWholeOutline(lines, ranks);
    static const std::u16string texts[] = {u"0", u"zz", u"=m", u"b1", u"a"};
    for (int round = 0; round < 60; ++round) {
        const std::size_t line = random() % lines.Count();
        lines.SetItemText(line, texts[random() % 5]);
        TextOrder order(lines);
        zelm::ResortRenamedLine(lines, line, order, ranks, sorted);
        const std::vector<std::uint32_t> freshRanks = zelm::RankAmongSiblings(lines, makeOrder);
        const zelm::SortedOutline fresh = zelm::SortWholeOutline(lines, freshRanks);
        QCOMPARE(ranks, freshRanks);
        QCOMPARE(sorted.Order, fresh.Order);
        QCOMPARE(sorted.PositionOf, fresh.PositionOf);
    }
}

QTEST_GUILESS_MAIN(TestSiblingSort)
#include "tst_siblingsort.moc"

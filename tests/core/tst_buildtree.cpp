// Rebuilding the tree from the master line list: the whole outline, the
// filtered outline, malformed outlines, and the order of the calls made on
// the tree (what the screen sees).

#include "CoreTestSupport.h"

#include "CaseFold.h"

#include <QTest>

#include <random>
#include <vector>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

namespace {

/// An OutlineTree that logs the calls that matter to a screen and can be
/// told to fail on the n-th AddChild.
class RecordingTree : public zelm::OutlineTree {
public:
    // Each override adds its name here before it forwards the call, so a call that then throws is
    // logged too.
    QStringList log;
    int failOnAddChild = 0; // 1-based; 0 never fails

    void Clear() override { log << u"Clear"_s; OutlineTree::Clear(); }
    void BeginUpdate() override { log << u"BeginUpdate"_s; OutlineTree::BeginUpdate(); }
    void EndUpdate() override { log << u"EndUpdate"_s; OutlineTree::EndUpdate(); }
    void FullExpand() override { log << u"FullExpand"_s; OutlineTree::FullExpand(); }
    void Invalidate() override { log << u"Invalidate"_s; OutlineTree::Invalidate(); }
    // A refused call is logged and counted but adds no node: with failOnAddChild at 3 the log
    // shows three AddChild calls while the tree holds two nodes.
    zelm::NodeId AddChild(zelm::NodeId parent, std::u16string_view text) override
    {
        log << u"AddChild"_s;
        // The count rises before the comparison, so the first call is number 1 and a limit of 0 is
        // not met.
        if (++added_ == failOnAddChild)
            throw std::runtime_error("refused node");
        return OutlineTree::AddChild(parent, text);
    }

    /// The log with runs of AddChild written as "AddChild*n".
    QString Calls() const
    {
        QStringList out;
        int run = 0;
        // Ends the current run of AddChild calls, if there is one. A single call is written with
        // its count too, as "AddChild*1".
        auto flush = [&] {
            if (run > 0)
                out << QStringLiteral("AddChild*%1").arg(run);
            run = 0;
        };
        for (const QString& call : log) {
            if (call == QLatin1String("AddChild")) {
                ++run;
                continue;
            }
            flush();
            out << call;
        }
        // A log that ends in AddChild has no later call to close the run, so its last run would be
        // lost without this.
        flush();
        return out.join(u',');
    }

private:
    // Counts over the life of the object: Clear() does not reset it, so a second rebuild of the
    // same tree goes on counting.
    int added_ = 0;
};

// --- The independent reference for well-formed outlines --------------------

struct RefLine {
    // The number of indentation units before the text; it equals the number of ancestors because
    // these outlines start at 0 and go down one level at a time.
    int level;
    std::u16string text;
};

std::u16string asciiLower(std::u16string s)
{
    for (char16_t& c : s) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return s;
}

/// The lines the filtered tree must hold, in pre-order, as "level:text":
/// every leaf whose text contains the filter, and all its ancestors.
QStringList ReferenceFilter(const std::vector<RefLine>& lines, const std::u16string& filter)
{
    const std::size_t n = lines.size();
    // -1 marks a line without a parent, which also ends the climb to the ancestors below.
    std::vector<int> parent(n, -1);
    std::vector<int> stack;
    for (std::size_t i = 0; i < n; ++i) {
        stack.resize(static_cast<std::size_t>(lines[i].level));
        parent[i] = stack.empty() ? -1 : stack.back();
        stack.push_back(static_cast<int>(i));
    }
    std::vector<bool> keep(n, filter.empty());
    if (!filter.empty()) {
        const std::u16string needle = asciiLower(filter);
        for (std::size_t i = 0; i < n; ++i) {
            // A line is a leaf when the next one is not deeper. The test for the last line comes
            // first, so lines[i + 1] stays in range.
            const bool leaf = i + 1 == n || lines[i + 1].level <= lines[i].level;
            if (leaf && asciiLower(lines[i].text).find(needle) != std::u16string::npos) {
                // Marks the leaf and climbs to the top. It can stop at a line already kept,
                // because the climb that marked that line went on to mark everything above it.
                for (int k = static_cast<int>(i); k >= 0 && !keep[static_cast<std::size_t>(k)];
                     k = parent[static_cast<std::size_t>(k)])
                    keep[static_cast<std::size_t>(k)] = true;
            }
        }
    }
    // The lines already stand in pre-order, and the format is that of PreOrder(), so the two lists
    // can be compared directly.
    QStringList out;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i])
            out << QString::number(lines[i].level) + u':' + Q(lines[i].text);
    }
    return out;
}

/// A well-formed outline: first line at level 0, never more than one level
/// deeper than the line before; indented with tabs and spaces mixed.
std::vector<RefLine> GenerateOutline(unsigned seed, std::size_t count)
{
    // The standard fixes the numbers mt19937 gives for a seed, and plain remainders keep the
    // outline the same with every standard library. The std distributions may differ between
    // libraries, which would make a failing seed hard to repeat elsewhere.
    std::mt19937 random(seed);
    const std::u16string letters = u"abcdqzAB \u00E9";
    std::vector<RefLine> lines;
    int level = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            // Of 100 rolls, 45 go one level deeper, 35 stay, and 20 pick a level from 0 to the
            // current one. Going down is thus limited to one step, while going up may skip several
            // levels. The first line does not roll and stays at level 0.
            const unsigned roll = random() % 100;
            if (roll < 45)
                ++level;
            else if (roll < 80)
                ; // same level
            else
                level = static_cast<int>(random() % static_cast<unsigned>(level + 1));
        }
        std::u16string text;
        // About one line in twenty keeps an empty text, and such a line can become a parent as
        // well as a leaf.
        if (random() % 20 != 0) {
            const unsigned length = 1 + random() % 8;
            for (unsigned k = 0; k < length; ++k)
                text += letters[random() % letters.size()];
            // Left in place, that space would make the parsed line one level deeper than its
            // RefLine says and could even cause a level jump.
            if (text[0] == u' ')
                text[0] = u'x'; // a leading space would be indentation
        }
        lines.push_back({level, text});
    }
    return lines;
}

std::u16string ToText(const std::vector<RefLine>& lines, unsigned seed)
{
    // The seed is changed so that the indentation and line ends do not follow the same number
    // sequence that chose the levels and texts.
    std::mt19937 random(seed ^ 0x5A5A5A5Au);
    std::u16string text;
    for (const RefLine& line : lines) {
        // About a third of the indentation units are spaces; each counts as one level, whichever
        // it is.
        for (int k = 0; k < line.level; ++k)
            text += random() % 3 == 0 ? u' ' : u'\t';
        text += line.text;
        // Both kinds of line end occur in one text, and the last line is ended too.
        text += random() % 2 ? u"\r\n" : u"\n";
    }
    return text;
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name with _data,
// if there is one, to fill its rows. The names must therefore change in pairs, or QFETCH finds no
// data.
class TestBuildTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void siblingCountsAgreeWithTheChildIndex_data();
    void siblingCountsAgreeWithTheChildIndex();
    void build_data();
    void build();

    void spacesIndentLikeTabs_data();
    void spacesIndentLikeTabs();
    void filterTakenByValue();
    void levelIsNumberOfAncestors();
    void rebuildReplacesTree();
    void messageKeepsEveryUnit();

    void callOrder_data();
    void callOrder();
    void failureFromTreeIsPassedOn_data();
    void failureFromTreeIsPassedOn();

    void largeOutlineMatchesReference_data();
    void largeOutlineMatchesReference();
};

void TestBuildTree::siblingCountsAgreeWithTheChildIndex_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<QString>("filter");
    // The test demands more than 8192 nodes after filtering 30000 lines, so a filter that matches
    // too rarely would fail there.
    for (const unsigned seed : {3u, 17u, 40u}) {
        for (const char* filter : {"", "a", "q"})
            QTest::addRow("seed %u, \"%s\"", seed, filter) << seed << QString::fromLatin1(filter);
    }
}

void TestBuildTree::siblingCountsAgreeWithTheChildIndex()
{
    // A view asks Row, ChildCount and ChildAt of a few nodes; the tree counts
    // siblings over its level blocks for those, and builds a child index once
    // code walks the whole tree. Both must give the same answers, over blocks
    // of nodes at one level, blocks that hold a parent and partial blocks.
    QFETCH(unsigned, seed);
    QFETCH(QString, filter);
    const std::vector<RefLine> reference = GenerateOutline(seed, 30000);
    const BuiltOutline built(zelm::OutlineLines::FromText(ToText(reference, seed)), filter);
    const zelm::OutlineTree& tree = built.tree;
    // Checks the input, not the answers: a filter that leaves too small a tree stops the test
    // instead of letting it pass without covering several blocks.
    QVERIFY(tree.NodeCount() > 2 * 4096);
    struct Asked {
        zelm::NodeId node;
        std::size_t row;
        std::size_t children;
        zelm::NodeId second;
        zelm::NodeId last;
    };
    // Holds the answers given before the full walk, to be compared with those given after it.
    std::vector<Asked> asked;
    std::mt19937 random(seed);
    for (int i = 0; i < 800; ++i) {
        const auto node = static_cast<zelm::NodeId>(random() % tree.NodeCount());
        const std::size_t children = tree.ChildCount(node);
        // The second child is asked for whether or not it exists, which covers ChildAt() past the
        // end. The last child needs the check for zero, since children - 1 is unsigned and would
        // wrap to a huge row.
        asked.push_back({node, tree.Row(node), children, tree.ChildAt(node, 1),
                         children == 0 ? zelm::NoNode : tree.ChildAt(node, children - 1)});
    }
    // NoNode as the parent means the top level. The subtraction below relies on there being a
    // top-level node, which the node count above ensures.
    const std::size_t topLevel = tree.ChildCount(zelm::NoNode);
    const zelm::NodeId lastTopLevel = tree.ChildAt(zelm::NoNode, topLevel - 1);
    QCOMPARE(tree.ChildAt(zelm::NoNode, topLevel), zelm::NoNode);
    // This walk must stay between the two rounds of questions. Placed before the first round, it
    // would have both rounds answered by the child index, and the comparison would show nothing.
    QCOMPARE(TreeProblems(tree), QString()); // walks it all: the child index from here on
    for (const Asked& a : asked) {
        QCOMPARE(tree.Row(a.node), a.row);
        QCOMPARE(tree.ChildCount(a.node), a.children);
        // ChildAt() is asked again after the walk, and the next line checks the answer stored
        // before it. Child() gives the expected node and is called only for rows that exist, while
        // ChildAt() must answer NoNode for the others.
        QCOMPARE(tree.ChildAt(a.node, 1), a.children > 1 ? tree.Child(a.node, 1) : zelm::NoNode);
        QCOMPARE(a.second, a.children > 1 ? tree.Child(a.node, 1) : zelm::NoNode);
        QCOMPARE(a.last, a.children == 0 ? zelm::NoNode : tree.Child(a.node, a.children - 1));
        QCOMPARE(tree.ChildAt(a.node, a.children), zelm::NoNode);
    }
    QCOMPARE(lastTopLevel, tree.Child(zelm::NoNode, topLevel - 1));
}

void TestBuildTree::build_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("filter");
    // Children stand in brackets after their parent and siblings are split by commas. For a
    // failing row this is what remains in the tree after the error.
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("error");     // empty: no error
    QTest::addColumn<QString>("expanded");  // see ExpandedState

    QTest::newRow("A, no filter") << outlineA << "" << treeA << "" << "none";
    // Shredder is kept because "red" lies inside it; a match need not start a word. Colors,
    // Fruits, Cherry and Tools are there as ancestors of matching leaves.
    QTest::newRow("A, RED") << outlineA << "RED"
                            << "Colors(Red),Fruits(Cherry(Red cherry)),Tools(Shredder)" << "" << "all";
    QTest::newRow("A, re") << outlineA << "re"
                           << "Colors(Red,Green),Fruits(Cherry(Red cherry)),Tools(Shredder)" << "" << "all";
    QTest::newRow("A, ReD") << outlineA << "ReD"
                            << "Colors(Red),Fruits(Cherry(Red cherry)),Tools(Shredder)" << "" << "all";
    QTest::newRow("A, cherry") << outlineA << "cherry" << "Fruits(Cherry(Red cherry,Black cherry))" << "" << "all";
    // Tools contains the filter but has children, and a parent's own text does not count as a
    // match.
    QTest::newRow("A, parent text only") << outlineA << "tool" << "" << "" << "empty";
    QTest::newRow("A, no match") << outlineA << "zzz" << "" << "" << "empty";
    QTest::newRow("A, one space") << outlineA << " " << "Fruits(Cherry(Red cherry,Black cherry))" << "" << "all";
    QTest::newRow("A, whole leaf text") << outlineA << "saw" << "Tools(Saw)" << "" << "all";

    QTest::newRow("leaves at two depths") << outlineHome << "1" << "Home(Room(Desk 1,Shelf(Box 1)))" << "" << "all";
    QTest::newRow("top-level leaf") << "0:North;1:Lake;0:Coast" << "coast" << "Coast" << "" << "all";
    QTest::newRow("top-level leaves") << "0:Apple;0:Pear;0:Fig" << "p" << "Apple,Pear" << "" << "all";
    // Cx brings in B, A and P, and Gx brings in F. D and E lie between them in the list but lead
    // to no match, so the ancestors of Gx must not include them.
    QTest::newRow("ancestors through deeper siblings")
        << "0:P;1:A;2:B;3:Cx;2:D;3:E;1:F;2:Gx" << "x" << "P(A(B(Cx)),F(Gx))" << "" << "all";
    QTest::newRow("long ancestor chain") << "0:a;1:b;2:c;3:d;4:target;3:e;0:f" << "TARGET"
                                         << "a(b(c(d(target))))" << "" << "all";

    const QString pastry = Q(u"0:Pastry;1:\u00C9clair;1:Tart");
    QTest::newRow("accented, upper") << pastry << Q(u"\u00C9CLAIR") << Q(u"Pastry(\u00C9clair)") << "" << "all";
    QTest::newRow("accented, ASCII part") << pastry << "CLAIR" << Q(u"Pastry(\u00C9clair)") << "" << "all";
    QTest::newRow("accented, other case") << pastry << Q(u"\u00E9clair") << "" << "" << "empty";

    // Alpha is indented by 1 but has no parent to go under, so it becomes a top-level node. Beta
    // has the same indentation, yet it lands under Alpha, because level 1 now means one below the
    // top.
    QTest::newRow("first line indented") << "1:Alpha;1:Beta;2:Gamma;0:Delta" << ""
                                         << "Alpha(Beta(Gamma)),Delta" << "" << "none";

    const QString deep = outlineLevelError;
    const QString deepError = u"ETreeViewError: "_s + levelErrorMessage;
    // The three rows share one outline. Without a filter, or with one that matches the deep line,
    // the jump is an error and Root stays behind in the tree. With "xyz" the deep line is not
    // wanted, so the call succeeds, and Root still remains, expanded.
    QTest::newRow("level jump") << deep << "" << "Root" << deepError << "none";
    QTest::newRow("level jump, matching") << deep << "deep" << "Root" << deepError << "all";
    QTest::newRow("level jump, no match") << deep << "xyz" << "Root" << "" << "all";

    // An empty item is a node like others and shows as nothing between two commas. A filter drops
    // it, since no non-empty text occurs in it.
    const QString fruit = QStringLiteral("0:Fruit;1:Apple;1:;1:Pear");
    QTest::newRow("empty item") << fruit << "" << "Fruit(Apple,,Pear)" << "" << "none";
    QTest::newRow("empty item, filtered") << fruit << "a" << "Fruit(Apple,Pear)" << "" << "all";
    QTest::newRow("empty item, level jump") << "0:Fruit;2:" << ""
                                            << "Fruit" << "ETreeViewError: Invalid level (2) for item \"\"" << "none";

    const QString tools = QStringLiteral("0:Tools;0:;1:Hammer");
    QTest::newRow("empty line as parent") << tools << "" << "Tools,(Hammer)" << "" << "none";
    QTest::newRow("empty line as parent, child matches") << tools << "ham" << "(Hammer)" << "" << "all";
    // Tools is a leaf here because the empty line after it is at the same level; Hammer belongs to
    // that empty line.
    QTest::newRow("empty line as parent, other matches") << tools << "o" << "Tools" << "" << "all";

    // The whole text is searched at once: an occurrence must lie inside one
    // line's item text, and the first SIMD block boundary must not matter.
    QTest::newRow("occurrence across a line end") << "0:xab;0:cdx" << "bc" << "" << "" << "empty";
    QTest::newRow("occurrence in the indentation") << "0:a;1:b;1:c d" << " " << "a(c d)" << "" << "all";
    QTest::newRow("tab filter in the indentation") << "0:a;1:b" << "\t" << "" << "" << "empty";
    QTest::newRow("needle at the very end") << "0:p;1:0123456789abcdefXY" << "xy" << "p(0123456789abcdefXY)" << "" << "all";
    QTest::newRow("needle longer than the text") << "0:ab" << "abc" << "" << "" << "empty";
    QTest::newRow("first unit far past an 8-unit block") << "0:r;1:aaaaaaaaaaaaaaaaaaaaaaaQaaaaz;1:zq"
        << "q" << "r(aaaaaaaaaaaaaaaaaaaaaaaQaaaaz,zq)" << "" << "all";
    QTest::newRow("no lines") << "" << "" << "" << "" << "empty";
    QTest::newRow("no lines, filtered") << "" << "x" << "" << "" << "empty";
}

void TestBuildTree::build()
{
    QFETCH(QString, outline);
    QFETCH(QString, filter);
    QFETCH(QString, tree);
    QFETCH(QString, error);
    QFETCH(QString, expanded);

    const zelm::OutlineLines lines = ParseOutline(outline);
    zelm::OutlineTree built;
    bool searchMode = filter.isEmpty(); // the wrong value, to see it set
    const QString outcome = Outcome([&] { zelm::BuildTree(built, lines, U(filter), searchMode); });

    QCOMPARE(outcome, error.isEmpty() ? QStringLiteral("ok") : error);
    // The tree is compared after a failure as well, so a failing row also fixes which nodes
    // survive.
    QCOMPARE(RenderTree(built), tree);
    // The mode must be set even when the call throws, since this check runs for the failing rows
    // too.
    QCOMPARE(searchMode, !filter.isEmpty());
    QCOMPARE(ExpandedState(built), expanded);
    QCOMPARE(TreeProblems(built), QString());
    // Each BeginUpdate must have met its EndUpdate, on the error path as well; a count left above
    // 0 would mean an update still open.
    QCOMPARE(built.UpdateCount(), 0);
}

// Leading spaces are levels exactly as tabs are, in any mix.
void TestBuildTree::spacesIndentLikeTabs_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("no filter") << "";
    QTest::newRow("re") << "re";
    QTest::newRow("cherry") << "cherry";
}

void TestBuildTree::spacesIndentLikeTabs()
{
    QFETCH(QString, filter);
    const BuiltOutline tabs(ParseOutline(outlineA, u'\t'), filter);
    const BuiltOutline spaces(ParseOutline(outlineA, u' '), filter);
    std::u16string mixedText = OutlineText(outlineA);
    // Starts at 1 because it looks back one unit. A replaced tab is a space by the time the next
    // one looks back, so three tabs become tab, space, tab.
    for (std::size_t i = 1; i < mixedText.size(); ++i) {
        if (mixedText[i] == u'\t' && mixedText[i - 1] == u'\t')
            mixedText[i] = u' '; // "\t\t" becomes "\t "
    }
    const BuiltOutline mixed(zelm::OutlineLines::FromText(mixedText), filter);
    // Without a replaced tab the mixed outline would equal the tabbed one and the comparison below
    // would prove nothing.
    QVERIFY(mixedText.find(u"\t ") != std::u16string::npos);

    QCOMPARE(RenderTree(spaces.tree), RenderTree(tabs.tree));
    QCOMPARE(RenderTree(mixed.tree), RenderTree(tabs.tree));
    QCOMPARE(ExpandedState(spaces.tree), ExpandedState(tabs.tree));
}

void TestBuildTree::filterTakenByValue()
{
    const zelm::OutlineLines lines = ParseOutline(outlineA);
    zelm::OutlineTree tree;
    bool searchMode = false;
    std::u16string filter = u"ReD";
    zelm::BuildTree(tree, lines, filter, searchMode);
    // Matching ignores case, but the folding must not be done in the caller's string, which would
    // then read "red".
    QCOMPARE(Q(filter), QStringLiteral("ReD"));
    QCOMPARE(RenderTree(tree), QStringLiteral("Colors(Red),Fruits(Cherry(Red cherry)),Tools(Shredder)"));
}

// The tree's level of a node is its number of ancestors, whatever the line's
// indentation was: a first line at level 3 is a top-level node.
void TestBuildTree::levelIsNumberOfAncestors()
{
    {
        const BuiltOutline built(QStringLiteral("3:Top"));
        QCOMPARE(RenderTree(built.tree), QStringLiteral("Top"));
        QCOMPARE(built.tree.Level(built.tree.Child(zelm::NoNode, 0)), std::size_t{0});
        QCOMPARE(built.tree.Parent(built.tree.Child(zelm::NoNode, 0)), zelm::NoNode);
    }
    {
        const BuiltOutline built(QStringLiteral("3:First;0:Second"));
        QCOMPARE(RenderTree(built.tree), QStringLiteral("First,Second"));
    }
    {
        // First is indented by 3 but sits at level 0, so the later line at 1 is its child and not
        // a step back up. Third goes below Second, and Fourth returns to stand beside Second.
        const BuiltOutline built(QStringLiteral("3:First;1:Second;2:Third;1:Fourth"));
        QCOMPARE(RenderTree(built.tree), QStringLiteral("First(Second(Third),Fourth)"));
        QCOMPARE(PreOrder(built.tree), (QStringList{u"0:First"_s, u"1:Second"_s, u"2:Third"_s, u"1:Fourth"_s}));
        QCOMPARE(TreeProblems(built.tree), QString());
    }
    {
        const BuiltOutline built(outlineA);
        QCOMPARE(TreeProblems(built.tree), QString());
        QCOMPARE(built.tree.NodeCount(), std::size_t{12});
    }
}

// A second rebuild of the same tree starts from nothing: no node or
// expansion of the first one survives.
void TestBuildTree::rebuildReplacesTree()
{
    const zelm::OutlineLines lines = ParseOutline(outlineA);
    zelm::OutlineTree tree;
    bool searchMode = false;

    zelm::BuildTree(tree, lines, u"red", searchMode);
    QCOMPARE(ExpandedState(tree), QStringLiteral("all"));
    // The tree was fully expanded by the filtered rebuild before; an unfiltered one must leave
    // every node collapsed.
    zelm::BuildTree(tree, lines, u"", searchMode);
    QCOMPARE(RenderTree(tree), treeA);
    QCOMPARE(ExpandedState(tree), QStringLiteral("none"));
    QVERIFY(!searchMode);
    zelm::BuildTree(tree, lines, u"zzz", searchMode);
    QCOMPARE(RenderTree(tree), QString());
    QCOMPARE(tree.NodeCount(), std::size_t{0});

    // A rebuild that fails half way must not disturb the next one: Root from this outline may not
    // show up beside Tools, and no update may stay open.
    const zelm::OutlineLines bad = ParseOutline(QStringLiteral("0:Root;2:Deep"));
    QCOMPARE(Outcome([&] { zelm::BuildTree(tree, bad, u"", searchMode); }),
             QStringLiteral("ETreeViewError: Invalid level (2) for item \"Deep\""));
    zelm::BuildTree(tree, lines, u"saw", searchMode);
    QCOMPARE(RenderTree(tree), QStringLiteral("Tools(Saw)"));
    QCOMPARE(tree.UpdateCount(), 0);
}

// The level error names the item text unit for unit, an unpaired surrogate
// included; only what() replaces it.
void TestBuildTree::messageKeepsEveryUnit()
{
    // The y between them keeps the two surrogates from forming a valid pair.
    const std::u16string item = u"x"s + char16_t(0xD800) + u"y" + char16_t(0xDFFF);
    const zelm::OutlineLines lines = zelm::OutlineLines::FromText(u"Root\r\n\t\t" + item + u"\r\n");
    zelm::OutlineTree tree;
    bool searchMode = false;
    try {
        zelm::BuildTree(tree, lines, u"", searchMode);
        QFAIL("no error for a level jump");
    } catch (const zelm::ETreeViewError& e) {
        QCOMPARE(Q(e.Message()), Q(u"Invalid level (2) for item \"" + item + u"\""));
        // EF BF BD is U+FFFD in UTF-8. Each unpaired surrogate becomes one such character, since
        // it has no UTF-8 form of its own.
        QCOMPARE(QByteArray(e.what()), QByteArray("Invalid level (2) for item \"x\xEF\xBF\xBDy\xEF\xBF\xBD\""));
    }

    // A well-placed item with surrogates is kept in the tree and matched.
    const zelm::OutlineLines good = zelm::OutlineLines::FromText(u"Root\r\n\t" + item + u"\r\n\tz");
    // The filter matches the surrogate unit for unit and Y against y without regard to case. The
    // leaf z does not match and is dropped.
    zelm::BuildTree(tree, good, std::u16string(1, char16_t(0xD800)) + u"Y", searchMode);
    QCOMPARE(RenderTree(tree), u"Root("_s + Q(item) + u")"_s);
}

void TestBuildTree::callOrder_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("fails");

    // FullExpand follows EndUpdate whenever there is a filter, even if nothing matched. Invalidate
    // comes last and marks a failed rebuild.
    QTest::newRow("whole outline") << outlineA << "" << "Clear,BeginUpdate,AddChild*12,EndUpdate" << false;
    // The seven nodes are the leaves Red, Red cherry and Shredder with their ancestors Colors,
    // Fruits, Cherry and Tools.
    QTest::newRow("filtered") << outlineA << "red"
                              << "Clear,BeginUpdate,AddChild*7,EndUpdate,FullExpand" << false;
    QTest::newRow("filtered, no match") << outlineA << "zzz" << "Clear,BeginUpdate,EndUpdate,FullExpand" << false;
    // One AddChild, for Root: the jump is noticed before the tree is asked to add the deep line.
    QTest::newRow("level error") << outlineLevelError << ""
                                 << "Clear,BeginUpdate,AddChild*1,EndUpdate,Invalidate" << true;
    QTest::newRow("level error, filtered") << outlineLevelError << "deep"
                                           << "Clear,BeginUpdate,AddChild*1,EndUpdate,FullExpand,Invalidate" << true;
}

void TestBuildTree::callOrder()
{
    QFETCH(QString, outline);
    QFETCH(QString, filter);
    QFETCH(QString, calls);
    QFETCH(bool, fails);

    const zelm::OutlineLines lines = ParseOutline(outline);
    RecordingTree tree;
    bool searchMode = false;
    bool threw = false;
    try {
        zelm::BuildTree(tree, lines, U(filter), searchMode);
    } catch (const zelm::ETreeViewError&) {
        threw = true;
    }
    QCOMPARE(threw, fails);
    QCOMPARE(tree.Calls(), calls);
    QCOMPARE(tree.UpdateCount(), 0);
}

// Any exception from the tree goes on unchanged, after the clean-up.
void TestBuildTree::failureFromTreeIsPassedOn_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("calls");
    // The three calls include the refused one, so two nodes were added. The filter "e" in the next
    // row starts with the same two nodes, which lets both rows expect the same remaining tree.
    QTest::newRow("whole outline") << "" << "Clear,BeginUpdate,AddChild*3,EndUpdate,Invalidate";
    QTest::newRow("filtered") << "e" << "Clear,BeginUpdate,AddChild*3,EndUpdate,FullExpand,Invalidate";
}

void TestBuildTree::failureFromTreeIsPassedOn()
{
    QFETCH(QString, filter);
    QFETCH(QString, calls);

    const zelm::OutlineLines lines = ParseOutline(outlineA);
    RecordingTree tree;
    tree.failOnAddChild = 3;
    bool searchMode = filter.isEmpty();
    // Records which class arrives. The handler for zelm::Exception stands first, so an error
    // rewrapped in the core's own class would be told apart from the plain std::runtime_error.
    QString caught;
    try {
        zelm::BuildTree(tree, lines, U(filter), searchMode);
        caught = u"nothing"_s;
    } catch (const zelm::Exception& e) {
        caught = u"zelm::Exception: "_s + Q(e.Message());
    } catch (const std::runtime_error& e) {
        caught = QStringLiteral("std::runtime_error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        caught = u"something else"_s;
    }
    QCOMPARE(caught, QStringLiteral("std::runtime_error: refused node"));
    QCOMPARE(tree.Calls(), calls);
    QCOMPARE(searchMode, !filter.isEmpty());
    QCOMPARE(RenderTree(tree), QStringLiteral("Colors(Red)"));
    QCOMPARE(tree.UpdateCount(), 0);
}

// A large generated outline, filtered by the rebuild and by the reference.
void TestBuildTree::largeOutlineMatchesReference_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<QString>("filter");

    const char* const filters[] = {"", "a", "AB", "b a", "qz", "zq", "dd", "\xC3\xA9", "x", "nothing"};
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const char* filter : filters) {
            QTest::addRow("seed %u, \"%s\"", seed, filter) << seed << QString::fromUtf8(filter);
        }
    }
}

void TestBuildTree::largeOutlineMatchesReference()
{
    QFETCH(unsigned, seed);
    QFETCH(QString, filter);

    const std::vector<RefLine> reference = GenerateOutline(seed, 10000);
    const BuiltOutline built(zelm::OutlineLines::FromText(ToText(reference, seed)), filter);
    const QStringList expected = ReferenceFilter(reference, U(filter));

    // Compares level and text of every node in order, so a missing, extra or misplaced node shows
    // up.
    QCOMPARE(PreOrder(built.tree), expected);
    QCOMPARE(built.searchMode, !filter.isEmpty());
    // Unfiltered trees stay collapsed and a tree without nodes reports "empty", so "all" can be
    // expected just for the remaining rows.
    if (!filter.isEmpty() && !expected.isEmpty())
        QCOMPARE(ExpandedState(built.tree), QStringLiteral("all"));
    QCOMPARE(TreeProblems(built.tree), QString());
}

// Runs the tests without an application object, so a test that needs one, or an event loop, cannot
// simply be added here.
QTEST_APPLESS_MAIN(TestBuildTree)
#include "tst_buildtree.moc"

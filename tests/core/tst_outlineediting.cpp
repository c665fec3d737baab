// The edits of the master line list: random renames, inserts, deletes and
// moves against a plain list of (level, text), the rebuild of the edited
// lines against the rebuild of the same outline read afresh, and the text
// rule for edited texts.

#include "CoreTestSupport.h"

#include "ParallelLoops.h"
#include "RebuildPaths.h"

#include <Zelm/OutlineCore/ItemText.h>

#include <QTest>

#include <random>
#include <vector>

using namespace coretest;
using namespace std::literals;
using namespace Qt::StringLiterals;

namespace {

/// The outline the edits should give: one entry a line.
struct ReferenceLine {
    // A line's parent is the nearest earlier line with a smaller level, so the order of the
    // entries and their levels fix the whole tree.
    std::size_t level;
    std::u16string text;
};
using Reference = std::vector<ReferenceLine>;

/// The first line after the subtree of line i.
std::size_t SubtreeEnd(const Reference& reference, std::size_t i)
{
    std::size_t end = i + 1;
    while (end < reference.size() && reference[end].level > reference[i].level)
        ++end;
    return end;
}

// A line may lie at most one level deeper than the line before it. The -1 stands for the level
// before the first line, which must therefore be 0; it is also why the comparison is signed.
// Levels 0, 1, 2, 0 pass, while 0, 2 fails because 2 > 0 + 1. An empty outline passes.
bool WellFormed(const Reference& reference)
{
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const long before = i == 0 ? -1 : static_cast<long>(reference[i - 1].level);
        if (static_cast<long>(reference[i].level) > before + 1)
            return false;
    }
    return true;
}

/// The outline as file text, one tab per level.
std::u16string FileText(const Reference& reference)
{
    // The texts must hold no line break and no leading tab or space, or reading them back would
    // give other lines or levels.
    std::u16string text;
    for (const ReferenceLine& line : reference)
        text += std::u16string(line.level, u'\t') + line.text + u"\r\n";
    return text;
}

/// Every disagreement between the edited lines and the reference.
QString Differences(const zelm::OutlineLines& lines, const Reference& reference)
{
    // An empty result means agreement, so callers compare it with QString(); otherwise all
    // differing lines are reported together.
    QStringList problems;
    // Returns at once because the loop below uses the reference's indices on the line list, which
    // may be shorter.
    if (lines.Count() != reference.size())
        return QStringLiteral("count %1, expected %2").arg(lines.Count()).arg(reference.size());
    std::vector<std::uint32_t> top;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (lines.Level(i) != reference[i].level || lines.ItemText(i) != reference[i].text)
            problems << QStringLiteral("line %1: %2:%3, expected %4:%5")
                            .arg(i)
                            .arg(lines.Level(i))
                            .arg(Q(lines.ItemText(i)), QString::number(reference[i].level), Q(reference[i].text));
        // The level is worked out again from the raw line, so a line whose reported level changed
        // without its indentation is noticed.
        if (zelm::SplitLevel(lines.Line(i)).Level != reference[i].level)
            problems << QStringLiteral("line %1: indentation of %2").arg(i).arg(Q(lines.Line(i)));
        if (lines.SubtreeEnd(i) != SubtreeEnd(reference, i))
            problems << QStringLiteral("line %1: subtree end %2").arg(i).arg(lines.SubtreeEnd(i));
        if (reference[i].level == 0)
            top.push_back(static_cast<std::uint32_t>(i));
    }
    if (lines.TopLevelLines() != top)
        problems << QStringLiteral("top-level lines differ");
    // Without a jump, FirstLevelJump is expected to give the line count.
    if (!lines.WellFormed() || lines.FirstLevelJump() != lines.Count())
        problems << QStringLiteral("not well formed");
    return problems.join(u"; ");
}

/// A random text for an edit: letters, and now and then what the rule
/// changes or keeps (line breaks, NULs, leading blanks, surrogates).
std::u16string RandomText(std::mt19937& random)
{
    // The s suffix keeps the units after the NUL, where a string made from a plain pointer would
    // end. Units are drawn one by one, so surrogate halves also turn up unpaired.
    static const std::u16string units = u"abqAB \u00E9\t\r\n\0\xD800\xDC00x"s;
    std::u16string text;
    const unsigned length = random() % 7;
    for (unsigned k = 0; k < length; ++k)
        text += units[random() % units.size()];
    return text;
}

/// What rebuilding gives, as the outcome and the tree in pre-order.
QString Rebuilt(const zelm::OutlineLines& lines, const QString& filter, zelm::PrunePath path)
{
    // Tree and search mode start anew on each call, so no rebuild can lean on the one before.
    zelm::OutlineTree tree;
    bool searchMode = false;
    const QString outcome = Outcome([&] { zelm::BuildTree(tree, lines, U(filter), searchMode, path); });
    // One string carries outcome, tree and problems, so a single comparison covers all three. The
    // search test below relies on the bars to see where the tree begins and ends.
    return outcome + u'|' + PreOrder(tree).join(u';') + u'|' + TreeProblems(tree);
}

} // namespace

class TestOutlineEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failing QCOMPARE returns from the test function before its own reset; this runs after
    // every row and keeps a forced chunk size out of the next one.
    void cleanup() { zelm::parallel::ForceChunkItems(0); }

    void textRule_data();
    void textRule();
    void randomEdits_data();
    void randomEdits();
    void refusedEditsChangeNothing_data();
    void refusedEditsChangeNothing();
    void partialOutlineIsNotEditable();
    void indentedFirstLineBecomesTopLevel();
    void searchFindsNewTextsOnly();
};

void TestOutlineEditing::textRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Red" << "Red";
    QTest::newRow("CR LF one space") << "a\r\nb" << "a b";
    QTest::newRow("lone CR and LF") << "a\rb\nc" << "a b c";
    QTest::newRow("LF CR two") << "a\n\rb" << "a  b";
    QTest::newRow("NUL") << QString::fromStdU16String(u"a\0b"s) << "a b";
    QTest::newRow("leading blanks") << " \t x" << "x";
    // The break turns into a space before leading blanks are removed, so it goes together with the
    // tab after it.
    QTest::newRow("leading break") << "\r\n\tx" << "x";
    QTest::newRow("trailing blanks kept") << "x \t" << "x \t";
    QTest::newRow("inner tab kept") << "a\tb" << "a\tb";
    QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) + u"x"_s << QString(QChar(0xD800)) + u"x"_s;
    QTest::newRow("only blanks") << " \r\n " << "";
}

void TestOutlineEditing::textRule()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Q(zelm::MakeItemText(U(text))), expected);
    // Set on a line, the text reads back so.
    zelm::OutlineLines lines = ParseOutline(u"0:A;1:B"_s);
    lines.SetItemText(1, U(text));
    QCOMPARE(Q(lines.ItemText(1)), expected);
    QCOMPARE(lines.Level(1), std::size_t{1});
}

void TestOutlineEditing::randomEdits_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("chunkItems");
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
        for (const int chunk : {0, 5})
            QTest::addRow("seed %u, chunk %d", seed, chunk) << seed << chunk;
}

// Random edits through the line list's own calls, each checked against the
// reference; every few steps the edited lines rebuild as the reference read
// afresh does, under several filters and both prunes.
void TestOutlineEditing::randomEdits()
{
    QFETCH(unsigned, seed);
    QFETCH(int, chunkItems);
    // Seeded from the row, so a failing row repeats the same edits up to the same step.
    std::mt19937 random(seed);

    Reference reference;
    std::size_t level = 0;
    for (int i = 0; i < 40; ++i) {
        // After a line at level 2 this draws 0 to 3, so the outline is well formed from the start.
        level = i == 0 ? 0 : random() % (level + 2);
        reference.push_back({level, EditedText(RandomText(random))});
    }
    // Read as a file would be, mixed indentation and line ends included.
    std::u16string text;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        // A tab and a space each count as one level, so any mixture of the right length will do.
        for (std::size_t k = 0; k < reference[i].level; ++k)
            text += random() % 2 ? u'\t' : u' ';
        text += reference[i].text + (i % 3 == 0 ? u"\n" : u"\r\n");
    }
    zelm::OutlineLines lines = zelm::OutlineLines::FromText(text);
    QCOMPARE(Differences(lines, reference), QString());

    const QStringList filters{u"a"_s, u"b"_s, u"ab"_s, u"x "_s, u"\u00e9"_s, u"q"_s};
    for (int step = 0; step < 300; ++step) {
        const unsigned kind = random() % 4;
        const std::size_t count = reference.size();
        QString what;
        // An empty outline has no line to rename and goes on to the insert branch, which also
        // keeps the branches after it from taking a remainder by zero.
        if (kind == 0 && count != 0) { // rename
            const std::size_t line = random() % count;
            const std::u16string newText = RandomText(random);
            lines.SetItemText(line, newText);
            // The list was given the raw text and the reference gets the ruled one, so this checks
            // that SetItemText applies the rule itself.
            reference[line].text = EditedText(newText);
            what = QStringLiteral("rename %1").arg(line);
        } else if (kind == 1 || count == 0) { // insert one or two lines
            const std::size_t at = random() % (count + 1);
            // A new line may be one deeper than the line before it, or level 0 at the front.
            const std::size_t high = at == 0 ? 0 : reference[at - 1].level + 1;
            // The line that follows must not end up more than one level below the new one. Between
            // levels 1 and 2, low is 1 and high is 2.
            const std::size_t low = at < count && reference[at].level > 0 ? reference[at].level - 1 : 0;
            // The sizes are unsigned, so high - low + 1 below needs low to be no greater than
            // high.
            if (low > high)
                continue;
            std::vector<ReferenceLine> added{{low + random() % (high - low + 1), EditedText(RandomText(random))}};
            if (random() % 2 && (at == count || reference[at].level <= added[0].level + 1))
                added.push_back({added[0].level, EditedText(RandomText(random))});
            if (at < count && reference[at].level > added.back().level + 1)
                continue;
            std::vector<zelm::OutlineLine> inserted;
            for (const ReferenceLine& line : added)
                inserted.push_back({line.level, line.text});
            lines.InsertLines(at, inserted);
            reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
            what = QStringLiteral("insert %1 at %2").arg(added.size()).arg(at);
        } else if (kind == 2) { // delete a subtree
            const std::size_t line = random() % count;
            // Taking out a whole subtree leaves no jump: the line at end is no deeper than the
            // deleted one, which already fitted after the line before it.
            const std::size_t end = SubtreeEnd(reference, line);
            if (line == 0 && end < count && reference[end].level != 0)
                continue;
            lines.DeleteLines(line, end - line);
            reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(line),
                            reference.begin() + static_cast<std::ptrdiff_t>(end));
            what = QStringLiteral("delete %1..%2").arg(line).arg(end);
        } else { // move a subtree, maybe to another level
            const std::size_t first = random() % count;
            const std::size_t end = SubtreeEnd(reference, first);
            std::size_t to = random() % (count + 1);
            // A target inside the block is put at its end. Both first and end leave the block
            // where it is, so such a move can only change levels.
            if (to > first && to < end)
                to = end;
            // The cast comes before the subtraction, as an unsigned 0 - 1 would wrap. The change
            // is -1, 0 or 1.
            const long change = static_cast<long>(random() % 3) - 1;
            // The move is tried on a copy, so the reference still holds the old outline if the
            // move must be refused.
            Reference moved = reference;
            Reference block(moved.begin() + static_cast<std::ptrdiff_t>(first), moved.begin() + static_cast<std::ptrdiff_t>(end));
            bool possible = true;
            for (ReferenceLine& line : block) {
                // The level stored next wraps in this case, but possible is tested before
                // WellFormed and the copy is then dropped.
                if (static_cast<long>(line.level) + change < 0)
                    possible = false;
                line.level = static_cast<std::size_t>(static_cast<long>(line.level) + change);
            }
            moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(first), moved.begin() + static_cast<std::ptrdiff_t>(end));
            // The target counts lines as they were before the block was taken out. With first 2,
            // end 5 and to 7, the block is put in at 4.
            const std::size_t start = to <= first ? to : to - (end - first);
            moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(start), block.begin(), block.end());
            if (!possible || !WellFormed(moved)) {
                // The reference alone decides whether a move is legal; the list must refuse the
                // others and stay as it was.
                QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lines.MoveLines(first, end - first, to, change));
                QCOMPARE(Differences(lines, reference), QString());
                continue;
            }
            lines.MoveLines(first, end - first, to, change);
            reference = std::move(moved);
            what = QStringLiteral("move %1..%2 to %3 by %4").arg(first).arg(end).arg(to).arg(change);
        }
        // Checked after each edit made, so the failure message names the very edit that broke the
        // lines.
        const QString differences = Differences(lines, reference);
        if (!differences.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, differences)));

        if (step % 25 == 0 || step == 299) {
            const zelm::OutlineLines fresh = zelm::OutlineLines::FromText(FileText(reference));
            // Forced only after the fresh outline is read, so it applies to the rebuilds and not
            // to reading or editing.
            zelm::parallel::ForceChunkItems(static_cast<std::size_t>(chunkItems));
            for (const QString& filter : filters + QStringList{QString()}) {
                // The exact prune of the fresh outline is the yardstick for both prunes of the
                // edited lines.
                const QString expected = Rebuilt(fresh, filter, zelm::PrunePath::Exact);
                QCOMPARE(Rebuilt(lines, filter, zelm::PrunePath::Fastest), expected);
                QCOMPARE(Rebuilt(lines, filter, zelm::PrunePath::Exact), expected);
            }
            zelm::parallel::ForceChunkItems(0);
        }
    }
}

void TestOutlineEditing::refusedEditsChangeNothing_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("edit");
    QTest::newRow("insert jumping two levels") << "0:A;1:B" << "insert 2 at 2 level 3";
    QTest::newRow("insert first line indented") << "0:A" << "insert 1 at 0 level 1";
    // The levels would become 0, 1, 0, 2, with C two below the new line.
    QTest::newRow("insert leaving the next line orphaned") << "0:A;1:B;2:C" << "insert 1 at 2 level 0";
    QTest::newRow("delete leaving a jump") << "0:A;1:B;2:C" << "delete 1 1";
    QTest::newRow("delete the first leaving an indented one") << "0:A;1:B" << "delete 0 1";
    QTest::newRow("move below level 0") << "0:A;0:B" << "move 1 1 to 1 by -1";
    // Target 1 lies between the two lines being moved.
    QTest::newRow("move into itself") << "0:A;1:B;0:C" << "move 0 2 to 1 by 0";
    QTest::newRow("indent the first line") << "0:A;0:B" << "move 0 1 to 0 by 1";
    // C would go to level 1 while D stays at 3.
    QTest::newRow("outdent leaving children too deep") << "0:A;1:B;2:C;3:D" << "move 2 1 to 2 by -1";
}

void TestOutlineEditing::refusedEditsChangeNothing()
{
    QFETCH(QString, outline);
    QFETCH(QString, edit);
    zelm::OutlineLines lines = ParseOutline(outline);
    const QStringList words = edit.split(u' ');
    // Numbers are picked by word position: in "move 2 1 to 2 by -1", words 1 and 2 are the first
    // line and the count, word 4 the target and word 6 the signed change.
    const auto number = [&](int i) { return static_cast<std::size_t>(words[i].toInt()); };
    const QString outcome = Outcome([&] {
        if (words[0] == u"insert"_s) {
            std::vector<zelm::OutlineLine> added(number(1), {number(5), u"N"});
            lines.InsertLines(number(3), added);
        } else if (words[0] == u"delete"_s) {
            lines.DeleteLines(number(1), number(2));
        } else {
            lines.MoveLines(number(1), number(2), number(4), words[6].toLong());
        }
    });
    // The prefix shows that the line list itself refused the edit, and not some other exception on
    // the way.
    QVERIFY2(outcome.startsWith(u"std::exception: outline lines: "_s), qPrintable(outcome));
    QCOMPARE(RenderOutline(lines), outline);
}

void TestOutlineEditing::partialOutlineIsNotEditable()
{
    zelm::OutlineLines lines = ParseOutline(u"0:A;2:B;0:C"_s);
    QVERIFY(!lines.Editable());
    // Even a rename, which touches no level, is refused once the outline has a jump.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, lines.SetItemText(0, u"X"));
    QCOMPARE(RenderOutline(lines), u"0:A;2:B;0:C"_s);
}

// The tree counts an indented first line as level 0; an edit makes the line
// so, and the saved file reads back as the same tree.
void TestOutlineEditing::indentedFirstLineBecomesTopLevel()
{
    zelm::OutlineLines lines = ParseOutline(u"2:A;1:B;0:C"_s);
    QVERIFY(lines.Editable());
    // Taken before the edit, which rewrites the first line's level as well.
    const QString before = Rebuilt(lines, QString(), zelm::PrunePath::Exact);
    // The edit is on the third line, yet it is enough to bring the first one to level 0.
    lines.SetItemText(2, u"D");
    QCOMPARE(RenderOutline(lines), u"0:A;1:B;0:D"_s);
    QVERIFY(lines.WellFormed());
    QCOMPARE(Rebuilt(lines, QString(), zelm::PrunePath::Exact), QString(before).replace(u"0:C"_s, u"0:D"_s));
}

// On an outline large enough for the parallel prune and its one scan over
// the text, the edited lines are found by their new texts, never the old.
void TestOutlineEditing::searchFindsNewTextsOnly()
{
    QStringList notation;
    // Levels run 0, 1, 2 over and over, giving 1000 chains of three lines in which line i holds
    // item i.
    for (int i = 0; i < 3000; ++i)
        notation << QStringLiteral("%1:item %2").arg(i % 3).arg(i);
    zelm::OutlineLines lines = ParseOutline(notation.join(u';'));
    // The renames come first, while line numbers and item numbers still agree; 1000 % 3 is 1, so
    // item 1001 is its child.
    lines.SetItemText(1000, u"renamed");                    // a parent: its children stay
    lines.SetItemText(1004, u"other");                      // a leaf
    lines.MoveLines(2997, 3, 3, 0);                         // the last subtree to the second place
    std::vector<zelm::OutlineLine> added{{0, u"new one"}, {1, u"item new"}};
    lines.InsertLines(6, added);
    zelm::parallel::ForceChunkItems(100);
    const QString found = Rebuilt(lines, u"item 100"_s, zelm::PrunePath::Fastest);
    QCOMPARE(found, Rebuilt(lines, u"item 100"_s, zelm::PrunePath::Exact));
    // Entries are joined by semicolons, so this looks for the old text as a complete entry.
    QVERIFY(!found.contains(u"item 1000;"_s));
    // The renamed line no longer matches but stays in the tree as the parent of item 1001, which
    // does.
    QVERIFY(found.contains(u"1:renamed;2:item 1001"_s));
    QVERIFY(!found.contains(u"item 1004"_s));
    QVERIFY(Rebuilt(lines, u"other"_s, zelm::PrunePath::Fastest).contains(u"0:item 1002;1:item 1003;2:other"_s));
    // The filter also matches "renamed", so the tree holds more than this pair and is only
    // searched for it.
    QVERIFY(Rebuilt(lines, u"new"_s, zelm::PrunePath::Fastest).contains(u"0:new one;1:item new"_s));
    // The bar right after item 2999 shows that the moved chain is all that was found.
    QVERIFY(Rebuilt(lines, u"item 2999"_s, zelm::PrunePath::Fastest)
                .startsWith(u"ok|0:item 2997;1:item 2998;2:item 2999|"_s));
}

QTEST_APPLESS_MAIN(TestOutlineEditing)
#include "tst_outlineediting.moc"

// The notation the suites rest on reads back as it was written: outlines
// through text and bytes, trees through the core's rebuild and the widget.

#include "support/OutlineNotation.h"
#include "support/SampleOutlines.h"
#include "support/TestFiles.h"
#include "support/Text.h"
#include "support/TreeNotation.h"

#include <Zelm/OutlineCore/BuildTree.h>
#include <Zelm/OutlineCore/OutlineReader.h>

#include <QTemporaryDir>
#include <QTest>

using namespace support;
using namespace Qt::StringLiterals;

namespace {

/// The core's tree built from an outline, with the lines it views.
struct CoreTree {
    // Declared before the tree so that it is built first and destroyed last; the tree views these
    // lines for its whole life.
    zelm::OutlineLines lines;
    zelm::OutlineTree tree;
    bool searchMode = false;

    CoreTree(const QString& notation, const QString& filter) : lines(ParseOutline(notation))
    {
        zelm::BuildTree(tree, lines, U(filter), searchMode);
    }
};

} // namespace

// Qt Test runs each slot that has a _data partner once per row of that partner's table, and QFETCH
// picks up the row's values by column name.
class NotationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outlineRoundTrip_data()
    {
        QTest::addColumn<QString>("notation");
        QTest::newRow("no lines") << "";
        QTest::newRow("one empty line") << "0:";
        // The second line is only indentation. It must come back as level 1 with an empty text,
        // not vanish or fall to level 0.
        QTest::newRow("a tab and nothing else") << "0:a;1:";
        QTest::newRow("levels up and down") << "0:a;1:b;2:c;0:d";
        // The colon inside "c:d " and the blank at its end belong to the text, since only the
        // first colon divides and only leading blanks count as indentation.
        QTest::newRow("texts with blanks and colons") << "0:a b;1:c:d ";
        QTest::newRow("outline A") << outlineA;
        QTest::newRow("Home") << outlineHome;
    }
    void outlineRoundTrip()
    {
        QFETCH(QString, notation);
        QCOMPARE(RenderOutline(ParseOutline(notation)), notation);
        // The same notation with one space per level: rendering counts spaces as it counts tabs,
        // so the result does not change.
        QCOMPARE(RenderOutline(ParseOutline(notation, u' ')), notation);
        // Decoding must give the same lines whether or not the bytes begin with the mark.
        for (const Mark mark : {Mark::None, Mark::ByteOrder})
            QCOMPARE(RenderOutline(zelm::DecodeOutline(View(OutlineBytes(notation, mark)))), notation);
    }

    void outlineBytesAreTheFileFormat()
    {
        // By pairs: 41 00 is A, 0D 00 0A 00 ends the line, 09 00 is the one tab of level 1, 62 00
        // is b, and the last line is ended too.
        QCOMPARE(OutlineBytes(u"0:A;1:b"_s), Hex("41 00 0D 00 0A 00 09 00 62 00 0D 00 0A 00"));
        QCOMPARE(OutlineBytes(u"0:A"_s, Mark::ByteOrder), Hex("FF FE 41 00 0D 00 0A 00"));
        // No lines means no bytes at all, not a lone line end.
        QCOMPARE(OutlineBytes(u""_s), QByteArray());
        QCOMPARE(LinesOf(ParseOutline(u"0:a;2:b"_s)), QStringList({u"a"_s, u"\t\tb"_s}));
    }

    void treeRoundTrip_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("outline");
        QTest::newRow("no nodes") << "" << "";
        QTest::newRow("one node") << "A" << "0:A";
        QTest::newRow("siblings") << "A,B,C" << "0:A;0:B;0:C";
        QTest::newRow("nested") << "A(b(c),d),E" << "0:A;1:b;2:c;1:d;0:E";
        // The empty second node owns Hammer, so it is written "0:" and Hammer follows at level 1.
        // A's first child is empty too, giving "1:" before "1:b".
        QTest::newRow("empty texts") << "Tools,(Hammer),A(,b)" << "0:Tools;0:;1:Hammer;0:A;1:;1:b";
        QTest::newRow("outline A") << treeA << outlineA;
        QTest::newRow("Home") << treeHome << outlineHome;
    }
    void treeRoundTrip()
    {
        QFETCH(QString, tree);
        QFETCH(QString, outline);
        // Checks the notation reader by itself first; the same outline then feeds the core and the
        // widget.
        QCOMPARE(OutlineOfTree(tree), outline);

        // An empty filter builds the whole tree, as the comparison with the full notation needs.
        const CoreTree core(outline, {});
        QCOMPARE(RenderTree(core.tree), tree);
        QCOMPARE(RenderTree(core.tree, Marks::Expanded), tree); // nothing expanded

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QCOMPARE(RenderFile(WriteOutline(folder, u"tree.txt"_s, outline)), tree);
    }

    // The core and the widget mark the same nodes as expanded.
    void expandedMarks_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("marked");
        // Matching ignores case and looks inside words: "RED" keeps Red, Red cherry and Shredder,
        // and drops Green, Blue, Apple, Black cherry and Saw.
        QTest::newRow("RED") << "RED" << "Colors+(Red),Fruits+(Cherry+(Red cherry)),Tools+(Shredder)";
        // Cherry matches itself and also stays as the parent of two matches; Colors and Tools have
        // no match and disappear.
        QTest::newRow("cherry") << "cherry" << "Fruits+(Cherry+(Red cherry,Black cherry))";
    }
    void expandedMarks()
    {
        QFETCH(QString, filter);
        QFETCH(QString, marked);
        const CoreTree core(outlineA, filter);
        QCOMPARE(RenderTree(core.tree, Marks::Expanded), marked);

        QTemporaryDir folder;
        zelm::TZelmSearchTreeview widget;
        widget.LoadFromFile(WriteOutline(folder, u"a.txt"_s, outlineA));
        // Filters the outline already loaded, so it has to follow LoadFromFile.
        widget.BuildTree(filter);
        QCOMPARE(RenderTree(widget, Marks::Expanded), marked);
        // Without marks the result is the same tree. Stripping every '+' is enough because no text
        // in outline A contains one.
        QCOMPARE(RenderTree(widget), QString(marked).remove(u'+'));
    }

    void findNode()
    {
        const CoreTree core(u"0:A;1:x;0:B;1:x;1:y"_s, {});
        const zelm::NodeId x = FindNode(core.tree, u"x"_s);
        QVERIFY(x != zelm::NoNode);
        // Both A and B have a child x, so the parent's text is what tells which of them was found.
        QCOMPARE(Q(core.tree.Text(core.tree.Parent(x))), QStringLiteral("A")); // the first in pre-order
        QCOMPARE(FindNode(core.tree, u"z"_s), zelm::NoNode);

        QTemporaryDir folder;
        zelm::TZelmSearchTreeview widget;
        widget.LoadFromFile(WriteOutline(folder, u"a.txt"_s, u"0:A;1:x;0:B;1:x;1:y"_s));
        // The search goes through the tree's nodes, not the shown rows, so a collapsed parent does
        // not hide y.
        const zelm::TTreeNode y = FindNode(widget, u"y"_s); // below a collapsed node
        QVERIFY(y.IsValid());
        QCOMPARE(y.Parent().Text(), QStringLiteral("B"));
        QVERIFY(!FindNode(widget, u"z"_s).IsValid());
    }

    void filesReadBack()
    {
        QTemporaryDir folder;
        const QString path = WriteLines(folder.filePath(u"lines.txt"_s), {u"One"_s, u"\tTwo"_s}, Mark::ByteOrder);
        // Lines are written as given, tab included, with the mark only once at the very start.
        QCOMPARE(ReadBytes(path), Hex("FF FE") + Le(u"One\r\n\tTwo\r\n"));
        QCOMPARE(ReadBytes(folder.filePath(u"absent.txt"_s)), QByteArray("<missing>"));
    }
};

// The application object has to exist before the slots create widgets. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(NotationTest)
#include "tst_notation.moc"

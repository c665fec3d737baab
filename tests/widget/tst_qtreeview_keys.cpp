// Keys against a plain QTreeView on the same outline: '*', '+' and '-' from
// the main keyboard (with Shift, as a US layout sends '*' and '+') and from
// the keypad, Left and Right, and paging, key by key.
#include "PlainTree.h"

#include <QScrollBar>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Sends the same keys to the widget and to a plain QTreeView and compares the two after each key,
// so a failure names the first key at which they part. The first test compares current item,
// selection and expansion as one string built by stateOf; the paging test uses a longer tree and
// compares the current item and the scroll position. In both, the widget is set up and shown
// before PlainTree is built from it, and the current item is set on the two views after that.
const QString outline = u"0:Alpha;1:Alpha One;2:Leaf a1x;2:Leaf a1y;1:Alpha Two leaf;"
                         "0:Beta;1:Beta Deeper;2:Beta Deeper leaf;0:Gamma leaf"_s;

// One key press of a test row. The modifiers are part of it because the same key arrives with
// Shift, with the keypad flag or bare, and the views must agree on each form tested.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

/// What a view shows after a key: its current item, selection and tree.
QString stateOf(const QAbstractItemView& view, const QString& tree)
{
    // Gives for example "Alpha [Alpha] " followed by the tree. Current item and selection are
    // listed apart because they can differ: in a multi selection, Ctrl with an arrow moves the one
    // and leaves the other. The tree comes in as text since the two views are rendered by
    // different functions.
    return view.currentIndex().data().toString() + u" ["_s
        + textsOf(view.selectionModel()->selectedIndexes()).join(u',') + u"] "_s + tree;
}

/// 120 rows: groups of five leaves, every group expanded.
QString longOutline()
{
    QStringList lines;
    // A group and its leaves take six rows, so Item 2.3 is row 2 * 6 + 1 + 3 = 16, counted from 0.
    for (int group = 0; group < 20; ++group) {
        lines << u"0:Group %1"_s.arg(group);
        for (int item = 0; item < 5; ++item)
            lines << u"1:Item %1.%2"_s.arg(group).arg(item);
    }
    return lines.join(u';');
}

} // namespace

// Lets a whole key sequence be one column of the test data.
Q_DECLARE_METATYPE(QList<Key>)

class KeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysDoWhatQTreeViewDoes_data()
    {
        // Both the nodes to open beforehand and the current item go by their text. A current item
        // below the top level needs its ancestors listed here to be a shown row.
        QTest::addColumn<QStringList>("expanded"); // before the keys
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QList<Key>>("keys");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("* with Shift") << QStringList{} << "Alpha" << false << QList<Key>{{Qt::Key_Asterisk, shift}};
        QTest::newRow("* from the keypad") << QStringList{} << "Beta" << false << QList<Key>{{Qt::Key_Asterisk, keypad}};
        QTest::newRow("* alone") << QStringList{} << "Alpha" << false << QList<Key>{{Qt::Key_Asterisk, none}};
        // A leaf has nothing to expand; what counts here is that both views leave the same state
        // behind.
        QTest::newRow("* on a leaf") << QStringList{u"Alpha"_s} << u"Alpha Two leaf"_s << false
                                     << QList<Key>{{Qt::Key_Asterisk, shift}};
        QTest::newRow("+ with Shift") << QStringList{} << "Alpha" << false << QList<Key>{{Qt::Key_Plus, shift}};
        QTest::newRow("+ from the keypad") << QStringList{} << "Alpha" << false << QList<Key>{{Qt::Key_Plus, keypad}};
        QTest::newRow("+ then - with Shift")
            << QStringList{} << "Beta" << false << QList<Key>{{Qt::Key_Plus, shift}, {Qt::Key_Minus, shift}};
        QTest::newRow("- alone") << QStringList{u"Alpha"_s, u"Alpha One"_s} << u"Alpha One"_s << false
                                 << QList<Key>{{Qt::Key_Minus, none}};
        // Up goes from Leaf a1x to its parent Alpha One, minus collapses that, and Down then has
        // to skip the two hidden leaves and land on Alpha Two leaf.
        QTest::newRow("- from the keypad, current inside")
            << QStringList{u"Alpha"_s, u"Alpha One"_s} << u"Leaf a1x"_s << false
            << QList<Key>{{Qt::Key_Up, none}, {Qt::Key_Minus, keypad}, {Qt::Key_Down, none}};
        // Where the style lets arrows enter children, Right opens Alpha, goes to Alpha One, opens
        // it and goes to Leaf a1x. Left returns to Alpha One, closes it, returns to Alpha and
        // closes that. A fault at any step shows at that key.
        QTest::newRow("Right expands, descends; Left back up, collapses")
            << QStringList{} << "Alpha" << false
            << QList<Key>{{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none},
                          {Qt::Key_Left, none}, {Qt::Key_Left, none}, {Qt::Key_Left, none}, {Qt::Key_Left, none}};
        QTest::newRow("keypad arrows")
            << QStringList{} << "Beta" << false
            << QList<Key>{{Qt::Key_Right, keypad}, {Qt::Key_Right, keypad}, {Qt::Key_Left, keypad}, {Qt::Key_Left, keypad}};
        QTest::newRow("Right on a leaf, Left on a top-level node")
            << QStringList{} << "Gamma leaf" << false << QList<Key>{{Qt::Key_Right, none}, {Qt::Key_Up, none}, {Qt::Key_Left, none}};
        // The same keys with Ctrl held, in the mode where one item at most can be selected; the
        // multi-selection row further down covers the other mode.
        QTest::newRow("Ctrl+arrows, single selection")
            << QStringList{u"Alpha"_s} << u"Alpha"_s << false
            << QList<Key>{{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Left, ctrl}};
        QTest::newRow("Shift+arrows, multi selection")
            << QStringList{u"Alpha"_s} << u"Alpha"_s << true
            << QList<Key>{{Qt::Key_Right, shift}, {Qt::Key_Down, shift}, {Qt::Key_Left, shift}, {Qt::Key_Left, shift}};
        // Ctrl with an arrow moves the current item without selecting, and Ctrl with Space then
        // toggles the item reached, so this row tells the current item and the selection apart.
        QTest::newRow("Ctrl+arrows, multi selection")
            << QStringList{u"Alpha"_s} << u"Alpha One"_s << true
            << QList<Key>{{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Space, ctrl}, {Qt::Key_Left, ctrl}};
        QTest::newRow("* with Shift, multi selection")
            << QStringList{} << "Beta" << true << QList<Key>{{Qt::Key_Asterisk, shift}, {Qt::Key_Down, shift}};
    }

    void keysDoWhatQTreeViewDoes()
    {
        QFETCH(QStringList, expanded);
        QFETCH(QString, current);
        QFETCH(bool, multi);
        QFETCH(QList<Key>, keys);
        TreeWindow f(outline, {300, 320});
        f.tree->SetMultiSelect(multi);
        // QTreeView's extended selection: Ctrl toggles, Shift takes the shown rows between.
        f.tree->SetMultiSelectStyle(TZelmSearchTreeview::msControlSelect | TZelmSearchTreeview::msShiftSelect
                                    | TZelmSearchTreeview::msVisibleOnly);
        // Done before PlainTree is made, which takes over the expansion; the comparison ahead of
        // the key loop would fail otherwise.
        for (const QString& text : expanded)
            f.node(text).Expand();
        f.Show();
        PlainTree plain(*f.tree);
        f.tree->setCurrentIndex(f.index(current));
        plain.view.setCurrentIndex(plain.find(current));
        // Equal states before the first key, so that a later difference is the work of a key.
        QCOMPARE(stateOf(*f.tree, RenderTree(*f.tree, Marks::Expanded)), stateOf(plain.view, plain.render()));
        // Both views stay in step through the sequence: later keys start from the state earlier
        // ones left, and i in the message counts from 0.
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(&plain.view, keys[i].key, keys[i].modifiers);
            QTest::keyClick(f.tree, keys[i].key, keys[i].modifiers);
            const QString theirs = stateOf(plain.view, plain.render());
            const QString ours = stateOf(*f.tree, RenderTree(*f.tree, Marks::Expanded));
            QVERIFY2(ours == theirs, qPrintable(u"after key %1: %2\n   QTreeView: %3"_s.arg(i).arg(ours, theirs)));
        }
        // Once more at the end, the rows actually shown, which the rendered expansion marks do not
        // prove by themselves.
        QCOMPARE(rows(*f.tree), plain.rows());
    }

    void pagingLandsWhereQTreeViewLands_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("font"); // point size; empty: the default
        QTest::addColumn<bool>("perPixel"); // scrolling per pixel, not per item
        // Heights and fonts vary how many whole rows fit and how much of a cut-off row is left
        // over, which is what decides the length of a page.
        QTest::newRow("300 px") << 300 << "" << false;
        QTest::newRow("307 px") << 307 << "" << false;
        QTest::newRow("211 px, 13 pt") << 211 << "13" << false;
        // So low a view is the extreme case, where a page is hardly longer than a single row.
        QTest::newRow("one row and a bit") << 48 << "" << false;
        QTest::newRow("307 px, per pixel") << 307 << "" << true;
    }

    void pagingLandsWhereQTreeViewLands()
    {
        QFETCH(int, height);
        QFETCH(QString, font);
        QFETCH(bool, perPixel);
        LoadedTree f(longOutline());
        // Scroll mode, font, expansion and size are all settled before PlainTree is built from the
        // tree.
        if (perPixel)
            f.tree.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        if (!font.isEmpty()) {
            QFont bigger = f.tree.font();
            bigger.setPointSize(font.toInt());
            f.tree.setFont(bigger);
        }
        f.tree.expandAll();
        f.tree.resize(260, height);
        f.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
        PlainTree plain(f.tree);
        // Paging depends on the viewport's height and the row height. If either differed, the
        // views would land on different rows for a reason that has nothing to do with the key
        // handling.
        QCOMPARE(f.tree.viewport()->size(), plain.view.viewport()->size());
        QCOMPARE(f.tree.RowHeight(), plain.view.visualRect(plain.find(u"Group 0"_s)).height());
        // Both start on the first row, which setting up the trees does not promise.
        f.tree.setCurrentIndex(f.tree.model()->index(0, 0));
        plain.view.setCurrentIndex(plain.model.index(0, 0));
        // Down to the end, back up to the top, and to and fro in between.
        QList<Qt::Key> keys;
        // There are 119 steps from the first row to the last, so 60 presses get there if a page
        // moves two rows or more. Taller views arrive early and go on pressing, which checks that
        // paging at the end, and likewise at the top, moves nothing further.
        for (int i = 0; i < 60; ++i)
            keys << Qt::Key_PageDown;
        for (int i = 0; i < 60; ++i)
            keys << Qt::Key_PageUp;
        keys << Qt::Key_PageDown << Qt::Key_PageDown << Qt::Key_Down << Qt::Key_PageUp << Qt::Key_PageDown
             << Qt::Key_Up << Qt::Key_PageUp << Qt::Key_PageUp;
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(&plain.view, keys[i]);
            QTest::keyClick(&f.tree, keys[i]);
            // Compared by text because the indexes belong to different models. Group and item
            // texts are unique in this outline, so equal text means the same row.
            QVERIFY2(f.tree.currentIndex().data() == plain.view.currentIndex().data(),
                     qPrintable(u"after key %1: %2, QTreeView %3"_s
                                    .arg(i)
                                    .arg(f.tree.currentIndex().data().toString(),
                                         plain.view.currentIndex().data().toString())));
            // Per pixel, QTreeView scrolls a row it brings in from below one
            // pixel short of its bottom line; this view shows it whole.
            if (perPixel)
                continue;
            // The same current row is not enough: the views could have scrolled it to different
            // places. The message adds both maxima, since a differing scroll range would explain
            // differing values.
            QVERIFY2(f.tree.verticalScrollBar()->value() == plain.view.verticalScrollBar()->value(),
                     qPrintable(u"after key %1: scrolled to %2, QTreeView to %3 (of %4, %5)"_s
                                    .arg(i)
                                    .arg(f.tree.verticalScrollBar()->value())
                                    .arg(plain.view.verticalScrollBar()->value())
                                    .arg(f.tree.verticalScrollBar()->maximum())
                                    .arg(plain.view.verticalScrollBar()->maximum())));
        }
    }
};

QTEST_MAIN(KeysTest)
#include "tst_qtreeview_keys.moc"

// QTreeView's and QAbstractItemView's setters on the widget: each either
// works as on a plain QTreeView over the same outline, or leaves the widget
// as it was and says why in exactly one warning.
#include "PlainTree.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyledItemDelegate>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Calls one setter per data row through a QTreeView pointer to the widget, and on a plain tree too
// where the two are to be compared. The checks come in two passes: what must hold after every
// setter, then what the particular one should change or leave alone. Model, rows and row height
// are noted before the call. Both views are rendered after it, which also fills the lists of nodes
// drawn and painted that the checks read.
const QString outline = u"0:Alpha;1:Alpha One;2:Leaf a1x;2:Leaf a1y;1:Alpha Two leaf;"
                         "0:Beta;1:Beta leaf;0:Gamma leaf"_s;

enum class Setter {
    RootIsDecorated,
    ItemsExpandable,
    AlternatingRowColors,
    ItemDelegate,
    IconSize,
    Model,
    RootIndex,
    UniformRowHeights
};

/// A delegate of a user's own: fills each item's cell in one colour.
class FillingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->fillRect(option.rect, QColor(0xFF00FF));
        painted << index.data().toString();
    }
    // Mutable because paint() is const. The list keeps duplicates, so a row painted twice shows up
    // in the count.
    mutable QStringList painted;
};

// Leaves the window unshown so that the test can set a style first. Beta stays closed, as the
// closed parent that the toggling attempts need.
struct SetterFixture : TreeWindow {
    SetterFixture() : TreeWindow(outline, {300, 300})
    {
        node(u"Alpha"_s).Expand();
        node(u"Alpha One"_s).Expand();
    }
    /// Presses and keys a user would expand and collapse with.
    static void tryToToggle(QTreeView& view, const QModelIndex& parent, const QModelIndex& closed)
    {
        // The press goes half an indentation left of the cell: with the cell at x 40 and an
        // indentation of 20, at x 30. This fits a left to right layout only.
        const QRect item = view.visualRect(parent);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(item.left() - view.indentation() / 2, item.center().y()));
        // Looked up after the press, since closing the parent above would move this row up.
        const QRect other = view.visualRect(closed);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, other.topLeft() + QPoint(4, other.height() / 2));
        // Keys act on the current index: the closed node gets the expanding keys, the open one the
        // collapsing keys.
        view.setCurrentIndex(closed);
        for (const auto& [key, modifiers] : {std::pair(Qt::Key_Plus, Qt::ShiftModifier), std::pair(Qt::Key_Asterisk, Qt::KeypadModifier),
                                             std::pair(Qt::Key_Right, Qt::NoModifier)})
            QTest::keyClick(&view, key, modifiers);
        view.setCurrentIndex(parent);
        for (const Qt::Key key : {Qt::Key_Minus, Qt::Key_Left})
            QTest::keyClick(&view, key);
    }
};

} // namespace

// Lets the test's data columns carry the enum; the macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Setter)

class SettersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachSetterWorksOrRefusesLoudly_data()
    {
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<QString>("warning"); // a pattern of the one warning; empty: none
        QTest::newRow("setRootIsDecorated(false)") << Setter::RootIsDecorated << "";
        QTest::newRow("setItemsExpandable(false)") << Setter::ItemsExpandable << "";
        QTest::newRow("setAlternatingRowColors(true)") << Setter::AlternatingRowColors << "";
        QTest::newRow("setItemDelegate(other)") << Setter::ItemDelegate << "";
        QTest::newRow("setIconSize") << Setter::IconSize << "";
        QTest::newRow("setModel(userModel)") << Setter::Model << "setModel\\(\\).*not supported";
        QTest::newRow("setRootIndex(valid)") << Setter::RootIndex << "setRootIndex\\(\\).*not supported";
        QTest::newRow("setUniformRowHeights(false)") << Setter::UniformRowHeights
                                                     << "setUniformRowHeights\\(false\\).*not supported";
    }

    void eachSetterWorksOrRefusesLoudly()
    {
        QFETCH(Setter, setter);
        QFETCH(QString, warning);
        // Declared before the fixture so that it is destroyed after it: setStyle() does not take
        // ownership, and the tree needs the style as long as it lives.
        std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_s)); // a style that draws branch lines
        SetterFixture f;
        f.tree->setStyle(windows.get());
        f.Show();
        QAbstractItemModel* const model = f.tree->model();
        const QStringList shownBefore = rows(*f.tree);
        const int rowHeight = f.tree->RowHeight();
        QStringList drawn; // the custom-draw event's nodes
        f.tree->SetOnCustomDrawItem([&](TZelmSearchTreeview*, const TTreeNode& node, TCustomDrawState, bool&) {
            drawn << node.Text();
        });
        // Built before the setter runs, so it starts from the widget's unchanged state and gets
        // the setter by a call of its own.
        PlainTree plain(*f.tree);
        QStandardItemModel userModel;
        userModel.appendRow(new QStandardItem(u"A user's item"_s));
        FillingDelegate other;

        // Together with ignoreMessage() this demands exactly one warning: that call absorbs a
        // single match and fails the test if none comes, while a second match, or one in a row
        // without a pattern, fails here.
        QTest::failOnWarning(QRegularExpression(u"TZelmSearchTreeview"_s));
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"TZelmSearchTreeview: "_s + warning));
        // Through the base pointer a non-virtual setter runs QTreeView's own code, even if the
        // widget declares a function of the same name.
        auto* base = static_cast<QTreeView*>(f.tree);
        switch (setter) {
        case Setter::RootIsDecorated:
            base->setRootIsDecorated(false);
            plain.view.setRootIsDecorated(false);
            break;
        case Setter::ItemsExpandable:
            base->setItemsExpandable(false);
            plain.view.setItemsExpandable(false);
            break;
        case Setter::AlternatingRowColors: {
            QPalette palette = f.tree->palette();
            // Both views get the same explicit stripe colour, so the check does not depend on the
            // platform's palette.
            palette.setColor(QPalette::AlternateBase, QColor(0xD0E8FF));
            f.tree->setPalette(palette);
            plain.view.setPalette(palette);
            base->setAlternatingRowColors(true);
            plain.view.setAlternatingRowColors(true);
            break;
        }
        case Setter::ItemDelegate: base->setItemDelegate(&other); break;
        case Setter::IconSize:
            base->setIconSize(QSize(64, 64));
            plain.view.setIconSize(QSize(64, 64));
            break;
        case Setter::Model: base->setModel(&userModel); break;
        case Setter::RootIndex: base->setRootIndex(f.index(u"Alpha"_s)); break;
        case Setter::UniformRowHeights:
            base->setUniformRowHeights(false);
            // Opening and closing Beta ends with the same rows shown, so the comparison with
            // shownBefore still holds.
            f.node(u"Beta"_s).Expand(); // the view lays out again
            f.node(u"Beta"_s).Collapse();
            break;
        }
        // Has to precede the checks: rendering makes the widget paint, and drawn and other.painted
        // are read below.
        const QImage ours = viewportImage(*f.tree);
        const QImage theirs = viewportImage(plain.view);

        // Whatever the setter, the widget stays itself.
        QCOMPARE(f.tree->model(), model);
        QCOMPARE(rows(*f.tree), shownBefore);
        QVERIFY(!f.tree->rootIndex().isValid());
        QVERIFY(f.tree->uniformRowHeights());
        QCOMPARE(f.tree->indexAt(f.tree->visualRect(f.index(u"Beta"_s)).center()), f.index(u"Beta"_s));
        QVERIFY(!drawn.isEmpty());

        switch (setter) {
        case Setter::RootIsDecorated:
            QVERIFY(!f.tree->ShowRoot());
            QCOMPARE(f.tree->LabelOffset(f.index(u"Alpha"_s)), 0);
            QVERIFY(f.tree->ButtonRect(f.index(u"Alpha"_s)).isEmpty());
            for (const QString& text : shownBefore) {
                const QRect cell = f.tree->visualRect(f.index(text));
                QCOMPARE(cell, plain.view.visualRect(plain.find(text)));
                // The strip from the viewport's left edge to the cell, where branch lines and
                // buttons are painted; it must match pixel for pixel.
                const QRect indentation(0, cell.top(), cell.left(), cell.height());
                QVERIFY2(ours.copy(indentation) == theirs.copy(indentation), qPrintable(text));
            }
            break;
        case Setter::ItemsExpandable: {
            const QString before = RenderTree(*f.tree, Marks::Expanded);
            SetterFixture::tryToToggle(plain.view, plain.find(u"Alpha One"_s), plain.find(u"Beta"_s));
            SetterFixture::tryToToggle(*f.tree, f.index(u"Alpha One"_s), f.index(u"Beta"_s));
            QCOMPARE(plain.render(), before); // QTreeView's user expands nothing either
            QCOMPARE(RenderTree(*f.tree, Marks::Expanded), before);
            f.node(u"Beta"_s).Expand(); // code still does
            QVERIFY(f.node(u"Beta"_s).Expanded());
            break;
        }
        case Setter::AlternatingRowColors:
            for (int row = 0; row < shownBefore.size(); ++row) {
                const QModelIndex index = f.index(shownBefore[row]);
                const QRect label = f.tree->LabelRect(index);
                // Stripes follow shown rows, not siblings: Alpha is row 0 in Base, Alpha One row 1
                // in AlternateBase, Leaf a1x row 2 in Base again.
                const QRgb expected = f.tree->palette().color(row % 2 ? QPalette::AlternateBase : QPalette::Base).rgb();
                // Right of the label, and inside it, around the text.
                for (const QPoint at : {QPoint(ours.width() - 3, label.center().y()), QPoint(label.left() + 1, label.top() + 1)}) {
                    QCOMPARE(theirs.pixel(at) & 0xFFFFFF, expected & 0xFFFFFF);
                    QVERIFY2((ours.pixel(at) & 0xFFFFFF) == (expected & 0xFFFFFF),
                             qPrintable(u"%1 at %2,%3"_s.arg(shownBefore[row]).arg(at.x()).arg(at.y())));
                }
            }
            break;
        case Setter::ItemDelegate:
            // One entry per shown row means that the delegate painted each row in a single pass.
            QCOMPARE(other.painted.size(), shownBefore.size());
            QVERIFY(countUnlike(ours, f.tree->visualRect(f.index(u"Gamma leaf"_s)), 0xFF00FF) == 0);
            // Compared as sets, so neither the order nor repeated events for a node matter.
            QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()), QSet<QString>(shownBefore.begin(), shownBefore.end()));
            break;
        case Setter::IconSize:
            QCOMPARE(f.tree->RowHeight(), rowHeight);
            QCOMPARE(f.tree->RowHeight(), plain.view.visualRect(plain.find(u"Beta"_s)).height());
            QCOMPARE(f.tree->visualRect(f.index(u"Beta"_s)), plain.view.visualRect(plain.find(u"Beta"_s)));
            break;
        // For refused setters the checks shared by all cases do most of the work; only the row
        // height is left to compare.
        case Setter::Model:
        case Setter::RootIndex:
        case Setter::UniformRowHeights:
            QCOMPARE(f.tree->RowHeight(), rowHeight);
            break;
        }
    }
};

QTEST_MAIN(SettersTest)
#include "tst_qtreeview_setters.moc"

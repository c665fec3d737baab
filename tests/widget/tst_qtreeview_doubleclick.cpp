// A double click against a plain QTreeView on the same outline, in a style
// that does not activate items on a single click: doubleClicked() and
// activated() as QTreeView emits them, a parent toggled as QTreeView
// toggles it, and a leaf reported to OnLeafNodeChecked once.
#include "PlainTree.h"

#include <QProxyStyle>
#include <QSignalSpy>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

const QString outline = u"0:Alpha;1:Alpha One;2:Leaf a1x;1:Alpha Two leaf;0:Beta;1:Beta leaf;0:Gamma leaf"_s;

/// The application's style, activating items on a double click only.
class DoubleClickStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

/// What a platform delivers for a double click at a point.
void doubleClick(QWidget* viewport, QPoint at)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

QStringList textsOf(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& call : spy)
        texts << call.at(0).toModelIndex().data().toString();
    return texts;
}

} // namespace

class DoubleClickTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDoubleClickActivatesAsInQTreeView_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("onButton"); // else on the label
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("a leaf's label") << u"Gamma leaf"_s << false << QStringList{u"Gamma leaf"_s};
        QTest::newRow("a nested leaf's label") << u"Alpha Two leaf"_s << false << QStringList{u"Alpha Two leaf"_s};
        QTest::newRow("an open parent's label") << "Alpha" << false << QStringList{};
        QTest::newRow("a closed parent's label") << "Beta" << false << QStringList{};
        QTest::newRow("a closed parent's button") << "Beta" << true << QStringList{};
    }

    void aDoubleClickActivatesAsInQTreeView()
    {
        QFETCH(QString, item);
        QFETCH(bool, onButton);
        QFETCH(QStringList, checked);
        DoubleClickStyle style;
        TreeWindow f(outline, {300, 300});
        f.tree->setStyle(&style);
        f.node(u"Alpha"_s).Expand();
        QStringList reported;
        f.tree->SetOnLeafNodeChecked([&](QObject*, const TTreeNode& node) { reported << node.Text(); });
        f.Show();
        PlainTree plain(*f.tree);
        QSignalSpy ourDoubleClicks(f.tree, &QAbstractItemView::doubleClicked);
        QSignalSpy ourActivations(f.tree, &QAbstractItemView::activated);
        QSignalSpy theirDoubleClicks(&plain.view, &QAbstractItemView::doubleClicked);
        QSignalSpy theirActivations(&plain.view, &QAbstractItemView::activated);

        const QModelIndex index = f.index(item);
        const QPoint at = onButton ? f.tree->ButtonRect(index).center() : f.tree->LabelRect(index).center();
        QCOMPARE(plain.view.indexAt(at), plain.find(item));
        doubleClick(plain.view.viewport(), at);
        doubleClick(f.tree->viewport(), at);

        QCOMPARE(textsOf(ourDoubleClicks), textsOf(theirDoubleClicks));
        QCOMPARE(textsOf(ourActivations), textsOf(theirActivations));
        QCOMPARE(RenderTree(*f.tree, Marks::Expanded), plain.render());
        QCOMPARE(reported, checked);
    }
};

QTEST_MAIN(DoubleClickTest)
#include "tst_qtreeview_doubleclick.moc"

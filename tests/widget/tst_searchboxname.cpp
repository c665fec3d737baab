// SearchBoxName: a form names its search box, and the tree binds the edit of
// that name in its window when it is first polished or shown.
#include "WidgetFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

/// A window holding the tree and a few widgets by name, as a form makes them:
/// an edit "Search" inside a group box, an edit "Other", a label "Caption".
struct NamedWindow {
    NamedWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        auto* group = new QGroupBox;
        auto* groupLayout = new QVBoxLayout(group);
        search = new QLineEdit;
        search->setObjectName("Search");
        groupLayout->addWidget(search);
        other = new QLineEdit;
        other->setObjectName("Other");
        auto* caption = new QLabel(u"Caption"_s);
        caption->setObjectName("Caption");
        tree = new TZelmSearchTreeview;
        layout->addWidget(tree);
        layout->addWidget(group);
        layout->addWidget(other);
        layout->addWidget(caption);
        tree->LoadFromFile(WriteOutline(dir, u"a.txt"_s, outlineA));
    }

    QLineEdit* edit(const QString& name) const { return window.findChild<QLineEdit*>(name); }

    QTemporaryDir dir;
    QWidget window;
    QLineEdit* search;
    QLineEdit* other;
    TZelmSearchTreeview* tree;
};

} // namespace

class SearchBoxNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundWhenShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nameAfterShow");
        QTest::addColumn<QString>("bound"); // the edit's name, empty for none
        QTest::newRow("an edit deeper in the window") << "Search" << false << "Search";
        QTest::newRow("named once shown") << "Other" << true << "Other";
        QTest::newRow("no widget of that name") << "Missing" << false << "";
        QTest::newRow("a widget that is no edit") << "Caption" << false << "";
        QTest::newRow("no name") << "" << false << "";
    }
    void boundWhenShown()
    {
        QFETCH(QString, name);
        QFETCH(bool, nameAfterShow);
        QFETCH(QString, bound);
        NamedWindow w;
        if (!nameAfterShow)
            w.tree->SetSearchBoxName(name);
        QVERIFY(!w.tree->SearchBox()); // nothing is bound before the tree is polished
        w.window.show();
        if (nameAfterShow)
            w.tree->SetSearchBoxName(name);
        QCOMPARE(w.tree->SearchBoxName(), name);
        QCOMPARE(w.tree->SearchBox(), bound.isEmpty() ? nullptr : w.edit(bound));
        QCOMPARE(w.tree->property("SearchBoxName").toString(), name);

        // Typing into the named edit filters the tree; into any other, not.
        for (QLineEdit* edit : {w.search, w.other}) {
            QTest::keyClicks(edit, u"cherry"_s);
            const bool follows = edit->objectName() == bound;
            QCOMPARE(RenderTree(*w.tree), follows ? u"Fruits(Cherry(Red cherry,Black cherry))"_s : treeA);
            QCOMPARE(w.tree->SearchMode(), follows);
            edit->clear();
        }
    }

    // A box bound in code wins, whenever the name is set.
    void setSearchBoxWins_data()
    {
        QTest::addColumn<bool>("nameFirst");
        QTest::newRow("name set before SetSearchBox") << true;
        QTest::newRow("name set after SetSearchBox") << false;
    }
    void setSearchBoxWins()
    {
        QFETCH(bool, nameFirst);
        NamedWindow w;
        if (nameFirst)
            w.tree->SetSearchBoxName(u"Search"_s);
        w.tree->SetSearchBox(w.other);
        if (!nameFirst)
            w.tree->SetSearchBoxName(u"Search"_s);
        w.window.show();
        QCOMPARE(w.tree->SearchBox(), w.other);
        QTest::keyClicks(w.search, u"cherry"_s);
        QCOMPARE(RenderTree(*w.tree), treeA);
    }

    // An edit made after the tree was polished is found when the tree shows.
    void editMadeAfterPolish()
    {
        NamedWindow w;
        w.tree->SetSearchBoxName(u"Late"_s);
        w.tree->ensurePolished();
        QVERIFY(!w.tree->SearchBox());
        auto* late = new QLineEdit(&w.window);
        late->setObjectName("Late");
        w.window.show();
        QCOMPARE(w.tree->SearchBox(), late);
    }
};

QTEST_MAIN(SearchBoxNameTest)
#include "tst_searchboxname.moc"

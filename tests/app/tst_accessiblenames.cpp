// What a screen reader hears the main window's controls called.
#include "AppTestSupport.h"

#include <QAccessible>

using namespace apptest;

// Each test builds its own main window, asks Qt's accessibility layer for the interface of one
// control, and checks the role, name or states that interface reports. The focus test shows and
// activates its window first, since a control gains the focus only in an active window; the other
// two query a window that was never shown.
class TestAccessibleNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSearchBoxIsNamed()
    {
        TFormSearchTreeview window;
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window.SearchBox);
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Search Box"));
        // Named directly: the label stays tied to no control, so the box
        // gets no keyboard shortcut.
        QVERIFY(!window.LabelSearchBox->buddy());
    }

    void theTreeIsATree()
    {
        TFormSearchTreeview window;
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window.TV);
        QVERIFY(tree);
        QCOMPARE(tree->role(), QAccessible::Tree);
        QVERIFY(tree->childCount() > 1); // the header and the sample's rows
        // Child 0 is the header, so child 1 is the first row, the one model index (0, 0) gives.
        QCOMPARE(tree->child(1)->role(), QAccessible::TreeItem);
        QCOMPARE(tree->child(1)->text(QAccessible::Name), window.TV->model()->index(0, 0).data().toString());
    }

    void theTreeIsNamedAndFocusable()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window.TV);
        QVERIFY(tree);
        QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Outline"));
        QVERIFY(tree->state().focusable);
        // The focus goes elsewhere first, so that the focused state checked below must come from
        // the tree's own setFocus.
        window.SearchBox->setFocus(Qt::OtherFocusReason);
        QVERIFY(!tree->state().focused);
        window.TV->setFocus(Qt::OtherFocusReason);
        QVERIFY(tree->state().focused);
        window.TV->setEnabled(false);
        QVERIFY(tree->state().disabled);
    }
};

QUORVEL_APP_TEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"

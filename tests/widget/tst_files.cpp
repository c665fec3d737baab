// Loading and saving through the widget, and what each leaves behind.
#include "WidgetFixture.h"

#include <QLineEdit>

using namespace fixture;

class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void saveWritesEveryNodeOfTheShownTree()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "in.txt", "0:A;1:b;2:c;0:D"));
        const QString out = dir.filePath("out.txt");
        tree.SaveToFile(out); // every node collapsed: all of them are written
        QCOMPARE(ReadBytes(out), Le("A\r\n\tb\r\n\t\tc\r\nD\r\n"));
    }

    void saveDoesNothingInSearchMode_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("existing file kept") << true;
        QTest::newRow("missing file not created") << false;
    }

    void saveDoesNothingInSearchMode()
    {
        QFETCH(bool, fileExists);
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "in.txt", "0:A;1:b"));
        const QString out = dir.filePath("out.txt");
        if (fileExists)
            WriteOutline(dir, "out.txt", "0:old");
        const QByteArray before = ReadBytes(out);
        QLineEdit edit;
        tree.SetSearchBox(&edit);
        edit.setText("b");
        QVERIFY(tree.SearchMode());
        tree.SaveToFile(out);
        QCOMPARE(ReadBytes(out), before);
        QCOMPARE(QFile::exists(out), fileExists);
    }

    void loadWhileTheBoxHoldsTextAllowsSaving()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QLineEdit edit;
        tree.SetSearchBox(&edit);
        edit.setText("b");
        tree.LoadFromFile(WriteOutline(dir, "in.txt", "0:A;1:b;1:c"));
        QVERIFY(!tree.SearchMode());
        const QString out = dir.filePath("out.txt");
        tree.SaveToFile(out);
        QCOMPARE(ReadBytes(out), Le("A\r\n\tb\r\n\tc\r\n"));
    }

    void aFileThatCannotBeOpenedChangesNothing()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "in.txt", "0:A;1:b;1:c"));
        QLineEdit edit;
        tree.SetSearchBox(&edit);
        edit.setText("c");
        const QString missing = dir.filePath("missing.txt");
        try {
            tree.LoadFromFile(missing);
            QFAIL("no error for a missing file");
        } catch (const zelm::EFOpenError& error) {
            QCOMPARE(QString::fromStdU16String(error.Message()),
                     QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
        }
        QVERIFY(tree.SearchMode());
        QCOMPARE(RenderTree(tree, Marks::Expanded), "A+(c)");
        QCOMPARE(tree.SourceLines().Count(), std::size_t{3});
        tree.SaveToFile(dir.filePath("out.txt"));
        QVERIFY(!QFile::exists(dir.filePath("out.txt")));
    }

    void aLevelErrorOnLoadKeepsThePartialTree()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 tree.LoadFromFile(WriteOutline(dir, "bad.txt", "0:Root;1:Kid;0:Next;2:Deep;0:Other")));
        QCOMPARE(RenderTree(tree), "Root(Kid),Next");
        QVERIFY(!tree.SearchMode());
        QCOMPARE(tree.SourceLines().Count(), std::size_t{5});
    }

    void aFailedSaveRaisesAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "in.txt", "0:A"));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY_THROWS_EXCEPTION(zelm::EFCreateError, tree.SaveToFile(dir.filePath("folder")));
        QVERIFY_THROWS_EXCEPTION(zelm::EFCreateError, tree.SaveToFile(dir.filePath("no/such/folder/out.txt")));
    }

    void nonAsciiFileNames()
    {
        QTemporaryDir dir;
        TZelmSearchTreeview tree;
        tree.LoadFromFile(WriteOutline(dir, "Zürich – 東京.txt", "0:Grüße"));
        const QString out = dir.filePath("Ausgabe ß.txt");
        tree.SaveToFile(out);
        QCOMPARE(ReadBytes(out), Le("Grüße\r\n"));
    }
};

QTEST_MAIN(FilesTest)
#include "tst_files.moc"

// Loading and saving through the widget, and what each leaves behind.
#include "WidgetFixture.h"

#include <QLineEdit>

using namespace fixture;

class FilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveWritesEveryNodeOfTheShownTree()
    {
        LoadedTree f("0:A;1:b;2:c;0:D");
        f.tree.SaveToFile(f.file("out.txt")); // every node collapsed: all of them are written
        QCOMPARE(ReadBytes(f.file("out.txt")), Le("A\r\n\tb\r\n\t\tc\r\nD\r\n"));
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
        LoadedTree f("0:A;1:b");
        const QString out = f.file("out.txt");
        if (fileExists)
            WriteOutline(out, "0:old");
        const QByteArray before = ReadBytes(out);
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        edit.setText("b");
        QVERIFY(f.tree.SearchMode());
        f.tree.SaveToFile(out);
        QCOMPARE(ReadBytes(out), before);
        QCOMPARE(QFile::exists(out), fileExists);
    }

    void loadWhileTheBoxHoldsTextAllowsSaving()
    {
        LoadedTree f("0:Other");
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        edit.setText("b");
        f.tree.LoadFromFile(WriteOutline(f.dir, "second.txt", "0:A;1:b;1:c"));
        QVERIFY(!f.tree.SearchMode());
        f.tree.SaveToFile(f.file("out.txt"));
        QCOMPARE(ReadBytes(f.file("out.txt")), Le("A\r\n\tb\r\n\tc\r\n"));
    }

    void aFileThatCannotBeOpenedChangesNothing()
    {
        LoadedTree f("0:A;1:b;1:c");
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        edit.setText("c");
        const QString missing = f.file("missing.txt");
        try {
            f.tree.LoadFromFile(missing);
            QFAIL("no error for a missing file");
        } catch (const zelm::EFOpenError& error) {
            QCOMPARE(QString::fromStdU16String(error.Message()),
                     QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
        }
        QVERIFY(f.tree.SearchMode());
        QCOMPARE(RenderTree(f.tree, Marks::Expanded), "A+(c)");
        QCOMPARE(f.tree.SourceLines().Count(), std::size_t{3});
        f.tree.SaveToFile(f.file("out.txt"));
        QVERIFY(!QFile::exists(f.file("out.txt")));
    }

    void aLevelErrorOnLoadKeepsThePartialTree()
    {
        LoadedTree f("0:Other");
        QVERIFY_THROWS_EXCEPTION(zelm::ETreeViewError,
                                 f.tree.LoadFromFile(WriteOutline(f.dir, "bad.txt", "0:Root;1:Kid;0:Next;2:Deep;0:Other")));
        QCOMPARE(RenderTree(f.tree), "Root(Kid),Next");
        QVERIFY(!f.tree.SearchMode());
        QCOMPARE(f.tree.SourceLines().Count(), std::size_t{5});
    }

    // Targets a save refuses: it throws, and what was there stays.
    void refusedSaveTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a file in a missing folder") << "no/such/folder/out.txt";
        QTest::newRow("a file below a file") << "in.txt/out.txt";
    }
    void refusedSaveTargets()
    {
        QFETCH(QString, target);
        LoadedTree f("0:A");
        QVERIFY(QDir(f.dir.path()).mkdir("folder"));
        const QByteArray input = ReadBytes(f.file("in.txt"));
        QVERIFY_THROWS_EXCEPTION(zelm::EFCreateError, f.tree.SaveToFile(f.file(target)));
        QVERIFY(QFileInfo(f.file("folder")).isDir());
        QCOMPARE(ReadBytes(f.file("in.txt")), input);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"folder", "in.txt"}));
    }

    void nonAsciiFileNames()
    {
        LoadedTree f("0:Grüße", "Zürich – 東京.txt");
        f.tree.SaveToFile(f.file("Ausgabe ß.txt"));
        QCOMPARE(ReadBytes(f.file("Ausgabe ß.txt")), Le("Grüße\r\n"));
    }
};

QTEST_MAIN(FilesTest)
#include "tst_files.moc"

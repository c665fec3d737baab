// Loading and saving through the widget, and what each leaves behind.
#include "WidgetFixture.h"

#include <QLineEdit>

using namespace fixture;
using namespace Qt::StringLiterals;

// Loads and saves small trees in a temporary folder and compares the files' bytes, the rendered
// tree and the search mode afterwards. LoadedTree writes an outline to a file and loads it, and
// each test then saves, loads again or provokes an error. Search mode links the tests: while a
// filter is active saving does nothing, and a successful load ends it.
class FilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveWritesEveryNodeOfTheShownTree()
    {
        LoadedTree f(u"0:A;1:b;2:c;0:D"_s);
        f.tree.SaveToFile(f.file(u"out.txt"_s)); // every node collapsed: all of them are written
        // One tab per level and a line end after each node, the last one included: c at level 2
        // gets two tabs.
        QCOMPARE(ReadBytes(f.file(u"out.txt"_s)), Le(u"A\r\n\tb\r\n\t\tc\r\nD\r\n"_s));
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
        LoadedTree f(u"0:A;1:b"_s);
        const QString out = f.file(u"out.txt"_s);
        if (fileExists)
            WriteOutline(out, u"0:old"_s);
        const QByteArray before = ReadBytes(out);
        // Declared after f and so destroyed before it, while the tree still has it as its search
        // box.
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        edit.setText(u"b"_s);
        QVERIFY(f.tree.SearchMode());
        f.tree.SaveToFile(out);
        QCOMPARE(ReadBytes(out), before);
        // Needed beside the comparison of contents, to catch a file that was created but left
        // empty.
        QCOMPARE(QFile::exists(out), fileExists);
    }

    void loadWhileTheBoxHoldsTextAllowsSaving()
    {
        LoadedTree f(u"0:Other"_s);
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        edit.setText(u"b"_s);
        f.tree.LoadFromFile(WriteOutline(f.dir, u"second.txt"_s, u"0:A;1:b;1:c"_s));
        QVERIFY(!f.tree.SearchMode());
        f.tree.SaveToFile(f.file(u"out.txt"_s));
        // c is written although the box still holds "b", so the loaded tree was not filtered by
        // that text.
        QCOMPARE(ReadBytes(f.file(u"out.txt"_s)), Le(u"A\r\n\tb\r\n\tc\r\n"_s));
    }

    void aFileThatCannotBeOpenedChangesNothing()
    {
        LoadedTree f(u"0:A;1:b;1:c"_s);
        QLineEdit edit;
        f.tree.SetSearchBox(&edit);
        edit.setText(u"c"_s);
        const QString missing = f.file(u"missing.txt"_s);
        try {
            f.tree.LoadFromFile(missing);
            QFAIL("no error for a missing file");
        } catch (const zelm::EFOpenError& error) {
            // Caught by hand rather than with Qt's macro, because the message is checked too.
            QCOMPARE(QString::fromStdU16String(error.Message()),
                     QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
        }
        QVERIFY(f.tree.SearchMode());
        QCOMPARE(RenderTree(f.tree, Marks::Expanded), u"A+(c)"_s);
        // The three lines of the first file are still held, although the filter shows just A and
        // c.
        QCOMPARE(f.tree.SourceLines().Count(), std::size_t{3});
        f.tree.SaveToFile(f.file(u"out.txt"_s));
        QVERIFY(!QFile::exists(f.file(u"out.txt"_s)));
    }

    void aLevelErrorOnLoadKeepsThePartialTree()
    {
        LoadedTree f(u"0:Other"_s);
        QVERIFY_THROWS_EXCEPTION(
            zelm::ETreeViewError,
            f.tree.LoadFromFile(WriteOutline(f.dir, u"bad.txt"_s, u"0:Root;1:Kid;0:Next;2:Deep;0:Other"_s)));
        // Deep is at level 2 right after Next at level 0, which skips a level. What came before it
        // stays, Other after it is never added, and yet all five lines are kept as source.
        QCOMPARE(RenderTree(f.tree), u"Root(Kid),Next"_s);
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
        LoadedTree f(u"0:A"_s);
        QVERIFY(QDir(f.dir.path()).mkdir(u"folder"_s));
        const QByteArray input = ReadBytes(f.file(u"in.txt"_s));
        QVERIFY_THROWS_EXCEPTION(zelm::EFCreateError, f.tree.SaveToFile(f.file(target)));
        QVERIFY(QFileInfo(f.file(u"folder"_s)).isDir());
        QCOMPARE(ReadBytes(f.file(u"in.txt"_s)), input);
        // Lists hidden entries as well, so a partial or temporary file left by the refused save
        // would show up.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({u"folder"_s, u"in.txt"_s}));
    }

    void nonAsciiFileNames()
    {
        // Both file names go beyond ASCII, so loading and saving each have to pass such a name on
        // unchanged.
        LoadedTree f(u"0:Grüße"_s, u"Zürich – 東京.txt"_s);
        f.tree.SaveToFile(f.file(u"Ausgabe ß.txt"_s));
        QCOMPARE(ReadBytes(f.file(u"Ausgabe ß.txt"_s)), Le(u"Grüße\r\n"_s));
    }
};

QTEST_MAIN(FilesTest)
#include "tst_files.moc"

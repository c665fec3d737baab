// The program's pure rules: its title, the error box's full stop, the sample
// paths and the file-name part shown in the status bar.
#include "AppTestSupport.h"

// Apart from the running program's own title, every rule here is called with plain arguments and
// no window, so a new case needs only a new row.
class TestRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rule cuts the name at its first dot, puts the first character in upper case and the rest
    // in lower case: "my.app.bin" becomes "my" and then "My", and "QUORVEL.exe" becomes "Quorvel".
    void titleOf_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::newRow("the program") << "quorvel" << "Quorvel";
        QTest::newRow("capitals and an extension") << "QUORVEL.exe" << "Quorvel";
        QTest::newRow("up to the first dot") << "my.app.bin" << "My";
        QTest::newRow("already a title") << "Quorvel" << "Quorvel";
        QTest::newRow("mixed case") << "qUoRvEl" << "Quorvel";
        // Changing case byte by byte would fail here, since é takes two bytes in UTF-8; the
        // conversion has to work on characters.
        QTest::newRow("non-ASCII letters") << "éCOLE.bin" << "École";
        // A digit has no upper case and stays, but the letters after it are still put in lower
        // case.
        QTest::newRow("a digit first") << "7ZIP" << "7zip";
        // Cutting at the dot leaves nothing, so the rule has to cope with having no first
        // character, just as for an empty name.
        QTest::newRow("nothing before the dot") << ".hidden" << "";
        QTest::newRow("empty") << "" << "";
    }
    void titleOf()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QCOMPARE(Application::TitleOf(fileName), title);
    }

    void titleOfThisProgram()
    {
        // The suites run as executables named quorvel, like the program.
        QCOMPARE(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QStringLiteral("quorvel"));
        // Depends on the check above: the title is derived from the executable's name, so a suite
        // built under another name fails there first, with the plainer reason.
        QCOMPARE(Application::Title(), QStringLiteral("Quorvel"));
    }

    // A full stop is added only after a letter, a digit or a slash. After other endings, even a
    // space or a comma, the message stays as it is, and an empty message does not become a lone
    // full stop.
    void messageText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "Disk full" << "Disk full.";
        QTest::newRow("ends in a digit") << "Error 42" << "Error 42.";
        QTest::newRow("ends in a slash") << "Cannot open /tmp/" << "Cannot open /tmp/.";
        QTest::newRow("ends in a non-ASCII letter") << "Fehler: Größe" << "Fehler: Größe.";
        QTest::newRow("ends in a full stop") << "Done." << "Done.";
        QTest::newRow("ends in a quotation mark") << "Invalid level (2) for item \"Deep\""
                                                  << "Invalid level (2) for item \"Deep\"";
        QTest::newRow("ends in a parenthesis") << "Failed (badly)" << "Failed (badly)";
        QTest::newRow("ends in a space") << "Failed " << "Failed ";
        QTest::newRow("ends in a hyphen") << "Failed -" << "Failed -";
        QTest::newRow("ends in a comma") << "Failed," << "Failed,";
        QTest::newRow("empty") << "" << "";
    }
    void messageText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Application::MessageText(message), shown);
    }

    // The executable's name and the folder holding it are dropped, then data and the sample's name
    // are added: /opt/quorvel/bin/quorvel gives /opt/quorvel/data. Item 0 selects
    // TVToolPalette.txt.
    void samplePath_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<int>("itemIndex");
        QTest::addColumn<QString>("path");
        QTest::newRow("several folders down, item 0")
            << "/opt/quorvel/bin/quorvel" << 0 << "/opt/quorvel/data/TVToolPalette.txt";
        QTest::newRow("several folders down, item 1")
            << "/opt/quorvel/bin/quorvel" << 1 << "/opt/quorvel/data/TVMultiLevels.txt";
        QTest::newRow("one folder below the root") << "/demo/quorvel" << 0 << "/data/TVToolPalette.txt";
        QTest::newRow("one folder below the root, item 1") << "/demo/quorvel" << 1 << "/data/TVMultiLevels.txt";
        // There is no folder left to go up from, so the path stays at the root, with a single
        // slash before data.
        QTest::newRow("in the root") << "/quorvel" << 0 << "/data/TVToolPalette.txt";
        QTest::newRow("in the root, item 1") << "/quorvel" << 1 << "/data/TVMultiLevels.txt";
        QTest::newRow("any other item") << "/usr/local/bin/quorvel" << 5 << "/usr/local/data/TVMultiLevels.txt";
        // An index of -1 is no error: whatever is not 0 falls to the second sample, as index 5
        // does above.
        QTest::newRow("no item selected") << "/usr/local/bin/quorvel" << -1 << "/usr/local/data/TVMultiLevels.txt";
        QTest::newRow("dots and spaces kept")
            << "/home/a b/q.v/bin.x/quorvel.run" << 0 << "/home/a b/q.v/data/TVToolPalette.txt";
        QTest::newRow("the executable's own name plays no part")
            << "/srv/app/bin/data" << 0 << "/srv/app/data/TVToolPalette.txt";
    }
    void samplePath()
    {
        QFETCH(QString, executable);
        QFETCH(int, itemIndex);
        QFETCH(QString, path);
        QCOMPARE(SamplePath(executable, itemIndex), path);
    }

    // The name is what follows the last slash, so a path ending in one gives an empty name and a
    // path without one comes back whole.
    void extractFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("a full path") << "/opt/quorvel/data/TVToolPalette.txt" << "TVToolPalette.txt";
        QTest::newRow("a name alone") << "outline.txt" << "outline.txt";
        QTest::newRow("a folder") << "/tmp/outlines/" << "";
        QTest::newRow("in the root") << "/data.txt" << "data.txt";
#ifndef Q_OS_WIN
        // Left out on Windows, where a colon ends a drive letter and so parts a path.
        QTest::newRow("a colon is a character here") << "/tmp/a:b.txt" << "a:b.txt";
#endif
        QTest::newRow("empty") << "" << "";
    }
    void extractFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ExtractFileName(path), name);
    }
};

QUORVEL_APP_TEST_MAIN(TestRules)
#include "tst_rules.moc"

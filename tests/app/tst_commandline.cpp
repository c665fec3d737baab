// The command line: `quorvel [FILE]`, --help and --version. A file named
// there is loaded after the first sample, as "Load from file" loads it.
#include "AppTestSupport.h"
#include "CommandLine.h"
#include "ProgramRun.h"

#include <QProcess>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

// Checks the command line at three levels: the parsing functions called directly, the window's
// OpenFile called in this process, and the built program run as a child process. The parsing tests
// are tables of arguments and expected results. The children for help, version and refused
// arguments run without a display, which shows that these are answered before a window is needed;
// the last child runs offscreen while its file reads are watched. The tests that write files share
// one temporary folder, under different names.
const QString program = QStringLiteral(QUORVEL_PROGRAM);

/// The environment without any window system: a program that tried to
/// open a window would abort.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as offscreen, set for the test run, would be
    // inherited and let the child open a window unnoticed.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

/// The file the save dialog offers now: the window's current file.
QString currentFile(TFormSearchTreeview& window)
{
    DialogSeen save;
    // The driver has to exist before the click handler runs, because the handler returns only once
    // its modal dialog is closed.
    ModalDriver driver{cancelDialog(&save)};
    window.btnSaveClick(window.btnSave);
    // When no dialog came up, the result is a text that equals no expected path, so the caller's
    // comparison fails and shows why.
    return save.seen ? save.offered : QStringLiteral("<no dialog>");
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The --version and -v rows of parse run in this process and expect QUORVEL_VERSION in the
        // answer, so the version is set before them. It has no effect on the child processes.
        QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    }

    // A row with answered true is one where the command line itself settles the run: exit code 0
    // for help and version, 2 for a refusal. An empty answerStart stands for no answer at all, and
    // a refused row also expects an empty file.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("answerStart");
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList{u"quorvel"_s} << false << 0 << QString() << QString();
        QTest::newRow("a file") << QStringList{u"quorvel"_s, u"notes.txt"_s} << false << 0 << QString()
                                << u"notes.txt"_s;
        QTest::newRow("a path with spaces")
            << QStringList{u"quorvel"_s, u"/tmp/my notes.txt"_s} << false << 0 << QString() << "/tmp/my notes.txt";
        // After "--" a word that starts with dashes is a file name, so "--odd.txt" is expected as
        // the file and not as an unknown option.
        QTest::newRow("a file after --") << QStringList{u"quorvel"_s, u"--"_s, u"--odd.txt"_s} << false << 0
                                         << QString() << "--odd.txt";
        QTest::newRow("--help") << QStringList{u"quorvel"_s, u"--help"_s} << true << 0
                                << u"Usage: quorvel [options] [file]"_s << QString();
        QTest::newRow("-h") << QStringList{u"quorvel"_s, u"-h"_s} << true << 0 << u"Usage: quorvel"_s << QString();
        QTest::newRow("--version") << QStringList{u"quorvel"_s, u"--version"_s} << true << 0
                                   << "quorvel " QUORVEL_VERSION "\n" << QString();
        QTest::newRow("two files") << QStringList{u"quorvel"_s, u"a.txt"_s, u"b.txt"_s} << true << 2
                                   << "quorvel: Only one file can be loaded." << QString();
        QTest::newRow("-v") << QStringList{u"quorvel"_s, u"-v"_s} << true << 0 << u"quorvel " QUORVEL_VERSION "\n"_s
                            << QString();
        QTest::newRow("unknown option") << QStringList{u"quorvel"_s, u"--bogus"_s} << true << 2
                                        << "quorvel: Unknown option 'bogus'." << QString();
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answered);
        QFETCH(int, exitCode);
        QFETCH(QString, answerStart);
        QFETCH(QString, file);
        const CommandLine command = ParseCommandLine(arguments);
        QCOMPARE(command.answered, answered);
        QCOMPARE(command.failed, exitCode != 0);
        QCOMPARE(command.exitCode, exitCode);
        QVERIFY2(command.answer.startsWith(answerStart), qPrintable(command.answer));
        // Every text starts with an empty string, so the check above proves nothing for the rows
        // without an answer. This one makes them require an empty answer, and the other rows a
        // non-empty one.
        QCOMPARE(command.answer.isEmpty(), answerStart.isEmpty());
        QCOMPARE(command.file, file);
    }

    void qtOptionsAreLeftToQt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("none") << QStringList{u"quorvel"_s, u"a.txt"_s} << QStringList{u"quorvel"_s, u"a.txt"_s};
        QTest::newRow("-platform and its value")
            << QStringList{u"quorvel"_s, u"-platform"_s, u"offscreen"_s, u"a.txt"_s}
            << QStringList{u"quorvel"_s, u"a.txt"_s};
        // --style takes the next word with it, while -reverse stands alone, so four arguments
        // shrink to the program's name.
        QTest::newRow("--style and its value")
            << QStringList{u"quorvel"_s, u"--style"_s, u"Fusion"_s, u"-reverse"_s} << QStringList{u"quorvel"_s};
        // The values ":1" and "x" must go together with their options; left behind, they would be
        // counted as files beside a.txt.
        QTest::newRow("a value that looks like a file")
            << QStringList{u"quorvel"_s, u"-display"_s, u":1"_s, u"-name"_s, u"x"_s, u"a.txt"_s}
            << QStringList{u"quorvel"_s, u"a.txt"_s};
        // Nothing after "--" is an option, so "-style" and "x" stay, and so does the "--" that a
        // later parse needs to see.
        QTest::newRow("after --") << QStringList{u"quorvel"_s, u"--"_s, u"-style"_s, u"x"_s}
                                  << QStringList{u"quorvel"_s, u"--"_s, u"-style"_s, u"x"_s};
        QTest::newRow("ours stay") << QStringList{u"quorvel"_s, u"--bogus"_s, u"-v"_s}
                                   << QStringList{u"quorvel"_s, u"--bogus"_s, u"-v"_s};
        // With no word after it, -platform is not removed as a pair, and the list comes back
        // unchanged.
        QTest::newRow("a value missing") << QStringList{u"quorvel"_s, u"-platform"_s}
                                         << QStringList{u"quorvel"_s, u"-platform"_s};
    }
    void qtOptionsAreLeftToQt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, left);
        QCOMPARE(WithoutQtOptions(arguments), left);
    }

    void openFileLoadsAsTheLoadButtonDoes()
    {
        const QString own
            = WriteLines(dir_.filePath(QStringLiteral("named.txt")), {u"Named"_s, u"\tChild"_s}, Mark::ByteOrder);
        TFormSearchTreeview window;
        // A relative name is taken in the current folder.
        const QString previous = QDir::currentPath();
        // The current folder belongs to the whole process. It is put back before the checks,
        // because a failing QCOMPARE leaves the function at once and would skip the restore.
        QDir::setCurrent(dir_.path());
        window.OpenFile(QStringLiteral("named.txt"));
        QDir::setCurrent(previous);
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Named(Child)"));
        QCOMPARE(panel(window, 0), QStringLiteral("named.txt"));
        // The window was given only "named.txt", yet the full path is expected here, after the
        // folder has changed back: the name must have been resolved while the temporary folder was
        // current.
        QCOMPARE(currentFile(window), own);
        QVERIFY(!window.TV->SearchMode());
    }

    void openFileErrorGoesToTheBox()
    {
        TFormSearchTreeview window;
        // Taken before the failed load, so that the sample's outline can be compared without
        // spelling it out.
        const QString before = RenderTree(*window.TV);
        const QString missing = dir_.filePath(QStringLiteral("absent.txt"));
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        // As the program block runs it: dispatched, before the window shows.
        Application::Dispatch([&] { window.OpenFile(missing); });
        QVERIFY(box.seen);
        QVERIFY(!box.mainWindowVisible);
        QCOMPARE(box.text, QStringLiteral("Cannot open file \"") + missing +
                               QStringLiteral("\". No such file or directory."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The sample stays, panel 0 names it, the failed file is current.
        QCOMPARE(RenderTree(*window.TV), before);
        QCOMPARE(panel(window, 0), QStringLiteral("TVToolPalette.txt"));
        QCOMPARE(currentFile(window), missing);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing the window must not bring up a further dialog. The driver is still alive here,
        // so one that appeared would be in its list.
        QVERIFY(driver.unexpected().isEmpty());
    }

    void programAnswersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("answerStart");
        QTest::newRow("--help") << "--help" << "Usage: quorvel [options] [file]\n";
        QTest::newRow("--version") << "--version" << "quorvel " QUORVEL_VERSION "\n";
    }
    void programAnswersWithoutADisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, answerStart);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(program, {option});
        // The wait has no time limit; it gives false when the program could not be started.
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Read once into a variable, since reading empties the channel and the text is needed
        // twice: as the message for a wrong exit code, and for the check that nothing was written
        // there.
        const QByteArray errors = process.readAllStandardError();
        QVERIFY2(process.exitCode() == 0, errors.constData());
        const QString answer = QString::fromLocal8Bit(process.readAllStandardOutput());
        QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
        QCOMPARE(errors, QByteArray());
    }

    void programRefusesBadArgumentsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("unknown option") << QStringList{u"--bogus"_s}
                                        << u"quorvel: Unknown option 'bogus'.\nUsage: quorvel"_s;
        QTest::newRow("unknown short option") << QStringList{u"-x"_s, u"a.txt"_s}
                                              << "quorvel: Unknown option 'x'.\nUsage: quorvel";
        QTest::newRow("two files") << QStringList{u"a.txt"_s, u"b.txt"_s}
                                   << "quorvel: Only one file can be loaded.\nUsage: quorvel";
        // "-style" and "Fusion" are not files, so the message must come from a.txt and b.txt
        // alone. This row's start stops before the usage text, which the separate check for
        // "[options] [file]" covers.
        QTest::newRow("two files beside a Qt option") << QStringList{u"-style"_s, u"Fusion"_s, u"a.txt"_s, u"b.txt"_s}
                                                      << u"quorvel: Only one file can be loaded.\n"_s;
    }
    void programRefusesBadArgumentsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, errorStart);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitCode(), UsageExitCode);
        QVERIFY2(errors.startsWith(errorStart), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("[options] [file]")), qPrintable(errors));
        // A refusal goes wholly to standard error, so a caller that pipes the program's output
        // gets nothing from it.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    void programLoadsTheNamedFileAfterTheSample()
    {
        const QString own = WriteLines(dir_.filePath(QStringLiteral("argument.txt")), {u"Argument"_s}, Mark::ByteOrder);
        // The number before the slash is the folder's position in the list passed below: 0 for the
        // samples, 1 for the temporary folder. The order matters too: the sample has to be closed
        // before the named file.
        const QStringList expected{QStringLiteral("0/TVToolPalette.txt"), QStringLiteral("1/argument.txt")};
        const ProgramRun run = runAndWatchReads(program, {own}, {QStringLiteral(QUORVEL_SAMPLE_DIR), dir_.path()},
                                                expected);
        // The watch ends at the second file read. A program that had quit or crashed by then fails
        // here, with its own output as the message.
        QVERIFY2(run.running, run.output.constData());
        QCOMPARE(run.read, expected);
    }
};

QUORVEL_APP_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"

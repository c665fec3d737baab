// The command line: `quorvel [FILE]`, --help and --version. A file named
// there is loaded after the first sample, as "Load from file" loads it.
#include "AppTestSupport.h"
#include "CommandLine.h"
#include "ProgramRun.h"

#include <QProcess>

using namespace apptest;

namespace {

const QString program = QStringLiteral(QUORVEL_PROGRAM);

/// The environment without any window system: a program that tried to
/// open a window would abort.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

/// The file the save dialog offers now: the window's current file.
QString currentFile(TFormSearchTreeview& window)
{
    DialogSeen save;
    ModalDriver driver{cancelDialog(&save)};
    window.btnSaveClick(window.btnSave);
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
        QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("answerStart");
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList{"quorvel"} << false << 0 << QString() << QString();
        QTest::newRow("a file") << QStringList{"quorvel", "notes.txt"} << false << 0 << QString() << "notes.txt";
        QTest::newRow("a path with spaces") << QStringList{"quorvel", "/tmp/my notes.txt"} << false << 0 << QString()
                                            << "/tmp/my notes.txt";
        QTest::newRow("a file after --") << QStringList{"quorvel", "--", "--odd.txt"} << false << 0 << QString()
                                         << "--odd.txt";
        QTest::newRow("--help") << QStringList{"quorvel", "--help"} << true << 0 << "Usage: quorvel [options] [file]"
                                << QString();
        QTest::newRow("-h") << QStringList{"quorvel", "-h"} << true << 0 << "Usage: quorvel" << QString();
        QTest::newRow("--version") << QStringList{"quorvel", "--version"} << true << 0
                                   << "quorvel " QUORVEL_VERSION "\n" << QString();
        QTest::newRow("two files") << QStringList{"quorvel", "a.txt", "b.txt"} << true << 2
                                   << "quorvel: Only one file can be loaded." << QString();
        QTest::newRow("-v") << QStringList{"quorvel", "-v"} << true << 0 << "quorvel " QUORVEL_VERSION "\n"
                            << QString();
        QTest::newRow("unknown option") << QStringList{"quorvel", "--bogus"} << true << 2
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
        QCOMPARE(command.answer.isEmpty(), answerStart.isEmpty());
        QCOMPARE(command.file, file);
    }

    void qtOptionsAreLeftToQt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("none") << QStringList{"quorvel", "a.txt"} << QStringList{"quorvel", "a.txt"};
        QTest::newRow("-platform and its value")
            << QStringList{"quorvel", "-platform", "offscreen", "a.txt"} << QStringList{"quorvel", "a.txt"};
        QTest::newRow("--style and its value")
            << QStringList{"quorvel", "--style", "Fusion", "-reverse"} << QStringList{"quorvel"};
        QTest::newRow("a value that looks like a file")
            << QStringList{"quorvel", "-display", ":1", "-name", "x", "a.txt"} << QStringList{"quorvel", "a.txt"};
        QTest::newRow("after --") << QStringList{"quorvel", "--", "-style", "x"}
                                  << QStringList{"quorvel", "--", "-style", "x"};
        QTest::newRow("ours stay") << QStringList{"quorvel", "--bogus", "-v"} << QStringList{"quorvel", "--bogus", "-v"};
        QTest::newRow("a value missing") << QStringList{"quorvel", "-platform"} << QStringList{"quorvel", "-platform"};
    }
    void qtOptionsAreLeftToQt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, left);
        QCOMPARE(WithoutQtOptions(arguments), left);
    }

    void openFileLoadsAsTheLoadButtonDoes()
    {
        const QString own = WriteLines(dir_.filePath(QStringLiteral("named.txt")), {"Named", "\tChild"}, Mark::ByteOrder);
        TFormSearchTreeview window;
        // A relative name is taken in the current folder.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        window.OpenFile(QStringLiteral("named.txt"));
        QDir::setCurrent(previous);
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Named(Child)"));
        QCOMPARE(panel(window, 0), QStringLiteral("named.txt"));
        QCOMPARE(currentFile(window), own);
        QVERIFY(!window.TV->SearchMode());
    }

    void openFileErrorGoesToTheBox()
    {
        TFormSearchTreeview window;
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
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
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
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "quorvel: Unknown option 'bogus'.\nUsage: quorvel";
        QTest::newRow("unknown short option") << QStringList{"-x", "a.txt"}
                                              << "quorvel: Unknown option 'x'.\nUsage: quorvel";
        QTest::newRow("two files") << QStringList{"a.txt", "b.txt"}
                                   << "quorvel: Only one file can be loaded.\nUsage: quorvel";
        QTest::newRow("two files beside a Qt option")
            << QStringList{"-style", "Fusion", "a.txt", "b.txt"} << "quorvel: Only one file can be loaded.\n";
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
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    void programLoadsTheNamedFileAfterTheSample()
    {
        const QString own = WriteLines(dir_.filePath(QStringLiteral("argument.txt")), {"Argument"}, Mark::ByteOrder);
        const QStringList expected{QStringLiteral("0/TVToolPalette.txt"), QStringLiteral("1/argument.txt")};
        const ProgramRun run = runAndWatchReads(program, {own}, {QStringLiteral(QUORVEL_SAMPLE_DIR), dir_.path()},
                                                expected);
        QVERIFY2(run.running, run.output.constData());
        QCOMPARE(run.read, expected);
    }
};

QUORVEL_APP_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"

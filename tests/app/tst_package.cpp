// The Debian packages: `cpack -G DEB` builds the program's package and the
// library's development package, with the right contents and control
// fields; the program unpacked from its package runs and reads its sample;
// lintian finds no error in either.
#include "AppTestSupport.h"
#include "ProgramRun.h"

#include <QDirIterator>
#include <QProcess>

using namespace apptest;

namespace {

const QString program = QStringLiteral("quorvel");
const QString development = QStringLiteral("libzelmsearchtreeview-dev");

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QMap<QString, QString> packages_; ///< package name: its file

    QString package(const QString& name) const { return packages_.value(name); }

    QByteArray debInfo(const QString& name, const QStringList& arguments)
    {
        QByteArray output;
        const int exitCode = runCommand(QStringLiteral("dpkg-deb"), arguments + QStringList{package(name)}, &output);
        return exitCode == 0 ? output : QByteArray("<dpkg-deb failed> ") + output;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QByteArray output;
        const QString built = dir_.filePath(QStringLiteral("packages"));
        QStringList arguments{QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(QUORVEL_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), built};
        if (const QString config = QStringLiteral(QUORVEL_CONFIG); !config.isEmpty())
            arguments << QStringLiteral("-C") << config;
        QVERIFY2(runCommand(QStringLiteral(QUORVEL_CPACK_COMMAND), arguments, &output) == 0, output.constData());
        QByteArray architecture;
        QCOMPARE(runCommand(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, &architecture), 0);
        for (const QString& name : {program, development}) {
            const QString file = QDir(built).filePath(
                QStringLiteral("%1_%2-1_%3.deb").arg(name, QStringLiteral(QUORVEL_VERSION),
                                                     QString::fromUtf8(architecture.trimmed())));
            QVERIFY2(QFile::exists(file), qPrintable(file + u'\n' + QString::fromUtf8(output)));
            packages_[name] = file;
        }
        // Nothing else was built.
        QCOMPARE(QDir(built).entryList({QStringLiteral("*.deb")}, QDir::Files).size(), 2);
    }

    void controlFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // a part of the field's value
        QTest::newRow("program: name") << program << "Package" << "quorvel";
        QTest::newRow("program: version") << program << "Version" << QUORVEL_VERSION "-1";
        QTest::newRow("program: section") << program << "Section" << "utils";
        QTest::newRow("program: maintainer") << program << "Maintainer" << "The Quorvel developers <";
        QTest::newRow("program: Qt from dpkg-shlibdeps") << program << "Depends" << "libqt6widgets6 (>= ";
        QTest::newRow("program: C library from dpkg-shlibdeps") << program << "Depends" << "libc6 (>= ";
        QTest::newRow("program: Qt's platform plugins") << program << "Depends" << "qt6-qpa-plugins";
        QTest::newRow("program: summary") << program << "Description" << "searchable outline viewer\n";
        QTest::newRow("development: name") << development << "Package" << "libzelmsearchtreeview-dev";
        QTest::newRow("development: version") << development << "Version" << QUORVEL_VERSION "-1";
        QTest::newRow("development: section") << development << "Section" << "libdevel";
        QTest::newRow("development: Qt for its users") << development << "Depends" << "qt6-base-dev (>= 6.";
        QTest::newRow("development: source") << development << "Source" << "quorvel";
    }
    void controlFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QByteArray output;
        runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package(name), field}, &output);
        QVERIFY2(QString::fromUtf8(output).contains(expected), output.constData());
        // And the whole control file reads as one.
        QVERIFY(debInfo(name, {QStringLiteral("-I")}).contains("Package: " + name.toUtf8()));
    }

    void packageContents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry"); // a line of `dpkg-deb -c`, from the path on
        QTest::addColumn<bool>("present");
        const QString id = QStringLiteral("org.quorvel.Quorvel");
        QTest::newRow("program") << program << "./usr/lib/quorvel/bin/quorvel\n" << true;
        QTest::newRow("program's link") << program << "./usr/bin/quorvel -> ../lib/quorvel/bin/quorvel\n" << true;
        QTest::newRow("samples' link") << program << "./usr/lib/quorvel/data -> ../../share/quorvel/data\n" << true;
        QTest::newRow("sample 0") << program << "./usr/share/quorvel/data/TVToolPalette.txt\n" << true;
        QTest::newRow("sample 1") << program << "./usr/share/quorvel/data/TVMultiLevels.txt\n" << true;
        QTest::newRow("desktop entry") << program << "./usr/share/applications/" + id + ".desktop\n" << true;
        QTest::newRow("metainfo") << program << "./usr/share/metainfo/" + id + ".metainfo.xml\n" << true;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("icon %d", size) << program
                                           << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/").arg(size) + id +
                                                  ".png\n"
                                           << true;
        QTest::newRow("scalable icon") << program << "./usr/share/icons/hicolor/scalable/apps/" + id + ".svg\n"
                                       << true;
        QTest::newRow("manual page") << program << "./usr/share/man/man1/quorvel.1.gz\n" << true;
        QTest::newRow("program's copyright") << program << "./usr/share/doc/quorvel/copyright\n" << true;
        QTest::newRow("program's change log") << program << "./usr/share/doc/quorvel/changelog.Debian.gz\n" << true;
        QTest::newRow("no headers in the program's") << program << "./usr/include/" << false;
        QTest::newRow("no libraries in the program's") << program << ".a\n" << false;
        QTest::newRow("widget header") << development << "./usr/include/Zelm/SearchTreeview/zelmSearchTreeview.h\n"
                                       << true;
        QTest::newRow("core header") << development << "./usr/include/Zelm/OutlineCore/OutlineLines.h\n" << true;
        QTest::newRow("export header") << development << "./usr/include/Zelm/SearchTreeview/SearchTreeviewExport.h\n"
                                       << true;
        QTest::newRow("widget library") << development << "./usr/lib/libzelmSearchTreeview.a\n" << true;
        QTest::newRow("core library") << development << "./usr/lib/libzelmOutlineCore.a\n" << true;
        QTest::newRow("CMake package")
            << development << "./usr/lib/cmake/ZelmSearchTreeview/ZelmSearchTreeviewConfig.cmake\n" << true;
        QTest::newRow("library's copyright") << development
                                             << "./usr/share/doc/libzelmsearchtreeview-dev/copyright\n" << true;
#if QUORVEL_DESIGNER_PLUGIN
        QTest::newRow("Designer plugin") << development << "/qt6/plugins/designer/libzelmSearchTreeviewDesigner.so\n"
                                         << true;
#endif
        QTest::newRow("no program in the library's") << development << "quorvel/bin/quorvel" << false;
        QTest::newRow("no samples in the library's") << development << "TVToolPalette.txt" << false;
    }
    void packageContents()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(bool, present);
        const QByteArray listing = debInfo(name, {QStringLiteral("-c")});
        QVERIFY2(!listing.startsWith("<dpkg-deb failed>"), listing.constData());
        QVERIFY2(listing.contains(entry.toUtf8()) == present, listing.constData());
    }

    void unpackedProgramRuns()
    {
        const QString root = dir_.filePath(QStringLiteral("root"));
        QByteArray output;
        QVERIFY2(runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package(program), root}, &output) == 0,
                 output.constData());
        const QString executable = QDir(root).filePath(QStringLiteral("usr/bin/quorvel"));

        // It answers without a window...
        QCOMPARE(runCommand(executable, {QStringLiteral("--version")}, &output,
                            QProcessEnvironment::systemEnvironment(), false),
                 0);
        QCOMPARE(output, QByteArray("quorvel " QUORVEL_VERSION "\n"));

        // ... and, started, finds and reads its sample through its links.
        const ProgramRun run = runAndWatchReads(executable, {},
                                                {QDir(root).filePath(QStringLiteral("usr/share/quorvel/data"))},
                                                {QStringLiteral("0/TVToolPalette.txt")});
        QVERIFY2(run.running, run.output.constData());
        QCOMPARE(run.read, QStringList{QStringLiteral("0/TVToolPalette.txt")});

        // Its copyright file names the licence.
        const QByteArray copyright = support::ReadBytes(QDir(root).filePath(QStringLiteral("usr/share/doc/quorvel/copyright")));
        QVERIFY2(copyright.contains("License: MIT"), copyright.constData());
        QVERIFY(copyright.contains("Copyright (c) 2026 The Quorvel developers"));
    }

    void lintianFindsNoError()
    {
        QByteArray output;
        const int exitCode = runCommand(QStringLiteral("lintian"),
                                        {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), package(program),
                                         package(development)},
                                        &output);
        // Whatever it has to say goes to the test's log.
        for (const QByteArray& line : output.split('\n')) {
            if (!line.trimmed().isEmpty())
                qInfo("lintian: %s", line.constData());
        }
        QVERIFY2(exitCode >= 0, output.constData());
        const bool anyError = output.startsWith("E: ") || output.contains("\nE: ");
        QVERIFY2(!anyError, output.constData());
    }
};

QUORVEL_APP_TEST_MAIN(TestPackage)
#include "tst_package.moc"

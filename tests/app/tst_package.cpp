// The Debian packages: scripts/package.sh builds, from a build of its own,
// the program's package, the shared libraries' packages and the library's
// development package, with the right contents and control fields; the
// packages unpacked into one root are what an installation holds (multiarch
// folders, the libraries with their links, hardened and stripped); the
// program from there runs and reads its sample; lintian has nothing to say
// but that a first upload closes no bug. The fixture debian_packages hands
// the unpacked root on to the consumer built against it.
#include "AppTestSupport.h"
#include "ProgramRun.h"

#include <QDirIterator>
#include <QProcess>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

// These names serve twice: as the Package fields that dpkg knows and as the first part of each
// .deb's file name. The two runtime libraries carry QUORVEL_SOVERSION in theirs, so a change of
// SOVERSION changes the expected package names and file names with it.
const QString program = QStringLiteral("quorvel");
const QString development = QStringLiteral("libzelmsearchtreeview-dev");
const QString core = QStringLiteral("libzelmoutlinecore" QUORVEL_SOVERSION);
const QString widget = QStringLiteral("libzelmsearchtreeview" QUORVEL_SOVERSION);
// Relative on purpose. QDir::filePath returns an absolute path unchanged, so with a leading slash
// the tests below would look at the system's own folder instead of the one under root_.
const QString libdir = QStringLiteral("usr/lib/" QUORVEL_MULTIARCH);

} // namespace

// Qt Test calls initTestCase first and runs nothing else if it fails, so the other tests may rely
// on packages_ and root_ being filled. They share that one build and one unpacked root, which is
// why a test must leave the files there as it found them.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Filled by initTestCase alone, with full paths. A QMap iterates in key order, so the packages
    // are unpacked and handed to lintian in the same order on every run.
    QMap<QString, QString> packages_; ///< package name: its file
    // Empty until initTestCase sets it to a configured folder. It does not lie in dir_, because a
    // QTemporaryDir deletes itself at the end and the root has to outlive this process.
    QString root_;                    ///< every package unpacked

    QString package(const QString& name) const { return packages_.value(name); }

    // Puts the package's file last, after the options, as dpkg-deb wants it. A failure has no
    // return value of its own: it shows as a prefix on the text. A caller that checks for
    // something being absent has to look for that prefix first, since a failed call's output lacks
    // the entry too.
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
        const QString build = QStringLiteral(QUORVEL_PACKAGE_BUILD_DIR);
        const int built = runCommand(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/package.sh"), {build}, &output);
        QVERIFY2(built == 0, output.constData());
        const QString folder = QDir(build).filePath(QStringLiteral("packages"));
        // Kept apart from output, which must still hold the build script's messages when a missing
        // package is reported in the loop below.
        QByteArray architecture;
        QCOMPARE(runCommand(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, &architecture), 0);
        // With version 1.2.0 on amd64, for example, the program's file would be
        // quorvel_1.2.0-1_amd64.deb, where -1 is the Debian revision. The architecture is trimmed
        // because dpkg ends its answer with a newline.
        for (const QString& name : {program, development, core, widget}) {
            const QString file = QDir(folder).filePath(
                QStringLiteral("%1_%2-1_%3.deb").arg(name, QStringLiteral(QUORVEL_VERSION),
                                                     QString::fromUtf8(architecture.trimmed())));
            QVERIFY2(QFile::exists(file), qPrintable(file + u'\n' + QString::fromUtf8(output)));
            packages_[name] = file;
        }
        // Nothing else was built.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.deb")}, QDir::Files).size(), 4);

        // Every package unpacked into one root, as an installation lays them out.
        root_ = QStringLiteral(QUORVEL_PACKAGE_ROOT);
        // dpkg-deb -x adds and overwrites but never deletes, so a file that has since left a
        // package would otherwise survive from an earlier run and hide the loss.
        QDir(root_).removeRecursively();
        // The -x option only extracts files: no maintainer script runs and dpkg's database is not
        // touched, so the test needs no root rights. std::as_const keeps the loop from detaching
        // the map.
        for (const QString& file : std::as_const(packages_))
            QVERIFY2(runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), file, root_}, &output) == 0,
                     output.constData());
    }

    // Each row names one field of one package and a text to find in it. The version rows include
    // the revision, and the dependency rows that end in an open comparison accept whatever minimum
    // version the build machine's libraries lead to.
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
        // Qt loads its platform plugins at run time, so they are not among the libraries the
        // program is linked to and dpkg-shlibdeps cannot find them. The dependency has to be
        // declared by hand, and without it the program could be installed but open no window.
        QTest::newRow("program: Qt's platform plugins") << program << "Depends" << "qt6-qpa-plugins";
        // The newline pins the end of the summary, so words added after "viewer" on that line fail
        // the row.
        QTest::newRow("program: summary") << program << "Description" << "searchable outline viewer\n";
        QTest::newRow("development: name") << development << "Package" << "libzelmsearchtreeview-dev";
        QTest::newRow("development: version") << development << "Version" << QUORVEL_VERSION "-1";
        QTest::newRow("development: section") << development << "Section" << "libdevel";
        QTest::newRow("development: Qt for its users") << development << "Depends" << "qt6-base-dev (>= 6.";
        QTest::newRow("development: oneTBB for its users") << development << "Depends" << "libtbb-dev";
        // An exact version, not a minimum: the development links and headers fit only the library
        // of the same build. With SOVERSION 1 and version 1.2.0 the text sought is
        // "libzelmsearchtreeview1 (= 1.2.0-1)".
        QTest::newRow("development: the widget library")
            << development << u"Depends"_s << widget + u" (= " QUORVEL_VERSION "-1)"_s;
        QTest::newRow("development: the core library")
            << development << u"Depends"_s << core + u" (= " QUORVEL_VERSION "-1)"_s;
        // Asked of the development package because dpkg leaves the Source field out where it
        // equals the package's own name, as it would for quorvel.
        QTest::newRow("development: source") << development << "Source" << "quorvel";
        QTest::newRow("program: the widget library")
            << program << u"Depends"_s << widget + u" (= " QUORVEL_VERSION "-1)"_s;
        QTest::newRow("widget: name") << widget << "Package" << widget;
        QTest::newRow("widget: section") << widget << "Section" << "libs";
        QTest::newRow("widget: the core") << widget << u"Depends"_s << core + u" (= " QUORVEL_VERSION "-1)"_s;
        QTest::newRow("widget: Qt from dpkg-shlibdeps") << widget << "Depends" << "libqt6widgets6 (>= ";
        QTest::newRow("core: name") << core << "Package" << core;
        QTest::newRow("core: oneTBB from dpkg-shlibdeps") << core << "Depends" << "libtbb12 (>= ";
        // The leading exclamation mark turns the row round: the rest of the text must not occur in
        // the field. The core library is to stay usable without Qt.
        QTest::newRow("core: no Qt") << core << "Depends" << "!libqt6";
    }
    void controlFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QByteArray output;
        // Asked for a single field, dpkg-deb -f prints the value without the field's name, so the
        // expected texts hold values only.
        runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package(name), field}, &output);
        // For "!libqt6" the mark is cut off by mid(1) and the output must not contain "libqt6".
        if (expected.startsWith(u'!'))
            QVERIFY2(!QString::fromUtf8(output).contains(expected.mid(1)), output.constData());
        else
            QVERIFY2(QString::fromUtf8(output).contains(expected), output.constData());
        // And the whole control file reads as one.
        QVERIFY(debInfo(name, {QStringLiteral("-I")}).contains("Package: " + name.toUtf8()));
    }

    // Entries that must be present end in a newline, so a path cannot pass as the beginning of a
    // longer one. Those that must be absent are mostly fragments without it, to catch a file
    // anywhere below a folder or under a longer name.
    void packageContents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry"); // a line of `dpkg-deb -c`, from the path on
        QTest::addColumn<bool>("present");
        const QString id = QStringLiteral("org.quorvel.Quorvel");
        QTest::newRow("program") << program << "./usr/lib/quorvel/bin/quorvel\n" << true;
        // Relative links hold in the unpacked root as well as in a real installation. From
        // usr/bin, ../lib/quorvel/bin/quorvel leads to usr/lib/quorvel/bin/quorvel under the same
        // root.
        QTest::newRow("program's link") << program << "./usr/bin/quorvel -> ../lib/quorvel/bin/quorvel\n" << true;
        // The program looks for data beside its bin folder, the rule samplePath checks in
        // tst_rules.cpp. From usr/lib/quorvel the link leads to usr/share/quorvel/data, where the
        // samples really lie.
        QTest::newRow("samples' link") << program << "./usr/lib/quorvel/data -> ../../share/quorvel/data\n" << true;
        QTest::newRow("sample 0") << program << "./usr/share/quorvel/data/TVToolPalette.txt\n" << true;
        QTest::newRow("sample 1") << program << "./usr/share/quorvel/data/TVMultiLevels.txt\n" << true;
        QTest::newRow("desktop entry") << program << u"./usr/share/applications/"_s + id + u".desktop\n"_s << true;
        QTest::newRow("metainfo") << program << u"./usr/share/metainfo/"_s + id + u".metainfo.xml\n"_s << true;
        // arg() fills both places of %1, so 48 gives
        // ./usr/share/icons/hicolor/48x48/apps/org.quorvel.Quorvel.png. addRow is used because it
        // formats the row's name, which newRow does not.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("icon %d", size) << program
                                           << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/").arg(size) + id +
                                                  u".png\n"_s
                                           << true;
        QTest::newRow("scalable icon") << program << u"./usr/share/icons/hicolor/scalable/apps/"_s + id + u".svg\n"_s
                                       << true;
        QTest::newRow("manual page") << program << "./usr/share/man/man1/quorvel.1.gz\n" << true;
        QTest::newRow("program's copyright") << program << "./usr/share/doc/quorvel/copyright\n" << true;
        QTest::newRow("program's change log") << program << "./usr/share/doc/quorvel/changelog.Debian.gz\n" << true;
        QTest::newRow("no headers in the program's") << program << "./usr/include/" << false;
        QTest::newRow("widget header") << development << "./usr/include/Zelm/SearchTreeview/zelmSearchTreeview.h\n"
                                       << true;
        QTest::newRow("core header") << development << "./usr/include/Zelm/OutlineCore/OutlineLines.h\n" << true;
        QTest::newRow("export header") << development << "./usr/include/Zelm/SearchTreeview/SearchTreeviewExport.h\n"
                                       << true;
        const QString lib = QStringLiteral("./") + libdir + u'/';
        // The linker looks for the name without a version when a program is built with the
        // library, so this link belongs with the headers and not in the runtime package.
        QTest::newRow("widget's development link")
            << development << lib + u"libzelmSearchTreeview.so -> libzelmSearchTreeview.so." QUORVEL_SOVERSION "\n"_s
            << true;
        QTest::newRow("core's development link")
            << development << lib + u"libzelmOutlineCore.so -> libzelmOutlineCore.so." QUORVEL_SOVERSION "\n"_s << true;
        // Here the newline ties ".a" to the end of a line; without it any path with ".a" in its
        // middle would fail the row.
        QTest::newRow("no static libraries") << development << ".a\n" << false;
        QTest::newRow("CMake package")
            << development << lib + u"cmake/ZelmSearchTreeview/ZelmSearchTreeviewConfig.cmake\n"_s << true;
        QTest::newRow("widget library") << widget << lib + u"libzelmSearchTreeview.so." QUORVEL_VERSION "\n"_s << true;
        // The loader searches for the SONAME, not for the file with the full version, so the
        // runtime package has to bring this link itself.
        QTest::newRow("widget's SONAME link") << widget
            << lib + u"libzelmSearchTreeview.so." QUORVEL_SOVERSION " -> libzelmSearchTreeview.so." QUORVEL_VERSION "\n"_s
            << true;
        // The space and arrow straight after ".so" match the development link alone. In the SONAME
        // link the version follows ".so", so that one does not trip the row.
        QTest::newRow("no development link in the widget's") << widget << "libzelmSearchTreeview.so ->" << false;
        QTest::newRow("widget's copyright") << widget << u"./usr/share/doc/"_s + widget + u"/copyright\n"_s << true;
        QTest::newRow("core library") << core << lib + u"libzelmOutlineCore.so." QUORVEL_VERSION "\n"_s << true;
        QTest::newRow("core's SONAME link")
            << core
            << lib + u"libzelmOutlineCore.so." QUORVEL_SOVERSION " -> libzelmOutlineCore.so." QUORVEL_VERSION "\n"_s
            << true;
        QTest::newRow("no libraries in the program's") << program << "libzelm" << false;
        QTest::newRow("library's copyright") << development
                                             << "./usr/share/doc/libzelmsearchtreeview-dev/copyright\n" << true;
#if QUORVEL_DESIGNER_PLUGIN
        // The row exists only where the plugin is configured to be built. It goes into the
        // development package, since only those who design forms need it.
        QTest::newRow("Designer plugin") << development
                                         << lib + u"qt6/plugins/designer/libzelmSearchTreeviewDesigner.so\n"_s << true;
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
        // Checked before the entry, because the rows expecting an absence would pass on the output
        // of a failed call.
        QVERIFY2(!listing.startsWith("<dpkg-deb failed>"), listing.constData());
        QVERIFY2(listing.contains(entry.toUtf8()) == present, listing.constData());
    }

    void unpackedProgramRuns()
    {
        const QString root = root_;
        QByteArray output;
        // The link in usr/bin is started, not the file it leads to, so the link itself is tested
        // along with the program.
        const QString executable = QDir(root).filePath(QStringLiteral("usr/bin/quorvel"));
        // The libraries come from the unpacked packages, as the system's
        // linker would find them installed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QDir(root).filePath(libdir));
        // runCommand is handed its environment, but runAndWatchReads is called without one, so the
        // path is also set in this process, whose variables a child inherits by default.
        qputenv("LD_LIBRARY_PATH", QFile::encodeName(QDir(root).filePath(libdir)));

        // It answers without a window...
        QCOMPARE(runCommand(executable, {QStringLiteral("--version")}, &output, environment, false), 0);
        QCOMPARE(output, QByteArray("quorvel " QUORVEL_VERSION "\n"));

        // ... and, started, finds and reads its sample through its links.
        const ProgramRun run = runAndWatchReads(executable, {},
                                                {QDir(root).filePath(QStringLiteral("usr/share/quorvel/data"))},
                                                {QStringLiteral("0/TVToolPalette.txt")});
        QVERIFY2(run.running, run.output.constData());
        QCOMPARE(run.read, QStringList{QStringLiteral("0/TVToolPalette.txt")});
        // Taken back once the program has run, so the tools started later use the system's
        // libraries. ldd still gets the path through environment.
        qunsetenv("LD_LIBRARY_PATH");
        // It runs on the packaged libraries.
        QVERIFY(runCommand(QStringLiteral("ldd"), {executable}, &output, environment) == 0);
        // ldd prints where each library was found. Asking for the full path under the root rules
        // out a copy installed on the system, which would satisfy a search for the bare name.
        QVERIFY2(output.contains(QFile::encodeName(
                     QDir(root).filePath(libdir + QStringLiteral("/libzelmSearchTreeview.so." QUORVEL_SOVERSION)))),
                 output.constData());

        // Its copyright file names the licence.
        const QByteArray copyright = support::ReadBytes(QDir(root).filePath(QStringLiteral("usr/share/doc/quorvel/copyright")));
        QVERIFY2(copyright.contains("License: MIT"), copyright.constData());
        QVERIFY(copyright.contains("Copyright (c) 2026 The Quorvel developers"));
    }

    void binariesAreHardenedAndStripped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("program") << "usr/lib/quorvel/bin/quorvel";
        QTest::newRow("widget library") << libdir + QStringLiteral("/libzelmSearchTreeview.so." QUORVEL_VERSION);
        QTest::newRow("core library") << libdir + QStringLiteral("/libzelmOutlineCore.so." QUORVEL_VERSION);
#if QUORVEL_DESIGNER_PLUGIN
        QTest::newRow("Designer plugin") << libdir + u"/qt6/plugins/designer/libzelmSearchTreeviewDesigner.so"_s;
#endif
    }
    // Reads the finished files with readelf and nm, so it judges what the packages ship and not
    // which flags the build was given.
    void binariesAreHardenedAndStripped()
    {
        QFETCH(QString, file);
        const QString path = QDir(root_).filePath(file);
        QByteArray dynamic;
        QCOMPARE(runCommand(QStringLiteral("readelf"), {QStringLiteral("-dW"), path}, &dynamic), 0);
        // With all symbols resolved at load, the loader can make the whole table of addresses
        // read-only afterwards; GNU_RELRO below marks the region it protects.
        QVERIFY2(dynamic.contains("BIND_NOW"), dynamic.constData()); // -z now
        // Both names are needed, as "RUNPATH" does not contain "RPATH". Either entry would make
        // the installed file search a folder fixed at build time.
        QVERIFY2(!dynamic.contains("RPATH") && !dynamic.contains("RUNPATH"), dynamic.constData());
        QByteArray headers;
        QCOMPARE(runCommand(QStringLiteral("readelf"), {QStringLiteral("-lSW"), path}, &headers), 0);
        QVERIFY(headers.contains("GNU_RELRO")); // -z relro
        QVERIFY(!headers.contains(".debug_info") && !headers.contains(".symtab")); // stripped
        QByteArray symbols;
        QCOMPARE(runCommand(QStringLiteral("nm"), {QStringLiteral("-D"), path}, &symbols), 0);
        // Stripping leaves the dynamic symbols, which the loader needs, so nm -D still works here.
        // The symbol appears as an import from the C library once a function has been given a
        // stack guard.
        QVERIFY(symbols.contains("__stack_chk_fail")); // -fstack-protector-strong
    }

    void librariesExportTheirApiOnly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("exported");   // a symbol of the API
        QTest::addColumn<QString>("notExported"); // one of the insides the tests reach (a private export)
        // The class name with its trailing colons matches whichever member might leak out, while
        // the exported entry names one function together with its parameter.
        QTest::newRow("widget") << libdir + QStringLiteral("/libzelmSearchTreeview.so." QUORVEL_VERSION)
                                << "zelm::TZelmSearchTreeview::LoadFromFile(QString const&)"
                                << "zelm::SearchBoxBinding::";
        QTest::newRow("core") << libdir + QStringLiteral("/libzelmOutlineCore.so." QUORVEL_VERSION)
                              << "zelm::ReadOutlineFile(" << "zelm::LineMatcher::";
    }
    void librariesExportTheirApiOnly()
    {
        QFETCH(QString, file);
        QFETCH(QString, exported);
        QFETCH(QString, notExported);
        QByteArray symbols;
        // -C turns mangled names back into C++ ones, so the rows can be written readably.
        // --defined-only drops imports; otherwise a symbol the library merely uses would count as
        // one it exports.
        QCOMPARE(runCommand(QStringLiteral("nm"), {QStringLiteral("-DC"), QStringLiteral("--defined-only"),
                                                   QDir(root_).filePath(file)},
                            &symbols),
                 0);
        QVERIFY2(symbols.contains(exported.toUtf8()), symbols.constData());
        QVERIFY2(!symbols.contains(notExported.toUtf8()), symbols.constData());
        QByteArray soname;
        QCOMPARE(runCommand(QStringLiteral("readelf"), {QStringLiteral("-dW"), QDir(root_).filePath(file)}, &soname), 0);
        // For libzelmOutlineCore.so.1.2.0 completeBaseName drops the last part and section keeps
        // the first two, leaving libzelmOutlineCore.so. With SOVERSION 1 the name expected is
        // libzelmOutlineCore.so.1.
        QVERIFY2(soname.contains("Library soname: [" + QFileInfo(file).completeBaseName().section(u'.', 0, 1).toUtf8() +
                                 "." QUORVEL_SOVERSION "]"),
                 soname.constData());
    }

    void lintianHasNothingToSay()
    {
        QByteArray output;
        // A limit of 0 makes lintian show every occurrence of a tag, so none is missing from the
        // lines read below.
        QStringList arguments{QStringLiteral("--tag-display-limit"), QStringLiteral("0")};
        arguments << packages_.values();
        const int exitCode = runCommand(QStringLiteral("lintian"), arguments, &output);
        // Lintian may exit with a nonzero code merely because it found something, so the code
        // cannot decide the test. Only a negative one ends it here; the verdict rests on the
        // lines.
        QVERIFY2(exitCode >= 0, output.constData());
        // A first upload that closes no bug report is what this is; nothing
        // else may be said, error, warning or the package-name check alike.
        QStringList said;
        for (const QByteArray& line : output.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.isEmpty() || text.contains(QStringLiteral("initial-upload-closes-no-bugs"))
                || text.startsWith(QStringLiteral("running with root privileges")))
                continue;
            said << text;
        }
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
    }
};

QUORVEL_APP_TEST_MAIN(TestPackage)
#include "tst_package.moc"

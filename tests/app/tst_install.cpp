// An installed tree: `cmake --install --prefix /usr` into a fresh DESTDIR puts
// every file in the file-system hierarchy's places, the program where its
// sample-path rule finds the installed samples through its links, and the
// desktop entry, metainfo and icons where desktops look for them. The
// installed program, started, reads its sample.
#include "AppTestSupport.h"
#include "ProgramRun.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSvgRenderer>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

const QString appId = QStringLiteral(QUORVEL_APP_ID);

} // namespace

// One install, made by initTestCase, serves all the tests, which look up their paths below usr_.
// If the install fails, Qt Test runs none of them, so they need not check that the tree is there.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir destdir_;
    QString usr_; ///< <DESTDIR>/usr

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(destdir_.isValid());
        // CMake puts DESTDIR in front of the prefix: `--prefix /usr` ends up in <DESTDIR>/usr,
        // while the real /usr is left alone.
        usr_ = destdir_.filePath(QStringLiteral("usr"));
        QStringList arguments{QStringLiteral("--install"), QStringLiteral(QUORVEL_BINARY_DIR),
                              QStringLiteral("--prefix"), QStringLiteral("/usr")};
        // With an empty QUORVEL_CONFIG the option is left out altogether, so that --config is not
        // followed by an empty argument.
        if (const QString config = QStringLiteral(QUORVEL_CONFIG); !config.isEmpty())
            arguments << QStringLiteral("--config") << config;
        // A copy of the whole environment with DESTDIR added: cmake still finds PATH and the rest,
        // and this process's own environment, which later commands start from, stays without
        // DESTDIR.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), destdir_.path());
        QByteArray output;
        QVERIFY2(runCommand(QStringLiteral(QUORVEL_CMAKE_COMMAND), arguments, &output, environment) == 0,
                 output.constData());
    }

    void everythingInTheHierarchysPlaces()
    {
        // The places a package may fill below /usr; nothing else, and
        // nothing beside /usr.
        const QStringList places{
            u"usr/bin/"_s, u"usr/include/Zelm/"_s, u"usr/lib/quorvel/"_s, u"usr/lib/cmake/ZelmSearchTreeview/"_s,
            u"usr/share/applications/"_s, u"usr/share/metainfo/"_s, u"usr/share/icons/hicolor/"_s,
            u"usr/share/man/man1/"_s, u"usr/share/doc/"_s, u"usr/share/quorvel/"_s};
        // Qt's own plugin folder, for the Qt Designer plugin.
        static const QRegularExpression designerPlugins(QStringLiteral("^usr/lib/([^/]+/)?qt6/plugins/designer/[^/]+$"));
        // Paths are taken relative to the DESTDIR, so they begin with "usr/", and a file beside
        // /usr matches none of the places.
        const QDir root(destdir_.path());
        QStringList misplaced;
        int files = 0;
        // Hidden brings in dot files and System links whose target is missing. Without
        // FollowSymlinks the walk does not enter linked folders, so the samples are met under
        // usr/share/quorvel/data and not again through the link in usr/lib/quorvel.
        QDirIterator it(destdir_.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            ++files;
            // The places end in a slash, so "usr/bin/" does not admit "usr/binary/x". A library
            // must lie directly in usr/lib: "usr/lib/libx.so" has two slashes and passes,
            // "usr/lib/libx/y" has three and does not. The Designer pattern allows one optional
            // folder, as in usr/lib/<folder>/qt6/plugins/designer/x.so.
            const bool placed = std::any_of(places.begin(), places.end(), [&](const QString& place) {
                return path.startsWith(place);
            }) || (path.startsWith(QStringLiteral("usr/lib/lib")) && path.count(u'/') == 2)
                || designerPlugins.match(path).hasMatch();
            if (!placed)
                misplaced << path;
        }
        // Misplaced files are gathered first, so that one failure names them all.
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(u' ')));
        // An empty tree has nothing misplaced either; this lower bound keeps such an install from
        // passing.
        QVERIFY(files > 20);
        // The walk lists files only, so it would pass over an empty folder or a link to a folder
        // at this place.
        QVERIFY(!QFileInfo::exists(destdir_.filePath(QStringLiteral("usr/data"))));
    }

    void programAndItsLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("resolved");
        // The target is the text stored in the link and is read from the link's own folder: from
        // usr/bin, "../lib/quorvel/bin/quorvel" leads to usr/lib/quorvel/bin/quorvel. The last
        // column is that end point, below usr_.
        QTest::newRow("program") << "bin/quorvel" << "../lib/quorvel/bin/quorvel" << "lib/quorvel/bin/quorvel";
        QTest::newRow("samples") << "lib/quorvel/data" << "../../share/quorvel/data" << "share/quorvel/data";
    }
    void programAndItsLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, resolved);
        const QFileInfo info(QDir(usr_).filePath(link));
        // Relative, so that the tree works wherever it is unpacked.
        QVERIFY2(info.isSymLink(), qPrintable(info.filePath()));
        QCOMPARE(QFile(info.filePath()).symLinkTarget(), QFileInfo(QDir(usr_).filePath(resolved)).absoluteFilePath());
        QByteArray output;
        // symLinkTarget() above returns an absolute path even for a relative link, so it cannot
        // tell the two apart. readlink prints the text as stored, followed by a newline that
        // trimmed() removes.
        QCOMPARE(runCommand(QStringLiteral("readlink"), {info.filePath()}, &output), 0);
        QCOMPARE(output.trimmed(), target.toUtf8());
        // Both sides are canonical, so a link in the temporary folder's own path makes no
        // difference.
        QCOMPARE(info.canonicalFilePath(), QFileInfo(QDir(usr_).filePath(resolved)).canonicalFilePath());
    }

    void programIsExecutable()
    {
        const QFileInfo program(QDir(usr_).filePath(QStringLiteral("lib/quorvel/bin/quorvel")));
        // isFile() follows links and would be true for a link to a file, hence the second
        // condition: the real binary lies here, and bin/quorvel is the link to it.
        QVERIFY(program.isFile() && !program.isSymLink());
        QVERIFY(program.isExecutable());
    }

    void samplesAreWhereTheProgramLooks_data()
    {
        QTest::addColumn<int>("itemIndex");
        QTest::addColumn<QString>("name");
        QTest::newRow("ToolPalette data") << 0 << "TVToolPalette.txt";
        QTest::newRow("Multi-level data") << 1 << "TVMultiLevels.txt";
    }
    void samplesAreWhereTheProgramLooks()
    {
        QFETCH(int, itemIndex);
        QFETCH(QString, name);
        // What applicationFilePath() gives the program started by its link.
        const QString executable = QFileInfo(QDir(usr_).filePath(QStringLiteral("bin/quorvel"))).canonicalFilePath();
        // The rule is given the resolved path in usr/lib/quorvel/bin, not the one in usr/bin. What
        // it returns may be spelled through the data link, so the comparison below is between
        // canonical paths.
        const QString looked = SamplePath(executable, itemIndex);
        QCOMPARE(QFileInfo(looked).canonicalFilePath(),
                 QFileInfo(QDir(usr_).filePath(QStringLiteral("share/quorvel/data/") + name)).canonicalFilePath());
        const QByteArray installed = ReadBytes(looked);
        // Installing must not alter a sample, not even its line ends or byte-order mark.
        QCOMPARE(installed, ReadBytes(QStringLiteral(QUORVEL_SOURCE_DIR "/data/") + name));
        // The file must also load, and give an outline that is not empty.
        QVERIFY(!RenderFile(looked).isEmpty());
    }

    void installedProgramReadsItsSample()
    {
        // Started through the link in usr/bin, as a user would start it, so that the lookup is
        // tried in the running program and not just in SamplePath.
        const ProgramRun run = runAndWatchReads(QDir(usr_).filePath(QStringLiteral("bin/quorvel")), {},
                                                {QDir(usr_).filePath(QStringLiteral("share/quorvel/data"))},
                                                {QStringLiteral("0/TVToolPalette.txt")});
        // Checked before the reads: a program that failed to start is then reported with its own
        // output and not as an empty list.
        QVERIFY2(run.running, run.output.constData());
        // The whole list is compared, so a start that reported the Multi-level sample as well
        // would fail too.
        QCOMPARE(run.read, QStringList{QStringLiteral("0/TVToolPalette.txt")});
    }

    // These rows are for files that are installed byte for byte. The metainfo has no row here;
    // entriesNameEachOther looks for single lines in it.
    void desktopEntryAndMetainfo_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("source");
        QTest::newRow("desktop entry") << u"share/applications/"_s + appId + u".desktop"_s
                                       << u"app/"_s + appId + u".desktop"_s;
        QTest::newRow("32x32 icon") << u"share/icons/hicolor/32x32/apps/"_s + appId + u".png"_s
                                    << "app/resources/quorvel.png";
        QTest::newRow("scalable icon") << u"share/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s
                                       << u"app/resources/"_s + appId + u".svg"_s;
    }
    void desktopEntryAndMetainfo()
    {
        QFETCH(QString, installed);
        QFETCH(QString, source);
        const QByteArray bytes = ReadBytes(QDir(usr_).filePath(installed));
        // Without this, a file absent from both the installed tree and the source tree would
        // compare equal.
        QVERIFY(bytes != "<missing>");
        QCOMPARE(bytes, ReadBytes(QStringLiteral(QUORVEL_SOURCE_DIR "/") + source));
    }

    void entriesNameEachOther_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("line");
        const QString entry = u"share/applications/"_s + appId + u".desktop"_s;
        const QString metainfo = u"share/metainfo/"_s + appId + u".metainfo.xml"_s;
        QTest::newRow("entry: opens a file") << entry << "Exec=quorvel %f";
        QTest::newRow("entry: icon") << entry << u"Icon="_s + appId;
        // The class X11 docks match the window by: Qt sets the window's
        // WM_CLASS from the program's name.
        QTest::newRow("entry: window class") << entry << "StartupWMClass=quorvel\n";
        QTest::newRow("metainfo: ID") << metainfo << u"<id>"_s + appId + u"</id>"_s;
        QTest::newRow("metainfo: launches the entry")
            << metainfo << u"<launchable type=\"desktop-id\">"_s + appId + u".desktop</launchable>"_s;
        QTest::newRow("metainfo: licence") << metainfo << "<project_license>MIT</project_license>";
        QTest::newRow("metainfo: content rating") << metainfo << "<content_rating type=\"oars-1.1\"/>";
        // The text stops after the version, so further attributes, or the end of the tag, may
        // follow it.
        QTest::newRow("metainfo: version") << metainfo << "<release version=\"" QUORVEL_VERSION "\"";
    }
    void entriesNameEachOther()
    {
        QFETCH(QString, installed);
        QFETCH(QString, line);
        const QString text = QString::fromUtf8(ReadBytes(QDir(usr_).filePath(installed)));
        // A plain substring search, in which the position in the file does not matter. On failure
        // the whole file is shown, as there is no single value to compare with.
        QVERIFY2(text.contains(line), qPrintable(text));
    }

    void iconSizes_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void iconSizes()
    {
        QFETCH(int, size);
        // arg() replaces both %1 marks with the same number: 16 gives icons/hicolor/16x16/apps/.
        const QString path = QDir(usr_).filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + appId +
                                                 QStringLiteral(".png"));
        const QImage icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QCOMPARE(icon.size(), QSize(size, size));
        // A picture with a transparent background, not an empty square.
        QVERIFY(icon.hasAlphaChannel());
        // The bottom left corner has to be fully transparent; an alpha channel alone could still
        // be opaque throughout.
        QCOMPARE(qAlpha(icon.pixel(0, size - 1)), 0);
        int opaque = 0; // at least half covered
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                opaque += qAlpha(icon.pixel(x, y)) >= 128;
        // More than a fifth of the picture must be covered, by whole-number division: over 51 of
        // 256 pixels at 16 x 16, over 13107 of 65536 at 256 x 256. This rules out an empty picture
        // that passes the corner check.
        QVERIFY2(opaque > size * size / 5, qPrintable(QString::number(opaque)));
    }

    void scalableIconRenders()
    {
        QSvgRenderer svg(QDir(usr_).filePath(QStringLiteral("share/icons/hicolor/scalable/apps/") + appId +
                                             QStringLiteral(".svg")));
        QVERIFY(svg.isValid());
        // One drawing unit is one pixel at 32 x 32, the size of the icon installed as a fixed
        // picture.
        QCOMPARE(svg.viewBox(), QRect(0, 0, 32, 32));
    }

    void appstreamFindsTheProgram()
    {
        // The metainfo, the desktop entry it launches and the icon, as a
        // software centre reads them from the installed tree.
        QByteArray output;
        // validate-tree takes the root that contains usr, so it is given the DESTDIR and not usr_.
        // --no-net keeps the result from depending on a network connection.
        const int exitCode = runCommand(QStringLiteral("appstreamcli"),
                                        {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), destdir_.path()},
                                        &output);
        QVERIFY2(exitCode == 0, output.constData());
        // A zero exit code is not enough by itself: the output must name our metainfo, which shows
        // that the tool came across it.
        QVERIFY2(output.contains((appId + QStringLiteral(".metainfo.xml")).toUtf8()), output.constData());
    }
};

QUORVEL_APP_TEST_MAIN(TestInstall)
#include "tst_install.moc"

// An installed tree: `cmake --install` into a fresh prefix puts the program
// where its sample-path rule finds the installed samples, and the desktop
// entry and icon in the freedesktop places.
#include "AppTestSupport.h"

#include <QFileInfo>
#include <QProcess>

using namespace apptest;

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir prefix_;

private slots:
    void initTestCase()
    {
        QVERIFY(prefix_.isValid());
        QStringList arguments{QStringLiteral("--install"), QStringLiteral(QUORVEL_BINARY_DIR),
                              QStringLiteral("--prefix"), prefix_.path(),
                              QStringLiteral("--component"), QStringLiteral("quorvel")};
        if (const QString config = QStringLiteral(QUORVEL_CONFIG); !config.isEmpty())
            arguments << QStringLiteral("--config") << config;
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(QUORVEL_CMAKE_COMMAND), arguments);
        QVERIFY(cmake.waitForFinished(-1));
        const QByteArray output = cmake.readAll();
        QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0, output.constData());
    }

    void programIsInstalled()
    {
        const QFileInfo program(prefix_.filePath(QStringLiteral("bin/quorvel")));
        QVERIFY(program.isFile());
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
        const QString looked = SamplePath(prefix_.filePath(QStringLiteral("bin/quorvel")), itemIndex);
        QCOMPARE(looked, prefix_.filePath(QStringLiteral("data/") + name));
        const QByteArray installed = ReadBytes(looked);
        QCOMPARE(installed, ReadBytes(QStringLiteral(QUORVEL_SOURCE_DIR "/data/") + name));
        QVERIFY(installed.size() > 2);
        // And the program reads it as the outline it is.
        QVERIFY(!RenderFile(looked).isEmpty());
    }

    void desktopIntegration_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("source");
        QTest::newRow("desktop entry") << "share/applications/quorvel.desktop" << "app/quorvel.desktop";
        QTest::newRow("icon") << "share/icons/hicolor/32x32/apps/quorvel.png" << "app/resources/quorvel.png";
    }
    void desktopIntegration()
    {
        QFETCH(QString, installed);
        QFETCH(QString, source);
        const QByteArray bytes = ReadBytes(prefix_.filePath(installed));
        QCOMPARE(bytes, ReadBytes(QStringLiteral(QUORVEL_SOURCE_DIR "/") + source));
        QVERIFY(bytes != "<missing>");
    }
};

QUORVEL_APP_TEST_MAIN(TestInstall)
#include "tst_install.moc"

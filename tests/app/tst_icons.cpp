// The icons come from our own script: the committed pictures are what
// app/resources/make_icon.py draws, so a change to one is a change to both.
#include "AppTestSupport.h"

#include <QProcess>

using namespace apptest;

// initTestCase runs the script once, before any row, and a failure there ends the suite; the rows
// then only compare bytes, so drawn_ has to outlive them as a member.
class TestIcons : public QObject {
    Q_OBJECT

    QTemporaryDir drawn_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(drawn_.isValid());
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(QUORVEL_PYTHON),
                     {QStringLiteral(QUORVEL_SOURCE_DIR "/app/resources/make_icon.py"), drawn_.path()});
        // The -1 lifts the usual 30 second limit. False also comes back when the interpreter could
        // not be started.
        QVERIFY(script.waitForFinished(-1));
        QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0, script.readAll().constData());
    }

    void committedPicturesAreTheScriptsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("window icon") << "quorvel.png";
        QTest::newRow("scalable icon") << QUORVEL_APP_ID ".svg";
    }
    void committedPicturesAreTheScriptsOwn()
    {
        QFETCH(QString, name);
        const QByteArray drawn = ReadBytes(QDir(drawn_.path()).filePath(name));
        // Two absent files would both read as this marker and compare equal, so the drawn one must
        // exist first.
        QVERIFY(drawn != "<missing>");
        QCOMPARE(ReadBytes(QStringLiteral(QUORVEL_SOURCE_DIR "/app/resources/") + name), drawn);
    }
};

QUORVEL_APP_TEST_MAIN(TestIcons)
#include "tst_icons.moc"

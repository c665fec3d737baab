// Start-up when the first sample cannot be loaded. The suite is built twice:
// once with no "data" folder beside its own, once with a malformed sample.
// Either way the error box comes before the window, which opens all the same.
#include "AppTestSupport.h"
#include "EditCommands.h"
#include "RadioGroup.h"

#include <QPushButton>
#include <QRadioButton>

using namespace apptest;
using namespace Qt::StringLiterals;

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorBoxComesBeforeTheWindow()
    {
        const QString sample = sampleFile(QStringLiteral("TVToolPalette.txt"));
#ifdef QUORVEL_SAMPLE_MISSING
        QVERIFY2(!QFile::exists(sample), qPrintable(sample));
        const QString message = QStringLiteral("Cannot open file \"") + sample + QStringLiteral("\". No such file or directory.");
        const QString partialTree;
#else
        QVERIFY2(QFile::exists(sample), qPrintable(sample));
        const QString message = QStringLiteral("Invalid level (2) for item \"Deep\"");
        const QString partialTree = QStringLiteral("Tools");
#endif
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        // As the program block does it: construct, then show.
        TFormSearchTreeview window;

        QCOMPARE(describe(box), errorBox(message));
        QVERIFY(box.mainWindowFound);
        QVERIFY(!box.mainWindowVisible);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isVisible());
        QCOMPARE(panel(window, 0), QString());
        QCOMPARE(panel(window, 1), QString());
        QCOMPARE(RenderTree(*window.TV), partialTree);
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 0);
#ifdef QUORVEL_SAMPLE_MISSING
        QVERIFY(window.btnSave->isEnabled());
#else
        QVERIFY(!window.btnSave->isEnabled()); // a partial tree is never saved
#endif
        QVERIFY(driver.unexpected().isEmpty());
    }

    void failedSampleIsTheCurrentFile()
    {
        // The failed path is the current file; being a sample, the save
        // dialog offers its name in the documents folder (and after a
        // level error there is no save at all).
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        TFormSearchTreeview window;
        QVERIFY(box.seen);
        QCOMPARE(window.CurrentFile(), sampleFile(QStringLiteral("TVToolPalette.txt")));

        DialogSeen save;
        ModalDriver saving{cancelDialog(&save)};
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
#ifdef QUORVEL_SAMPLE_MISSING
        QVERIFY(save.seen);
        QCOMPARE(save.offered, SaveDialogPreset(window.CurrentFile(), QString()));
        QVERIFY(!save.offered.startsWith(QFileInfo(window.CurrentFile()).absolutePath()));
#else
        QVERIFY(!save.seen);
#endif
        QVERIFY(saving.unexpected().isEmpty());
    }

    void windowStaysUsable()
    {
        // The other sample is missing in this tree too: another box, and the
        // radio group keeps the user's choice.
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        BoxSeen second;
        ModalDriver choosing{confirmBox(&second)};
        QTest::mouseClick(window.RadioGroupSelect->Button(1), Qt::LeftButton);
        QVERIFY(second.seen);
        const QString other = sampleFile(QStringLiteral("TVMultiLevels.txt"));
        QCOMPARE(second.text, QStringLiteral("Cannot open file \"") + other + QStringLiteral("\". No such file or directory."));
        QCOMPARE(window.RadioGroupSelect->ItemIndex(), 1);
        QCOMPARE(panel(window, 0), QString());

        QTemporaryDir dir;
        const QString own
            = WriteLines(dir.filePath(QStringLiteral("own.txt")), {u"One"_s, u"\tTwo"_s}, Mark::ByteOrder);
        ModalDriver loading{chooseFile(own)};
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);
        QVERIFY(loading.finished());
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("One(Two)"));
        QCOMPARE(panel(window, 0), QStringLiteral("own.txt"));
        QVERIFY(loading.unexpected().isEmpty());
    }
};

QUORVEL_APP_TEST_MAIN(TestStartup)
#include "tst_startup.moc"

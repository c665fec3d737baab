// The ways to a file beyond the two buttons, each through the window's one
// load: UTF-8 text, asked; the recent files; a dropped file; a notice when
// the file shown changes on disk; the wait cursor while a file loads.
#include "AppTestSupport.h"
#include "RecentFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

using namespace apptest;
using namespace Qt::StringLiterals;

namespace {

/// What the plain control makes of a file: the ordinary load.
QString AsOutline(const QString& path)
{
    // The control without the window around it: it asks no question about the encoding, which
    // makes it the measure for files that are loaded unconverted.
    TZelmSearchTreeview plain;
    plain.LoadFromFile(path);
    return RenderTree(plain);
}

/// Sends a drag of urls onto the window, then drops it; whether the window
/// took the drag.
bool DropOn(TFormSearchTreeview& window, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window.rect().center();
    // The events keep only a pointer to `data`, so it has to live until the drop has been
    // delivered.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A refused drag gets no drop, just as in a real drag the drop follows only an accepted one.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Holds characters of two, three and four bytes in UTF-8, and both kinds of line end, so that a
// conversion that handles only some of them shows up. Tabs give the levels: the second and third
// lines are children of the first.
const QByteArray utf8Outline = QByteArray("Caf\xC3\xA9\r\n\tNa\xC3\xAFve \xE2\x82\xAC\n\t\xF0\x9F\x98\x80\n");

} // namespace

// Each test makes a window and brings a file to it in its own way, then checks the tree, the first
// status panel or the list of recent files. That list lives in the settings, which `init` empties,
// so a test starts without recent files from the one before. Files are written with a byte order
// mark where the encoding is not the point, which keeps the question about UTF-8 away.
class TestFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Writes the bytes unchanged and returns the full path. A failed write ends the whole program,
    // since each later check would be about a file that is not there.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        if (!WriteBytes(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Qt Test calls this before each test function and again before each data row.
    void init() { QSettings().clear(); }

    // The question is expected exactly when the bytes are valid UTF-8 text, plain ASCII included.
    // UTF-16, binary data and broken UTF-8 must load without it.
    void utf8Question_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("shown"); // empty: as the ordinary load shows it
        QTest::newRow("UTF-8, yes") << utf8Outline << true << true
                                    << QStringLiteral("Caf\u00E9(Na\u00EFve \u20AC,\U0001F600)");
        QTest::newRow("UTF-8, no") << utf8Outline << true << false << QString();
        QTest::newRow("ASCII, yes") << QByteArray("Root\n\tChild\n") << true << true << "Root(Child)";
        QTest::newRow("UTF-8 with its mark, yes") << QByteArray("\xEF\xBB\xBFRoot\n\tChild") << true << true
                                                  << "Root(Child)";
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one. Mark and four characters make 2 + 4 * 2 = 10 bytes.
        QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFER\0o\0o\0t\0", 10) << false << false
                                            << "Root";
        // Seven characters of two bytes each, 14 in all. Without a mark, the zero bytes are what
        // sets this apart from text in UTF-8.
        QTest::newRow("UTF-16LE without mark") << QByteArray("R\0o\0o\0t\0\n\0\t\0C\0", 14) << false << false
                                               << "Root(C)";
        QTest::newRow("binary") << QByteArray("\x01\x02\0\xFF\xC0\x80", 6) << false << false << QString();
        // The byte E9 announces a sequence of three bytes, but a line end follows, so this is not
        // UTF-8.
        QTest::newRow("invalid UTF-8") << QByteArray("Caf\xE9\n") << false << false << QString();
    }
    void utf8Question()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asked);
        QFETCH(bool, yes);
        QFETCH(QString, shown);
        const QString path = file(QStringLiteral("text.txt"), bytes);
        TFormSearchTreeview window;
        BoxSeen box;
        // In rows without a question the answer is simply never used, and `box.seen` stays false.
        ModalDriver driver{answerBox(yes ? QMessageBox::Yes : QMessageBox::No, &box)};
        window.OpenFile(path);
        QCOMPARE(box.seen, asked);
        if (asked) {
            QCOMPARE(box.icon, QMessageBox::Question);
            QCOMPARE(box.title, QStringLiteral("Quorvel"));
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QVERIFY2(box.text.contains(path) && box.text.contains(QStringLiteral("UTF-8")), qPrintable(box.text));
        }
        // Where the answer is no, or nothing is asked, the window must show just what the plain
        // control makes of the same bytes.
        QCOMPARE(RenderTree(*window.TV), shown.isEmpty() ? AsOutline(path) : shown);
        QCOMPARE(panel(window, 0), QStringLiteral("text.txt"));
        // The file stays as it was.
        QCOMPARE(ReadBytes(path), bytes);
    }

    // The file was read as UTF-8 but is saved as UTF-16LE, so saving over it would change its
    // encoding. These rows give the two answers to that question.
    void savingOverAConvertedFileAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes: written as an outline file") << true;
        QTest::newRow("no: left alone") << false;
    }
    void savingOverAConvertedFileAsks()
    {
        QFETCH(bool, yes);
        const QString path = file(QStringLiteral("converted.txt"), utf8Outline);
        TFormSearchTreeview window;
        {
            // This scope ends the driver for the opening question before the one for saving is set
            // up.
            BoxSeen open;
            ModalDriver driver{answerBox(QMessageBox::Yes, &open)};
            window.OpenFile(path);
        }
        BoxSeen box;
        // The question comes after the dialog, because only the chosen path tells whether the
        // converted file would be overwritten.
        ModalDriver driver{chooseFile(path), answerBox(yes ? QMessageBox::Yes : QMessageBox::No, &box)};
        window.btnSaveClick(window.btnSave);
        QVERIFY(driver.finished());
        QVERIFY2(box.text.contains(QStringLiteral("UTF-16LE")), qPrintable(box.text));
        // After yes, the file loads as an ordinary outline with the converted characters intact.
        // After no, it must still hold its UTF-8 bytes exactly.
        if (yes)
            QCOMPARE(RenderFile(path), QStringLiteral("Caf\u00E9(Na\u00EFve \u20AC,\U0001F600)"));
        else
            QCOMPARE(ReadBytes(path), utf8Outline);

        // Saved elsewhere, nothing is asked.
        const QString other = dir_.filePath(QStringLiteral("other.txt"));
        ModalDriver elsewhere{chooseFile(other)};
        window.btnSaveClick(window.btnSave);
        QVERIFY(elsewhere.finished());
        QVERIFY(elsewhere.unexpected().isEmpty());
        // A full save must still work after the answer no: the refusal concerned the one file, not
        // the outline.
        QCOMPARE(RenderFile(other), QStringLiteral("Caf\u00E9(Na\u00EFve \u20AC,\U0001F600)"));
    }

    void recentFilesKeepTheLastEight()
    {
        TFormSearchTreeview window;
        QCOMPARE(TRecentFiles::Files(), QStringList()); // the sample is no recent file
        QStringList loaded;
        // More files than the list keeps, so the oldest must drop out. Prepending keeps `loaded`
        // in the order the list should have, newest first.
        for (int i = 0; i < 10; ++i) {
            loaded.prepend(WriteLines(dir_.filePath(QStringLiteral("recent%1.txt").arg(i)),
                                      {QStringLiteral("Recent %1").arg(i)}, Mark::ByteOrder));
            window.OpenFile(loaded.front());
        }
        // Loading one again moves it to the top.
        window.OpenFile(loaded[3]);
        loaded.move(3, 0);
        QCOMPARE(TRecentFiles::Files(), loaded.mid(0, TRecentFiles::MaxCount));
        // A failed load is no recent file.
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        // The load throws; Dispatch reports it in the box and lets the test go on.
        Application::Dispatch([&] { window.OpenFile(dir_.filePath(QStringLiteral("absent.txt"))); });
        QVERIFY(box.seen);
        QCOMPARE(TRecentFiles::Files(), loaded.mid(0, TRecentFiles::MaxCount));
    }

    void recentFilesMenuLoadsTheChosenOne()
    {
        const QString first = WriteLines(dir_.filePath(QStringLiteral("first.txt")), {u"First"_s}, Mark::ByteOrder);
        const QString second = WriteLines(dir_.filePath(QStringLiteral("second.txt")), {u"Second"_s}, Mark::ByteOrder);
        {
            // This window is gone before the next is made, so the list can reach the later one
            // only through the settings.
            TFormSearchTreeview earlier;
            earlier.OpenFile(first);
            earlier.OpenFile(second);
        }
        // A later window, as in the next run, offers them.
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList offered;
        // Queued before the menu opens, because the menu holds up the sendEvent below until it is
        // closed. The timer then fires inside the menu's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                offered << action->text();
            // The newest file is on top: entry 0 is second.txt, entry 1 is first.txt.
            menu->actions().value(1)->trigger();
            menu->close();
        });
        // The context menu, as a right click opens it.
        const QPoint at = window.btnLoad->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, window.btnLoad->mapToGlobal(at));
        QApplication::sendEvent(window.btnLoad, &request);
        QCOMPARE(offered, (QStringList{second, first}));
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("First"));
        QCOMPARE(panel(window, 0), QStringLiteral("first.txt"));
        // Loading from the menu counts like any other load and moves the file to the top.
        QCOMPARE(TRecentFiles::Files(), (QStringList{first, second}));
    }

    void recentFileThatIsGoneShowsTheError()
    {
        const QString gone = WriteLines(dir_.filePath(QStringLiteral("gone.txt")), {u"Gone"_s}, Mark::ByteOrder);
        TFormSearchTreeview window;
        window.OpenFile(gone);
        // Removed while its outline is still shown, so its entry remains in the list and points to
        // nothing.
        QFile::remove(gone);
        // The outline on display before the failed load, here that of gone.txt. A file that cannot
        // be opened must leave it alone.
        const QString sample = RenderTree(*window.TV);
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        QTimer::singleShot(0, this, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu->actions().value(0)->trigger();
                menu->close();
            }
        });
        const QPoint at = window.btnLoad->rect().center();
        // Asked for by keyboard this time, where the test above uses the mouse.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, window.btnLoad->mapToGlobal(at));
        QApplication::sendEvent(window.btnLoad, &request);
        // Waits, as the error may be reported only after the menu has closed.
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("Cannot open file \"") + gone + QStringLiteral("\". No such file or directory."));
        QCOMPARE(RenderTree(*window.TV), sample);
    }

    void droppedFileLoads()
    {
        const QString dropped = WriteLines(dir_.filePath(QStringLiteral("dropped.txt")), {u"Dropped"_s, u"\tLeaf"_s},
                                           Mark::ByteOrder);
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The drop must be taken and the file loaded within this call, since the tree is compared
        // straight afterwards.
        QVERIFY(DropOn(window, {QUrl::fromLocalFile(dropped)}));
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Dropped(Leaf)"));
        QCOMPARE(panel(window, 0), QStringLiteral("dropped.txt"));
        // A dropped file enters the list of recent files too.
        QCOMPARE(TRecentFiles::Files(), QStringList{dropped});

        // Two files, or one that is not local, are not taken.
        QVERIFY(!DropOn(window, {QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(dropped)}));
        QVERIFY(!DropOn(window, {QUrl(QStringLiteral("https://example.invalid/outline.txt"))}));

        // A file that cannot be loaded: its error in the box.
        const QString absent = dir_.filePath(QStringLiteral("absent.txt"));
        BoxSeen box;
        ModalDriver driver{confirmBox(&box)};
        // The drop counts as taken although the load fails: what is accepted is a single local
        // file, whether or not it can be read.
        QVERIFY(DropOn(window, {QUrl::fromLocalFile(absent)}));
        QCOMPARE(describe(box), errorBox(QStringLiteral("Cannot open file \"") + absent +
                                         QStringLiteral("\". No such file or directory.")));
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Dropped(Leaf)"));
    }

    // Replacing a file puts a new one under the old name, which a watch on the old file alone
    // could lose. That case has its own row.
    void changeOnDiskIsNoticed_data()
    {
        QTest::addColumn<bool>("replaced"); // written anew and renamed over it, as editors save
        QTest::addColumn<bool>("yes");
        QTest::newRow("rewritten, reload") << false << true;
        QTest::newRow("rewritten, keep") << false << false;
        QTest::newRow("replaced, reload") << true << true;
    }
    void changeOnDiskIsNoticed()
    {
        QFETCH(bool, replaced);
        QFETCH(bool, yes);
        const QString path = WriteLines(dir_.filePath(QStringLiteral("watched.txt")), {u"Before"_s}, Mark::ByteOrder);
        TFormSearchTreeview window;
        // The load also starts the watch on the file, so the changes below must come after it.
        window.OpenFile(path);
        BoxSeen box;
        ModalDriver driver{answerBox(yes ? QMessageBox::Yes : QMessageBox::No, &box)};
        if (replaced) {
            const QString next = WriteLines(dir_.filePath(QStringLiteral("next.txt")), {u"After"_s}, Mark::ByteOrder);
            // std::rename replaces an existing file in one step on POSIX systems, while
            // QFile::rename refuses if the target exists.
            QVERIFY(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            WriteLines(path, {u"After"_s, u"\tMore"_s}, Mark::ByteOrder);
        }
        QTRY_VERIFY(box.seen);
        QVERIFY2(box.text.contains(path), qPrintable(box.text));
        QCOMPARE(box.icon, QMessageBox::Question);
        // Seeing the box is not enough: the answer must have been given before the tree is
        // compared.
        QTRY_VERIFY(driver.finished());
        // The two ways write different contents, "After" when replaced and "After(More)" when
        // rewritten, so a reload that missed the new text would show.
        QCOMPARE(RenderTree(*window.TV),
                 yes ? (replaced ? QStringLiteral("After") : QStringLiteral("After(More)")) : QStringLiteral("Before"));

        // Still watched after the reload: the next change is noticed too.
        BoxSeen again;
        // Runs after the answer no as well: keeping the old outline once must not end the watch.
        ModalDriver next{answerBox(QMessageBox::Yes, &again)};
        WriteLines(path, {u"Third"_s}, Mark::ByteOrder);
        QTRY_VERIFY(again.seen);
        // The reload follows the answer, so the tree may change a little after the box was seen.
        QTRY_COMPARE(RenderTree(*window.TV), QStringLiteral("Third"));
    }

    void ownSaveIsNoChange()
    {
        const QString path
            = WriteLines(dir_.filePath(QStringLiteral("own.txt")), {u"Own"_s, u"\tLeaf"_s}, Mark::ByteOrder);
        TFormSearchTreeview window;
        window.OpenFile(path);
        // The only dialog allowed is the one for saving; a question about the window's own write
        // would end up in `unexpected`.
        ModalDriver driver{chooseFile(path)};
        window.btnSaveClick(window.btnSave);
        QVERIFY(driver.finished());
        QTest::qWait(500); // longer than the watch lets a change settle
        QVERIFY2(driver.unexpected().isEmpty(), qPrintable(driver.unexpected().join(u'|')));
        // And a change by someone else later still is.
        BoxSeen box;
        // The save writes the watched file, and the watch must survive that. Were it switched off
        // for good, this change would go unnoticed.
        ModalDriver later{answerBox(QMessageBox::No, &box)};
        WriteLines(path, {u"Theirs"_s}, Mark::ByteOrder);
        QTRY_VERIFY(box.seen);
    }

    void waitCursorWhileLoading()
    {
        const QString path
            = WriteLines(dir_.filePath(QStringLiteral("long.txt")), {u"Long"_s, u"\tLeaf"_s}, Mark::ByteOrder);
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each item painted records the cursor of the moment.
        QList<int> cursors;
        // The window's own drawing handler, kept so that the recorder can pass each call on and
        // the items are drawn as usual.
        const TTVCustomDrawItemEvent draw = window.TV->OnCustomDrawItem();
        window.TV->SetOnCustomDrawItem([&](TZelmSearchTreeview* tree, const TTreeNode& node, TCustomDrawState state,
                                           bool& defaultDraw) {
            // Null when no override cursor is set; -1 records that, as it is no cursor shape.
            const QCursor* cursor = QApplication::overrideCursor();
            cursors << (cursor ? int(cursor->shape()) : -1);
            draw(tree, node, state, defaultDraw);
        });
        // The cursor is looked at while painting because it is set only during the load, within
        // the btnLoadClick call; afterwards there would be nothing left to see.
        ModalDriver driver{chooseFile(path)};
        window.btnLoadClick(window.btnLoad);
        QVERIFY(driver.finished());
        // The window was painted once the dialog had closed, before the
        // load, under the wait cursor; which is gone once the load is done.
        QVERIFY2(cursors.contains(int(Qt::WaitCursor)), qPrintable(QString::number(cursors.size())));
        // Null means that each override that was set has also been taken back; one left over would
        // keep the wait cursor for the whole program.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Long(Leaf)"));
        // The recorder refers to `cursors` and `draw`, which are destroyed before the window, so
        // it must not remain installed.
        window.TV->SetOnCustomDrawItem(draw);
    }
};

QUORVEL_APP_TEST_MAIN(TestFiles)
#include "tst_files.moc"

// The file dialogs leave nothing behind: a name typed into a dialog while
// its completion list shows, and the dialog closed, must not leave that list
// open over the window, where it would take the next click.
#include "AppTestSupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileSystemModel>
#include <QScopeGuard>

using namespace apptest;

namespace {

/// Types text into a window as the window system delivers keys: to an open
/// popup when there is one, else to the focus widget.
void typeInto(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

/// In a shown file dialog, in folder once the dialog lists it: the folder's
/// path in the name field, then the first letters of a file's name typed,
/// which bring up the completion list. (Typing the folder too would open and
/// close the list on the way, and the offscreen platform activates no window
/// after a popup closes.) Sets listShown once the list shows.
void bringUpCompletion(QFileDialog* dialog, const QString& folder, const QString& letters, bool* listShown)
{
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit && edit->completer());
    edit->setFocus();
    dialog->setDirectory(folder);
    auto* files = dialog->findChild<QFileSystemModel*>();
    QVERIFY(files);
    QTRY_VERIFY(files->rowCount(files->index(folder)) > 0);
    edit->setText(folder + u'/');
    typeInto(dialog->windowHandle(), letters);
    QTRY_VERIFY(edit->completer()->popup()->isVisible());
    *listShown = true;
}

/// Runs step once, inside the loop of the modal dialog that opens next, and
/// closes the dialog after it if it is still open. (A ModalDriver would take
/// the dialog for an unexpected one while the step waits for the list.)
void inNextDialog(QObject* context, std::function<void(QFileDialog*)> step)
{
    QMetaObject::invokeMethod(
        context,
        [step = std::move(step)] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            const auto closeDialog = qScopeGuard([dialog] {
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
            if (dialog)
                step(dialog);
        },
        Qt::QueuedConnection);
}

/// The main window active again, as the window manager makes it once a
/// dialog has gone (the offscreen platform makes none active), then a click
/// into the search box, delivered as the window system delivers it, and
/// letters typed: whether the click reached the box and the letters with it.
void clickIntoSearchBoxAndType(TFormSearchTreeview& window)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QPoint inBox = window.SearchBox->mapTo(&window, window.SearchBox->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inBox);
    QCOMPARE(QApplication::focusWidget(), window.SearchBox);
    typeInto(window.windowHandle(), QStringLiteral("chi"));
    QCOMPARE(window.SearchBox->text(), QStringLiteral("chi"));
    QVERIFY(window.TV->SearchMode());
}

} // namespace

class TestDialogPopup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        WriteOutline(dir_.filePath(QStringLiteral("typed.txt")), QStringLiteral("0:Typed;1:Child"));
    }

    void typedPathAndEnter()
    {
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool listShown = false;
        inNextDialog(&window, [&](QFileDialog* dialog) {
            bringUpCompletion(dialog, dir_.path(), QStringLiteral("typ"), &listShown);
            typeInto(dialog->windowHandle(), QStringLiteral("ed.txt"));
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        });
        QTest::mouseClick(window.btnLoad, Qt::LeftButton);
        QVERIFY(listShown);
        // Enter took the path as "Load from file" does.
        QCOMPARE(RenderTree(*window.TV), QStringLiteral("Typed(Child)"));
        QCOMPARE(panel(window, 0), QStringLiteral("typed.txt"));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        clickIntoSearchBoxAndType(window);
    }

    void cancelledWhileTheListShows_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open dialog") << false;
        QTest::newRow("save dialog") << true;
    }
    void cancelledWhileTheListShows()
    {
        QFETCH(bool, save);
        TFormSearchTreeview window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool listShown = false;
        inNextDialog(&window, [&](QFileDialog* dialog) {
            bringUpCompletion(dialog, dir_.path(), QStringLiteral("typ"), &listShown);
            dialog->reject();
        });
        QTest::mouseClick(save ? window.btnSave : window.btnLoad, Qt::LeftButton);
        QVERIFY(listShown);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        clickIntoSearchBoxAndType(window);
    }
};

QUORVEL_APP_TEST_MAIN(TestDialogPopup)
#include "tst_dialogpopup.moc"

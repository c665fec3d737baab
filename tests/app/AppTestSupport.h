#pragma once

// Helpers for the program's suites, on top of the shared notation
// (tests/support): the window's status panels, the sample files, and a
// driver for the modal dialogs and message boxes that the window's handlers
// open.

#include "Application.h"
#include "QuorvelMain.h"
#include "StatusBar.h"

#include "support/OutlineNotation.h"
#include "support/TestFiles.h"
#include "support/Text.h"
#include "support/TreeNotation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

/// Runs a suite with the program's own application object, so that errors
/// reach the error box exactly as in the program.
#define QUORVEL_APP_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char* argv[])                                                                                  \
    {                                                                                                                 \
        /* Qt's file dialog keeps its history; not in the user's settings. */                                        \
        QStandardPaths::setTestModeEnabled(true);                                                                     \
        /* The window's settings in a folder of this run's own. */                                                   \
        QCoreApplication::setOrganizationName(QStringLiteral("quorvel"));                                             \
        const QTemporaryDir settingsFolder;                                                                           \
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());                    \
        Application application(argc, argv);                                                                         \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                              \
        TestObject test;                                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }

using namespace zelm;

namespace apptest {

using namespace support;

/// The text of a status panel.
inline QString panel(const TFormSearchTreeview& window, int index)
{
    const QLabel* label = window.StatusBar->Panel(index);
    return label ? label->text() : QStringLiteral("<no panel>");
}

/// A sample file, found independently of the window's own rule: in the
/// folder "data" beside the folder of this program.
inline QString sampleFile(const QString& name)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data/") + name);
}

/// The file a file dialog offers: its folder and the name in its name field.
inline QString offeredFile(const QFileDialog* dialog)
{
    const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString name = edit ? edit->text() : QString();
    return name.isEmpty() ? QString() : QDir(dialog->directory().absolutePath()).filePath(name);
}

/// What a message box showed.
struct BoxSeen {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    qsizetype buttonCount = 0;
    bool mainWindowFound = false;   ///< whether the main window existed then
    bool mainWindowVisible = false; ///< whether it was visible then
};

/// A box as one line, so that a test compares all it showed at once: "no
/// box", or its icon, title, buttons, text format and text.
inline QString describe(const BoxSeen& box)
{
    if (!box.seen)
        return QStringLiteral("no box");
    return QStringLiteral("icon %1, title \"%2\", %3 button(s) 0x%4, format %5: %6")
        .arg(int(box.icon))
        .arg(box.title)
        .arg(box.buttonCount)
        .arg(int(box.buttons), 0, 16)
        .arg(int(box.textFormat))
        .arg(box.text);
}

/// describe() of the program's error box for message: the critical icon, the
/// application's title, one OK button, the message as plain text.
inline QString errorBox(const QString& message)
{
    BoxSeen box;
    box.seen = true;
    box.icon = QMessageBox::Critical;
    box.title = QStringLiteral("Quorvel");
    box.buttons = QMessageBox::Ok;
    box.buttonCount = 1;
    box.textFormat = Qt::PlainText;
    box.text = message;
    return describe(box);
}

/// What a file dialog showed.
struct DialogSeen {
    bool seen = false;
    QPointer<QFileDialog> dialog;
    QString offered; ///< the file it offered when it opened
};

/// Plays a script against the modal widgets that open while it lives: each
/// one that opens gets the next step. A modal widget that opens after the
/// last step is recorded as unexpected and closed, so that a test fails
/// rather than hangs.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalDriver(std::initializer_list<Step> steps = {}) : steps_(steps)
    {
        // Polling, not a deadline: it acts on whatever modal widget is open
        // whenever a (nested) event loop runs.
        connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
        timer_.start(0);
        drivers().append(this);
    }
    ~ModalDriver() override { drivers().removeOne(this); }

    /// Whether every step has run.
    bool finished() const { return steps_.empty(); }
    /// Descriptions of the modal widgets that had no step left.
    const QStringList& unexpected() const { return unexpected_; }

private:
    /// The drivers alive; only the newest plays, the others wait for it.
    static QList<ModalDriver*>& drivers()
    {
        static QList<ModalDriver*> alive;
        return alive;
    }

    void poll()
    {
        if (stepQueued_ || drivers().isEmpty() || drivers().constLast() != this)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (steps_.empty()) {
            QString description = QString::fromLatin1(modal->metaObject()->className()) + u' ' + modal->windowTitle();
            if (const auto* box = qobject_cast<QMessageBox*>(modal))
                description += QStringLiteral(": ") + box->text();
            unexpected_ << description;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        const Step step = steps_.front();
        steps_.pop_front();
        // Not from the timer itself: a timer does not fire again while its
        // own handler runs, and a step may open the next modal widget.
        stepQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, step, target = QPointer<QWidget>(modal)] {
                stepQueued_ = false;
                if (target)
                    step(target);
            },
            Qt::QueuedConnection);
    }

    std::deque<Step> steps_;
    QStringList unexpected_;
    QTimer timer_;
    bool stepQueued_ = false;
};

/// A step: the modal widget is a file dialog; record it, then choose path
/// and press the dialog's Open or Save button.
inline ModalDriver::Step chooseFile(const QString& path, DialogSeen* seen = nullptr)
{
    return [path, seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (seen) {
            seen->seen = true;
            seen->dialog = dialog;
            seen->offered = offeredFile(dialog);
        }
        // Nothing else stays selected, and the name field holds the full
        // path, as if typed (the folder need not exist).
        dialog->selectFile(path);
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        // The dialog's own Open or Save button, as a user would press it.
        const auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* accept = buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen
                                                            ? QDialogButtonBox::Open
                                                            : QDialogButtonBox::Save)
                                      : nullptr;
        if (accept && accept->isEnabled())
            accept->click();
        if (dialog->isVisible()) // refused the name: do not leave it open
            dialog->reject();
    };
}

/// A step: the modal widget is a file dialog; record it, then cancel it.
inline ModalDriver::Step cancelDialog(DialogSeen* seen = nullptr)
{
    return [seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (seen && dialog) {
            seen->seen = true;
            seen->dialog = dialog;
            seen->offered = offeredFile(dialog);
        }
        if (auto* any = qobject_cast<QDialog*>(modal))
            any->reject();
        else
            modal->close();
    };
}

/// A step: the modal widget is a message box; record it, then press button.
inline ModalDriver::Step answerBox(QMessageBox::StandardButton button, BoxSeen* seen)
{
    return [button, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->textFormat = box->textFormat();
        seen->buttons = box->standardButtons();
        seen->buttonCount = box->buttons().size();
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("FormSearchTreeview")) {
                seen->mainWindowFound = true;
                seen->mainWindowVisible = top->isVisible();
            }
        }
        if (QAbstractButton* pressed = box->button(button))
            pressed->click();
        else
            box->reject();
    };
}

/// A step: the modal widget is a message box; record it, then press OK.
inline ModalDriver::Step confirmBox(BoxSeen* seen)
{
    return answerBox(QMessageBox::Ok, seen);
}

/// Presses a key sequence as the window system delivers it: to the window
/// that has the focus, where shortcuts are looked up first.
inline void press(QWidget& window, const QKeySequence& keys)
{
    QTest::keySequence(window.windowHandle(), keys);
}

} // namespace apptest

#include "KeyboardShortcuts.h"

#include "QuorvelMain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

/// Escape and Down in the search box. An event filter rather than
/// shortcuts: Escape in an empty box is left to whoever handles it next.
class SearchBoxKeys : public QObject {
public:
    SearchBoxKeys(QLineEdit* box, zelm::TZelmSearchTreeview* tree) : QObject(box), box_(box), tree_(tree)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Escape && !box_->text().isEmpty()) {
            box_->clear();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            tree_->setFocus(Qt::OtherFocusReason);
            if (const QModelIndex first = tree_->model()->index(0, 0); first.isValid())
                tree_->setCurrentIndex(first);
            return true;
        }
        return false;
    }

private:
    QLineEdit* box_;
    zelm::TZelmSearchTreeview* tree_;
};

} // namespace

void InstallKeyboardShortcuts(TFormSearchTreeview& window)
{
    // A click on a disabled button does nothing, so Save follows the button.
    QObject::connect(new QShortcut(QKeySequence::Open, &window), &QShortcut::activated, window.btnLoad,
                     &QPushButton::click);
    QObject::connect(new QShortcut(QKeySequence::Save, &window), &QShortcut::activated, window.btnSave,
                     &QPushButton::click);
    // Desktops whose key scheme has no Quit key (Windows' has none) get
    // Ctrl+Q all the same.
    auto* quit = new QShortcut(&window);
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    quit->setKeys(quitKeys);
    QObject::connect(quit, &QShortcut::activated, &window, &QWidget::close);
    QLineEdit* box = window.SearchBox;
    QObject::connect(new QShortcut(QKeySequence::Find, &window), &QShortcut::activated, box, [box] {
        box->setFocus(Qt::ShortcutFocusReason);
        box->selectAll();
    });
    new SearchBoxKeys(box, window.TV);
}

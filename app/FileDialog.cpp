/*
 * Sets up a widget-based Qt file dialog and hides leftover completer popups after closing.
 */
#include "FileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>

TFileDialog::TFileDialog(QWidget* parent, AcceptMode mode, Options options) : QFileDialog(parent)
{
    setOptions(options | DontUseNativeDialog);
    setAcceptMode(mode);
    setFileMode(AnyFile);
}

void TFileDialog::done(int result)
{
    QFileDialog::done(result);
    // The search is recursive, so completers owned by nested widgets are found.
    for (QCompleter* completer : findChildren<QCompleter*>()) {
        if (QAbstractItemView* list = completer->popup(); list->isVisible())
            list->hide();
    }
}

#pragma once

#include <QFileDialog>

/// Qt's own file dialog (never the desktop's), kept and reused for a
/// window's life. When it closes it also closes its file-name completion
/// list: a name typed and confirmed with Enter while the list shows would
/// otherwise leave the list open over the window, where it takes the next
/// click.
class TFileDialog : public QFileDialog {
    Q_OBJECT

public:
    /// A dialog with the given accept mode, taking any file name, and with
    /// options on top of DontUseNativeDialog.
    TFileDialog(QWidget* parent, AcceptMode mode, Options options = {});

    /// Closes the dialog with result, and with it every popup it opened.
    void done(int result) override;
};

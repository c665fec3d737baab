#pragma once

#include <Zelm/SearchTreeview/SearchTreeviewExport.h>

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace zelm {

class TZelmSearchTreeview;

/// The link from a search box to the one tree that follows it: a child of the
/// edit, so it dies with the edit, holding the edit's connection to the tree.
///
/// An edit carries at most one binding; binding it again replaces the old one,
/// so the edit follows only the tree that bound it last. The edit's other
/// receivers of textChanged (its own clear button among them) stay connected.
class ZELM_SEARCHTREEVIEW_PRIVATE_EXPORT SearchBoxBinding : public QObject {
    Q_OBJECT

public:
    /// Binds edit to tree, replacing any binding the edit had.
    static void Bind(QLineEdit* edit, TZelmSearchTreeview* tree);
    /// Removes edit's binding if it is one to tree.
    static void Release(QLineEdit* edit, const TZelmSearchTreeview* tree);

protected:
    /// Enter and Shift+Enter in the edit go to the tree's next and previous match.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchBoxBinding(QLineEdit* edit, TZelmSearchTreeview* tree);
    static SearchBoxBinding* of(const QLineEdit* edit);

    QPointer<TZelmSearchTreeview> tree_;
};

} // namespace zelm

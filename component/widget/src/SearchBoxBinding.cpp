/*
 * Forwards a search box's text changes to the tree through Dispatch() and offers its key presses
 * to the tree's search results by an event filter. Bind() and Release() find the binding among the
 * edit's direct children, so no separate list is kept.
 */
#include "SearchBoxBinding.h"

#include "SearchTreeviewPrivate.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace zelm {

SearchBoxBinding::SearchBoxBinding(QLineEdit* edit, TZelmSearchTreeview* tree)
    : QObject(edit), tree_(tree)
{
    setObjectName(QStringLiteral("SearchBoxBinding"));
    // The binding is the context: the connection ends when the binding does,
    // and the guarded pointer keeps a destroyed tree from being called.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (tree_)
            TZelmSearchTreeview::Dispatch([this] { tree_->SearchBoxChange(parent()); });
    });
    edit->installEventFilter(this);
}

bool SearchBoxBinding::eventFilter(QObject* watched, QEvent* event)
{
    // True stops the event here; a key the results don't handle goes on to the edit.
    if (tree_ && watched == parent() && event->type() == QEvent::KeyPress)
        return TZelmSearchTreeviewPrivate::get(tree_)->results.HandleSearchBoxKey(static_cast<QKeyEvent*>(event));
    return false;
}

SearchBoxBinding* SearchBoxBinding::of(const QLineEdit* edit)
{
    return edit->findChild<SearchBoxBinding*>(QString(), Qt::FindDirectChildrenOnly);
}

void SearchBoxBinding::Bind(QLineEdit* edit, TZelmSearchTreeview* tree)
{
    delete of(edit);
    new SearchBoxBinding(edit, tree);
}

void SearchBoxBinding::Release(QLineEdit* edit, const TZelmSearchTreeview* tree)
{
    SearchBoxBinding* binding = of(edit);
    // Once another tree has bound the edit, a late release by the former tree leaves the new
    // binding in place.
    if (binding && binding->tree_ == tree)
        delete binding;
}

} // namespace zelm

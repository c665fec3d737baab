#include "SearchBoxBinding.h"

#include <Zelm/SearchTreeview/zelmSearchTreeview.h>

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
    if (binding && binding->tree_ == tree)
        delete binding;
}

} // namespace zelm

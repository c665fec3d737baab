#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this))
{
    // Narrow margins, as the frame is small and each button needs its share.
    layout_->setContentsMargins(6, 0, 4, 0);
    layout_->setHorizontalSpacing(2);
    group_->setExclusive(true);
    // A click also comes from the arrow keys, which move the selection.
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::ButtonClicked);
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton* button : buttons_)
        items << button->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList& items)
{
    // As many items as before: new texts for the same buttons (a form's
    // translation), which keep the selection and the focus.
    if (items.size() == buttons_.size() && !items.isEmpty()) {
        for (qsizetype i = 0; i < items.size(); ++i)
            buttons_[i]->setText(items[i]);
        return;
    }
    qDeleteAll(buttons_);
    buttons_.clear();
    itemIndex_ = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(QStringLiteral("Item%1").arg(i));
        // Each button keeps its share of the frame, as a long text is cut.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        group_->addButton(button, static_cast<int>(i));
        buttons_ << button;
    }
    Arrange();
    if (pendingIndex_ >= 0)
        SetItemIndex(pendingIndex_);
}

void TRadioGroup::SetColumns(int columns)
{
    columns_ = std::max(columns, 1);
    Arrange();
}

void TRadioGroup::SetItemIndex(int index)
{
    // A form may set the index before the items (uic sets translatable
    // properties last): it is taken when they come.
    pendingIndex_ = buttons_.isEmpty() ? index : -1;
    if (index < 0 || index >= buttons_.size()) {
        // An exclusive group never lets its checked button go.
        group_->setExclusive(false);
        for (QRadioButton* button : buttons_)
            button->setChecked(false);
        group_->setExclusive(true);
        itemIndex_ = -1;
        return;
    }
    buttons_[index]->setChecked(true);
    itemIndex_ = index;
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void TRadioGroup::Arrange()
{
    for (QRadioButton* button : buttons_)
        layout_->removeWidget(button);
    const int count = static_cast<int>(buttons_.size());
    const int rows = std::max((count + columns_ - 1) / columns_, 1);
    for (int i = 0; i < count; ++i)
        layout_->addWidget(buttons_[i], i % rows, i / rows);
    for (int column = 0; column < layout_->columnCount(); ++column)
        layout_->setColumnStretch(column, column < columns_ ? 1 : 0);
}

void TRadioGroup::ButtonClicked(int index)
{
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    Q_EMIT Click();
}

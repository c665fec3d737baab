#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

/// A titled frame of radio buttons, one per item, of which at most one is
/// selected. The items fill Columns columns, top to bottom and then left to
/// right. Click() is emitted when the user selects another item, and only
/// then: choosing the item already selected reports nothing.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

public:
    /// An empty group with one column and no item selected.
    explicit TRadioGroup(QWidget* parent = nullptr);

    /// The items' texts. Setting as many items as there are renames the
    /// buttons and keeps the selection; any other number replaces every
    /// button and selects none.
    QStringList Items() const;
    void SetItems(const QStringList& items);

    /// The number of columns the buttons are arranged in, at least 1.
    int Columns() const noexcept { return columns_; }
    void SetColumns(int columns);

    /// The index of the selected item, -1 for none. Setting it from code
    /// selects that item (none when out of range) without a Click(). Set
    /// while there are no items, it selects its item once they are set.
    int ItemIndex() const noexcept { return itemIndex_; }
    void SetItemIndex(int index);

    /// The button of an item, or null.
    QRadioButton* Button(int index) const;

Q_SIGNALS:
    /// The user selected another item; ItemIndex() already names it.
    void Click();

private:
    void Arrange();
    void ButtonClicked(int index);

    QButtonGroup* group_;
    QGridLayout* layout_;
    QList<QRadioButton*> buttons_;
    int columns_ = 1;
    int itemIndex_ = -1;
    int pendingIndex_ = -1;
};

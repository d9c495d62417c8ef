#pragma once
#include "platform/controls/ListTarget.h"

#include <QListWidget>

// A list box whose items carry a 32-bit key in their item data. Item indexes are counted from 0;
// -1 stands for "no item".
class ListBoxControl : public QListWidget, public ListTarget {
    Q_OBJECT
public:
    explicit ListBoxControl(QWidget* parent = nullptr);

    void setMultiSelect(bool multi);
    int itemKey(int index) const;
    void setItemKey(int index, int key);
    // Key of the current item; `none` when there is none.
    int selectedKey(int none = 0) const;
    int findKey(int key) const;
    bool selectKey(int key);
    QString itemTextAt(int index) const;

    // ListTarget.
    void clearListItems() override { clear(); }
    void addListItem(const QString& text) override;
    int listItemCount() const override { return count(); }
    void setListItemData(int index, int data) override { setItemKey(index, data); }
    int listItemData(int index) const override { return itemKey(index); }
};

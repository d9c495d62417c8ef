#pragma once
#include <QString>

// What a list is filled into: a combo box, a list box, or a plain recorder in tests. The control
// adapters implement it; the list catalogue fills through it without knowing the widgets.
class ListTarget {
public:
    virtual ~ListTarget() = default;
    virtual void clearListItems() = 0;                       // remove every item (and the text of a combo)
    virtual void addListItem(const QString& text) = 0;       // appended at the end
    virtual int listItemCount() const = 0;
    virtual void setListItemData(int index, int data) = 0;   // 0-based index; the item's 32-bit key
    virtual int listItemData(int index) const = 0;
};

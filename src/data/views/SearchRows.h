#pragma once
#include <QString>

// The list a reference search steps through: rows numbered from 1, each with sub-items numbered from
// 1 (sub-item 1 is the second column on screen). A row is "marked" when its first sub-item is painted
// red; marking paints every sub-item red and bold, unmarking paints them black and not bold.
class SearchRows {
public:
    virtual ~SearchRows() = default;
    virtual int rowCount() const = 0;
    virtual QString subItemText(int row, int subItem) const = 0;
    virtual bool isRowMarked(int row) const = 0;
    // False when no row can be marked (nothing in the list is painted), so that the search need not look
    // at every row of a long list for marks to take off.
    virtual bool mayHaveMarkedRows() const { return true; }
    virtual void setRowMarked(int row, bool marked) = 0;
    virtual void unselectAll() = 0;
    // The current row; 0 when there is none.
    virtual int currentRow() const = 0;
    // Selects the row, scrolls it into view and repaints the list.
    virtual void selectRow(int row) = 0;
    // Gives the list the keyboard focus.
    virtual void focusList() = 0;
};

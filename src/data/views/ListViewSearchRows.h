#pragma once
#include "data/views/SearchRows.h"

class ListViewControl;

// A list window's list view as the rows a reference search steps through.
class ListViewSearchRows : public SearchRows {
public:
    explicit ListViewSearchRows(ListViewControl& lv) : m_lv(lv) {}
    int rowCount() const override;
    QString subItemText(int row, int subItem) const override;
    bool isRowMarked(int row) const override;
    bool mayHaveMarkedRows() const override;
    void setRowMarked(int row, bool marked) override;
    void unselectAll() override;
    int currentRow() const override;
    void selectRow(int row) override;
    void focusList() override;

private:
    ListViewControl& m_lv;
};

#include "data/views/ListViewSearchRows.h"

#include "platform/controls/ListViewControl.h"

int ListViewSearchRows::rowCount() const { return m_lv.rowCount(); }

QString ListViewSearchRows::subItemText(int row, int subItem) const { return m_lv.text(row, subItem + 1); }

bool ListViewSearchRows::isRowMarked(int row) const
{
    return m_lv.columnCount() >= 2 && m_lv.textColor(row, 2) == QColor(Qt::red);
}

bool ListViewSearchRows::mayHaveMarkedRows() const { return m_lv.mayHaveTextColours(); }

void ListViewSearchRows::setRowMarked(int row, bool marked)
{
    for (int c = 2; c <= m_lv.columnCount(); ++c) {
        m_lv.setTextColor(row, c, marked ? QColor(Qt::red) : QColor(Qt::black));
        m_lv.setBold(row, c, marked);
    }
}

void ListViewSearchRows::unselectAll()
{
    for (int r : m_lv.selectedRows())
        m_lv.setRowSelected(r, false);
}

int ListViewSearchRows::currentRow() const { return m_lv.currentRow(); }

void ListViewSearchRows::selectRow(int row)
{
    m_lv.setCurrentRow(row);
    m_lv.viewport()->update();
}

void ListViewSearchRows::focusList() { m_lv.setFocus(); }

#include "printing/lists/ListPrintSnapshot.h"

#include "logic/lists/ListWindow.h"
#include "platform/controls/ListViewControl.h"

#include <QWidget>

namespace {

QList<ListPrintRow> rowsOf(const ListViewControl& list)
{
    QList<ListPrintRow> rows;
    const QList<int> selected = list.selectedRows();
    const int columns = list.columnCount();
    rows.reserve(list.rowCount());
    for (int r = 1; r <= list.rowCount(); ++r) {
        ListPrintRow row;
        row.selected = selected.contains(r);
        for (int c = 1; c <= columns; ++c)
            row.cells.append(list.text(r, c));
        rows.append(row);
    }
    return rows;
}

}  // namespace

QString ListPrintSnapshot::selectedMasterName() const
{
    for (const ListPrintRow& row : master)
        if (row.selected)
            return row.subItem(1);
    return QString();
}

ListPrintSnapshot TakeListPrintSnapshot(ListWindow& window)
{
    ListPrintSnapshot s;
    s.code = window.ownWindowCode();
    s.caption = window.widget()->windowTitle();
    s.master = rowsOf(window.masterList());
    s.detail = rowsOf(window.detailList());
    s.captionUpperBound = window.masterList().columnCount() - 1;
    s.filterItems = window.filterItems(0);
    s.filterIndex = window.filterIndex(0);
    s.secondFilterKey = window.filterKey(1);
    s.periodStart = window.periodStart();
    s.periodEnd = window.periodEnd();
    return s;
}

int SelectedCount(const QList<ListPrintRow>& rows)
{
    int n = 0;
    for (const ListPrintRow& row : rows)
        if (row.selected && ++n == 2)
            break;
    return n;
}

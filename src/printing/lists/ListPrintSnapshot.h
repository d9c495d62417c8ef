#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class ListWindow;

// What a list print reads of its list window, taken once before anything is written, so that the
// prints fill their sheets from plain data and are tested without a window.
struct ListPrintRow {
    bool selected = false;
    QStringList cells;  // cells[0] the row's item text, cells[k] its sub-item k (the last one the record id)

    QString subItem(int k) const { return k >= 0 && k < cells.size() ? cells[k] : QString(); }
};

struct ListPrintSnapshot {
    int code = 0;
    QString caption;              // the window's caption
    QList<ListPrintRow> master;   // the main list
    QList<ListPrintRow> detail;   // the list under it
    int captionUpperBound = -1;   // the main list's column count minus one
    QList<QPair<QString, int>> filterItems;  // the first filter: text and key of each item
    int filterIndex = -1;         // its choice, -1 for none
    std::optional<int> secondFilterKey;
    QDate periodStart, periodEnd;

    QString filterText() const { return filterIndex >= 0 && filterIndex < filterItems.size() ? filterItems[filterIndex].first : QString(); }
    int filterKey() const { return filterIndex >= 0 && filterIndex < filterItems.size() ? filterItems[filterIndex].second : 0; }
    bool hasFilterChoice() const { return filterIndex >= 0 && filterIndex < filterItems.size(); }
    // Sub-item 1 of the main list's selected row (the product of the vitamin and replacement lists).
    QString selectedMasterName() const;
};

ListPrintSnapshot TakeListPrintSnapshot(ListWindow& window);

// 0 when no row is selected, 1 for one, 2 for two or more.
int SelectedCount(const QList<ListPrintRow>& rows);

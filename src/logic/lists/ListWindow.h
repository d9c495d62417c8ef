#pragma once
#include "data/common/ChildWindowCommands.h"
#include "logic/lists/ListRows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class ListViewControl;
class QWidget;

// The list window as the later subsystems see it: its window code, its two lists and their selected
// rows, its filters and period, its sort state, and the members that reload it. The list editing
// operations, document flows, prints and imports receive it through the slots of ListOperations.
class ListWindow : public ChildWindowCommands {
public:
    enum class Which { Master, Detail };

    virtual QWidget* widget() = 0;
    // The window code the window was opened with (never changes after the load, except while a dish
    // window opens a card or product editor).
    virtual int ownWindowCode() const = 0;

    virtual ListViewControl& masterList() = 0;
    virtual ListViewControl& detailList() = 0;
    ListViewControl& list(Which which) { return which == Which::Master ? masterList() : detailList(); }
    // The list the toolbar commands act on: the detail list for codes 4, 5, 14, 15 and 19.
    virtual Which commandList() const = 0;

    // Record ids of the selected rows of a list (the master list's last column; for the detail lists the
    // column that holds the row's own id), in row order.
    virtual QList<long long> selectedIds(Which which) const = 0;
    // The id of the selected (current) row, 0 when none.
    virtual long long selectedId(Which which) const = 0;
    // Selects the master row whose id is `id` (scrolls to it, fills its detail); false when none has it.
    virtual bool selectRowById(long long id) = 0;
    // The kind of a detail row (1-based row number).
    virtual RowKind detailRowKind(int row) const = 0;

    // The item key of a filter's choice (index 0 first filter, 1 second); nullopt without a choice.
    virtual std::optional<int> filterKey(int index) const = 0;
    // Chooses the filter item with the key, which reloads the list; false when no item has it.
    virtual bool chooseFilterKey(int index, int key) = 0;
    // The number of items a filter holds, the index of its choice (-1 without one) and its text.
    virtual int filterCount(int index) const { return filterKey(index) ? 1 : 0; }
    virtual int filterIndex(int index) const { return filterKey(index) ? 0 : -1; }
    virtual QString filterText(int index) const { return QString(); }
    // The items of a filter as shown (text and key, in list order); the prints read them.
    virtual QList<QPair<QString, int>> filterItems(int index) const { return {}; }
    virtual QDate periodStart() const = 0;
    virtual QDate periodEnd() const = 0;

    virtual int masterSortColumn() const = 0;
    virtual bool masterSortDescending() const = 0;

    // Refills the detail list for the selected master row.
    virtual void FillDetailList() = 0;
};

#pragma once
// The settled inventories a user's store file holds: a count at every month's end of a store history
// (support/StoreHistory.h), agreeing with the books, saved as the inventory window saves it.

#include "data/common/AppState.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/StoreReports.h"
#include "platform/db/Database.h"
#include "support/StoreHistory.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <vector>

namespace bench::history {

// Adds to the file at `path`, made with `days` working days of history, a counted inventory of the store
// at every month's end from the history's first month to the menu's day; gives how many it saved.
inline int addMonthlyInventories(const QString& path, int days)
{
    appState().currentDatabase = db::Database::open(path, true);
    db::Database& d = *appState().currentDatabase;
    BatchBalance::keepRemainders(d);
    const std::vector<QDate> history = workingDays(std::max(days, 1));
    int made = 0;
    for (QDate end = QDate(history.front().year(), history.front().month(), 1).addMonths(1).addDays(-1); end < kDay;
         end = QDate(end.year(), end.month(), 1).addMonths(2).addDays(-1)) {
        std::vector<StoreInventoryLine> lines = StoreInventory(d, Store, end);
        for (StoreInventoryLine& line : lines) {
            line.counted = true;
            line.countedQuantity = line.book.quantity;
        }
        SaveStoreInventory(d, Store, end, lines);
        ++made;
    }
    appState().currentDatabase.reset();
    return made;
}

}  // namespace bench::history

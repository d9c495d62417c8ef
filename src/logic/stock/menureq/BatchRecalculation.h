#pragma once
#include <QDate>
#include <functional>

namespace db {
class Database;
}

// After a store document or a batch dated `changeDate` changed, the approved expenses dated on or
// after it made from approved menu-requirements may take the wrong batches. This asks the user twice
// and then, oldest first, loads each such menu-requirement, issues its expense again from the batches
// (its statuses stay) and deletes the work copy, all in one transaction: a failure leaves every
// expense as it was and is named. Each expense is issued from what the earlier ones left, the later
// ones not counting until their turn, so no batch is taken twice. An expense dated before
// `changeDate` is never touched. What could not be issued is shown as one report at the end.
// Progress goes to the status reporter. `leftOutDayMenuId` (not 0) leaves the menu-requirements of
// that day menu out (the one whose expense the user is performing). The result counts what was
// re-issued, what failed and what ran short of stock.
struct BatchRecalculationResult {
    int candidates = 0;
    int reissued = 0;
    int failed = 0;
    int overdrawn = 0;
    bool declined = false;
};
BatchRecalculationResult RecalcBatchesAfterChange(db::Database& database, const QDate& changeDate,
                                                  long long leftOutDayMenuId = 0);

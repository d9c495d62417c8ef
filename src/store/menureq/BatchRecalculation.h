#pragma once
#include <QDate>
#include <functional>

namespace db {
class Database;
}

// After a store document or a batch dated `changeDate` changed, the expenses made from the approved
// menu-requirements dated on or after it may take the wrong batches. This asks the user twice and
// then, oldest first, loads each such menu-requirement, issues its expense again from the batches (its
// statuses stay) and deletes the work copy; each one in its own transaction, so a failure leaves that
// one as it was and the run goes on. Progress goes to the status reporter. `leftOutDayMenuId` (not 0)
// leaves the menu-requirements of that day menu out (the one whose expense the user is performing).
// The result counts what was re-issued, what failed and what ran short of stock.
struct BatchRecalculationResult {
    int candidates = 0;
    int reissued = 0;
    int failed = 0;
    int overdrawn = 0;
    bool declined = false;
};
BatchRecalculationResult RecalcBatchesAfterChange(db::Database& database, const QDate& changeDate,
                                                  long long leftOutDayMenuId = 0);

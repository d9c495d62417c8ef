#pragma once
#include <QDate>
#include <functional>

namespace db {
class Database;
}

// The reminder that an automatic order of products is due, checked after the automatic-order
// parameters are saved. With store accounting on and parameters for at least one eater, the order is
// due when no approved automatic order exists yet or the latest one is at least the parameters' number
// of days (at most 5, stored back when larger) old. Then the user is told, expired batches are offered
// for write-off (unless that is switched off) and the automatic order runs.
struct AutoOrderHooks {
    // Shows a write-off document to the user (the store document editor); may be empty.
    std::function<void(long long writeOffId)> showWriteOff;
    // Composes the automatic order; may be empty until the automatic order is built.
    std::function<void()> composeAutoOrder;
};

// Returns true when the order was due (and the automatic order was started).
bool CheckAutoOrderDue(db::Database& database, const AutoOrderHooks& hooks, const QDate& today = QDate::currentDate());

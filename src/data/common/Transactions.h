#pragma once
#include <functional>

namespace db {
class Database;
}

// Runs `writes` in one transaction of `database`: committed when they return; when they (or the commit)
// throw, everything they wrote is rolled back and the error goes on to the caller, which says what
// failed in its own words. Transactions nest: inside an outer one, the outer commit makes it land.
void RunInTransaction(db::Database& database, const std::function<void()>& writes);

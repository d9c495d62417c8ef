#include "data/common/Transactions.h"

#include "platform/db/Database.h"

void RunInTransaction(db::Database& database, const std::function<void()>& writes)
{
    const int outerLevel = database.transactionLevel();
    database.beginTrans();
    try {
        writes();
        database.commitTrans();
    } catch (...) {
        try {
            if (database.transactionLevel() > outerLevel)
                database.rollback();
        } catch (...) {
            // the error that stopped the writes is the one to report
        }
        throw;
    }
}

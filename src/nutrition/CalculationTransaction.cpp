#include "nutrition/CalculationTransaction.h"

#include "platform/db/Database.h"

CalculationTransaction::CalculationTransaction(db::Database* database)
{
    if (!database)
        return;
    try {
        database->beginTrans();
        m_database = database;
    } catch (...) {
    }
}

CalculationTransaction::~CalculationTransaction()
{
    if (!m_database)
        return;
    try {
        m_database->rollback();
    } catch (...) {
    }
}

bool CalculationTransaction::commit()
{
    if (!m_database)
        return false;
    try {
        m_database->commitTrans();
        m_database = nullptr;
        return true;
    } catch (...) {
        m_failure = std::current_exception();
        return false;   // the destructor rolls back
    }
}

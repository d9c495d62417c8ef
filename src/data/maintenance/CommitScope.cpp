#include "data/maintenance/CommitScope.h"

#include "platform/db/Database.h"

CommitScope::CommitScope(db::Database& database) : m_database(database)
{
    try {
        const int level = database.transactionLevel();
        database.beginTrans();
        m_level = level;
    } catch (...) {
        m_level = -1;
    }
}

CommitScope::~CommitScope()
{
    if (m_level < 0)
        return;
    try {
        // Close what an interrupted inner step left open, then the scope's own transaction.
        while (m_database.transactionLevel() > m_level + 1)
            m_database.rollback();
        if (m_database.transactionLevel() == m_level + 1)
            m_database.commitTrans();
    } catch (...) {
    }
}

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

namespace {
// The hold an editor opened now may take over: its database and level.
db::Database* g_heldDatabase = nullptr;
int g_heldLevel = 0;
}  // namespace

HeldForEditor::HeldForEditor(db::Database& database) : m_database(database)
{
    m_database.beginTrans();
    m_level = m_database.transactionLevel();
    g_heldDatabase = &m_database;
    g_heldLevel = m_level;
}

HeldForEditor::~HeldForEditor()
{
    if (g_heldDatabase == &m_database && g_heldLevel == m_level) {
        g_heldDatabase = nullptr;
        g_heldLevel = 0;
    }
    // Not taken over (no editor opened, or it failed to load): the writes stay, as they always did.
    if (m_level > 0 && m_database.transactionLevel() == m_level) {
        try {
            m_database.commitTrans();
        } catch (...) {
            try {
                if (m_database.transactionLevel() == m_level)
                    m_database.rollback();
            } catch (...) {
            }
        }
    }
}

void HeldForEditor::discard()
{
    if (m_level > 0 && m_database.transactionLevel() == m_level) {
        try {
            m_database.rollback();
        } catch (...) {
        }
    }
    m_level = 0;
}

int HeldForEditor::takeOver(db::Database& database)
{
    if (g_heldDatabase != &database || g_heldLevel == 0 || database.transactionLevel() != g_heldLevel)
        return 0;
    const int level = g_heldLevel;
    g_heldDatabase = nullptr;
    g_heldLevel = 0;
    return level;
}

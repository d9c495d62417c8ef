#include "platform/db/DatabaseCoreParts.h"

#include "platform/db/SchemaSql.h"

#include <cstring>

namespace db {

using namespace coreparts;

// ---------------------------------------------------------------------------------------------
// The row watch

void DatabaseCore::setRowWatch(std::shared_ptr<RowWatch> watch)
{
    m_watch = std::move(watch);
    m_watched.clear();
    ++m_watchGeneration;
    if (!m_db)
        return;
    placePreUpdateHook();
    if (m_watch)
        placeWatchedColumns();
}

void DatabaseCore::placePreUpdateHook()
{
    if (!m_db)
        return;
    // With a hook the engine also deletes a whole table row by row, so no change passes unseen.
    const bool wanted = m_watch || m_guardAll || !m_guarded.empty();
    sqlite3_preupdate_hook(m_db, wanted ? &DatabaseCore::preUpdateHook : nullptr, this);
}

bool DatabaseCore::isGuarded(const char* table) const
{
    if (m_guardAll)
        return true;
    for (const QByteArray& guarded : m_guarded)
        if (sqlite3_stricmp(guarded.constData(), table) == 0)
            return true;
    return false;
}

void DatabaseCore::placeWatchedColumns()
{
    if (!m_db || !m_watch)
        return;
    std::vector<WatchedColumn> placed;
    for (const auto& [table, column] : m_watch->watchedColumns()) {
        WatchedColumn w;
        const QString stored = storedTableName(table);
        w.table = stored.toUtf8();
        if (!stored.isEmpty()) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray sql = "PRAGMA table_info(" + SchemaSql::quoteText(stored).toUtf8() + ")";
            int keys = 0;
            bool integerKey = false;
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    const bool key = sqlite3_column_int(stmt, 5) > 0;
                    keys += key ? 1 : 0;
                    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
                    if (foldName(name) == foldName(column)) {
                        w.column = sqlite3_column_int(stmt, 0);
                        w.name = name;
                        integerKey = key && sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), "INTEGER") == 0;
                    }
                }
            }
            // A sole key column declared INTEGER is the row's id, which the hook is handed without the
            // row being read.
            w.rowid = integerKey && keys == 1;
            sqlite3_finalize(stmt);
        }
        placed.push_back(w);
    }
    const bool moved = !m_watched.empty()
                       && !std::equal(placed.begin(), placed.end(), m_watched.begin(), m_watched.end(), [](const WatchedColumn& a, const WatchedColumn& b) {
                              return a.table == b.table && a.column == b.column && a.rowid == b.rowid;
                          });
    m_watched = std::move(placed);
    ++m_watchGeneration;
    if (moved)
        m_watch->lost();
}

void DatabaseCore::preUpdateHook(void* p, sqlite3* db, int op, const char* database, const char* table, long long rowBefore,
                                 long long rowAfter)
{
    auto* core = static_cast<DatabaseCore*>(p);
    if (std::strcmp(database, "main") != 0)
        return;
    if (!core->m_guardedWritten && core->isGuarded(table))
        core->m_guardedWritten = true;
    if (!core->m_watch)
        return;
    for (size_t i = 0; i < core->m_watched.size(); ++i) {
        const WatchedColumn& w = core->m_watched[i];
        if (w.column < 0 || sqlite3_stricmp(w.table.constData(), table) != 0)
            continue;
        if (op == SQLITE_INSERT && core->m_ownInsertPending && core->m_ownInsert == int(i)) {
            core->m_ownInsertPending = false;   // the recordset that inserts it tells of it
            continue;
        }
        long long before = 0;
        long long after = 0;
        if (w.rowid) {
            core->m_watch->rowChanged(static_cast<int>(i), op != SQLITE_INSERT ? rowBefore : 0, op != SQLITE_DELETE ? rowAfter : 0);
            continue;
        }
        sqlite3_value* value = nullptr;
        if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, w.column, &value) == SQLITE_OK && value)
            before = sqlite3_value_int64(value);
        value = nullptr;
        if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, w.column, &value) == SQLITE_OK && value)
            after = sqlite3_value_int64(value);
        core->m_watch->rowChanged(static_cast<int>(i), before, after);
    }
}

int DatabaseCore::watchedColumnOf(const QString& table, QString& column) const
{
    if (!m_watch)
        return -1;
    for (size_t i = 0; i < m_watched.size(); ++i) {
        const WatchedColumn& w = m_watched[i];
        if (w.column >= 0 && !w.rowid && QString::fromUtf8(w.table).compare(table, Qt::CaseInsensitive) == 0) {
            column = w.name;
            return int(i);
        }
    }
    return -1;
}

void DatabaseCore::endOwnInsert(long long value)
{
    const int watched = m_ownInsert;
    const bool left = !m_ownInsertPending;
    abandonOwnInsert();
    if (left && m_watch && watched >= 0)
        m_watch->rowChanged(watched, 0, value);
}

long long DatabaseCore::dataVersion()
{
    Statement st = prepare(QStringLiteral("PRAGMA data_version"));
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

}  // namespace db

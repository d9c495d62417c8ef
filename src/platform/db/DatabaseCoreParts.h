#pragma once
// Shared by the files that make up DatabaseCore (connection, opening, schema, stored queries, row
// watch); not for use outside them.
#include "platform/db/Database.h"
#include "platform/db/DatabaseCore.h"

#include <QMutex>
#include <QString>

// The library this program is built against keeps the hook that shows each row before it changes.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>
#include <sys/types.h>

#include <atomic>
#include <map>
#include <utility>

namespace db {

namespace coreparts {

// a text column of the current row of a statement
QString columnText(sqlite3_stmt* st, int column);

// The engine's message, preceded by a Russian explanation for the failures a user can meet.
QString engineMessage(sqlite3* db, int code);
// The engine's extended result code of the last failure on `db`, a write the system refused for want
// of room (no space left, the user's quota or the limit on a file's size spent) reported as a full disk
// whatever the engine called it (a failed extension of its log is an I/O error to it).
int failureCode(sqlite3* db);

// The file is read through a memory map (see DatabaseCore::open). A file another program cuts short
// under the map would end the program with a bus error at the next read of a page that is gone: once
// installed (at the first opening), a page gone from under a map reads as zeros instead, which the
// engine takes for a damaged page, and every later step of a statement is refused with the message
// that names the file and what to do.
void guardMappedReads();
extern std::atomic<bool> g_mappedPageLost;
// The message for a database file damaged or cut short under the program.
QString damagedFileMessage(sqlite3* db);

// A failure of the engine as the layer reports it (see DatabaseCore.cpp).
[[noreturn]] void throwEngineError(const QString& message, const QString& statement, int code);

// A statement without its surrounding blanks and closing semicolons.
QString stripStatement(const QString& jetSql);

// Files open in this process: the lock on a file is per process, so a second opener here is refused
// from this list (and another process by the lock on the file itself).
struct OpenFile {
    int exclusive = 0;
    int shared = 0;
};
extern QMutex g_openMutex;
extern std::map<std::pair<dev_t, ino_t>, OpenFile> g_openFiles;
// The layer's connection behind each engine handle, for the failures the engine reports by handle.
extern std::map<sqlite3*, DatabaseCore*> g_cores;

// Why a backup from `source` into `copy` failed, in the user's words: a page the source could not give
// (its file damaged or cut short) names the source's file, never the copy being written.
QString backupFailure(sqlite3* copy, sqlite3* source);

// Tells the unread-file handler when `code` is a failure to read the file of the connection `db` (its
// first such failure only).
void noteUnreadFile(sqlite3* db, int code);

}  // namespace coreparts

template <typename F> void DatabaseCore::atomically(F&& work)
{
    QString sp = QStringLiteral("korvel_sp%1").arg(++m_savepointSeq);
    // (a savepoint begun outside any transaction commits at its release)
    const bool outermost = sqlite3_get_autocommit(m_db) != 0;
    exec(QStringLiteral("SAVEPOINT ") + sp);
    try {
        work();
        if (outermost)
            raiseStampIfDue();
        exec(QStringLiteral("RELEASE ") + sp);
    } catch (...) {
        sqlite3_exec(m_db, QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(sp).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
        savepointUndone();
        schemaChanged();
        if (m_watch)
            m_watch->undone();
        loadQueries();
        forgetReservations();
        throw;
    }
}

}  // namespace db

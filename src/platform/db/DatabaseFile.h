#pragma once
#include "platform/db/DbError.h"

#include <QString>
#include <functional>

namespace db {

// The database file under the open connection, as the file system sees it.
//
// Every write is checked as it commits against the file at the database's path: when the path no
// longer names the open file (same device and inode), because its folder was deleted, renamed or
// unmounted while the program ran, the write is undone and refused with DatabaseFileGoneError.
// Before that error the handler is told once per database, with a way to save a copy of everything
// written so far to another place (the open connection still reads the vanished file).

class DatabaseFileGoneError : public DbError {
public:
    using DbError::DbError;
};

using SaveDatabaseCopy = std::function<void(const QString& target)>;   // throws DbError on failure
using DatabaseFileGoneHandler = std::function<void(const QString& path, const SaveDatabaseCopy& saveCopy)>;
void setDatabaseFileGoneHandler(DatabaseFileGoneHandler handler);

// Removes the database file at `path` with its journal, log and shared-memory files, unless a
// connection (of this program or another running one) has the file open. False when something stays.
bool removeUnusedDatabaseFile(const QString& path);

}  // namespace db

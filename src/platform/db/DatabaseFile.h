#pragma once
#include "platform/db/DbError.h"

#include <QString>
#include <QStringList>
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

// What became of the file at `path` the open connection no longer finds there, in words that follow
// "Файл базы данных … больше не находится на своём месте: ": its folder gone, the file removed, or
// another file under its name.
QString whereDatabaseFileWent(const QString& path);

using SaveDatabaseCopy = std::function<void(const QString& target)>;   // throws DbError on failure
using DatabaseFileGoneHandler = std::function<void(const QString& path, const SaveDatabaseCopy& saveCopy)>;
void setDatabaseFileGoneHandler(DatabaseFileGoneHandler handler);

// A read the file itself refused (a file shortened or overwritten by another program, a page that can no
// longer be read): the handler is told with the file's path, once per opened database, whatever the
// caller does with the failure after (a list that shows nothing, a look-up that gives its default). It
// may be called on any thread.
using UnreadFileHandler = std::function<void(const QString& path)>;
void setUnreadFileHandler(UnreadFileHandler handler);

// While one lives (the opening of a database file to check it), an existing file opened exclusively on
// this thread keeps its journal mode: one that is then refused (another program's database) is not
// switched to the write-ahead log. Its triggers and views, which the program never makes and which would
// run or answer in place of its tables during ordinary work, are given to `decide` with the file's path:
// true removes them (in one transaction) before the open returns, false refuses the file with
// ForeignSchemaError and leaves it as it was.
class CheckedOpening {
public:
    using Decide = std::function<bool(const QString& path, const QStringList& objects)>;
    explicit CheckedOpening(Decide decide);
    ~CheckedOpening();
    CheckedOpening(const CheckedOpening&) = delete;
    CheckedOpening& operator=(const CheckedOpening&) = delete;

private:
    Decide m_decide;
    const Decide* m_outer;
};

class ForeignSchemaError : public DbError {
public:
    using DbError::DbError;
};

// Removes the database file at `path` with its journal, log and shared-memory files, unless a
// connection (of this program or another running one) has the file open. False when something stays.
bool removeUnusedDatabaseFile(const QString& path);

// True when `error` is a failure of the file rather than of the data: a full disk, a file that may not
// be written, a failed read or write, a damaged or vanished file. Its message says the cause.
bool isFileFailure(const std::exception& error);

}  // namespace db

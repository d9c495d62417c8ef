#pragma once
#include <QString>
#include <memory>
#include <optional>

namespace db {
class Database;
}

// The one entry through which a database file is created or brought up to the built-in schema. It
// works through a connection of its own, which is closed when it returns; the caller opens the working
// database afterwards.
//
// The create call (createNew true) makes a new file at `path` with the 35 base tables and one empty
// INF row. The open call (createNew false) opens an existing file exclusively, compares its version
// with the program's, verifies the base tables strictly, creates the missing later tables with their
// seed rows, adds the missing columns with their data fix-ups, converts old column types, adds the key
// indexes and stamps the program's version (not into a file newer than the program). An open call on
// an up-to-date file changes nothing and shows nothing.
//
// Every failure shows its message (with the application title) before the call returns false; nothing
// already changed in the file is undone.
bool OpenAndVerifyDatabase(const QString& path, bool createNew);

// While one lives, the open call works on a copy being restored, written to a staging file: its
// messages name the copy the user chose (`shownAs`) instead of the staging file, and speak of the copy;
// with `laterVersionAccepted` a copy of a later version is not announced again (the user has agreed).
struct RestoredCopyScope {
    RestoredCopyScope(const QString& shownAs, bool laterVersionAccepted);
    ~RestoredCopyScope();
    RestoredCopyScope(const RestoredCopyScope&) = delete;
    RestoredCopyScope& operator=(const RestoredCopyScope&) = delete;
};

// The program version a database file was stamped with ("2.4.17"), when it is later than the program;
// nullopt for a file of this or an earlier version, a file without the stamp, and one that does not open.
std::optional<QString> LaterVersionOf(const QString& path);

// The create call at the current schema, for a file that is to be used at once: makes a new file at
// `path` with every table in its current shape, the one INF row and the rows the open call writes into
// a new file (the first store, the search fields, the currency, the collection, initial values, the
// program's version), in one transaction, and gives it open exclusively. The file is the one the create
// call followed by the open call makes. A failure shows its message and gives nullptr; the file may be
// left behind.
std::unique_ptr<db::Database> CreateDatabaseAtCurrentSchema(const QString& path);

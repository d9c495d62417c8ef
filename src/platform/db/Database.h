#pragma once
#include "platform/db/DaoType.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/Recordset.h"
#include "platform/db/TableDef.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {

class DatabaseCore;

// Told of every row that a statement inserts, changes or deletes in the tables it watches, whoever
// writes it, and of what may have made that account incomplete. The watch is the connection's, kept in
// memory; it must run no statement while it is told of a row.
class RowWatch {
public:
    virtual ~RowWatch() = default;
    // The watched tables (letter case ignored), each with the whole-number column whose values are
    // reported.
    virtual std::vector<std::pair<QString, QString>> watchedColumns() const = 0;
    // A row of the watched table `table` (its index in watchedColumns) changed: the column's value
    // before (0 for an inserted row or Null) and after (0 for a deleted row or Null).
    virtual void rowChanged(int table, long long before, long long after) = 0;
    // A watched table was made anew, or the tables moved: what the watch learnt may no longer hold.
    virtual void lost() = 0;
    // Changes were undone (a rollback, at any level): the rows the watch was told of since then are
    // back as they were. A watch that keeps no account of them loses what it learnt.
    virtual void undone() { lost(); }
};

// What the engine's quick check of a file's pages found: its findings in its words, the tables and
// indexes they name in the user's words, and whether it ran to the end in the time it was given.
struct QuickCheckResult {
    QStringList problems;
    QStringList damaged;
    bool finished = true;
    bool sound() const { return problems.isEmpty(); }
};

// A database file, as DAO's Database: Jet SQL statements (translated to SQLite), recordsets,
// transactions, table definitions and stored queries. Opened exclusively by default: while it is open
// no other opener, in this process or another, gets the file (DatabaseLockedError).
//
// Values are QVariant: Null is an invalid QVariant (kept apart from ""), text QString, whole numbers
// int (qint64 when larger), Single/Double/Currency double, Booleans -1/0 as int, and Date/Time fields
// QDateTime holding the wall-clock date and time (labelled UTC; Jet dates have no zone, so compare
// through date()/time()). In the file, dates are Jet date numbers (days since 1899-12-30 with the
// time as the fraction), so `ddate + 1` is the next day in SQL.
// A consistent copy of an open database taken on another thread while the connection goes on being
// used on its own (see Database::copyAlongside).
class CopyAlongside {
public:
    ~CopyAlongside();
    CopyAlongside(const CopyAlongside&) = delete;
    CopyAlongside& operator=(const CopyAlongside&) = delete;
    // Writes the copy; called once, on the thread that is to do the work. Throws DbError on failure, or
    // when the database was closed before the copy was whole (then cutByClosing holds of the error).
    void run();
    static bool cutByClosing(const DbError& error);
    // The share of the pages copied so far, in thousandths (from any thread).
    int permille() const { return m_permille.load(std::memory_order_relaxed); }
    // The work is over (the program is ending): the copy no longer gives way to it (from any thread).
    void hurry() { m_hurry.store(true, std::memory_order_relaxed); }

private:
    friend class Database;
    friend class DatabaseCore;
    CopyAlongside(std::shared_ptr<DatabaseCore> core, QString file);
    std::shared_ptr<DatabaseCore> m_core;
    QString m_file;
    bool m_done = false;
    std::atomic<int> m_permille{0};
    std::atomic<bool> m_hurry{false};
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new empty database file (fails when the file exists) and opens it exclusively.
    static std::unique_ptr<Database> create(const QString& path);
    static std::unique_ptr<Database> open(const QString& path, bool exclusive = true);
    // A connection that only reads the file at `path` while this program has it open for work, for a
    // count made on another thread beside the work: it takes no lock and reads the file as it lies
    // (the log, folded into the file after every user action, is not read). What it reads is of one
    // state of the file only while the program writes nothing meanwhile: the caller compares
    // fileWritesSoFar() before and after. Throws DbError when the file cannot be read.
    static std::unique_ptr<Database> openBeside(const QString& path);
    // A number that changes at every commit and every fold of the log into the file, by any connection
    // of this program.
    static unsigned fileWritesSoFar();
    // Stops the statement under way on this connection, from any thread (it fails as interrupted).
    void interrupt();
    void close();
    bool isOpen() const;
    QString path() const;
    // Writes a consistent copy of the open database to `target` (replaced when it exists), as a single
    // file that any reader opens; anything that copies the working database (archive, backup, removable
    // media) goes through this, never through a copy of the file in use. The copy is written under the
    // partial files' rule (platform/core/PartialFile.h) and takes its name when whole. Refused while a
    // transaction is open. Throws DbError on failure; `target` is then left as it was.
    void backupTo(const QString& target);
    // The same copy written into `file`, an empty file that the caller holds under its partial name and
    // then commits or discards. With `check` the copy is given the engine's quick check, and its
    // findings are returned. A failure names `shownAs`, the file the user knows (the real name the
    // partial file is to take), never the partial name; "" names `file`.
    QuickCheckResult backupInto(const QString& file, bool check, const QString& shownAs = QString());
    // The copy of backupInto (into `file`, no check), made ready here to be taken on another thread
    // while this connection goes on being used: the engine copies a few pages at a time under the
    // connection's own lock, waits while a transaction of the connection is writing, and writes into
    // the copy again every page the connection changes after it was copied, so the copy is the database
    // as it stands when the copy is whole (a rollback of the connection starts the copy anew). Closing
    // the database stops a copy under way (it then fails) and waits for it to let go of the connection.
    std::shared_ptr<CopyAlongside> copyAlongside(const QString& file);
    // The engine's quick check of the file's pages, stopped when `milliseconds` have passed (0: none).
    QuickCheckResult quickCheck(int milliseconds);
    // The same for a file that is not open, read only: nothing of the file or beside it changes. Throws
    // DatabaseDamagedError when the file is not a database, DatabaseLockedError when a connection
    // (of this program or another) holds it, DbError when it cannot be read.
    static QuickCheckResult quickCheckFile(const QString& path, int milliseconds);
    // The same for the file at `path` while this program has it open for work, on the calling thread
    // (one of its own: the check of a large file reads it whole): read through a connection of its own
    // that takes no lock and never writes, as the file lies between the program's writes (each user
    // action folds its log into the file). A finding is told only when no write of the program ran
    // meanwhile (the check is repeated after one); `finished` is false when the check was stopped by
    // `stop` or the program's writes never left it a quiet run. Throws as quickCheckFile, never
    // DatabaseLockedError.
    static QuickCheckResult quickCheckFileInUse(const QString& path, const std::atomic<bool>& stop);
    // Rebuilds the file without its free pages (VACUUM) under the connection's lock and folds the
    // write-ahead log back into it. Refused while a transaction is open. Gives the size of the file and
    // its log before and after, in bytes. Throws DbError on failure; the data are then as they were.
    struct CompactSizes {
        qint64 before = 0;
        qint64 after = 0;
    };
    CompactSizes compact();
    // Folds what the write-ahead log holds into the file itself, so that the file alone, copied by any
    // means, is the whole database. Not while a transaction is open or a statement still reads: false
    // then (and when the engine cannot fold it all now), so that the caller tries again later; true when
    // the file holds every commit.
    bool foldLogIntoFile();
    // Called after each commit of this connection (replacing any; an empty one removes it). It is told
    // during the commit, so it must not use the connection: it only notes that there is work to fold.
    void setCommitNotice(std::function<void()> notice);
    // The engine's own check of the file's pages and indexes: the problems it found in its words,
    // nothing when the file is sound. Throws DbError when the check itself cannot run.
    QStringList integrityProblems();

    // Runs a Jet statement (DDL or DML); returns the number of rows affected (0 for DDL).
    long long execute(const QString& jetSql);
    // A table name (the whole table), a stored query name or a SELECT text.
    std::unique_ptr<Recordset> openRecordset(const QString& tableOrSql, RecordsetType type = RecordsetType::Dynaset);
    // The value of `field` in the first row of a table, stored query or SELECT text, as a snapshot
    // recordset gives it, read through the kept prepared statement without making a recordset; nothing
    // when there is no row. Throws DbError as openRecordset does, and when the field is not there.
    std::optional<QVariant> lookupValue(const QString& tableOrSql, const QString& field);
    // The same for every field of the first row, in their order: several figures asked by one statement.
    std::optional<std::vector<QVariant>> lookupRow(const QString& tableOrSql);
    // The number of rows of a table, stored query or SELECT text, counted without reading them.
    long long countRows(const QString& tableOrSql);

    // The same calls for a statement whose values stand as `?` marks, given in `params` in their order
    // (platform/db/JetParameters.h): ids, numbers, dates and texts reach SQL this way, never pasted.
    long long execute(const QString& jetSql, const SqlParams& params);
    std::unique_ptr<Recordset> openRecordset(const QString& sql, RecordsetType type, const SqlParams& params);
    std::optional<QVariant> lookupValue(const QString& sql, const QString& field, const SqlParams& params);
    std::optional<std::vector<QVariant>> lookupRow(const QString& sql, const SqlParams& params);
    long long countRows(const QString& sql, const SqlParams& params);
    // Hands every row of a SELECT to `each` as it comes, read as plain values (RowValues) and never
    // kept: a count over a whole history read straight into the caller's figures.
    void eachRow(const QString& sql, const SqlParams& params, const std::function<void(const RowValues&)>& each);
    // True when the text yields rows (a SELECT, a table or a stored SELECT query), false for statements
    // that change data or definitions. Throws DbError when the text is not Jet SQL.
    bool returnsRows(const QString& tableOrSql);

    // Transactions nest, as in DAO: an inner commit takes effect with the outer one.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const;

    // Sets the connection's row watch (replacing any), or removes it with nullptr.
    void setRowWatch(std::shared_ptr<RowWatch> watch);
    std::shared_ptr<RowWatch> rowWatch() const;
    // A number that changes whenever another connection commits a change to the file.
    long long dataVersion();
    // Figures the program keeps inside the file for its next start, in place of a count of the tables
    // `countedFrom` (the batches' remainders), under `name`. Kept with a guard in the file: a stamp that
    // any write to those tables raises, so that figures counted before the write are stale — another
    // program's write by a trigger on every one of the tables, this program's own (whose connections run
    // no triggers) once in the transaction that writes them. A copy of the file carries its own
    // figures. Tables that do not number their rows by the engine's counter are not guarded (the
    // figures are then not kept). Made in one step of its own (a savepoint inside an open transaction);
    // throws DbError on failure, the file then as it was.
    void keepFigures(const QString& name, const QStringList& countedFrom, const QByteArray& figures);
    // Puts right what the program keeps in the file for its figures where it would stand in another
    // program's way: the triggers of an earlier version of the program, which failed every write to
    // their tables once another program had dropped the table of the figures, are removed (the next
    // figures kept put the guard back). Writes nothing when there is nothing to mend; throws DbError.
    void mendKeptGuard();
    // The figures kept under `name` when they are those of the file as it stands: nothing has written
    // the tables `countedFrom` since they were kept, and the guard, the tables' layout and the record
    // are whole and as the program makes them; std::nullopt otherwise, and for figures of more than
    // `atMostBytes` (-1: any size), which are not read. Only reads.
    std::optional<QByteArray> keptFigures(const QString& name, const QStringList& countedFrom, qint64 atMostBytes = -1);
    // The stamp of the tables `countedFrom` (it changes at any write to them) while the file holds the
    // guard of them; std::nullopt when it does not. A count made while the stamp read S is of the file
    // as it stands as long as the stamp still reads S. Only reads.
    std::optional<long long> countedStamp(const QStringList& countedFrom);
    // The rows this connection has inserted, changed or deleted since it was opened, triggers' included.
    long long rowsChangedSinceOpen() const;
    // The page cache (in KiB) and the memory map (in bytes; 0 none) the connection was given for its file.
    std::pair<long long, long long> cacheSizing();

    // Table definitions.
    QStringList tableNames() const;                 // user tables only, names as stored
    bool hasTable(const QString& name) const;       // letter case ignored
    TableDef tableDef(const QString& name) const;   // throws DbError when there is no such table
    void createTable(const TableDef& def);
    void dropTable(const QString& name);
    void renameField(const QString& table, const QString& from, const QString& to);
    void addField(const QString& table, const FieldDef& field);
    void dropField(const QString& table, const QString& field);
    // Changes a column's type (and Text size); all or nothing: on any failure the table is unchanged.
    void changeFieldType(const QString& table, const QString& field, DaoType type, int size = 0);
    void createIndex(const QString& table, const IndexDef& index);
    void dropIndex(const QString& table, const QString& index);

    // Stored queries (the program's own), kept in the file.
    void createQueryDef(const QString& name, const QString& jetSql);   // replaces an existing one
    void deleteQueryDef(const QString& name);                         // no error when absent
    bool hasQueryDef(const QString& name) const;
    QString queryDefSql(const QString& name) const;                    // empty when absent
    QStringList queryDefNames() const;

private:
    explicit Database(std::shared_ptr<DatabaseCore> core);
    std::shared_ptr<DatabaseCore> d;
};

}  // namespace db

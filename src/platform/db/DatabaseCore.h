#pragma once
#include "platform/db/DatabaseFile.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetSql.h"
#include "platform/db/JetSqlCache.h"
#include "platform/db/TableDef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace db {
class RowWatch;
class CopyAlongside;
struct QuickCheckResult;
QuickCheckResult quickCheckFile(const QString& path, int milliseconds);
QuickCheckResult quickCheckFileInUse(const QString& path, const std::atomic<bool>& stop);
// The step of the user action `token` the file at `path` says its last marked commit stored (see
// UnfinishedAction), read without changing the file; 0 when it holds none, or cannot be read or is in
// use by a connection.
int storedActionStep(const QString& path, const QString& token);

class DdlStatement;
class DbError;

// A failure the engine reported on the connection `db`, thrown as the layer's error.
[[noreturn]] void throwFailure(sqlite3* db, const QString& message, const QString& statement, int code);

// The open connection behind a Database and its recordsets: the SQLite handle and the lock on the
// file, prepared statements and translations kept for reuse, table definitions read from the schema,
// stored queries, transactions, and the auto-increment numbers handed out to pending new rows.
class DatabaseCore : public SqlCatalog {
public:
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    // A prepared statement on loan from the cache; reset and given back when the loan ends.
    class Statement {
    public:
        Statement() = default;
        Statement(DatabaseCore* core, sqlite3_stmt* stmt, std::shared_ptr<CachedStatement> cached,
                  QString statementText);
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&& other) noexcept;
        ~Statement();
        sqlite3_stmt* get() const { return m_stmt; }
        const QString& text() const { return m_text; }
        const std::shared_ptr<CachedStatement>& cached() const { return m_cached; }
        // Steps once; true when a row is ready, false when done; throws DbError on failure.
        bool step();
        void bind(int index, const QVariant& value);   // 1-based
        void release();

    private:
        DatabaseCore* m_core = nullptr;
        sqlite3_stmt* m_stmt = nullptr;
        std::shared_ptr<CachedStatement> m_cached;
        QString m_text;
    };

    // The same without a Statement, for the hottest paths that hold a cached statement themselves.
    static bool stepStatement(sqlite3_stmt* stmt, const QString& shown);
    // Counts the statements' steps of every connection of the program (it only ever grows, and wraps):
    // a copy taken alongside the work (backupAlongside) waits for a pause in it.
    static inline std::atomic<unsigned> stepsTaken{0};
    // Counts the commits and the folds of the log into the file of every connection of the program: a
    // check that reads the file beside the work tells a finding only when none ran meanwhile.
    static inline std::atomic<unsigned> fileWrites{0};
    static void noteStep() { stepsTaken.store(stepsTaken.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    static void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

    static std::shared_ptr<DatabaseCore> open(const QString& path, bool exclusive, bool create);
    // See Database::openBeside.
    static std::shared_ptr<DatabaseCore> openBeside(const QString& path);
    // Stops the statement under way on the connection (from any thread): it fails as interrupted.
    void interrupt();
    // Whether the path still names the file that is open (same device and inode).
    bool fileStillThere() const;
    ~DatabaseCore() override;
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const;
    QString path() const { return m_path; }
    // True the first time only: whether a failed read of the file is still to be told.
    bool firstUnreadRead() { return !m_unreadTold.exchange(true); }
    // Writes a consistent copy of the open database to `target` (replaced when it exists) through the
    // engine's backup, never by copying the bytes of the file in use. Throws DbError on failure, or
    // while a transaction is open; `target` is then left as it was.
    void backupTo(const QString& target);
    QuickCheckResult backupInto(const QString& file, bool check, const QString& shownAs = QString());
    // The copy of Database::copyAlongside, on the calling thread. Refused once the connection closes.
    void backupAlongside(const QString& file, CopyAlongside* told = nullptr);
    QuickCheckResult quickCheck(int milliseconds);
    qint64 compact(qint64* sizeBefore);
    QStringList integrityProblems();
    // The opening's check of a file's triggers and views (see CheckedOpening).
    void settleForeignSchemaObjects(const CheckedOpening::Decide& decide);
    static const CheckedOpening::Decide* currentCheck();
    // The bytes of the file and of its write-ahead log.
    qint64 storedSize() const;
    // Folds the write-ahead log into the file (see Database::foldLogIntoFile).
    bool foldLog();
    void setCommitNotice(std::function<void()> notice) { m_commitNotice = std::move(notice); }

    // Prepares SQLite SQL (one statement), from the cache when it was prepared before. `shown` is the
    // statement named in errors (the Jet text the caller wrote).
    Statement prepare(const QString& sql, const QString& shown = {});
    // The same for a caller that keeps the cached statement of `sql` in `slot`: taken from there without
    // looking the text up, and put there when it was prepared or looked up.
    Statement prepare(std::shared_ptr<CachedStatement>& slot, const QString& sql, const QString& shown);
    // Runs SQLite SQL of one or more statements; returns the rows changed by the last one.
    long long exec(const QString& sql, const QString& shown = {});
    [[noreturn]] void fail(const QString& statement) const;
    void check(int rc, const QString& statement) const;

    // Jet SQL translated for SQLite, kept until tables or stored queries change. Statements that differ
    // only in their literals (a lookup by key) share one translation and one prepared statement: the
    // literals are then `params`, bound to ?1, ?2, ... of the SQLite text.
    struct Translation {
        std::shared_ptr<const TranslatedSql> sql;
        std::vector<QVariant> params;
        const TranslatedSql* operator->() const { return sql.get(); }
    };
    Translation translate(const QString& jetSql, bool addRowids);
    // The same for a statement with `?` marks and their values: the values bound in place of the
    // literals they would be written as, the text translated once for every statement of the same text
    // and forms of values. `shown` is the statement errors name: the text itself, or the text with the
    // values written in where that was made (see named()).
    Translation translate(const QString& jetSql, const SqlParams& values, bool addRowids, QString& shown);
    // An error that names `jetSql` (with its marks) made to name it with its values written in; where
    // the values do not fit the marks, to name the statement as the caller gave it (`given`).
    static void nameWithValues(DbError& error, const QString& jetSql, const SqlParams& values, const QString& given = {});
    static void bindParams(Statement& st, const std::vector<QVariant>& params);

    long long execute(const QString& jetSql);
    long long execute(const QString& jetSql, const SqlParams& values);
    bool returnsRows(const QString& tableOrSql);
    void executeDdl(const QString& jetSql);

    // Schema.
    QStringList tableNames();
    QString storedTableName(const QString& name);          // empty when no such table
    const TableDef& tableDef(const QString& name);          // throws DbError when no such table
    void schemaChanged();
    void createTable(const TableDef& def);
    void dropTable(const QString& name);
    void renameField(const QString& table, const QString& from, const QString& to);
    void addField(const QString& table, const FieldDef& field);
    void dropField(const QString& table, const QString& field);
    void changeFieldType(const QString& table, const QString& field, DaoType type, int size);
    void createIndex(const QString& table, const IndexDef& index);
    void dropIndex(const QString& table, const QString& index);

    // Stored queries.
    void createQueryDef(const QString& name, const QString& jetSql);
    void deleteQueryDef(const QString& name);
    QString queryDefSql(const QString& name);
    QStringList queryDefNames();

    // Transactions (nested ones are savepoints).
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const { return m_transLevel; }

    // The row watch (see Database::setRowWatch).
    void setRowWatch(std::shared_ptr<RowWatch> watch);
    std::shared_ptr<RowWatch> rowWatch() const { return m_watch; }
    // A row a recordset inserts into `table` (stored name) whose watched value it knows: the watched
    // column's name and its index in the watch, or -1 when the table is not watched by a column other
    // than its row id. `generation` changes whenever the answer may.
    int watchedColumnOf(const QString& table, QString& column) const;
    quint64 watchGeneration() const { return m_watchGeneration; }
    // Around the step of such an insert: the engine's hook leaves the next insert into the watched
    // table `watched` to the caller, who tells the watch of the row itself (with `value`) when the
    // engine inserted it; the engine then need not take the new row apart to find the value.
    void beginOwnInsert(int watched) { m_ownInsert = watched; m_ownInsertPending = true; }
    void endOwnInsert(long long value);
    void abandonOwnInsert() { m_ownInsert = -1; m_ownInsertPending = false; }
    long long dataVersion();
    // Figures kept in the file for the next start (see Database::keepFigures).
    void keepFigures(const QString& name, const QStringList& countedFrom, const QByteArray& figures);
    std::optional<QByteArray> keptFigures(const QString& name, const QStringList& countedFrom, qint64 atMostBytes);
    std::optional<long long> countedStamp(const QStringList& countedFrom);
    // Whether the trigger `name` on `table` (stored name), made by `sql`, is one the kept figures' guard
    // makes, word for word (or one an earlier version of the program made).
    static bool isKeptFiguresTrigger(const QString& name, const QString& table, const QString& sql);
    // Replaces what an earlier version of the program kept in the file to guard its figures and what
    // another program left of it so that it stands in the way of that program's writes (see
    // Database::mendKeptGuard). Writes nothing when there is nothing to mend.
    void mendKeptGuard();
    // A savepoint of this connection was rolled back to: what it undid may have held the kept figures'
    // stamp raised for the transaction.
    void savepointUndone() { m_stampCurrent = false; }
    // Raises the kept figures' stamp in the transaction open when it has written a guarded table since
    // it was last raised; to be called before the statement that commits it.
    void raiseStampIfDue();
    std::pair<long long, long long> cacheSizing();

    // The next auto-increment number of a table, reserved for a pending new row.
    // The auto-increment numbers handed out for one table. A recordset keeps the pointer for quick use.
    struct Reservation {
        qint64 last = 0;
        qint64 totalChanges = -1;   // the connection's change count when `last` was known to be valid
        // The number the engine itself would give the next row, valid with `last`; 0 when not known.
        qint64 engineNext = 0;
    };
    std::shared_ptr<Reservation> reservation(const QString& key);
    // `table` is the stored name.
    qint64 reserveAutoNumber(const QString& table, Reservation& r);
    // Called after a row went in through a recordset, so the reservation stays valid when nothing else
    // changed the file since it was made; `changesBefore` is the change count before that insert.
    void noteInsert(Reservation& r, qint64 rowid, qint64 changesBefore);
    qint64 totalChanges() const;
    void forgetReservations();
    void keepReservedNumbers(const QString& table);

    // The recordset layouts of whole tables, by a key the recordset code makes; dropped whenever the
    // schema changes.
    std::shared_ptr<const void>& tableLayout(const QString& key) { return m_tableLayouts[key]; }

    // SqlCatalog.
    bool isTable(const QString& name) const override;
    bool isQuery(const QString& name) const override;
    QString tableName(const QString& name) const override;
    std::vector<CatalogColumn> tableColumns(const QString& table) const override;
    QString querySql(const QString& name) const override;
    QByteArray signature() const override;

    static const char* const kQueryTable;
    // The mark of the last user action a commit stored (see UnfinishedAction): its token and step.
    static const char* const kActionTable;
    // The figures kept for the next start and the stamp of the tables they are counted from.
    static const char* const kKeptTable;
    // The name of the stamp's row in the engine's table of counters (sqlite_sequence).
    static const char* const kStampRow;
    // The statement that raises the stamp.
    static QString stampRaiseSql();

private:
    DatabaseCore() = default;
    void loadQueries();
    void loadTableNames();
    TableDef readTableDef(const QString& stored);
    // Rebuilds `table` as `def` (same name): new table, copied rows, old one dropped, indexes made.
    // `sourceOf` gives, per new field, the old column it is copied from (empty: Null).
    void rebuildTable(const QString& table, const TableDef& def, const QStringList& sourceOf,
                      int convertField = -1);
    template <typename F> void atomically(F&& work);
    // The layout the kept figures hold for: the table that keeps them, the tables `countedFrom` and the
    // guard's triggers on them, as the file has them; std::nullopt when a table or a trigger of the
    // guard is missing or not as the program makes it.
    std::optional<QByteArray> keptLayout(const QStringList& countedFrom);
    void releaseStatement(sqlite3_stmt* stmt, CachedStatement* cached);
    static int commitHook(void* core);
    static void rollbackHook(void* core);
    // The kept figures' guard (see KeptFigures.cpp): the tables it guards, read from the file's triggers
    // at the opening and at every change of the schema, and the hook that sees this connection's writes
    // to them.
    bool hasStampTable();
    bool numbersRowsByCounter(const QString& table);
    void loadGuarded();
    void placePreUpdateHook();
    bool isGuarded(const char* table) const;
    // Whether `stmt`, about to run outside any transaction, may write a guarded table: it is then run in a
    // transaction of its own that raises the stamp first.
    bool writesGuardedOnItsOwn(sqlite3_stmt* stmt) const;
    bool stepWithStamp(sqlite3_stmt* stmt, const QString& shown);
    // Writes the mark of the action a commit stores into the transaction that commits.
    void writeActionMark(const QString& token, int step);
    static void preUpdateHook(void* core, sqlite3* db, int op, const char* database, const char* table, long long key1,
                              long long key2);
    // Finds the watched columns in the tables as they now are; tells the watch it lost track when they
    // moved.
    void placeWatchedColumns();
    // A write was refused because the file is gone: the handler is told (once), then the error thrown.
    [[noreturn]] void fileGone(const QString& statement);
    // The folder an open connection's file `path` was opened in; {0, 0} when no connection has it open.
    static std::pair<unsigned long, unsigned long> folderAtOpening(const QString& path);
    friend QString whereDatabaseFileWent(const QString& path);
    friend void throwFailure(sqlite3* db, const QString& message, const QString& statement, int code);

    sqlite3* m_db = nullptr;
    // Copies taken alongside on other threads: how many are under way, and whether the connection is
    // closing (they then stop, and close() waits for them to let go of it).
    std::mutex m_copiesMutex;
    std::atomic<bool> m_stopCopies{false};
    std::atomic<int> m_copiesUnderWay{0};
    int m_lockFd = -1;
    bool m_exclusive = true;
    std::pair<unsigned long, unsigned long> m_fileKey;
    // The folder the file was opened in (device and inode): a folder made again under its name after it
    // went (the program writes its log there) is not the file's folder.
    std::pair<unsigned long, unsigned long> m_folderKey{0, 0};
    QString m_path;
    bool m_fileGoneTold = false;
    std::atomic<bool> m_unreadTold{false};
    int m_transLevel = 0;
    int m_savepointSeq = 0;
    // Counts the changes of tables and stored queries; each open transaction level keeps the count it
    // began with, so that its rollback drops what is known of the schema only when the schema changed.
    quint64 m_catalogChanges = 0;
    std::vector<quint64> m_catalogAtLevel;
    bool m_logPending = false;               // commits the log holds that are not yet in the file
    std::function<void()> m_commitNotice;

    QHash<QString, std::shared_ptr<CachedStatement>> m_statements;
    JetSqlCache m_translations;

    bool m_tablesLoaded = false;
    QHash<QString, QString> m_tableNames;                 // folded name -> stored name
    QHash<QString, QString> m_tableSql;                   // folded name -> its CREATE TABLE text
    QStringList m_tableOrder;
    QHash<QString, std::shared_ptr<TableDef>> m_tableDefs;   // folded name -> definition

    struct Query {
        QString name;
        QString sql;
    };
    QHash<QString, Query> m_queries;                       // folded name -> query

    std::shared_ptr<RowWatch> m_watch;
    struct WatchedColumn {
        QByteArray table;   // as stored
        int column = -1;    // its place in the table; -1 when the table or column is not there
        bool rowid = false; // the column is the table's INTEGER PRIMARY KEY: its value is the row's id
        QString name;       // the column's name as stored
    };
    std::vector<WatchedColumn> m_watched;
    // The tables the file's triggers of the kept figures guard (stored names); m_guardAll: every table,
    // where the schema could not be read.
    std::vector<QByteArray> m_guarded;
    bool m_guardAll = false;
    bool m_triggersRun = false;   // the file holds another program's triggers, which the connection runs
    // In the transaction open: a guarded table was written; the stamp was raised since the last figures
    // were kept in it. A commit with the first and without the second is refused (the program's
    // connections run no triggers: nothing else raises the stamp for them).
    bool m_guardedWritten = false;
    bool m_stampCurrent = false;
    bool m_unstampedRefused = false;
    quint64 m_watchGeneration = 0;
    int m_ownInsert = -1;
    bool m_ownInsertPending = false;

    QHash<QString, std::shared_ptr<Reservation>> m_reservations;
    // The same in a list, walked after every row a recordset adds (never shortened, as the map).
    std::vector<Reservation*> m_reservationList;
    QHash<QString, std::shared_ptr<const void>> m_tableLayouts;
};

// Names compared as Jet does: letter case ignored (Cyrillic too).
QString foldName(const QString& name);

}  // namespace db

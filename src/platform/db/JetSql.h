#pragma once

#include "platform/db/JetSqlError.h"
#include "platform/db/SqlCatalog.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

namespace db {

// Kind of a translated statement.
enum class SqlKind { Select, Insert, Update, Delete, SelectInto, Other };

// One column of a SELECT result.
struct ResultColumn {
    QString name;              // as Jet names it ("alias.field" where several sources share the field)
    ColumnHint hint = ColumnHint::None;
    QString sourceAlias;       // alias (or table name) of the source the column comes from; empty for expressions
    QString sourceTable;       // stored table name behind sourceAlias; empty when not a plain table column
    QString sourceColumn;      // column name in sourceTable; empty for expressions
};

// A source table of a SELECT (a plain table; derived tables and stored queries have an empty table).
struct SourceTable {
    QString alias;             // alias as written, else the table name
    QString table;             // stored table name; empty when the source is not a plain table
    int rowidColumn = -1;      // index of the hidden rowid column in the result (when asked for), else -1
};

struct TranslateOptions {
    // Append one hidden column "rowid" per plain source table (after the visible columns), so that a
    // recordset over a join can write each column back to its own table. See SourceTable::rowidColumn.
    bool addRowids = false;
};

struct TranslatedSql {
    QString sql;                          // SQLite SQL text of one statement
    SqlKind kind = SqlKind::Other;
    std::vector<ResultColumn> columns;    // for Select / SelectInto: visible result columns, in order
    std::vector<SourceTable> sources;     // for Select: the FROM sources of the outermost SELECT
    int visibleColumnCount = 0;           // columns before the hidden rowid ones
    QString targetTable;                  // INSERT/UPDATE/DELETE/SELECT INTO target table (stored name if known)
    QString selectSql;                    // for SelectInto: the SELECT alone (sql is "CREATE TABLE t AS <select>")
    // What the connection worked out once for a kept translation (the columns of the recordsets opened
    // on it and their prepared statement), so that opening the next one starts from it; owned by the
    // connection's recordset code, dropped with the translation.
    mutable std::shared_ptr<const void> recordsetLayout;
};

// Translates Jet SQL (SELECT, SELECT INTO, INSERT, UPDATE, DELETE) into SQLite SQL that gives Jet's
// results on a connection where registerJetFunctions() has been called: "..." and '...' texts, [names],
// [t.f] and [T]![F], #m/d/yyyy# dates (day first when the month cannot be), & with Null as empty text and
// numbers/dates as Russian text, True = -1, Mod, \ and real /, Like with Jet wildcards, text compared and
// ordered ignoring letter case in Russian order (COLLATE JETTEXT in the query, never in the schema), the
// Jet functions (IIf becomes CASE, IsNull IS NULL, Nz COALESCE), TOP, DELETE t.* / DELETE * / delete with
// a join, UPDATE with a join, inner ";" and per-branch ORDER BY of unions, stored queries inlined by name,
// and Jet's result column names ("alias.field" for a field several sources share). Values that INSERT
// (VALUES or SELECT) and UPDATE store are converted as Jet stores them: text read as numbers and dates,
// whole numbers rounded half to even, Single kept at single precision, Currency at four decimals, Yes/No
// as -1/0, numbers and dates written into Text as Jet writes them, and a text too long for its Text(n)
// column refused with an error naming the field (the statement then changes nothing). DDL is not
// translated (kind Other, text unchanged). Raises JetSqlError for text it cannot read.
class JetSql {
public:
    static TranslatedSql translate(const QString& jetSql, const SqlCatalog& catalog,
                                   const TranslateOptions& options = {});
};

// Name of the collation the translator applies to text comparisons (case-insensitive, Russian order).
inline constexpr const char* kJetCollation = "JETTEXT";

// Registers the Jet functions and the collation on a connection. Call once per opened connection.
void registerJetFunctions(sqlite3* connection);

} // namespace db

#pragma once

#include "platform/db/DbError.h"

#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace db {

// What the program should expect of a result column.
enum class ColumnHint { None, Date, Boolean, Text, Integer, Real };

// A column of a table as the catalog describes it.
struct CatalogColumn {
    QString name;              // stored name
    ColumnHint hint = ColumnHint::None;   // Text for Text/Memo, Date, Boolean, Integer (Byte/Integer/Long), Real
};

// What the translator needs to know about the names a statement uses. The database implements it.
class SqlCatalog {
public:
    virtual ~SqlCatalog() = default;
    // True when `name` (letter case ignored) is a table of the file.
    virtual bool isTable(const QString& name) const = 0;
    // True when `name` (letter case ignored) is a stored query.
    virtual bool isQuery(const QString& name) const = 0;
    // The table's stored name (letter case as stored), or empty when there is no such table.
    virtual QString tableName(const QString& name) const = 0;
    // Columns of a table, in order, with their stored names and kinds. Empty when unknown.
    virtual std::vector<CatalogColumn> tableColumns(const QString& table) const = 0;
    // Jet SQL text of a stored query, or a null QString when there is none.
    virtual QString querySql(const QString& name) const = 0;
};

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
    QString sql;                          // SQLite SQL text; several statements are separated by ";\n"
    SqlKind kind = SqlKind::Other;
    std::vector<ResultColumn> columns;    // for Select / SelectInto: visible result columns, in order
    std::vector<SourceTable> sources;     // for Select: the FROM sources of the outermost SELECT
    int visibleColumnCount = 0;           // columns before the hidden rowid ones
    QString targetTable;                  // INSERT/UPDATE/DELETE/SELECT INTO target table (stored name if known)
    QString selectSql;                    // for SelectInto: the SELECT alone (sql is "CREATE TABLE t AS <select>")
    bool isSingleTable() const { return sources.size() == 1 && !sources.front().table.isEmpty(); }
};

// Raised when the text is not Jet SQL the translator accepts. Carries a Russian message and the statement.
class JetSqlError : public DbError {
public:
    JetSqlError(const QString& message, const QString& statement) : DbError(message, statement, 0) {}
};

// Translates Jet SQL (SELECT, SELECT INTO, INSERT, UPDATE, DELETE) into SQLite SQL that gives Jet's
// results on a connection where registerJetFunctions() has been called.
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

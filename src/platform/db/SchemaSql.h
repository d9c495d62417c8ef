#pragma once
#include "platform/db/TableDef.h"

#include <QString>
#include <QStringList>

namespace db {

// How table definitions are written into the SQLite schema and read back. Declared types carry the
// DAO type and Text size ("VARCHAR(50)", "LONGTEXT", "DATETIME REAL", ...) and give SQLite the right
// affinity; index names are per table in Jet but global in SQLite, so an index is stored as
// "<table>.<name>" ("<table>!<name>" for a primary key that cannot be the table's own key).
class SchemaSql {
public:
    static QString quote(const QString& identifier);          // "name" with "" doubled
    static QString quoteText(const QString& text);            // 'text' with '' doubled
    static QString declaredType(const FieldDef& field);
    // DAO type and size from a declared type; unknown types by SQLite's affinity rules.
    static void readDeclaredType(const QString& declared, DaoType& type, int& size);

    // CREATE TABLE for the definition (physical name `tableName`), then CREATE INDEX statements for
    // the indexes that are not part of the CREATE TABLE.
    static QStringList createTable(const TableDef& def, const QString& tableName);
    static QString createIndex(const QString& table, const IndexDef& index, const TableDef& def);
    static QString physicalIndexName(const QString& table, const IndexDef& index, const TableDef& def);
    // Jet index name from a physical one; sets `primary` for the "!" form.
    static QString logicalIndexName(const QString& table, const QString& physical, bool& primary);
    // The field that becomes SQLite's INTEGER PRIMARY KEY AUTOINCREMENT, or -1.
    static int counterField(const TableDef& def);
    // True when the primary key index is written into CREATE TABLE (not as a separate index).
    static bool primaryInTable(const TableDef& def, const IndexDef& index);
};

}  // namespace db

#pragma once
#include "platform/xml/XmlDocument.h"

#include <QList>
#include <QString>
#include <memory>
#include <string>
#include <unordered_map>

// Small helpers the package imports share: the element children of a node (comments and text left
// out), a descendant by name and an id by name.

namespace db {
class Database;
class Recordset;
}

QList<XmlNode> elementChildren(const XmlNode& node);
// The first descendant element named `name` below `node` (null when there is none).
XmlNode packageDescendant(const XmlNode& node, const char* name);
// A recordset of `table` that only adds rows: it reads none of the stored ones, so adding a row costs
// the same however large the table has grown.
std::unique_ptr<db::Recordset> packageNewRows(db::Database& database, const QString& table);
// The id of the first row of `table` whose `column` equals `name` (letter case ignored), 0 when none.
long long packageLookupId(db::Database& database, const char* table, const char* column, const QString& name);

// The ids of a table's rows by the text of one column, read once, for an import that looks names up
// row after row. Names compare as the database compares them (letter case ignored); the first stored
// row of a name wins. The import tells it of the rows it adds.
class PackageNameIndex {
public:
    PackageNameIndex(db::Database& database, const QString& table, const QString& column);
    // The id of the row named `name`, 0 when there is none.
    long long id(const QString& name) const;
    void added(const QString& name, long long id);

private:
    static std::u32string key(const QString& name);
    std::unordered_map<std::u32string, long long> m_ids;
};

// Recordsets that add rows to tables, opened once per table for a whole import instead of once per row.
class PackageRowWriters {
public:
    explicit PackageRowWriters(db::Database& database) : m_database(database) {}
    db::Recordset& operator()(const QString& table);

private:
    db::Database& m_database;
    std::unordered_map<QString, std::unique_ptr<db::Recordset>> m_writers;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace db {

// What the program should expect of a result column.
enum class ColumnHint { None, Date, Boolean, Text, Integer, Real };

// A column of a table as the catalog describes it.
struct CatalogColumn {
    QString name;              // stored name
    ColumnHint hint = ColumnHint::None;   // Text for Text/Memo, Date, Boolean, Integer (Byte/Integer/Long), Real
    int daoType = 0;           // DAO type code (6 Single, 5 Currency, 10 Text, ...); 0 when unknown
    int size = 0;              // Text: the most characters the column holds; 0 for no limit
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
    // A digest of all the above: the same for two files whose tables and stored queries are the same,
    // so that a translation made on one serves the other. Empty when there is none to give.
    virtual QByteArray signature() const { return {}; }
};

} // namespace db

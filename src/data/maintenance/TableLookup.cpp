#include "data/maintenance/TableLookup.h"

#include "platform/db/Database.h"

QString FindTableByUpperName(const db::Database& database, const QString& upperName)
{
    try {
        for (const QString& name : database.tableNames()) {
            if (name.toUpper() == upperName)
                return name;
        }
    } catch (...) {
    }
    return QString();
}

QString FindColumn(const db::Database& database, const QString& table, const QString& column)
{
    try {
        const db::TableDef def = database.tableDef(table);
        const QString upper = column.toUpper();
        for (const db::FieldDef& f : def.fields) {
            if (f.name.toUpper() == upper)
                return f.name;
        }
    } catch (...) {
    }
    return QString();
}

QString Bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

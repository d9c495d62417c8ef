#include "data/maintenance/TableLookup.h"

#include "platform/db/Database.h"

QString FindTableByUpperName(const db::Database& database, const QString& upperName)
{
    try {
        // compared without making upper-case copies: the opening looks up every table this way
        for (const QString& name : database.tableNames()) {
            if (name.compare(upperName, Qt::CaseInsensitive) == 0)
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
        if (const db::FieldDef* f = def.field(column))   // letter case ignored
            return f->name;
    } catch (...) {
    }
    return QString();
}

QString Bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

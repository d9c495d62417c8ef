/*
 * Walks the tables of the database and creates single-column indexes on id columns, passing over
 * whatever fails.
 */
#include "data/maintenance/FinalIdIndexStep.h"

#include "platform/db/Database.h"

void FinalIdIndexStep(db::Database& database)
{
    QStringList tables;
    try {
        tables = database.tableNames();
    } catch (...) {
        return;
    }
    for (const QString& table : tables) {
        db::TableDef def;
        try {
            def = database.tableDef(table);
        } catch (...) {
            continue;
        }
        // Counted once per table, before anything is added, so a table starting with one index may
        // end with many.
        if (def.indexes.size() >= 2)
            continue;
        for (const db::FieldDef& f : def.fields) {
            // A plain "ID" is too short to pass; "IDSS" passes, and so does "idate".
            if (f.name.size() <= 2 || !f.name.left(2).toLower().startsWith(QLatin1String("id")))
                continue;
            if (def.index(f.name))
                continue;   // made at an earlier opening
            try {
                database.execute(QStringLiteral("CREATE INDEX ") + f.name + QStringLiteral(" ON ") + table
                                 + QStringLiteral(" (") + f.name + QStringLiteral(");"));
            } catch (...) {
            }
        }
    }
}

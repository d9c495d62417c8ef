#include "data/maintenance/DocumentDateIndexes.h"

#include "platform/db/Database.h"

const std::vector<DocumentDateIndex>& DocumentDateIndexes()
{
    static const std::vector<DocumentDateIndex> indexes = {
        {QStringLiteral("expence_docum"), QStringLiteral("ddate")},
        {QStringLiteral("spisanie"), QStringLiteral("wdate")},
    };
    return indexes;
}

void AddDocumentDateIndexes(db::Database& database)
{
    for (const DocumentDateIndex& wanted : DocumentDateIndexes()) {
        try {
            const db::TableDef def = database.tableDef(wanted.table);
            if (!def.field(wanted.field) || def.index(wanted.field))
                continue;
            database.execute(QStringLiteral("CREATE INDEX ") + wanted.field + QStringLiteral(" ON ") + wanted.table
                             + QStringLiteral(" (") + wanted.field + QStringLiteral(");"));
        } catch (...) {
        }
    }
}

#include "data/maintenance/DocumentDateIndexes.h"

#include "platform/db/Database.h"

const std::vector<DocumentDateIndex>& DocumentDateIndexes()
{
    static const std::vector<DocumentDateIndex> indexes = {
        {QStringLiteral("expence_docum"), QStringLiteral("ddate")},
        {QStringLiteral("spisanie"), QStringLiteral("wdate")},
        {QStringLiteral("INVENT"), QStringLiteral("idate")},
    };
    return indexes;
}

QString DocumentDateIndex::createStatement() const
{
    return QStringLiteral("CREATE INDEX ") + field + QStringLiteral(" ON ") + table + QStringLiteral(" (") + field + QStringLiteral(");");
}

void AddDocumentDateIndexes(db::Database& database)
{
    for (const DocumentDateIndex& wanted : DocumentDateIndexes()) {
        try {
            const db::TableDef def = database.tableDef(wanted.table);
            if (!def.field(wanted.field) || def.index(wanted.field))
                continue;
            database.execute(wanted.createStatement());
        } catch (...) {
        }
    }
}

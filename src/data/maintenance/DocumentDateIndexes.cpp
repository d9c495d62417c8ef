/*
 * Adds indexes from a fixed list to an open database, comparing each entry with the table's
 * present definition first, so that running it at a later opening creates nothing twice.
 */
#include "data/maintenance/DocumentDateIndexes.h"

#include "platform/db/Database.h"

const std::vector<DocumentDateIndex>& DocumentDateIndexes()
{
    static const std::vector<DocumentDateIndex> indexes = {
        {QStringLiteral("expence_docum"), QStringLiteral("ddate"), QString()},
        {QStringLiteral("spisanie"), QStringLiteral("wdate"), QString()},
        {QStringLiteral("INVENT"), QStringLiteral("idate"), QString()},
        {QStringLiteral("output"), QStringLiteral("id_card_recipe"), QStringLiteral("id_type_eating")},
    };
    return indexes;
}

// The name also serves as the test for an existing index. For the two-column entry it is
// "id_card_recipe_id_type_eating".
QString DocumentDateIndex::name() const
{
    return secondField.isEmpty() ? field : field + QLatin1Char('_') + secondField;
}

QString DocumentDateIndex::createStatement() const
{
    const QString fields = secondField.isEmpty() ? field : field + QStringLiteral(", ") + secondField;
    return QStringLiteral("CREATE INDEX ") + name() + QStringLiteral(" ON ") + table + QStringLiteral(" (") + fields + QStringLiteral(");");
}

void AddDocumentDateIndexes(db::Database& database)
{
    for (const DocumentDateIndex& wanted : DocumentDateIndexes()) {
        // The try stands inside the loop so that a missing table or a failed statement costs that
        // one index and the rest are still made.
        try {
            const db::TableDef def = database.tableDef(wanted.table);
            if (!def.field(wanted.field) || (!wanted.secondField.isEmpty() && !def.field(wanted.secondField))
                || def.index(wanted.name()))
                continue;
            database.execute(wanted.createStatement());
        } catch (...) {
        }
    }
}

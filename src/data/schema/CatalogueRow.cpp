/*
 * Turns a constant catalogue row into a SchemaDescriptor and, when the database lacks the table,
 * runs the statements built from that descriptor.
 */
#include "data/schema/CatalogueRow.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"

void CatalogueRow::describeInto(SchemaDescriptor& d) const
{
    d.schemaTableName = QString::fromUtf8(tableName);
    d.schemaFieldNames.clear();
    d.schemaFieldTypes.clear();
    d.schemaFieldSizes.clear();
    d.schemaFieldAttributes.clear();
    for (const Field& f : fields) {
        d.schemaFieldNames << QString::fromUtf8(f.name);
        d.schemaFieldTypes << f.type;
        d.schemaFieldSizes << f.size;
        d.schemaFieldAttributes << f.attributes;
    }
    d.schemaIndexNames = QStringList{QString::fromUtf8(indexName)};
    d.schemaIndexFields = QStringList{QString::fromUtf8(indexFields)};
}

bool CatalogueRow::createIfMissing(db::Database& database) const
{
    // An existing table is left as it is, with neither its fields nor its index compared or
    // completed.
    if (database.hasTable(QString::fromUtf8(tableName)))
        return false;
    SchemaDescriptor d;
    describeInto(d);
    CreateTableFromDescriptor(database, d);
    // Runs after the table is created, since CREATE INDEX names it.
    CreateIndexesFromDescriptor(database, d);
    return true;
}

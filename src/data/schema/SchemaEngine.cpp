/*
 * Applies a descriptor to a database in two ways: it runs the descriptor's statements to create
 * the table and its indexes, or compares the descriptor with the table the database reports. The
 * comparison goes from table name to fields to indexes and stops at the first difference, so a
 * result names one mismatch at most. Verification turns that result into an error message and a
 * bool.
 */
#include "data/schema/SchemaEngine.h"

#include "platform/core/Messages.h"
#include "platform/db/Database.h"

void CreateTableFromDescriptor(db::Database& database, const SchemaDescriptor& d)
{
    const QString statement = d.createTableStatement();
    if (!statement.isEmpty())
        database.execute(statement);
}

void CreateIndexesFromDescriptor(db::Database& database, const SchemaDescriptor& d)
{
    for (const QString& statement : d.createIndexStatements())
        database.execute(statement);
}

SchemaMismatch CompareTableWithDescriptor(const db::Database& database, const SchemaDescriptor& d)
{
    SchemaMismatch result;
    result.table = d.schemaTableName;

    // The table must be there under exactly the described name.
    if (!database.tableNames().contains(d.schemaTableName, Qt::CaseSensitive)) {
        result.kind = SchemaMismatch::MissingTable;
        return result;
    }
    const db::TableDef def = database.tableDef(d.schemaTableName);

    for (qsizetype j = 0; j < d.schemaFieldNames.size(); ++j) {
        result.field = d.schemaFieldNames.at(j);
        // Fields are looked up by name, so a different column order or extra columns in the
        // database are not reported.
        const db::FieldDef* field = def.field(result.field);
        // A description without a type, size or attribute entry for the field cannot be checked
        // against it either; it counts as the field not being found.
        if (!field || j >= d.schemaFieldTypes.size() || j >= d.schemaFieldSizes.size() ||
            j >= d.schemaFieldAttributes.size()) {
            result.kind = SchemaMismatch::MissingField;
            return result;
        }
        if (static_cast<int>(field->type) != d.schemaFieldTypes.at(j)) {
            result.kind = SchemaMismatch::FieldType;
            return result;
        }
        // The entry is compared as described, without the widths by type that toTableDef fills in:
        // a Double described with size 4 does not match a reported size of 8.
        if (field->size != d.schemaFieldSizes.at(j)) {
            result.kind = SchemaMismatch::FieldSize;
            return result;
        }
        if (field->attributes != d.schemaFieldAttributes.at(j)) {
            result.kind = SchemaMismatch::FieldAttributes;
            return result;
        }
    }
    // All described fields matched, so a later index mismatch must not carry the last field's
    // name.
    result.field.clear();

    for (qsizetype k = 0; k < d.schemaIndexNames.size(); ++k) {
        const QString& name = d.schemaIndexNames.at(k);
        if (name == SchemaDescriptor::kNoIndexMarker)
            continue;
        result.index = name;
        const db::IndexDef* index = def.index(name);
        if (!index) {
            result.kind = SchemaMismatch::MissingIndex;
            return result;
        }
        // The whole field list is compared, so order and direction signs count: "+a;-b" differs
        // from "-b;+a".
        if (index->fields != d.schemaIndexFields.value(k)) {
            result.kind = SchemaMismatch::IndexFields;
            return result;
        }
    }
    result.index.clear();
    return result;
}

bool VerifyTableAgainstDescriptor(const db::Database& database, const SchemaDescriptor& d)
{
    const SchemaMismatch mismatch = CompareTableWithDescriptor(database, d);
    if (mismatch.ok())
        return true;
    Messages::error(mismatch.message());
    return false;
}

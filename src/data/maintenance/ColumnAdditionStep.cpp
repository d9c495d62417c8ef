#include "data/maintenance/ColumnAdditionStep.h"

#include "data/common/DbAccess.h"
#include "data/maintenance/ColumnAdditionCatalogue.h"
#include "data/maintenance/ColumnFixUps.h"
#include "data/maintenance/OpeningFailure.h"
#include "data/maintenance/TableLookup.h"
#include "data/schema/SchemaDescriptor.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

namespace {

bool hasColumn(const db::TableDef& def, const QString& name)
{
    return def.fieldIndex(name) >= 0;   // letter case ignored
}

void addColumn(db::Database& database, const QString& table, const QString& failureTable, const QString& name,
               int type, int size)
{
    db::FieldDef field;
    field.name = name;
    field.type = static_cast<db::DaoType>(type);
    field.size = type == daocode::Text ? size : 0;
    try {
        database.addField(table, field);
    } catch (const db::DbError&) {
        throw OpeningFailure::structureNotUpdated(failureTable);
    }
}

// The initial value as a Jet SQL literal for a numeric or Boolean column; empty for other columns.
QString numericLiteral(int type, const QString& value)
{
    const auto number = db::JetValue::textToNumber(value);
    if (!number)
        return QString();
    switch (type) {
    case daocode::Boolean: return *number != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    case daocode::Byte:
    case daocode::Integer:
    case daocode::Long:
    case daocode::Single:
    case daocode::Double: return QString::number(*number, 'g', 17);
    default: return QString();
    }
}

// Writes the initial value of a column just created: a number or a Boolean into every row, a text into
// the first row only. An empty value writes nothing.
void writeInitialValue(db::Database& database, const QString& table, const QString& failureTable,
                       const QString& column, int type, const QString& value)
{
    if (value.isEmpty())
        return;
    try {
        const QString literal = numericLiteral(type, value);
        if (!literal.isEmpty()) {
            database.execute(QStringLiteral("UPDATE ") + Bracketed(table) + QStringLiteral(" SET ") + Bracketed(column)
                             + QStringLiteral(" = ") + literal + QLatin1Char(';'));
            return;
        }
        std::unique_ptr<db::Recordset> rs = database.openRecordset(table);
        if (!rs->eof()) {
            rs->edit();
            rs->setValue(column, value);
            rs->update();
        }
        CloseRecordset(rs);
    } catch (const db::DbError&) {
        throw OpeningFailure::structureNotUpdated(failureTable);
    }
}

// Additions 6 and 10: the listed column keeps the older values, the older name gets a new column.
void recreateColumn(db::Database& database, const QString& table, const QString& failureTable,
                    const QString& listed, const QString& older, int type, int size)
{
    const QString existing = FindColumn(database, table, older);
    bool renamed = false;
    if (!existing.isEmpty()) {
        try {
            database.renameField(table, existing, listed);
            renamed = true;
        } catch (const db::DbError&) {
        }
    }
    // Without an older column (a new file) both columns are made now, so that the next opening finds
    // the file as it leaves it.
    if (!renamed)
        addColumn(database, table, failureTable, listed, type, size);
    addColumn(database, table, failureTable, older, type, size);
}

} // namespace

void FillAddedColumn(db::Database& database, int number, const QString& table, const QString& catalogueTable,
                     const QString& column, int type, const QString& initial)
{
    writeInitialValue(database, table, catalogueTable, column, type, initial);
    ApplyColumnFixUps(database, number, catalogueTable, column);
}

void ColumnAdditionStep(db::Database& database, SchemaDescriptor& d)
{
    for (int number = 1; number <= kColumnAdditionCount; ++number) {
        d.schemaFieldValues.clear();
        ColumnAdditionCatalogue(number, d);
        const QString catalogueTable = d.schemaTableName;
        const QString table = FindTableByUpperName(database, catalogueTable);
        if (table.isEmpty())
            throw OpeningFailure::missingTable(catalogueTable);
        const bool hasValues = d.schemaFieldValues.size() >= 2;
        db::TableDef def;
        bool stale = true;
        for (qsizetype j = 0; j < d.schemaFieldNames.size(); ++j) {
            const QString& column = d.schemaFieldNames.at(j);
            if (stale) {
                try {
                    def = database.tableDef(table);
                } catch (const db::DbError&) {
                }
                stale = false;
            }
            if (hasColumn(def, column))
                continue;
            stale = true;
            const QString older = RecreatedColumnName(number);
            if (!older.isEmpty())
                recreateColumn(database, table, catalogueTable, column, older, d.schemaFieldTypes.at(j), d.schemaFieldSizes.at(j));
            else
                addColumn(database, table, catalogueTable, column, d.schemaFieldTypes.at(j), d.schemaFieldSizes.at(j));
            FillAddedColumn(database, number, table, catalogueTable, column, d.schemaFieldTypes.at(j),
                            hasValues ? d.schemaFieldValues.value(j).toString() : QString());
        }
    }
    FillMenuTypeNeedShares(database);
}

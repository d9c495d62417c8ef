#include "data/maintenance/ColumnTypeConversion.h"

#include "data/common/DbAccess.h"
#include "data/maintenance/OpeningFailure.h"
#include "data/maintenance/TableLookup.h"
#include "data/schema/SchemaDescriptor.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

namespace {

using namespace daocode;

struct Retyping {
    const char* table;
    const char* field;
    int type;
    int size;
    int attributes;
    bool bySize;   // compared by size (Memo) rather than by type
};

const Retyping kRetypings[kColumnTypeConversionCount] = {
    {"DAY_MENU", "SUM", Double, 4, daoattr::Fixed, false},
    {"RECEIPT", "SUM", Double, 4, daoattr::Fixed, false},
    {"EXPENCE_DOCUM", "SUM", Double, 4, daoattr::Fixed, false},
    {"SPISANIE", "SUM", Double, 4, daoattr::Fixed, false},
    {"ORDERS", "SUM", Double, 4, daoattr::Fixed, false},
    {"MENUTR", "STOIM", Double, 4, daoattr::Fixed, false},
    {"PLSTOIM", "STOIM", Double, 4, daoattr::Fixed, false},
    {"INF", "5week", Long, 4, daoattr::Fixed, false},
    {"CARD_RECIPES", "ORGOC", Memo, 0, daoattr::Variable, true},
    {"PRODUCTS", "PNAME", Memo, 0, daoattr::Variable, true},
};

// The entry of the working-week code, which is reduced to 0 or 1 after a rebuild.
constexpr int kWorkingWeekEntry = 8;

const db::FieldDef* fieldOf(const db::TableDef& def, const QString& name)
{
    return def.field(name);
}

bool matches(const db::FieldDef& f, const SchemaDescriptor& d, bool bySize)
{
    if (bySize)
        return f.size == d.schemaFieldSizes.at(0);
    return static_cast<int>(f.type) == d.schemaFieldTypes.at(0);
}

db::FieldDef fieldDefOf(const SchemaDescriptor& d, const QString& name)
{
    db::FieldDef f;
    f.name = name;
    f.type = static_cast<db::DaoType>(d.schemaFieldTypes.at(0));
    f.size = f.type == db::DaoType::Text ? d.schemaFieldSizes.at(0) : 0;
    f.attributes = d.schemaFieldAttributes.at(0);
    return f;
}

long long valueCount(db::Database& database, const QString& table, const QString& column)
{
    const QVariant n = DbLookupValue(&database, QStringLiteral("select count(") + Bracketed(column)
                                                    + QStringLiteral(") as n from ") + Bracketed(table),
                                     QStringLiteral("n"));
    return n.toLongLong();
}

// Single values become the Double of the number Jet writes for them (7 significant digits), as a copy
// through text gives: 7320.6 stays 7320.6 rather than 7320.60009765625.
void cleanSingleValues(db::Database& database, const QString& table, const QString& column)
{
    std::unique_ptr<db::Recordset> rs = database.openRecordset(table);
    while (!rs->eof()) {
        const QVariant v = rs->value(column);
        if (!v.isNull()) {
            const double old = v.toDouble();
            const double clean = db::JetValue::textToNumber(db::JetValue::numberToText(old, true)).value_or(old);
            if (clean != old) {
                rs->edit();
                rs->setValue(column, clean);
                rs->update();
            }
        }
        rs->moveNext();
    }
    CloseRecordset(rs);
}

void trimText(db::Database& database, const QString& table, const QString& column)
{
    database.execute(QStringLiteral("UPDATE ") + Bracketed(table) + QStringLiteral(" SET ") + Bracketed(column)
                     + QStringLiteral(" = Trim(") + Bracketed(column) + QStringLiteral(") WHERE ") + Bracketed(column)
                     + QStringLiteral(" Is Not Null;"));
}

// The working week is 0 or 1: anything but 0 (Null included) counts as 1.
void fixWorkingWeek(db::Database& database, const QString& table, const QString& column)
{
    std::unique_ptr<db::Recordset> rs = database.openRecordset(table);
    if (!rs->eof()) {
        const auto v = db::JetValue::toNumber(rs->value(column));
        rs->edit();
        rs->setValue(column, v && *v == 0 ? 0 : 1);
        rs->update();
    }
    CloseRecordset(rs);
}

// Converts `stored` (the column as the file names it) to the entry's type under its own name, all in
// one transaction.
void rebuild(db::Database& database, int number, const QString& table, const QString& failureTable,
             const db::FieldDef& stored, const SchemaDescriptor& d)
{
    const QString name = d.schemaFieldNames.at(0);
    const db::DaoType target = static_cast<db::DaoType>(d.schemaFieldTypes.at(0));
    database.beginTrans();
    try {
        database.changeFieldType(table, stored.name, target, target == db::DaoType::Text ? d.schemaFieldSizes.at(0) : 0);
        if (stored.name != name)
            database.renameField(table, stored.name, name);
        TidyRetypedColumn(database, number, table, stored.type);
        database.commitTrans();
    } catch (const db::DbError& e) {
        try {
            database.rollback();
        } catch (...) {
        }
        throw OpeningFailure::columnNotRebuilt(failureTable, e.code(), e.message());
    }
}

} // namespace

void TidyRetypedColumn(db::Database& database, int number, const QString& table, db::DaoType storedType)
{
    const Retyping& r = kRetypings[number - 1];
    const QString name = QString::fromUtf8(r.field);
    const db::DaoType target = static_cast<db::DaoType>(r.type);
    if (target == db::DaoType::Memo || target == db::DaoType::Text)
        trimText(database, table, name);
    else if (storedType == db::DaoType::Single && target == db::DaoType::Double)
        cleanSingleValues(database, table, name);
    if (number == kWorkingWeekEntry)
        fixWorkingWeek(database, table, name);
}

void DescribeColumnTypeConversion(int number, SchemaDescriptor& d)
{
    if (number < 1 || number > kColumnTypeConversionCount)
        return;
    const Retyping& r = kRetypings[number - 1];
    d.schemaTableName = QString::fromUtf8(r.table);
    d.schemaFieldNames = QStringList{QString::fromUtf8(r.field)};
    d.schemaFieldTypes = QList<int>{r.type};
    d.schemaFieldSizes = QList<int>{r.size};
    d.schemaFieldAttributes = QList<int>{r.attributes};
}

void ColumnTypeConversion(db::Database& database, int number, SchemaDescriptor& d)
{
    DescribeColumnTypeConversion(number, d);
    const bool bySize = kRetypings[number - 1].bySize;
    const QString failureTable = d.schemaTableName;
    const QString table = FindTableByUpperName(database, failureTable);
    if (table.isEmpty())
        throw OpeningFailure::missingTable(failureTable);

    const QString name = d.schemaFieldNames.at(0).trimmed();
    const QString tempName = name + QLatin1Char('2');
    db::TableDef def;
    try {
        def = database.tableDef(table);
    } catch (const db::DbError&) {
    }
    const db::FieldDef* column = fieldOf(def, name);
    const db::FieldDef* temp = fieldOf(def, tempName);

    // A temporary column left by an interrupted rebuild: its values are the column's.
    if (temp) {
        const int level = database.transactionLevel();
        try {
            if (!column) {
                database.renameField(table, temp->name, name);
            } else if (matches(*column, d, bySize) && valueCount(database, table, column->name) == 0
                       && valueCount(database, table, temp->name) > 0) {
                database.beginTrans();
                database.execute(QStringLiteral("UPDATE ") + Bracketed(table) + QStringLiteral(" SET ")
                                 + Bracketed(column->name) + QStringLiteral(" = ") + Bracketed(temp->name) + QLatin1Char(';'));
                database.dropField(table, temp->name);
                database.commitTrans();
            } else if (!matches(*column, d, bySize)) {
                // The column still holds its values: the temporary one is dropped when the rebuild starts.
                database.dropField(table, temp->name);
            }
        } catch (const db::DbError& e) {
            try {
                while (database.transactionLevel() > level)
                    database.rollback();
            } catch (...) {
            }
            throw OpeningFailure::columnNotRebuilt(failureTable, e.code(), e.message());
        }
        try {
            def = database.tableDef(table);
        } catch (const db::DbError&) {
        }
        column = fieldOf(def, name);
    }

    if (!column) {
        try {
            database.addField(table, fieldDefOf(d, name));
        } catch (const db::DbError&) {
            throw OpeningFailure::structureNotUpdated(failureTable);
        }
        return;
    }
    if (matches(*column, d, bySize))
        return;
    rebuild(database, number, table, failureTable, *column, d);
}

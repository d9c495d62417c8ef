/*
 * Renders a table description held in parallel lists in two forms: SQL text that creates the table
 * and its indexes, and a db::TableDef for the database layer. Both column forms walk the field
 * names, so the length of that list decides how many columns come out, and shorter companion lists
 * are filled up with defaults. The SQL takes only the type word, the Text length and the counter
 * mark from the description, whereas the TableDef carries a size and attributes for each field.
 */
#include "data/schema/SchemaDescriptor.h"

#include "platform/db/TableDef.h"

#include <iterator>

namespace {

// Indexed by the DAO type code; entry 0 is the word for counters.
const char* const fieldTypeWords[13] = {
    "COUNTER",   // 0: counter
    "BIT",       // 1: Boolean
    "BYTE",      // 2: Byte
    "SMALLINT",  // 3: Integer (16 bit)
    "INTEGER",   // 4: Long (32 bit)
    "",          // 5: Currency
    "SINGLE",    // 6: Single
    "DOUBLE",    // 7: Double
    "DATETIME",  // 8: Date/Time
    "",          // 9: fixed-length byte string
    "STRING",    // 10: Text
    "",          // 11: OLE object
    "MEMO",      // 12: Memo
};

// Keeps 17, 1 and 2 as described and derives anything else from the type: a Memo described with 0
// gets 2, a Long described with 4 gets 1.
int attributesFor(int typeCode, int described)
{
    if (described == daoattr::Counter || described == daoattr::Fixed || described == daoattr::Variable)
        return described;
    return (typeCode == daocode::Text || typeCode == daocode::Memo) ? daoattr::Variable : daoattr::Fixed;
}

} // namespace

QString SchemaDescriptor::fieldTypeWord(int typeCode)
{
    // The range check comes before the array access because createTableStatement passes -1 for a
    // field without a type entry, which gives an empty word here.
    if (typeCode < 0 || typeCode >= int(std::size(fieldTypeWords)))
        return QString();
    return QString::fromLatin1(fieldTypeWords[typeCode]);
}

QString SchemaDescriptor::createTableStatement() const
{
    QString clauses;
    for (qsizetype j = 0; j < schemaFieldNames.size(); ++j) {
        const int type = schemaFieldTypes.value(j, -1);
        const int attributes = schemaFieldAttributes.value(j, 0);
        clauses += QLatin1Char('[') + schemaFieldNames.at(j) + QLatin1String("] ");
        // The counter mark wins over the type, so a Long with attribute 17 is declared COUNTER and
        // not INTEGER.
        clauses += attributes == daoattr::Counter ? fieldTypeWord(0) : fieldTypeWord(type);
        if (type == daocode::Text)
            clauses += QLatin1Char('(') + QString::number(schemaFieldSizes.value(j, 0)) + QLatin1Char(')');
        clauses += QLatin1String(", ");
    }
    if (clauses.size() <= 1)
        return QString();
    clauses.chop(2);
    return QLatin1String("CREATE TABLE ") + schemaTableName + QLatin1String(" (") + clauses + QLatin1String(");");
}

QStringList SchemaDescriptor::createIndexStatements() const
{
    QStringList statements;
    for (qsizetype k = 0; k < schemaIndexNames.size(); ++k) {
        const QString& name = schemaIndexNames.at(k);
        QString list;
        // "+a;-b" grows to "a, b DESC, " and loses its last two characters below, leaving "a, b
        // DESC". The no-index marker is a blank, so its only part is skipped and no statement
        // results.
        for (QString part : schemaIndexFields.value(k).split(QLatin1Char(';'))) {
            if (part.trimmed().isEmpty())
                continue;
            if (part.contains(QLatin1Char('-'))) {
                part.remove(QLatin1Char('-'));
                list += part + QLatin1String(" DESC, ");
            } else {
                part.remove(QLatin1Char('+'));
                list += part + QLatin1String(", ");
            }
        }
        if (list.size() <= 1)
            continue;
        list.chop(2);
        const QString suffix = name.contains(kPrimaryKeyName) ? QStringLiteral(" WITH PRIMARY") : QString();
        statements << QLatin1String("CREATE INDEX ") + name + QLatin1String(" ON ") + schemaTableName +
                          QLatin1String(" (") + list + QLatin1Char(')') + suffix + QLatin1Char(';');
    }
    return statements;
}

db::TableDef SchemaDescriptor::toTableDef() const
{
    db::TableDef def;
    def.name = schemaTableName;
    for (qsizetype j = 0; j < schemaFieldNames.size(); ++j) {
        const int type = schemaFieldTypes.value(j, daocode::Text);
        db::FieldDef field;
        field.name = schemaFieldNames.at(j);
        field.type = static_cast<db::DaoType>(type);
        // Only a Text length shapes a column; every other type has its own width.
        field.size = type == daocode::Text ? schemaFieldSizes.value(j, 255) : db::daoTypeSize(field.type);
        const int attributes = attributesFor(type, schemaFieldAttributes.value(j, 0));
        field.attributes = attributes == daoattr::Counter ? (db::AutoIncrField | db::FixedField) : attributes;
        def.fields.push_back(field);
    }
    return def;
}

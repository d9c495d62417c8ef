/*
 * Builds the SQLite statements that create a table and its indexes from a definition, and reads
 * declared types and index names back into DAO terms. Creation starts from the counter field,
 * because SQLite ties AUTOINCREMENT to the table's own primary key; a primary key that cannot
 * share that place becomes a separate unique index. The functions only return text and keep no
 * state between calls. The statements must run in the order returned, since the indexes refer to
 * the table made by the first.
 */
#include "platform/db/SchemaSql.h"

#include <QRegularExpression>

namespace db {

// Doubling keeps a quote inside the name from ending it: a"b becomes "a""b".
QString SchemaSql::quote(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString SchemaSql::quoteText(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString SchemaSql::declaredType(const FieldDef& field)
{
    switch (field.type) {
    case DaoType::Boolean: return QStringLiteral("BOOLEAN");
    case DaoType::Byte: return QStringLiteral("TINYINT");
    case DaoType::Integer: return QStringLiteral("SMALLINT");
    // Not "INTEGER": a Long primary key must not become SQLite's row id (the counter does).
    case DaoType::Long: return QStringLiteral("INT");
    case DaoType::Currency: return QStringLiteral("CURRENCY");
    case DaoType::Single: return QStringLiteral("REAL");
    case DaoType::Double: return QStringLiteral("DOUBLE");
    // REAL affinity keeps every date a floating Jet date number (NUMERIC would turn midnights into integers).
    case DaoType::Date: return QStringLiteral("DATETIME REAL");
    case DaoType::Text:
        // A size outside 1 to 255 falls back to 255, so size 50 gives VARCHAR(50) and an unset
        // size of 0 gives VARCHAR(255).
        return QStringLiteral("VARCHAR(%1)").arg(field.size > 0 && field.size <= 255 ? field.size : 255);
    case DaoType::Memo: return QStringLiteral("LONGTEXT");
    }
    return QStringLiteral("LONGTEXT");
}

// Looks for an exact type name first and tries substrings only after that. The order matters:
// TINYINT and SMALLINT both contain INT and would otherwise be read as Long.
void SchemaSql::readDeclaredType(const QString& declared, DaoType& type, int& size)
{
    QString d = declared.trimmed().toUpper();
    // Captures the first number in the brackets: VARCHAR(50) gives 50, DECIMAL(10, 2) gives 10.
    // Without brackets, or with a digit in the name as in VARCHAR2(20), nothing matches and n
    // stays 0.
    static const QRegularExpression sized(QStringLiteral("^[A-Z ]*\\(\\s*(\\d+)\\s*(,\\s*\\d+\\s*)?\\)$"));
    auto m = sized.match(d);
    int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    QString base = m.hasMatch() ? d.left(d.indexOf(QLatin1Char('('))).trimmed() : d;
    struct Known { const char* name; DaoType type; };
    static const Known known[] = {
        {"BOOLEAN", DaoType::Boolean}, {"BIT", DaoType::Boolean}, {"YESNO", DaoType::Boolean},
        {"TINYINT", DaoType::Byte}, {"BYTE", DaoType::Byte},
        {"SMALLINT", DaoType::Integer}, {"SHORT", DaoType::Integer},
        {"INTEGER", DaoType::Long}, {"INT", DaoType::Long}, {"LONG", DaoType::Long},
        {"CURRENCY", DaoType::Currency}, {"MONEY", DaoType::Currency},
        {"REAL", DaoType::Single}, {"SINGLE", DaoType::Single},
        {"DOUBLE", DaoType::Double}, {"FLOAT", DaoType::Double}, {"NUM", DaoType::Double},
        {"NUMERIC", DaoType::Double},
        {"DATETIME REAL", DaoType::Date}, {"DATETIME", DaoType::Date}, {"DATE", DaoType::Date},
        {"TIME", DaoType::Date},
        {"LONGTEXT", DaoType::Memo}, {"MEMO", DaoType::Memo}, {"TEXT", DaoType::Memo},
        {"VARCHAR", DaoType::Text}, {"CHAR", DaoType::Text}, {"NVARCHAR", DaoType::Text},
    };
    for (const Known& k : known) {
        if (base == QLatin1String(k.name)) {
            type = k.type;
            // Only Text takes its size from the brackets, and a bare VARCHAR gets 255. For other
            // types the number is ignored: INT(11) is a Long of size 4.
            if (type == DaoType::Text)
                size = n > 0 ? n : 255;
            else
                size = daoTypeSize(type);
            return;
        }
    }
    // SQLite's affinity rules for anything else.
    if (d.contains(QLatin1String("INT")))
        type = DaoType::Long;
    else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT")))
        type = n > 0 && n <= 255 ? DaoType::Text : DaoType::Memo;
    else if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        type = DaoType::Date;
    else if (d.contains(QLatin1String("BOOL")))
        type = DaoType::Boolean;
    else
        type = DaoType::Double;
    // Text is chosen above only when n is 1 to 255, so n is a usable length here: NATIVE
    // CHARACTER(70) gives Text of 70, while CLOB gives Memo of 0.
    size = type == DaoType::Text ? n : daoTypeSize(type);
}

// The first auto-increment field wins; createTable gives a later one its ordinary declared type.
int SchemaSql::counterField(const TableDef& def)
{
    for (size_t i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].isAutoIncrement())
            return int(i);
    return -1;
}

// Without a counter a primary key fits into the table whatever its columns. With one, the key must
// be exactly that column, ascending: for a counter id, "id" and "+id" pass, "-id" and "id;code" do
// not.
bool SchemaSql::primaryInTable(const TableDef& def, const IndexDef& index)
{
    if (!index.primary)
        return false;
    int counter = counterField(def);
    if (counter < 0)
        return true;
    // SQLite's row id (the counter) can carry the key only in ascending order.
    QStringList names = index.fieldNames();
    // fieldNames strips the marks, so the descending sign has to be looked for in the raw text.
    return names.size() == 1 && names.front().compare(def.fields[size_t(counter)].name, Qt::CaseInsensitive) == 0
           && !index.fields.trimmed().startsWith(QLatin1Char('-'));
}

static QString indexColumns(const IndexDef& index, const TableDef& def)
{
    QStringList cols;
    for (QString part : index.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        bool desc = part.startsWith(QLatin1Char('-'));
        if (part.startsWith(QLatin1Char('-')) || part.startsWith(QLatin1Char('+')))
            part = part.mid(1).trimmed();
        // A known field is written with its spelling from the definition, whatever letter case the
        // index used; an unknown name is passed on as it stands.
        const FieldDef* f = def.field(part);
        cols << SchemaSql::quote(f ? f->name : part) + (desc ? QStringLiteral(" DESC") : QString());
    }
    return cols.join(QStringLiteral(", "));
}

QStringList SchemaSql::createTable(const TableDef& def, const QString& tableName)
{
    int counter = counterField(def);
    const IndexDef* primary = nullptr;
    for (const IndexDef& ix : def.indexes)
        if (ix.primary) {
            primary = &ix;
            break;
        }
    QStringList primaryFields = primary ? primary->fieldNames() : QStringList();
    bool counterIsPrimary = primary && counter >= 0 && primaryInTable(def, *primary);

    QStringList lines;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        QString line = quote(f.name) + QLatin1Char(' ');
        if (int(i) == counter) {
            // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY,
            // so the counter takes that place even when the definition's key is on other fields or
            // absent.
            line += QStringLiteral("INTEGER");
            if (counterIsPrimary)
                line += QStringLiteral(" CONSTRAINT ") + quote(primary->name);
            line += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        } else {
            line += declaredType(f);
            // SQLite lets NULL into primary key columns of an ordinary table unless they are the
            // row id, so the key's fields need an explicit NOT NULL.
            bool inPrimary = primary && !counterIsPrimary && counter < 0
                             && primaryFields.contains(f.name, Qt::CaseInsensitive);
            if (f.required || inPrimary)
                line += QStringLiteral(" NOT NULL");
            if (f.type == DaoType::Boolean)
                line += QStringLiteral(" DEFAULT 0");
        }
        lines << line;
    }
    // A table can have one PRIMARY KEY clause, and a counter column already carries it.
    if (primary && counter < 0)
        lines << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quote(primary->name), indexColumns(*primary, def));
    QStringList statements;
    // Both values go through a single arg call, so a name containing something like %2 is not
    // taken for a placeholder.
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(quote(tableName), lines.join(QStringLiteral(", ")));
    for (const IndexDef& ix : def.indexes)
        if (!primaryInTable(def, ix))
            statements << createIndex(tableName, ix, def);
    return statements;
}

// logicalIndexName undoes this, so the marks must stay the same in both.
QString SchemaSql::physicalIndexName(const QString& table, const IndexDef& index, const TableDef& def)
{
    return table + (index.primary ? QLatin1Char('!') : QLatin1Char('.')) + index.name;
}

QString SchemaSql::createIndex(const QString& table, const IndexDef& index, const TableDef& def)
{
    // A primary index is made UNIQUE even when its own unique flag is off, since outside CREATE
    // TABLE nothing else would keep duplicate keys out.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(),
             quote(physicalIndexName(table, index, def)), quote(table), indexColumns(index, def));
}

QString SchemaSql::logicalIndexName(const QString& table, const QString& physical, bool& primary)
{
    primary = false;
    // Trying the known table name first keeps marks inside names intact: for table A.B, "A.B.x.y"
    // gives "x.y", where the search for the last mark would give "y".
    if (physical.size() > table.size() && physical.left(table.size()).compare(table, Qt::CaseInsensitive) == 0) {
        QChar mark = physical.at(table.size());
        if (mark == QLatin1Char('.') || mark == QLatin1Char('!')) {
            primary = mark == QLatin1Char('!');
            return physical.mid(table.size() + 1);
        }
    }
    // A table renamed after its indexes were made: the name after the last mark.
    int dot = int(std::max(physical.lastIndexOf(QLatin1Char('.')), physical.lastIndexOf(QLatin1Char('!'))));
    // For example, "Old!Key" looked up under table New gives "Key" with primary set. A name with
    // no mark is returned whole, as not primary.
    if (dot >= 0) {
        primary = physical.at(dot) == QLatin1Char('!');
        return physical.mid(dot + 1);
    }
    return physical;
}

}  // namespace db

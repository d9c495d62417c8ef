#include "data/maintenance/CurrentSchema.h"

#include "data/maintenance/ColumnAdditionCatalogue.h"
#include "data/maintenance/ColumnTypeConversion.h"
#include "data/maintenance/DocumentDateIndexes.h"
#include "data/schema/BaseTableCatalogue.h"
#include "data/schema/LaterTableCatalogue.h"
#include "data/schema/SchemaDescriptor.h"
#include "platform/db/DdlStatement.h"

#include <stdexcept>

namespace {

// The tables of a file as the create and open calls change them, held as definitions: each change is
// the one the database layer makes for the same call.
class SchemaModel {
public:
    std::vector<db::TableDef>& tables() { return m_tables; }

    db::TableDef* table(const QString& name)
    {
        for (db::TableDef& t : m_tables)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    }

    db::TableDef& existing(const QString& name)
    {
        db::TableDef* t = table(name);
        if (!t)
            throw std::logic_error("a table the opening changes is not described");
        return *t;
    }

    void createTable(db::TableDef def)
    {
        def.name = def.name.trimmed();
        m_tables.push_back(std::move(def));
    }

    // A Jet DDL statement as the layer runs it (CREATE TABLE or CREATE INDEX).
    void execute(const QString& statement)
    {
        const db::DdlStatement st = db::DdlStatement::parse(statement);
        if (st.kind == db::DdlStatement::Kind::CreateTable)
            createTable(st.definition);
        else if (st.kind == db::DdlStatement::Kind::CreateIndex)
            createIndex(st.table, st.index);
        else
            throw std::logic_error("the opening runs no other statement");
    }

    // The index with its fields named as stored, a primary key unique.
    void createIndex(const QString& tableName, db::IndexDef index)
    {
        db::TableDef& def = existing(tableName);
        index.name = index.name.trimmed();
        if (index.primary)
            index.unique = true;
        QStringList parts;
        for (QString part : index.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            part = part.trimmed();
            const QString mark = part.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QStringLiteral("+");
            if (part.startsWith(QLatin1Char('-')) || part.startsWith(QLatin1Char('+')))
                part = part.mid(1).trimmed();
            const db::FieldDef* f = def.field(part);
            if (!f)
                throw std::logic_error("an index names a field its table lacks");
            parts << mark + f->name;
        }
        index.fields = parts.join(QLatin1Char(';'));
        def.indexes.push_back(index);
    }

    void addField(const QString& tableName, const QString& name, int type, int size)
    {
        db::FieldDef f;
        f.name = name;
        f.type = static_cast<db::DaoType>(type);
        f.size = type == daocode::Text ? size : 0;
        existing(tableName).fields.push_back(f);
    }

    void renameField(const QString& tableName, const QString& from, const QString& to)
    {
        db::TableDef& def = existing(tableName);
        db::FieldDef* f = def.field(from);
        if (!f)
            throw std::logic_error("a renamed field is not described");
        const QString old = f->name;
        f->name = to;
        for (db::IndexDef& index : def.indexes) {
            QStringList parts = index.fields.split(QLatin1Char(';'));
            for (QString& part : parts)
                if (part.mid(1).compare(old, Qt::CaseInsensitive) == 0)
                    part = part.left(1) + to;
            index.fields = parts.join(QLatin1Char(';'));
        }
    }

    void changeFieldType(const QString& tableName, const QString& field, db::DaoType type, int size)
    {
        db::FieldDef* f = existing(tableName).field(field);
        f->type = type;
        f->size = type == db::DaoType::Text ? (size > 0 ? size : 255) : db::daoTypeSize(type);
        f->attributes = (type == db::DaoType::Text || type == db::DaoType::Memo) ? db::VariableField : db::FixedField;
    }

private:
    std::vector<db::TableDef> m_tables;
};

void createDescribedTable(SchemaModel& model, const SchemaDescriptor& d, bool fromStatement)
{
    if (fromStatement)
        model.execute(d.createTableStatement());
    else
        model.createTable(d.toTableDef());
    for (const QString& statement : d.createIndexStatements())
        model.execute(statement);
}

void addColumns(SchemaModel& model, CurrentSchema& schema)
{
    SchemaDescriptor d;
    for (int number = 1; number <= kColumnAdditionCount; ++number) {
        d.schemaFieldValues.clear();
        ColumnAdditionCatalogue(number, d);
        const QString catalogueTable = d.schemaTableName;
        const QString table = model.existing(catalogueTable).name;
        const bool hasValues = d.schemaFieldValues.size() >= 2;
        for (qsizetype j = 0; j < d.schemaFieldNames.size(); ++j) {
            const QString& column = d.schemaFieldNames.at(j);
            if (model.existing(table).field(column))
                continue;
            const int type = d.schemaFieldTypes.at(j), size = d.schemaFieldSizes.at(j);
            const QString older = RecreatedColumnName(number);
            if (!older.isEmpty()) {
                // The older column keeps its values under the listed name and gets a successor.
                if (const db::FieldDef* existing = model.existing(table).field(older))
                    model.renameField(table, existing->name, column);
                else
                    model.addField(table, column, type, size);
                model.addField(table, older, type, size);
            } else {
                model.addField(table, column, type, size);
            }
            schema.addedColumns.push_back({number, table, catalogueTable, column, type,
                                           hasValues ? d.schemaFieldValues.value(j).toString() : QString()});
        }
    }
}

void retypeColumns(SchemaModel& model, CurrentSchema& schema)
{
    SchemaDescriptor d;
    for (int number = 1; number <= kColumnTypeConversionCount; ++number) {
        DescribeColumnTypeConversion(number, d);
        const QString table = model.existing(d.schemaTableName).name;
        const QString name = d.schemaFieldNames.at(0).trimmed();
        const db::FieldDef* column = model.existing(table).field(name);
        if (model.existing(table).field(name + QLatin1Char('2')))
            throw std::logic_error("a new file has no column left by an interrupted conversion");
        const db::DaoType target = static_cast<db::DaoType>(d.schemaFieldTypes.at(0));
        if (!column) {
            model.addField(table, name, d.schemaFieldTypes.at(0), d.schemaFieldSizes.at(0));
            continue;
        }
        // Entries 9 and 10 (Memo) are told by their size, the others by their type.
        const bool matches = number > 8 ? column->size == d.schemaFieldSizes.at(0) : column->type == target;
        if (matches)
            continue;
        const db::DaoType stored = column->type;
        const QString storedName = column->name;
        model.changeFieldType(table, storedName, target, target == db::DaoType::Text ? d.schemaFieldSizes.at(0) : 0);
        if (storedName != name)
            model.renameField(table, storedName, name);
        schema.retypedColumns.push_back({number, table, stored});
    }
}

// Each table with fewer than two indexes gets one on each of its "id..." fields.
void addKeyIndexes(SchemaModel& model)
{
    for (db::TableDef& def : model.tables()) {
        if (def.indexes.size() >= 2)
            continue;
        const std::vector<db::FieldDef> fields = def.fields;
        const std::vector<db::IndexDef> indexes = def.indexes;
        for (const db::FieldDef& f : fields) {
            if (f.name.size() <= 2 || !f.name.left(2).toLower().startsWith(QLatin1String("id")))
                continue;
            bool made = false;
            for (const db::IndexDef& ix : indexes)
                made = made || ix.name.compare(f.name, Qt::CaseInsensitive) == 0;
            if (!made)
                model.execute(QStringLiteral("CREATE INDEX ") + f.name + QStringLiteral(" ON ") + def.name
                              + QStringLiteral(" (") + f.name + QStringLiteral(");"));
        }
    }
}

// The documents' date indexes, as the opening adds them after the key indexes.
void addDocumentDateIndexes(SchemaModel& model)
{
    for (const DocumentDateIndex& wanted : DocumentDateIndexes()) {
        db::TableDef* def = model.table(wanted.table);
        if (!def || !def->field(wanted.field) || (!wanted.secondField.isEmpty() && !def->field(wanted.secondField))
            || def->index(wanted.name()))
            continue;
        model.execute(wanted.createStatement());
    }
}

} // namespace

CurrentSchema DescribeCurrentSchema()
{
    SchemaModel model;
    CurrentSchema schema;
    SchemaDescriptor d;
    for (int i = 1; i <= kBaseTableCount; ++i) {
        BaseTableCatalogue(i, d);
        createDescribedTable(model, d, true);
    }
    for (int number = 1; number <= kCreatedLaterTableCount; ++number) {
        DescribeLaterTable(number, d);
        if (model.table(d.schemaTableName))
            continue;
        createDescribedTable(model, d, false);
        schema.seededLaterTables.push_back(number);
    }
    addColumns(model, schema);
    retypeColumns(model, schema);
    addKeyIndexes(model);
    addDocumentDateIndexes(model);
    schema.tables = std::move(model.tables());
    return schema;
}

// Creating the built-in tables on a real file and holding a file to its description.
#include "data/schema/BaseTableCatalogue.h"
#include "data/schema/LaterTableCatalogue.h"
#include "data/schema/SchemaEngine.h"
#include "platform/db/Database.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a database file in a temporary directory from the base table descriptions, then checks
// that the file agrees with them. Before a test body runs, the fixture creates the base tables; an
// alteration test changes that file, closes and reopens it, and looks for the first difference in
// catalogue order. The kind and the text of that difference are compared with expected ones, and
// the message shown to the user is checked through a scripted message object. Descriptors are
// built afresh on each request, so a test may change its copy without affecting the next.
SchemaDescriptor baseTable(int i)
{
    SchemaDescriptor d;
    BaseTableCatalogue(i, d);
    return d;
}

// The comparison is case-sensitive and the numbers start at 1, which leaves 0 free for "no such
// table". A caller that passes 0 on to baseTable gets a descriptor the catalogue has not filled,
// so a misspelt name in a test yields an empty description.
int baseTableNumber(const QString& name)
{
    for (int i = 1; i <= kBaseTableCount; ++i)
        if (baseTable(i).schemaTableName == name)
            return i;
    return 0;
}

void createBaseTables(db::Database& database)
{
    // One transaction for the lot keeps the fixture quick; the statements are those of the create call.
    database.beginTrans();
    for (int i = 1; i <= kBaseTableCount; ++i) {
        const SchemaDescriptor d = baseTable(i);
        CreateTableFromDescriptor(database, d);
        // Indexes come second because CREATE INDEX names a table that must already exist.
        CreateIndexesFromDescriptor(database, d);
    }
    database.commitTrans();
}

// The base-table check as the opening runs it: table after table, stopping at the first difference.
SchemaMismatch firstMismatch(const db::Database& database)
{
    for (int i = 1; i <= kBaseTableCount; ++i) {
        const SchemaMismatch m = CompareTableWithDescriptor(database, baseTable(i));
        if (!m.ok())
            return m;
    }
    // A default-constructed mismatch counts as ok(), so it stands for a file without differences.
    return {};
}

// The members are public because the alteration lambdas receive a SchemaFile& and call recreate()
// or use database from outside the class. GoogleTest makes a new fixture object for each test, so
// one test's changes do not reach another.
class SchemaFile : public ::testing::Test {
public:
    void SetUp() override
    {
        path = dir.file("schema.db");
        database = db::Database::create(path);
        createBaseTables(*database);
    }

    // Replaces base table `name` by one built from its description changed by `change`.
    void recreate(const QString& name, const std::function<void(SchemaDescriptor&)>& change)
    {
        SchemaDescriptor d = baseTable(baseTableNumber(name));
        // The drop uses the name passed in and not d.schemaTableName, since `change` may rename
        // the table, as the TYPE_MEAL case does.
        database->dropTable(name);
        change(d);
        CreateTableFromDescriptor(*database, d);
        CreateIndexesFromDescriptor(*database, d);
    }

    // Makes the checks that follow read the file through a new connection. The explicit close
    // matters: in the assignment, open() runs before the old Database object is destroyed, so
    // without it two connections to the same path would exist for a moment.
    void reopen()
    {
        database->close();
        database = db::Database::open(path);
    }

    // Members are destroyed in reverse order of declaration, so the database goes before the
    // directory that holds its file. Keep dir first.
    TempDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
};

TEST_F(SchemaFile, NewFileHoldsTheBaseTablesAndPassesTheCheck)
{
    reopen();
    const QStringList names = database->tableNames();
    // Together with the look-up of each described name below, the equal count rules out additional
    // tables in a new file.
    EXPECT_EQ(names.size(), kBaseTableCount);

    ScriptedMessages messages;   // no box expected
    int primaryKeys = 0;
    for (int i = 1; i <= kBaseTableCount; ++i) {
        const SchemaDescriptor d = baseTable(i);
        SCOPED_TRACE(d.schemaTableName.toStdString());
        EXPECT_TRUE(names.contains(d.schemaTableName, Qt::CaseSensitive));
        EXPECT_TRUE(VerifyTableAgainstDescriptor(*database, d));

        // Fields in the described column order, names exactly as described (№docum, MEMO included).
        const db::TableDef def = database->tableDef(d.schemaTableName);
        // Stops the test on a different column count, because the loop below uses one index for
        // both lists.
        ASSERT_EQ(qsizetype(def.fields.size()), d.schemaFieldNames.size());
        for (size_t j = 0; j < def.fields.size(); ++j)
            EXPECT_EQ(def.fields[j].name, d.schemaFieldNames[qsizetype(j)]);
        // Counts over the whole file and not per table; the total is judged after the loop.
        for (const db::IndexDef& index : def.indexes)
            primaryKeys += index.name == "PrimaryKey" ? 1 : 0;
        // INF is described with a single blank index name, which produces no CREATE INDEX
        // statement. The check above must still accept the table.
        if (d.schemaTableName == "INF") {
            EXPECT_TRUE(def.indexes.empty());
        }
    }
    // One primary key for each base table except INF: 35 tables give 34.
    EXPECT_EQ(primaryKeys, kBaseTableCount - 1);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(SchemaFile, EveryLaterTableCanBeCreatedFromItsDescription)
{
    // As the opening creates them: a table definition from the description, then its index.
    database->beginTrans();
    for (int i = 1; i <= kLaterTableCount; ++i) {
        SchemaDescriptor d;
        DescribeLaterTable(i, d);
        SCOPED_TRACE(d.schemaTableName.toStdString());
        // Goes through a TableDef and not through SQL text. The second half of the test covers the
        // SQL route for the same descriptions.
        ASSERT_NO_THROW(database->createTable(d.toTableDef()));
        ASSERT_NO_THROW(CreateIndexesFromDescriptor(*database, d));
    }
    database->commitTrans();
    reopen();
    for (int i = 1; i <= kLaterTableCount; ++i) {
        SchemaDescriptor d;
        DescribeLaterTable(i, d);
        SCOPED_TRACE(d.schemaTableName.toStdString());
        ASSERT_TRUE(database->tableNames().contains(d.schemaTableName, Qt::CaseSensitive));
        const db::TableDef def = database->tableDef(d.schemaTableName);
        ASSERT_EQ(qsizetype(def.fields.size()), d.schemaFieldNames.size());
        for (size_t j = 0; j < def.fields.size(); ++j) {
            const qsizetype k = qsizetype(j);
            EXPECT_EQ(def.fields[j].name, d.schemaFieldNames[k]);
            // Relies on the db::DaoType enumerators having the same numbers as the type codes in
            // the descriptor.
            EXPECT_EQ(int(def.fields[j].type), d.schemaFieldTypes[k]);
            // Only Text has a length chosen by the description, so sizes of other types are not
            // compared here.
            if (d.schemaFieldTypes[k] == daocode::Text) {
                EXPECT_EQ(def.fields[j].size, d.schemaFieldSizes[k]);
            }
            // Compares two truth values, which tests both directions: column 0 must be a counter,
            // and a later column must not be one.
            EXPECT_EQ(def.fields[j].attributes == daoattr::Counter, j == 0);
        }
        const db::IndexDef* primary = def.index("PrimaryKey");
        // Stops before the pointer is used if the table has no index of that name.
        ASSERT_NE(primary, nullptr);
        EXPECT_EQ(primary->fields, d.schemaIndexFields[0]);
    }
    // The same descriptions also go through the DDL text.
    TempDir other;
    // A separate file is needed, as the first one already holds tables with these names.
    auto second = db::Database::create(other.file("ddl.db"));
    second->beginTrans();
    for (int i = 1; i <= kLaterTableCount; ++i) {
        SchemaDescriptor d;
        DescribeLaterTable(i, d);
        SCOPED_TRACE(d.schemaTableName.toStdString());
        ASSERT_NO_THROW(CreateTableFromDescriptor(*second, d));
        ASSERT_NO_THROW(CreateIndexesFromDescriptor(*second, d));
    }
    second->commitTrans();
    // This file never received the base tables, so the later ones are all it may hold.
    EXPECT_EQ(second->tableNames().size(), kLaterTableCount);
}

TEST_F(SchemaFile, AcceptsWhatTheDescriptionDoesNotForbid)
{
    // Field names in another letter case, an extra column and an extra index.
    recreate("type_meal", [](SchemaDescriptor& d) { d.schemaFieldNames = QStringList{"id", "TNAME"}; });
    db::FieldDef extra;
    extra.name = "pr_fat";
    extra.type = db::DaoType::Single;
    database->addField("card_recipes", extra);
    database->execute("CREATE INDEX id_type_meal ON card_recipes (id_type_meal);");
    ScriptedMessages messages;
    EXPECT_TRUE(firstMismatch(*database).ok());
}

// One way of altering a correct file and the result it must lead to. `what` only labels a failure;
// `kind` and `message` describe the first difference found after the alteration.
struct Alteration {
    const char* what;
    std::function<void(SchemaFile&)> alter;
    SchemaMismatch::Kind kind;
    QString message;
};

// Puts each alteration through the same steps: change the file, reopen it, find the first
// difference, then run the message-showing check on the table that the difference names.
class SchemaFileAltered : public SchemaFile {
public:
    void run(const Alteration& a)
    {
        SCOPED_TRACE(a.what);
        a.alter(*this);
        reopen();
        const SchemaMismatch m = firstMismatch(*database);
        EXPECT_EQ(m.kind, a.kind);
        EXPECT_EQ(m.message(), a.message);

        // The check shows the message with the error icon and reports the failure.
        ScriptedMessages messages;
        // The expected message has to be registered before the check runs, since the check shows
        // it during the call.
        messages.expect(a.message);
        EXPECT_FALSE(VerifyTableAgainstDescriptor(*database, baseTable(baseTableNumber(m.table))));
        // front() on an empty list is undefined, so the count is asserted before the request is
        // read.
        ASSERT_EQ(messages.requests().size(), 1u);
        EXPECT_EQ(messages.requests().front().text, a.message);
        EXPECT_EQ(messages.requests().front().icon, MsgIcon::Error);
    }
};

TEST_F(SchemaFileAltered, MissingTable)
{
    run({"a table dropped", [](SchemaFile& f) { f.database->dropTable("days"); }, SchemaMismatch::MissingTable,
         "Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: days. Продолжение работы с этим "
         "файлом невозможно."});
}

// The new table differs from the description in its letter case alone, yet it counts as absent.
// The message gives the described name, type_meal, and not the stored one.
TEST_F(SchemaFileAltered, TableNameInAnotherCaseIsMissing)
{
    run({"type_meal stored as TYPE_MEAL",
         [](SchemaFile& f) { f.recreate("type_meal", [](SchemaDescriptor& d) { d.schemaTableName = "TYPE_MEAL"; }); },
         SchemaMismatch::MissingTable,
         "Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: type_meal. Продолжение работы с "
         "этим файлом невозможно."});
}

TEST_F(SchemaFileAltered, MissingField)
{
    run({"a field dropped", [](SchemaFile& f) { f.database->dropField("USERS", "MEMO"); },
         SchemaMismatch::MissingField,
         "Обнаружены ошибки в структуре файла базы данных! В таблице: USERS отсутствует поле: MEMO. Продолжение "
         "работы с этим файлом невозможно."});
}

// A Double is described with size 8 where a Single has 4, but the expected kind is FieldType: a
// wrong type is reported ahead of a wrong size.
TEST_F(SchemaFileAltered, WrongType)
{
    run({"Single re-typed to Double",
         [](SchemaFile& f) { f.database->changeFieldType("recipes", "brutto", db::DaoType::Double); },
         SchemaMismatch::FieldType,
         "Тип данных поля brutto таблицы recipes не соответствует формату. Продолжение работы невозможно."});
}

TEST_F(SchemaFileAltered, WrongSize)
{
    run({"Text(50) present as Text(31)",
         [](SchemaFile& f) { f.database->changeFieldType("type_eating", "shname", db::DaoType::Text, 31); },
         SchemaMismatch::FieldSize,
         "Размер поля shname таблицы type_eating не соответствует формату. Продолжение работы невозможно."});
}

// The size must be equal, not merely sufficient. The previous test refuses a shorter column; this
// one refuses a column wider than described.
TEST_F(SchemaFileAltered, WrongSizeOfTheDocumentNumber)
{
    run({"№docum present as Text(255)",
         [](SchemaFile& f) { f.database->changeFieldType("receipt", "№docum", db::DaoType::Text, 255); },
         SchemaMismatch::FieldSize,
         "Размер поля №docum таблицы receipt не соответствует формату. Продолжение работы невозможно."});
}

TEST_F(SchemaFileAltered, KeyWithoutCounter)
{
    run({"key as a plain Long",
         [](SchemaFile& f) {
             f.recreate("eating", [](SchemaDescriptor& d) {
                 // The column keeps its type and size and loses only the counter attribute.
                 d.schemaFieldAttributes[0] = daoattr::Fixed;
                 // With the index lists emptied the table also lacks its primary key. The expected
                 // kind is still FieldAttributes, so fields are compared before indexes.
                 d.schemaIndexNames.clear();
                 d.schemaIndexFields.clear();
             });
         },
         SchemaMismatch::FieldAttributes,
         "Параметры поля id таблицы eating не соответствуют формату. Продолжение работы невозможно."});
}

TEST_F(SchemaFileAltered, MissingIndex)
{
    run({"table without its primary key",
         [](SchemaFile& f) {
             // Both lists are emptied together because an index name and its field list are paired
             // by position.
             f.recreate("products", [](SchemaDescriptor& d) { d.schemaIndexNames = {}; d.schemaIndexFields = {}; });
         },
         SchemaMismatch::MissingIndex,
         "Обнаружены ошибки в структуре файла базы данных! В таблице: products отсутствует индекс: PrimaryKey. "
         "Продолжение работы с этим файлом невозможно."});
}

TEST_F(SchemaFileAltered, IndexOverOtherFields)
{
    run({"primary key over another field",
         [](SchemaFile& f) {
             // The index keeps its name and covers sname in place of the key, so the look-up by
             // name succeeds and the field list differs.
             f.recreate("supplier", [](SchemaDescriptor& d) { d.schemaIndexFields = QStringList{"+sname"}; });
         },
         SchemaMismatch::IndexFields,
         "Параметры индекса PrimaryKey таблицы supplier не соответствует формату. Продолжение работы невозможно."});
}

TEST_F(SchemaFileAltered, IndexFieldListComparedWithItsLetterCase)
{
    run({"key and primary key over ID",
         [](SchemaFile& f) {
             f.recreate("type_meal", [](SchemaDescriptor& d) {
                 // The field is renamed along with the index so that the index refers to the
                 // column as it is spelt. The renamed column itself passes; the difference
                 // reported is "+ID" against "+id".
                 d.schemaFieldNames[0] = "ID";
                 d.schemaIndexFields = QStringList{"+ID"};
             });
         },
         SchemaMismatch::IndexFields,
         "Параметры индекса PrimaryKey таблицы type_meal не соответствует формату. Продолжение работы невозможно."});
}

TEST_F(SchemaFileAltered, FirstDifferenceInTableOrderIsReported)
{
    run({"two tables altered",
         [](SchemaFile& f) {
             // USERS is base table 35, the last one, and it is altered first on purpose. The
             // report must still name norms, which shows that catalogue order decides and not the
             // order of the changes.
             f.database->dropField("USERS", "PSSW");
             f.database->changeFieldType("norms", "gname", db::DaoType::Memo);
         },
         SchemaMismatch::FieldType,
         "Тип данных поля gname таблицы norms не соответствует формату. Продолжение работы невозможно."});
}

} // namespace

/*
 * Checks that table definitions survive the trip through the database: tables are made or changed,
 * either by DDL text or through calls taking definition objects and field names, then read back
 * with tableDef() and compared field by field and index by index. Where stored rows matter as
 * well, they are read through column() or a recordset, because a schema change must keep the data
 * and the counter along with the definition. Failures are checked from both sides, first that the
 * call throws and then that the tables are still what they were. Several expectations list the
 * exact table names, so they depend on a database that starts with no tables.
 */
#include "DbFixture.h"

#include <QProcess>

using namespace db;

// No setup is added here, so a test creates the tables it needs and can count on finding no
// others.
class TableDefTest : public DbFixture {};

TEST_F(TableDefTest, DdlTypesRoundTripWithTypeSizeAndAttributes)
{
    // The attributes are DAO field flags added together: 1 is a fixed-size field, 2 a
    // variable-size one and 16 a counter. COUNTER therefore reads back as 16 + 1 = 17, a plain
    // LONG as 1 and TEXT as 2. TEXT without a length gets the full 255, while MEMO reports size 0.
    struct Case { const char* ddl; DaoType type; int size; int attributes; };
    const Case cases[] = {
        {"COUNTER", DaoType::Long, 4, 17},        {"AUTOINCREMENT", DaoType::Long, 4, 17},
        {"BIT", DaoType::Boolean, 1, 1},          {"YESNO", DaoType::Boolean, 1, 1},
        {"BYTE", DaoType::Byte, 1, 1},            {"SMALLINT", DaoType::Integer, 2, 1},
        {"SHORT", DaoType::Integer, 2, 1},        {"INTEGER", DaoType::Long, 4, 1},
        {"LONG", DaoType::Long, 4, 1},            {"SINGLE", DaoType::Single, 4, 1},
        {"REAL", DaoType::Single, 4, 1},          {"DOUBLE", DaoType::Double, 8, 1},
        {"FLOAT", DaoType::Double, 8, 1},         {"CURRENCY", DaoType::Currency, 8, 1},
        {"DATETIME", DaoType::Date, 8, 1},        {"TEXT(12)", DaoType::Text, 12, 2},
        {"STRING(40)", DaoType::Text, 40, 2},     {"VARCHAR(255)", DaoType::Text, 255, 2},
        {"TEXT", DaoType::Text, 255, 2},          {"MEMO", DaoType::Memo, 0, 2},
        {"LONGTEXT", DaoType::Memo, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddl);
        // Brackets are needed because the names hold spaces and a sign that a bare name could not
        // carry.
        db->execute(QStringLiteral("CREATE TABLE [t 1] ([Поле №1] %1)").arg(QString::fromUtf8(c.ddl)));
        // Looked up in another case than it was created in; the definition must still give back
        // the name as first written.
        TableDef def = db->tableDef("T 1");
        EXPECT_EQ(def.name, "t 1");
        // An ASSERT rather than an EXPECT, since fields[0] is read right after and would be out of
        // range in an empty list.
        ASSERT_EQ(def.fields.size(), 1u);
        EXPECT_EQ(def.fields[0].name, "Поле №1");
        EXPECT_EQ(def.fields[0].type, c.type);
        EXPECT_EQ(def.fields[0].size, c.size);
        EXPECT_EQ(def.fields[0].attributes, c.attributes);
        // The next case creates the same table name again, so this one has to go first; the check
        // after the loop also relies on it.
        db->execute("DROP TABLE [t 1]");
    }
    EXPECT_TRUE(db->tableNames().isEmpty());
}

TEST_F(TableDefTest, ALongKeyIsNotACounterAndTablesReadInKeyOrder)
{
    // The rows go in as 30, 10, 20 and are read below without ORDER BY, so getting a, b, c shows
    // that the primary key (10, 20, 30) sets the reading order.
    run({"CREATE TABLE k (code LONG CONSTRAINT PrimaryKey PRIMARY KEY, name TEXT(10))",
         "INSERT INTO k VALUES (30, 'c')", "INSERT INTO k VALUES (10, 'a')", "INSERT INTO k VALUES (20, 'b')"});
    TableDef def = db->tableDef("k");
    EXPECT_EQ(def.fields[0].attributes, 1);
    ASSERT_TRUE(def.index("PrimaryKey"));
    EXPECT_TRUE(def.index("PrimaryKey")->primary);
    EXPECT_EQ(column("k", "name"), (QStringList{"a", "b", "c"}));
    EXPECT_THROW(db->execute("INSERT INTO k VALUES (10, 'x')"), DbError);
    // A new, never used table numbers its counter from 1.
    run({"CREATE TABLE n (id COUNTER PRIMARY KEY, v LONG)", "INSERT INTO n (v) VALUES (5)"});
    EXPECT_EQ(column("n", "id"), QStringList{"1"});
}

TEST_F(TableDefTest, MemoHasTextAffinityAndIntegersStayWhole)
{
    // Three conversions on storing: the memo keeps the leading zeros of '0012', the text '12'
    // becomes an integer in the LONG field, and 45000 is taken as days counted from 30.12.1899,
    // which gives 15.03.2023.
    run({"CREATE TABLE t (m MEMO, l LONG, d DATETIME)", "INSERT INTO t VALUES ('0012', '12', 45000)"});
    auto rs = db->openRecordset("t");
    EXPECT_EQ(rs->value("m").toString(), "0012");
    EXPECT_EQ(rs->value("l").typeId(), QMetaType::Int);
    EXPECT_EQ(rs->value("d").toDateTime().date(), QDate(2023, 3, 15));
}

TEST_F(TableDefTest, IndexNamesArePerTableAndKeepTheirFieldLists)
{
    // The index name x is used on both a and b, and is a column name there too, so any mix-up
    // between tables would show. Table b leaves its key unnamed and is expected to get the name
    // PrimaryKey; c, d and e get their keys afterwards through WITH PRIMARY.
    run({"CREATE TABLE a (id COUNTER, x TEXT(10), y LONG, CONSTRAINT PrimaryKey PRIMARY KEY (id))",
         "CREATE TABLE b (id COUNTER PRIMARY KEY, x TEXT(10))",
         "CREATE INDEX x ON a (x DESC, y)", "CREATE UNIQUE INDEX x ON b (x)",
         "CREATE TABLE c (k1 LONG, k2 TEXT(5), v DOUBLE)", "CREATE INDEX pk ON c (k2, k1 DESC) WITH PRIMARY",
         "CREATE TABLE d (id COUNTER, v LONG)", "CREATE INDEX PrimaryKey ON d (id DESC) WITH PRIMARY",
         "CREATE TABLE e ([id] INTEGER, v LONG)", "CREATE INDEX PrimaryKey ON e (id) WITH PRIMARY"});
    // In fields, + marks an ascending and - a descending column, joined by semicolons in index
    // order: (k2, k1 DESC) reads back as "+k2;-k1". Every primary case is expected to be unique as
    // well, though WITH PRIMARY does not say so.
    struct Case { const char* table; const char* index; const char* fields; bool primary; bool unique; };
    const Case cases[] = {
        {"a", "PrimaryKey", "+id", true, true}, {"a", "x", "-x;+y", false, false},
        {"b", "PrimaryKey", "+id", true, true}, {"b", "x", "+x", false, true},
        {"c", "pk", "+k2;-k1", true, true},     {"d", "PrimaryKey", "-id", true, true},
        {"e", "PrimaryKey", "+id", true, true},
    };
    for (const Case& c : cases) {
        // The first operand has to be a std::string, because two C strings cannot be joined with
        // +.
        SCOPED_TRACE(std::string(c.table) + "." + c.index);
        TableDef def = db->tableDef(c.table);
        const IndexDef* ix = def.index(c.index);
        ASSERT_TRUE(ix);
        EXPECT_EQ(ix->name, c.index);
        EXPECT_EQ(ix->fields, c.fields);
        EXPECT_EQ(ix->primary, c.primary);
        EXPECT_EQ(ix->unique, c.unique);
    }
    EXPECT_EQ(db->tableDef("a").indexes.size(), 2u);
    // The key was added after the table and runs descending, yet id must still be a counter.
    EXPECT_EQ(db->tableDef("d").fields[0].attributes, 17);
    EXPECT_EQ(db->tableDef("e").fields[0].attributes, 1);   // a Long key is not a counter
    run({"DROP INDEX x ON a"});
    EXPECT_FALSE(db->tableDef("a").index("x"));
    EXPECT_TRUE(db->tableDef("b").index("x"));
    // The primary key of c refuses a duplicate.
    run({"INSERT INTO c VALUES (1, 'a', 0)"});
    EXPECT_THROW(db->execute("INSERT INTO c VALUES (1, 'a', 0)"), DbError);
}

TEST_F(TableDefTest, CreateTableFromDefinitionObjects)
{
    TableDef def;
    def.name = "Блюда";
    // Size 0 is passed for the types whose size follows from the type; the two flags combine to
    // the 17 expected below.
    def.fields = {{"id", DaoType::Long, 0, AutoIncrField | FixedField, false},
                  {"name", DaoType::Text, 100, 0, true},
                  {"weight", DaoType::Single, 0, 0, false},
                  {"made", DaoType::Date, 0, 0, false}};
    def.indexes = {{"PrimaryKey", "+id", true, true}, {"name", "+name", false, false}};
    db->createTable(def);
    EXPECT_THROW(db->createTable(def), DbError);
    // The same name in another case must clash too. These are Cyrillic letters, which SQLite's
    // built-in case folding does not cover, as it handles ASCII alone.
    def.name = "блюда";
    EXPECT_THROW(db->createTable(def), DbError);
    TableDef back = db->tableDef("БЛЮДА");
    EXPECT_EQ(back.name, "Блюда");
    ASSERT_EQ(back.fields.size(), 4u);
    EXPECT_EQ(back.fields[0].attributes, 17);
    EXPECT_EQ(back.fields[1].size, 100);
    EXPECT_TRUE(back.fields[1].required);
    EXPECT_EQ(back.fields[2].type, DaoType::Single);
    ASSERT_EQ(back.indexes.size(), 2u);
    // Exactly one name, in its first spelling, shows that the two refused calls added nothing.
    EXPECT_EQ(db->tableNames(), QStringList{"Блюда"});
    EXPECT_TRUE(db->hasTable("блюда"));
}

TEST_F(TableDefTest, RenameAddAndDropFields)
{
    run({"CREATE TABLE t (id COUNTER PRIMARY KEY, a TEXT(10), b LONG)", "INSERT INTO t (a, b) VALUES ('x', 1)",
         "CREATE INDEX b ON t (b)"});
    // Table and field are both given in another case than they were created in, and the new name
    // is not ASCII; the value 'x' must then be found under it.
    db->renameField("T", "A", "Имя");
    run({"ALTER TABLE t ADD COLUMN c DOUBLE", "ALTER TABLE t ADD d TEXT(3)"});
    EXPECT_THROW(db->execute("ALTER TABLE t DROP COLUMN b"), DbError);    // in an index, as in Jet
    // The order matters: once index b is gone, the same DROP COLUMN that was refused above goes
    // through.
    run({"DROP INDEX b ON t", "ALTER TABLE t DROP COLUMN b"});
    TableDef def = db->tableDef("t");
    QStringList names;
    for (const FieldDef& f : def.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{"id", "Имя", "c", "d"}));
    EXPECT_EQ(column("SELECT [Имя] FROM t", "Имя"), QStringList{"x"});
    EXPECT_THROW(db->renameField("t", "nosuch", "z"), DbError);
    // The new name already belongs to another field of the table, so the rename is refused.
    EXPECT_THROW(db->renameField("t", "c", "d"), DbError);
}

TEST_F(TableDefTest, ChangeFieldTypeConvertsAndKeepsKeysIndexesAndCounter)
{
    // Deleting row 3 leaves 2 as the highest id while 3 has already been given out, which is what
    // the counter check at the end of this test needs.
    run({"CREATE TABLE t (id COUNTER PRIMARY KEY, q TEXT(10), n LONG)", "CREATE INDEX q ON t (q)",
         "INSERT INTO t (q, n) VALUES ('1,5', 1)", "INSERT INTO t (q, n) VALUES ('2.25', 2)",
         "INSERT INTO t (q, n) VALUES (Null, 3)", "DELETE FROM t WHERE n = 3"});
    // The texts '1,5' and '2.25' use different decimal marks and must both convert, to 1.5 and
    // 2.25. The field is also indexed, and that index must still be there afterwards.
    db->changeFieldType("t", "q", DaoType::Double);
    run({"ALTER TABLE t ALTER COLUMN n TEXT(20)"});
    TableDef def = db->tableDef("t");
    EXPECT_EQ(def.field("q")->type, DaoType::Double);
    EXPECT_EQ(def.field("n")->type, DaoType::Text);
    EXPECT_EQ(def.field("n")->size, 20);
    EXPECT_EQ(def.fields[0].attributes, 17);
    EXPECT_TRUE(def.index("PrimaryKey"));
    EXPECT_TRUE(def.index("q"));
    EXPECT_EQ(column("SELECT q FROM t ORDER BY id", "q"), (QStringList{"1.5", "2.25"}));
    // A Single becomes the text of its own digits.
    run({"CREATE TABLE s (w SINGLE)"});
    {
        // The inner block ends the recordset before the field type of its table is changed.
        auto rs = db->openRecordset("s");
        rs->addNew();
        rs->setValue("w", "0,1");
        rs->update();
    }
    // A Single holding 0.1 becomes about 0.100000001490116 when widened to a double, so a
    // conversion by way of double would store those extra digits instead of "0,1".
    db->changeFieldType("s", "w", DaoType::Text, 20);
    EXPECT_EQ(column("s", "w"), QStringList{"0,1"});
    // The counter goes on after the highest number ever given, not the highest left.
    run({"INSERT INTO t (n) VALUES ('x')"});
    EXPECT_EQ(column("SELECT id FROM t WHERE n = 'x'", "id"), QStringList{"4"});
}

TEST_F(TableDefTest, ChangeFieldTypeIsAllOrNothing)
{
    run({"CREATE TABLE t (id COUNTER PRIMARY KEY, a TEXT(10), r DOUBLE)", "CREATE UNIQUE INDEX r ON t (r)",
         "INSERT INTO t (a, r) VALUES ('12', 1.2)", "INSERT INTO t (a, r) VALUES ('нет', 1.4)"});
    struct Case { const char* field; DaoType type; int size; };
    const Case cases[] = {
        {"a", DaoType::Long, 0},    // 'нет' cannot become a number: fails while copying
        {"a", DaoType::Text, 2},    // 'нет' is too long
        {"r", DaoType::Long, 0},    // 1.2 and 1.4 both become 1: the unique index fails at the very end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_THROW(db->changeFieldType("t", c.field, c.type, c.size), DbError);
        TableDef def = db->tableDef("t");
        EXPECT_EQ(def.field("a")->type, DaoType::Text);
        EXPECT_EQ(def.field("a")->size, 10);
        EXPECT_EQ(def.field("r")->type, DaoType::Double);
        EXPECT_TRUE(def.index("r"));
        // A table left over from a failed change would show up here as a second name.
        EXPECT_EQ(db->tableNames(), QStringList{"t"});
        EXPECT_EQ(column("SELECT a FROM t ORDER BY id", "a"), (QStringList{"12", "нет"}));
        EXPECT_EQ(column("SELECT r FROM t ORDER BY id", "r"), (QStringList{"1.2", "1.4"}));
    }
    // Inside a transaction too: the failure leaves the transaction usable and the table as it was.
    db->beginTrans();
    run({"INSERT INTO t (a, r) VALUES ('7', 7)"});
    // This is the first case again, now with an uncommitted row in the table; the failure may undo
    // its own work but not that insert.
    EXPECT_THROW(db->changeFieldType("t", "a", DaoType::Long), ConversionError);
    // If the failed change had ended the outer transaction, this commit would throw, and the row
    // '7' would be missing from the result below.
    db->commitTrans();
    EXPECT_EQ(column("SELECT a FROM t ORDER BY id", "a"), (QStringList{"12", "нет", "7"}));
}

TEST_F(TableDefTest, DdlFormsGiveTheDefinitionsJetWouldKeep)
{
    struct Case { const char* ddl; const char* table; const char* field; bool required; const char* index; const char* fields; bool primary; bool unique; };
    // The cases build on one another, as nothing is dropped between them: the fourth alters table
    // c from the third, and d refers to a. Field x of c turns from not required to required once
    // it becomes the primary key, and an unnamed UNIQUE on a column gives an index named after
    // that column.
    const Case cases[] = {
        {"CREATE TABLE a (id AUTOINCREMENT(1, 1) CONSTRAINT pk PRIMARY KEY, n TEXT(5) NOT NULL)", "a", "n", true, "pk", "+id", true, true},
        {"CREATE TABLE b ([код] LONG NOT NULL UNIQUE, v DOUBLE DEFAULT 0)", "b", "код", true, "код", "+код", false, true},
        {"CREATE TABLE c (x SHORT, y SHORT, CONSTRAINT xy UNIQUE (x, y DESC))", "c", "x", false, "xy", "+x;-y", false, true},
        {"ALTER TABLE c ADD CONSTRAINT PrimaryKey PRIMARY KEY (x)", "c", "x", true, "PrimaryKey", "+x", true, true},
        {"CREATE TABLE d (s STRING(10), FOREIGN KEY (s) REFERENCES a (n))", "d", "s", false, nullptr, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddl);
        db->execute(QString::fromUtf8(c.ddl));
        TableDef def = db->tableDef(QString::fromUtf8(c.table));
        ASSERT_TRUE(def.field(QString::fromUtf8(c.field)));
        EXPECT_EQ(def.field(QString::fromUtf8(c.field))->required, c.required);
        // A null index name stands for a table expected to have no index at all: the foreign key
        // of d must not appear as one.
        if (!c.index) {
            EXPECT_TRUE(def.indexes.empty());
            continue;
        }
        const IndexDef* ix = def.index(QString::fromUtf8(c.index));
        ASSERT_TRUE(ix);
        EXPECT_EQ(ix->fields, c.fields);
        EXPECT_EQ(ix->primary, c.primary);
        EXPECT_EQ(ix->unique, c.unique);
    }
    // The key on x has to outlast both the removal of the other constraint and the type change of
    // y.
    run({"ALTER TABLE c DROP CONSTRAINT xy", "ALTER TABLE c ALTER COLUMN y TEXT(4)"});
    EXPECT_FALSE(db->tableDef("c").index("xy"));
    EXPECT_EQ(db->tableDef("c").field("y")->type, DaoType::Text);
    EXPECT_TRUE(db->tableDef("c").index("PrimaryKey"));
}

TEST_F(TableDefTest, BadDdlIsRefusedWithTheStatement)
{
    // TEXT(300) goes past the 255 accepted in the type test, and the last statement repeats a
    // column name that differs only in case.
    const char* bad[] = {"CREATE TABLE t (a NOSUCHTYPE)", "CREATE TABLE t (a TEXT(300))", "CREATE TABLE (a LONG)",
                         "DROP TABLE nosuch", "ALTER TABLE nosuch ADD COLUMN a LONG", "CREATE INDEX i ON nosuch (a)",
                         "CREATE TABLE t (a LONG, A TEXT)"};
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        try {
            db->execute(QString::fromUtf8(sql));
            // This records the failure without leaving the loop, so the remaining statements are
            // still tried.
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.statement(), QString::fromUtf8(sql));
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    // No refused statement may leave a table behind, not even those that failed over a single
    // column.
    EXPECT_TRUE(db->tableNames().isEmpty());
}

TEST_F(TableDefTest, SelectIntoMakesATableWithTheSourceTypes)
{
    run({"CREATE TABLE s (id COUNTER PRIMARY KEY, name TEXT(20), d DATETIME, q SINGLE)",
         "INSERT INTO s (name, d, q) VALUES ('a', #1/2/2025#, 1.5)"});
    // The result is the number of rows copied. Types and the text size carry over to the new
    // table, but the counter does not: id arrives as a plain Long with attributes 1 instead of 17.
    EXPECT_EQ(db->execute("SELECT id, name, d, q INTO copy FROM s"), 1);
    TableDef def = db->tableDef("copy");
    ASSERT_EQ(def.fields.size(), 4u);
    EXPECT_EQ(def.fields[0].type, DaoType::Long);
    EXPECT_EQ(def.fields[0].attributes, 1);
    EXPECT_EQ(def.fields[1].size, 20);
    EXPECT_EQ(def.fields[2].type, DaoType::Date);
    EXPECT_EQ(def.fields[3].type, DaoType::Single);
    // The target exists by now, and SELECT INTO must refuse it rather than replace it or add to
    // it.
    EXPECT_THROW(db->execute("SELECT id INTO copy FROM s"), DbError);
}

#include "MaintenanceFixture.h"

#include "data/common/AppState.h"
#include "data/maintenance/CurrentSchema.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "support/ScriptedMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>

namespace {

class OpenAndVerifyDatabaseTest : public MaintenanceFixture {};

// What SQLite itself holds of a file's schema: each table's columns (declared type, NOT NULL, default,
// key), each index's columns and order, and the counters' last values (a counter still at 0 is the same
// as none: a table rebuilt while empty keeps one).
QString physicalSchema(const QString& file)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return QStringLiteral("cannot open");
    QString out;
    const auto run = [&](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        sqlite3_finalize(st);
    };
    QStringList tables, indexes;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, "SELECT type, name FROM sqlite_master ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "table") == 0 ? tables : indexes) << name;
    }
    sqlite3_finalize(st);
    for (const QString& t : tables) {
        out += QStringLiteral("TABLE ") + t + QLatin1Char('\n');
        run(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo('%1')").arg(t));
        run(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list('%1') ORDER BY name").arg(t));
    }
    for (const QString& i : indexes) {
        out += QStringLiteral("INDEX ") + i + QLatin1Char('\n');
        run(QStringLiteral("SELECT seqno, name, \"desc\", key FROM pragma_index_xinfo('%1')").arg(i));
    }
    run(QStringLiteral("SELECT name, seq FROM sqlite_sequence WHERE seq > 0 ORDER BY name"));
    sqlite3_close(handle);
    return out;
}

TEST_F(OpenAndVerifyDatabaseTest, CreateCallMakesTheBaseTablesAndOneEmptyInfRow)
{
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), true));
    auto db = open();
    EXPECT_EQ(db->tableNames().size(), 35);
    EXPECT_TRUE(db->hasTable(QStringLiteral("type_meal")));
    EXPECT_FALSE(db->hasTable(QStringLiteral("STORAGES")));
    EXPECT_EQ(count(*db, QStringLiteral("select * from INF")), 1);
    auto inf = db->openRecordset(QStringLiteral("INF"));
    EXPECT_FALSE(inf->value(QStringLiteral("IDLU")).isNull());
    EXPECT_TRUE(inf->value(QStringLiteral("appMajor")).isNull());
}

TEST_F(OpenAndVerifyDatabaseTest, OpenCallBringsANewFileToTheCurrentSchema)
{
    makeCurrentFile();
    auto db = open();
    // Later tables 1..35 with their seeds; 36..38 never.
    EXPECT_EQ(db->tableNames().size(), 35 + 35);
    EXPECT_FALSE(db->hasTable(QStringLiteral("UCHZHIR")));
    EXPECT_EQ(value(*db, QStringLiteral("select name as v from STORAGES")).toString(), QStringLiteral("Склад №1"));
    EXPECT_EQ(count(*db, QStringLiteral("select * from NAMETABLE")), 43);
    EXPECT_EQ(count(*db, QStringLiteral("select * from NAMETABLE where nomTable=29")), 5);
    EXPECT_EQ(value(*db, QStringLiteral("select shnamev as v from VALUTA")).toString(), QStringLiteral("руб."));
    EXPECT_EQ(value(*db, QStringLiteral("select status as v from VALUTA")).toInt(), -1);
    EXPECT_EQ(value(*db, QStringLiteral("select namesh as v from RECEPTUR")).toString(), QStringLiteral("Сборник"));
    EXPECT_EQ(count(*db, QStringLiteral("select * from CARD_VITAMIN")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("select * from RASPS_CALL")), 0);
    // Added and re-typed columns.
    EXPECT_EQ(fieldType(*db, QStringLiteral("products"), QStringLiteral("PNAME")), db::DaoType::Memo);
    EXPECT_EQ(fieldName(*db, QStringLiteral("products"), QStringLiteral("pname")), QStringLiteral("PNAME"));
    EXPECT_EQ(fieldType(*db, QStringLiteral("PLSTOIM"), QStringLiteral("STOIM")), db::DaoType::Double);
    EXPECT_EQ(fieldName(*db, QStringLiteral("PLSTOIM"), QStringLiteral("stoim")), QStringLiteral("STOIM"));
    EXPECT_EQ(fieldType(*db, QStringLiteral("card_recipes"), QStringLiteral("ORGOC")), db::DaoType::Memo);
    EXPECT_EQ(fieldType(*db, QStringLiteral("receipt"), QStringLiteral("SUM")), db::DaoType::Double);
    EXPECT_EQ(fieldType(*db, QStringLiteral("INF"), QStringLiteral("5week")), db::DaoType::Long);
    EXPECT_EQ(fieldType(*db, QStringLiteral("order_point"), QStringLiteral("quantity")), db::DaoType::Single);
    EXPECT_EQ(fieldType(*db, QStringLiteral("order_point"), QStringLiteral("quantity1")), db::DaoType::Single);
    EXPECT_EQ(fieldType(*db, QStringLiteral("card_recipes"), QStringLiteral("number")), db::DaoType::Text);
    EXPECT_EQ(fieldName(*db, QStringLiteral("card_recipes"), QStringLiteral("number1")), QStringLiteral("number1"));
    // "procNe" of addition 2 stands for "ProcNe" of addition 11.
    EXPECT_EQ(fieldName(*db, QStringLiteral("products"), QStringLiteral("ProcNe")), QStringLiteral("procNe"));
    EXPECT_EQ(fieldType(*db, QStringLiteral("products"), QStringLiteral("procNe")), db::DaoType::Single);
    // The INF row got its initial values and the stamp.
    auto inf = db->openRecordset(QStringLiteral("INF"));
    EXPECT_EQ(inf->value(QStringLiteral("TaimOut")).toInt(), 150);
    EXPECT_EQ(inf->value(QStringLiteral("vidsbornik")).toInt(), -1);
    EXPECT_EQ(inf->value(QStringLiteral("VestSkl")).toInt(), -1);
    EXPECT_EQ(inf->value(QStringLiteral("NewSanpin")).toInt(), 0);
    EXPECT_EQ(inf->value(QStringLiteral("NewSanpinSCH")).toInt(), 1);
    EXPECT_EQ(inf->value(QStringLiteral("Galka")).toInt(), -1);
    EXPECT_EQ(inf->value(QStringLiteral("allrazd")).toInt(), -1);
    EXPECT_EQ(inf->value(QStringLiteral("wordAll")).toInt(), 0);
    EXPECT_EQ(inf->value(QStringLiteral("appMajor")).toInt(), 11);
    EXPECT_EQ(inf->value(QStringLiteral("appMinor")).toInt(), 0);
    EXPECT_EQ(inf->value(QStringLiteral("appRevision")).toInt(), 16);
    // Key indexes on the id columns.
    const db::TableDef recipes = db->tableDef(QStringLiteral("recipes"));
    EXPECT_NE(recipes.index(QStringLiteral("id_card_recipes")), nullptr);
    EXPECT_NE(recipes.index(QStringLiteral("id_product")), nullptr);
    EXPECT_NE(db->tableDef(QStringLiteral("PLSTOIM")).index(QStringLiteral("IDPLS")), nullptr);
    // The dates the later documents are found by.
    EXPECT_NE(db->tableDef(QStringLiteral("expence_docum")).index(QStringLiteral("ddate")), nullptr);
    EXPECT_NE(db->tableDef(QStringLiteral("spisanie")).index(QStringLiteral("wdate")), nullptr);
    EXPECT_FALSE(appState().silentCalculation);
}

// A file of an earlier version has no index on the documents' dates nor on the outputs by card and eater
// type: the opening adds them and changes nothing else.
TEST_F(OpenAndVerifyDatabaseTest, OpeningAFileWithoutTheDocumentDateIndexesAddsThemAlone)
{
    makeCurrentFile();
    QString before;
    {
        auto db = open();
        db->dropIndex(QStringLiteral("expence_docum"), QStringLiteral("ddate"));
        db->dropIndex(QStringLiteral("spisanie"), QStringLiteral("wdate"));
        db->dropIndex(QStringLiteral("output"), QStringLiteral("id_card_recipe_id_type_eating"));
        insert(*db, QStringLiteral("expence_docum"), {{"№docum", QStringLiteral("7")}, {"status", -1}});
        before = dump(*db);
    }
    {
        ScriptedMessages msgs;
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    }
    auto db = open();
    const QString after = dump(*db);
    EXPECT_NE(db->tableDef(QStringLiteral("expence_docum")).index(QStringLiteral("ddate")), nullptr);
    EXPECT_NE(db->tableDef(QStringLiteral("spisanie")).index(QStringLiteral("wdate")), nullptr);
    QStringList added = after.split(QLatin1Char('\n'));
    for (const QString& line : before.split(QLatin1Char('\n')))
        added.removeOne(line);
    EXPECT_EQ(added, (QStringList{QStringLiteral("  INDEX ddate +ddate 0"),
                                  QStringLiteral("  INDEX id_card_recipe_id_type_eating +id_card_recipe;+id_type_eating 0"),
                                  QStringLiteral("  INDEX wdate +wdate 0")}));
}

TEST_F(OpenAndVerifyDatabaseTest, CreationAtTheCurrentSchemaMakesTheFileTheCreateAndOpenCallsMake)
{
    makeCurrentFile();
    const QString fresh = m_dir.file(QStringLiteral("fresh.db"));
    {
        ScriptedMessages msgs;   // no box expected
        auto db = CreateDatabaseAtCurrentSchema(fresh);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->transactionLevel(), 0);
    }
    EXPECT_EQ(physicalSchema(fresh).toStdString(), physicalSchema(path()).toStdString());
    QString made;
    {
        auto upgraded = open();
        auto db = db::Database::open(fresh);
        made = dump(*db);
        EXPECT_EQ(made.toStdString(), dump(*upgraded).toStdString());
    }
    // The open call finds nothing to do in it.
    {
        ScriptedMessages msgs;
        ASSERT_TRUE(OpenAndVerifyDatabase(fresh, false));
    }
    auto db = db::Database::open(fresh);
    EXPECT_EQ(dump(*db).toStdString(), made.toStdString());
}

TEST_F(OpenAndVerifyDatabaseTest, CreationAtTheCurrentSchemaLeavesAnExistingFileAsItWas)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: "));
    EXPECT_FALSE(CreateDatabaseAtCurrentSchema(path()));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database"));
}

TEST_F(OpenAndVerifyDatabaseTest, SecondOpeningOfAnUpToDateFileChangesNothingAndSaysNothing)
{
    makeCurrentFile();
    QString before;
    {
        auto db = open();
        before = dump(*db);
    }
    ScriptedMessages msgs;   // no box expected
    ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_EQ(dump(*db), before);
}

TEST_F(OpenAndVerifyDatabaseTest, MissingFileIsReportedAndNothingIsCreated)
{
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Файл базы данных ") + path() + QStringLiteral(" не найден!"));
    EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(OpenAndVerifyDatabaseTest, CreateCallOnAnExistingFileLeavesItUntouched)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: "));
    EXPECT_FALSE(OpenAndVerifyDatabase(path(), true));
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Error);
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database"));
}

TEST_F(OpenAndVerifyDatabaseTest, FileHeldByAnotherOpenerNeedsExclusiveAccess)
{
    makeCurrentFile();
    auto holder = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Для открытия базы данных: ") + path()
                + QStringLiteral(" требуется монопольный доступ. Закройте все программы, использующие эту базу данных, "
                                 "после чего запустите программу \"Korvel\" заново."));
    EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Warning);
}

TEST_F(OpenAndVerifyDatabaseTest, SharedOpeningOfAHeldFileNamesTheExclusiveHolder)
{
    makeCurrentFile();
    auto holder = open();
    appState().multiUserMode = true;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("База данных ") + path()
                + QStringLiteral(" открыта в режиме монопольного доступа. Закройте все программы, использующие эту базу "
                                 "данных, после чего запустите программу \"Korvel\" заново."));
    EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
    EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Warning);
}

TEST_F(OpenAndVerifyDatabaseTest, FileThatIsNotADatabaseCannotBeOpened)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Файл ") + path() + QStringLiteral(" не является базой данных программы или поврежден"));
    EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
    EXPECT_EQ(QFileInfo(path()).size(), 4096);
}

TEST_F(OpenAndVerifyDatabaseTest, NewerFileIsUpgradedButKeepsItsStamp)
{
    makeCurrentFile();
    {
        auto db = open();
        setStamp(*db, 11, 0, 17);
        db->dropTable(QStringLiteral("SEZON"));
    }
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Версия базы данных новее, чем версия программы. Для работы с этой базой рекомендуется "
                                   "обновить программу."));
        EXPECT_TRUE(OpenAndVerifyDatabase(path(), false));
        EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Information);
    }
    auto db = open();
    EXPECT_TRUE(db->hasTable(QStringLiteral("SEZON")));
    EXPECT_EQ(value(*db, QStringLiteral("select appRevision as v from INF")).toInt(), 17);
}

TEST_F(OpenAndVerifyDatabaseTest, VersionIsComparedAsOneNumber)
{
    makeCurrentFile();
    {
        auto db = open();
        setStamp(*db, 10, 999, 999);
    }
    ScriptedMessages msgs;   // older: no message
    EXPECT_TRUE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_EQ(value(*db, QStringLiteral("select appMajor as v from INF")).toInt(), 11);
    EXPECT_EQ(value(*db, QStringLiteral("select appMinor as v from INF")).toInt(), 0);
    EXPECT_EQ(value(*db, QStringLiteral("select appRevision as v from INF")).toInt(), 16);
}

TEST_F(OpenAndVerifyDatabaseTest, VerificationFailureStopsBeforeTheLaterStages)
{
    makeCurrentFile();
    {
        auto db = open();
        db->dropField(QStringLiteral("type_eating"), QStringLiteral("shname"));
        db->dropTable(QStringLiteral("STORAGES"));
        setStamp(*db, 10, 0, 0);
    }
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: type_eating отсутствует поле: "
                               "shname. Продолжение работы с этим файлом невозможно."));
    EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
    auto db = open();
    EXPECT_FALSE(db->hasTable(QStringLiteral("STORAGES")));
    EXPECT_EQ(value(*db, QStringLiteral("select appMajor as v from INF")).toInt(), 10);
}

TEST_F(OpenAndVerifyDatabaseTest, DroppedLaterTablesAreMadeAgainWithTheirLaterColumns)
{
    makeCurrentFile();
    {
        auto db = open();
        db->dropTable(QStringLiteral("VREM_TAB_KOL"));
        db->dropTable(QStringLiteral("AVTZAK1"));
    }
    {
        ScriptedMessages msgs;
        EXPECT_TRUE(OpenAndVerifyDatabase(path(), false));
    }
    auto db = open();
    EXPECT_FALSE(fieldName(*db, QStringLiteral("AVTZAK1"), QStringLiteral("status")).isEmpty());
    EXPECT_FALSE(fieldName(*db, QStringLiteral("VREM_TAB_KOL"), QStringLiteral("idss_verm")).isEmpty());
}

} // namespace

namespace {

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs SQL on a file as another program would, outside the program's database layer.
void runOutside(const QString& file, const char* sql)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

}  // namespace

// A file that brings a trigger (here one that deletes every product when the organisation is saved) and
// a view is opened only when the user lets them be removed; refused, it stays byte for byte as it was.
TEST_F(OpenAndVerifyDatabaseTest, TriggersAndViewsAFileBringsAreRemovedOnlyWhenTheUserAgrees)
{
    makeCurrentFile();
    {
        auto db = open();
        for (int i = 0; i < 3; ++i)
            db->execute(QStringLiteral("INSERT INTO products (PNAME, id_ed_izmer) VALUES ('Продукт %1', 1)").arg(i));
    }
    runOutside(path(), "CREATE TRIGGER wipe_products AFTER UPDATE ON INF BEGIN DELETE FROM products; END;"
                       "CREATE VIEW menu_view AS SELECT * FROM products;");
    const QByteArray before = fileBytes(path());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("есть объекты, которых программа не создает: триггер «wipe_products», представление «menu_view»"),
                    MsgAnswer::No)
            .expect(QStringLiteral("не открыт: в нем есть триггеры или представления, которых программа не создает"));
        EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
    }
    EXPECT_EQ(fileBytes(path()), before);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить их и открыть базу данных?"), MsgAnswer::Yes);
        ASSERT_TRUE(OpenAndVerifyDatabase(path(), false));
    }
    auto db = open();
    EXPECT_EQ(count(*db, QStringLiteral("select * from products")), 3);
    // The organisation saved: the products stay.
    db->execute(QStringLiteral("UPDATE INF SET Naim = 'Детский сад № 1'"));
    EXPECT_EQ(count(*db, QStringLiteral("select * from products")), 3);
    db.reset();
    EXPECT_FALSE(physicalSchema(path()).contains(QStringLiteral("menu_view")));
    // A second opening has nothing to ask.
    ScriptedMessages msgs;
    EXPECT_TRUE(OpenAndVerifyDatabase(path(), false));
}

// Another program's SQLite file is refused as it is: not switched to the write-ahead log, not changed.
TEST_F(OpenAndVerifyDatabaseTest, AnotherProgramsFileIsRefusedWithoutBeingChanged)
{
    runOutside(path(), "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes (body) VALUES ('x');");
    const QByteArray before = fileBytes(path());
    ASSERT_GT(before.size(), 19);
    ASSERT_EQ(before.at(18), 1);   // the rollback journal
    {
        ScriptedMessages msgs;
        msgs.expect(QString());
        EXPECT_FALSE(OpenAndVerifyDatabase(path(), false));
    }
    const QByteArray after = fileBytes(path());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-wal")));
}

// The file the program makes holds no trigger and no view, and only tables the program names.
TEST_F(OpenAndVerifyDatabaseTest, TheProgramsOwnFileHoldsNothingItCannotName)
{
    makeCurrentFile();
    QSet<QString> named = {QStringLiteral("korvel_querydefs"), QStringLiteral("sqlite_sequence")};
    for (const db::TableDef& table : DescribeCurrentSchema().tables)
        named.insert(table.name.toLower());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT type, name FROM sqlite_master WHERE type <> 'index'", -1, &st, nullptr);
    int tables = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        EXPECT_EQ(type, QStringLiteral("table")) << name.toStdString();
        EXPECT_TRUE(named.contains(name.toLower())) << name.toStdString();
        ++tables;
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    EXPECT_GT(tables, 30);
}

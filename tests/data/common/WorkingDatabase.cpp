/*
 * Creates a database file in a temporary directory and makes it the program's current database for
 * the lifetime of one object. Statements go through appState().currentDatabase, the same slot the
 * tested code uses, so both see the same data. There is one such slot, so two objects must not be
 * alive at once. Tables come only with createTables, which lets a test also run on an empty file.
 * A failing statement is turned into a test failure and does not end the test.
 */
#include "WorkingDatabase.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

// m_dir is a member and so already exists when this body asks it for a path. Whatever database was
// current before is replaced and is not put back later.
WorkingDatabase::WorkingDatabase()
{
    appState().currentDatabase = db::Database::create(m_dir.file(QStringLiteral("work.db")));
}

// The body runs before m_dir is destroyed, so the file is closed before its directory goes. The
// check allows for a test that has already cleared the current database.
WorkingDatabase::~WorkingDatabase()
{
    if (appState().currentDatabase)
        appState().currentDatabase->close();
    appState().currentDatabase.reset();
}

// Reports a failing statement with its text and the error, as a non-fatal failure: the test goes
// on, and later checks may fail as a consequence. Needs a current database, since the pointer is
// used unchecked.
void WorkingDatabase::exec(const QString& jetSql)
{
    try {
        appState().currentDatabase->execute(jetSql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "statement failed: " << jetSql.toStdString() << "\n" << e.what();
    }
}

// exec catches the errors of single statements, so one bad statement does not skip the commit. If
// the second of three fails, the first and third are still executed and commitTrans is still
// reached.
void WorkingDatabase::execAll(const QStringList& statements)
{
    // One transaction: one write to the disk for the whole fixture.
    appState().currentDatabase->beginTrans();
    for (const QString& s : statements)
        exec(s);
    appState().currentDatabase->commitTrans();
}

// Call it once per database: a second call would try to create tables that exist, and each
// statement would be reported as a failure. The tables start empty and declare no keys or
// relations, so a test can insert rows in any order, also with links that lead nowhere. A column
// needed by a newly tested routine has to be added here.
void WorkingDatabase::createTables()
{
    // Square brackets surround names that the SQL would otherwise misread: words with a meaning of
    // their own, such as replace and date, and names with the № sign.
    execAll({
        QStringLiteral("CREATE TABLE type_meal (id COUNTER, tname TEXT(255))"),
        QStringLiteral("CREATE TABLE type_culinary (id COUNTER, cname TEXT(255))"),
        QStringLiteral("CREATE TABLE card_recipes (id COUNTER, cname TEXT(255), id_type_meal LONG, "
                       "id_type_culinary LONG, [number] TEXT(50), numRec TEXT(50), id_receptur LONG)"),
        QStringLiteral("CREATE TABLE type_eating (id COUNTER, ename TEXT(255), shname TEXT(50), status BIT, "
                       "id_type_menu LONG)"),
        QStringLiteral("CREATE TABLE recipes (id COUNTER, id_card_recipes LONG, id_product LONG, brutto SINGLE, "
                       "netto SINGLE, isComment BIT, isVariant BIT, id_MainCard LONG, comment TEXT(255), isCard BIT)"),
        QStringLiteral("CREATE TABLE output (id COUNTER, id_card_recipe LONG, id_type_eating LONG, output1 LONG)"),
        QStringLiteral("CREATE TABLE eating (id COUNTER, ename TEXT(100))"),
        QStringLiteral("CREATE TABLE norms (id COUNTER, id_type_eating LONG, norm SINGLE, id_product LONG, "
                       "gname TEXT(255))"),
        QStringLiteral("CREATE TABLE norms_point (IDNP COUNTER, id_norms LONG, id_eating LONG, kol SINGLE)"),
        QStringLiteral("CREATE TABLE fnorms (IDF COUNTER, id_type_eating LONG, nfat SINGLE)"),
        QStringLiteral("CREATE TABLE fnorms_vit (idfv COUNTER, idf LONG, kol SINGLE)"),
        QStringLiteral("CREATE TABLE product_group (id COUNTER, pname TEXT(255))"),
        QStringLiteral("CREATE TABLE day_menu (id COUNTER, ddate DATETIME, status BIT, id_type_menu LONG, nom TEXT(10))"),
        QStringLiteral("CREATE TABLE products (id COUNTER, id_ed_izmer LONG, id_product_group LONG, pname TEXT(255))"),
        QStringLiteral("CREATE TABLE vitamin (id COUNTER, vname TEXT(255), shname TEXT(50))"),
        QStringLiteral("CREATE TABLE [replace] (id COUNTER, id_product LONG, id_product_replace LONG, "
                       "pr_weight SINGLE, repl_weight SINGLE)"),
        QStringLiteral("CREATE TABLE storage (id COUNTER, id_product LONG, quantity SINGLE, id_receipt LONG, "
                       "cost SINGLE, id_ed_izmer LONG, status BIT, IDSS LONG, rddate DATETIME)"),
        QStringLiteral("CREATE TABLE spisanie_point (id COUNTER, id_spisanie LONG, id_storage LONG, quantity SINGLE)"),
        QStringLiteral("CREATE TABLE expense (id COUNTER, id_storage LONG, quantity SINGLE, id_expence_docum LONG, "
                       "id_type_eating LONG)"),
        QStringLiteral("CREATE TABLE receipt (id COUNTER, [№docum] TEXT(20), id_supplier LONG, rdate DATETIME, "
                       "status BIT)"),
        QStringLiteral("CREATE TABLE spisanie (id COUNTER, [№docum] TEXT(20), wdate DATETIME, status BIT)"),
        QStringLiteral("CREATE TABLE expence_docum (id COUNTER, [№docum] TEXT(20), ddate DATETIME, status BIT)"),
        QStringLiteral("CREATE TABLE orders (id COUNTER, odate DATETIME, [№docum] TEXT(20), id_supplier LONG, "
                       "status BIT, status1 BIT)"),
        QStringLiteral("CREATE TABLE supplier (id COUNTER, sname TEXT(255))"),
        QStringLiteral("CREATE TABLE ed_izmer (id COUNTER, ename TEXT(50), koef SINGLE)"),
        QStringLiteral("CREATE TABLE days (id COUNTER, dname TEXT(255), id_type_menu LONG)"),
        QStringLiteral("CREATE TABLE INF (IDLU COUNTER, eatings BIT, VestSkl BIT)"),
        QStringLiteral("CREATE TABLE type_menu (id COUNTER, tname TEXT(255), status LONG, sezon LONG)"),
        QStringLiteral("CREATE TABLE STORAGES (IDSS COUNTER, name TEXT(255))"),
        QStringLiteral("CREATE TABLE NAMETABLE (IDNT COUNTER, namePole TEXT(255), nomTable LONG, xpole LONG)"),
        QStringLiteral("CREATE TABLE VALUTA (IDVAL COUNTER, namev TEXT(255), shnamev TEXT(50), status BIT)"),
        QStringLiteral("CREATE TABLE MENUTR (IDM COUNTER, [date] DATETIME, status BIT)"),
        QStringLiteral("CREATE TABLE MENUTM (IDTM COUNTER, IDM LONG, ID_day_menu LONG)"),
        QStringLiteral("CREATE TABLE MENUTR_POINT1 (IDMP1 COUNTER, id_type_eating LONG, IDM1 LONG)"),
        QStringLiteral("CREATE TABLE RECEPTUR (ID COUNTER, namev TEXT(255), namesh TEXT(100))"),
        QStringLiteral("CREATE TABLE ROOM (idRoom COUNTER, Name TEXT(255))"),
        QStringLiteral("CREATE TABLE OBORUDOV (idObor COUNTER, Naim TEXT(255), Marka TEXT(255))"),
    });
}

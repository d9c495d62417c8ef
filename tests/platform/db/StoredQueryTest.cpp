#include "DbFixture.h"

#include <QProcess>

using namespace db;

class StoredQueryTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        run({"CREATE TABLE p (id COUNTER PRIMARY KEY, name TEXT(20), price DOUBLE)",
             "INSERT INTO p (name, price) VALUES ('a', 1)", "INSERT INTO p (name, price) VALUES ('b', 5)",
             "INSERT INTO p (name, price) VALUES ('c', 10)"});
    }
};

TEST_F(StoredQueryTest, QueriesReadQueriesAndPersist)
{
    db->createQueryDef("cheap", "SELECT * FROM p WHERE price < 8");
    db->createQueryDef("Дешёвые_Б", "SELECT name FROM cheap WHERE name <> 'a';");
    EXPECT_EQ(column("SELECT * FROM [дешёвые_б]", "name"), QStringList{"b"});
    // Replacing a query changes what the queries built on it see.
    db->createQueryDef("CHEAP", "SELECT * FROM p WHERE price < 100");
    EXPECT_EQ(column("SELECT * FROM Дешёвые_Б ORDER BY name", "name"), (QStringList{"b", "c"}));
    EXPECT_EQ(db->queryDefNames(), (QStringList{"CHEAP", "Дешёвые_Б"}));
    db->close();
    db = Database::open(path());
    EXPECT_TRUE(db->hasQueryDef("cheap"));
    EXPECT_EQ(db->queryDefSql("cheap"), "SELECT * FROM p WHERE price < 100");
    EXPECT_EQ(column("Дешёвые_Б", "name").size(), 2);
    db->deleteQueryDef("cheap");
    db->deleteQueryDef("cheap");    // deleting a missing query is no error
    EXPECT_EQ(db->queryDefNames(), QStringList{"Дешёвые_Б"});
    EXPECT_THROW(db->openRecordset("Дешёвые_Б"), DbError);
    EXPECT_FALSE(db->tableNames().contains("korvel_querydefs"));
}

TEST_F(StoredQueryTest, BareNamesFindAQuerysDottedColumnAndUnknownNamesAreErrors)
{
    run({"CREATE TABLE s (id COUNTER PRIMARY KEY, p_id LONG, qty DOUBLE)", "INSERT INTO s (p_id, qty) VALUES (3, 1)",
         "INSERT INTO s (p_id, qty) VALUES (1, 2)", "INSERT INTO s (p_id, qty) VALUES (2, 3)"});
    // both sources have id, so the queries name their columns "p.id" and "s.id"
    db->createQueryDef("ps", "SELECT p.id, s.id, name FROM p, s WHERE p.id = s.p_id");
    db->createQueryDef("big", "SELECT p.id, name FROM p, s WHERE p.id = s.p_id AND s.qty > 1");
    EXPECT_EQ(db->openRecordset("ps")->fieldNames(), (QStringList{"p.id", "s.id", "name"}));
    EXPECT_EQ(column("SELECT name FROM big ORDER BY id DESC", "name"), (QStringList{"b", "a"}));
    EXPECT_EQ(column("SELECT Count(id) AS n FROM (SELECT DISTINCT name, p.id FROM p, s WHERE p.id = s.p_id)", "n"),
              QStringList{"3"});
    // a name nothing has, or two columns share, is refused rather than read as a text
    for (const char* sql : {"SELECT nosuch FROM p", "SELECT name FROM p ORDER BY nosuch", "SELECT id FROM ps"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(column(QString::fromUtf8(sql), "name"), DbError);
    }
}

TEST_F(StoredQueryTest, ActionQueriesRunByNameAndNamesDoNotClashWithTables)
{
    db->createQueryDef("raise", "UPDATE p SET price = price * 2 WHERE price > 4");
    EXPECT_EQ(db->execute("raise"), 2);
    EXPECT_EQ(column("SELECT price FROM p ORDER BY id", "price"), (QStringList{"1", "10", "20"}));
    EXPECT_THROW(db->createQueryDef("P", "SELECT 1"), DbError);
    EXPECT_THROW(db->execute("CREATE TABLE raise (a LONG)"), DbError);
}

TEST_F(StoredQueryTest, OnlyTheProgramsOwnQueriesAreListed)
{
    db->createQueryDef("mine", "SELECT * FROM p");
    db->close();
    QProcess shell;
    shell.start("sqlite3", {path(), "CREATE VIEW theirs AS SELECT 1;"});
    ASSERT_TRUE(shell.waitForFinished(20000));
    ASSERT_EQ(shell.exitCode(), 0);
    db = Database::open(path());
    EXPECT_EQ(db->queryDefNames(), QStringList{"mine"});
    EXPECT_FALSE(db->hasQueryDef("theirs"));
    EXPECT_EQ(db->tableNames(), QStringList{"p"});
}

TEST_F(StoredQueryTest, TransactionsNestCommitAndRollBack)
{
    db->beginTrans();
    run({"INSERT INTO p (name) VALUES ('t1')"});
    db->beginTrans();
    run({"INSERT INTO p (name) VALUES ('t2')"});
    db->rollback();
    db->beginTrans();
    run({"INSERT INTO p (name) VALUES ('t3')"});
    db->createQueryDef("inner", "SELECT 1");
    db->commitTrans();
    db->commitTrans();
    EXPECT_EQ(column("SELECT name FROM p WHERE name LIKE 't*' ORDER BY name", "name"), (QStringList{"t1", "t3"}));
    db->beginTrans();
    run({"DELETE FROM p", "CREATE TABLE gone (a LONG)"});
    db->createQueryDef("gone_q", "SELECT 1");
    db->rollback();
    EXPECT_EQ(column("SELECT count(*) AS n FROM p", "n"), QStringList{"5"});
    EXPECT_FALSE(db->hasTable("gone"));
    EXPECT_FALSE(db->hasQueryDef("gone_q"));
    EXPECT_TRUE(db->hasQueryDef("inner"));
    EXPECT_THROW(db->commitTrans(), DbError);
    EXPECT_EQ(db->transactionLevel(), 0);
    // A table and a query made in a nested level that was kept, read there, and then undone with the
    // outer level: statements on them are refused afterwards, however well they were known inside.
    db->beginTrans();
    db->beginTrans();
    run({"CREATE TABLE inside (a LONG)", "INSERT INTO inside (a) VALUES (4)"});
    db->createQueryDef("inside_q", "SELECT a FROM inside");
    db->commitTrans();
    db->beginTrans();
    run({"INSERT INTO p (name) VALUES ('t4')"});
    db->rollback();
    EXPECT_EQ(column("SELECT a FROM inside_q WHERE a > 1", "a"), QStringList{"4"});
    db->rollback();
    EXPECT_FALSE(db->hasTable("inside"));
    EXPECT_FALSE(db->hasQueryDef("inside_q"));
    EXPECT_THROW(column("SELECT a FROM inside_q WHERE a > 1", "a"), DbError);
    EXPECT_THROW(column("SELECT a FROM inside WHERE a > 1", "a"), DbError);
}

// A rollback that undid rows only leaves the tables and stored queries as they were, so what the
// connection knows of them stays: an action tried in a transaction that is rolled back and then made
// must not translate its statements twice. A statement joining 40 stored queries costs more to
// translate than to run on three rows: translated anew after each of 40 rollbacks it took 11 times its
// first run, kept it takes half of one (3 allowed).
TEST_F(StoredQueryTest, ARollbackOfRowsOnlyKeepsTheTranslations)
{
    QString joins = QStringLiteral("q0 AS a0");
    for (int i = 0; i < 40; ++i) {
        db->createQueryDef(QStringLiteral("q%1").arg(i), QStringLiteral("SELECT id, name, price FROM p WHERE price < %1").arg(100 + i));
        if (i > 0)
            joins = QStringLiteral("(%1 LEFT JOIN q%2 AS a%2 ON a%2.id = a0.id)").arg(joins).arg(i);
    }
    const QString statement = QStringLiteral("SELECT a0.name FROM %1 WHERE a0.price < 8 ORDER BY a0.name").arg(joins);
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    };
    double start = cpuMs();
    ASSERT_EQ(column(statement, "name"), (QStringList{"a", "b"}));
    const double first = cpuMs() - start;
    start = cpuMs();
    for (int i = 0; i < 40; ++i) {
        db->beginTrans();
        run({"INSERT INTO p (name, price) VALUES ('d', 2)"});
        db->rollback();
        ASSERT_EQ(column(statement, "name"), (QStringList{"a", "b"}));
    }
    EXPECT_LT(cpuMs() - start, 3 * first) << "the first run took " << first << " ms";
    EXPECT_EQ(column("SELECT name FROM p ORDER BY id", "name"), (QStringList{"a", "b", "c"}));
}

TEST_F(StoredQueryTest, ReplacingAQueryRetranslatesOnlyItsReaders)
{
    db->createQueryDef("cheap", "SELECT * FROM p WHERE price < 8");
    db->createQueryDef("names", "SELECT name FROM cheap WHERE price > 0");
    db->createQueryDef("other", "SELECT name FROM p WHERE price > 6");
    // Statements of every cached kind: with literals of their own, without, through another query.
    EXPECT_EQ(column("SELECT name FROM cheap WHERE price > 2", "name"), QStringList{"b"});
    EXPECT_EQ(column("SELECT name FROM names ORDER BY name", "name"), (QStringList{"a", "b"}));
    EXPECT_EQ(column("SELECT name FROM other", "name"), QStringList{"c"});
    db->createQueryDef("cheap", "SELECT * FROM p WHERE price >= 5");
    EXPECT_EQ(column("SELECT name FROM cheap WHERE price > 2 ORDER BY name", "name"), (QStringList{"b", "c"}));
    EXPECT_EQ(column("SELECT name FROM cheap WHERE price > 6", "name"), QStringList{"c"});
    EXPECT_EQ(column("SELECT name FROM names ORDER BY name", "name"), (QStringList{"b", "c"}));
    EXPECT_EQ(column("SELECT name FROM other", "name"), QStringList{"c"});
    // A query deleted and made again under the same name is read anew too.
    db->deleteQueryDef("cheap");
    EXPECT_THROW(column("SELECT name FROM names", "name"), DbError);
    db->createQueryDef("cheap", "SELECT * FROM p WHERE name = 'a'");
    EXPECT_EQ(column("SELECT name FROM names", "name"), QStringList{"a"});
}

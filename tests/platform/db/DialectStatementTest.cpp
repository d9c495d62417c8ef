// Jet data-changing statements, result column names and the translator's own errors.

#include "DialectFixture.h"

using namespace dialect_test;

namespace {

// Each test starts from the same four small tables, sends Jet SQL through the fixture and compares
// the outcome as text: rows parted by ";", fields by "|", and a null shown as <Null>. A statement
// that succeeds without giving rows yields an empty string, while a failure yields text starting
// with "ERROR: ".
class DialectStatementTest : public DialectTest {
protected:
    void SetUp() override
    {
        DialectTest::SetUp();
        table(QStringLiteral("norms"), {"id:k", "gname:t", "kol:r", "ddate:d", "status:b"});
        table(QStringLiteral("norms_point"), {"id:k", "id_norms:i", "val:r", "txt:t"});
        table(QStringLiteral("menutr"), {"idm:k", "name:t"});
        // idm and name exist in both menutr and menutm, idtm only here. The column name tests rest
        // on that overlap, so renaming a column changes which results carry a qualifier.
        table(QStringLiteral("menutm"), {"idm:i", "idtm:i", "name:t"});
        // A status of -1 is Jet's True, so norms 1 and 3 count as true and 2 as false. The mixed
        // letter case lets later conditions in capitals show that Cyrillic text compares without
        // regard to case.
        raw(QStringLiteral("INSERT INTO norms VALUES (1,'Молоко',1,45000,-1),(2,'хлеб',2,45001,0),(3,'Мясо',3,45002,-1)"));
        // Rows 1 and 2 belong to norm 1, row 3 to norm 2 and row 4 to norm 3. The spaces around
        // the first text and the null in the last are used by the Trim, "is null" and null-copying
        // checks.
        raw(QStringLiteral("INSERT INTO norms_point VALUES (1,1,10,' a '),(2,1,20,'b'),(3,2,30,'c'),(4,3,40,NULL)"));
        raw(QStringLiteral("INSERT INTO menutr VALUES (1,'a'),(2,'b')"));
        raw(QStringLiteral("INSERT INTO menutm VALUES (1,10,'x'),(2,20,'y')"));
    }

    // Sorting by id fixes the row order for the text comparison, so this works only for tables
    // that have an id column.
    QString all(const char* table) { return run(QStringLiteral("select * from %1 order by id").arg(QLatin1String(table))); }
};

TEST_F(DialectStatementTest, DeleteForms)
{
    // Each expected text lists the rows that survive. With status = True, norms 1 and 3 match, so
    // points 1, 2 and 4 go and only "3|2|30|c" stays; the norms rows serve only to choose.
    const Case cases[] = {
        {"DELETE norms_point.* From norms_point WHERE norms_point.id_norms=1;", "3|2|30|c;4|3|40|<Null>"},
        {"DELETE * from norms_point where id=3", "1|1|10| a ;2|1|20|b;4|3|40|<Null>"},
        {"delete from norms_point where txt is null", "1|1|10| a ;2|1|20|b;3|2|30|c"},
        {"DELETE np.* FROM norms_point AS np WHERE np.val > 15", "1|1|10| a "},
        {"DELETE norms_point.* From norms_point,norms WHERE norms.id=norms_point.id_norms and norms.gname=\"МОЛОКО\"",
         "3|2|30|c;4|3|40|<Null>"},
        {"DELETE norms_point.* FROM norms_point INNER JOIN norms ON norms.id = norms_point.id_norms WHERE norms.status = True",
         "3|2|30|c"},
        {"DELETE norms_point.* From norms_point;", ""},
    };
    for (const Case& c : cases) {
        // each case on fresh tables
        TearDown();
        // The framework calls TearDown once more after the test body, so the loop has to leave a
        // set-up fixture behind.
        SetUp();
        EXPECT_EQ(run(QString::fromUtf8(c.jet)), QString()) << c.jet << "\n" << m_lastSql.toStdString();
        EXPECT_EQ(all("norms_point").toStdString(), std::string(c.expected)) << c.jet << "\n" << m_lastSql.toStdString();
    }
}

TEST_F(DialectStatementTest, UpdateForms)
{
    EXPECT_EQ(run("UPDATE norms_point SET  norms_point.txt = Trim([norms_point]![txt]) where id=1"), QString());
    // The brackets make any space that Trim left behind visible in the result.
    EXPECT_EQ(run("select \"[\" & txt & \"]\" from norms_point where id=1"), QStringLiteral("[a]"));

    EXPECT_EQ(run("UPDATE norms_point INNER JOIN norms ON norms.id = norms_point.id_norms "
                  "SET norms_point.val = norms_point.val + norms.kol WHERE norms.status = -1"),
              QString()) << m_lastSql.toStdString();
    // Norm 1 adds its kol of 1 to points 1 and 2 (10 to 11, 20 to 21), norm 3 adds 3 to point 4
    // (40 to 43), and point 3 keeps 30 because norm 2 has status 0.
    EXPECT_EQ(run("select val from norms_point order by id"), QStringLiteral("11;21;30;43"));

    EXPECT_EQ(run("UPDATE norms_point AS p, norms AS n SET p.txt = n.gname WHERE n.id = p.id_norms AND n.gname = \"ХЛЕБ\""),
              QString()) << m_lastSql.toStdString();
    EXPECT_EQ(run("select txt from norms_point where id = 3"), QStringLiteral("хлеб"));

    // Neither gname nor txt is qualified, so the table to change must be found from the column
    // set: here it is norms, the second one in the join. The null txt of point 4 is copied as
    // null.
    EXPECT_EQ(run("UPDATE norms_point INNER JOIN norms ON norms.id = norms_point.id_norms SET gname = txt WHERE norms_point.id = 4"),
              QString()) << m_lastSql.toStdString();
    EXPECT_EQ(run("select gname from norms where id = 3"), QStringLiteral("<Null>"));

    // a table joined to itself: the SET names the unaliased copy, so that copy's rows change
    EXPECT_EQ(run("UPDATE norms_point INNER JOIN norms_point AS child ON child.id = norms_point.id + 1 "
                  "SET norms_point.txt = \"prev\" WHERE child.id = 4"),
              QString()) << m_lastSql.toStdString();
    // Child 4 pairs with row 3, since 3 + 1 = 4. An answer of 4 would mean the aliased copy had
    // been changed instead.
    EXPECT_EQ(run("select id from norms_point where txt = \"prev\""), QStringLiteral("3"));

    // text written into number and date columns is converted as Jet does
    EXPECT_EQ(run("UPDATE norms SET kol = \"12,5\", ddate = \"05.03.2024\", status = True WHERE id = 2"), QString());
    // The quoted date is read day first, so "05.03.2024" is 5 March, day 45356; True is stored as
    // -1.
    EXPECT_EQ(run("select kol, ddate, status from norms where id = 2"), QStringLiteral("12.5|45356|-1"));
    // Here the text comes from a function rather than a literal, so the conversion has to act on
    // the computed value.
    EXPECT_EQ(run("UPDATE norms SET kol = trim(\" 7,25 \") WHERE id = 2"), QString());
    EXPECT_EQ(run("select kol from norms where id = 2"), QStringLiteral("7.25"));
}

TEST_F(DialectStatementTest, InsertForms)
{
    EXPECT_EQ(run("INSERT INTO norms (gname, kol, ddate, status) VALUES (\"Сыр\", \"2,5\", #3/5/2024#, True)"), QString())
        << m_lastSql.toStdString();
    EXPECT_EQ(run("INSERT INTO norms (gname, kol, ddate) VALUES ('Соль', 1.5, \"06.03.2024\")"), QString());
    // A date between # signs is read month first, so #3/5/2024# is 5 March (45356), while the
    // quoted "06.03.2024" is day first and gives 45357. The omitted status stays null.
    EXPECT_EQ(run("select gname, kol, ddate, status from norms where id > 3 order by id"),
              QStringLiteral("Сыр|2.5|45356|-1;Соль|1.5|45357|<Null>"));
    // Relies on the first insert above having received id 4 with kol 2.5, which makes val 25.
    EXPECT_EQ(run("INSERT INTO norms_point (id_norms, val) SELECT n.id, n.kol * 10 FROM norms AS n WHERE n.id = 4"), QString());
    EXPECT_EQ(run("select id_norms, val from norms_point where id > 4"), QStringLiteral("4|25"));
}

TEST_F(DialectStatementTest, SelectIntoGivesCreateTableAs)
{
    const db::TranslatedSql t = translate("select n.* into strelk from (select * from norms where status=-1) as n");
    EXPECT_EQ(t.kind, db::SqlKind::SelectInto);
    EXPECT_EQ(t.targetTable, QStringLiteral("strelk"));
    // Translating only produces the statement and the target name; the table comes into being when
    // the SQL is run here.
    raw(t.sql);
    EXPECT_EQ(run("select gname from strelk order by id"), QStringLiteral("Молоко;Мясо")) << t.sql.toStdString();
}

TEST_F(DialectStatementTest, ResultColumnNamesFollowJet)
{
    EXPECT_EQ(names("select * from menutr, menutm where menutm.idm=menutr.idm"),
              QStringList({"menutr.idm", "menutr.name", "menutm.idm", "idtm", "menutm.name"}));
    EXPECT_EQ(names("select * from menutr as r, menutm as m"), QStringList({"r.idm", "r.name", "m.idm", "idtm", "m.name"}));
    EXPECT_EQ(names("select r.*, m.idtm from menutr as r, menutm as m"), QStringList({"r.idm", "r.name", "idtm"}));
    // The qualifier depends on the tables in FROM, not on the selected columns: menutm also has
    // idm and name, so r.idm keeps its prefix although m.idm is not selected. With menutr alone,
    // as in the next check, the prefix goes.
    EXPECT_EQ(names("select r.idm, r.name, idtm from menutr as r, menutm as m"), QStringList({"r.idm", "r.name", "idtm"}));
    EXPECT_EQ(names("select r.idm, r.name from menutr as r"), QStringList({"idm", "name"}));
    EXPECT_EQ(names("select c.idm as cid, r.idm, idtm, c.idm from menutr as r, menutm as c"),
              QStringList({"cid", "r.idm", "idtm", "c.idm"}));
    // These two tables share no column name, so nothing is qualified, and selecting name a second
    // time simply repeats it.
    EXPECT_EQ(names("select *, name from norms_point as p, menutr as r"),
              QStringList({"id", "id_norms", "val", "txt", "idm", "name", "name"}));
    // a column found in a derived table is named after it; a query's "x.field" is read as q.field too
    EXPECT_EQ(names("select d.idm, m.idm, d.name from (select idm, name from menutr) as d, menutm as m"),
              QStringList({"d.idm", "m.idm", "d.name"}));
    EXPECT_EQ(names("select q.name, q.idm from (select r.idm, r.name from menutr as r, menutm as c) as q"),
              QStringList({"r.name", "r.idm"}));
    // Only unnamed expressions use up a number: m takes none, so the third column is Expr1001 and
    // not Expr1002.
    EXPECT_EQ(names("select count(*), max(kol) as m, kol*2 from norms"), QStringList({"Expr1000", "m", "Expr1001"}));
    EXPECT_EQ(names("select [Count-id] from (select count(id) AS [Count-id] from norms)"), QStringList({"Count-id"}));

    // a name two sources share is as ambiguous as in Jet; a name only one has needs no qualifier
    EXPECT_TRUE(run("select idm from menutr, menutm").startsWith(QStringLiteral("ERROR: ambiguous column name")));
    EXPECT_EQ(run("select idtm from menutr left join menutm on menutm.idm = menutr.idm where idtm is null"), QString());
    EXPECT_EQ(run("select menutr.name from menutr left join menutm on menutm.idm = menutr.idm where idtm = 10"),
              QStringLiteral("a"));

    // kinds the recordset needs
    const db::TranslatedSql t = translate("select ddate, ddate + 1 as nxt, gname & \"\" as g, status, kol from norms");
    // Stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(t.columns.size(), 5u);
    EXPECT_EQ(t.columns[0].hint, db::ColumnHint::Date);
    EXPECT_EQ(t.columns[1].hint, db::ColumnHint::Date);
    EXPECT_EQ(t.columns[2].hint, db::ColumnHint::Text);
    EXPECT_EQ(t.columns[3].hint, db::ColumnHint::Boolean);
    EXPECT_EQ(t.columns[0].sourceTable, QStringLiteral("norms"));
    EXPECT_EQ(t.columns[0].sourceColumn, QStringLiteral("ddate"));
    // A computed column reports no source table even when it is built from a single field, though
    // it still keeps the Date hint.
    EXPECT_TRUE(t.columns[1].sourceTable.isEmpty());
}

TEST_F(DialectStatementTest, HiddenRowidsPerSourceTable)
{
    db::TranslateOptions o;
    o.addRowids = true;
    const db::TranslatedSql t =
        translate("select p.val, n.gname from norms_point as p inner join norms as n on n.id = p.id_norms where p.id = 2", o);
    // The hidden rowids follow the visible columns, one per source in FROM order, so with two
    // visible columns they sit at indexes 2 and 3.
    EXPECT_EQ(t.visibleColumnCount, 2);
    ASSERT_EQ(t.sources.size(), 2u);
    EXPECT_EQ(t.sources[0].table, QStringLiteral("norms_point"));
    EXPECT_EQ(t.sources[0].rowidColumn, 2);
    EXPECT_EQ(t.sources[1].table, QStringLiteral("norms"));
    EXPECT_EQ(t.sources[1].rowidColumn, 3);
    EXPECT_EQ(t.columns[1].sourceAlias, QStringLiteral("n"));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_db, t.sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << t.sql.toStdString();
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Point 2 belongs to norm 1, so the two rowids differ and a swap between the sources would
    // show.
    EXPECT_EQ(sqlite3_column_int(st, 2), 2);
    EXPECT_EQ(sqlite3_column_int(st, 3), 1);
    sqlite3_finalize(st);

    // grouped results have no rows to write back
    const db::TranslatedSql g = translate("select count(*) from norms", o);
    EXPECT_EQ(g.visibleColumnCount, 1);
    EXPECT_TRUE(g.sql.indexOf(QStringLiteral("rowid")) < 0);
}

TEST_F(DialectStatementTest, BadTextGivesRussianMessage)
{
    // The texts fail for different reasons: an unclosed quote, bracket or parenthesis, a date with
    // no valid month in either order, leftover words, a DELETE target absent from FROM, and a
    // TRANSFORM statement.
    const char* bad[] = {
        "select \"abc from norms",
        "select [abc from norms",
        "select * from norms where ddate = #13/13/2024#",
        "select * from norms where (id = 1",
        "select * from norms where id = 1 garbage garbage",
        "DELETE nosuch.* FROM norms",
        "TRANSFORM First(kol) AS x SELECT gname FROM norms GROUP BY gname PIVOT status",
    };
    for (const char* sql : bad) {
        try {
            translate(QString::fromUtf8(sql));
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_TRUE(e.message().contains(QRegularExpression(QStringLiteral("[а-я]")))) << e.message().toStdString();
            // The error must carry the Jet text exactly as it was passed in, not a partly
            // translated form.
            EXPECT_EQ(e.statement(), QString::fromUtf8(sql));
        }
    }
}

} // namespace

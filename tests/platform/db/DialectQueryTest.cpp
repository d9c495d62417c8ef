// Jet statements run on SQLite through the translator, grouped by feature, with the rows Jet gives.

#include "DialectFixture.h"

using namespace dialect_test;

namespace {

class DialectQueryTest : public DialectTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        DialectTest::SetUp();
        table(QStringLiteral("products"), {"id:k", "pname:t", "id_ed_izmer:i", "cost:r", "trueVit:b", "sezon:i"});
        table(QStringLiteral("ed_izmer"), {"id:k", "ename:t", "koef:r"});
        table(QStringLiteral("storage"), {"id:k", "id_product:i", "quantity:r", "rdate:d", "rddate:d", "status:b", "№docum:t"});
        table(QStringLiteral("expense"), {"id:k", "id_storage:i", "quantity:r", "ddate:d"});
        table(QStringLiteral("t5"), {"id:k", "5week:i", "date:d", "sum:r", "day:i", "time:d", "do:i", "status:b"});
        table(QStringLiteral("menutr"), {"idm:k", "name:t"});
        table(QStringLiteral("menutm"), {"idm:i", "idtm:i", "name:t"});
        raw(QStringLiteral("INSERT INTO products VALUES (1,'Молоко',1,55.5,-1,NULL),(2,'молоко сгущённое',1,120,0,1),"
                           "(3,'Ёжевика',2,300.25,0,2),(4,'Апельсин',2,80,-1,NULL),(5,'яблоко',2,NULL,0,0),"
                           "(6,'Banana',2,70,0,NULL)"));
        raw(QStringLiteral("INSERT INTO ed_izmer VALUES (1,'л',1),(2,'кг',1000)"));
        raw(QStringLiteral("INSERT INTO storage VALUES (1,1,10,45000,NULL,-1,'А-1'),(2,1,5.5,45001.5,45001,0,NULL),"
                           "(3,2,3,45002,NULL,-1,'Б-2'),(4,4,7,45003.25,NULL,-1,'В-3')"));
        raw(QStringLiteral("INSERT INTO expense VALUES (1,1,2,45000.5),(2,1,1.5,45001),(3,3,3,45002)"));
        raw(QStringLiteral("INSERT INTO t5 VALUES (1,3,45000,12.5,5,0.5,7,-1)"));
        raw(QStringLiteral("INSERT INTO menutr VALUES (1,'a'),(2,'b'),(3,'c')"));
        raw(QStringLiteral("INSERT INTO menutm VALUES (1,10,'x'),(2,20,'y')"));
        query(QStringLiteral("prihod"),
              QStringLiteral("SELECT s.id_product, sum(s.quantity) AS q FROM storage AS s WHERE s.status=-1 GROUP BY s.id_product;"));
        query(QStringLiteral("ostatok"),
              QStringLiteral("SELECT p.pname, prihod.q FROM products AS p INNER JOIN prihod ON p.id = prihod.id_product"));
        // a stored chain as the stock queries build it: quantities in, out, and the balance over both
        query(QStringLiteral("prihods"),
              QStringLiteral("SELECT storage.id, storage.quantity FROM storage WHERE IIf([storage].[status]=-1,-1,0)=-1"));
        query(QStringLiteral("rashods"),
              QStringLiteral("SELECT expense.id_storage, sum(expense.quantity) AS r FROM expense "
                             "WHERE ddate <= #3/16/2023# GROUP BY expense.id_storage"));
        query(QStringLiteral("ostatokStors"),
              QStringLiteral("SELECT [prihods].id, prihods.quantity-iif(r>0,r,0) AS ostatok FROM prihods "
                             "LEFT JOIN rashods ON rashods.id_storage = [prihods].id"));
        query(QStringLiteral("ccu"),
              QStringLiteral("SELECT p.pname, p.id, s.quantity AS w FROM products AS p, storage AS s WHERE s.id_product = p.id"));
        query(QStringLiteral("loopA"), QStringLiteral("select * from loopB"));
        query(QStringLiteral("loopB"), QStringLiteral("select * from loopA"));
        query(QStringLiteral("cc"),
              QStringLiteral("SELECT p.id, e.id, p.pname FROM products AS p, ed_izmer AS e WHERE p.id_ed_izmer=e.id "
                             "ORDER BY p.id; union all SELECT p.id, e.id, p.pname FROM products AS p, ed_izmer AS e "
                             "WHERE p.id=1 AND e.id=2;"));
    }
};

TEST_P(DialectQueryTest, GivesJetResult)
{
    const Case& c = GetParam();
    const QString got = run(QString::fromUtf8(c.jet));
    EXPECT_EQ(got.toStdString(), std::string(c.expected)) << "SQLite: " << m_lastSql.toStdString();
}

TEST_P(DialectQueryTest, GivesJetResultThroughTheCache)
{
    const Case& c = GetParam();
    m_useCache = true;
    for (int pass = 0; pass < 2; ++pass) {
        const QString got = run(QString::fromUtf8(c.jet));
        EXPECT_EQ(got.toStdString(), std::string(c.expected)) << "pass " << pass << " SQLite: " << m_lastSql.toStdString();
    }
}

TEST_P(DialectQueryTest, GivesJetResultWithLiteralsBound)
{
    const Case& c = GetParam();
    m_useBound = true;
    for (int pass = 0; pass < 2; ++pass) {
        const QString got = run(QString::fromUtf8(c.jet));
        EXPECT_EQ(got.toStdString(), std::string(c.expected)) << "pass " << pass << " SQLite: " << m_lastSql.toStdString();
    }
}

TEST_F(DialectQueryTest, BoundStatementsShareOneShape)
{
    m_useBound = true;
    EXPECT_EQ(run("select pname from products where id = 1 and pname <> \"x\""), QStringLiteral("Молоко"));
    const QString shape = m_lastSql;
    EXPECT_EQ(run("select pname from products where id = 4 and pname <> 'x'"), QStringLiteral("Апельсин"));
    EXPECT_EQ(m_lastSql, shape);
    EXPECT_EQ(run("select pname from products where id = 2 and pname <> \"МОЛОКО сгущённое\""), QString());
    EXPECT_EQ(run("select count(*) from storage where rdate >= #3/16/2023# and rdate < #03/18/2023#"), QStringLiteral("2"));
    EXPECT_EQ(run("select count(*) from storage where rdate >= #3/15/2023# and rdate < #03/18/2023 12:00#"), QStringLiteral("4"));
    EXPECT_EQ(run("select id from products where pname like \"*ОЛОК*\" order by id"), QStringLiteral("1;2"));
    EXPECT_EQ(run("select id from products where pname like \"я*\" order by id"), QStringLiteral("5"));
    EXPECT_EQ(run("select count(*) from storage where rdate = #2/30/2023#").left(6), QStringLiteral("ERROR:"));
}

TEST_F(DialectQueryTest, StatementsDifferingInLiteralsShareOneTranslation)
{
    m_useCache = true;
    EXPECT_EQ(run("select pname from products where id = 1 and pname <> \"x\""), QStringLiteral("Молоко"));
    EXPECT_EQ(run("select pname from products where id = 4 and pname <> 'x'"), QStringLiteral("Апельсин"));
    EXPECT_EQ(run("select pname from products where id = 2.0 and pname <> \"молоко сгущённое\""), QString());
    EXPECT_EQ(run("select count(*) from storage where rdate >= #3/16/2023# and rdate < #03/18/2023#"), QStringLiteral("2"));
    EXPECT_EQ(run("select count(*) from storage where rdate >= #3/15/2023# and rdate < #03/18/2023#"), QStringLiteral("3"));
    EXPECT_EQ(run("select count(*) from storage where rdate >= #3/15/2023# and rdate < #03/18/2023 12:00#"), QStringLiteral("4"));
    EXPECT_EQ(run("select it's from t5").left(6), QStringLiteral("ERROR:"));
    EXPECT_EQ(run("select count(*) from storage where rdate = #2/30/2023#").left(6), QStringLiteral("ERROR:"));
    EXPECT_EQ(m_cache.size(), 3);
    // literals the shape depends on are not shared
    EXPECT_EQ(run("select top 1 id from products order by 1 desc"), QStringLiteral("6"));
    EXPECT_EQ(run("select top 2 id from products order by 1"), QStringLiteral("1;2"));
    EXPECT_EQ(run("select 5 as \"a\", 6 as \"b\" from t5"), QStringLiteral("5|6"));
    QStringList n;
    run("select 5 as \"c\" from t5", &n);
    EXPECT_EQ(n, QStringList{"c"});
}

TEST_F(DialectQueryTest, DottedNamesPassThroughDerivedTables)
{
    const QString sql = QStringLiteral(
        "select d.*, r.name from (SELECT *, quantity*2 as dbl FROM storage as s, products as p "
        "WHERE s.id_product = p.id ORDER BY pname) as d left join menutr as r on r.idm = d.[s.id] where d.[p.id] = 1");
    const QStringList n = names(sql);
    EXPECT_TRUE(n.contains(QStringLiteral("s.id")));
    EXPECT_TRUE(n.contains(QStringLiteral("p.id")));
    EXPECT_TRUE(n.contains(QStringLiteral("quantity")));
    EXPECT_EQ(n.last(), QStringLiteral("name"));
    EXPECT_EQ(run(QStringLiteral("select [s.id], dbl, name from (") + sql + QStringLiteral(") order by [s.id]")),
              QStringLiteral("1|20|a;2|11|b"));
}

const Case kLiterals[] = {
    {R"(select id from products where pname="Молоко")", "1"},
    {R"(select id from products where pname="МОЛОКО")", "1"},
    {R"(select id from products where pname='молоко')", "1"},
    {R"(select "a""b" & 'c''d' as x from t5)", "a\"bc'd"},
    {R"(select [pname] from [products] where [id]=4)", "Апельсин"},
    {R"(select [p.pname] from products as p where p.id=4)", "Апельсин"},
    {R"(select [products]![pname] from products where id=4)", "Апельсин"},
    {R"(select date, sum, day, time, do, status, 5week from t5)", "45000|12.5|5|0.5|7|-1|3"},
    {R"(select t.5week + 1 as w, t.[sum] from t5 as t)", "4|12.5"},
    {R"(select №docum from storage where id=3)", "Б-2"},
    {R"(select s.№docum from storage as s where s.№docum="б-2")", "Б-2"},
    {R"(SeLECT  pname   from products where id=1 ;)", "Молоко"},
    {R"(select count(*) as n from products where trueVit=True)", "2"},
    {R"(select count(*) as n from products where trueVit=yes or trueVit=-1)", "2"},
    {R"(select count(*) as n from products where not trueVit=False)", "2"},
    {R"(select True as t, False as f from t5)", "-1|0"},
};
INSTANTIATE_TEST_SUITE_P(Literals, DialectQueryTest, ::testing::ValuesIn(kLiterals));

const Case kDates[] = {
    {"select id from storage where rdate = #3/15/2023#", "1"},
    {"select id from storage where rdate <= #03/16/2023# order by id", "1"},   // 16.03 12:00 lies after 16.03
    {"select id from storage where rdate between #3/16/2023# and #3/17/2023 23:59:59# order by id", "2;3"},
    {"select #31/12/2025# as d from t5", "46022"},
    {"select #12/31/2025# as d from t5", "46022"},
    {"select #2024-03-05# as d from t5", "45356"},
    {"select # 3/16/2023 12:00:00 # as d from t5", "45001.5"},
    {"select id from storage where rdate = #3/16/2023 12:00:00 PM#", "2"},
    {"select max(iif(s.status=-1, iif(not rddate is null, rddate, #01/01/1990#), rdate)) as m from storage as s", "45001.5"},
    {"select min(iif(not rddate is null,rddate,#1/1/1990#)) as m from storage", "32874"},
    {"select rdate + 1 as d from storage where id=1", "45001"},
    {"select year(rdate), month(rdate), day(rdate), hour(rdate), minute(rdate) from storage where id=4", "2023|3|18|6|0"},
    {"select weekday(rdate) from storage where id=1", "4"},   // 15.03.2023 was a Wednesday
    {"select dateserial(2024, 13, 1) as d from t5", "45658"},
    {"select dateadd(\"m\", 1, #1/31/2024#) as d from t5", "45351"},
    {"select datediff(\"d\", #3/1/2024#, #3/5/2024#) as d from t5", "4"},
    {"select datevalue(rdate), timevalue(rdate) from storage where id=2", "45001|0.5"},
    {"select timevalue(\"08:30\") as t from t5", "0.354166666666667"},
    {"select cdate(\"05.03.2024\") as d from t5", "45356"},
    {"select count(*) from storage where rdate < Date()", "4"},
    {"select count(*) from storage where rdate < Now() and time() >= 0", "4"},
};
INSTANTIATE_TEST_SUITE_P(Dates, DialectQueryTest, ::testing::ValuesIn(kDates));

const Case kConcat[] = {
    {"select pname & \" \" & cost & \"/\" & sezon from products where id=1", "Молоко 55,5/"},
    {"select cost & \"\" from products where id=2", "120"},
    {"select null & null as x from t5", "<Null>"},
    {"select \"№\" & №docum & \" от \" & rdate as x from storage where id=1", "№А-1 от 15.03.2023"},
    {"select rdate & \"\" as x from storage where id=2", "16.03.2023 12:00:00"},
    {"select iif(len(day)<2, 0 & day, day) & \".\" & (day+1) as x from t5", "05.6"},
    {"select 0.1 + 0.2 & \"\" as x from t5", "0,3"},
    {"select len(sum) as l, len(5week) as w from t5", "4|1"},
    {"select pname + \"!\" as x from products where id=6", "Banana!"},
    {"select pname + null as x from products where id=6", "<Null>"},
    {"select IIf(cost>100, id & \"/\" & cost, IIf(cost>60, id & \" / \" & cost, IIf(cost>0, cost))) AS out "
     "from products order by id",
     "55.5;2/120;3/300,25;4 / 80;<Null>;6 / 70"},
    {"select pname & iif(isnull(sezon) or sezon=0, \"\", iif(sezon=1, \" (осенне-зимний)\", \" (весенне-летний)\")) "
     "from products where id in (1, 2, 3) order by id",
     "Молоко;молоко сгущённое (осенне-зимний);Ёжевика (весенне-летний)"},
};
INSTANTIATE_TEST_SUITE_P(Concatenation, DialectQueryTest, ::testing::ValuesIn(kConcat));

const Case kOperators[] = {
    {"select 7/2, 7\\2, 7 mod 3, -7 mod 3, 2^3 from t5", "3.5|3|1|-1|8"},
    {"select sum(quantity)/count(*) as a from expense", "2.16666666666667"},
    {"select id from products where sezon is null order by id", "1;4;6"},
    {"select id from products where not sezon is null and not sezon = 0 order by id", "2;3"},
    {"select id from products where isnull(cost)", "5"},
    {"select id from products where id in (1,3,5) order by id", "1;3;5"},
    {"select id from products where pname in (\"banana\", \"ЯБЛОКО\") order by id", "5;6"},
    {"select id from products where id not in (select id_product from storage) order by id", "3;5;6"},
    {"select id from products where cost between 70 and 80 order by id", "4;6"},
    {"select iif(cost>100, \"дорого\", \"дёшево\") as x from products where id in (1,2) order by id", "дёшево;дорого"},
    {"select iif(cost>100, \"дорого\") as x from products where id=1", "<Null>"},
    {"select iif(trueVit, \"Да\", \"Нет\") as x from products where id in (1,2) order by id", "Да;Нет"},
    {"select nz(sezon, 9), nz(cost) from products where id=5", "0|0"},
    {"select nz(sezon, 9) from products where id=1", "9"},
    {"select iif(sum(quantity)is null,0,sum(quantity)) as s from expense where id_storage=99", "0"},
    {"select switch(id=1, \"one\", id=2, \"two\") from products where id<4 order by id", "one;two;<Null>"},
};
INSTANTIATE_TEST_SUITE_P(Operators, DialectQueryTest, ::testing::ValuesIn(kOperators));

const Case kLike[] = {
    {"select id from products where pname like \"*молоко*\" order by id", "1;2"},
    {"select id from products where lcase(pname) like \"*СГУЩ*\"", "2"},
    {"select id from products where pname like \"?блоко\"", "5"},
    {"select id from products where pname like \"[а-в]*\" order by id", "4"},
    {"select id from products where pname like \"[!а-яё]*\" order by id", "6"},
    {"select id from products where pname not like \"*о*\" order by id", "3;4;6"},
    {"select id from storage where №docum like \"?-#\" order by id", "1;3;4"},
    {"select id from products where pname like \"ё*\"", "3"},
};
INSTANTIATE_TEST_SUITE_P(Like, DialectQueryTest, ::testing::ValuesIn(kLike));

const Case kCollation[] = {
    {"select pname from products order by pname",
     "Banana;Апельсин;Ёжевика;Молоко;молоко сгущённое;яблоко"},
    {"select pname from products order by pname desc",
     "яблоко;молоко сгущённое;Молоко;Ёжевика;Апельсин;Banana"},
    {"select ucase(pname) as u from products where id=3", "ЁЖЕВИКА"},
    {"select lcase(pname) as u from products where id=1", "молоко"},
    {"select max(pname), min(pname) from products", "яблоко|Banana"},
    {"select count(*) from (select distinct lcase(pname) & \"\" as n from products where id<3 union all select \"МОЛОКО\" from t5)", "3"},
    {"select distinct ucase(left(pname,1)) as l from products where id<3", "М"},
    {"select distinct id_ed_izmer, left(pname, 1) from products", "1|М;2|B;2|А;2|Ё;2|я"},
    {"select n, count(*) from (select pname as n from products union all select \"молоко\" from t5) group by n having count(*)>1", "Молоко|2"},
    {"select id from products where pname > \"я\" or pname < \"Б\" order by id", "4;5;6"},
};
INSTANTIATE_TEST_SUITE_P(Collation, DialectQueryTest, ::testing::ValuesIn(kCollation));

const Case kFunctions[] = {
    {"select round(2.5), round(3.5), round(0.125, 2), round(0.375, 2), round(10.125, 2), round(-2.5) from t5",
     "2|4|0.12|0.38|10.12|-2"},
    {"select round(cost, sezon - 1) from products where id=3", "300.2"},
    {"select round(cost, null) from products where id=3", "<Null>"},
    {"select int(-2.5), fix(-2.5), int(2.7), cint(2.5), clng(3.5), cint(\"40000\") from t5", "-3|-2|2|2|4|40000"},
    {"select csng(0.1) = 0.1, cdbl(\"12,5\") from t5", "-1|12.5"},
    {"select cstr(cost), cstr(rdate) from products, storage where products.id=1 and storage.id=1", "55,5|15.03.2023"},
    {"select val(\"12.5kg\"), val(\" 1 2 \"), val(\"abc\"), val(\"&H10\"), val(\"1e3\") from t5", "12.5|12|0|16|1000"},
    {"select str(5), str(-0.5) from t5", " 5|-.5"},
    {"select format(1.5, \"0.000\"), format(1234.5, \"#,##0.00\"), format(0.5, \"0%\") from t5",
     "1,500|1\u00A0234,50|50%"},
    {"select format(rdate, \"dd.mm.yyyy\"), format(rdate, 'H:mm'), format(rdate, \"dd/mm/yy hh:nn\") from storage where id=4",
     "18.03.2023|6:00|18.03.23 06:00"},
    {"select format(timevalue(time),\"H:mm\") from t5", "12:00"},
    {"select format(round(sum,3),\"0.000\") from t5", "12,500"},
    {"select instr(pname, \"ОКО\"), instr(3, \"abcabc\", \"a\") from products where id=1", "4|4"},
    {"select left(pname, 3), right(pname, 2), mid(pname, 2, 3), mid(pname, 4) from products where id=1",
     "Мол|ко|оло|око"},
    {"select \"[\" & trim(\"  a b  \") & \"|\" & ltrim(\" a \") & \"|\" & rtrim(\" a \") & \"]\" from t5", "[a b|a | a]"},
    {"select abs(-3), sgn(-3), sgn(0) from t5", "3|-1|0"},
    {"select first(pname), last(pname) from (select pname from products where id in (2,4,6) order by id)",
     "молоко сгущённое|Banana"},
    {"select count(cost), sum(cost), avg(quantity), min(cost), max(cost) from products, storage where storage.id=1",
     "5|625.75|10|55.5|300.25"},
    {"select count(distinct id_ed_izmer) from products", "2"},
};
INSTANTIATE_TEST_SUITE_P(Functions, DialectQueryTest, ::testing::ValuesIn(kFunctions));

const Case kStatements[] = {
    {"select top 2 id from products", "1;2"},
    {"select top 2 id from products order by id desc", "6;5"},
    {"select * from (select top 2 id from products where id > 2) order by id desc", "4;3"},
    {"SELECT * from menutr where not idm in (SELECT distinct m.idm from menutr as m, menutm as m1 where m.idm=m1.idm ;);",
     "3|c"},
    {"select p.pname, e.ename from (products as p left join ed_izmer as e on p.id_ed_izmer=e.id) "
     "left join storage as s on s.id_product=p.id where s.id is null order by p.id",
     "Ёжевика|кг;яблоко|кг;Banana|кг"},
    {"select p.pname, sum(iif(s.status=-1, s.quantity, 0)) - iif(sum(x.quantity) is null, 0, sum(x.quantity)) as ost "
     "from ((products as p left join storage as s on s.id_product = p.id) left join expense as x on x.id_storage = s.id) "
     "where p.id=1 group by p.pname",
     "Молоко|16.5"},
    {"select * from (SELECT id_product, sum(quantity) as q FROM storage GROUP BY id_product) as s, products AS p "
     "where p.id = s.id_product and p.id=1",
     "1|15.5|1|Молоко|1|55.5|-1|<Null>"},
    {"select max(i) as m from (select count(*) as i from storage group by id_product)", "2"},
    {"select id from products where id=1 order by id; union all select id from products where id=2 order by id;",
     "1;2"},
    {"select id, pname from products where id<3 ;Union All select id, pname from products where id=6 order by pname",
     "6|Banana;1|Молоко;2|молоко сгущённое"},
    {"select id from products where id=1 union select id from products where id<3", "1;2"},
    {"select count(*) from (select pname from products where id=1 union select \"МОЛОКО\" from t5)", "1"},
    {"select left$(pname, 2) & mid$(pname, 3, 1) & ucase$(\"о\") from products where id=1", "МолО"},
    {"select count(*) from products where id = (select max(id_product) from storage)", "1"},
    {"select pname from products as p where exists (select * from storage as s where s.id_product = p.id) order by p.id",
     "Молоко;молоко сгущённое;Апельсин"},
    {"select pname, (select count(*) from storage where storage.id_product = products.id) as n from products where id < 3",
     "Молоко|2;молоко сгущённое|1"},
    {"select round(sum(cost)/count(*), 2) as avgc, avgc * 2 as twice from products where cost is not null",
     "125.15|250.3"},
    {"select id from products order by 1 desc", "6;5;4;3;2;1"},
    {"select pname from products where id = (select id_product from storage where id = 3)", "молоко сгущённое"},
    {"select count(*) from products where id = (select id_product from storage where id_product = 1)",
     "ERROR: Вложенный запрос может вернуть не более одной записи."},
    {"select id, (select quantity from storage where storage.id_product = products.id) as q from products where id in (2, 3) order by id",
     "2|3;3|<Null>"},
};
INSTANTIATE_TEST_SUITE_P(Statements, DialectQueryTest, ::testing::ValuesIn(kStatements));

const Case kStoredQueries[] = {
    {"select * from prihod order by id_product", "1|10;2|3;4|7"},
    {"select pname, q from ostatok order by pname", "Апельсин|7;Молоко|10;молоко сгущённое|3"},
    {"select cc.[p.id], cc.e.id, [e.id] from cc where cc.p.id=1 order by cc.[e.id]", "1|1|1;1|2|2"},
    {"select count(*) from cc where [p.id] > 3", "3"},
    {"select p.id from cc where e.id=2 and p.id<5 order by p.id", "1;3;4"},
    {"select o.id, round(o.ostatok, 3) from ostatokStors as o order by o.id", "1|6.5;3|3;4|7"},
    {"select p.pname, s.ostatok from ostatokStors as s, storage as st, products as p "
     "where st.id = s.id and p.id = st.id_product and s.ostatok > 5 order by p.pname", "Апельсин|7;Молоко|6.5"},
    {"select * from loopA", "ERROR: Запрос «loopA» ссылается сам на себя."},
    // p is no source here: p.id is the column the query selected as p.id
    {"select d.pname, p.id, ww from (select pname, p.id, sum(w) as ww from ccu group by p.id, pname) as d, products "
     "where d.id = products.id order by products.pname",
     "Апельсин|4|7;Молоко|1|15.5;молоко сгущённое|2|3"},
};
INSTANTIATE_TEST_SUITE_P(StoredQueries, DialectQueryTest, ::testing::ValuesIn(kStoredQueries));

} // namespace

// A name an item of the select list gives is found by later items, in ORDER BY too, whatever the list's
// length: each reference is looked up by its name, not by walking the items before it. A list of 32 767
// items each naming the first one's alias (and ordered by the last) is translated whole, every item
// reading the first one's value; walking the list for each item took 15 s for it.
TEST_F(DialectQueryTest, AnItemsAliasIsFoundByLaterItemsHoweverLongTheList)
{
    constexpr int Items = 32767;
    QStringList items{QStringLiteral("5 AS [First]")};
    for (int i = 1; i < Items; ++i)
        items << QStringLiteral("first AS a%1").arg(i);
    const db::TranslatedSql t = translate(QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) +
                                          QStringLiteral(" FROM t5 ORDER BY A%1").arg(Items - 1));
    ASSERT_EQ(t.columns.size(), size_t(Items));
    EXPECT_EQ(t.columns.back().name, QStringLiteral("a%1").arg(Items - 1));
    EXPECT_EQ(t.sql.count(QStringLiteral("(5) AS \"a")), Items - 1);
    EXPECT_TRUE(t.sql.endsWith(QStringLiteral("ORDER BY \"a%1\"").arg(Items - 1))) << t.sql.right(80).toStdString();
    // The latest item of a name is the one a later item reads; an ORDER BY names the output as written.
    EXPECT_EQ(run("select 1 as x, x + 1 as y, 10 as X, x + 1 as z from t5 where id = 1 order by Z"), QStringLiteral("1|2|10|11"));
}

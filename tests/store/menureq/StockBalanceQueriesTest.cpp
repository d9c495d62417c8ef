/*
 * Checks the queries that work out stock balances in two ways: by their exact SQL text, and by the
 * numbers they give on a small store built by hand. A family's stages build on each other:
 * receipts, expenses and write-offs give the remainder per batch, which is converted to grams per
 * product and then to the product's own unit for the products a menu-requirement needs. The
 * fixture's remainders are held against those of BatchBalance, which gets them without these
 * queries, so a change to the rules on dates, statuses or stores has to be made on both sides.
 */
#include "store/StoreDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/menureq/StockBalanceQueries.h"

#include <gtest/gtest.h>
#include <map>

using menureq::BalanceFamily;
using menureq::BalanceQueryRequest;

namespace {

// The SQL writes this date month first, as #03/05/2024#. Day and month differ, so swapping them
// would show in the texts.
const QDate kDay(2024, 3, 5);

// Returns the text of the first stage with this name. A stage that was not made gives a marker
// that equals no expected text, so the comparison fails and shows which name is absent.
QString stage(const BalanceQueryRequest& request, const QString& name)
{
    for (const auto& [n, text] : menureq::BalanceQueryStages(request))
        if (n == name)
            return text;
    return QStringLiteral("<missing %1>").arg(name);
}

// Zero means no restriction: 0 as store covers all stores and 0 as left-out expense leaves none
// out. The day is kDay in each request, which is why the expected texts can hold it as a constant.
BalanceQueryRequest request(BalanceFamily family, long long store = 0, long long leftOut = 0, long long items = 0)
{
    BalanceQueryRequest r;
    r.family = family;
    r.date = kDay;
    r.storeId = store;
    r.leftOutExpenseId = leftOut;
    r.itemsId = items;
    return r;
}

// Stops before the # that closes the date, because the families go on differently from there, even
// in spacing: "#;" for Base and "# ;" for Mnd. A batch with status -1 of its own counts without
// its receipt: its rddate applies, or 1990 when that is null, so an undated batch is in stock on
// the test day. Other batches take the status and date of their receipt.
const char* const kHead = "SELECT storage.id_product, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                          "storage.id_receipt=receipt.id WHERE (((IIf(storage.status=-1,storage.status,receipt.status))=-1)) and "
                          "iif(storage.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)<=#03/05/2024";
// Also left open at the date, so that each case can add its own left-out expense and spacing
// before GROUP BY.
const char* const kExpenseHead = "SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                                 "expense.id_expence_docum=expence_docum.id Where expence_docum.Status = -1 and ddate<=#03/05/2024";
// A whole statement, unlike the two heads above, as the case that uses it adds no store filter.
const char* const kWriteOff = "SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN spisanie ON "
                              "spisanie.id=spisanie_point.id_spisanie Where spisanie.Status = -1 and wdate<=#03/05/2024# GROUP BY "
                              "spisanie_point.id_storage;";

} // namespace

// Compares the generated SQL character by character, so even a changed space fails. When a text is
// changed on purpose, its expected string here has to change with it.
TEST(StockBalanceQueries, StageTextsAreExact)
{
    // The variant that carries IDSS through its stages. It starts from storages with a left join,
    // so a store without batches still gives a row.
    BalanceQueryRequest secondA = request(BalanceFamily::Expired);
    secondA.withStoreColumn = true;
    const QString h = QString::fromUtf8(kHead);
    struct Case {
        BalanceQueryRequest request;
        const char* name;
        QString text;
    };
    // Each case pairs a request with one stage of its family. The store filter is not applied
    // alike: with store 2, Base repeats idss=2 in its batch, write-off and gram queries, while
    // ostGramm_MND has no store condition at all. The menu-requirement's products come from
    // menutr_point by idm for Base, but from the work copy menutr_point1 by idm1 for Window.
    const Case cases[] = {
        {request(BalanceFamily::Base, 0, 0, 4), "kol_na_sklade", h + "#;"},
        {request(BalanceFamily::Base, 2, 0, 4), "kol_na_sklade", h + "# and idss=2;"},
        {request(BalanceFamily::Mnd), "kol_na_sklade_MND", h + "# ;"},
        {request(BalanceFamily::Window), "kol_na_skladeHpos", h + "# ;"},
        {request(BalanceFamily::Expired), "prihodA", h + "#;"},
        {secondA, "prihodA",
         "SELECT storage.IDSS,storage.id_product, storage.id, storage.quantity FROM (storages left join storage on "
         "storages.IDSS=storage.IDSS) LEFT JOIN receipt ON storage.id_receipt=receipt.id WHERE "
         "(((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1)) and iif(storage.status=-1,iif(not rddate is "
         "null,rddate,#01/01/1990#),rdate)<=#03/05/2024#;"},
        {request(BalanceFamily::Base, 0, 17), "rashod", QString::fromUtf8(kExpenseHead) + "# and expence_docum.id<>17 GROUP BY expense.id_storage;"},
        {request(BalanceFamily::Mnd), "rashod_MND", QString::fromUtf8(kExpenseHead) + "#   GROUP BY expense.id_storage;"},
        {request(BalanceFamily::Expired), "rashodA", QString::fromUtf8(kExpenseHead) + "# GROUP BY expense.id_storage;"},
        {request(BalanceFamily::Window, 2, 9), "rashodHpos",
         "SELECT expense.id_storage, sum(expense.quantity) AS r FROM ((expense LEFT JOIN expence_docum ON "
         "expense.id_expence_docum=expence_docum.id)left join storage on expense.id_storage=storage.id)  left join storages on "
         "storages.idss=storage.idss    Where expence_docum.Status = -1 and ddate<=#03/05/2024# and expence_docum.id<>9 and "
         "storage.idss=2   GROUP BY expense.id_storage;"},
        {secondA, "rashodA",
         "SELECT expense.id_storage, sum(expense.quantity) AS r FROM ((expense LEFT JOIN expence_docum ON "
         "expense.id_expence_docum=expence_docum.id) left join storage on expense.id_storage=storage.id) left join storages on "
         "storages.IDSS=storage.IDSS Where expence_docum.Status = -1 and ddate<=#03/05/2024# GROUP BY expense.id_storage;"},
        {request(BalanceFamily::Mnd), "spisano_MND", kWriteOff},
        {request(BalanceFamily::Window), "spisanoHpos",
         "SELECT spisanie_point.id_storage, sum(spisanie_point.quantity) AS s FROM (spisanie_point LEFT JOIN spisanie ON "
         "spisanie.id=spisanie_point.id_spisanie) left join storage on storage.id=spisanie_point.id_storage  Where spisanie.Status = -1 "
         "and wdate<=#03/05/2024#  GROUP BY spisanie_point.id_storage;"},
        {request(BalanceFamily::Base, 2), "spisano",
         "SELECT spisanie_point.id_storage, sum(spisanie_point.quantity) AS s FROM (spisanie_point LEFT JOIN spisanie ON "
         "spisanie.id=spisanie_point.id_spisanie) left join storage on storage.id=spisanie_point.id_storage  Where spisanie.Status = -1 "
         "and wdate<=#03/05/2024# and idss=2 GROUP BY spisanie_point.id_storage;"},
        {secondA, "spisanoA",
         "SELECT spisanie_point.id_storage, sum(spisanie_point.quantity) AS s FROM (((spisanie_point LEFT JOIN spisanie ON "
         "spisanie.id=spisanie_point.id_spisanie) left join storage on spisanie_point.id_storage=storage.id)left join storages on "
         "storages.IDSS=storage.IDSS) Where spisanie.Status = -1  and wdate<=#03/05/2024# GROUP BY spisanie_point.id_storage;"},
        {request(BalanceFamily::Window), "ostatokStorHpos",
         "SELECT kol_na_skladeHpos.id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (kol_na_skladeHpos LEFT JOIN rashodHpos ON "
         "kol_na_skladeHpos.id=rashodHpos.id_storage) LEFT JOIN spisanoHpos ON spisanoHpos.id_storage=kol_na_skladeHpos.id;"},
        {secondA, "ostatokStorA",
         "SELECT [prihodA].IDSS,[prihodA].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (prihodA LEFT JOIN rashodA ON "
         "[prihodA].id=rashodA.id_storage) LEFT JOIN spisanoA ON spisanoA.id_storage=[prihodA].id;"},
        {request(BalanceFamily::Base, 2), "ostGramm",
         "SELECT p.id, sum(ostatok*koef) AS ost FROM ostatokStor AS os, products AS p, storage AS s, ed_izmer AS e Where os.id = s.id "
         "And p.id = s.id_product And s.id_ed_izmer = e.id and idss=2 GROUP BY e.id,  pname, ename,p.id;"},
        {request(BalanceFamily::Mnd, 2), "ostGramm_MND",
         "SELECT p.id, sum(ostatok*koef) AS ost FROM ostatokStor_MND AS os, products AS p, storage AS s, ed_izmer AS e Where os.id = "
         "s.id And p.id = s.id_product And s.id_ed_izmer = e.id GROUP BY e.id,  pname, ename,p.id;"},
        {request(BalanceFamily::Base), "ostEd_izmer",
         "SELECT p.id as pid,p.pname, ROUND(sum(ostGramm.ost),0)  as ostEd FROM ostGramm, products AS p, ed_izmer AS e Where "
         "ostGramm.id =p.id And p.id_ed_izmer = e.id GROUP BY p.id, p.pname, e.ename,e.id;"},
        {request(BalanceFamily::Window), "ostEd_izmerHpos",
         "SELECT ostGrammHpos.id as pid, ROUND(sum(ostGrammHpos.ost),0)  as ostEd FROM ostGrammHpos GROUP BY ostGrammHpos.id;"},
        {request(BalanceFamily::Mnd), "ostEd_izmer_MND",
         "SELECT ostGramm_MND.id as pid, (sum(ostGramm_MND.ost))  as ostEd FROM ostGramm_MND GROUP BY ostGramm_MND.id;"},
        {request(BalanceFamily::Base, 0, 0, 4), "itogo", "SELECT distinct id_product from menutr_point where idm=4;"},
        {request(BalanceFamily::Window, 0, 0, 8), "itogoHpos", "SELECT distinct id_product from menutr_point1 where idm1=8;"},
        {request(BalanceFamily::Window), "rrHpos",
         "SELECT (ostEd/koef)  as os,itogoHpos.id_product FROM  ostEd_izmerHpos, itogoHpos,ed_izmer,products where "
         "itogoHpos.id_product=ostEd_izmerHpos.[pid] and products.id_ed_izmer=ed_izmer.id and products.id=itogoHpos.id_product and "
         "ostEd_izmerHpos.[pid]=products.id;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stage(c.request, QString::fromLatin1(c.name)), c.text) << c.name;

    // The _MND need stages follow nn_MND and are made only with it.
    BalanceQueryRequest mnd = request(BalanceFamily::Mnd);
    // Without needSql there are six stages, ending at ostEd_izmer_MND; the need adds three more,
    // making the nine listed below.
    EXPECT_EQ(menureq::BalanceQueryStages(mnd).size(), 6u);
    mnd.needSql = QStringLiteral("select 1 as id");
    EXPECT_EQ(stage(mnd, QStringLiteral("rr_MND")),
              QStringLiteral("SELECT distinct i.id, kol,kolN,(ostEd/i.koef)  as os, q FROM itogo_MND as i left join ostEd_izmer_MND as oe "
                             "on cint(i.id)=cint(oe.pid) GROUP BY i.id, kol,kolN,ostEd/i.koef,q ;"));
    // The order is fixed as well as the texts, because later stages select from earlier ones by
    // name: ostGramm_MND reads ostatokStor_MND, and rr_MND reads both itogo_MND and
    // ostEd_izmer_MND.
    QStringList order;
    for (const auto& s : menureq::BalanceQueryStages(mnd))
        order << s.first;
    EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("rashod_MND,spisano_MND,kol_na_sklade_MND,ostatokStor_MND,ostGramm_MND,"
                                                           "ostEd_izmer_MND,nn_MND,itogo_MND,rr_MND"));
}

// Two products in two stores and three units; received, issued and written off before, on and after the
// day; a draft receipt, a draft expense and a batch entered directly without a date.
class StockBalanceFixture : public ::testing::Test {
protected:
    // The initialisers below run in the order of declaration and before SetUp. The database has to
    // stay first, and the units have to come before the products that use them.
    StoreDatabase w;
    long long gram = w.unit(1);
    long long pack = w.unit(250);
    long long kg = 1;   // the fixture's "кг", 1000 g
    long long milk = productIn(QStringLiteral("Молоко"), kg);
    long long flour = productIn(QStringLiteral("Мука"), gram);
    long long second = w.store(QStringLiteral("Второй"));
    std::map<long long, long long> batchProduct;
    // The id of the expense dated on the day itself. Tests pass it to have that expense treated as
    // if it had not been issued.
    long long leftOut = 0;

    // Remainders at the day: b1 is 10 − 2.5 − 1 = 6.5 kg, b2 is 8 − 3 − 1 = 4 packs, b5 is 3000 −
    // 1000 = 2000 g and the direct batch is 4 − 1.5 = 2.5 packs. With the expense in leftOut left
    // out, b1 becomes 7.5 and b2 becomes 7. The tests below rest on these numbers.
    void SetUp() override
    {
        const long long early = w.receipt(QStringLiteral("1"), kDay.addDays(-10), true);
        // Dated on the day itself, to show that the date limit includes it; the next receipt, one
        // day later, must not count.
        const long long onDay = w.receipt(QStringLiteral("2"), kDay, true);
        const long long later = w.receipt(QStringLiteral("3"), kDay.addDays(1), true);
        const long long draft = w.receipt(QStringLiteral("4"), kDay.addDays(-3), false);
        const long long b1 = batch(early, milk, 10, kg, 1);
        const long long b2 = batch(onDay, milk, 8, pack, second);
        const long long b3 = batch(later, milk, 5, kg, 1);
        batch(draft, milk, 7, kg, 1);
        const long long b5 = batch(early, flour, 3000, gram, second);
        // The empty date makes the query fall back to 1990, so this batch counts although it has
        // no receipt date.
        const long long direct = w.balanceBatch(flour, 4, 0.2, QDate(2030, 1, 1), QDate(), 1);
        // This batch does not go through batch(), so its unit is set by hand. In packs, its 4
        // units are 1000 g.
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(pack).arg(direct));
        batchProduct[direct] = flour;
        const long long spent = w.expenseDocument(QStringLiteral("1"), kDay.addDays(-1), true);
        w.expenseLine(spent, b1, 2.5);
        w.expenseLine(spent, b5, 1000);
        leftOut = w.expenseDocument(QStringLiteral("2"), kDay, true);
        w.expenseLine(leftOut, b1, 1);
        w.expenseLine(leftOut, b2, 3);
        // Neither this expense nor the draft after it may lower a remainder: one is dated after
        // the day, the other has the day's date but is not approved.
        const long long afterDay = w.expenseDocument(QStringLiteral("3"), kDay.addDays(1), true);
        w.expenseLine(afterDay, b1, 4);
        const long long draftExpense = w.expenseDocument(QStringLiteral("4"), kDay, false);
        w.expenseLine(draftExpense, b5, 500);
        const long long off = w.writeOff(QStringLiteral("1"), kDay, true);
        w.writeOffLine(off, b2, 1);
        w.writeOffLine(off, direct, 1.5);
        (void)b3;
    }
    long long productIn(const QString& name, long long unitId)
    {
        const long long id = w.product(name);
        w.exec(QStringLiteral("update products set id_ed_izmer=%1 where id=%2").arg(unitId).arg(id));
        return id;
    }
    // The unit is stored on the batch as well as on the product, so batches of one product can be
    // kept in different units. Milk is in kilograms in b1 and in packs in b2, which only the
    // conversion through koef can add up.
    long long batch(long long receipt, long long productId, double quantity, long long unitId, long long store)
    {
        const long long id = w.batch(receipt, productId, quantity, 1, QDate(2030, 1, 1), store);
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unitId).arg(id));
        batchProduct[id] = productId;
        return id;
    }

    // Takes the first column as key and the second as value, by position, so the SQL must select
    // the id first. If an id came twice, the later row would replace the earlier one.
    std::map<long long, double> read(const QString& sql)
    {
        std::map<long long, double> values;
        auto rs = w.db().openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            values[rs->value(0).toLongLong()] = rs->value(1).toDouble();
        return values;
    }
    // The balance service's remainders at the day, per batch, in one store or all.
    std::map<long long, double> service(long long store, long long leftOutExpense)
    {
        // The scope gets no store: the balance is computed for all of them and the store is picked
        // out in the loop.
        BalanceScope scope;
        scope.date = kDay;
        scope.leftOutExpenseId = leftOutExpense;
        std::map<long long, double> values;
        for (const BatchStock& stock : BatchBalance::compute(w.db(), scope))
            if (store == 0 || stock.storeId == store)
                values[stock.batchId] = stock.remainder();
        return values;
    }
};

// Runs each family with and without the left-out expense, for one store or all, and expects the
// same remainders as the service. For store 2 with the expense left out these are 8 − 1 = 7 for b2
// and 3000 − 1000 = 2000 for b5.
TEST_F(StockBalanceFixture, EveryFamilyAgreesWithTheBalanceService)
{
    struct Case {
        BalanceFamily family;
        long long store;
        bool leaveOut;
        const char* remainders;
    };
    const Case cases[] = {
        {BalanceFamily::Base, 0, true, "select id, ostatok from ostatokStor"},
        {BalanceFamily::Base, 1, false, "select id, ostatok from ostatokStor"},
        {BalanceFamily::Mnd, 0, true, "select id, ostatok from ostatokStor_MND"},
        {BalanceFamily::Window, 2, true, "select id, ostatok from ostatokStorHpos"},
        {BalanceFamily::Window, 0, false, "select id, ostatok from ostatokStorHpos"},
    };
    for (const Case& c : cases) {
        BalanceQueryRequest r = request(c.family, c.store, c.leaveOut ? leftOut : 0);
        // ASSERT, because after a failed build the select below would have no queries of this
        // request to read.
        ASSERT_TRUE(menureq::BuildBalanceQueries(w.db(), r));
        const QString where = menureq::BalanceSuffix(c.family) + QStringLiteral(" store %1").arg(c.store);
        // Comparing whole maps also catches a batch that is present on one side only. The numbers
        // are compared exactly, which works because the fixture's quantities are whole or end in
        // .5; a value such as 0.1 could differ by rounding.
        EXPECT_EQ(read(QString::fromLatin1(c.remainders)), service(c.store, c.leaveOut ? leftOut : 0)) << where.toStdString();
    }
    // Spot values: milk batch 1 at the day, 10 − 2.5 − 1 (the later expense does not count yet).
    menureq::BuildBalanceQueries(w.db(), request(BalanceFamily::Base));
    // The map is ordered by batch id and b1 was created first, so begin() is b1.
    EXPECT_DOUBLE_EQ(read(QStringLiteral("select id, ostatok from ostatokStor")).begin()->second, 6.5);
}

// Follows the balances through to the last stage, where batches in different units become one
// figure per product. The sum is made in grams, rounded to a whole gram, and divided by the koef
// of the product's unit.
TEST_F(StockBalanceFixture, ProductBalancesAreInTheProductsUnit)
{
    // The saved menu-requirement 4 needs both products.
    w.exec(QStringLiteral("insert into menutr_point (IDM, id_product, kol, kolv) values (4, %1, 0, 0)").arg(milk));
    // The quantities can be zero, since itogo takes only the distinct products of the
    // menu-requirement.
    w.exec(QStringLiteral("insert into menutr_point (IDM, id_product, kol, kolv) values (4, %1, 0, 0)").arg(flour));
    w.exec(QStringLiteral("insert into menutr_point1 (IDM1, id_product, kol, kolv) values (8, %1, 0, 0)").arg(milk));
    // Milk: 6.5 kg of batch 1 and (8 − 3 − 1) packs of 250 g = 7.5 kg; flour: 2000 g and 2.5 packs = 2625 g.
    ASSERT_TRUE(menureq::BuildBalanceQueries(w.db(), request(BalanceFamily::Base, 0, 0, 4)));
    std::map<long long, double> rr;
    {
        // Columns are read by name because select * does not state their order. The block ends the
        // recordset's life before the queries are built again.
        auto rs = w.db().openRecordset(QStringLiteral("select * from rr"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            rr[rs->value(QStringLiteral("id_product")).toLongLong()] = rs->value(QStringLiteral("os")).toDouble();
    }
    // In grams 6.5 × 1000 + 4 × 250 = 7500, divided by 1000 for a product kept in kilograms.
    EXPECT_DOUBLE_EQ(rr[milk], 7.5);
    // The product's unit is one gram, so the sum 2000 + 2.5 × 250 stays as it is.
    EXPECT_DOUBLE_EQ(rr[flour], 2625);
    // The window family: one store, one work copy.
    ASSERT_TRUE(menureq::BuildBalanceQueries(w.db(), request(BalanceFamily::Window, 2, 0, 8)));
    // Store 2 holds 4 packs of milk, 4 × 250 / 1000 = 1 kg. It holds flour too, but work copy 8
    // lists only milk, so a second entry in the map would be an error.
    EXPECT_EQ(read(QStringLiteral("select id_product, os from rrHpos")), (std::map<long long, double>{{milk, 1.0}}));
    // Rebuilding replaces the family, and the family's older name goes.
    w.db().createQueryDef(QStringLiteral("prihod"), QStringLiteral("select * from storage"));
    // Base was already built above, so this build also has to cope with query names that exist.
    ASSERT_TRUE(menureq::BuildBalanceQueries(w.db(), request(BalanceFamily::Base, 0, 0, 4)));
    EXPECT_FALSE(w.db().hasQueryDef(QStringLiteral("prihod")));
}

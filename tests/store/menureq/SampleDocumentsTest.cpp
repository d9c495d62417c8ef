#include "store/StoreDatabase.h"

#include "logic/exchange/PackageLoader.h"
#include "platform/core/Folders.h"
#include "platform/db/Database.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/SampleDocuments.h"
#include "support/ScriptedMessages.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

namespace {

// What the expenses issued: each line's quantity at its batch's price to the kopeck, added up, as a
// document's sum is kept.
double issuedInKopecks(db::Database& database)
{
    double sum = 0;
    for (auto rs = database.openRecordset(QStringLiteral("select e.quantity, s.cost from expense as e, storage as s where s.id=e.id_storage"));
         !rs->eof(); rs->moveNext())
        sum += db::JetValue::roundMoney(rs->value(0).toDouble() * rs->value(1).toDouble());
    return db::JetValue::roundMoney(sum);
}

const QDate kToday(2026, 9, 1);

// A new file's reference data: one menu type with two eater types, dishes "Суп гороховый" (peas),
// "Каша манная" (semolina and milk) and "Компот из кураги", products in kilograms and litres with
// planned prices.
class SampleDocumentsTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long menuType = 0, small = 0, big = 0;
    long long peas = 0, semolina = 0, milk = 0, apricots = 0;
    long long soup = 0, porridge = 0, compote = 0;

    void SetUp() override
    {
        // The dish costs the day menu is priced with, as the program wires them.
        RegisterMenuRequirementRoutines();
        w.exec(QStringLiteral("insert into ed_izmer (ename, koef) values (\"л\", 1000)"));
        const long long litre = w.value(QStringLiteral("select max(id) from ed_izmer")).toLongLong();
        peas = product(QStringLiteral("Горох"), 1, 95.5);
        semolina = product(QStringLiteral("Крупа манная"), 1, 60);
        milk = product(QStringLiteral("Молоко"), litre, 80.25);
        apricots = product(QStringLiteral("Курага"), 1, 400);
        menuType = w.insert(QStringLiteral("type_menu"), {{"tname", QStringLiteral("Детский сад")}, {"status", 2}}).toLongLong();
        small = eaterType(QStringLiteral("Ясли"));
        big = eaterType(QStringLiteral("Сад"));
        soup = card(QStringLiteral("Суп гороховый"), {{peas, 20}});
        porridge = card(QStringLiteral("Каша манная"), {{semolina, 10}, {milk, 80}});
        compote = card(QStringLiteral("Компот из кураги"), {{apricots, 8}});
        // Vitamin C is not the first vitamin of the file.
        for (const char* vitamin : {"B1", "B2", "C"})
            w.exec(QStringLiteral("insert into vitamin (shname, vname) values (\"%1\", \"%1\")").arg(QLatin1String(vitamin)));
    }
    long long product(const QString& name, long long unit, double price)
    {
        const long long id = w.product(name, 4);
        w.exec(QStringLiteral("update products set id_ed_izmer=%1, plpris=%2 where id=%3").arg(unit).arg(price).arg(id));
        return id;
    }
    long long eaterType(const QString& name)
    {
        return w.insert(QStringLiteral("type_eating"), {{"ename", name}, {"shname", name}, {"status", -1}, {"id_type_menu", menuType}})
            .toLongLong();
    }
    long long card(const QString& name, std::initializer_list<std::pair<long long, double>> rows)
    {
        const long long id = w.insert(QStringLiteral("card_recipes"), {{"cname", name}}).toLongLong();
        for (const auto& [productId, brutto] : rows)
            w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, "
                                  "id_MainCard) values (%1, %2, %3, %3, 0, 0, 0, 0)")
                       .arg(id).arg(productId).arg(brutto));
        for (long long type : {small, big})
            w.exec(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, %3)")
                       .arg(id).arg(type).arg(type == small ? 150 : 200));
        return id;
    }
    double sum(const QString& sql) { return w.value(sql).toDouble(); }
};

} // namespace

TEST_F(SampleDocumentsTest, WithoutAPlanMenuTheDishesAreFoundByWordsAndTheDocumentsAddUp)
{
    ASSERT_TRUE(WriteSampleDocuments(kToday));

    // The day menu: soup and porridge ("хлеб" and "чай" match no dish), at the meal added for it.
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu")), 1);
    const long long dayMenu = w.value(QStringLiteral("select id from day_menu")).toLongLong();
    EXPECT_EQ(w.value(QStringLiteral("select ddate from day_menu")).toDate(), kToday);
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point where id_day_menu=%1").arg(dayMenu)), 2);
    EXPECT_EQ(w.value(QStringLiteral("select ename from eating")).toString(), QStringLiteral("ОБЕД"));
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point where id_eating=(select min(id) from eating)")), 2);
    EXPECT_EQ(w.count(QStringLiteral("select * from quantity_eating where quantity=15")), 4);

    // The approved menu-requirement, linked to the day menu and to its expense.
    const long long idm = w.value(QStringLiteral("select idm from menutr")).toLongLong();
    const long long expense = w.value(QStringLiteral("select id from expence_docum")).toLongLong();
    EXPECT_EQ(w.value(QStringLiteral("select status from menutr")).toInt(), -1);
    EXPECT_EQ(w.value(QStringLiteral("select id_ex from menutr")).toLongLong(), expense);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutm where idm=%1 and id_day_menu=%2").arg(idm).arg(dayMenu)), 1);
    // Peas for both eater types, semolina and milk for both: 6 lines; 15 × 20 g × 150/100 of peas in kg.
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point where idm=%1").arg(idm)), 6);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("select kolv from menutr_point where id_product=%1 and id_type_eating=%2").arg(peas).arg(small)), 0.45);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1")), 0);

    // Order and batches hold the menu-requirement's quantities for two days, the expense issues the
    // example day's: each batch keeps what it issued for the next day.
    EXPECT_NEAR(sum(QStringLiteral("select quantity from order_point where id_product=%1").arg(peas)), 2.1, 1e-6);
    EXPECT_EQ(w.count(QStringLiteral("select * from order_point")), 3);
    EXPECT_EQ(w.count(QStringLiteral("select * from storage where status=0")), 3);
    EXPECT_EQ(w.value(QStringLiteral("select status from receipt")).toInt(), -1);
    EXPECT_EQ(w.value(QStringLiteral("select id_supplier from receipt")).toLongLong(),
              w.value(QStringLiteral("select min(id) from supplier")).toLongLong());
    EXPECT_EQ(w.count(QStringLiteral("select * from expense where id_expence_docum=%1").arg(expense)), 6);
    BalanceScope today;
    today.date = kToday;
    const std::vector<BatchStock> batches = BatchBalance::compute(w.db(), today);
    ASSERT_EQ(batches.size(), 3u);
    for (const BatchStock& stock : batches) {
        EXPECT_GT(stock.expensed, 0) << stock.batchId;
        EXPECT_NEAR(stock.remainder(), stock.expensed, 1e-9) << stock.batchId;
    }

    // The last product came with one unit more than ordered: the write-off takes exactly that, so the
    // store keeps the next day's need and nothing goes below zero.
    EXPECT_EQ(w.count(QStringLiteral("select * from spisanie")), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from spisanie_point")), 1);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("select quantity from spisanie_point where id_storage=(select max(id) from storage)")), 1);

    // Totals are the sums of the lines.
    const double issued = issuedInKopecks(w.db());
    EXPECT_NEAR(sum(QStringLiteral("select [SUM] from expence_docum")), issued, 1e-9);
    EXPECT_NEAR(sum(QStringLiteral("select STOIM from menutr")), issued, 1e-9);
    // The day menu, its expense executed, costs what the expense gave its dishes, as its editor shows it.
    const long long dayMenuId = w.value(QStringLiteral("select id from day_menu")).toLongLong();
    const double dayMenuTotal = sum(QStringLiteral("select [SUM] from day_menu"));
    EXPECT_GT(dayMenuTotal, 0);
    EXPECT_EQ(WriteDocumentTotal(w.db(), 11, dayMenuId).value_or(-1), dayMenuTotal);
    EXPECT_NEAR(dayMenuTotal, issued, 1e-9);
    EXPECT_NEAR(sum(QStringLiteral("select [SUM] from orders")), sum(QStringLiteral("select sum(quantity*cost) from order_point")), 0.001);
    EXPECT_NEAR(sum(QStringLiteral("select [SUM] from receipt")), sum(QStringLiteral("select sum(quantity*cost) from storage")), 0.001);

    // Suppliers keep their commas. The day issues no vitamin preparation (the file has no vitamin group):
    // the journal has no entry, no dish a dose that was never given.
    EXPECT_EQ(w.count(QStringLiteral("select * from supplier")), 2);
    EXPECT_TRUE(w.value(QStringLiteral("select address from supplier order by id")).toString().contains(QLatin1Char(',')));
    EXPECT_EQ(w.count(QStringLiteral("select * from vitamin_report")), 0);
}

TEST_F(SampleDocumentsTest, WithAPlanMenuTheFirstPlanDayIsServedAndTheStoreKeepsWhatIsLeft)
{
    const long long day = w.insert(QStringLiteral("days"), {{"id_type_menu", menuType}}).toLongLong();
    const long long meal = w.insert(QStringLiteral("eating"), {{"ename", QStringLiteral("ЗАВТРАК")}}).toLongLong();
    w.insert(QStringLiteral("plan_menu"), {{"id_day", day}, {"id_card_recipes", compote}, {"id_eating", 0}, {"id_type_meal", 7}});
    w.insert(QStringLiteral("plan_menu"), {{"id_day", day}, {"id_card_recipes", soup}, {"id_eating", meal}});
    // No eaters of the first menu type's own eater types: apricots and peas are ordered and issued as 10.
    w.exec(QStringLiteral("update type_eating set id_type_menu=0"));
    ASSERT_TRUE(WriteSampleDocuments(kToday));

    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point")), 2);
    EXPECT_EQ(w.value(QStringLiteral("select id_eating from day_menu_point where id_card_recipe=%1").arg(compote)).toInt(), 7);
    EXPECT_EQ(w.count(QStringLiteral("select * from quantity_eating")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point")), 0);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("select quantity from order_point where id_product=%1").arg(apricots)), 10);
    EXPECT_EQ(w.count(QStringLiteral("select * from expense")), 0);
    // Nothing is issued: the write-off takes the last product's unit over its order, the store keeps
    // the rest.
    EXPECT_EQ(w.count(QStringLiteral("select * from spisanie_point")), 1);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("select quantity from spisanie_point where id_storage=(select max(id) from storage)")), 1);
    EXPECT_NEAR(sum(QStringLiteral("select [SUM] from spisanie")),
                sum(QStringLiteral("select cost from storage where id=(select max(id) from storage)")), 0.001);
    BalanceScope today;
    today.date = kToday;
    for (const BatchStock& stock : BatchBalance::compute(w.db(), today))
        EXPECT_DOUBLE_EQ(stock.remainder(), 10) << stock.batchId;
}

TEST_F(SampleDocumentsTest, AFailureWritesNothingAndIsNamed)
{
    // The write-off, among the last documents written, cannot be.
    w.exec(QStringLiteral("drop table spisanie"));
    const QString before = w.dump();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: "), MsgAnswer::Ok);
    EXPECT_FALSE(WriteSampleDocuments(kToday));
    EXPECT_EQ(w.dump(), before);
    EXPECT_TRUE(messages.allUsed());
}

TEST(SampleDocumentsOnShippedData, AFreshKindergartenFileGetsConsistentDocuments)
{
    // A new file loaded with the kindergarten package the program ships, plan-menus included.
    StoreDatabase w;
    PackageLoadContext context;
    context.database = &w.db();
    context.fillPlanMenu = true;
    LoadReferencePackage(context, Folders::programFolder() + QStringLiteral("/Примеры/Детский сад/Корвел 2026.zip"),
                         QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    ASSERT_GT(w.count(QStringLiteral("select * from plan_menu")), 0);
    ASSERT_TRUE(WriteSampleDocuments(kToday));

    // The first plan day's dishes, every product of the menu-requirement received and issued (each line
    // with a share of the day's need), no batch below zero, the work copy gone and the totals those of
    // the lines.
    const long long firstDay = w.value(QStringLiteral("select min(id) from days")).toLongLong();
    EXPECT_EQ(w.count(QStringLiteral("select * from day_menu_point")),
              w.count(QStringLiteral("select * from plan_menu where id_day=%1").arg(firstDay)));
    EXPECT_GT(w.count(QStringLiteral("select * from menutr_point")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point1")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point where id_product not in (select id_product from storage)")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from menutr_point as m where m.kolv>0 and not exists (select * from expense as e, storage as s "
                                     "where s.id=e.id_storage and s.id_product=m.id_product and e.id_type_eating=m.id_type_eating)")),
              0);
    BalanceScope today;
    today.date = kToday;
    for (const BatchStock& stock : BatchBalance::compute(w.db(), today))
        EXPECT_GE(stock.remainder(), 0) << stock.batchId;
    const double issued = issuedInKopecks(w.db());
    EXPECT_GT(issued, 0);
    EXPECT_NEAR(w.value(QStringLiteral("select STOIM from menutr")).toDouble(), issued, 1e-9);
    // The journal has the day's vitaminised dishes, as the day issued them.
    EXPECT_GE(w.count(QStringLiteral("select * from vitamin_report")), 1);
    EXPECT_EQ(w.count(QStringLiteral("select * from vitamin_report where id_cards_recipes not in (select id_card from menutr_point)")), 0);
}

// The examples stand apart from the user's books: dated the working day before today, numbered "Пример",
// and removed in one step with what they issued, leaving the user's own documents and everything else
// as it was; while a document of the user's own takes from an example batch the removal is refused,
// naming it, and changes nothing.
TEST(SampleDocumentsOnShippedData, ExamplesAreNamedAndRemovedWholeLeavingTheUsersOwnBooks)
{
    struct Day {
        QDate today, examples;
    };
    for (const Day& d : {Day{QDate(2026, 12, 13), QDate(2026, 12, 11)}, Day{QDate(2026, 12, 16), QDate(2026, 12, 15)},
                         Day{QDate(2026, 12, 14), QDate(2026, 12, 11)}})
        EXPECT_EQ(SampleDocumentsDate(d.today), d.examples) << d.today.toString().toStdString();

    StoreDatabase w;
    PackageLoadContext context;
    context.database = &w.db();
    context.fillPlanMenu = true;
    LoadReferencePackage(context, Folders::programFolder() + QStringLiteral("/Примеры/Детский сад/Корвел 2026.zip"),
                         QStringLiteral("СанПиН 2.3/2.4.3590-20"), true);
    // The user's own books: a receipt and an expense from it.
    const long long product = w.value(QStringLiteral("select min(id) from products")).toLongLong();
    const long long ownReceipt = w.receipt(QStringLiteral("1"), kToday, true);
    const long long ownBatch = w.batch(ownReceipt, product, 10, 50);
    const long long ownExpense = w.expenseDocument(QStringLiteral("1"), kToday, true);
    w.expenseLine(ownExpense, ownBatch, 4);
    const QString before = w.dump({QStringLiteral("VREM_TAB_KOL")});

    ASSERT_TRUE(WriteSampleDocuments(SampleDocumentsDate(kToday)));
    for (const char* table : {"receipt", "expence_docum", "spisanie", "orders"})
        EXPECT_EQ(w.count(QStringLiteral("select * from %1 where [№docum]=\"Пример\" and comment=\"%2\"")
                              .arg(QLatin1String(table), SampleDocumentsComment)),
                  1)
            << table;
    EXPECT_EQ(w.value(QStringLiteral("select ddate from day_menu where comment=\"%1\"").arg(SampleDocumentsComment)).toDateTime().date(),
              SampleDocumentsDate(kToday));
    // The examples leave stock in the store, so the stock reports have something to show, and no batch
    // below zero.
    BalanceScope scope;
    scope.date = kToday;
    double exampleStock = 0;
    for (const BatchStock& stock : BatchBalance::compute(w.db(), scope))
        if (stock.batchId != ownBatch) {
            EXPECT_GE(stock.remainder(), 0) << stock.batchId;
            exampleStock += stock.remainder();
        }
    EXPECT_GT(exampleStock, 0);
    EXPECT_FALSE(StoreStockStatement(w.db(), 0, kToday).empty());
    EXPECT_GT(w.count(QStringLiteral("select * from spisanie_point")), 0);

    // A document of the user's own on an example batch: refused, named, nothing changed.
    const long long exampleBatch = w.value(QStringLiteral("select min(s.id) from storage as s, receipt as r where s.id_receipt=r.id and "
                                                          "r.comment=\"%1\"")
                                               .arg(SampleDocumentsComment))
                                       .toLongLong();
    const long long late = w.expenseDocument(QStringLiteral("7"), kToday, true);
    w.expenseLine(late, exampleBatch, 0.001);
    const QString withLate = w.dump();
    SampleRemoval refused = RemoveSampleDocuments(w.db());
    EXPECT_EQ(refused.outcome, SampleRemoval::Refused);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("Расход № 7 от 01.09.2026"))) << refused.message.toStdString();
    EXPECT_EQ(w.dump(), withLate);
    w.exec(QStringLiteral("delete * from expense where id_expence_docum=%1").arg(late));
    w.exec(QStringLiteral("delete * from expence_docum where id=%1").arg(late));

    const SampleRemoval removed = RemoveSampleDocuments(w.db());
    EXPECT_EQ(removed.outcome, SampleRemoval::Removed) << removed.message.toStdString();
    // The scratch table keeps what the examples' issue last wrote into it.
    EXPECT_EQ(w.dump({QStringLiteral("VREM_TAB_KOL")}), before);
    EXPECT_EQ(RemoveSampleDocuments(w.db()).outcome, SampleRemoval::NoneFound);
}

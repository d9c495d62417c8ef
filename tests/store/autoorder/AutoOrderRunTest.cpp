#include "AutoOrderDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "logic/stock/autoorder/AutoOrderRun.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

using namespace autoorder;

namespace {

const QDate kToday(2026, 3, 10);

class AutoOrderRunTest : public ::testing::Test {
protected:
    AutoOrderDatabase w;
    long long kg = w.unit(QStringLiteral("кг"), 1000);
    long long pack = w.unit(QStringLiteral("уп"), 500);
    long long gram = w.unit(QStringLiteral("г"), 1);
    long long storeA = w.store(QStringLiteral("Основной"));
    long long storeB = w.store(QStringLiteral("Овощной"));

    AutoOrderRun runWith(AutoOrderDialogs dialogs = {}) { return AutoOrderRun(w.db(), std::move(dialogs), kToday); }

    void stockRow(long long productId, long long storeId, double grams, double factor, bool exhausted = false)
    {
        w.insert(QStringLiteral("VREM_OS"), {{"pid", productId}, {"idss", storeId}, {"pname", QStringLiteral("п%1").arg(productId)},
                                             {"osted", grams}, {"koef", factor}, {"bolll", exhausted ? -1 : 0}});
    }
    void need(long long productId, double quantity, long long unitId, double factor, long long storeId = 0)
    {
        w.insert(QStringLiteral("VREM_TAB_KOL"), {{"pid", productId}, {"pname", QStringLiteral("п%1").arg(productId)},
                                                  {"kol", quantity}, {"koef", factor}, {"eid", unitId}, {"idss_verm", storeId}});
    }
    void shortage(long long productId, double quantity, long long unitId, long long storeId)
    {
        w.insert(QStringLiteral("VREM_TAB"), {{"id_product", productId}, {"id_ed_izmer", unitId}, {"quantity", quantity}, {"idss", storeId}});
    }
    void receiptBatch(long long productId, long long unitId, double quantity, const QDate& date, bool approved, long long storeId)
    {
        const long long receipt = w.receipt(QStringLiteral("П"), date, approved);
        const long long batch = w.batch(receipt, productId, quantity, 10, QDate(2030, 1, 1), storeId);
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unitId).arg(batch));
    }
};

TEST_F(AutoOrderRunTest, TheSnapshotHoldsTheStockOfEveryStoreUnitAndProductAtTheEndOfTodayInGrams)
{
    const long long meat = w.product(QStringLiteral("Мясо"), kg, 4);
    const long long peas = w.product(QStringLiteral("Горох"), kg, 2);
    const long long salt = w.product(QStringLiteral("Соль"), kg, 1);
    const long long fish = w.product(QStringLiteral("Рыба"), kg, -1);
    const long long counted = w.stock(meat, kg, 3, 10, storeA);                       // a balance entered directly
    receiptBatch(meat, kg, 2, kToday, true, storeA);                                   // received today
    receiptBatch(meat, kg, 5, kToday, false, storeA);                                  // a draft receipt
    w.stock(meat, kg, 1, 10, storeA, QDate());                                         // a balance without a date
    w.stock(meat, kg, 7, 10, storeA, kToday.addDays(1));                               // delivered tomorrow
    const long long issued = w.expenseDocument(QStringLiteral("1"), kToday, true);      // issued today
    w.expenseLine(issued, counted, 0.5);
    w.expenseLine(w.expenseDocument(QStringLiteral("2"), kToday, false), counted, 1);  // a draft expense
    w.writeOffLine(w.writeOff(QStringLiteral("1"), kToday.addDays(-1), true), counted, 0.25);
    w.stock(meat, kg, 4, 10, storeB);
    w.stock(peas, kg, 2, 10, storeA);
    w.stock(peas, pack, 3, 10, storeA);                                                // the same product in packs
    w.stock(salt, kg, 0.0025, 10, storeA);                                             // 2.5 g, whole grams
    const long long overdrawn = w.stock(fish, kg, 1, 10, storeA);
    w.expenseLine(issued, overdrawn, 1.5);                                             // issued beyond its stock

    AutoOrderRun run = runWith();
    run.clearWorkData();
    run.takeStockSnapshot();
    EXPECT_EQ(w.rows(QStringLiteral("select pid, idss, pname, osted, koef from VREM_OS order by pid, idss, koef")),
              (QStringList{QStringLiteral("%1|%2|Мясо|5250|1000").arg(meat).arg(storeA),
                           QStringLiteral("%1|%2|Мясо|4000|1000").arg(meat).arg(storeB),
                           QStringLiteral("%1|%2|Горох|1500|500").arg(peas).arg(storeA),
                           QStringLiteral("%1|%2|Горох|2000|1000").arg(peas).arg(storeA),
                           QStringLiteral("%1|%2|Соль|2|1000").arg(salt).arg(storeA),
                           QStringLiteral("%1|%2|Рыба|-500|1000").arg(fish).arg(storeA)}));
}

TEST_F(AutoOrderRunTest, TheRunStartsFromEmptyWorkTablesAndRemovesStaleQueries)
{
    w.db().createQueryDef(QStringLiteral("itogoAvtoZ"), QStringLiteral("select * from products"));
    shortage(1, 5, kg, storeA);
    need(1, 5, kg, 1000);
    stockRow(1, storeA, 100, 1000);
    runWith().clearWorkData();
    EXPECT_FALSE(w.db().hasQueryDef(QStringLiteral("itogoAvtoZ")));
    for (const char* table : {"VREM_TAB", "VREM_OS", "VREM_TAB_KOL"})
        EXPECT_EQ(w.count(QStringLiteral("select * from %1").arg(QLatin1String(table))), 0) << table;
}

TEST_F(AutoOrderRunTest, ASettingNeedsItsOwnEatersDishesOverItsPlanDaysEachRowRoundedByTheProductsRule)
{
    const long long menu = w.menuType(QStringLiteral("Ясли"));
    const long long little = w.eaterType(menu, QStringLiteral("Ясли"));
    const long long older = w.eaterType(menu, QStringLiteral("Сад"));
    const long long off = w.eaterType(menu, QStringLiteral("Летний"), false);
    const long long day1 = w.planDays(menu, 3);
    const long long groats = w.product(QStringLiteral("Крупа"), kg, 2);
    const long long salt = w.product(QStringLiteral("Соль"), gram, 1);
    const long long porridge = w.card(QStringLiteral("Каша"));
    w.recipe(porridge, groats, 10);
    w.recipe(porridge, salt, 6.6);
    // A unit without grams: its product cannot be reckoned and is left out.
    const long long spice = w.product(QStringLiteral("Специи"), w.unit(QStringLiteral("щеп"), 0), 3);
    w.recipe(porridge, spice, 1);
    for (const auto& [type, grams] : {std::pair{little, 200}, std::pair{older, 300}, std::pair{off, 300}})
        w.output(porridge, type, grams);
    w.plan(day1, porridge);
    w.plan(day1 + 1, porridge);
    w.plan(day1 + 2, porridge);   // the third day is beyond the two the setting covers
    const long long own = w.setting(menu, storeB, 2, {{little, 10}, {older, 4}, {off, 7}});
    w.setting(menu, storeA, 2, {{little, 100}});   // another setting of the menu type: not counted here

    AutoOrderRun run = runWith();
    const AutoOrderSet set{own, menu, storeB, 2};
    const QString condition = run.collectNeed(set, day1);
    EXPECT_EQ(condition, QStringLiteral(" pm.id_day = %1 or pm.id_day = %2").arg(day1).arg(day1 + 1));
    EXPECT_TRUE(w.db().hasQueryDef(QStringLiteral("zapr1")));
    EXPECT_FALSE(w.db().hasQueryDef(QStringLiteral("zapr2")));
    // Three products, two days, two eater types on allowance.
    EXPECT_EQ(w.count(QStringLiteral("select * from VREMAUTOZ")), 12);
    EXPECT_EQ(w.count(QStringLiteral("select * from VREMAUTOZ where koltip=100 or koltip=7")), 0);

    run.roundNeed(set);
    // Groats: 20 g × 10 = 0.2 kg and 30 g × 4 = 0.12 kg → 0.1 kg, a day each: 0.6 kg. Salt: 13.2 g → 14 g
    // a portion × 10 and 19.8 g → 20 g × 4, two days: 440 g.
    EXPECT_EQ(w.rows(QStringLiteral("select pid, pname, kol, koef, eid, idss_verm from VREM_TAB_KOL order by pid")),
              (QStringList{QStringLiteral("%1|Крупа|0.6|1000|%2|%3").arg(groats).arg(kg).arg(storeB),
                           QStringLiteral("%1|Соль|440|1|%2|%3").arg(salt).arg(gram).arg(storeB)}));
}

TEST_F(AutoOrderRunTest, ShortagesCarryTheStockLeftFromOneSettingToTheNext)
{
    const long long potatoes = w.product(QStringLiteral("Картофель"), kg, 2);
    const long long onions = w.product(QStringLiteral("Лук"), kg, 2);
    const long long beets = w.product(QStringLiteral("Свекла"), kg, 2);
    const long long peas = w.product(QStringLiteral("Горох"), kg, 2);
    stockRow(potatoes, storeA, 3000, 1000);
    stockRow(onions, storeA, 1000, 1000);
    stockRow(onions, storeB, 4000, 1000);
    stockRow(peas, storeA, 1500, 500);   // held in packs: it counts by its grams
    AutoOrderRun run = runWith();

    // First setting, all stores: 5 kg of potatoes against 3 kg; beets not in stock at all.
    need(potatoes, 5, kg, 1000);
    need(beets, 1.5, kg, 1000);
    need(peas, 1, kg, 1000);
    run.recordShortages({1, 0, 0, 3});
    // Second setting, all stores: what the first used up is ordered in full.
    w.exec(QStringLiteral("delete * from VREM_TAB_KOL"));
    need(potatoes, 4, kg, 1000);
    run.recordShortages({2, 0, 0, 3});
    // Third setting, store A only: 2 kg of onions against A's 1 kg; then all stores: B's 4 kg cover 2 kg.
    w.exec(QStringLiteral("delete * from VREM_TAB_KOL"));
    need(onions, 2, kg, 1000, storeA);
    run.recordShortages({3, 0, storeA, 3});
    w.exec(QStringLiteral("delete * from VREM_TAB_KOL"));
    need(onions, 2, kg, 1000);
    run.recordShortages({4, 0, 0, 3});

    EXPECT_EQ(w.rows(QStringLiteral("select id_product, quantity, idss from VREM_TAB order by IDVR")),
              (QStringList{QStringLiteral("%1|2|0").arg(potatoes), QStringLiteral("%1|1.5|0").arg(beets),
                           QStringLiteral("%1|4|0").arg(potatoes), QStringLiteral("%1|1|%2").arg(onions).arg(storeA)}));
    EXPECT_EQ(w.rows(QStringLiteral("select pid, idss, osted, bolll from VREM_OS order by pid, idss")),
              (QStringList{QStringLiteral("%1|%2|-6000|-1").arg(potatoes).arg(storeA),
                           QStringLiteral("%1|%2|-1000|-1").arg(onions).arg(storeA),
                           QStringLiteral("%1|%2|2000|0").arg(onions).arg(storeB),
                           QStringLiteral("%1|0|-1500|-1").arg(beets),   // no store has it: the order asks
                           QStringLiteral("%1|%2|500|0").arg(peas).arg(storeA)}));
}

TEST_F(AutoOrderRunTest, TheOrderHasOneLinePerProductUnitAndStoreRoundedAndPriced)
{
    struct Line {
        const char* name;
        int rule;
        double plannedPrice;
        double shortage;
        long long store;
        QString quantity;
        QString cost;
    };
    // Prices: the latest batch's, per the line's unit; 0 falls back to the planned price. Quantities go
    // up to what a supplier delivers: the step of the product's rule, or without one tenths of a kilogram.
    const Line lines[] = {
        {"Мясо", 1, 0, 2.1, 0, QStringLiteral("3"), QStringLiteral("100")},
        {"Масло", 1, 70, 2, 0, QStringLiteral("2"), QStringLiteral("70")},
        {"Соль", 3, 0, 0.004, 0, QStringLiteral("0.01"), QStringLiteral("0")},
        {"Рис", -1, 0, 1.2, 0, QStringLiteral("1.2"), QStringLiteral("0")},
        {"Сыр", 0, 0, 1.23456, 0, QStringLiteral("1.3"), QStringLiteral("0")},
        {"Лимоны", 4, 0, 0.0034, 0, QStringLiteral("0.004"), QStringLiteral("0")},
        {"Лук зеленый", 0, 0, 0.003, 0, QStringLiteral("0.1"), QStringLiteral("0")},
    };
    QStringList expected;
    for (const Line& line : lines) {
        const long long id = w.product(QString::fromUtf8(line.name), kg, line.rule, line.plannedPrice);
        shortage(id, line.shortage, kg, line.store);
        expected << QStringLiteral("%1|%2|%3|%4|%4|%5").arg(id).arg(kg).arg(storeA).arg(line.quantity, line.cost);
    }
    const long long meat = expected.size() > 0 ? w.value(QStringLiteral("select id from products where pname=\"Мясо\"")).toLongLong() : 0;
    const long long butter = w.value(QStringLiteral("select id from products where pname=\"Масло\"")).toLongLong();
    w.stock(meat, kg, 1, 10, storeA, QDate(2026, 1, 1));
    w.stock(meat, pack, 1, 50, storeB, QDate(2026, 2, 1));   // the latest: 50 a pack of 500 g
    w.stock(butter, kg, 1, 0, storeA, QDate(2026, 2, 1));
    // Two settings short of one product in one store, and a second store. A setting for every store
    // orders meat for the store its latest batch came to, B, where its line joins B's own: 2.1 + 0.4 +
    // 0.5 kg, 3 kg. Butter goes to A, where it came. The products no store has received go to the store
    // the user names, asked once for all of them.
    shortage(meat, 0.4, kg, storeB);
    shortage(meat, 0.5, kg, storeB);
    expected[0] = QStringLiteral("%1|%2|%3|3|3|100").arg(meat).arg(kg).arg(storeB);

    AutoOrderDialogs dialogs;
    QStringList asked;
    dialogs.chooseStoreForNew = [&](const QStringList& products, const QList<std::pair<QString, long long>>& stores) {
        asked << products.join(QStringLiteral(", "));
        EXPECT_EQ(stores.size(), 2);
        return std::optional<long long>(storeA);
    };
    const long long order = runWith(dialogs).writeOrder();
    ASSERT_GT(order, 0);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Соль, Рис, Сыр, Лимоны, Лук зеленый")});
    EXPECT_EQ(w.rows(QStringLiteral("select id_product, id_ed_izmer, IDSS, quantity, quantity1, cost from order_point where "
                                          "id_orders=%1 order by id").arg(order)),
              expected);
    EXPECT_EQ(w.value(QStringLiteral("select status from orders where id=%1").arg(order)).toInt(), -1);
    EXPECT_EQ(w.value(QStringLiteral("select odate from orders where id=%1").arg(order)).toDate(), kToday);
    EXPECT_FALSE(w.value(QStringLiteral("select [№docum] from orders where id=%1").arg(order)).toString().isEmpty());
}

TEST_F(AutoOrderRunTest, StockThatCoversTheNeedMakesNoOrder)
{
    ScriptedMessages messages;
    messages.expect(QStringLiteral("На указанные дни продуктов на складе достаточное количество. Автозаказ не выполнен."));
    EXPECT_EQ(runWith().writeOrder(), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from orders")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from ZAKAZ")), 0);
}

TEST_F(AutoOrderRunTest, SeasonalLossesChangeTheGramsOnlyWhenTheyAreSwitchedOn)
{
    const long long menu = w.menuType(QStringLiteral("Сад"));
    const long long type = w.eaterType(menu, QStringLiteral("Сад"));
    const long long day = w.planDays(menu, 1);
    const long long roots = w.product(QStringLiteral("Корнеплод"), kg, 4);
    const long long stew = w.card(QStringLiteral("Рагу"));
    w.recipe(stew, roots, 30);
    w.output(stew, type, 100);
    w.plan(day, stew);
    const long long set = w.setting(menu, 0, 1, {{type, 10}});
    // Written for a 20 % loss; from January to August the loss is 40 %: 30 g become 40 g.
    w.insert(QStringLiteral("SEZON"), {{"id_PRODUCT", roots}, {"MES_N", 9}, {"MES_O", 12}, {"PROZ", 20}});
    w.insert(QStringLiteral("SEZON"), {{"id_PRODUCT", roots}, {"MES_N", 1}, {"MES_O", 8}, {"PROZ", 40}});
    for (const auto& [on, expected] : {std::pair{false, "0.3"}, std::pair{true, "0.4"}}) {
        w.exec(QStringLiteral("update inf set Sezonnost=%1").arg(on ? -1 : 0));
        AutoOrderRun run = runWith();
        run.collectNeed({set, menu, 0, 1}, day);
        run.roundNeed({set, menu, 0, 1});
        EXPECT_EQ(w.rows(QStringLiteral("select kol from VREM_TAB_KOL")), QStringList{QString::fromUtf8(expected)}) << on;
    }
}

TEST_F(AutoOrderRunTest, ALongNeedTextIsStoredInPiecesAndEveryPieceCounts)
{
    const long long menu = w.menuType(QStringLiteral("Сад"));
    const long long day = w.planDays(menu, 1);
    const long long milk = w.product(QStringLiteral("Молоко"), gram, 3);
    const long long soup = w.card(QStringLiteral("Суп"));
    w.recipe(soup, milk, 10);
    w.plan(day, soup);
    const long long set = w.setting(menu, 0, 1, {});
    const int groups = 24;
    for (int g = 1; g <= groups; ++g) {
        const long long type = w.eaterType(menu, QStringLiteral("Группа %1").arg(g));
        w.output(soup, type, 100);
        w.insert(QStringLiteral("AVTZAK_POINT"), {{"IDAvt", set}, {"id_type_eating", type}, {"kol", g}});
    }
    AutoOrderRun run = runWith();
    run.collectNeed({set, menu, 0, 1}, day);
    EXPECT_TRUE(w.db().hasQueryDef(QStringLiteral("zapr2")));
    EXPECT_EQ(w.count(QStringLiteral("select * from VREMAUTOZ")), groups);
    run.roundNeed({set, menu, 0, 1});
    // 10 g a portion for 1 + 2 + ... + 24 eaters.
    EXPECT_EQ(w.rows(QStringLiteral("select pid, kol from VREM_TAB_KOL")), QStringList{QStringLiteral("%1|3000").arg(milk)});
}

TEST_F(AutoOrderRunTest, AnOrderThatCannotBeWrittenLeavesNothingBehind)
{
    shortage(w.product(QStringLiteral("Мясо"), kg, 1), 2, kg, storeA);
    w.db().dropTable(QStringLiteral("ZAKAZ"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не удалось записать заказ. Автозаказ не выполнен."));
    EXPECT_EQ(runWith().writeOrder(), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from orders")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from order_point")), 0);
}

// A plan-menu of ten days with porridge every day, one setting of 3 days for 10 eaters, 1 kg of
// groats in stock.
class AutoOrderWholeRunTest : public AutoOrderRunTest {
protected:
    long long menu = w.menuType(QStringLiteral("Ясли"));
    long long eaters = w.eaterType(menu, QStringLiteral("Ясли"));
    long long day1 = w.planDays(menu, 10);
    long long groats = w.product(QStringLiteral("Крупа"), kg, 2, 80);

    void SetUp() override
    {
        const long long porridge = w.card(QStringLiteral("Каша"));
        w.recipe(porridge, groats, 50);
        w.output(porridge, eaters, 200);
        for (int d = 0; d < 10; ++d)
            w.plan(day1 + d, porridge);
        w.setting(menu, 0, 3, {{eaters, 10}});
        w.stock(groats, kg, 1, 0, storeA);
    }
};

TEST_F(AutoOrderWholeRunTest, TheOrderIsWrittenWithItsHistoryAndTheNextRunProposesTheFollowingDay)
{
    std::vector<PlanDayQuestion> asked;
    long long shown = 0;
    AutoOrderDialogs dialogs;
    dialogs.choosePlanDay = [&](const PlanDayQuestion& q) -> std::optional<long long> {
        asked.push_back(q);
        return q.proposedDayId != 0 ? q.proposedDayId : day1 + 7;
    };
    dialogs.showOrder = [&](long long id) { shown = id; };

    const long long first = runWith(dialogs).run();
    ASSERT_GT(first, 0);
    EXPECT_EQ(shown, first);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].proposedDayId, 0);
    EXPECT_TRUE(asked[0].hint.isEmpty());
    EXPECT_EQ(asked[0].menuTypeName, QStringLiteral("Ясли"));
    // Days 8, 9, 10: 100 g × 10 = 1 kg a day, 3 kg against 1 kg in stock.
    EXPECT_EQ(w.rows(QStringLiteral("select id_product, quantity, IDSS, cost from order_point where id_orders=%1").arg(first)),
              QStringList{QStringLiteral("%1|2|%2|80").arg(groats).arg(storeA)});
    EXPECT_EQ(w.rows(QStringLiteral("select id_type_menu, id_day from ZAKAZ where id_orders=%1").arg(first)),
              QStringList{QStringLiteral("%1|%2").arg(menu).arg(day1 + 7)});

    // The next run starts after the three days ordered: day 1 again.
    runWith(dialogs).run();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].proposedDayId, day1);
    EXPECT_EQ(asked[1].hint, QStringLiteral("Примечание: Последний заказ рассчитывался с День 8. Рекомендуем начать с День 1."));
}

// A setting names the store its order is for; a setting for every store orders each product for the
// store it is kept in, and a product no store has received for the store the user names when asked,
// never for a store chosen by the other products' batches.
TEST_F(AutoOrderWholeRunTest, EachLineGoesToTheStoreItsSettingOrItsProductNames)
{
    const long long pantry = w.store(QStringLiteral("Кладовая"));
    const long long litre = w.unit(QStringLiteral("л"), 1000);
    const long long milk = w.product(QStringLiteral("Молоко"), litre, 2, 60);
    const long long salt = w.product(QStringLiteral("Соль"), kg, 4, 20);
    const long long porridge = w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
    w.recipe(porridge, milk, 100);
    w.recipe(porridge, salt, 1);
    // Milk came twice to the second store ("Овощной"), groats were entered in the first.
    receiptBatch(milk, litre, 0.5, QDate(2026, 3, 1), true, storeB);
    receiptBatch(milk, litre, 0.5, QDate(2026, 3, 5), true, storeB);
    struct Case {
        long long settingStore;
        long long groatsStore, milkStore, saltStore;
    };
    // Salt no store has received: the user names the pantry (asked only for a setting of every store).
    for (const Case& c : {Case{0, storeA, storeB, pantry}, Case{storeA, storeA, storeA, storeA}}) {
        w.exec(QStringLiteral("update AvtZak set id_storge=%1").arg(c.settingStore));
        AutoOrderDialogs dialogs;
        dialogs.choosePlanDay = [&](const PlanDayQuestion&) { return std::optional<long long>(day1); };
        dialogs.showOrder = [](long long) {};
        QStringList asked;
        dialogs.chooseStoreForNew = [&](const QStringList& products, const QList<std::pair<QString, long long>>&) {
            asked << products;
            return std::optional<long long>(pantry);
        };
        const long long order = runWith(dialogs).run();
        ASSERT_GT(order, 0);
        EXPECT_EQ(asked, c.settingStore == 0 ? QStringList{QStringLiteral("Соль")} : QStringList{});
        EXPECT_EQ(w.rows(QStringLiteral("select id_product, IDSS from order_point where id_orders=%1 order by id_product").arg(order)),
                  (QStringList{QStringLiteral("%1|%2").arg(groats).arg(c.groatsStore), QStringLiteral("%1|%2").arg(milk).arg(c.milkStore),
                               QStringLiteral("%1|%2").arg(salt).arg(c.saltStore)}))
            << c.settingStore;
        w.exec(QStringLiteral("delete from order_point"));
        w.exec(QStringLiteral("delete from ZAKAZ"));
        w.exec(QStringLiteral("delete from orders"));
    }
}

TEST_F(AutoOrderWholeRunTest, CancellingTheChooserEndsTheRunWithoutAnOrder)
{
    AutoOrderDialogs dialogs;
    dialogs.choosePlanDay = [](const PlanDayQuestion&) { return std::optional<long long>(); };
    dialogs.showOrder = [](long long) { ADD_FAILURE() << "no order to show"; };
    EXPECT_EQ(runWith(dialogs).run(), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from orders")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from ZAKAZ")), 0);
}

// The question of the store of new products cancelled, no order is written.
TEST_F(AutoOrderWholeRunTest, CancellingTheStoreOfNewProductsEndsTheRunWithoutAnOrder)
{
    w.store(QStringLiteral("Кладовая"));
    w.exec(QStringLiteral("delete from storage"));
    AutoOrderDialogs dialogs;
    dialogs.choosePlanDay = [&](const PlanDayQuestion&) { return std::optional<long long>(day1); };
    dialogs.showOrder = [](long long) { ADD_FAILURE() << "no order to show"; };
    dialogs.chooseStoreForNew = [](const QStringList&, const QList<std::pair<QString, long long>>&) { return std::optional<long long>(); };
    EXPECT_EQ(runWith(dialogs).run(), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from orders")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from order_point")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from ZAKAZ")), 0);
}

}  // namespace

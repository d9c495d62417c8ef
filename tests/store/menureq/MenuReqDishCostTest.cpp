#include "store/StoreDatabase.h"

#include "platform/db/Database.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/menureq/MenuReqDishCost.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"

#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 3, 10);

// "Каша" per 100 g of output: 10 g of groats (kept in kilograms, planned 80 a kilogram), 2 g of salt
// (grams, 0.03 a gram) and 5 g of butter (grams, no planned price).
class DishCostTest : public ::testing::Test {
protected:
    StoreDatabase w;
    long long kg = w.unit(1000);
    long long gram = w.unit(1);
    long long groats = product(QStringLiteral("Крупа"), kg, 80);
    long long salt = product(QStringLiteral("Соль"), gram, 0.03);
    long long butter = product(QStringLiteral("Масло"), gram, -1);
    long long porridge = 0;
    long long pupils = 0;

    void SetUp() override
    {
        w.exec(QStringLiteral("insert into card_recipes (cname) values (\"Каша\")"));
        porridge = w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
        recipeRow(porridge, groats, 10);
        recipeRow(porridge, salt, 2);
        recipeRow(porridge, butter, 5);
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values (\"Дети\", \"Дети\", -1)"));
        pupils = w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    }
    long long product(const QString& name, long long unitId, double planned)
    {
        const long long id = w.product(name, 4);
        w.exec(QStringLiteral("update products set id_ed_izmer=%1, plpris=%2 where id=%3")
                   .arg(unitId).arg(planned < 0 ? QStringLiteral("Null") : QString::number(planned)).arg(id));
        return id;
    }
    void recipeRow(long long cardId, long long productId, double brutto)
    {
        w.exec(QStringLiteral("insert into recipes (id_card_recipes, id_product, brutto, netto, isCard, isComment, isVariant, "
                              "id_MainCard) values (%1, %2, %3, %3, 0, 0, 0, 0)")
                   .arg(cardId).arg(productId).arg(brutto));
    }
    void received(long long productId, const QDate& date, double cost, long long unitId, long long store = 1)
    {
        const long long receipt = w.receipt(QStringLiteral("%1").arg(date.day()), date, true);
        const long long id = w.batch(receipt, productId, 100, cost, QDate(2027, 1, 1), store);
        w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id=%2").arg(unitId).arg(id));
    }
    void savedLine(long long idm, long long productId, long long meal, double kol)
    {
        w.exec(QStringLiteral("insert into menutr_point (IDM, id_product, id_type_eating, id_eating, id_card, kol, kolv, output) "
                              "values (%1, %2, %3, %4, %5, %6, 0, 200)")
                   .arg(idm).arg(productId).arg(pupils).arg(meal).arg(porridge).arg(kol));
    }
};

} // namespace

TEST_F(DishCostTest, PlannedPriceOfARecipePortionRoundsEachProduct)
{
    // 200 g: 20 g of groats at 0.08 a gram, 4 g of salt at 0.03; butter has no price.
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(porridge, 200, true, kDay, false, 0, 0, false), 1.72f);
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(porridge, 0, true, kDay, false, 0, 0, false), 0.0f);
    w.exec(QStringLiteral("insert into card_recipes (cname) values (\"Пустое\")"));
    const long long empty = w.value(QStringLiteral("select max(id) from card_recipes")).toLongLong();
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(empty, 200, true, kDay, false, 0, 0, false), 0.0f);
}

TEST_F(DishCostTest, PlannedPriceReplacesOnlyItsOwnQuery)
{
    w.db().createQueryDef(QStringLiteral("rrHpos"), QStringLiteral("select * from products"));
    DishCostByPlannedPrice(porridge, 200, true, kDay, false, 0, 0, false);
    EXPECT_TRUE(w.db().hasQueryDef(QStringLiteral("rrHpos")));
    EXPECT_TRUE(w.db().hasQueryDef(QStringLiteral("cc2")));
}

TEST_F(DishCostTest, PlannedPriceOfLinesCountsEachDistinctQuantityOnceWithoutASecondSeasonalLoss)
{
    // The dish at two meals with the same groats; salt only at the second.
    savedLine(5, groats, 1, 20);
    savedLine(5, groats, 2, 20);
    savedLine(5, salt, 2, 4);
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(porridge, 200, true, kDay, true, 5, pupils, false), 1.72f);
    // The work copy is read only when asked for.
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(porridge, 200, true, kDay, true, 5, pupils, true), 0.0f);

    // Seasonal losses switched on: the lines already carry the season and are priced as they stand.
    w.exec(QStringLiteral("UPDATE INF SET Sezonnost = -1"));
    const int month = kDay.month() - 1;
    w.insert(QStringLiteral("sezon"), {{"id_PRODUCT", groats}, {"MES_N", (month + 6) % 12}, {"MES_O", (month + 6) % 12}, {"PROZ", 20}});
    w.insert(QStringLiteral("sezon"), {{"id_PRODUCT", groats}, {"MES_N", month}, {"MES_O", month}, {"PROZ", 60}});
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(porridge, 200, true, kDay, true, 5, pupils, false), 1.72f);
    // From the recipe the groats are rescaled to the season and the sum is left unrounded:
    // 0.02 kg × 80 / 40 becomes 0.04 kg, 3.2; salt 4 g × 0.03.
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(porridge, 200, true, kDay, false, 0, 0, false), 3.32f);
    EXPECT_FLOAT_EQ(DishCostByPlannedPrice(porridge, 200, false, kDay, false, 0, 0, false), 1.72f);
}

TEST_F(DishCostTest, LastReceiptPricesTheHighestPricePerGramOfTheLastDay)
{
    received(groats, kDay.addDays(-10), 70, kg);
    received(groats, kDay.addDays(-2), 90, kg);
    received(groats, kDay.addDays(-2), 0.1, gram);          // 100 a kilogram: the higher price that day
    received(groats, kDay.addDays(1), 500, kg);             // after the date
    received(groats, kDay.addDays(-1), 1000, kg, w.store(QStringLiteral("Второй")));
    // Butter entered as a balance without a delivery date counts as received in 1990.
    w.balanceBatch(butter, 1000, 0.5, QDate(2027, 1, 1), QDate());
    w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id_product=%2").arg(gram).arg(butter));

    // 20 g of groats at 0.1, 10 g of butter at 0.5; salt was never received.
    EXPECT_FLOAT_EQ(DishCostByLastReceipt(1, porridge, 200, kDay, false, 0, 0), 7.0f);
    // Every store: the other store's later receipt at 1 a gram.
    EXPECT_FLOAT_EQ(DishCostByLastReceipt(0, porridge, 200, kDay, false, 0, 0), 25.0f);
}

TEST_F(DishCostTest, LastReceiptOfSavedLinesCountsTheFirstMealOnly)
{
    received(groats, kDay.addDays(-2), 100, kg);
    received(salt, kDay.addDays(-2), 0.5, gram);
    savedLine(5, salt, 2, 4);
    savedLine(5, groats, 1, 20);
    savedLine(5, groats, 2, 20);
    EXPECT_FLOAT_EQ(DishCostByLastReceipt(0, porridge, 200, kDay, true, 5, pupils), 2.0f);
    EXPECT_FLOAT_EQ(DishCostByLastReceipt(0, porridge, 200, kDay, true, 6, pupils), 0.0f);
}

// A day menu priced by the latest receipts: every line's portion at the highest price per gram of each
// product's last receipt day up to the menu's date, whatever the receipts before or after it, the same for
// many lines priced together as for one dish priced alone; the total the lines' eaters times portions.
TEST_F(DishCostTest, ADayMenuCostsItsLinesAtEachProductsLatestReceiptAsEachDishAlone)
{
    received(groats, kDay.addDays(-30), 40, kg);
    received(groats, kDay.addDays(-10), 70, kg);
    received(groats, kDay.addDays(-2), 90, kg);
    received(groats, kDay.addDays(-2), 0.1, gram);          // 100 a kilogram: the higher price that day
    received(groats, kDay.addDays(1), 500, kg);             // after the date
    received(salt, kDay.addDays(-40), 0.02, gram);
    received(salt, kDay.addDays(-5), 0.04, gram);
    w.balanceBatch(butter, 1000, 0.5, QDate(2027, 1, 1), QDate());
    w.exec(QStringLiteral("update storage set id_ed_izmer=%1 where id_product=%2").arg(gram).arg(butter));
    w.exec(QStringLiteral("update inf set VestSkl=-1"));
    RegisterMenuRequirementRoutines();

    w.exec(QStringLiteral("insert into type_menu (tname, status) values (\"Сад\", 2)"));
    const long long menuType = w.value(QStringLiteral("select max(id) from type_menu")).toLongLong();
    w.exec(QStringLiteral("update type_eating set id_type_menu=%1").arg(menuType));
    w.exec(QStringLiteral("insert into type_eating (ename, shname, status, id_type_menu) values (\"Сотрудники\", \"С\", -1, %1)")
               .arg(menuType));
    const long long staff = w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    w.exec(QStringLiteral("insert into eating (ename) values (\"Завтрак\")"));
    const long long meal = w.value(QStringLiteral("select max(id) from eating")).toLongLong();
    w.exec(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, 200)").arg(porridge).arg(pupils));
    w.exec(QStringLiteral("insert into output (id_card_recipe, id_type_eating, output1) values (%1, %2, 150)").arg(porridge).arg(staff));
    w.exec(QStringLiteral("insert into day_menu (ddate, status, nom, id_type_menu, filtr) values (%1, 0, \"1\", %2, 0)")
               .arg(StoreDatabase::d(kDay))
               .arg(menuType));
    const long long menu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, %2, %3)")
               .arg(menu).arg(porridge).arg(meal));
    const long long line = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
    w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, 12)").arg(line).arg(pupils));
    w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, 5)").arg(line).arg(staff));

    // 200 g: 20 g of groats at 0.1 and 4 g of salt at 0.04 and 10 g of butter at 0.5, 7.16; 150 g: 1.5 +
    // 0.12 + 3.75, 5.37. Twelve pupils and five of the staff: 85.92 + 26.85.
    EXPECT_FLOAT_EQ(DishCostByLastReceipt(0, porridge, 200, kDay, false, 0, 0), 7.16f);
    EXPECT_FLOAT_EQ(DishCostByLastReceipt(0, porridge, 150, kDay, false, 0, 0), 5.37f);
    EXPECT_NEAR(WriteDocumentTotal(w.db(), 11, menu).value_or(0), 112.77, 1e-9);
    EXPECT_NEAR(w.value(QStringLiteral("select [sum] from day_menu where id=%1").arg(menu)).toDouble(), 112.77, 1e-9);
}

/*
 * Checks the cost of planned dishes, then two lookups, shelf life and dish volume. Menu sets up
 * one day with one dish, and the tests add batches, nested cards or further dishes. PlanMenuCost
 * returns the actual cost and leaves the planned cost in nutritionState().costTotal, so costTotal
 * must be read before the next call replaces it.
 */
#include "CardFixture.h"
#include "NutritionDatabase.h"

#include "data/common/AppState.h"
#include "nutrition/DishCost.h"
#include "nutrition/Lookups.h"
#include "nutrition/NutritionState.h"
#include "platform/db/Database.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Passed as today's date to each PlanMenuCost call, so the choice of batches does not depend on
// the day the tests run.
const QDate kToday(2025, 3, 15);

struct Menu {
    explicit Menu(NutritionDatabase& d) : d(d), f(d)
    {
        // Rounding digits are shared program state. The destructor sets them to 3, also when an
        // assertion ends a test early.
        appState().roundingDigits = 2;
        kg = f.unit(1000);
        // Prices are per kilogram and weights in grams, so 70 becomes 0.07 a gram. The dish takes
        // 50 g gross per 100 g and is served at 200 g: 100 g of meat, planned cost 7.
        meat = f.product(QStringLiteral("Мясо"), kg, {{"plpris", 70}});
        eater = f.eaterType(QStringLiteral("3-7"));
        dish = f.card(QStringLiteral("Котлета"));
        f.productRow(dish, meat, 50, 40);
        f.output(dish, eater, 200);
        day = d.insert(QStringLiteral("days"), {{"dname", QStringLiteral("День 1")}, {"id_type_menu", 1}}).toLongLong();
        line(dish, 1, 1);
    }
    ~Menu() { appState().roundingDigits = 3; }
    void line(long long card, long long meal, long long category)
    {
        d.insert(QStringLiteral("plan_menu"), {{"id_day", day}, {"id_eating", meal}, {"id_type_meal", category}, {"id_card_recipes", card}});
    }
    long long receipt(const QDate& date, bool approved)
    {
        return d.insert(QStringLiteral("receipt"), {{"rdate", date}, {"status", approved ? -1 : 0}}).toLongLong();
    }
    // The price is for one kilogram. A receiptId of 0 points to no receipt, which leaves the batch
    // without a delivery date.
    void batch(long long product, long long receiptId, double price, bool balance = false)
    {
        d.insert(QStringLiteral("storage"), {{"id_product", product}, {"id_receipt", receiptId}, {"id_ed_izmer", kg}, {"cost", price},
                                            {"status", balance ? -1 : 0}});
    }
    NutritionDatabase& d;
    CardFixture f;
    long long kg, meat, eater, dish, day;
};

}  // namespace

TEST(DishCost, LatestBatchAndPlannedPrice)
{
    NutritionDatabase d;
    Menu m(d);
    m.batch(m.meat, m.receipt(QDate(2025, 1, 10), true), 50);
    m.batch(m.meat, m.receipt(QDate(2025, 3, 1), true), 60);
    m.batch(m.meat, m.receipt(QDate(2025, 3, 1), true), 80);     // two on the latest date: the higher
    m.batch(m.meat, m.receipt(QDate(2025, 3, 10), false), 99);   // not approved
    m.batch(m.meat, m.receipt(QDate(2025, 3, 20), true), 99);    // after today
    // The batch at 80 wins: 80 / 1000 × 100 g = 8. Taking either excluded batch would give 9.9,
    // and the lower price of the same date 6.
    EXPECT_DOUBLE_EQ(PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Day, 0, 0, kToday), 8.0);
    EXPECT_DOUBLE_EQ(nutritionState().costTotal, 7.0);
    for (const char* name : {"cc2", "dateMax2", "dateCost2", "dateCost3"})
        EXPECT_TRUE(appState().currentDatabase->hasQueryDef(QString::fromLatin1(name))) << name;

    // The same through every mode that selects the line.
    EXPECT_DOUBLE_EQ(PlanMenuCost(1, m.eater, PlanMenuCostMode::WholeMenu, 0, 0, kToday), 8.0);
    // Meal mode selects by the day and the meal, dish mode by the card as well; the whole-menu
    // call above takes menu type 1 in place of a day.
    EXPECT_DOUBLE_EQ(PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Meal, 1, 0, kToday), 8.0);
    EXPECT_DOUBLE_EQ(PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Dish, 1, m.dish, kToday), 8.0);
    // Meal 2 has no line. The planned cost must fall back to 0 and not keep the 7 of the call
    // before.
    EXPECT_DOUBLE_EQ(PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Meal, 2, 0, kToday), 0.0);
    EXPECT_DOUBLE_EQ(nutritionState().costTotal, 0.0);
}

TEST(DishCost, BalanceBatchesAndMissingBatches)
{
    NutritionDatabase d;
    Menu m(d);
    // No batch: no actual cost, the planned cost still counts.
    EXPECT_DOUBLE_EQ(PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Day, 0, 0, kToday), 0.0);
    EXPECT_DOUBLE_EQ(nutritionState().costTotal, 7.0);
    // A balance batch without a delivery date is dated 1 January 1990.
    m.batch(m.meat, 0, 40, true);
    // 40 / 1000 × 100 g = 4.
    EXPECT_DOUBLE_EQ(PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Day, 0, 0, kToday), 4.0);
}

TEST(DishCost, NestedDishesAtTheirFactorAndCycles)
{
    NutritionDatabase d;
    Menu m(d);
    m.batch(m.meat, m.receipt(QDate(2025, 1, 10), true), 80);
    const long long sauce = m.f.card(QStringLiteral("Соус"));
    const long long butter = m.f.product(QStringLiteral("Масло"), m.kg, {{"plpris", 100}});
    m.f.productRow(sauce, butter, 10, 10);
    const long long plate = m.f.card(QStringLiteral("Гарнир с соусом"));
    // The factor of the sauce is its net 30 g per 100 g times the 250 g output: 30 × 250 / 100 =
    // 75.
    m.f.nestedRow(plate, sauce, 30, 30);
    m.f.output(plate, m.eater, 250);
    // Meal 2 keeps this dish apart from the cutlet on meal 1, so the planned cost below is that of
    // the butter alone.
    m.line(plate, 2, 2);
    // Factor 75: 10 × 75 / 100 = 7.5 g of butter at 0.1 per gram.
    PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Meal, 2, 0, kToday);
    EXPECT_DOUBLE_EQ(nutritionState().costTotal, 0.75);
    EXPECT_TRUE(nutritionState().accumulatedSql.contains(QStringLiteral("round(r.brutto*75/100,2)")));

    // Соус holds Гарнир: the cycle is cut, the cost stays.
    m.f.nestedRow(sauce, plate, 10, 10);
    PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Meal, 2, 0, kToday);
    EXPECT_DOUBLE_EQ(nutritionState().costTotal, 0.75);
    // The cost alone would not show a cycle that is cut late; the bound on the count does.
    EXPECT_LT(nutritionState().cardExpandCount, 10);
}

TEST(DishCost, WithoutUnitFactorThePlannedPriceIsEmpty)
{
    NutritionDatabase d;
    Menu m(d);
    // Must come after Menu, which inserts the unit with factor 1000.
    d.exec(QStringLiteral("UPDATE ed_izmer SET koef = 0"));
    // With an approved batch in stock, the zeros below cannot come from a missing delivery.
    m.batch(m.meat, m.receipt(QDate(2025, 1, 10), true), 80);
    // Without seasonal losses an empty planned price per gram leaves the row out of both costs.
    EXPECT_DOUBLE_EQ(PlanMenuCost(m.day, m.eater, PlanMenuCostMode::Day, 0, 0, kToday), 0.0);
    EXPECT_DOUBLE_EQ(nutritionState().costTotal, 0.0);
}

TEST(Lookups, ShelfLifeEnd)
{
    NutritionDatabase d;
    CardFixture f(d);
    // Takes QVariant so that a case can store an empty amount.
    auto product = [&](QVariant amount, QVariant unit) {
        return d.insert(QStringLiteral("products"), {{"pname", QStringLiteral("п")}, {"time_storage", amount}, {"time_period", unit}}).toLongLong();
    };
    const QDateTime march(QDate(2024, 3, 10), QTime(8, 0));
    // Units 1 to 5 count hours, days, weeks, months and years: 36 hours from 8:00 on 10 March end
    // at 20:00 on the 11th. A month or year ending on a day that does not exist stops at the last
    // day of that month, so 31 January gives 29 February. An unknown unit, an empty or zero amount
    // and a missing product return the start unchanged.
    struct Case {
        long long product;
        QDateTime from, to;
    } cases[] = {
        {product(36, 1), march, QDateTime(QDate(2024, 3, 11), QTime(20, 0))},
        {product(3, 2), march, march.addDays(3)},
        {product(2, 3), march, march.addDays(14)},
        {product(1, 4), QDateTime(QDate(2024, 1, 31), QTime()), QDateTime(QDate(2024, 2, 29), QTime())},
        {product(1, 5), QDateTime(QDate(2024, 2, 29), QTime()), QDateTime(QDate(2025, 2, 28), QTime())},
        {product(5, 7), march, march},
        {product(QVariant(), 2), march, march},
        {product(0, 2), march, march},
        {999, march, march},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShelfLifeEnd(c.product, c.from), c.to) << c.product;
}

TEST(Lookups, DishVolumeText)
{
    NutritionDatabase d;
    // Status 0 shows the minimum alone and -1 the whole range. An empty minimum still leaves the
    // brackets, while a meal without a row gives an empty string.
    d.insert(QStringLiteral("sobblud"), {{"id_type_eating", 1}, {"id_eating", 1}, {"objemMin", 350}, {"objemMax", 400}, {"status", 0}});
    d.insert(QStringLiteral("sobblud"), {{"id_type_eating", 1}, {"id_eating", 2}, {"objemMin", 350}, {"objemMax", 400}, {"status", -1}});
    d.insert(QStringLiteral("sobblud"), {{"id_type_eating", 1}, {"id_eating", 3}, {"objemMin", QVariant()}, {"status", 0}});
    d.insert(QStringLiteral("sobblud"), {{"id_type_eating", 1}, {"id_eating", 4}, {"objemMin", 350.5}, {"status", 0}});
    EXPECT_EQ(DishVolumeText(1, 1), QStringLiteral(" (350)"));
    EXPECT_EQ(DishVolumeText(1, 2), QStringLiteral(" (350 - 400)"));
    EXPECT_EQ(DishVolumeText(1, 3), QStringLiteral(" ()"));
    EXPECT_EQ(DishVolumeText(1, 4), QStringLiteral(" (350,5)"));
    EXPECT_EQ(DishVolumeText(1, 9), QString());
}

TEST(DishCost, EachRowIsRoundedBeforeItIsAdded)
{
    NutritionDatabase d;
    Menu m(d);
    // Two rows of 1,25 g at 0,1 a gram: 0,125 each, rounded half to even to 0,12, together 0,24 (not 0,25).
    const long long dish = m.f.card(QStringLiteral("Приправа"));
    // A day of its own keeps the cutlet of Menu out of the sum.
    const long long day = d.insert(QStringLiteral("days"), {{"dname", QStringLiteral("День 2")}, {"id_type_menu", 1}}).toLongLong();
    for (const char* name : {"Перец", "Лист"}) {
        const long long p = m.f.product(QString::fromUtf8(name), m.kg, {{"plpris", 100}});
        m.f.productRow(dish, p, 1.25, 1.25);
        // The batch costs the same as the planned price, so both costs must come to 0,24.
        m.batch(p, m.receipt(QDate(2025, 1, 10), true), 100);
    }
    // An output of 100 g leaves the row weights at 1,25 g.
    m.f.output(dish, m.eater, 100);
    d.insert(QStringLiteral("plan_menu"), {{"id_day", day}, {"id_eating", 1}, {"id_type_meal", 1}, {"id_card_recipes", dish}});
    EXPECT_DOUBLE_EQ(PlanMenuCost(day, m.eater, PlanMenuCostMode::Day, 0, 0, kToday), 0.24);
    EXPECT_DOUBLE_EQ(nutritionState().costTotal, 0.24);
}

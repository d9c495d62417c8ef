#include "StoreDatabase.h"

#include "logic/stock/ChildDayCost.h"

#include <gtest/gtest.h>

namespace {

const QDate kFrom(2026, 4, 6);
const QDate kTo(2026, 4, 7);

class ChildDayCostTest : public ::testing::Test {
protected:
    StoreDatabase w;

    long long eaterType(const QString& name)
    {
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values (\"%1\", \"%1\", -1)").arg(name));
        return w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    }
    // A day menu of one dish line serving `counts`.
    void eaters(const QDate& date, QList<QPair<long long, int>> counts)
    {
        w.exec(QStringLiteral("insert into day_menu (ddate, nom, id_type_menu, status) values (%1, \"1\", 0, -1)").arg(StoreDatabase::d(date)));
        const long long menu = w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
        w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, 0, 0)").arg(menu));
        const long long line = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
        for (const auto& c : counts)
            w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, %3)")
                       .arg(line)
                       .arg(c.first)
                       .arg(c.second));
    }
    void plan(long long type, const QDate& from, double cost)
    {
        w.exec(QStringLiteral("insert into PLSTOIM (id_type_eating, pldate, STOIM) values (%1, %2, %3)")
                   .arg(type)
                   .arg(StoreDatabase::d(from))
                   .arg(cost));
    }
};

}  // namespace

// The cost of a child-day is what the approved expenses of the period issued for the eater type at
// their batches' prices over its child-days; the plan is the planned cost in force on each day weighted
// by that day's eaters. Drafts and expenses of other days do not count; lines without an eater type are
// shown apart and counted in the total.
TEST_F(ChildDayCostTest, ActualCostIsTheIssuedSumPerChildDayAndThePlanIsWeightedByTheDaysEaters)
{
    const long long a = eaterType(QStringLiteral("Сад"));
    const long long b = eaterType(QStringLiteral("Ясли"));
    eaters(kFrom, {{a, 10}, {b, 5}});
    eaters(kTo, {{a, 20}});
    plan(a, QDate(2026, 1, 1), 100);
    plan(a, kTo, 120);
    plan(b, QDate(2026, 1, 1), 80);

    const long long receipt = w.receipt(QStringLiteral("1"), QDate(2026, 4, 1), true);
    const long long meat = w.batch(receipt, w.product(QStringLiteral("Говядина")), 100, 50.5);
    const long long milk = w.batch(receipt, w.product(QStringLiteral("Молоко")), 100, 12);
    const long long e1 = w.expenseDocument(QStringLiteral("1"), kFrom, true);
    w.expenseLine(e1, meat, 10, a);
    w.expenseLine(e1, milk, 5, b);
    w.expenseLine(e1, milk, 2.5, 0);
    w.expenseLine(w.expenseDocument(QStringLiteral("2"), kTo, true), meat, 20, a);
    w.expenseLine(w.expenseDocument(QStringLiteral("3"), kTo, false), meat, 30, a);
    w.expenseLine(w.expenseDocument(QStringLiteral("4"), kTo.addDays(1), true), milk, 1, b);

    const ChildDayCostTable t = ChildDayCostOf(w.db(), 0, kFrom, kTo);
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0].eaterTypeId, a);
    EXPECT_EQ(t.lines[0].childDays, 30);
    EXPECT_DOUBLE_EQ(t.lines[0].spent, 1515);
    EXPECT_DOUBLE_EQ(t.lines[0].actual, 50.5);
    EXPECT_DOUBLE_EQ(t.lines[0].planned, 113.33);   // (10 × 100 + 20 × 120) / 30
    EXPECT_EQ(t.lines[1].eaterTypeId, b);
    EXPECT_EQ(t.lines[1].childDays, 5);
    EXPECT_DOUBLE_EQ(t.lines[1].spent, 60);
    EXPECT_DOUBLE_EQ(t.lines[1].actual, 12);
    EXPECT_DOUBLE_EQ(t.lines[1].planned, 80);
    EXPECT_EQ(t.lines[2].eaterTypeId, 0);
    EXPECT_EQ(t.lines[2].childDays, 0);
    EXPECT_DOUBLE_EQ(t.lines[2].spent, 30);
    EXPECT_EQ(t.total.childDays, 35);
    EXPECT_DOUBLE_EQ(t.total.spent, 1605);
    EXPECT_DOUBLE_EQ(t.total.actual, 45.86);
    EXPECT_DOUBLE_EQ(t.total.planned, 108.57);   // (3 400 + 400) / 35

    // Only the store of the expenses' batches: another store issued nothing.
    const long long other = w.store(QStringLiteral("Второй склад"));
    const ChildDayCostTable none = ChildDayCostOf(w.db(), other, kFrom, kTo);
    EXPECT_DOUBLE_EQ(none.total.spent, 0);
    EXPECT_EQ(none.total.childDays, 35);
}

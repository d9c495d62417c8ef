#include "StoreDatabase.h"

#include "logic/stock/ChildDays.h"

#include <gtest/gtest.h>

namespace {

const QDate kFrom(2026, 4, 6);
const QDate kTo(2026, 4, 7);

class ChildDaysTest : public ::testing::Test {
protected:
    StoreDatabase w;

    long long eaterType(const QString& name)
    {
        w.exec(QStringLiteral("insert into type_eating (ename, shname, status) values (\"%1\", \"%1\", -1)").arg(name));
        return w.value(QStringLiteral("select max(id) from type_eating")).toLongLong();
    }
    // A day menu whose expense is issued, or with `issued` false one saved and waiting for its issue.
    long long dayMenu(const QDate& date, bool issued = true, const QString& number = QStringLiteral("1"))
    {
        w.exec(QStringLiteral("insert into day_menu (ddate, nom, id_type_menu, status) values (%1, \"%2\", 0, %3)")
                   .arg(StoreDatabase::d(date), number, issued ? QStringLiteral("-1") : QStringLiteral("0")));
        return w.value(QStringLiteral("select max(id) from day_menu")).toLongLong();
    }
    void line(long long menu, QList<QPair<long long, int>> counts)
    {
        w.exec(QStringLiteral("insert into day_menu_point (id_day_menu, id_card_recipe, id_eating) values (%1, 0, 0)").arg(menu));
        const long long id = w.value(QStringLiteral("select max(id) from day_menu_point")).toLongLong();
        for (const auto& c : counts)
            w.exec(QStringLiteral("insert into quantity_eating (id_day_menu_point, id_type_eating, quantity) values (%1, %2, %3)")
                       .arg(id)
                       .arg(c.first)
                       .arg(c.second));
    }
};

}  // namespace

// A day menu counts the most eaters any of its lines serves per eater type (dish lines serve the same
// children again); two day menus of one date add up; days outside the period and eater types without
// eaters are left out; the totals are the child-days. A day menu whose expense is not issued is left
// out and named.
TEST_F(ChildDaysTest, EatersOfADayAreTheMostADayMenuServesAddedOverItsDayMenus)
{
    for (const QString& name : {QStringLiteral("Ясли"), QStringLiteral("Сад"), QStringLiteral("Группа 24 ч"), QStringLiteral("Сотрудники")})
        eaterType(name);
    const long long first = w.value(QStringLiteral("select min(id) from type_eating where ename=\"Ясли\"")).toLongLong();
    const long long a = first, b = first + 1, c = first + 2, staff = first + 3;

    const long long m1 = dayMenu(kFrom);
    line(m1, {{a, 20}, {b, 10}});
    line(m1, {{a, 25}, {b, 0}});
    const long long m2 = dayMenu(kFrom);
    line(m2, {{c, 7}});
    line(m2, {{a, 3}, {staff, 0}});
    const long long m3 = dayMenu(kTo);
    line(m3, {{b, 12}, {staff, 0}});
    line(dayMenu(kFrom.addDays(-1)), {{a, 99}});
    line(dayMenu(kTo.addDays(1)), {{staff, 50}});
    // Saved but not issued: neither its eaters nor its eater type count; it is named.
    const long long draft = dayMenu(kTo, false, QStringLiteral("7"));
    line(draft, {{a, 40}, {staff, 4}});
    line(draft, {{a, 41}});

    const ChildDaysTable t = ChildDaysOf(w.db(), kFrom, kTo);
    ASSERT_EQ(t.eaterTypes.size(), 3u);
    EXPECT_EQ(t.eaterTypes[0].id, a);
    EXPECT_EQ(t.eaterTypes[1].id, b);
    EXPECT_EQ(t.eaterTypes[2].id, c);
    EXPECT_EQ(t.eaterTypes[2].name, QStringLiteral("Группа 24 ч"));
    ASSERT_EQ(t.days.size(), 2u);
    EXPECT_EQ(t.days[0].date, kFrom);
    EXPECT_EQ(t.days[0].eaters, (std::vector<long long>{28, 10, 7}));
    EXPECT_EQ(t.days[0].total, 45);
    EXPECT_EQ(t.days[1].date, kTo);
    EXPECT_EQ(t.days[1].eaters, (std::vector<long long>{0, 12, 0}));
    EXPECT_EQ(t.days[1].total, 12);
    EXPECT_EQ(t.totals, (std::vector<long long>{28, 22, 7}));
    EXPECT_EQ(t.total, 57);
    ASSERT_EQ(t.leftOut.size(), 1u);
    EXPECT_EQ(t.leftOut[0].date, kTo);
    EXPECT_EQ(t.leftOut[0].number, QStringLiteral("7"));
    EXPECT_EQ(t.leftOut[0].eaters, 45);
    EXPECT_EQ(LeftOutDayMenuText(t.leftOut[0]), QStringLiteral("Меню на день № 7 от 07.04.2026 (питающихся 45)"));

    // A period without day menus has nothing.
    const ChildDaysTable none = ChildDaysOf(w.db(), QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_TRUE(none.days.empty());
    EXPECT_TRUE(none.eaterTypes.empty());
    EXPECT_EQ(none.total, 0);
}

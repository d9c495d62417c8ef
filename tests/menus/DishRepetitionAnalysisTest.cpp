#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "logic/planning/DishRepetitionAnalysis.h"

#include <gtest/gtest.h>

namespace {

bool marked(const AnalysisRow& row)
{
    for (const AnalysisCell& cell : row.cells)
        if (!cell.bold || cell.colour != AnalysisCell::Colour::Red)
            return false;
    return !row.cells.empty();
}

}  // namespace

TEST(DishRepeatRows, MarksDishesRepeatedAroundTheCycleOncePerDishByName)
{
    MenuDatabase data;
    const long long type = data.menuType(QStringLiteral("Меню"));
    const std::vector<long long> d = data.days(type, 10);
    const long long soup = data.insert(QStringLiteral("card_recipes"), QStringLiteral("cname, [number], numrec"),
                                       QStringLiteral("\"Суп\", \"12\", \"345\""));
    const long long porridge = data.insert(QStringLiteral("card_recipes"), QStringLiteral("cname, [number]"),
                                           QStringLiteral("\"Каша\r\nмолочная\", \"7\""));
    const long long tea = data.dish(QStringLiteral("Чай"));
    const long long juice = data.dish(QStringLiteral("Сок"));
    data.place(d[1], soup);
    data.place(d[3], soup);          // days 2 and 4
    data.place(d[0], porridge);
    data.place(d[9], porridge);      // days 1 and 10: around the cycle
    data.place(d[0], tea);
    data.place(d[3], tea);           // days 1 and 4: not repeated
    data.place(d[2], juice, 1);
    data.place(d[2], juice, 2);      // twice on day 3

    const AnalysisRows rows = DishRepeatRows(type);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cells[1].text, QStringLiteral("Каша молочная"));
    EXPECT_EQ(rows[0].cells[0].text, QStringLiteral("7"));
    EXPECT_TRUE(marked(rows[0]));
    EXPECT_EQ(rows[1].cells[1].text, QStringLiteral("Сок"));
    EXPECT_TRUE(marked(rows[1]));
    EXPECT_EQ(rows[2].cells[1].text, QStringLiteral("Суп"));
    EXPECT_EQ(rows[2].cells[0].text, QStringLiteral("12/345"));
    EXPECT_EQ(rows[2].cells[2].text, QString::number(soup));
    EXPECT_TRUE(marked(rows[2]));
    EXPECT_EQ(rows[3].cells[1].text, QStringLiteral("Чай"));
    EXPECT_FALSE(rows[3].cells[0].bold);

    const AnalysisRows soupDays = DishDayRows(type, soup);
    ASSERT_EQ(soupDays.size(), 2u);
    EXPECT_EQ(soupDays[0].cells[0].text, QStringLiteral("День 2"));
    EXPECT_EQ(soupDays[1].cells[0].text, QStringLiteral("День 4"));
    EXPECT_TRUE(marked(soupDays[0]) && marked(soupDays[1]));
    const AnalysisRows juiceDays = DishDayRows(type, juice);
    ASSERT_EQ(juiceDays.size(), 2u);
    EXPECT_TRUE(marked(juiceDays[0]) && marked(juiceDays[1]));
    const AnalysisRows teaDays = DishDayRows(type, tea);
    ASSERT_EQ(teaDays.size(), 2u);
    EXPECT_FALSE(teaDays[0].cells[0].bold);
}

TEST(DishRepeatRows, APlanMenuOfTwoDaysMarksEveryDish)
{
    MenuDatabase data;
    const long long type = data.menuType(QStringLiteral("Меню"));
    const std::vector<long long> d = data.days(type, 2);
    data.place(d[0], data.dish(QStringLiteral("Суп")));
    const AnalysisRows rows = DishRepeatRows(type);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(marked(rows[0]));
    EXPECT_TRUE(DishRepeatRows(type + 100).empty());
}

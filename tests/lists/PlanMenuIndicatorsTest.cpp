#include "ListFixture.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/views/ListViews.h"
#include "logic/lists/PlanMenuIndicators.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"

#include <QCheckBox>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// Two plan days of the menu type "Основное": the stew at lunch on day 1 only.
class PlanMenuIndicatorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec({
            QStringLiteral("INSERT INTO eating (id, ename) VALUES (501, 'Обед')"),
            QStringLiteral("INSERT INTO days (id, dname, id_type_menu) VALUES (1, 'День 1', 1)"),
            QStringLiteral("INSERT INTO days (id, dname, id_type_menu) VALUES (2, 'День 2', 1)"),
            QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 501, 1, 1)"),
            QStringLiteral("INSERT INTO fnorms (IDF, id_type_eating, nfat, nprotein, ncarbohyd, ncalories) VALUES (1, 1, 10, 8, 30, 200)"),
            QStringLiteral("INSERT INTO fnorms_vit (idf, id_vitamin, kol) VALUES (1, 100, 15)"),
        });
    }
    IndicatorInputs inputs(int tab) const
    {
        IndicatorInputs in;
        in.dayId = 1;
        in.menuTypeId = 1;
        in.detailName = QStringLiteral("Обед");
        in.hasMasterRows = true;
        in.hasDetailRows = true;
        in.tab = tab;
        return in;
    }
    ListFixture db;
};

TEST_F(PlanMenuIndicatorsTest, WholePlanMenuWithDailyAverages)
{
    const IndicatorTable t = BuildPlanMenuIndicators(inputs(1));
    ASSERT_FALSE(t.hide);
    ASSERT_EQ(t.columns.size(), 4u);   // key, "Показатель", С, Я
    EXPECT_EQ(t.columns[2].caption, QStringLiteral("С"));
    ASSERT_EQ(t.rows.size(), 16u);     // 14 + 2 × one vitamin
    EXPECT_EQ(t.rows[0].text(1), QStringLiteral("В целом:"));
    EXPECT_TRUE(t.rows[0].cells[1].bold);
    // Protein of one 200 g portion at 2 g per 100 g; over two plan days 2 a day against the norm 8.
    EXPECT_EQ(t.rows[1].text(3), QStringLiteral("4"));
    EXPECT_EQ(t.rows[5].text(3), QStringLiteral("20"));          // vitamin C: 200 × 10 / 100
    EXPECT_EQ(t.rows[8].text(3), QStringLiteral("Факт(норма)"));
    EXPECT_EQ(t.rows[9].text(3), QStringLiteral("2 (8)"));
    EXPECT_EQ(t.rows[13].text(3), QStringLiteral("10(15)"));     // vitamin C a day with its norm
    EXPECT_EQ(t.rows[7].text(3), QStringLiteral("200"));
    EXPECT_EQ(t.rows[15].text(3), QStringLiteral("100"));
    EXPECT_EQ(t.rows[1].text(2), QStringLiteral("3"));           // "С": 150 g, without a norm
    EXPECT_EQ(t.rows[9].text(2), QStringLiteral("1,5"));
    EXPECT_EQ(t.rows[6].text(3), QString());                      // no cost without "Рассчитать стоимость"
}

TEST_F(PlanMenuIndicatorsTest, DayAndMeal)
{
    IndicatorTable t = BuildPlanMenuIndicators(inputs(2));
    ASSERT_EQ(t.rows.size(), 8u);
    EXPECT_EQ(t.dayCaption, QStringLiteral("День 1"));
    EXPECT_EQ(t.rows[0].text(3), QStringLiteral("Факт(норма)"));
    EXPECT_EQ(t.rows[1].text(3), QStringLiteral("4 (8)"));
    EXPECT_EQ(t.rows[5].text(3), QStringLiteral("20(15)"));
    t = BuildPlanMenuIndicators(inputs(3));
    EXPECT_EQ(t.mealCaption, QStringLiteral("Обед"));
    EXPECT_EQ(t.rows[7].text(3), QStringLiteral("200"));
    // A day without dishes hides the tabs.
    IndicatorInputs empty = inputs(2);
    empty.dayId = 2;
    EXPECT_TRUE(BuildPlanMenuIndicators(empty).hide);
}

// A list of plan days with the meals of the selected day shows the tabs.
TEST_F(PlanMenuIndicatorsTest, TabsOfATestView)
{
    appState().windowCode = KindPlanMenu;
    ListWindowWidget list;
    list.filter(0)->addItem(QStringLiteral("Основное"));
    list.filter(0)->setItemKey(0, 1);
    list.filter(0)->setCurrentIndex(0);
    SetListViewColumns(list.masterList(), {QString(), QStringLiteral("День"), QStringLiteral("id")}, {0, 0, 0});
    const int day = list.masterList().addRow();
    list.masterList().setText(day, 2, QStringLiteral("День 1"));
    list.masterList().setText(day, 3, QStringLiteral("1"));
    list.masterList().setCurrentRow(day);
    SetListViewColumns(list.detailList(), {QString(), QStringLiteral("Прием пищи")}, {0, 0});
    const int meal = list.detailList().addRow();
    list.detailList().setText(meal, 2, QStringLiteral("Обед"));
    list.detailList().setCurrentRow(meal);
    emit list.indicatorTabs()->tabBarClicked(1);
    EXPECT_EQ(list.indicatorTabs()->tabText(1), QStringLiteral("День 1"));
    ASSERT_EQ(list.indicatorList().rowCount(), 8);
    EXPECT_EQ(list.indicatorList().text(2, 4), QStringLiteral("4 (8)"));
    emit list.indicatorTabs()->tabBarClicked(0);
    EXPECT_EQ(list.indicatorList().rowCount(), 16);
    EXPECT_TRUE(list.indicatorList().isBold(1, 2));
}

}  // namespace

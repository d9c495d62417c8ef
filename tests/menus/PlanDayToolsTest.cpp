#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "logic/planning/PlanDayTools.h"
#include "logic/planning/PlanMenuDays.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>
#include <set>

namespace {

std::set<long long> pair(long long a, long long b)
{
    return {a, b};
}

}  // namespace

// Positions in a five-day cycle, 1-based; 0 is "no day". Expected neighbours as positions.
struct NeighbourCase {
    int dayCount;
    int position;
    int beforeA, beforeB, afterA, afterB;
};

class AdjacentPlanDays : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(AdjacentPlanDays, FollowTheCycle)
{
    MenuDatabase data;
    const NeighbourCase c = GetParam();
    // Another menu type's days lie between, so the ids of one menu type are not consecutive.
    const long long other = data.menuType(QStringLiteral("Другое"));
    const long long type = data.menuType(QStringLiteral("Основное"));
    std::vector<long long> d;
    for (int i = 0; i < c.dayCount; ++i) {
        d.push_back(data.days(type, 1).front());
        data.days(other, 1);
    }
    auto at = [&](int position) { return position == 0 ? 0 : d[position - 1]; };
    GetAdjacentPlanDays(type, at(c.position));
    const PlanDayNeighbours& n = planDayNeighbours();
    EXPECT_EQ(n.beforeA, at(c.beforeA));
    EXPECT_EQ(n.beforeB, at(c.beforeB));
    EXPECT_EQ(n.afterA, at(c.afterA));
    EXPECT_EQ(n.afterB, at(c.afterB));
}

INSTANTIATE_TEST_SUITE_P(Positions, AdjacentPlanDays,
                         ::testing::Values(NeighbourCase{6, 1, 6, 5, 3, 2}, NeighbourCase{6, 2, 1, 6, 4, 3},
                                           NeighbourCase{6, 3, 1, 2, 5, 4}, NeighbourCase{6, 5, 3, 4, 6, 1},
                                           NeighbourCase{6, 6, 4, 5, 2, 1}, NeighbourCase{6, 0, 1, 2, 6, 5},
                                           NeighbourCase{5, 3, 1, 2, 5, 4}, NeighbourCase{3, 1, 3, 2, 3, 2},
                                           NeighbourCase{3, 2, 1, 3, 3, 1}, NeighbourCase{1, 1, 1, 1, 1, 1},
                                           NeighbourCase{0, 0, 0, 0, 0, 0}));

struct RepeatCase {
    int dayCount;
    std::vector<int> placements;   // positions of the dish's lines
    int checkedPosition;
    bool includeEdited, sameDayTwice;
    bool repeated;
};

class DishRepetition : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(DishRepetition, WithinTwoDaysAroundTheCycle)
{
    MenuDatabase data;
    const RepeatCase c = GetParam();
    const long long type = data.menuType(QStringLiteral("Меню"));
    const std::vector<long long> d = data.days(type, c.dayCount);
    const long long dish = data.dish(QStringLiteral("Каша"));
    const long long other = data.dish(QStringLiteral("Суп"));
    data.place(d[0], other);
    for (int p : c.placements)
        data.place(d[p - 1], dish);
    appState().currentTypeMenuId = type;
    GetAdjacentPlanDays(type, d[c.checkedPosition - 1]);
    EXPECT_EQ(FindDishDays(dish, d[c.checkedPosition - 1], c.includeEdited, c.sameDayTwice), c.repeated);
}

INSTANTIATE_TEST_SUITE_P(Cases, DishRepetition,
                         ::testing::Values(RepeatCase{10, {1, 10}, 1, true, true, true},
                                           RepeatCase{10, {1, 4}, 1, true, true, false},
                                           RepeatCase{10, {1, 3}, 1, true, true, true},
                                           RepeatCase{10, {1, 8}, 1, true, true, false},
                                           RepeatCase{10, {5}, 5, true, true, false},
                                           RepeatCase{10, {5}, 5, true, false, true},
                                           RepeatCase{10, {5, 5}, 5, true, true, true},
                                           RepeatCase{5, {1, 4}, 1, true, true, true},
                                           RepeatCase{1, {1}, 1, true, true, true}));

TEST(DishRepetition, LeavesOutTheEditedLineOnlyWhenAsked)
{
    MenuDatabase data;
    const long long type = data.menuType(QStringLiteral("Меню"));
    const std::vector<long long> d = data.days(type, 10);
    const long long dish = data.dish(QStringLiteral("Каша"));
    data.place(d[0], dish);
    const long long line = data.place(d[1], dish);
    appState().currentTypeMenuId = type;
    GetAdjacentPlanDays(type, d[0]);
    appState().planMenuCellId = line;
    EXPECT_FALSE(FindDishDays(dish, d[0], false, true));
    EXPECT_TRUE(FindDishDays(dish, d[0], true, true));
    appState().planMenuCellId = 0;
    EXPECT_TRUE(FindDishDays(dish, d[0], false, true));
}

TEST(DishRepetition, SearchesThePlanMenuOfTheCurrentMenuType)
{
    MenuDatabase data;
    const long long type = data.menuType(QStringLiteral("Меню"));
    const long long other = data.menuType(QStringLiteral("Другое"));
    const std::vector<long long> d = data.days(type, 10);
    const long long dish = data.dish(QStringLiteral("Каша"));
    data.place(d[0], dish);
    data.place(d[1], dish);
    appState().currentTypeMenuId = other;
    GetAdjacentPlanDays(type, d[0]);
    EXPECT_FALSE(FindDishDays(dish, d[0], true, true));
}

TEST(CheckDishNotInDay, ByMealsAllowsAnotherMealAndNamesTheMealWhenRefusing)
{
    MenuDatabase data;
    const long long type = data.menuType(QStringLiteral("Меню"), 2);
    const long long day = data.days(type, 1).front();
    const long long dinner = data.meal(QStringLiteral("Обед"));
    const long long lunch = data.meal(QStringLiteral("Полдник"));
    const long long dish = data.dish(QStringLiteral("Суп \"Рыбный\""));
    data.place(day, dish, dinner);
    appState().typeMenuStatus = 2;
    EXPECT_TRUE(CheckDishNotInDay(day, dish, lunch));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнение операции невозможно. Блюдо \"Суп \"Рыбный\"\" для Обеда в дне \"День 1\" уже добавлено."));
    EXPECT_FALSE(CheckDishNotInDay(day, dish, dinner));
}

TEST(CheckDishNotInDay, ByCategoriesRefusesTheDishOncePerDayWithoutAMealPart)
{
    MenuDatabase data;
    const long long type = data.menuType(QStringLiteral("Меню"), 1);
    const long long day = data.days(type, 1).front();
    const long long dinner = data.meal(QStringLiteral("Обед"));
    const long long lunch = data.meal(QStringLiteral("Полдник"));
    const long long dish = data.dish(QStringLiteral("Суп"));
    data.place(day, dish, dinner);
    appState().typeMenuStatus = 1;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнение операции невозможно. Блюдо \"Суп\"  в дне \"День 1\" уже добавлено."));
    EXPECT_FALSE(CheckDishNotInDay(day, dish, lunch));
}

TEST(CheckDishNotInDay, AnEditedLineDoesNotCollideWithItselfButACopyDoes)
{
    MenuDatabase data;
    const long long type = data.menuType(QStringLiteral("Меню"), 2);
    const long long day = data.days(type, 1).front();
    const long long dinner = data.meal(QStringLiteral("Обед"));
    const long long dish = data.dish(QStringLiteral("Суп"));
    const long long line = data.place(day, dish, dinner);
    appState().typeMenuStatus = 2;
    appState().currentRecordId = line;
    EXPECT_TRUE(CheckDishNotInDay(day, dish, dinner));
    appState().copyRecord = true;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("уже добавлено."));
    EXPECT_FALSE(CheckDishNotInDay(day, dish, dinner));
}

struct StepCase {
    int start;   // position; 0 for a day of another menu type
    long long offset;
    int expected;   // position; 0 for no day
};

class PlanDayStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(PlanDayStep, DoesNotWrapAround)
{
    MenuDatabase data;
    const StepCase c = GetParam();
    const long long type = data.menuType(QStringLiteral("Меню"));
    const long long other = data.menuType(QStringLiteral("Другое"));
    const long long foreign = data.days(other, 1).front();
    const std::vector<long long> d = data.days(type, 5);
    const long long start = c.start == 0 ? foreign : d[c.start - 1];
    EXPECT_EQ(PlanDayIdAfter(start, c.offset, type), c.expected == 0 ? 0 : d[c.expected - 1]);
}

INSTANTIATE_TEST_SUITE_P(Steps, PlanDayStep,
                         ::testing::Values(StepCase{2, 2, 4}, StepCase{5, 1, 0}, StepCase{3, 0, 3}, StepCase{1, 4, 5},
                                           StepCase{1, 5, 0}, StepCase{2, -1, 0}, StepCase{0, 1, 0}));

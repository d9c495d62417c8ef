/*
 * Checks the pure rules of automatic ordering, with no database: rounding a needed quantity,
 * reading a product's rounding rule, walking plan days and wording the hint. Rounding and the day
 * walk run through tables of cases, and a failed row prints its inputs while the rest still run.
 * The tests share no state, so their order does not matter.
 */
#include "logic/stock/autoorder/AutoOrderRules.h"

#include <gtest/gtest.h>

using namespace autoorder;

TEST(AutoOrderRules, ANeedRowIsRoundedByTheProductsRuleAndRetriedWhenItVanishes)
{
    struct Case {
        int rule;
        double quantity;
        double expected;
    };
    // Rule 1 goes up to a whole number; rule 2 keeps one decimal, a half going to the even digit
    // (0.25 gives 0.2). With rule 2, 0.04 would become 0, so finer decimals are tried and keep it;
    // 0.00004 is 0 even at four.
    const Case cases[] = {
        {1, 2.3, 3},        {1, 2.7, 3},           {1, 3, 3},         {1, 0.2, 1},          {1, 2.5, 3},
        {2, 0.26, 0.3},     {2, 0.25, 0.2},        {2, 0.04, 0.04},   {2, 0.004, 0.004},    {2, 0.00004, 0},
        {3, 0.004, 0.004},  {3, 1.234, 1.23},      {4, 1.23456, 1.2346},
        {0, 1.234567, 1.23457}, {-3, 1.234567, 1.23457}, {7, 1.23456, 1.2346},
        // Rule 0 retried: 5 decimals, then 0, 1, 2, 4.
        {0, 0.000004, 0},   {0, 0.6, 0.6},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundNeedRow(c.quantity, c.rule), c.expected) << "rule " << c.rule << ", " << c.quantity;
}

TEST(AutoOrderRules, AProductsRuleReadsAsTheWholeNumberItStartsWith)
{
    EXPECT_EQ(ProductRule(QVariant(2)), 2);
    EXPECT_EQ(ProductRule(QVariant(QStringLiteral("3"))), 3);
    // A negative rule becomes 0, which is still a rule; an empty or null value gives none.
    EXPECT_EQ(ProductRule(QVariant(-2)), 0);
    EXPECT_EQ(ProductRule(QVariant(QString())), std::nullopt);
    EXPECT_EQ(ProductRule(QVariant()), std::nullopt);
}

TEST(AutoOrderRules, PlanDaysAreWalkedAsACycleByTheirPlace)
{
    const std::vector<long long> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<long long> gaps{3, 4, 7, 9};   // days 5, 6 and 8 deleted
    struct Case {
        const std::vector<long long>* days;
        long long from;
        // Counted in places, not ids: with gaps, 7 by 2 passes 9 and wraps to 3.
        long long offset;
        long long expected;
    };
    const Case cases[] = {
        {&ten, 7, 3, 10}, {&ten, 8, 3, 1}, {&ten, 9, 3, 2}, {&ten, 10, 0, 10},
        {&gaps, 4, 1, 7}, {&gaps, 7, 2, 3}, {&gaps, 9, 1, 3},
        // A day deleted since the last order: the walk goes on from where it stood.
        {&gaps, 5, 1, 7}, {&gaps, 8, 1, 9}, {&gaps, 1, 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanDayAfter(*c.days, c.from, c.offset), c.expected) << "from " << c.from << " by " << c.offset;
    // Without plan days the result is 0, not a day.
    EXPECT_EQ(PlanDayAfter({}, 3, 1), 0);

    // The start day counts as the first of the four.
    EXPECT_EQ(PlanDaysCondition(PlanDaysFrom(ten, 9, 4)), QStringLiteral(" pm.id_day = 9 or pm.id_day = 10 or pm.id_day = 1 or pm.id_day = 2"));
    // With gaps no day drops out: the last plan day is followed by the first.
    EXPECT_EQ(PlanDaysFrom(gaps, 7, 3), (std::vector<long long>{7, 9, 3}));
    EXPECT_EQ(PlanDaysFrom(gaps, 7, 1), (std::vector<long long>{7}));
}

TEST(AutoOrderRules, TheChoosersHintNamesTheLastAndTheProposedDay)
{
    EXPECT_EQ(PlanDayHint(QStringLiteral("День 8"), QStringLiteral("День 1")),
              QStringLiteral("Примечание: Последний заказ рассчитывался с День 8. Рекомендуем начать с День 1."));
    EXPECT_EQ(PlanDayHint(QString(), QStringLiteral("День 1")), QStringLiteral("Примечание: Рекомендуем начать с День 1."));
}

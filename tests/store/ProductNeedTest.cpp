// A product's need for a day from its lines: added up, rounded once by the product's rule, and split
// among the eater types so that the parts add up to the need.
#include "logic/stock/ProductNeed.h"

#include <gtest/gtest.h>

using needs::DayNeeds;
using needs::NeedLine;

// Each case feeds one product's lines for a day through DayNeeds, then checks the rounded total,
// every eater type's part and that the parts add up to the total.
TEST(ProductNeed, TheLinesAreAddedUpAndRoundedOnceTheEaterTypesSharingTheNeed)
{
    const struct {
        const char* name;
        int digits;
        // Each line is product, eater type, quantity.
        std::vector<NeedLine> lines;
        double total;
        // In the first case both types need 0.224. The sum 0.448 rounds to 0.45, the parts cut
        // down to 0.22 leave one hundredth, and equal remainders give it to type 1. With 0 digits,
        // 1.2 + 0.9 = 2.1 goes up to 3.
        std::map<long long, double> perEaterType;
    } cases[] = {
        {"hundredths: lines of a few grams add up before rounding, the step left to the first of equal remainders", 2,
         {{7, 1, 0.22}, {7, 1, 0.004}, {7, 2, 0.22}, {7, 2, 0.004}}, 0.45, {{1, 0.23}, {2, 0.22}}},
        {"hundredths: the yeast of two eater types is one hundredth, given whole to the larger part", 2,
         {{7, 1, 0.0042}, {7, 2, 0.0045}}, 0.01, {{1, 0}, {2, 0.01}}},
        {"hundredths: the steps left go to the largest remainders", 2,
         {{7, 1, 0.104}, {7, 2, 0.107}, {7, 3, 0.108}}, 0.32, {{1, 0.1}, {2, 0.11}, {3, 0.11}}},
        {"whole pieces: three thirds of a piece are one piece", 0, {{7, 1, 0.3}, {7, 2, 0.3}, {7, 3, 0.3}}, 1, {{1, 1}, {2, 0}, {3, 0}}},
        {"whole pieces: a fraction beyond a whole is another piece", 0, {{7, 1, 1.2}, {7, 2, 0.9}}, 3, {{1, 2}, {2, 1}}},
        {"a need too small for the decimals is kept, not made 0", 2, {{7, 1, 0.004}}, 0.004, {{1, 0.004}}},
        {"thousandths: lines at the decimals add up as they are", 3, {{7, 2, 0.125}, {7, 1, 0.5}}, 0.625, {{1, 0.5}, {2, 0.125}}},
    };
    for (const auto& c : cases) {
        const std::map<long long, needs::ProductNeed> day = DayNeeds(c.lines, {{7, c.digits}}, 3);
        ASSERT_EQ(day.size(), 1u) << c.name;
        const needs::ProductNeed& need = day.at(7);
        EXPECT_EQ(need.digits, c.digits) << c.name;
        EXPECT_NEAR(need.total, c.total, 1e-12) << c.name;
        // A type whose part is 0 still has its entry. Equal sizes, with each expected type found
        // below, rule out extra types.
        ASSERT_EQ(need.perEaterType.size(), c.perEaterType.size()) << c.name;
        double sum = 0;
        for (const auto& [type, quantity] : c.perEaterType) {
            EXPECT_NEAR(need.perEaterType.at(type), quantity, 1e-12) << c.name << ", eater type " << type;
            sum += need.perEaterType.at(type);
        }
        EXPECT_NEAR(sum, need.total, 1e-12) << c.name;
    }
}

TEST(ProductNeed, EachProductTakesItsOwnDecimalsOrTheDefault)
{
    // Product 3 is missing from the digits map, so it takes the default 3. The same 0.333 goes to
    // the nearest tenth for product 1 but up to a whole piece for product 2.
    const std::map<long long, needs::ProductNeed> day = DayNeeds({{1, 1, 0.333}, {2, 1, 0.333}, {3, 1, 0.3334}}, {{1, 1}, {2, 0}}, 3);
    EXPECT_NEAR(day.at(1).total, 0.3, 1e-12);
    EXPECT_NEAR(day.at(2).total, 1, 1e-12);
    EXPECT_NEAR(day.at(3).total, 0.333, 1e-12);
    EXPECT_EQ(day.at(3).digits, 3);
}

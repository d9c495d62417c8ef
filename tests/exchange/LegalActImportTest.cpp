/*
 * Table-driven checks of two rules used when a legal act is imported: which school categories go
 * with an edition, shift and after-school setting, and which factor scales the norms. Each test
 * loops over rows of inputs and expected results and labels its assertions. The second test first
 * fills the shared appState() with day shares, which its kindergarten rows depend on.
 */
#include "data/common/AppState.h"
#include "logic/exchange/LegalActImport.h"

#include <gtest/gtest.h>

namespace {

TEST(LegalActRules, SchoolCategoryListsFollowTheRegime)
{
    struct Case {
        // With edition 3 and shift 1, hours 1 admits the after-school group until 14:00 and
        // refuses the one until 18:00, while hours 2 refuses the 14:00 name.
        int edition, shift, afterSchool, hours;
        int size;                 // -1: no list
        const char* admitted;     // a name in the list, or nullptr
        const char* refused;      // a name not in the list, or nullptr
    } const cases[] = {
        {1, 0, 0, 0, 6, "Ст.школьники", "Мл. школьники (1 смена)"},
        {3, 1, 0, 0, 8, "Мл. школьники (1 смена)", "Мл. школьники (2 смена)"},
        {3, 1, 1, 1, 10, "Мл. школьники (ГПД до 14:00)", "Мл. школьники (ГПД до 18:00)"},
        {3, 1, 1, 2, 10, "Мл. школьники (1см и ГПД до 18)", "Мл. школьники (ГПД до 14:00)"},
        {3, 2, 0, 0, 10, "Ст. школьники (2 смена)", "Мл. школьники (ГПД до 14:00)"},
        {4, 2, 1, 1, 12, "Мл. школьники (1см и ГПД до 14)", "Мл. школьники (ГПД до 18:00)"},
        {4, 2, 1, 2, 12, "Мл. школьники (ГПД до 18:00)", "Ст. школьники"},
        {4, 3, 0, 0, -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto names = SchoolCategoryNamesFor(c.edition, c.shift, c.afterSchool, c.hours);
        const std::string label = "edition " + std::to_string(c.edition) + " shift " + std::to_string(c.shift);
        // Rows without a list must leave the loop body here, because their names are nullptr and
        // the optional is empty.
        if (c.size < 0) {
            EXPECT_FALSE(names.has_value()) << label;
            continue;
        }
        ASSERT_TRUE(names.has_value()) << label;
        EXPECT_EQ(names->size(), c.size) << label;
        EXPECT_TRUE(names->contains(QString::fromUtf8(c.admitted))) << label;
        EXPECT_FALSE(names->contains(QString::fromUtf8(c.refused))) << label;
    }
}

TEST(LegalActRules, ScaleFactorsOfTheDayShare)
{
    // Percentages indexed by regime: regime 6 picks the seventh entry, 25, and gives 0.25.
    appState().dailyRequirementShareByRegime = {75, 75, 95, 95, 100, 90, 25, 60, 40, 50, 30};
    struct Case {
        const char* label;
        bool kindergarten, full;
        int regime, edition, shift;
        // A percentage as text, with a comma or a point. "12.35" gives 0.1235, rounded to three
        // decimals as 0.124, even with full set; a missing value and "0" both give 1.
        std::optional<QString> share;
        double expected;
    } const cases[] = {
        {"kindergarten regime 0", true, false, 0, 3, 1, std::nullopt, 0.75},
        {"kindergarten regime 6", true, false, 6, 3, 1, std::nullopt, 0.25},
        {"kindergarten whole day", true, true, 6, 3, 1, std::nullopt, 1},
        {"school newest, share 20,5", false, false, 0, 3, 1, QStringLiteral("20,5"), 0.205},
        {"school newest, share 12.35", false, true, 0, 4, 1, QStringLiteral("12.35"), 0.124},
        {"school newest, no share", false, false, 0, 3, 1, std::nullopt, 1},
        {"school newest, share 0", false, false, 0, 3, 1, QStringLiteral("0"), 1},
        {"school older, one shift", false, false, 0, 1, 1, std::nullopt, 0.25},
        {"school older, two shifts", false, false, 0, 1, 2, std::nullopt, 0.6},
        {"school older, three", false, false, 0, 0, 3, std::nullopt, 0.75},
        {"school older, whole day", false, true, 0, 0, 2, std::nullopt, 1},
        {"school older, other", false, false, 0, 0, 7, std::nullopt, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NormScaleFactor(c.kindergarten, c.full, c.regime, c.edition, c.shift, c.share), c.expected) << c.label;
}

}  // namespace

/*
 * Checks how the day range stored for a menu type turns into an SQL condition, a list of
 * selectable days and a status sentence, and how that range is saved and read back. Each test
 * creates a menu type with some days, stores a range in type_menu and compares the results. The
 * filter, list and status calls take no type id and depend on appState().currentTypeMenuId, so the
 * fixture must be built before they run. Saving and reading get the type id as an argument
 * instead.
 */
#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "logic/planning/AnalysisDayRange.h"

#include <gtest/gtest.h>

namespace {

struct RangeFixture {
    MenuDatabase data;
    long long type = 0;
    std::vector<long long> days;

    RangeFixture(int dayCount)
    {
        type = data.menuType(QStringLiteral("Меню"));
        days = data.days(type, dayCount);
        appState().currentTypeMenuId = type;
    }
    void range(const QString& allDays, const QString& start, const QString& count)
    {
        // The values go into the SQL as plain text, so a caller can pass Null as well as a number.
        // The three-string arg fills %1 to %3 in one pass, which leaves %4 for the type id.
        data.exec(QStringLiteral("update type_menu set allDays=%1, sDay=%2, countDays=%3 where id=%4")
                      .arg(allDays, start, count)
                      .arg(type));
    }
};

}  // namespace

TEST(AnalysisDayRange, AllDaysGiveNoFilterAndTheWholeSelector)
{
    RangeFixture f(3);
    f.range(QStringLiteral("-1"), QStringLiteral("Null"), QStringLiteral("Null"));
    EXPECT_EQ(BuildAnalysisDayFilter(0), QString());
    EXPECT_EQ(AnalysisRangeStatusText(), QStringLiteral("План-меню проанализирован по всем дням"));
    const std::vector<AnalysisDayItem> items = AnalysisDayItems();
    // Three days plus the closing entry for all days, whose id is -1, make four.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, QStringLiteral("День 1"));
    EXPECT_EQ(items[3].text, QStringLiteral("Все дни ПМ"));
    EXPECT_EQ(items[3].id, -1);
    // An empty switch counts as all days too.
    f.range(QStringLiteral("Null"), QStringLiteral("Null"), QStringLiteral("Null"));
    EXPECT_EQ(BuildAnalysisDayFilter(0), QString());
}

TEST(AnalysisDayRange, ARangeFiltersItsDaysByEachPrefix)
{
    RangeFixture f(9);
    const long long start = f.days[3];
    f.range(QStringLiteral("0"), QString::number(start), QStringLiteral("3"));
    auto ids = [&](const QString& prefix) {
        // One arg call replaces every %1, so the prefix is repeated before each of the three ids.
        return QStringLiteral("(%1%2 or %1%3 or %1%4)").arg(prefix).arg(f.days[3]).arg(f.days[4]).arg(f.days[5]);
    };
    EXPECT_EQ(BuildAnalysisDayFilter(0), ids(QStringLiteral("id_day =")));
    EXPECT_EQ(BuildAnalysisDayFilter(1), ids(QStringLiteral("id=")));
    EXPECT_EQ(BuildAnalysisDayFilter(2), ids(QStringLiteral("d.id=")));
    EXPECT_EQ(AnalysisRangeStatusText(),
              QStringLiteral("План-меню проанализирован с \"День 4\" на количество дней равное 3."));
    const std::vector<AnalysisDayItem> items = AnalysisDayItems();
    // Index 3 with a count of 3 covers days 4, 5 and 6 of the 9; the closing entry is the fourth
    // item.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, f.days[3]);
    EXPECT_EQ(items[3].text, QStringLiteral("Все дни по настройкам"));
}

TEST(AnalysisDayRange, RangesThatHoldNoDayCoverAllDays)
{
    RangeFixture f(5);
    // Longer than the days left: only the remaining days.
    f.range(QStringLiteral("0"), QString::number(f.days[3]), QStringLiteral("10"));
    EXPECT_EQ(BuildAnalysisDayFilter(0), QStringLiteral("(id_day =%1 or id_day =%2)").arg(f.days[3]).arg(f.days[4]));
    // Beyond the last day, or a count of 0: no day, so no restriction.
    f.range(QStringLiteral("0"), QString::number(f.days[4] + 10), QStringLiteral("2"));
    EXPECT_EQ(BuildAnalysisDayFilter(0), QString());
    f.range(QStringLiteral("0"), QString::number(f.days[0]), QStringLiteral("0"));
    EXPECT_EQ(BuildAnalysisDayFilter(0), QString());
    EXPECT_EQ(AnalysisDayItems().back().text, QStringLiteral("Все дни ПМ"));
    // A deleted start day: the range starts at the next day, the label asks for new settings.
    f.data.exec(QStringLiteral("delete from days where id=%1").arg(f.days[1]));
    f.range(QStringLiteral("0"), QString::number(f.days[1]), QStringLiteral("1"));
    // f.days still holds the deleted id because it was filled in the constructor. The count of 1
    // is spent on the next existing day, f.days[2].
    EXPECT_EQ(BuildAnalysisDayFilter(0), QStringLiteral("(id_day =%1)").arg(f.days[2]));
    EXPECT_EQ(AnalysisRangeStatusText(), QStringLiteral("Необходимо произвести изменения в настройках для анализа. "
                                                        "Нажмите кнопку \"Параметры\"."));
    appState().currentTypeMenuId = f.type + 100;
    // isNull is stricter than comparing with QString(), which an empty but non-null string would
    // also pass.
    EXPECT_TRUE(AnalysisRangeStatusText().isNull());
}

TEST(AnalysisDayRange, SavingAllDaysKeepsTheStoredRange)
{
    RangeFixture f(5);
    ASSERT_TRUE(SaveAnalysisRange(f.type, {false, f.days[1], 2}));
    // The zeros passed with allDays must not replace the start day and count saved just before.
    ASSERT_TRUE(SaveAnalysisRange(f.type, {true, 0, 0}));
    AnalysisRangeSetting read;
    ASSERT_TRUE(ReadAnalysisRange(f.type, read));
    EXPECT_TRUE(read.allDays);
    EXPECT_EQ(read.startDayId, f.days[1]);
    EXPECT_EQ(read.dayCount, 2);
    // Saving reports failure for a type id that was not created here.
    EXPECT_FALSE(SaveAnalysisRange(f.type + 100, {true, 0, 0}));
}

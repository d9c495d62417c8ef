// The plain rules of the flows: the day-menu dialog's names, enabling and pages, the use-by dates of
// received batches and the message naming the dishes a day menu left out.
#include "logic/flows/DayMenuChoiceRules.h"
#include "store/flows/DayMenuFromPlan.h"
#include "logic/flows/ReceiptFromOrder.h"

#include <gtest/gtest.h>

// The name is the type's own name, then the season in brackets, then the formation. A null or 0
// season leaves the brackets out. Status 1 gives "по категориям блюд" and so does a null status; 2
// gives "по приемам пищи". Seasons 8 and 9 share one wording.
TEST(DayMenuChoiceRules, DisplayNamesCarrySeasonAndFormation)
{
    const struct {
        QVariant season, status;
        const char* name;
    } cases[] = {
        {QVariant(), 1, "Сад по категориям блюд"},
        {0, 2, "Сад по приемам пищи"},
        {1, 2, "Сад (осенне-зимний) по приемам пищи"},
        {2, 2, "Сад (весенне-летний) по приемам пищи"},
        {3, 1, "Сад (весенний) по категориям блюд"},
        {4, 1, "Сад (летний) по категориям блюд"},
        {5, 1, "Сад (зимний) по категориям блюд"},
        {6, 1, "Сад (осенний) по категориям блюд"},
        {7, 1, "Сад (зимне-весенний) по категориям блюд"},
        {9, 1, "Сад (летне-осенний) по категориям блюд"},
        {8, QVariant(), "Сад (летне-осенний) по категориям блюд"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuTypeDisplayName(QStringLiteral("Сад"), c.season, c.status), QString::fromUtf8(c.name)) << c.name;
}

// Sixty characters is the inclusive limit. At 61 the caption keeps 57 and gains three dots, so the
// cut text is again exactly 60 long.
TEST(DayMenuChoiceRules, CaptionsLongerThanSixtyAreCut)
{
    EXPECT_EQ(MenuTypeCaption(QString(60, QLatin1Char('a'))), QString(60, QLatin1Char('a')));
    EXPECT_EQ(MenuTypeCaption(QString(61, QLatin1Char('a'))), QString(57, QLatin1Char('a')) + QStringLiteral("..."));
}

// The arguments are each row's formation, the ticks as they stand after the click, and the index
// of the row just clicked.
TEST(DayMenuChoiceRules, OnlyRowsOfTheTickedFormationStayEnabled)
{
    const QList<QString> formations{"2", "1", "2", "1"};
    EXPECT_EQ(EnabledMenuTypeRows(formations, {true, false, false, false}, 0), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(EnabledMenuTypeRows(formations, {false, true, false, false}, 1), (QList<bool>{false, true, false, true}));
    // The last ticked row unticked: every row again.
    EXPECT_EQ(EnabledMenuTypeRows(formations, {false, false, false, false}, 0), (QList<bool>{true, true, true, true}));
    // Unticking one of two ticked rows keeps the formation.
    EXPECT_EQ(EnabledMenuTypeRows(formations, {true, false, false, false}, 2), (QList<bool>{true, false, true, false}));
}

// Page 0 holds rows 0 to 8 and a later page p starts at row 8p + 1, so page 2 of 20 rows starts at
// 17 and ends at the last row, 19. An empty page shows as a last row below the first, as in 9 to
// 8.
TEST(DayMenuChoiceRules, PagesShowNineRowsThenEight)
{
    const struct {
        int rows, page;
        bool forward;
        int turned, first, last;
    } cases[] = {
        {12, 0, true, 1, 9, 11},   // ">" shows rows 9 to 11
        {12, 1, true, 1, 9, 11},   // a second ">" stays on page 1
        {12, 1, false, 0, 0, 8},   // "<" returns to rows 0 to 8
        {12, 0, false, 0, 0, 8},
        {9, 0, true, 1, 9, 8},     // nine rows: page 1 is empty
        {8, 0, true, 1, 9, 7},
        {3, 0, true, 0, 0, 2},
        {20, 1, true, 2, 17, 19},
    };
    for (const auto& c : cases) {
        // The turned page feeds the row check below, so a wrong turn usually fails both
        // expectations.
        const int page = TurnMenuTypePage(c.page, c.rows, c.forward);
        EXPECT_EQ(page, c.turned) << c.rows << " rows from page " << c.page;
        EXPECT_EQ(MenuTypePageRows(page, c.rows), std::make_pair(c.first, c.last)) << c.rows << " rows page " << page;
    }
    // A slot is the row's place on its own page: row 9 opens page 1, so it takes slot 0.
    EXPECT_EQ(MenuTypeRowSlot(9), 0);
    EXPECT_EQ(MenuTypeRowSlot(11), 2);
}

// Units 1 to 5 count hours, days, weeks, months and years. 47 hours make one whole day (47 / 24 =
// 1) and 2 weeks make 14 days. Units 0 and 6 give a null date.
TEST(ReceiptFromOrderRules, UseByDatesByShelfLife)
{
    const struct {
        QDate received;
        int unit;
        int amount;
        QDate useBy;
    } cases[] = {
        {QDate(2024, 3, 1), 1, 47, QDate(2024, 3, 2)},    // hours cut down to whole days
        {QDate(2024, 3, 1), 1, 48, QDate(2024, 3, 3)},
        {QDate(2024, 3, 1), 1, 23, QDate(2024, 3, 1)},
        {QDate(2024, 3, 1), 2, 5, QDate(2024, 3, 6)},
        {QDate(2024, 3, 1), 3, 2, QDate(2024, 3, 15)},
        {QDate(2024, 1, 31), 4, 1, QDate(2024, 2, 29)},   // clamped to the month's end
        {QDate(2023, 1, 31), 4, 1, QDate(2023, 2, 28)},
        {QDate(2024, 2, 29), 5, 1, QDate(2025, 2, 28)},
        {QDate(2024, 3, 1), 0, 5, QDate()},
        {QDate(2024, 3, 1), 6, 5, QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UseByDate(c.received, c.unit, c.amount), c.useBy) << c.unit << " × " << c.amount;
}

// The names arrive with a comma before each one, and the message drops the first comma. The count,
// not the list, is passed along to tell one dish from several.
TEST(DayMenuFromPlanRules, SkippedDishesInSingularAndPlural)
{
    EXPECT_EQ(SkippedDishesMessage({}), QString());
    EXPECT_EQ(SkippedDishesMessage({QStringLiteral(",\"Каша\""), 1}),
              QStringLiteral("Блюдо \"Каша\" не добавлено, так как нет данных о выходах и рецептуре."));
    EXPECT_EQ(SkippedDishesMessage({QStringLiteral(",\"Каша\",\"Суп\""), 2}),
              QStringLiteral("Блюда \"Каша\",\"Суп\" не добавлены, так как нет данных о выходах и рецептурах."));
    // A long list keeps its last 800 characters.
    const QString names = QStringLiteral(",\"") + QString(900, QLatin1Char('x')) + QLatin1Char('"');
    // The list is 903 characters long, so its last 800 are 799 letters and the closing quote; the
    // opening quote is lost.
    const QString text = SkippedDishesMessage({names, 3});
    EXPECT_TRUE(text.startsWith(QStringLiteral("Блюда ") + names.right(800) + QStringLiteral("...")));
    // The pair whose first number is 0 is left out; the others are written as first*second and
    // joined by a slash.
    EXPECT_EQ(DayMenuTypeList({{3, 12}, {0, 4}, {5, 40}}), QStringLiteral("3*12/5*40"));
}

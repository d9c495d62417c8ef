/*
 * Checks the grids three fill functions build from plain menu-requirement lines, and the cell
 * spans computed from a finished grid; no database or window is involved. The tests make their
 * lines with one helper, pass them with a MenuReqGridInput to a fill function, and compare the
 * displayed texts, so rounding and the decimal comma are checked too. In the grids checked here
 * rows 0 to 2 are the heading, the data rows follow and the last two rows are totals. Columns run
 * from the name through a separator and value column for each dish to a last separator and the
 * total.
 */
#include "logic/planning/MenuReqGrid.h"

#include <gtest/gtest.h>

namespace {

// A line of dish `card` at meal `meal` for eater type `type` (meal 10 "Завтрак", 11 "Обед"; types 1
// "Дети", 2 "Персонал"; category 5 "Каши").
MenuReqLine line(long long product, const char* name, long long card, long long meal, long long type, double kol,
                 double kolv, double kolN, double kolNv, int rule = 3)
{
    // kol and kolv are the figures per eater and for all eaters shown in display mode 0; kolN and
    // kolNv are their counterparts in mode 1. Rule 3 keeps hundredths in these tests, while rule 1
    // rounds up to a whole number.
    MenuReqLine l;
    l.productId = product;
    l.productName = QString::fromUtf8(name);
    l.rule = rule;
    l.cardId = card;
    l.dishLabel = QStringLiteral("Блюдо %1").arg(card);
    l.eatingId = meal;
    // Any meal other than 10 is labelled lunch, and below any type other than 1 becomes staff, so
    // a new id needs its own name here.
    l.mealName = meal == 10 ? QStringLiteral("Завтрак") : QStringLiteral("Обед");
    // One category for every line: grouping by category therefore joins all meals.
    l.categoryId = 5;
    l.categoryName = QStringLiteral("Каши");
    l.typeEatingId = type;
    l.typeShortName = type == 1 ? QStringLiteral("Дети") : QStringLiteral("Персонал");
    l.kol = kol;
    l.kolv = kolv;
    l.kolN = kolN;
    l.kolNv = kolNv;
    return l;
}

QStringList row(const MenuReqGrid& g, int r)
{
    // Separator columns are included, so expected lists hold their empty texts or zeros as well.
    QStringList texts;
    for (int c = 0; c < g.columns; ++c)
        texts << g.text(r, c);
    return texts;
}

} // namespace

TEST(MenuReqGridTest, AnEmptyCopyGivesTheHeadersAndZeroTotals)
{
    const MenuReqGrid g = FillGridAllEaters({}, MenuReqGridInput{});
    // Three heading rows and two total rows remain without products. A wrong size ends the test
    // here, before the checks below index into the grid.
    ASSERT_EQ(g.rows, 5);
    ASSERT_EQ(g.columns, 3);
    EXPECT_EQ(row(g, 1), QStringList({" ", "", "Итого"}));
    EXPECT_EQ(row(g, 2), QStringList({" ", "", "Итого"}));
    EXPECT_EQ(row(g, 3), QStringList({"Итого", "0", "0"}));
    EXPECT_EQ(row(g, 4), QStringList({"Итого", "0", "0"}));
    EXPECT_EQ(g.rowHeights[0], 5);
    EXPECT_EQ(g.rowHeights[2], 500);
    EXPECT_EQ(g.columnWidths, std::vector<int>({900, 0, 1300}));
}

TEST(MenuReqGridTest, AllEatersAddsLinesOfOneCellAndShowsEachDisplayMode)
{
    // Groats in porridge for two eater types at breakfast, salt at breakfast and in soup at lunch.
    const std::vector<MenuReqLine> lines = {
        line(1, "Крупа", 100, 10, 1, 12, 0.12, 10, 0.1),
        line(1, "Крупа", 100, 10, 2, 3, 0.03, 2, 0.02),
        line(2, "Соль", 100, 10, 1, 2, 20, 2, 20, 1),
        line(2, "Соль", 200, 11, 1, 1.2, 12.2, 1, 12, 1),
    };
    struct Case {
        int mode;
        // Expected rows 3, 4, 7 and 8: groats per eater and for all, then the two total rows.
        QStringList groatsPerEater, groatsAll, perEaterTotals, allTotals;
    };
    // Totals add the figures as displayed, without converting units. In mode 0 breakfast for all
    // is 0,12 + 0,03 of groats plus 20 of salt, 20,15; lunch adds 12,2 rounded up to 13, giving
    // 33,15. Mode 2 writes the figures of modes 0 and 1 with a slash between them.
    const Case cases[] = {
        {0, {"Крупа", "", "15", "", "", "", "15"}, {"Крупа", "", "0,15", "", "", "", "0,15"},
         {"Итого", "0", "17", "0", "2", "0", "19"}, {"Итого", "0", "20,15", "0", "13", "0", "33,15"}},
        {1, {"Крупа", "", "12", "", "", "", "12"}, {"Крупа", "", "0,12", "", "", "", "0,12"},
         {"Итого", "0", "14", "0", "1", "0", "15"}, {"Итого", "0", "20,12", "0", "12", "0", "32,12"}},
        {2, {"Крупа", "", "15/12", "", "", "", "15/12"}, {"Крупа", "", "0,15/0,12", "", "", "", "0,15/0,12"},
         {"Итого", "0/0", "17/14", "0/0", "2/1", "0/0", "19/15"},
         {"Итого", "0/0", "20,15/20,12", "0/0", "13/12", "0/0", "33,15/32,12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MenuReqGridInput input;
        input.displayMode = c.mode;
        const MenuReqGrid g = FillGridAllEaters(lines, input);
        // Three heading rows, two rows for each of two products and two total rows make 9; the
        // name, two dish pairs and the total pair make 7 columns.
        ASSERT_EQ(g.rows, 9);
        ASSERT_EQ(g.columns, 7);
        EXPECT_EQ(row(g, 1), QStringList({" ", "Завтрак", "Завтрак", "Обед", "Обед", "", "Итого"}));
        EXPECT_EQ(row(g, 2), QStringList({" ", "", "Блюдо 100", "", "Блюдо 200", "", "Итого"}));
        EXPECT_EQ(row(g, 3), c.groatsPerEater);
        EXPECT_EQ(row(g, 4), c.groatsAll);
        EXPECT_EQ(row(g, 7), c.perEaterTotals);
        EXPECT_EQ(row(g, 8), c.allTotals);
        // Only a dish's value column carries its card id; the name, separator and total columns
        // hold 0.
        EXPECT_EQ(g.columnCardIds, std::vector<long long>({0, 0, 100, 0, 200, 0, 0}));
        EXPECT_EQ(g.rowProductIds[5], 2);
    }
    // Salt has rule 1: 1,2 g per eater and 12,2 for all show rounded up.
    const MenuReqGrid g = FillGridAllEaters(lines, MenuReqGridInput{});
    EXPECT_EQ(g.text(5, 4), "2");
    EXPECT_EQ(g.text(6, 4), "13");
    EXPECT_TRUE(g.cells[6][4].large);
    EXPECT_TRUE(g.cells[7][2].bold);
    EXPECT_TRUE(g.cells[8][2].large);
}

TEST(MenuReqGridTest, GroupingByCategoryPutsADishAtTwoMealsInOneColumnAndAddsItUp)
{
    const std::vector<MenuReqLine> lines = {
        line(1, "Крупа", 100, 10, 1, 12, 0.12, 10, 0.1),
        line(1, "Крупа", 100, 11, 1, 8, 0.08, 6, 0.06),
    };
    MenuReqGridInput byMeal;
    // By meal the same dish takes a column pair under breakfast and another under lunch.
    EXPECT_EQ(FillGridAllEaters(lines, byMeal).columns, 7);
    MenuReqGridInput byCategory;
    byCategory.grouping = 1;
    const MenuReqGrid g = FillGridAllEaters(lines, byCategory);
    ASSERT_EQ(g.columns, 5);
    EXPECT_EQ(g.text(1, 2), "Каши");
    // 12 + 8 per eater, and 0,12 + 0,08 for all below.
    EXPECT_EQ(g.text(3, 2), "20");
    EXPECT_EQ(g.text(4, 2), "0,2");
}

TEST(MenuReqGridTest, TwoProductsOfOneNameKeepTheirOwnRows)
{
    // Products are told apart by id: joined by name, these lines would show 8 in a single pair of
    // rows.
    const std::vector<MenuReqLine> lines = {line(1, "Мука", 100, 10, 1, 5, 0.05, 5, 0.05), line(7, "Мука", 100, 10, 1, 3, 0.03, 3, 0.03)};
    const MenuReqGrid g = FillGridAllEaters(lines, MenuReqGridInput{});
    ASSERT_EQ(g.rows, 9);
    EXPECT_EQ(g.text(3, 2), "5");
    EXPECT_EQ(g.text(5, 2), "3");
    EXPECT_EQ(g.rowProductIds[3], 1);
    EXPECT_EQ(g.rowProductIds[5], 7);
}

TEST(MenuReqGridTest, OneEaterTypeFollowsTheProductThroughTheDishes)
{
    // Only the first line matches both product 1 and type 1. The salt line gives a second dish
    // without the product, and the staff line would turn 45 into 105 if the type were ignored.
    const std::vector<MenuReqLine> lines = {
        line(1, "Крупа", 100, 10, 1, 45, 1.35, 40, 1.2),
        line(2, "Соль", 200, 11, 1, 2, 0.06, 2, 0.06),
        line(1, "Крупа", 100, 10, 2, 60, 0.6, 50, 0.5),
    };
    MenuReqGridInput input;
    input.productId = 1;
    input.typeEatingId = 1;
    // The trailing space must not reach the grid: row 3 is expected to start with the trimmed
    // name.
    input.typeEatingName = QStringLiteral("Дети ");
    input.displayMode = 2;
    input.allDishes = false;
    MenuReqGrid g = FillGridOneEaterType(lines, input);
    ASSERT_EQ(g.rows, 8);
    ASSERT_EQ(g.columns, 5);
    EXPECT_EQ(row(g, 3), QStringList({"Дети", "", "45/40", "", "45/40"}));
    EXPECT_EQ(row(g, 5), QStringList({"Дети", "", "1,35/1,2", "", "1,35/1,2"}));
    EXPECT_EQ(row(g, 6), QStringList({"Итого", "0/0", "45/40", "0/0", "45/40"}));
    // Row 4 lies between the per-eater row 3 and the for-all row 5 and is hidden by zero height.
    EXPECT_EQ(g.rowHeights[4], 0);
    // Every dish: the soup has no groats and stays empty.
    input.allDishes = true;
    g = FillGridOneEaterType(lines, input);
    ASSERT_EQ(g.columns, 7);
    EXPECT_EQ(g.text(3, 4), "");
    EXPECT_EQ(g.text(7, 4), "0/0");
    // No dish column: row 4 keeps its height.
    input.allDishes = false;
    input.productId = 99;
    g = FillGridOneEaterType(lines, input);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.rowHeights[4], 500);
}

TEST(MenuReqGridTest, ByEaterTypesGivesFourRowsToEachType)
{
    const std::vector<MenuReqLine> lines = {
        line(1, "Крупа", 100, 10, 1, 45, 1.35, 40, 1.2),
        line(1, "Крупа", 100, 10, 2, 60, 0.6, 50, 0.5),
        line(2, "Соль", 200, 11, 2, 2, 0.06, 2, 0.06),
    };
    MenuReqGridInput input;
    input.productId = 1;
    input.allDishes = false;
    const MenuReqGrid g = FillGridByEaterTypes(lines, input);
    // Three heading rows, four for each of two types and two totals. Within each four the first
    // holds the per-eater figure, the third the figure for all, and the other two are hidden.
    ASSERT_EQ(g.rows, 13);
    ASSERT_EQ(g.columns, 5);
    EXPECT_EQ(row(g, 3), QStringList({"Дети", "", "45", "", "45"}));
    EXPECT_EQ(row(g, 5), QStringList({"Дети", "", "1,35", "", "1,35"}));
    EXPECT_EQ(row(g, 7), QStringList({"Персонал", "", "60", "", "60"}));
    EXPECT_EQ(row(g, 9), QStringList({"Персонал", "", "0,6", "", "0,6"}));
    // 45 + 60 = 105 per eater and 1,35 + 0,6 = 1,95 for all; the salt line belongs to another
    // product and adds nothing.
    EXPECT_EQ(row(g, 11), QStringList({"Итого", "0", "105", "0", "105"}));
    EXPECT_EQ(row(g, 12), QStringList({"Итого", "0", "1,95", "0", "1,95"}));
    for (int r : {4, 6, 8, 10})
        EXPECT_EQ(g.rowHeights[r], 0) << r;
    EXPECT_EQ(g.text(4, 4), "");   // hidden rows get no row sum
    EXPECT_TRUE(g.cells[12][4].large);
    EXPECT_FALSE(g.cells[5][4].large);
    EXPECT_EQ(g.rowTypeEatingIds[7], 2);
}

TEST(MenuReqGridTest, SpansFollowTheMergeFlagsAndEqualTexts)
{
    // All four figures are 5, so every row of the total column reads 10 and only the merge rules
    // decide what joins.
    const std::vector<MenuReqLine> lines = {line(1, "Крупа", 100, 10, 1, 5, 5, 5, 5), line(1, "Крупа", 200, 10, 1, 5, 5, 5, 5)};
    const MenuReqGrid g = FillGridAllEaters(lines, MenuReqGridInput{});
    const std::vector<MenuReqSpan> spans = ComputeMergeSpans(g);
    // A span is given as row, column, number of rows, number of columns.
    auto has = [&](MenuReqSpan s) { return std::find(spans.begin(), spans.end(), s) != spans.end(); };
    EXPECT_TRUE(has({1, 1, 1, 4}));   // one meal over both dish pairs
    EXPECT_TRUE(has({1, 0, 2, 1}));   // the header blanks of column 0
    EXPECT_TRUE(has({3, 0, 2, 1}));   // the product's two name cells
    EXPECT_TRUE(has({5, 0, 2, 1}));   // "Итого" of the two total rows
    EXPECT_TRUE(has({1, 6, 2, 1}));   // "Итого" over the total column's headers
    EXPECT_TRUE(has({3, 6, 4, 1}));   // equal sums down the total column
    // The separator keeps the two dishes' equal numbers apart, and total rows never merge along.
    EXPECT_FALSE(has({3, 2, 1, 3}));
    // Rows 5 and 6 are the totals here, as there is one product.
    for (const MenuReqSpan& s : spans)
        EXPECT_FALSE(s.row >= 5 && s.columnSpan > 1) << s.row << "," << s.column;
}

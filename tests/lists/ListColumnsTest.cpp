#include "data/common/WindowCodes.h"
#include "logic/lists/ListColumns.h"

#include <gtest/gtest.h>

namespace {

VitaminColumnTexts twoVitamins()
{
    return {QStringLiteral("C, мг/Ca, мг"), QStringLiteral("20/20"), QStringLiteral("150/150"), QStringLiteral("2/2"),
            QStringLiteral("$C/$Ca"), QStringLiteral("1/1")};
}

struct CountCase {
    int code;
    bool vitamins;
    size_t master;
    size_t detail;
};

TEST(ListColumns, CountsByCodeAndVitamins)
{
    const CountCase cases[] = {
        {KindDishes, false, 8, 14},       {KindDishes, true, 8, 16},        {KindTechCards, false, 18, 0},
        {KindTechCards, true, 22, 0},     {KindPhysiologicalNorms, false, 7, 0}, {KindPhysiologicalNorms, true, 9, 0},
        {KindProducts, true, 14, 0},      {KindStoreBalances, false, 6, 15}, {KindEaterTypes, false, 9, 0},
        {KindRecipes, false, 6, 7},       {KindOutputs, false, 6, 4},       {KindOrders, false, 9, 0},
        {KindSeasonalLosses, false, 5, 0}, {KindEaterCounts, false, 0, 0},
    };
    for (const CountCase& c : cases) {
        ListSetupInputs in;
        if (c.vitamins)
            in.vitamins = twoVitamins();
        const ListCodeSetup s = ListColumnSetup(c.code, in);
        EXPECT_EQ(s.master.size(), c.master) << "code " << c.code << " vitamins " << c.vitamins;
        EXPECT_EQ(s.detail.size(), c.detail) << "code " << c.code << " vitamins " << c.vitamins;
    }
}

TEST(ListColumns, VitaminColumnsStandWhereTheyBelong)
{
    ListSetupInputs in;
    in.vitamins = twoVitamins();
    in.currency = QStringLiteral("руб.");
    const ListCodeSetup dish = ListColumnSetup(KindDishes, in);
    EXPECT_EQ(dish.detail[9].caption, QStringLiteral("Факт. стоимость, руб."));
    EXPECT_EQ(dish.detail[10].field, QStringLiteral("$C"));
    EXPECT_EQ(dish.detail[11].caption, QStringLiteral("Ca, мг"));
    EXPECT_EQ(dish.detail[12].field, QStringLiteral("price"));
    EXPECT_EQ(dish.detail[13].caption, QStringLiteral("id_c"));

    const ListCodeSetup cards = ListColumnSetup(KindTechCards, in);
    EXPECT_EQ(cards.master[8].field, QStringLiteral("$C"));
    EXPECT_EQ(cards.master[17].caption, QStringLiteral("C,%"));
    EXPECT_EQ(cards.master[17].field, QStringLiteral("#C"));
    EXPECT_EQ(cards.master[12].caption, QStringLiteral("План. стоимость на 100 г., руб."));
    EXPECT_EQ(cards.masterSortColumn, 3);
    for (int i : {8, 9, 17, 18}) {
        EXPECT_EQ(cards.master[i].divisor, 20);
        EXPECT_EQ(cards.master[i].minWidth, 150);
        EXPECT_EQ(cards.master[i].alignment, 2);
        EXPECT_EQ(cards.master[i].sortKind, 1);
    }
    const ListCodeSetup norms = ListColumnSetup(KindPhysiologicalNorms, in);
    EXPECT_EQ(norms.master[6].field, QStringLiteral("$C"));
    EXPECT_EQ(norms.master.back().caption, QStringLiteral("IDF"));
}

TEST(ListColumns, CaptionsWithoutCurrencyAndFixedTexts)
{
    const ListSetupInputs none;
    EXPECT_EQ(ListColumnSetup(KindDishes, none).master[5].caption, QStringLiteral("Плановая стоимость на 100 г., "));
    EXPECT_EQ(ListColumnSetup(KindFixedPlannedCost, none).master[2].caption, QStringLiteral("Стоимость,"));
    EXPECT_EQ(ListColumnSetup(KindTotalDishVolumes, none).master[2].caption, QStringLiteral("Суммарный объем блюд, г"));
    EXPECT_EQ(ListColumnSetup(KindEaterTypes, none).master[8].caption, QStringLiteral("id "));
    EXPECT_EQ(ListColumnSetup(KindProducts, none).master[8].caption, QStringLiteral("Срок хранения"));
    EXPECT_EQ(ListColumnSetup(KindFoodNorms, none).keyDelAllTooltip, QStringLiteral("Удалить нормы полностью"));
}

TEST(ListColumns, MealTimesDependOnTheKindergartenAct)
{
    ListSetupInputs in;
    EXPECT_EQ(ListColumnSetup(KindMeals, in).master.size(), 4u);
    in.kindergartenActCode = 4;
    EXPECT_EQ(ListColumnSetup(KindMeals, in).master.size(), 3u);
}

// Columns sort by what they hold.
TEST(ListColumns, SortKindsFitTheColumns)
{
    const ListSetupInputs in;
    struct Case {
        int code;
        bool detail;
        int column;
        int kind;
    };
    const Case cases[] = {
        {KindDayMenus, false, 4, 1},        {KindTotalDishVolumes, false, 1, 0}, {KindProducts, false, 2, 0},
        {KindStoreBalances, false, 2, 0},   {KindStoreBalances, true, 2, 0},     {KindSeasonalLosses, false, 2, 0},
        {KindReplacements, true, 2, 1},     {KindRecipes, false, 5, -1},         {KindSeasonalLosses, false, 4, -1},
    };
    for (const Case& c : cases) {
        const ListCodeSetup s = ListColumnSetup(c.code, in);
        const ColumnSet& set = c.detail ? s.detail : s.master;
        EXPECT_EQ(set[static_cast<size_t>(c.column)].sortKind, c.kind) << "code " << c.code << " column " << c.column;
    }
}

}  // namespace

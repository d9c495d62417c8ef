#include "data/common/WindowCodes.h"
#include "logic/lists/ListCommands.h"
#include "logic/lists/ListFilters.h"
#include "logic/lists/ListLayout.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/ListToolbar.h"

#include <gtest/gtest.h>

namespace {

TEST(ListLogic, SavedChoicesReadAsTheirLeadingNumber)
{
    const std::pair<const char*, int> cases[] = {{"05", 5}, {"3", 3}, {"-1", 0}, {"", 0}, {"abc", 0}, {"2x", 2}};
    for (const auto& [stored, index] : cases)
        EXPECT_EQ(ReadSavedIndex(QString::fromLatin1(stored)), index) << stored;
}

TEST(ListLogic, SavedIndexesStayInsideTheFilter)
{
    struct Case {
        int saved, count, chosen;
    };
    const Case cases[] = {{3, 3, 2}, {0, 3, 0}, {-5, 3, 0}, {7, 0, -1}, {0, 0, -1}, {1, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampSavedIndex(c.saved, c.count), c.chosen) << c.saved << " of " << c.count;
    EXPECT_EQ(SavedFirstChoiceKey(12), QStringLiteral("DG12"));
    EXPECT_EQ(SavedSecondChoiceKey(4), QStringLiteral("DG_TIP4"));
}

TEST(ListLogic, ColumnWidthsAndLayout)
{
    EXPECT_EQ(ListColumnWidth(900, 5, 0), 180);
    EXPECT_EQ(ListColumnWidth(900, 5, 300), 300);
    EXPECT_EQ(ListColumnWidth(900, 0, 0), 0);
    EXPECT_EQ(ListColumnWidth(900, 0, 150), 150);
    EXPECT_EQ(ListColumnWidth(1000, 8, 0), 125);
    EXPECT_EQ(ListColumnWidth(1004, 8, 0), 126);   // 125.5 to the even neighbour
    EXPECT_EQ(ListColumnWidth(1012, 8, 0), 126);   // 126.5 to the even neighbour

    ListGeometry g = ListLayoutWithoutTabs(KindProducts, 1000, 800);
    ASSERT_TRUE(g.master);
    EXPECT_EQ(*g.master, QRect(50, 400, 900, 350));
    EXPECT_FALSE(g.hasDetail);
    g = ListLayoutWithoutTabs(KindDishes, 1000, 800);
    EXPECT_EQ(*g.master, QRect(50, 400, 900, 320));
    EXPECT_FALSE(g.detail);   // -20 high: not moved
    g = ListLayoutWithoutTabs(KindDishes, 10000, 8000);
    EXPECT_EQ(*g.detail, QRect(50, 3650, 9900, 4300));
    EXPECT_EQ(ListLayoutWithoutTabs(KindFoodNorms, 1000, 8000).master->height(), 7350);
    const IndicatorGeometry t = ListLayoutWithTabs(10000, 8000);
    EXPECT_EQ(*t.tabs, QRect(7000, 400, 2950, 7550));
    EXPECT_EQ(*t.frame, QRect(7000, 400, 2550, 7550));
}

TEST(ListLogic, StatusLine)
{
    EXPECT_EQ(ListStatusText(2, 3, false, 1), QStringLiteral("Строка: 2. Всего строк: 3. "));
    EXPECT_EQ(ListStatusText(2, 3, true, 2), QStringLiteral("Строка: 2. Всего строк: 3. Выделено строк: 2."));
}

TEST(ListLogic, ToolbarByCode)
{
    const std::pair<int, QStringList> shown[] = {
        {KindEaterCounts, {"keyAdd", "keyEdit", "keyCopy", "keyDel", "keyFi", "PrintV", "keySep", "keyPl", "keySepUD"}},
        {KindMeals, {"keyAdd", "keyEdit", "keyCopy", "keyDel", "keySepImp", "keyImp", "keyFi", "keyUp", "keyDown", "keySepP"}},
    };
    for (const auto& [code, keys] : shown) {
        QStringList visible;
        for (const ListToolButton& b : ListToolButtons())
            if (IsListButtonShown(QString::fromUtf16(b.key), code))
                visible << QString::fromUtf16(b.key);
        EXPECT_EQ(visible, keys) << "code " << code;
    }
    EXPECT_EQ(ListToolButtons().size(), 43u);
    // Code 69 has no column set to import: no import button.
    EXPECT_FALSE(IsListButtonShown(QStringLiteral("keyImp"), 69));
    EXPECT_FALSE(IsListButtonShown(QStringLiteral("keySepImp"), 69));
    EXPECT_TRUE(IsListButtonShown(QStringLiteral("keyImp"), KindStoreBalances));
    EXPECT_EQ(QString::fromUtf16(ListToolButtons()[3].key), QStringLiteral("keyCopy1"));
    EXPECT_TRUE(IsListButtonShown(QStringLiteral("keyAvtoJ1"), KindVitaminisationJournal));
    EXPECT_TRUE(IsListButtonShown(QStringLiteral("keyFind"), KindRecipes));
    EXPECT_FALSE(IsPrintDropDownEnabled(KindRecipeCollections));
    EXPECT_TRUE(IsPrintItemShown(4, KindDishes));
    EXPECT_FALSE(IsPrintItemShown(3, KindDishes));
    EXPECT_EQ(ListButtonTooltip(QStringLiteral("keyCopy1"), KindSeasonalLosses), QStringLiteral("Копировать все проценты потерь"));
    EXPECT_EQ(ListButtonTooltip(QStringLiteral("keyCopy1"), KindDishes), QStringLiteral("Копировать день"));
}

TEST(ListLogic, CommandsByKeyAndCode)
{
    EXPECT_EQ(ListActionFor(QStringLiteral("keyCopy1"), KindSeasonalLosses), ListAction::CopySeasonalLosses);
    EXPECT_EQ(ListActionFor(QStringLiteral("keyCopy1"), KindRecipes), ListAction::CopyDayOrRecipe);
    EXPECT_EQ(ListActionFor(QStringLiteral("keyper"), KindVitamins), ListAction::EnableAllVitamins);
    EXPECT_EQ(ListActionFor(QStringLiteral("keyVvesti"), KindProducts), ListAction::Nothing);
    EXPECT_EQ(ListActionFor(QStringLiteral("keyAnPr"), KindProducts), ListAction::Nothing);
    ListOperations op;
    EXPECT_FALSE(IsListActionAvailable(ListAction::AddRecord, KindProducts, op));
    op.AddRecord = [](ListWindow&) {};
    EXPECT_TRUE(IsListActionAvailable(ListAction::AddRecord, KindProducts, op));
    EXPECT_TRUE(IsListActionAvailable(ListAction::GoToDetailRecord, KindRecipes, op));
    EXPECT_FALSE(IsListActionAvailable(ListAction::Import, KindDishes, op));
}

}  // namespace

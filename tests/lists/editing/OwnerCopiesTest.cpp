#include "EditingDatabase.h"
#include "FakeListWindow.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/editing/ListRowCommands.h"
#include "logic/lists/editing/OwnerCopies.h"

#include <gtest/gtest.h>

namespace {

class OwnerCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        ownerCopyHooks().chooseFromList = [this](const QString& caption, const QString&, const ChoiceItems& items, long long) {
            captions << caption;
            offered << items;
            if (answers.isEmpty())
                return std::optional<long long>();
            return answers.takeFirst();
        };
        ownerCopyHooks().chooseCopyTarget = [this](long long, long long excluded, long long& category) {
            excludedCards << excluded;
            category = 3;
            if (answers.isEmpty())
                return std::optional<long long>();
            return answers.takeFirst();
        };
    }
    void TearDown() override { ownerCopyHooks() = OwnerCopyHooks(); }
    EditingDatabase db;
    QList<std::optional<long long>> answers;
    QStringList captions;
    QList<ChoiceItems> offered;
    QList<long long> excludedCards;
};

TEST_F(OwnerCopies, ReplacementsAreAddedWithoutDuplicatesAndNeverAsTheTargetsOwnReplacement)
{
    db.run({"INSERT INTO products (id, pname, id_product_group) VALUES (1, 'Масло', 1)", "INSERT INTO products (id, pname, id_product_group) VALUES (2, 'Маргарин', 1)",
            "INSERT INTO products (id, pname, id_product_group) VALUES (3, 'Сало', 4)", "INSERT INTO products (id, pname, id_product_group) VALUES (4, 'Жир', 1)",
            "INSERT INTO replace (id_product, id_product_replace, pr_weight, repl_weight) VALUES (1, 2, 100, 90)",
            "INSERT INTO replace (id_product, id_product_replace, pr_weight, repl_weight) VALUES (1, 3, 100, 80)",
            "INSERT INTO replace (id_product, id_product_replace, pr_weight, repl_weight) VALUES (1, 4, 100, 70)",
            "INSERT INTO replace (id_product, id_product_replace, pr_weight, repl_weight) VALUES (3, 4, 100, 50)"});
    FakeListWindow window(KindReplacements);
    FakeListWindow::choose(window.masterList(), {FakeListWindow::addRow(window.masterList(), {"", "Масло"}, 1)});
    answers << 3;
    ScriptedMessages msgs;
    msgs.expect("Копирование выполнено! Скопировано продуктов-заменителей - 1.");
    CopyReplacementsToProduct(window);
    EXPECT_TRUE(msgs.allUsed());
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].size(), 3);   // every product but the source, by name
    EXPECT_EQ(offered[0][0].first, "Жир");
    // Сало gets Маргарин; it keeps its own Жир (50) and never becomes its own replacement.
    EXPECT_EQ(db.number("SELECT Count(*) FROM replace WHERE id_product=3"), 2);
    EXPECT_EQ(db.number("SELECT repl_weight FROM replace WHERE id_product=3 AND id_product_replace=4"), 50);
    EXPECT_EQ(db.number("SELECT repl_weight FROM replace WHERE id_product=3 AND id_product_replace=2"), 90);
    EXPECT_EQ(db.number("SELECT Count(*) FROM replace WHERE id_product=3 AND id_product_replace=3"), 0);
    EXPECT_TRUE(window.log.contains("filter 4"));
    EXPECT_TRUE(window.log.contains("select 3"));
}

TEST_F(OwnerCopies, ACopyWithoutSourceRowsOrWithoutAChoiceChangesNothing)
{
    db.run({"INSERT INTO products (id, pname) VALUES (1, 'Масло')", "INSERT INTO products (id, pname) VALUES (2, 'Сало')"});
    FakeListWindow window(KindReplacements);
    FakeListWindow::choose(window.masterList(), {FakeListWindow::addRow(window.masterList(), {"", "Масло"}, 1)});
    {
        ScriptedMessages msgs;
        msgs.expect("Нет строк для копирования!");
        CopyReplacementsToProduct(window);
        EXPECT_TRUE(captions.isEmpty());
    }
    db.run({"INSERT INTO SEZON (id_product, DAY_N, MES_N, DAY_O, MES_O, PROZ) VALUES (1, 1, 0, 31, 11, 20)"});
    seasonalCopyProductId() = 1;
    answers << -1;
    ScriptedMessages msgs;
    msgs.expect("Не был выбран продукт. Копирование невозможно.");
    CopySeasonalLossesToProduct(window);
    EXPECT_EQ(db.number("SELECT Count(*) FROM SEZON"), 1);
}

TEST_F(OwnerCopies, OutputsReplaceTheTargetsOutputsInOneStep)
{
    db.run({"INSERT INTO type_eating (id, shname, status) VALUES (1, 'Ясли', -1)", "INSERT INTO type_eating (id, shname, status) VALUES (2, 'Сад', -1)",
            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (5, 1, 150)",
            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (6, 1, 200)",
            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (7, 2, 99)"});
    FakeListWindow window(KindOutputs);
    answers << 1 << 2;
    ScriptedMessages msgs;
    msgs.expect("данные уже заполнены. Продолжить копирование?", MsgAnswer::Yes);
    msgs.expect("Копирование выполнено успешно!");
    CopyOutputsToEaterType(window);
    EXPECT_EQ(db.number("SELECT Count(*) FROM output WHERE id_type_eating=2"), 2);
    EXPECT_EQ(db.number("SELECT output1 FROM output WHERE id_type_eating=2 AND id_card_recipe=6"), 200);
    EXPECT_EQ(db.number("SELECT Count(*) FROM output WHERE id_card_recipe=7"), 0);
}

TEST_F(OwnerCopies, NormsAreAppendedWithTheirMealLinesUnderNewKeys)
{
    db.run({"INSERT INTO type_eating (id, shname, status) VALUES (1, 'Ясли', -1)", "INSERT INTO type_eating (id, shname, status) VALUES (2, 'Сад', -1)",
            "INSERT INTO norms (id, id_type_eating, id_product, norm, gname) VALUES (10, 1, 100, 50, 'Овощи')",
            "INSERT INTO norms (id, id_type_eating, id_product, norm, gname) VALUES (11, 1, 101, 30, 'Овощи')",
            "INSERT INTO norms (id, id_type_eating, id_product, norm, gname) VALUES (12, 2, 101, 35, 'Овощи')",
            "INSERT INTO NORMS_POINT (id_norms, id_eating, kol) VALUES (10, 1, 20)", "INSERT INTO NORMS_POINT (id_norms, id_eating, kol) VALUES (10, 2, 30)"});
    FakeListWindow window(KindFoodNorms);
    answers << 2;
    ScriptedMessages msgs;
    msgs.expect("уже введены данные о нормах", MsgAnswer::No);
    msgs.expect("Копирование выполнено.");
    CopyNormsToEaterType(window, 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM norms WHERE id_type_eating=2"), 2);
    EXPECT_EQ(db.number("SELECT norm FROM norms WHERE id_type_eating=2 AND id_product=101"), 35);   // kept
    EXPECT_EQ(db.number("SELECT Count(*) FROM NORMS_POINT AS p, norms AS n WHERE p.id_norms=n.id AND n.id_type_eating=2"), 2);
    EXPECT_EQ(db.number("SELECT Count(*) FROM NORMS_POINT"), 4);
    EXPECT_TRUE(window.log.contains("filter 2"));
}

TEST_F(OwnerCopies, SeasonalPeriodsInsideTheSourceMonthsAreSkippedByName)
{
    db.run({"INSERT INTO products (id, pname) VALUES (1, 'Морковь')", "INSERT INTO products (id, pname) VALUES (2, 'Свекла')",
            "INSERT INTO SEZON (id_product, DAY_N, MES_N, DAY_O, MES_O, PROZ) VALUES (1, 15, 2, 10, 4, 25)",
            "INSERT INTO SEZON (id_product, DAY_N, MES_N, DAY_O, MES_O, PROZ) VALUES (1, 1, 8, 31, 11, 20)",
            "INSERT INTO SEZON (id_product, DAY_N, MES_N, DAY_O, MES_O, PROZ) VALUES (2, 1, 3, 20, 3, 30)"});
    FakeListWindow window(KindSeasonalLosses);
    seasonalCopyProductId() = 1;
    answers << 2;
    ScriptedMessages msgs;
    msgs.expect("Процент сезонных отходов 25% на период с 15.03 по 10.05 не будет скопирован, так как в продукте \"Свекла\" уже добавлен процент.");
    msgs.expect("Копирование выполнено.");
    CopySeasonalLossesToProduct(window);
    EXPECT_TRUE(msgs.allUsed());
    EXPECT_EQ(db.number("SELECT Count(*) FROM SEZON WHERE id_product=2"), 2);
    EXPECT_EQ(db.number("SELECT PROZ FROM SEZON WHERE id_product=2 AND MES_N=8"), 20);
}

TEST_F(OwnerCopies, ARecipeIsCopiedInItsOrderWithVariantsLinkedToTheirMainRowsCopy)
{
    db.run({"INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (1, 'Рагу', 3)", "INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (2, 'Плов', 3)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, brutto, isVariant, isComment, id_MainCard) VALUES (15, 1, 100, 10, 0, 0, 0)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, brutto, isVariant, isComment, id_MainCard) VALUES (23, 1, 101, 11, -1, 0, 15)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, brutto, isVariant, isComment, id_MainCard) VALUES (24, 1, 0, 0, 0, -1, 15)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, brutto, isVariant, isComment, id_MainCard) VALUES (100, 1, 102, 12, -1, 0, 15)",
            "INSERT INTO recipes (id, id_card_recipes, id_product, brutto, isVariant, isComment, id_MainCard) VALUES (200, 2, 105, 1, 0, 0, 0)"});
    FakeListWindow window(KindRecipes);
    FakeListWindow::choose(window.masterList(), {FakeListWindow::addRow(window.masterList(), {"", "Рагу"}, 1)});
    answers << 1 << 2;   // the dish itself first: refused, the dialog comes again
    ScriptedMessages msgs;
    msgs.expect("Невозможно копировать ингредиенты блюда самого в себя.");
    CopyRecipeOrPlanDay(window);
    EXPECT_EQ(db.number("SELECT Count(*) FROM recipes WHERE id_card_recipes=2"), 5);
    const long long main = db.number("SELECT id FROM recipes WHERE id_card_recipes=2 AND id_product=100");
    EXPECT_GT(main, 200);
    EXPECT_EQ(db.number(QStringLiteral("SELECT Count(*) FROM recipes WHERE id_card_recipes=2 AND id_MainCard=%1").arg(main)), 3);
    // The order M, W(100), V(23), C(24): the copy of W is added before the copy of V.
    EXPECT_LT(db.number("SELECT id FROM recipes WHERE id_card_recipes=2 AND id_product=102"),
              db.number("SELECT id FROM recipes WHERE id_card_recipes=2 AND id_product=101"));
    EXPECT_TRUE(window.log.contains("filter 3"));
    EXPECT_TRUE(window.log.contains("select 2"));
    // Confirmed without a dish: nothing is written.
    answers << -1;
    CopyRecipeOrPlanDay(window);
    EXPECT_EQ(db.number("SELECT Count(*) FROM recipes"), 9);
}

TEST_F(OwnerCopies, APlanDayIsCopiedWithItsMealsOnlyInAMenuByMeals)
{
    db.run({"INSERT INTO type_menu (id, tname, status) VALUES (1, 'Сад', 2)", "INSERT INTO days (id, dname, id_type_menu) VALUES (1, 'День 1', 1)",
            "INSERT INTO days (id, dname, id_type_menu) VALUES (2, 'День 2', 1)",
            "INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 4, 9, 3)"});
    FakeListWindow window(KindPlanDays);
    window.filters[0] = 1;
    FakeListWindow::choose(window.masterList(), {FakeListWindow::addRow(window.masterList(), {"", "День 1"}, 1)});
    answers << 1 << 2;
    CopyRecipeOrPlanDay(window);
    EXPECT_EQ(db.number("SELECT id_eating FROM plan_menu WHERE id_day=2"), 4);
    EXPECT_EQ(offered.last().size(), 1);   // the source day is not offered
}

TEST_F(OwnerCopies, ExchangingMealsMovesEveryRowNamingThem)
{
    db.run({"INSERT INTO eating (id, ename) VALUES (1, 'Завтрак')", "INSERT INTO eating (id, ename) VALUES (2, 'Обед')",
            "INSERT INTO plan_menu (id_day, id_eating, id_card_recipes) VALUES (1, 1, 5)", "INSERT INTO plan_menu (id_day, id_eating, id_card_recipes) VALUES (1, 2, 6)",
            "INSERT INTO NORMS_POINT (id_norms, id_eating, kol) VALUES (1, 1, 10)", "INSERT INTO SOBBLUD (id_eating, id_type_eating) VALUES (2, 1)"});
    ASSERT_TRUE(ExchangeMeals(1, 2));
    EXPECT_EQ(db.number("SELECT id_eating FROM plan_menu WHERE id_card_recipes=5"), 2);
    EXPECT_EQ(db.number("SELECT id_eating FROM plan_menu WHERE id_card_recipes=6"), 1);
    EXPECT_EQ(db.number("SELECT id_eating FROM NORMS_POINT"), 2);
    EXPECT_EQ(db.number("SELECT id_eating FROM SOBBLUD"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM eating WHERE id=1 AND ename='Обед'"), 1);
}

TEST_F(OwnerCopies, AllNormsOfAnEaterTypeGoWithTheirMealLinesAndOthersStay)
{
    db.run({"INSERT INTO type_eating (id, shname, status) VALUES (1, 'Ясли', -1)",
            "INSERT INTO norms (id, id_type_eating, id_product) VALUES (10, 1, 100)", "INSERT INTO norms (id, id_type_eating, id_product) VALUES (11, 2, 100)",
            "INSERT INTO NORMS_POINT (id_norms) VALUES (10)", "INSERT INTO NORMS_POINT (id_norms) VALUES (10)", "INSERT INTO NORMS_POINT (id_norms) VALUES (11)"});
    FakeListWindow window(KindFoodNorms);
    window.filters[0] = 1;
    {
        ScriptedMessages msgs;
        msgs.expect("Удалить нормы для типа довольствующего  \"Ясли\" полностью?", MsgAnswer::Cancel);
        DeleteEaterTypeNorms(window);
        EXPECT_EQ(db.number("SELECT Count(*) FROM norms"), 2);
    }
    ScriptedMessages msgs;
    msgs.expect("полностью?", MsgAnswer::Ok);
    DeleteEaterTypeNorms(window);
    EXPECT_EQ(db.number("SELECT Count(*) FROM norms"), 1);
    EXPECT_EQ(db.number("SELECT Count(*) FROM NORMS_POINT"), 1);
}

TEST_F(OwnerCopies, TheVitaminSwitchMarksEveryVitaminOnYesAndNothingOnCancel)
{
    db.run({"DELETE FROM vitamin", "INSERT INTO vitamin (id, vname, shname, ispCard) VALUES (1, 'C', 'C', 0)",
            "INSERT INTO vitamin (id, vname, shname, ispCard) VALUES (2, 'Йод', 'I', 0)"});
    FakeListWindow window(KindVitamins);
    {
        ScriptedMessages msgs;
        msgs.expect("Включить в расчет все витамины?", MsgAnswer::Cancel);
        SwitchCalculationVitamins(window);
        EXPECT_FALSE(window.log.contains("ref"));
    }
    ScriptedMessages msgs;
    msgs.expect("Включить в расчет все витамины?", MsgAnswer::Yes);
    SwitchCalculationVitamins(window);
    EXPECT_EQ(db.number("SELECT Count(*) FROM vitamin WHERE ispCard<>0"), 2);
    EXPECT_TRUE(window.log.contains("ref"));
}

}  // namespace

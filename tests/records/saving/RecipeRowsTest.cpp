/*
 * Checks the search for a dish inside another dish, through nested cards and through data that
 * already loops. Each test fills a fresh database with nest() and then queries DishContainsDish.
 */
#include "SavingDatabase.h"

#include "logic/records/saving/RecipeRows.h"

#include <gtest/gtest.h>

namespace {

// Iscard -1 marks id_product as the number of another card, not of a product.
void nest(SavingDatabase& file, int card, int dish)
{
    file.exec(QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, iscard, isvariant, iscomment) "
                             "VALUES (%1, %2, -1, 0, 0)")
                  .arg(card)
                  .arg(dish));
}

}  // namespace

TEST(RecipeRows, NestingAtAnyDepth)
{
    SavingDatabase file;
    nest(file, 2, 3);   // B holds C
    nest(file, 3, 1);   // C holds A
    file.exec(QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, iscard) VALUES (3, 1, 0)"));

    struct Case {
        long long card, dish;
        bool contains;
    };
    const Case cases[] = {
        {2, 3, true},    // directly
        {2, 1, true},    // through C: nesting B into A would close a cycle
        {1, 2, false},   // A holds nothing yet
        {3, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DishContainsDish(c.card, c.dish), c.contains) << c.card << " holds " << c.dish;
}

TEST(RecipeRows, ACycleInTheDataEndsTheWalk)
{
    // The loop is 1, 2, 3, 1. Dish 9 is nowhere in it, so the search must stop by itself to answer
    // false, while card 1 is reached again from itself.
    SavingDatabase file;
    nest(file, 1, 2);
    nest(file, 2, 3);
    nest(file, 3, 1);
    EXPECT_FALSE(DishContainsDish(1, 9));
    EXPECT_TRUE(DishContainsDish(1, 1));
}

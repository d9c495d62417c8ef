#include "CardFixture.h"
#include "NutritionDatabase.h"

#include "nutrition/CardNutrients.h"
#include "nutrition/NutritionState.h"

#include <gtest/gtest.h>

namespace {

struct Composition {
    explicit Composition(NutritionDatabase& d) : d(d), f(d)
    {
        g = f.unit(1);
        vitC = d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин C")}, {"shname", QStringLiteral("C")}, {"ispCard", -1}})
                   .toLongLong();
        vitB = d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("B1")}, {"shname", QStringLiteral("B1")}, {"ispCard", 0}})
                   .toLongLong();
    }
    void vitaminOf(long long product, long long vitamin, double mg)
    {
        d.insert(QStringLiteral("vitamin_quantity"), {{"id_product", product}, {"id_vitamin", vitamin}, {"quantity", mg}});
    }
    double cardValue(long long card, const QString& field)
    {
        return d.value(QStringLiteral("select %1 as v from card_recipes where id=%2").arg(field).arg(card)).toDouble();
    }
    double vitaminValue(long long card, const QString& field)
    {
        return d.value(QStringLiteral("select %1 as v from card_vitamin where id_card_recipes=%2 and id_vitamin=%3").arg(field).arg(card).arg(vitC))
            .toDouble();
    }
    NutritionDatabase& d;
    CardFixture f;
    long long g, vitC, vitB;
};

}  // namespace

// Net grams already leave the inedible part out: the composition per 100 g applies to them once.
TEST(CardNutrients, NetGramsTimesCompositionLessTheCardsLoss)
{
    NutritionDatabase d;
    Composition c(d);
    const long long p = c.f.product(QStringLiteral("Творог"), c.g, {{"fat", 10}, {"procNe", 20}, {"protein", 5}});
    const long long card = c.f.card(QStringLiteral("Запеканка"), {{"pr_fat", 10}, {"vih", 200}});
    c.vitaminOf(p, c.vitC, 3);
    c.f.productRow(card, p, 60, 50);
    d.insert(QStringLiteral("card_vitamin"), {{"id_card_recipes", card}, {"id_vitamin", c.vitC}, {"kolpr", 50}});
    d.insert(QStringLiteral("card_vitamin"), {{"id_card_recipes", card}, {"id_vitamin", c.vitB}, {"kol", 7}, {"kol_vih", 14}, {"vih", 200}});
    const long long otherCard = c.f.card(QStringLiteral("Другая"));
    d.insert(QStringLiteral("card_vitamin"), {{"id_card_recipes", otherCard}, {"id_vitamin", c.vitC}, {"kol", 9}});

    ASSERT_TRUE(ComputeCardNutrients(card, true));
    // 50 × 10 / 100 = 5 g, less 10 %: 4.5 per 100 g, 9 per output of 200 g.
    EXPECT_DOUBLE_EQ(c.cardValue(card, QStringLiteral("fat")), 4.5);
    EXPECT_DOUBLE_EQ(c.cardValue(card, QStringLiteral("fat_vih")), 9.0);
    EXPECT_DOUBLE_EQ(c.cardValue(card, QStringLiteral("protein")), 2.5);
    EXPECT_DOUBLE_EQ(c.cardValue(card, QStringLiteral("calories")), 0.0);
    // 50 × 3 / 100 = 1.5 mg, less 50 %: 0.75 mg per 100 g, 1.5 mg per output; the loss stays, and the
    // row says which grams its output value is for.
    EXPECT_DOUBLE_EQ(c.vitaminValue(card, QStringLiteral("kol")), 0.75);
    EXPECT_DOUBLE_EQ(c.vitaminValue(card, QStringLiteral("kol_vih")), 1.5);
    EXPECT_DOUBLE_EQ(c.vitaminValue(card, QStringLiteral("kolpr")), 50.0);
    EXPECT_DOUBLE_EQ(c.vitaminValue(card, QStringLiteral("vih")), 200.0);
    // The row of a vitamin outside the calculation stays as it was, and so do other cards' rows.
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1").arg(card)), 2);
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1 and id_vitamin=%2 and kol=7 and kol_vih=14 "
                                     "and vih=200").arg(card).arg(c.vitB)), 1);
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1 and kol=9").arg(otherCard)), 1);
    EXPECT_EQ(nutritionState().lossFieldList, (QList<double>{5.0, 9.0, 0.0, 0.0, 1.5}));

    // A second computation gives the same values.
    ASSERT_TRUE(ComputeCardNutrients(card, false));
    EXPECT_DOUBLE_EQ(c.vitaminValue(card, QStringLiteral("kol")), 0.75);
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1").arg(card)), 2);
    EXPECT_TRUE(nutritionState().lossFieldList.isEmpty());
    EXPECT_TRUE(d.count(QStringLiteral("select * from ccTable")) == 1);
}

TEST(CardNutrients, NestedLossesApplyToTheHoldingCardOnly)
{
    NutritionDatabase d;
    Composition c(d);
    const long long oil = c.f.product(QStringLiteral("Масло"), c.g, {{"fat", 100}});
    const long long inner = c.f.card(QStringLiteral("Соус"), {{"pr_fat", 50}});
    c.f.productRow(inner, oil, 10, 10);
    const long long outer = c.f.card(QStringLiteral("Рагу"), {{"pr_fat", 20}});
    c.f.productRow(outer, oil, 10, 10);
    c.f.nestedRow(outer, inner, 50, 40);
    const long long empty = c.f.card(QStringLiteral("Пустая"), {{"vih", 0}});
    c.f.commentRow(empty, 0, QStringLiteral("нет"));

    ASSERT_TRUE(ComputeCardNutrients(outer, false));
    // Own oil: 10 g × 100 % less 20 % = 8; the sauce's 4 g of oil less 50 % = 2.
    EXPECT_DOUBLE_EQ(c.cardValue(outer, QStringLiteral("fat")), 10.0);
    EXPECT_DOUBLE_EQ(c.cardValue(outer, QStringLiteral("fat_vih")), 10.0);   // empty output counts as 100

    ASSERT_TRUE(ComputeCardNutrients(empty, true));
    EXPECT_DOUBLE_EQ(c.cardValue(empty, QStringLiteral("fat_vih")), 0.0);
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1 and kol=0 and kol_vih=0").arg(empty)), 1);
}

TEST(CardNutrients, MissingCardWritesNothingAndHandsZeros)
{
    NutritionDatabase d;
    Composition c(d);
    const long long before = d.count(QStringLiteral("select * from card_vitamin"));
    ASSERT_TRUE(ComputeCardNutrients(999, true));
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin")), before);
    EXPECT_EQ(nutritionState().lossFieldList, (QList<double>{0, 0, 0, 0, 0}));
}

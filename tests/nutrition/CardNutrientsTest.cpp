#include "CardFixture.h"
#include "NutritionDatabase.h"

#include "nutrition/CardNutrients.h"
#include "nutrition/NutritionState.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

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

// A card's vitamins are stored as the products give them, with nothing cut: vitamin D of 0,000074 mg
// and vitamin C of 0,418744 mg in 100 g stay as they are (not 0,0001 and 0,4188), in 100 g and in the
// output, with the card's loss taken off; only the papers round them.
TEST(CardNutrients, VitaminsAreStoredAsComputed)
{
    NutritionDatabase d;
    Composition c(d);
    const long long vitD = d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин D")}, {"shname", QStringLiteral("D")}, {"ispCard", -1}})
                               .toLongLong();
    const long long milk = c.f.product(QStringLiteral("Молоко"), c.g, {{"protein", 3}});
    const long long apple = c.f.product(QStringLiteral("Яблоко"), c.g, {{"carbohyd", 10}});
    c.vitaminOf(milk, vitD, 0.0002);
    c.vitaminOf(milk, c.vitC, 1.3);
    c.vitaminOf(apple, c.vitC, 0.61);
    const long long card = c.f.card(QStringLiteral("Напиток"), {{"vih", 180}});
    c.f.productRow(card, milk, 37, 37);
    c.f.productRow(card, apple, 19.4, 17.3);
    d.insert(QStringLiteral("card_vitamin"), {{"id_card_recipes", card}, {"id_vitamin", c.vitC}, {"kolpr", 60}});

    ASSERT_TRUE(ComputeCardNutrients(card, false));
    const double d100 = (37 * 0.0002 / 100.0) * (100.0 - 0) / 100.0;
    const double c100 = (37 * 1.3 / 100.0 + 17.3 * 0.61 / 100.0) * (100.0 - 60) / 100.0;
    const struct {
        long long vitamin;
        double per100;
        double loss;
    } cases[] = {{vitD, d100, 0}, {c.vitC, c100, 60}};
    for (const auto& v : cases) {
        SCOPED_TRACE(v.vitamin);
        auto row = d.database().openRecordset(QStringLiteral("select kol, kol_vih, kolpr, vih from card_vitamin where id_card_recipes=? and id_vitamin=?"),
                                              db::RecordsetType::Snapshot, {card, v.vitamin});
        ASSERT_FALSE(row->eof());
        EXPECT_DOUBLE_EQ(row->value(0).toDouble(), v.per100);
        EXPECT_DOUBLE_EQ(row->value(1).toDouble(), v.per100 * 180 / 100.0);
        EXPECT_DOUBLE_EQ(row->value(2).toDouble(), v.loss);
        EXPECT_DOUBLE_EQ(row->value(3).toDouble(), 180.0);
        row->moveNext();
        EXPECT_TRUE(row->eof());
    }
    // 0,000074 and 0,234612: cut to four decimals they would be 0,0001 and 0,2346.
    EXPECT_NEAR(d100, 0.000074, 1e-12);
    // The card's other rows are untouched: one row a calculation vitamin, nothing else added.
    EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin where id_card_recipes=%1").arg(card)), 2);
}

#include "CardFixture.h"
#include "NutritionDatabase.h"

#include "data/common/AppState.h"
#include "nutrition/CardCost.h"
#include "nutrition/CardRecalculation.h"
#include "nutrition/NutritionState.h"
#include "platform/db/JetValue.h"
#include "platform/core/Settings.h"
#include "support/ScriptedMessages.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

const QString kCompositionQuestion = QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность технологической карты \"Каша\"");
const QString kCostQuestion = QStringLiteral("Вы изменили рецептуру, пересчитать стоимость технологической карты \"Каша\"?");

struct Costs {
    explicit Costs(NutritionDatabase& d) : d(d), f(d)
    {
        appState().roundingDigits = 4;
        kg = f.unit(1000);
        grain = f.product(QStringLiteral("Крупа"), kg, {{"plpris", 50}, {"fat", 10}});
        card = f.card(QStringLiteral("Каша"));
        f.productRow(card, grain, 120, 100);
    }
    ~Costs() { appState().roundingDigits = 3; }
    NutritionDatabase& d;
    CardFixture f;
    long long kg, grain, card;
};

}  // namespace

TEST(CardCost, PlannedCostOfProductsAndNestedDishes)
{
    NutritionDatabase d;
    Costs c(d);
    EXPECT_DOUBLE_EQ(CardPlannedCost(c.card), 6.0);

    const long long noPrice = c.f.product(QStringLiteral("Соль"), c.kg);
    const long long noUnit = c.f.product(QStringLiteral("Перец"), 0, {{"plpris", 900}});
    const long long zero = c.f.product(QStringLiteral("Лавровый лист"), c.f.unit(0), {{"plpris", 900}});
    c.f.productRow(c.card, noPrice, 10, 10);
    c.f.productRow(c.card, noUnit, 10, 10);
    c.f.productRow(c.card, zero, 10, 10);
    const long long main = c.f.productRow(c.card, c.grain, 0, 0);
    c.f.variantRow(c.card, main, c.grain, 500, 500);
    c.f.commentRow(c.card, main, QStringLiteral("или рис"));
    EXPECT_DOUBLE_EQ(CardPlannedCost(c.card), 6.0);

    // A nested dish of 40 g net whose own cost is 30 adds 12.
    const long long sauce = c.f.card(QStringLiteral("Соус"));
    const long long butter = c.f.product(QStringLiteral("Масло"), c.kg, {{"plpris", 300}});
    c.f.productRow(sauce, butter, 100, 100);
    const long long dish = c.f.card(QStringLiteral("Каша с соусом"));
    c.f.productRow(dish, c.grain, 120, 100);
    c.f.nestedRow(dish, sauce, 40, 40);
    EXPECT_DOUBLE_EQ(CardPlannedCost(sauce), 30.0);
    EXPECT_DOUBLE_EQ(CardPlannedCost(dish), 18.0);

    // Itself as its only row, and a cycle through another dish, end.
    const long long self = c.f.card(QStringLiteral("Сама в себе"));
    c.f.nestedRow(self, self, 50, 50);
    EXPECT_DOUBLE_EQ(CardPlannedCost(self), 0.0);
    c.f.nestedRow(sauce, dish, 10, 10);
    EXPECT_GT(CardPlannedCost(dish), 0.0);
}

TEST(CardCost, SeasonalLossesRescaleTheGrossWeight)
{
    NutritionDatabase d;
    Costs c(d);
    d.exec(QStringLiteral("UPDATE INF SET Sezonnost = -1"));
    const int month = QDate::currentDate().month() - 1;
    // A base of 20 % in another month, 35 % in this one: 120 g becomes 147.69 g, the cost 7.3845.
    const int other = (month + 6) % 12;
    d.insert(QStringLiteral("sezon"), {{"id_PRODUCT", c.grain}, {"MES_N", other}, {"MES_O", other}, {"PROZ", 20}});
    d.insert(QStringLiteral("sezon"), {{"id_PRODUCT", c.grain}, {"MES_N", month}, {"MES_O", month}, {"PROZ", 35}});
    EXPECT_DOUBLE_EQ(CardPlannedCost(c.card), 7.3845);
}

TEST(CardCost, RecalcCardCostsByCategoryOrAll)
{
    NutritionDatabase d;
    Costs c(d);
    const long long category = d.insert(QStringLiteral("type_meal"), {{"tname", QStringLiteral("Каши")}}).toLongLong();
    d.exec(QStringLiteral("UPDATE card_recipes SET id_type_meal=%1, cost=0").arg(category));
    const long long other = c.f.card(QStringLiteral("Другая"));
    c.f.productRow(other, c.grain, 240, 200);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пересчитать стоимость технологических карт категории \"Каши\"?"), MsgAnswer::Cancel);
        EXPECT_EQ(RecalcCardCosts(category), 0);
    }
    EXPECT_DOUBLE_EQ(c.d.value(QStringLiteral("select cost as v from card_recipes where id=%1").arg(c.card)).toDouble(), 0.0);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("категории \"Каши\""), MsgAnswer::Yes).expect(QStringLiteral("Пересчет выполнен."));
        EXPECT_EQ(RecalcCardCosts(category), 1);
    }
    EXPECT_DOUBLE_EQ(c.d.value(QStringLiteral("select cost as v from card_recipes where id=%1").arg(c.card)).toDouble(), 6.0);
    EXPECT_TRUE(c.d.value(QStringLiteral("select cost as v from card_recipes where id=%1").arg(other)).isNull());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("категории"), MsgAnswer::No).expect(QStringLiteral("Пересчет выполнен."));
        EXPECT_EQ(RecalcCardCosts(category), 2);
    }
    EXPECT_DOUBLE_EQ(c.d.value(QStringLiteral("select cost as v from card_recipes where id=%1").arg(other)).toDouble(), 12.0);
}

TEST(CardRecalculation, OfferFollowsTheSettingAndTheAnswers)
{
    NutritionDatabase d;
    Costs c(d);
    auto fat = [&] { return d.value(QStringLiteral("select fat as v from card_recipes where id=%1").arg(c.card)); };
    auto cost = [&] { return d.value(QStringLiteral("select cost as v from card_recipes where id=%1").arg(c.card)); };

    SaveSetting(QStringLiteral("User"), QStringLiteral("ispAvtRas"), QStringLiteral("0"));
    {
        ScriptedMessages quiet;
        OfferCardRecalculation(QStringLiteral("Каша"), c.card, false);
    }
    EXPECT_TRUE(fat().isNull());

    for (const QString& on : {QString(), QStringLiteral("1"), QStringLiteral("да")}) {
        SaveSetting(QStringLiteral("User"), QStringLiteral("ispAvtRas"), on);
        ScriptedMessages msgs;
        msgs.expect(kCompositionQuestion, MsgAnswer::No).expect(kCostQuestion, MsgAnswer::No);
        OfferCardRecalculation(QStringLiteral("Каша"), c.card, false);
        EXPECT_TRUE(msgs.allUsed()) << on.toStdString();
        EXPECT_EQ(msgs.requests().front().defaultButton, MsgAnswer::No);
    }
    {
        ScriptedMessages msgs;
        msgs.expect(kCompositionQuestion, MsgAnswer::Yes).expect(kCostQuestion, MsgAnswer::Yes);
        OfferCardRecalculation(QStringLiteral("Каша"), c.card, true);
    }
    EXPECT_DOUBLE_EQ(fat().toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(cost().toDouble(), 6.0);

    // Without planned prices only the first question is asked.
    d.exec(QStringLiteral("UPDATE products SET plpris = 0"));
    ScriptedMessages msgs;
    msgs.expect(kCompositionQuestion, MsgAnswer::No);
    OfferCardRecalculation(QStringLiteral("Каша"), c.card, false);
}

TEST(CardRecalculation, ListCommandActsInRecipeAndCardListsOnly)
{
    NutritionDatabase d;
    Costs c(d);
    {
        ScriptedMessages quiet;
        EXPECT_FALSE(RecalculateCardComposition(6, c.card));
        EXPECT_FALSE(RecalculateCardComposition(2, c.card));
    }
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Рассчитывать химический состав всех блюд?"), MsgAnswer::Cancel);
        EXPECT_FALSE(RecalculateCardComposition(32, c.card));
    }
    EXPECT_TRUE(d.value(QStringLiteral("select fat as v from card_recipes where id=%1").arg(c.card)).isNull());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("всех блюд"), MsgAnswer::Yes).expect(QStringLiteral("Расчет химического состава завершен."));
        EXPECT_TRUE(RecalculateCardComposition(32, 0));
    }
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("select fat as v from card_recipes where id=%1").arg(c.card)).toDouble(), 10.0);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("всех блюд"), MsgAnswer::No)
            .expect(QStringLiteral("Данные можно посмотреть в справочнике \"Технологические карты\"."));
        EXPECT_TRUE(RecalculateCardComposition(4, 0));
    }
}

// The costing card prices 100 dishes by norms rounded for print: whatever the portion, one dish costs
// what its products cost to the kopeck, as the day menu prices the portion. A curd cake whose baking
// powder and cinnamon come to 0,1125 kg for 100 dishes of 75 g (0,112 at three digits would lose a
// kopeck a dish), and a compote with vanillin dear by the kilogram.
TEST(CardCost, TheCostingCardPricesEveryPortionAtWhatItsProductsCost)
{
    struct Case {
        const char* card;
        std::vector<CardCostLine> lines;   // grams of 100 g of the dish, price of a kilogram
    };
    const auto line = [](double grams, double price) { return CardCostLine{QStringLiteral("продукт"), false, grams, price, grams * price / 1000}; };
    const Case cases[] = {
        {"curd cake", {line(42.96, 60), line(20, 450), line(10, 900), line(21.85, 275), line(12, 400), line(1.5, 600), line(1.5, 1500)}},
        {"compote", {line(12.5, 180), line(7.35, 85.4), line(0.035, 9800), line(0.25, 1200.5)}},
    };
    for (const Case& c : cases)
        for (const double output : {100.0, 75.0, 150.0, 180.0, 200.0, 30.0}) {
            SCOPED_TRACE(std::string(c.card) + " " + std::to_string(output));
            double exact = 0;
            for (const CardCostLine& l : c.lines)
                exact += l.grams * output / 100.0 * l.pricePerKilogram / 1000.0;
            const CardCosting card = CostCardFor100Dishes(c.lines, output);
            EXPECT_NEAR(card.dish, exact, 0.005 + 1e-9);
            double total = 0;
            for (const CostedLine& l : card.lines) {
                // The paper's own arithmetic: each sum its printed norm times its printed price.
                EXPECT_NEAR(l.sum, l.norm * l.price, 0.005 + 1e-9);
                EXPECT_EQ(l.norm, db::JetValue::roundHalfEven(l.norm, l.normDigits));
                total += l.sum;
            }
            EXPECT_NEAR(card.total, total, 1e-9);
        }
}

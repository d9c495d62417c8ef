#include "CardFixture.h"
#include "NutritionDatabase.h"

#include "data/common/AppState.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NutritionState.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

namespace {

// Card trees of depth 0 to 3, with variants, comments, a self-nested row and a cycle A → B → C → A.
struct Trees {
    explicit Trees(NutritionDatabase& d) : f(d)
    {
        const long long kg = f.unit(1000);
        milk = f.product(QStringLiteral("Молоко"), kg);
        flour = f.product(QStringLiteral("Мука"), kg);
        egg = f.product(QStringLiteral("Яйцо"), kg);
        sugar = f.product(QStringLiteral("Сахар"), kg);
        eater = f.eaterType(QStringLiteral("1-3"));

        plain = f.card(QStringLiteral("Чай"));
        f.productRow(plain, sugar, 5, 5);
        const long long main = f.productRow(plain, milk, 20, 19);
        f.variantRow(plain, main, egg, 30, 30);
        f.commentRow(plain, main, QStringLiteral("или сливки"));

        c = f.card(QStringLiteral("Тесто"));
        f.productRow(c, flour, 60, 60);
        f.productRow(c, egg, 12.5, 10);
        b = f.card(QStringLiteral("Начинка"));
        f.productRow(b, milk, 40, 37.5);
        f.nestedRow(b, c, 25, 20);
        f.nestedRow(b, b, 10, 10);      // names itself
        a = f.card(QStringLiteral("Пирог"));
        f.productRow(a, sugar, 3.3, 3.3);
        f.nestedRow(a, b, 55, 50);
        f.nestedRow(a, a, 10, 10);      // names itself at the top
        cycle = f.card(QStringLiteral("Круг"));
        f.productRow(cycle, egg, 10, 10);
        f.nestedRow(cycle, a, 30, 30);
        f.nestedRow(c, cycle, 10, 10);  // Тесто holds Круг, which holds Пирог → Начинка → Тесто
        for (long long card : {plain, a, b, c, cycle})
            f.output(card, eater, 200);
    }
    CardFixture f;
    long long milk, flour, egg, sugar, eater, plain, a, b, c, cycle;
};

QMap<long long, std::pair<double, double>> productSums(const QString& summary)
{
    QMap<long long, std::pair<double, double>> sums;
    auto rs = appState().currentDatabase->openRecordset(summary, db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        sums[rs->value(QStringLiteral("id")).toLongLong()] = {rs->value(QStringLiteral("ww")).toDouble(), rs->value(QStringLiteral("nn")).toDouble()};
    return sums;
}

}  // namespace

TEST(CardExpansion, CardProductsAgreeWithRecursiveReckoning)
{
    NutritionDatabase d;
    Trees t(d);
    for (long long card : {t.plain, t.c, t.b, t.a, t.cycle}) {
        const QStringList logBefore = d.newLogLines();
        const QString summary = BuildCardProductsQuery(card, t.eater, 10);
        const auto expected = t.f.expand(card, 200);
        const auto actual = productSums(summary);
        ASSERT_EQ(actual.keys(), expected.keys()) << "card " << card;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            EXPECT_NEAR(actual[it.key()].first, it->first, 1e-4) << "card " << card << " product " << it.key();
            EXPECT_NEAR(actual[it.key()].second, it->second, 1e-4) << "card " << card << " product " << it.key();
        }
        // The cycle through Круг, Пирог, Начинка and Тесто is cut and named in the log.
        const bool cut = d.newLogLines().size() > logBefore.size() &&
                         d.newLogLines().last().contains(QStringLiteral("входит сама в себя через вложенные блюда"));
        EXPECT_EQ(cut, card != t.plain) << "card " << card;
    }
}

TEST(CardExpansion, TwoLevelsDeepAndUnitsForAllEaters)
{
    NutritionDatabase d;
    CardFixture f(d);
    const long long kg = f.unit(1000);
    const long long oil = f.product(QStringLiteral("Масло"), kg);
    const long long eater = f.eaterType(QStringLiteral("3-7"));
    const long long inner = f.card(QStringLiteral("Внутренняя"));
    f.productRow(inner, oil, 10, 10);
    const long long middle = f.card(QStringLiteral("Средняя"));
    f.nestedRow(middle, inner, 20, 20);
    const long long top = f.card(QStringLiteral("Верхняя"));
    f.nestedRow(top, middle, 50, 50);
    f.output(top, eater, 200);
    const QString summary = BuildCardProductsQuery(top, eater, 30);
    EXPECT_DOUBLE_EQ(d.value(summary, QStringLiteral("ww")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(d.value(summary, QStringLiteral("ww1")).toDouble(), 0.06);   // 2 g × 30 eaters in kilograms
    EXPECT_TRUE(appState().currentDatabase->hasQueryDef(QStringLiteral("cc")));
    EXPECT_EQ(nutritionState().accumulatedSql.count(QStringLiteral("union all select")), 2);
}

TEST(CardExpansion, NutrientQueryRoundsNestedWeightsAndCarriesHoldingLosses)
{
    NutritionDatabase d;
    Trees t(d);
    d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин C")}, {"shname", QStringLiteral("C")}, {"ispCard", -1}});
    CardNutrientsSql(t.a);
    const QString sql = nutritionState().accumulatedSql;
    EXPECT_TRUE(sql.contains(QStringLiteral("as [pr_C]")));
    const long long rows = d.count(QStringLiteral("select * from cc"));
    // Пирог: sugar; Начинка: milk; Тесто: flour, egg; Круг: egg (Пирог again is cut).
    EXPECT_EQ(rows, 5);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("select w as v from cc where id_card_recipes=") + QString::number(t.c) +
                             QStringLiteral(" and id=") + QString::number(t.flour))
                         .toDouble(),
                     6.0);   // 60 × (20 × 50 / 100) / 100
}

TEST(CardExpansion, MenuBuildersLeaveOutTypesNotOnAllowance)
{
    NutritionDatabase d;
    Trees t(d);
    const long long off = t.f.eaterType(QStringLiteral("не кормим"), false);
    t.f.output(t.a, off, 100);
    const long long day = d.insert(QStringLiteral("days"), {{"dname", QStringLiteral("1")}, {"id_type_menu", 1}}).toLongLong();
    d.insert(QStringLiteral("plan_menu"), {{"id_day", day}, {"id_eating", 1}, {"id_type_meal", 1}, {"id_card_recipes", t.a}});
    const QString days = QStringLiteral(" pm.id_day = ") + QString::number(day);
    BuildPlanOrderQuery(days, t.eater, 12, 1);
    const auto expected = t.f.expand(t.a, 200);
    double expectedTotal = 0;
    for (const auto& v : expected)
        expectedTotal += v.first;
    EXPECT_NEAR(d.value(QStringLiteral("select sum(kol1) as v from cc")).toDouble(), expectedTotal, 1e-4);
    BuildPlanOrderQuery(days, off, 12, 1);
    EXPECT_EQ(d.count(QStringLiteral("select * from cc")), 0);
}

TEST(CardExpansion, SplitUnionQueryAtItsBoundaries)
{
    NutritionDatabase d;
    auto branch = [](int n, int width) {
        QString s = QStringLiteral("select %1 as v").arg(n);
        return s + QString(width - s.size() - 1, QLatin1Char(' ')) + QStringLiteral(";");
    };
    struct Case {
        int first, second;   // branch lengths; 0: one branch only
        int pieces;
    };
    // 7300 characters stay whole; past it the text is cut, but a piece takes parts while it is at most
    // 7300 long, so the part that carries it past the limit still belongs to it.
    for (const Case& c : {Case{3650, 3640, 1}, Case{3650, 3641, 1}, Case{7301, 0, 1}, Case{7299, 100, 1}, Case{7300, 100, 2}}) {
        QString text = branch(1, c.first);
        if (c.second > 0)
            text += QStringLiteral("union all ") + branch(2, c.second);
        for (const QString& name : appState().currentDatabase->queryDefNames())
            appState().currentDatabase->deleteQueryDef(name);
        int counter = 4;
        SplitUnionQuery(text, counter);
        EXPECT_EQ(counter, 4 + c.pieces) << text.size();
        EXPECT_EQ(d.value(QStringLiteral("select v from zapr5")).toInt(), 1) << text.size();
        long long rows = 0;
        for (int i = 5; i <= counter; ++i)
            rows += d.count(QStringLiteral("select * from zapr") + QString::number(i));
        EXPECT_EQ(rows, c.second > 0 ? 2 : 1) << text.size();
    }
    int counter = 2;
    SplitUnionQuery(QString(), counter);
    EXPECT_EQ(counter, 2);

    // Many branches: every branch lands in exactly one piece, and a piece may pass 7300 by its last part.
    QString text;
    for (int i = 1; i <= 40; ++i)
        text += (i == 1 ? QString() : QStringLiteral("union all ")) + branch(i, 700);
    counter = 0;
    SplitUnionQuery(text, counter);
    EXPECT_GE(counter, 3);
    long long total = 0, rows = 0;
    for (int i = 1; i <= counter; ++i) {
        total += d.value(QStringLiteral("select sum(v) as v from zapr") + QString::number(i)).toLongLong();
        rows += d.count(QStringLiteral("select * from zapr") + QString::number(i));
    }
    EXPECT_EQ(rows, 40);
    EXPECT_EQ(total, 40 * 41 / 2);
}

TEST(CardExpansion, ZeroUnitFactorCountsNothingInUnits)
{
    NutritionDatabase d;
    CardFixture f(d);
    const long long none = f.unit(0);
    const long long salt = f.product(QStringLiteral("Соль"), none);
    const long long eater = f.eaterType(QStringLiteral("3-7"));
    const long long card = f.card(QStringLiteral("Суп"));
    f.productRow(card, salt, 2, 2);
    f.output(card, eater, 250);
    const QString summary = BuildCardProductsQuery(card, eater, 10);
    EXPECT_DOUBLE_EQ(d.value(summary, QStringLiteral("ww")).toDouble(), 5.0);
    EXPECT_TRUE(d.value(summary, QStringLiteral("ww1")).isNull());
    EXPECT_TRUE(d.newLogLines().join(QLatin1Char('\n')).contains(QStringLiteral("у продукта \"Соль\" нет коэффициента единицы измерения")));
}

TEST(CardExpansion, DayMenuBuilderCarriesTheEatersOfEachLine)
{
    NutritionDatabase d;
    Trees t(d);
    const long long menu = d.insert(QStringLiteral("day_menu"), {{"id_type_menu", 1}}).toLongLong();
    const long long point = d.insert(QStringLiteral("day_menu_point"), {{"id_day_menu", menu}, {"id_card_recipe", t.a}}).toLongLong();
    d.insert(QStringLiteral("quantity_eating"), {{"id_day_menu_point", point}, {"id_type_eating", t.eater}, {"quantity", 25}});
    BuildDayMenuProductsQuery(menu, t.eater);
    const auto expected = t.f.expand(t.a, 200);
    double gross = 0, net = 0;
    for (const auto& v : expected) {
        gross += v.first;
        net += v.second;
    }
    EXPECT_NEAR(d.value(QStringLiteral("select sum(kol1) as v from cc")).toDouble(), gross, 1e-4);
    EXPECT_NEAR(d.value(QStringLiteral("select sum(kol1N) as v from cc")).toDouble(), net, 1e-4);
    EXPECT_EQ(d.count(QStringLiteral("select * from cc where quantity<>25")), 0);
    // A line with no eaters adds nothing.
    d.exec(QStringLiteral("UPDATE quantity_eating SET quantity = 0"));
    BuildDayMenuProductsQuery(menu, t.eater);
    EXPECT_EQ(d.count(QStringLiteral("select * from cc")), 0);
}

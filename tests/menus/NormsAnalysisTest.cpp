#include "MenuDatabase.h"
#include "data/common/AppState.h"
#include "logic/planning/DistributionAnalysis.h"
#include "menus/AnalysisPaper.h"
#include "menus/AnalysisWindow.h"
#include "data/common/WindowCodes.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/controls/ListViewControl.h"
#include "logic/planning/NormsAnalysis.h"
#include "logic/planning/PlanProductQueries.h"
#include "logic/planning/ProductsByDishAnalysis.h"
#include "nutrition/NutritionState.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace {

// A two-day plan-menu for the eater type "Ясли": dish "Рагу" (portion 200 g) on both days holds beef
// (50 g per 100 g, tenths), salt (12.345 g, thousandths) and the nested dish "Соус" (120 g per 100 g,
// so 240 g a portion). "Соус" holds carrots (33 g, hundredths) and the nested dish "Бульон" (50 g per
// 100 g, 120 g), which holds beef (10 g) and, back again, "Соус": a cycle the expansion must stop.
struct PlanFixture {
    MenuDatabase data;
    long long type = 0, eater = 0, beef = 0, salt = 0, carrot = 0, stew = 0, sauce = 0, broth = 0;
    std::vector<long long> days;

    PlanFixture()
    {
        type = data.menuType(QStringLiteral("Основное"));
        days = data.days(type, 2);
        eater = data.insert(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status, id_type_menu, tip"),
                            QStringLiteral("\"Ясли\", \"Ясли\", -1, %1, 0").arg(type));
        beef = data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr"), QStringLiteral("\"Говядина\", 2"));
        salt = data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr"), QStringLiteral("\"Соль\", 0"));
        carrot = data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr"), QStringLiteral("\"Морковь\", 3"));
        stew = data.dish(QStringLiteral("Рагу"));
        sauce = data.dish(QStringLiteral("Соус"));
        broth = data.dish(QStringLiteral("Бульон"));
        row(stew, beef, 50, false);
        row(stew, salt, 12.345, false);
        row(stew, sauce, 120, true);
        row(sauce, carrot, 33, false);
        row(sauce, broth, 50, true);
        row(broth, beef, 10, false);
        row(broth, sauce, 10, true);
        data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"),
                    QStringLiteral("%1, %2, 200").arg(stew).arg(eater));
        for (long long d : days)
            data.place(d, stew, 1);
        norm(beef, 120, QStringLiteral("Мясо"));
        norm(carrot, 80, QStringLiteral("Овощи"));
        appState().currentTypeMenuId = type;
    }
    void row(long long dish, long long item, double netto, bool nested)
    {
        data.insert(QStringLiteral("recipes"), QStringLiteral("id_card_recipes, id_product, netto, brutto, isCard, isComment, isVariant"),
                    QStringLiteral("%1, %2, %3, %3, %4, 0, 0").arg(dish).arg(item).arg(netto).arg(nested ? -1 : 0));
    }
    // The stew (100 kcal) at breakfast every day, and tea (50 kcal) at dinner on the first day.
    struct MealsAndTea {
        long long breakfast, dinner, tea;
    };
    MealsAndTea stewAtBreakfastTeaAtDinner()
    {
        const long long breakfast = data.meal(QStringLiteral("Завтрак"));
        const long long dinner = data.meal(QStringLiteral("Обед"));
        data.exec(QStringLiteral("update plan_menu set id_eating=%1").arg(breakfast));
        data.exec(QStringLiteral("update card_recipes set calories=100 where id=%1").arg(stew));
        const long long tea = data.dish(QStringLiteral("Чай"));
        data.exec(QStringLiteral("update card_recipes set calories=50 where id=%1").arg(tea));
        data.place(days[0], tea, dinner);
        return {breakfast, dinner, tea};
    }
    // A second eater type of the menu, "Сад", served the stew as "Ясли" is.
    long long garden()
    {
        const long long id = data.insert(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status, id_type_menu, tip"),
                                         QStringLiteral("\"Сад\", \"Сад\", -1, %1, 0").arg(type));
        data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"), QStringLiteral("%1, %2, 200").arg(stew).arg(id));
        return id;
    }
    void norm(long long product, double value, const QString& group) { normOf(eater, product, value, group); }
    void normOf(long long eaterType, long long product, double value, const QString& group)
    {
        data.insert(QStringLiteral("norms"), QStringLiteral("id_type_eating, id_product, norm, gname"),
                    QStringLiteral("%1, %2, %3, \"%4\"").arg(eaterType).arg(product).arg(value).arg(group));
    }
};

QStringList texts(const AnalysisRow& row)
{
    QStringList out;
    for (const AnalysisCell& c : row.cells)
        out << c.text;
    while (!out.isEmpty() && out.back().trimmed().isEmpty())
        out.removeLast();
    return out;
}

}  // namespace

TEST(PlanProductQueries, ExpandNestedDishesTwoDeepWithEachRoundingAndStopAtACycle)
{
    PlanFixture f;
    BuildPlanProductsSql(f.type, f.eater, QStringLiteral("(id_day =%1)").arg(f.days[0]));
    const QString sql = nutritionState().accumulatedSql;
    EXPECT_EQ(sql.count(QStringLiteral(";union all select ")), 2);   // "Соус" and "Бульон", "Соус" not again
    EXPECT_TRUE(sql.contains(QStringLiteral("*240,iif(rule_okr>0,rule_okr-1,3)) AS plano,\"День 1\",\"Ясли\",1,\"Основное\",")));
    EXPECT_TRUE(sql.contains(QStringLiteral("*120,iif(rule_okr>0,rule_okr-1,3))")));
    EXPECT_TRUE(appState().currentDatabase->queryDefNames().contains(QStringLiteral("cc")));

    std::map<QString, double> grams;
    auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        grams[rs->value(2).toString()] += rs->value(3).toDouble();
    EXPECT_DOUBLE_EQ(grams[QStringLiteral("Говядина")], 100 + 12);
    EXPECT_NEAR(grams[QStringLiteral("Соль")], 24.69, 1e-9);
    EXPECT_NEAR(grams[QStringLiteral("Морковь")], 79.2, 1e-9);
}

TEST(PlanProductQueries, RowTailQuotesAsTheStoredTextNeeds)
{
    EXPECT_EQ(PlanRowTail(QStringLiteral("День \"1\""), QStringLiteral("Я\"с"), 0, QStringLiteral("М\"н"), 7),
              QStringLiteral("\"День \"\"1\"\"\",\"Яс\",0,\"Мн\",7"));
}

TEST(PlanPieces, CutAtUnionBoundariesAndContinueBehindTheEmptyHead)
{
    MenuDatabase data;
    int counter = 0;
    const QString head = QStringLiteral("SELECT 1 AS a ORDER BY 1");
    const QString part = QStringLiteral(" select ") + QString(300, QLatin1Char('x'));
    QString text = head;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("union all") + part;
    StorePlanPieces(text, QStringLiteral("(id_day =5)"), counter);
    EXPECT_EQ(counter, 2);
    const QStringList names = appState().currentDatabase->queryDefNames();
    EXPECT_TRUE(names.contains(QStringLiteral("zap1")) && names.contains(QStringLiteral("zap2")));

    // Exactly the limit stays one piece; one character more is cut.
    int exact = 0;
    StorePlanPieces(QString(kPlanPieceLength, QLatin1Char('s')), QString(), exact);
    EXPECT_EQ(exact, 1);
}

TEST(NormsAnalysis, ComparesTheAverageDayWithTheNormsPerGroup)
{
    PlanFixture f;
    ASSERT_TRUE(BuildNormsComparison());
    EXPECT_EQ(f.data.count(QStringLiteral("select * from vremTablAnaliz")), 2 * 4);
    const AnalysisRows rows = NormsRows(f.type);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(texts(rows[0]), QStringList{QStringLiteral("Продукты, которые есть в ПМ, но нет в нормах")});
    EXPECT_EQ(rows[1].cells[0].colour, AnalysisCell::Colour::Caption);
    EXPECT_EQ(texts(rows[2]), (QStringList{QStringLiteral("Соль"), QString(), QStringLiteral("-")}));
    EXPECT_EQ(texts(rows[3]), QStringList{QStringLiteral("Итог")});
    EXPECT_EQ(texts(rows[4]), QStringList{QStringLiteral("Ясли")});
    EXPECT_EQ(texts(rows[5]), (QStringList{QStringLiteral("Мясо"), QStringLiteral("112"), QStringLiteral("120"),
                                           QStringLiteral("-8"), QStringLiteral("93,33")}));
    EXPECT_EQ(rows[5].cells[4].colour, AnalysisCell::Colour::Red);
    EXPECT_EQ(texts(rows[6]), (QStringList{QStringLiteral("Говядина"), QStringLiteral("112")}));
    EXPECT_EQ(texts(rows[7]), (QStringList{QStringLiteral("Овощи"), QStringLiteral("79,2"), QStringLiteral("80"),
                                           QStringLiteral("-0,8"), QStringLiteral("99")}));
    EXPECT_EQ(rows[7].cells[0].colour, AnalysisCell::Colour::Normal);
    EXPECT_EQ(texts(rows[8]), (QStringList{QStringLiteral("Морковь"), QStringLiteral("79,2")}));
    EXPECT_TRUE(texts(rows[9]).isEmpty());

    const AnalysisRows day = NormsDayRows(f.type, f.days[1]);
    ASSERT_GE(day.size(), 5u);
    EXPECT_EQ(texts(day[0]), QStringList{QStringLiteral("Ясли")});
    EXPECT_EQ(texts(day[1]).mid(0, 3), (QStringList{QStringLiteral("Мясо"), QStringLiteral("112"), QStringLiteral("120")}));
    const AnalysisRows all = NormsDayRows(f.type, -1);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(texts(all[0]), QStringList{QStringLiteral("День 1")});
    EXPECT_EQ(texts(all[1]), QStringList{QStringLiteral("Ясли")});
    // The day list restarts its eater type under the second day.
    int typeHeaders = 0;
    for (const AnalysisRow& r : all)
        typeHeaders += !r.cells.empty() && r.cells[0].text == QStringLiteral("Ясли");
    EXPECT_EQ(typeHeaders, 2);
}

// The analysis run again, and run on a file whose result table has another shape, gives the same rows:
// the table of the last run is emptied and filled anew, one of another shape is made anew.
TEST(NormsAnalysis, RunningAgainGivesTheSameRowsWhateverTheResultTableHeld)
{
    PlanFixture f;
    ASSERT_TRUE(BuildNormsComparison());
    const QString rows = QStringLiteral("select tt, gname, pp, plan, norm, otkl, otklRazn from jjj order by tt, gname, pp");
    const QStringList stored = f.data.rows(rows);
    ASSERT_FALSE(stored.isEmpty());
    const auto first = NormsRows(f.type);
    ASSERT_TRUE(BuildNormsComparison());
    EXPECT_EQ(f.data.rows(rows), stored);
    EXPECT_EQ(f.data.count(QStringLiteral("select * from vremTablAnaliz")), 2 * 4);
    const auto again = NormsRows(f.type);
    ASSERT_EQ(again.size(), first.size());
    for (size_t r = 0; r < first.size(); ++r)
        EXPECT_EQ(texts(again[r]), texts(first[r]));
    f.data.exec(QStringLiteral("drop table jjj"));
    f.data.exec(QStringLiteral("create table jjj (id long)"));
    ASSERT_TRUE(BuildNormsComparison());
    EXPECT_EQ(f.data.rows(rows), stored);
    const auto reshaped = NormsRows(f.type);
    ASSERT_EQ(reshaped.size(), first.size());
    for (size_t r = 0; r < first.size(); ++r)
        EXPECT_EQ(texts(reshaped[r]), texts(first[r]));
}

// A product with a norm for one eater type only is listed as having no norm under the other type
// (its planned rows there count in no group), and a norm row without a norm counts as none.
TEST(NormsAnalysis, AProductWithoutANormOfOneEaterTypeIsListedForThatType)
{
    PlanFixture f;
    const long long garden = f.garden();
    f.normOf(garden, f.carrot, 80, QStringLiteral("Овощи"));
    f.data.insert(QStringLiteral("norms"), QStringLiteral("id_type_eating, id_product, gname"),
                  QStringLiteral("%1, %2, \"Мясо\"").arg(garden).arg(f.beef));
    ASSERT_TRUE(BuildNormsComparison());
    const AnalysisRows rows = NormsRows(f.type);
    QStringList shown;
    for (const AnalysisRow& r : rows)
        shown << texts(r).join(QLatin1Char('|'));
    const QStringList expected = {
        QStringLiteral("Продукты, которые есть в ПМ, но нет в нормах"),
        QStringLiteral("Сад"), QStringLiteral("Говядина||-"), QStringLiteral("Соль||-"),
        QStringLiteral("Ясли"), QStringLiteral("Соль||-"),
        QStringLiteral("Итог"),
        QStringLiteral("Сад"), QStringLiteral("Овощи|79,2|80|-0,8|99"), QStringLiteral("Морковь|79,2"),
        QStringLiteral("Ясли"), QStringLiteral("Мясо|112|120|-8|93,33"), QStringLiteral("Говядина|112"),
        QStringLiteral("Овощи|79,2|80|-0,8|99"), QStringLiteral("Морковь|79,2"),
        QString()};
    EXPECT_EQ(shown, expected);
}

// A group the plan does not feed shows the first product (the earliest entered) of each of its norms
// and nothing else, per eater type: the same group with a planned product under another eater type
// shows only what is planned there.
TEST(NormsAnalysis, AGroupWithoutAPlanShowsTheFirstProductOfEachNorm)
{
    PlanFixture f;
    const long long garden = f.garden();
    auto product = [&](const QString& name) {
        return f.data.insert(QStringLiteral("products"), QStringLiteral("pname, rule_okr"), QStringLiteral("\"%1\", 2").arg(name));
    };
    const long long apples = product(QStringLiteral("Яблоки")), pears = product(QStringLiteral("Груши")),
                    plums = product(QStringLiteral("Сливы"));
    f.norm(pears, 30, QStringLiteral("Фрукты"));
    f.norm(apples, 30, QStringLiteral("Фрукты"));
    f.norm(plums, 20, QStringLiteral("Фрукты"));
    auto gardenNorm = [&](long long item, double value, const QString& group) { f.normOf(garden, item, value, group); };
    gardenNorm(f.carrot, 80, QStringLiteral("Фрукты"));
    gardenNorm(apples, 30, QStringLiteral("Фрукты"));
    gardenNorm(pears, 25, QStringLiteral("Ягоды"));
    gardenNorm(plums, 25, QStringLiteral("Ягоды"));
    ASSERT_TRUE(BuildNormsComparison());
    const AnalysisRows rows = NormsRows(f.type);
    QStringList shown;
    bool total = false;
    for (const AnalysisRow& r : rows) {
        total = total || (!r.cells.empty() && r.cells[0].text == QStringLiteral("Итог"));
        if (total)
            shown << texts(r).join(QLatin1Char('|'));
    }
    const QStringList expected = {
        QStringLiteral("Итог"),
        QStringLiteral("Сад"), QStringLiteral("Фрукты|79,2|80|-0,8|99"), QStringLiteral("Морковь|79,2"),
        QStringLiteral("Ягоды|0|25|-25|0"), QStringLiteral("Груши|0"),
        QStringLiteral("Ясли"), QStringLiteral("Мясо|112|120|-8|93,33"), QStringLiteral("Говядина|112"),
        QStringLiteral("Овощи|79,2|80|-0,8|99"), QStringLiteral("Морковь|79,2"),
        QStringLiteral("Фрукты|0|20|-20|0"), QStringLiteral("Сливы|0"), QStringLiteral("Яблоки|0"),
        QString()};
    EXPECT_EQ(shown, expected);
}

TEST(NormsAnalysis, ARangeOfOneDaySpreadsOverItsCount)
{
    PlanFixture f;
    f.data.exec(QStringLiteral("update type_menu set allDays=0, sDay=%1, countDays=1 where id=%2").arg(f.days[1]).arg(f.type));
    EXPECT_EQ(NormsDayDivisor(f.type, QStringLiteral("(id_day =%1)").arg(f.days[1])), 1);
    EXPECT_EQ(NormsDayDivisor(f.type, QString()), 2);
    ASSERT_TRUE(BuildNormsComparison());
    EXPECT_EQ(f.data.count(QStringLiteral("select * from vremTablAnaliz")), 4);
    const AnalysisRows rows = NormsRows(f.type);
    ASSERT_GT(rows.size(), 5u);
    EXPECT_EQ(rows[5].cells[1].text, QStringLiteral("112"));
}

TEST(ProductsByDish, ListsEveryProductWithItsDaysAndDishesThroughNestedDishes)
{
    PlanFixture f;
    f.data.exec(QStringLiteral("update card_recipes set [number]=\"5\", numrec=\"17\" where id=%1").arg(f.stew));
    f.data.exec(QStringLiteral("update card_recipes set [number]=\"9\" where id=%1").arg(f.broth));
    const AnalysisRows products = ProductsByDishRows(f.type);
    ASSERT_EQ(products.size(), 3u);
    EXPECT_EQ(products[0].cells[0].text, QStringLiteral("Говядина"));
    EXPECT_EQ(products[0].cells[1].text, QString::number(f.beef));
    EXPECT_EQ(products[1].cells[0].text, QStringLiteral("Морковь"));
    EXPECT_EQ(products[2].cells[0].text, QStringLiteral("Соль"));
    EXPECT_TRUE(nutritionState().accumulatedSql.isEmpty());

    // Beef: in "Рагу" itself and in "Бульон" under it, on both days.
    const AnalysisRows beef = ProductDishRows(f.beef);
    ASSERT_EQ(beef.size(), 4u);
    EXPECT_EQ(texts(beef[0]).mid(0, 3), (QStringList{QStringLiteral("День 1"), QStringLiteral("5/17 Рагу"), QStringLiteral("9 Бульон")}));
    EXPECT_EQ(texts(beef[1]).mid(0, 3), (QStringList{QStringLiteral("День 1"), QStringLiteral("5/17 Рагу"), QStringLiteral(" ")}));
    EXPECT_EQ(beef[1].cells[4].text, QStringLiteral("0"));
    EXPECT_EQ(texts(beef[2])[0], QStringLiteral("День 2"));
}

TEST(ProductsByDish, DishPiecesAreCutAfterTheLastPartWithinTheLimit)
{
    MenuDatabase data;
    QString text = QStringLiteral("SELECT 1;");
    while (text.size() < 7400)
        text += QStringLiteral("UNION ALL SELECT ") + QString(100, QLatin1Char('x')) + QStringLiteral(";");
    EXPECT_EQ(StoreDishProductPieces(text), 2);
    EXPECT_EQ(StoreDishProductPieces(QString(7300, QLatin1Char('y'))), 1);
}

TEST(DistributionAnalysis, SharesOfTheMealsOverAllDaysAndDayByDay)
{
    PlanFixture f;
    const auto [breakfast, dinner, tea] = f.stewAtBreakfastTeaAtDinner();
    f.data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"),
                  QStringLiteral("%1, %2, 200").arg(tea).arg(f.eater));
    f.data.exec(QStringLiteral("delete from rasps_call"));
    f.data.exec(QStringLiteral("insert into rasps_call (id_eating, status, proz1, proz2, vidTipDovl) values (%1, -1, 20, 25, 0)").arg(breakfast));
    f.data.exec(QStringLiteral("insert into rasps_call (id_eating, status, proz1, proz2, vidTipDovl) values (%1, 0, 35, 0, 0)").arg(dinner));
    f.data.exec(QStringLiteral("insert into rasps_call (id_eating, status, proz1, proz2, vidTipDovl) values (%1, 0, 30, 0, -1)").arg(dinner));
    // A meal of the distribution that this menu's regime does not serve is not judged.
    const long long secondSupper = f.data.meal(QStringLiteral("Второй ужин"));
    f.data.exec(QStringLiteral("insert into rasps_call (id_eating, status, proz1, proz2, vidTipDovl) values (%1, -1, 5, 10, 0)").arg(secondSupper));

    const auto red = [](const AnalysisRow& row) { return row.cells[0].colour == AnalysisCell::Colour::Red; };
    const DistributionResult r = DistributionRows(f.type, 0);
    ASSERT_EQ(r.allDays.size(), 3u);
    EXPECT_EQ(texts(r.allDays[0]), QStringList{QStringLiteral("Ясли")});
    EXPECT_EQ(texts(r.allDays[1]), (QStringList{QStringLiteral("Завтрак"), QStringLiteral("80"), QStringLiteral("20 - 25")}));
    EXPECT_EQ(texts(r.allDays[2]), (QStringList{QStringLiteral("Обед"), QStringLiteral("20"), QStringLiteral("35")}));
    // Over the period, above its band as well as below.
    EXPECT_TRUE(red(r.allDays[1]));
    EXPECT_TRUE(red(r.allDays[2]));
    ASSERT_EQ(r.byDay.size(), 8u);
    EXPECT_EQ(texts(r.byDay[0]), QStringList{QStringLiteral("День 1")});
    EXPECT_TRUE(red(r.byDay[0]));
    EXPECT_EQ(texts(r.byDay[1]), QStringList{QStringLiteral("Ясли")});
    // Day 1: the breakfast far above its band, the lunch within its allowance of the day.
    EXPECT_EQ(texts(r.byDay[2]).mid(0, 2), (QStringList{QStringLiteral("Завтрак"), QStringLiteral("66,7")}));
    EXPECT_TRUE(red(r.byDay[2]));
    EXPECT_EQ(texts(r.byDay[3]).mid(0, 2), (QStringList{QStringLiteral("Обед"), QStringLiteral("33,3")}));
    EXPECT_FALSE(red(r.byDay[3]));
    EXPECT_EQ(texts(r.byDay[4]), QStringList{QStringLiteral("День 2")});
    EXPECT_TRUE(red(r.byDay[4]));
    EXPECT_EQ(texts(r.byDay[5]), QStringList{QStringLiteral("Ясли")});
    EXPECT_EQ(texts(r.byDay[6]).mid(0, 2), (QStringList{QStringLiteral("Завтрак"), QStringLiteral("100")}));
    // Day 2 leaves out the regime's lunch: it is shown with nothing and marked.
    EXPECT_EQ(texts(r.byDay[7]), (QStringList{QStringLiteral("Обед"), QStringLiteral("0"), QStringLiteral("35")}));
    EXPECT_TRUE(red(r.byDay[7]));
    for (const AnalysisRows* list : {&r.allDays, &r.byDay})
        for (const AnalysisRow& row : *list)
            EXPECT_NE(row.cells[0].text, QStringLiteral("Второй ужин"));

    // Fat: nothing planned has any, so no share can be made and the rows are red.
    const DistributionResult fat = DistributionRows(f.type, 2);
    ASSERT_EQ(fat.allDays.size(), 3u);
    EXPECT_EQ(fat.allDays[1].cells[1].text, QString());
    EXPECT_EQ(fat.allDays[1].cells[0].colour, AnalysisCell::Colour::Red);
}

// Each eater type judges its days by the bands of its own kind of institution: a meal a day leaves out
// is shown with the band of that eater type, whatever the bands of the other types.
TEST(DistributionAnalysis, AMealADayLeavesOutTakesTheBandOfItsOwnEaterType)
{
    PlanFixture f;
    const long long garden = f.data.insert(QStringLiteral("type_eating"), QStringLiteral("ename, shname, status, id_type_menu, tip"),
                                           QStringLiteral("\"Сад\", \"Сад\", -1, %1, 1").arg(f.type));
    const auto [breakfast, dinner, tea] = f.stewAtBreakfastTeaAtDinner();
    for (const long long eater : {f.eater, garden})
        for (const long long dish : {f.stew, tea})
            if (eater != f.eater || dish != f.stew)
                f.data.insert(QStringLiteral("output"), QStringLiteral("id_card_recipe, id_type_eating, output1"),
                              QStringLiteral("%1, %2, 200").arg(dish).arg(eater));
    f.data.exec(QStringLiteral("delete from rasps_call"));
    for (const auto& [meal, status, low, high, kind] : {std::tuple{breakfast, -1, 20, 25, 0}, std::tuple{dinner, 0, 35, 0, 0},
                                                        std::tuple{breakfast, -1, 25, 30, -1}, std::tuple{dinner, 0, 30, 0, -1}})
        f.data.exec(QStringLiteral("insert into rasps_call (id_eating, status, proz1, proz2, vidTipDovl) values (%1, %2, %3, %4, %5)")
                        .arg(meal)
                        .arg(status)
                        .arg(low)
                        .arg(high)
                        .arg(kind));

    const DistributionResult r = DistributionRows(f.type, 0);
    QStringList shown;
    for (const AnalysisRow& row : r.byDay)
        shown << texts(row).join(QLatin1Char('|'));
    const QStringList expected = {
        QStringLiteral("День 1"),
        QStringLiteral("Сад"), QStringLiteral("Завтрак|66,7|25 - 30"), QStringLiteral("Обед|33,3|30"),
        QStringLiteral("Ясли"), QStringLiteral("Завтрак|66,7|20 - 25"), QStringLiteral("Обед|33,3|35"),
        QStringLiteral("День 2"),
        QStringLiteral("Сад"), QStringLiteral("Завтрак|100|25 - 30"), QStringLiteral("Обед|0|30"),
        QStringLiteral("Ясли"), QStringLiteral("Завтрак|100|20 - 25"), QStringLiteral("Обед|0|35")};
    EXPECT_EQ(shown, expected);
}

// A meal's share against its band: a single figure is met within its rounding, a band as it stands,
// each widened by the allowance of a single day.
TEST(DistributionAnalysis, ShareOutsideItsBandAboveAndBelow)
{
    struct Case {
        QVariant share;
        const char* band;
        double allowance;
        bool outside;
    };
    for (const Case& c : {Case{20.4, "20", 0, false}, Case{20.6, "20", 0, true}, Case{19.4, "20", 0, true},
                          Case{25.0, "20 - 25", 0, false}, Case{25.1, "20 - 25", 0, true}, Case{19.9, "20 - 25", 0, true},
                          Case{30.0, "20 - 25", 5, false}, Case{30.1, "20 - 25", 5, true}, Case{14.9, "20 - 25", 5, true},
                          Case{QVariant(), "20", 5, true}}) {
        SCOPED_TRACE(testing::Message() << c.share.toString().toStdString() << " of " << c.band << " +/- " << c.allowance);
        EXPECT_EQ(ShareOutsideBand(c.share, QString::fromUtf8(c.band), c.allowance), c.outside);
    }
}

// A group's amount is red when more than 5 % off its norm; a zero norm (the vitamin drinks of the
// youngest) is met by zero.
TEST(NormsAnalysis, GroupMissesItsNormByMoreThanFivePercent)
{
    struct Case {
        double amount, norm;
        bool missed;
    };
    for (const Case& c : {Case{0, 0, false}, Case{0.5, 0, true}, Case{95, 100, false}, Case{105, 100, false},
                          Case{94.99, 100, true}, Case{105.01, 100, true}, Case{0, 50, true}}) {
        SCOPED_TRACE(testing::Message() << c.amount << " of " << c.norm);
        EXPECT_EQ(GroupNormMissed(c.amount, c.norm), c.missed);
    }
}

// On paper a group outside its norm's tolerance carries the sign, above the norm as well as below,
// and a group within it none, though every group line is bold; the meaning of the sign is printed.
TEST(NormsAnalysis, PaperSignsTheValuesOutsideTheNormAboveAndBelow)
{
    PlanFixture f;
    // Meat 112 g a day against 100 (12 % above), vegetables 79,2 against 80 (within).
    f.data.exec(QStringLiteral("update norms set norm=100 where gname=\"Мясо\""));
    appState().windowCode = KindNormsAnalysis;
    AnalysisWindow window;
    Workbook book;
    const AnalysisPaperResult printed = FillAnalysisPaper(book, window, false);
    EXPECT_GT(printed.marked, 0);
    const Worksheet& sheet = *book.activeSheet();
    const auto [lastRow, lastCol] = sheet.lastUsedCell();
    int meat = 0, vegetables = 0;
    bool legend = false;
    for (int r = 1; r <= lastRow; ++r) {
        if (sheet.text(r, 1).startsWith(QStringLiteral("Мясо")))
            meat = r;
        if (sheet.text(r, 1).startsWith(QStringLiteral("Овощи")))
            vegetables = r;
        legend = legend || sheet.text(r, 1).startsWith(QStringLiteral("Знаком «(!)» отмечены значения вне допуска"));
    }
    ASSERT_GT(meat, 0);
    ASSERT_GT(vegetables, 0);
    EXPECT_TRUE(legend);
    EXPECT_EQ(sheet.text(meat, 1), QStringLiteral("Мясо (!)"));
    // The per cent stays a number and shows the sign through its format.
    EXPECT_EQ(sheet.value(meat, lastCol).kind, CellValue::Number);
    EXPECT_TRUE(sheet.format(meat, lastCol).numberFormat.contains(QStringLiteral("(!)")));
    EXPECT_EQ(sheet.text(vegetables, 1), QStringLiteral("Овощи"));
    EXPECT_FALSE(sheet.format(vegetables, lastCol).numberFormat.contains(QStringLiteral("(!)")));
    EXPECT_TRUE(sheet.format(vegetables, 1).bold);
}

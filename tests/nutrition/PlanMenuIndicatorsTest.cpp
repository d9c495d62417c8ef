/*
 * Checks the plan menu's indicator table, its totals list and the switches that keep two pages in
 * step. PlanMenu stores a small menu whose figures can be worked out by hand; the tests build a
 * ListTableModel from it and compare cell texts, red marks and bold type. FillIndicatorRow is also
 * fed literal SELECTs, which tests the marking apart from the stored menu. The switches run
 * against a fake window made of lambdas. Tests that set the shared rounding digits to 2 put them
 * back to 3 at their end.
 */
#include "CardFixture.h"
#include "NutritionDatabase.h"

#include "data/common/AppState.h"
#include "nutrition/ListTableModel.h"
#include "nutrition/NutritionState.h"
#include "nutrition/PlanMenuIndicators.h"
#include "nutrition/PlanMenuSwitches.h"
#include "nutrition/PlanMenuTotals.h"
#include "platform/core/StatusReporter.h"

#include <gtest/gtest.h>

namespace {

// One menu type formed by meals with two plan days, two eater types on allowance and one not, two
// dishes with their composition stored, norms, fixed planned costs and a base currency.
struct PlanMenu {
    explicit PlanMenu(NutritionDatabase& d) : d(d), f(d)
    {
        // One row must remain in type_menu: the tests select constants from this table, and each
        // such query has to yield exactly one row.
        d.exec(QStringLiteral("DELETE FROM type_menu"));
        d.exec(QStringLiteral("DELETE FROM valuta"));
        d.exec(QStringLiteral("DELETE FROM plstoim"));
        menu = d.insert(QStringLiteral("type_menu"), {{"tname", QStringLiteral("Сад")}, {"status", 2}}).toLongLong();
        d.insert(QStringLiteral("valuta"), {{"shnamev", QStringLiteral("руб.")}, {"status", -1}});
        vitC = d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("C")}, {"shname", QStringLiteral("C")}, {"ispCard", -1}}).toLongLong();
        small = f.eaterType(QStringLiteral("1-3"), true, menu);
        big = f.eaterType(QStringLiteral("3-7"), true, menu);
        off = f.eaterType(QStringLiteral("нет"), false, menu);
        breakfast = d.insert(QStringLiteral("eating"), {{"ename", QStringLiteral("Завтрак")}}).toLongLong();
        lunch = d.insert(QStringLiteral("eating"), {{"ename", QStringLiteral("Обед")}}).toLongLong();
        // Composition is per 100 g. The energy fits 4 kcal per gram of protein and carbohydrate
        // and 9 per gram of fat: 20 + 45 + 80 = 165 here, 8 + 9 + 20 = 37 for the soup.
        porridge = f.card(QStringLiteral("Каша"), {{"protein", 5}, {"fat", 5}, {"carbohyd", 20}, {"calories", 165}});
        soup = f.card(QStringLiteral("Суп"), {{"protein", 2}, {"fat", 1}, {"carbohyd", 5}, {"calories", 37}});
        // The soup gets no vitamin row, so all vitamin C in the expected values comes from
        // porridge.
        d.insert(QStringLiteral("card_vitamin"), {{"id_card_recipes", porridge}, {"id_vitamin", vitC}, {"kol", 0.5}});
        // The type not on allowance gets outputs as well, so its absence from the totals is due to
        // its status and not to missing data.
        for (long long e : {small, big, off}) {
            f.output(porridge, e, e == small ? 150 : 200);
            f.output(soup, e, e == small ? 150 : 250);
        }
        day1 = d.insert(QStringLiteral("days"), {{"dname", QStringLiteral("День 1")}, {"id_type_menu", menu}}).toLongLong();
        day2 = d.insert(QStringLiteral("days"), {{"dname", QStringLiteral("День 2")}, {"id_type_menu", menu}}).toLongLong();
        line(day1, breakfast, porridge);
        line(day1, lunch, soup);
        line(day2, breakfast, porridge);
        // The norm is for the older group; the younger one has none, which the tests use for the
        // case without a norm.
        const long long norm = d.insert(QStringLiteral("fnorms"), {{"id_type_eating", big}, {"nprotein", 54}, {"nfat", 60}, {"ncarbohyd", 261},
                                                                   {"ncalories", 1800}})
                                   .toLongLong();
        d.insert(QStringLiteral("fnorms_vit"), {{"idf", norm}, {"id_vitamin", vitC}, {"kol", 0.9}});
        // Two dated costs, so that the date of the request decides between 95 and 100.
        d.insert(QStringLiteral("plstoim"), {{"id_type_eating", big}, {"pldate", QDate(2024, 9, 1)}, {"stoim", 95}});
        d.insert(QStringLiteral("plstoim"), {{"id_type_eating", big}, {"pldate", QDate(2025, 1, 1)}, {"stoim", 100}});
    }
    void line(long long day, long long meal, long long card)
    {
        d.insert(QStringLiteral("plan_menu"), {{"id_day", day}, {"id_eating", meal}, {"id_type_meal", 0}, {"id_card_recipes", card}});
    }
    NutritionDatabase& d;
    CardFixture f;
    long long menu, vitC, small, big, off, breakfast, lunch, porridge, soup, day1, day2;
};

QStringList rowTexts(const ListTableModel& t, int row)
{
    QStringList texts;
    for (int c = 0; c < t.columnCount(); ++c)
        texts << t.cell(row, c).text;
    return texts;
}

// Finds a column by key, because the vitamin and cost columns come and go with the switches. An
// unknown key gives -1.
int columnOf(const ListTableModel& t, const QString& key)
{
    for (int c = 0; c < t.columnCount(); ++c) {
        if (t.columns[c].key == key)
            return c;
    }
    return -1;
}

}  // namespace

TEST(PlanMenuIndicators, ColumnWidthsFollowDivisorsAndMinimums)
{
    // A width is the total divided by the divisor, cut to a whole number and raised to the
    // minimum: 13000 / 7 = 1857, while 3000 / 7 = 428 becomes 500. Divisor 0 gives width 0.
    const QList<int> divisors = {0, 7, 13, 13, 20, 9};
    const QList<int> minimums = {0, 500, 500, 500, 150, 500};
    EXPECT_EQ(ListColumnWidths(13000, divisors, minimums), (QList<int>{0, 1857, 1000, 1000, 650, 1444}));
    EXPECT_EQ(ListColumnWidths(3000, divisors, minimums), (QList<int>{0, 500, 500, 500, 150, 500}));
    // Columns beyond the minimums keep the computed width.
    EXPECT_EQ(ListColumnWidths(300, {3, 3, 3}, {500}), (QList<int>{500, 100, 100}));
}

TEST(PlanMenuIndicators, EnergySharesAndTheirMarks)
{
    NutritionDatabase d;
    PlanMenu m(d);
    // With vitamins and costs off there are nine columns. The five rows are dish, meal, day, menu
    // and norm, so level n of FillIndicatorRow lands in row n - 1. This call has to come first, as
    // the later ones write into its table.
    ListTableModel table = ShowSelectedCellIndicators({m.big, m.menu, {}, false, false, QDate(2025, 3, 1)});
    ASSERT_EQ(table.columnCount(), 9);
    ASSERT_EQ(table.rowCount(), 5);
    // The day row with protein 50, fat 50, carbohydrates 200 and energy 1650: 12,1 / 27,3 / 48,5.
    FillIndicatorRow(table, QStringLiteral("select 50 as pp, 50 as ff, 200 as car, 1650 as cal from type_menu"), 3, QString(), 0, 0);
    // Shares are the energy of a nutrient in that of the row: 50 × 4 / 1650 = 12,1 %, 50 × 9 /
    // 1650 = 27,3 %, 200 × 4 / 1650 = 48,5 %. Against 10 - 15, 30 - 32 and 55 - 60, protein fits
    // while fat and carbohydrates fall short.
    EXPECT_EQ(rowTexts(table, 2).mid(2), (QStringList{"50", "12,1", "50", "27,3", "200", "48,5", "1650"}));
    EXPECT_FALSE(table.cell(2, columnOf(table, "pp*")).red);
    EXPECT_TRUE(table.cell(2, columnOf(table, "ff*")).red);
    EXPECT_TRUE(table.cell(2, columnOf(table, "car*")).red);
    // More than 5 % below the norm row (54, 60, 261, 1800) an amount is red.
    EXPECT_TRUE(table.cell(2, columnOf(table, "pp")).red);
    // 1650 is 91,7 % of 1800.
    EXPECT_TRUE(table.cell(2, columnOf(table, "cal")).red);

    struct Case {
        double fat;
        bool red;
    } bounds[] = {{30, false}, {32, false}, {29.9, true}, {32.1, true}};
    for (const Case& c : bounds) {
        // At 9 kcal a gram, a share of 30 % needs 300 kcal, which is 33,33 g. Both ends of the
        // range count as inside.
        const double grams = c.fat * 1000 / 900;   // of 1000 kcal
        // Fifteen digits keep the bounds exact enough: 33.3333 g would come to 29,99997 % and fall
        // below 30.
        FillIndicatorRow(table, QStringLiteral("select %1 as ff, 1000 as cal from type_menu").arg(grams, 0, 'g', 15), 4, QString(), 0, 0);
        EXPECT_EQ(table.cell(3, columnOf(table, "ff*")).red, c.red) << c.fat;
    }
    // Energy and nutrients of the day and of the menu: marked only more than 5 % off the norm, either
    // way (fat 58,2 of 60 g is 97 %, carbohydrates 254,2 of 261 g 97,4 %, energy 1935 of 1800 107,5 %).
    struct Amount {
        const char* key;
        double value;
        bool red;
    } amounts[] = {{"cal", 1800, false}, {"cal", 1890, false},  {"cal", 1890.1, true}, {"cal", 1799.99, false}, {"cal", 1710, false},
                   {"cal", 1709.9, true}, {"cal", 1935, true},   {"cal", 3352.96, true}, {"pp", 56.7, false},     {"pp", 56.71, true},
                   {"pp", 53.99, false}, {"pp", 51.29, true},   {"ff", 63, false},      {"ff", 58.2, false},     {"ff", 56.9, true},
                   {"car", 274.1, true}, {"car", 254.2, false}, {"car", 247.9, true}};
    // The unmarked ranges, ends included, are 1710 to 1890 for energy, 51,3 to 56,7 for protein,
    // 57 to 63 for fat and 247,95 to 274,05 for carbohydrates. Levels 3 and 4, day and menu,
    // follow the same rule.
    for (const int level : {3, 4})
        for (const Amount& a : amounts) {
            FillIndicatorRow(table, QStringLiteral("select %1 as %2 from type_menu").arg(a.value, 0, 'g', 15).arg(QString::fromLatin1(a.key)), level,
                             QString(), 0, 0);
            EXPECT_EQ(table.cell(level - 1, columnOf(table, QString::fromLatin1(a.key))).red, a.red) << level << " " << a.key << " " << a.value;
        }
    // The window says by which rule a value is red.
    EXPECT_TRUE(IndicatorMarkingRule().contains(QStringLiteral("более чем на 5 %")));
    // Dish and meal rows: a blank in the share columns and no marks.
    FillIndicatorRow(table, QStringLiteral("select 1 as pp, 50 as ff, 1 as car, 500 as cal from type_menu"), 2, QString(), 0, 0);
    EXPECT_EQ(table.cell(1, columnOf(table, "ff*")).text, QStringLiteral(" "));
    // 1 g is far below the norm of 54, so a mark would show here if meal rows were compared.
    EXPECT_FALSE(table.cell(1, columnOf(table, "pp")).red);
}

TEST(PlanMenuIndicators, FiveLevelsOfTheSelectedCell)
{
    NutritionDatabase d;
    PlanMenu m(d);
    appState().roundingDigits = 2;
    const GridSelection cell{m.porridge, m.breakfast, m.day1};
    ListTableModel t = ShowSelectedCellIndicators({m.big, m.menu, cell, true, true, QDate(2025, 3, 1)});
    EXPECT_EQ(t.captions().mid(9), (QStringList{"C, мг", "Стоимость по факт. ценам|чел,руб.", "Стоимость по плановым ценам|чел,руб."}));
    // A vitamin's column key is its short name with "$" in front; columnOf is called with it
    // below.
    EXPECT_EQ(nutritionState().vitaminFields, QStringLiteral("$C"));
    // The norm row, bold, with the ranges and the fixed planned cost in force on 1 March.
    EXPECT_EQ(rowTexts(t, 4).mid(1), (QStringList{"норм (среднесуточное)", "54", "10 - 15", "60", "30 - 32", "261", "55 - 60", "1800", "0,9",
                                                  "100", "100"}));
    // Cell 1 is the row's name and cell 2 its first amount.
    EXPECT_TRUE(t.cell(4, 1).bold);
    EXPECT_TRUE(t.cell(4, 2).bold);
    // The dish: 200 g of porridge.
    EXPECT_EQ(rowTexts(t, 0).mid(2, 8), (QStringList{"10", " ", "10", " ", "40", " ", "330", "1"}));
    // The day: porridge 200 g and soup 250 g; the day's energy 330 + 92,5.
    EXPECT_EQ(t.cell(2, columnOf(t, "cal")).text, QStringLiteral("422,5"));
    // 422,5 is far below 1710, the lowest energy that stays unmarked.
    EXPECT_TRUE(t.cell(2, columnOf(t, "cal")).red);
    // 200 g of porridge at 0,5 mg per 100 g.
    EXPECT_EQ(t.cell(2, columnOf(t, "$C")).text, QStringLiteral("1"));
    EXPECT_FALSE(t.cell(2, columnOf(t, "$C")).red);   // 1 mg is not below 0,9
    // The menu average over two plan days: (422,5 + 330) / 2.
    EXPECT_EQ(t.cell(3, columnOf(t, "cal")).text, QStringLiteral("376,25"));
    // Each of the two days has one porridge, so the average is again 1 mg.
    EXPECT_EQ(t.cell(3, columnOf(t, "$C")).text, QStringLiteral("1"));
    // Costs without prices: 0, not above the fixed cost.
    EXPECT_EQ(t.cell(2, columnOf(t, "stoim")).text, QStringLiteral("0"));
    // The planned cost of 100 acts as an upper limit here: a cost below it is not marked, unlike
    // an amount below its norm.
    EXPECT_FALSE(t.cell(2, columnOf(t, "stoim")).red);

    // Before 1 January the fixed cost is 95.
    t = ShowSelectedCellIndicators({m.big, m.menu, cell, true, false, QDate(2024, 12, 31)});
    // The cost dated 1 September 2024 is the latest one not after the requested day.
    EXPECT_EQ(t.cell(4, columnOf(t, "stoim")).text, QStringLiteral("95"));
    appState().roundingDigits = 3;
}

TEST(PlanMenuIndicators, NoSelectionAndNoNorm)
{
    NutritionDatabase d;
    PlanMenu m(d);
    ListTableModel t = ShowSelectedCellIndicators({m.small, m.menu, {}, true, true, QDate(2025, 3, 1)});
    // The dish, meal and day rows depend on the selected cell. Without one, nutrients show a dash
    // but costs still show 0.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(t.cell(row, columnOf(t, "pp")).text, QStringLiteral("-")) << row;
        EXPECT_EQ(t.cell(row, columnOf(t, "stoim")).text, QStringLiteral("0")) << row;
    }
    // No norm row for the eater type: "-" in its nutrient cells, empty vitamin cells, the ranges stay.
    EXPECT_EQ(t.cell(4, columnOf(t, "pp")).text, QStringLiteral("-"));
    EXPECT_EQ(t.cell(4, columnOf(t, "$C")).text, QString());
    EXPECT_EQ(t.cell(4, columnOf(t, "ff*")).text, QStringLiteral("30 - 32"));
    // The menu average does not need a selected cell, so it has a value; without a norm there is
    // nothing to mark it against.
    EXPECT_FALSE(t.cell(3, columnOf(t, "cal")).red);
    EXPECT_FALSE(t.cell(3, columnOf(t, "cal")).text.isEmpty());
}

TEST(PlanMenuSwitches, MirrorWithoutRecomputingTheOtherPage)
{
    NutritionDatabase d;
    PlanMenu m(d);
    struct FakeWindow {
        QMap<PlanMenuSwitch, bool> boxes;
        int totals = 0, indicators = 0;
        long long menu = 0, eater = 0;
        int code = 6;
    } w;
    w.menu = m.menu;
    // The setBox lambda needs the switches object, which is itself built from the window holding
    // that lambda. The pointer is filled in after construction and before the first click.
    PlanMenuSwitches* switches = nullptr;
    PlanMenuSwitches::Window window;
    window.ownWindowCode = [&] { return w.code; };
    window.chosenMenuTypeId = [&] { return w.menu; };
    window.chosenEaterTypeId = [&] { return w.eater; };
    // Returning when the box already has the value keeps two twins from setting each other
    // forever. The new value is stored before the handler is called, as with a real box.
    window.setBox = [&](PlanMenuSwitch box, bool value) {
        if (w.boxes.value(box) == value)
            return;
        w.boxes[box] = value;
        switches->clicked(box, value);   // a change raises the box's handler, as a click would
    };
    window.fillTotals = [&] { ++w.totals; };
    window.showIndicators = [&](long long, long long) { ++w.indicators; };
    PlanMenuSwitches s(window);
    switches = &s;

    // Grid cost: the indicators are rebuilt and the list-page twin follows without rebuilding the totals.
    w.eater = m.big;
    // The box changes before clicked is called, the order a real click has.
    w.boxes[PlanMenuSwitch::GridCost] = true;
    s.clicked(PlanMenuSwitch::GridCost, true);
    EXPECT_EQ(w.indicators, 1);
    // Setting the twin has called clicked for ListCost from within this click. Totals still at 0
    // show that the nested call was held back.
    EXPECT_EQ(w.totals, 0);
    EXPECT_TRUE(w.boxes[PlanMenuSwitch::ListCost]);
    // The mirroring state must end with the click, or the next real one would be ignored.
    EXPECT_FALSE(s.mirroring());

    // List vitamins with eater types on allowance: the status line, the totals, the twin.
    StatusReporter::install(nullptr);
    w.boxes[PlanMenuSwitch::ListVitamins] = true;
    s.clicked(PlanMenuSwitch::ListVitamins, true);
    EXPECT_EQ(w.totals, 1);
    // Still the one rebuild from the first step: ticking the grid twin did not rebuild the
    // indicators.
    EXPECT_EQ(w.indicators, 1);
    EXPECT_TRUE(w.boxes[PlanMenuSwitch::GridVitamins]);

    // Grid vitamins cleared with no eater type chosen: nothing happens, the twin stays ticked.
    w.eater = 0;
    w.boxes[PlanMenuSwitch::GridVitamins] = false;
    s.clicked(PlanMenuSwitch::GridVitamins, false);
    // It was ticked in the step before and would be cleared if mirroring had taken place.
    EXPECT_TRUE(w.boxes[PlanMenuSwitch::ListVitamins]);
    EXPECT_EQ(w.indicators, 1);

    // Outside the plan-menu window proper the list page does nothing at all.
    w.code = 54;
    w.boxes[PlanMenuSwitch::ListCost] = false;
    s.clicked(PlanMenuSwitch::ListCost, false);
    // Still ticked since the first step, and the totals count has not moved either.
    EXPECT_TRUE(w.boxes[PlanMenuSwitch::GridCost]);
    EXPECT_EQ(w.totals, 1);
}

namespace {

// Finds a row by key; a key that is not there gives -1.
int rowOf(const ListTableModel& t, const QString& key)
{
    return int(t.rowKeys.indexOf(key));
}

}  // namespace

TEST(PlanMenuTotals, WholePeriodTotalsAndAveragesAgainstNorms)
{
    NutritionDatabase d;
    PlanMenu m(d);
    appState().roundingDigits = 2;
    TotalsRequest r;
    r.menuTypeId = m.menu;
    r.dayId = m.day1;
    r.tab = TotalsTab::WholePeriod;
    r.vitamins = true;
    r.costs = true;
    r.today = QDate(2025, 3, 1);
    const PlanMenuTotals totals = FillPlanMenuTotals(r);
    ASSERT_EQ(totals.outcome, PlanMenuTotals::Outcome::Filled);
    const ListTableModel& t = totals.table;
    // The eater type not on allowance gets no column.
    EXPECT_EQ(t.captions(), (QStringList{"", "Показатель", "1-3", "3-7"}));
    // Two blocks of seven fixed rows and one vitamin row: the whole period first, then the daily
    // average.
    EXPECT_EQ(t.rowCount(), 16);   // 14 + 2 vitamins rows
    EXPECT_EQ(totals.minWidths.size(), 16);
    EXPECT_EQ(totals.dayTabCaption, QStringLiteral("День 1"));
    EXPECT_TRUE(t.cell(0, 1).bold);
    EXPECT_EQ(t.cell(0, 1).text, QStringLiteral("В целом:"));
    // 3-7: energy 330 × 2 + 92,5 over the period, 376,25 a day against 1800.
    EXPECT_EQ(t.cell(rowOf(t, "cal"), 3).text, QStringLiteral("752,5"));
    // The average block doubles the last letter of a key, as in "call", and uses "#" in place of
    // "$" for vitamins. 752,5 over two plan days gives 376,25, with the norm in brackets.
    EXPECT_EQ(t.cell(rowOf(t, "call"), 3).text, QStringLiteral("376,25 (1800)"));
    // 150 g portions: porridge 247,5 twice and soup 55,5 make 550,5, halved to 275,25.
    EXPECT_EQ(t.cell(rowOf(t, "call"), 2).text, QStringLiteral("275,25"));   // no norm for 1-3
    // Two porridge breakfasts at 1 mg each.
    EXPECT_EQ(t.cell(rowOf(t, "$C"), 3).text, QStringLiteral("2"));
    // Vitamins have no space before the bracket, unlike energy.
    EXPECT_EQ(t.cell(rowOf(t, "#C"), 3).text, QStringLiteral("1(0,9)"));
    // Outputs of 200 and 250 g on the first day and 200 g on the second.
    EXPECT_EQ(t.cell(rowOf(t, "sumOutBlud"), 3).text, QStringLiteral("650"));
    EXPECT_EQ(t.cell(rowOf(t, "sumOutBludd"), 3).text, QStringLiteral("325"));
    EXPECT_EQ(t.cell(rowOf(t, "stoim"), 3).text, QStringLiteral("0(0)"));
    // Row 8 is the heading of the second block, after seven fixed rows and one vitamin.
    EXPECT_EQ(t.cell(7 + 1, 3).text, QStringLiteral("Факт(норма)"));
    EXPECT_TRUE(t.cell(7 + 1, 3).bold);
    EXPECT_EQ(t.cell(rowOf(t, "stoim"), 1).text, QStringLiteral("Стоимость по факт.(по плановым)ценам|чел,руб."));
    // This label differs from the one for the whole period by the space after "чел,".
    EXPECT_EQ(t.cell(rowOf(t, "stoimm"), 1).text, QStringLiteral("Стоимость по факт.(по плановым)ценам|чел, руб."));
    EXPECT_EQ(t.cell(rowOf(t, "sumOutBludd"), 1).text, QStringLiteral("Суммарный объем блюд"));
    appState().roundingDigits = 3;
}

TEST(PlanMenuTotals, DayAndMealTabs)
{
    NutritionDatabase d;
    PlanMenu m(d);
    // Status -1 makes the volume a range, which shows up at breakfast in the last check.
    d.insert(QStringLiteral("sobblud"), {{"id_type_eating", m.big}, {"id_eating", m.breakfast}, {"objemMin", 350}, {"objemMax", 400}, {"status", -1}});
    TotalsRequest r;
    r.menuTypeId = m.menu;
    r.dayId = m.day1;
    r.tab = TotalsTab::Day;
    r.vitamins = true;
    PlanMenuTotals totals = FillPlanMenuTotals(r);
    const ListTableModel* t = &totals.table;
    // One day has a single block: seven fixed rows and one vitamin.
    EXPECT_EQ(t->rowCount(), 8);
    EXPECT_EQ(t->cell(0, 3).text, QStringLiteral("Факт(норма)"));
    EXPECT_EQ(t->cell(rowOf(*t, "cal"), 3).text, QStringLiteral("422,5 (1800)"));
    // 150 g of each dish: 247,5 + 55,5 = 303.
    EXPECT_EQ(t->cell(rowOf(*t, "cal"), 2).text, QStringLiteral("303"));
    EXPECT_EQ(t->cell(rowOf(*t, "$C"), 3).text, QStringLiteral("1(0,9)"));
    EXPECT_EQ(t->cell(rowOf(*t, "sumOutBlud"), 3).text, QStringLiteral("450"));
    // The cost row stays in the list with an empty cell, so the row count does not depend on the
    // switch.
    EXPECT_TRUE(t->cell(rowOf(*t, "stoim"), 3).text.isEmpty());   // cost switch off

    r.tab = TotalsTab::Meal;
    // This menu type is formed by meals, so the field takes a meal id.
    r.mealOrCategoryId = m.lunch;
    r.mealName = QStringLiteral("Обед");
    totals = FillPlanMenuTotals(r);
    t = &totals.table;
    EXPECT_EQ(totals.mealTabCaption, QStringLiteral("Обед"));
    // The norm in brackets is still that of the whole day, though the amount is for one meal.
    EXPECT_EQ(t->cell(rowOf(*t, "cal"), 3).text, QStringLiteral("92,5 (1800)"));
    // The soup has no stored vitamins, which shows as 0 and not as an empty cell.
    EXPECT_EQ(t->cell(rowOf(*t, "$C"), 3).text, QStringLiteral("0(0,9)"));
    // No volume is stored for lunch, so the output stands without a range.
    EXPECT_EQ(t->cell(rowOf(*t, "sumOutBlud"), 3).text, QStringLiteral("250"));
    r.mealOrCategoryId = m.breakfast;
    totals = FillPlanMenuTotals(r);
    EXPECT_EQ(totals.table.cell(rowOf(totals.table, "sumOutBlud"), 3).text, QStringLiteral("200 (350 - 400)"));
}

TEST(PlanMenuTotals, EmptyDayOrNoEaterTypesHideTheList)
{
    NutritionDatabase d;
    PlanMenu m(d);
    const long long empty = d.insert(QStringLiteral("days"), {{"dname", QStringLiteral("Пусто")}, {"id_type_menu", m.menu}}).toLongLong();
    TotalsRequest r;
    r.menuTypeId = m.menu;
    // The day exists but has no dishes.
    r.dayId = empty;
    r.tab = TotalsTab::Day;
    EXPECT_EQ(FillPlanMenuTotals(r).outcome, PlanMenuTotals::Outcome::Hidden);
    // The same request gives a different outcome once the day list itself is empty, so this flag
    // is looked at before the dishes of the day.
    r.dayListHasRows = false;
    EXPECT_EQ(FillPlanMenuTotals(r).outcome, PlanMenuTotals::Outcome::Emptied);
    r.dayListHasRows = true;
    // Back to a day with dishes, so that the lack of eater types on allowance is the one reason
    // left to hide the list.
    r.dayId = m.day1;
    d.exec(QStringLiteral("UPDATE type_eating SET status = 0"));
    EXPECT_EQ(FillPlanMenuTotals(r).outcome, PlanMenuTotals::Outcome::Hidden);
}

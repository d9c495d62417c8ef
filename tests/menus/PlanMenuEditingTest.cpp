#include "MenuDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/StatusLog.h"
#include "support/TypeKeys.h"

#include "data/common/AppState.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "logic/planning/DishSelection.h"
#include "logic/planning/DistributionAnalysis.h"
#include "logic/planning/PlanMenuCheckRows.h"
#include "logic/planning/PlanMenuEditing.h"
#include "logic/planning/PlanMenuGrid.h"
#include "logic/planning/PlanMenuPrintRules.h"
#include "menus/PlanMenuWindowRegistration.h"
#include "menus/PlanMenuWindow.h"
#include "menus/DishSelectionDialog.h"
#include "logic/exchange/TechCardExchange.h"
#include "support/TempDir.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "data/views/GridWheelFilter.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QAction>
#include <QFile>
#include <QScrollBar>
#include <QHeaderView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// One plan-menu formed by meals ("Осень", days 1 and 2) and another one ("Зима", days 4 and 5); meals
// Завтрак (1) and Обед (2); dishes Щи (10), Чай (11), Каша (12); day 1 holds Щи and Чай at Обед, Чай at
// Завтрак (lines 1 to 3); eater type Сад (7) of "Осень" with outputs of Щи and Чай.
class PlanMenuEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sql : {
                 "INSERT INTO type_menu (id, tname, status, sezon) VALUES (1, 'Осень*', 2, 1)",
                 "INSERT INTO type_menu (id, tname, status, sezon) VALUES (3, 'Зима', 2, 9)",
                 "INSERT INTO days (id, id_type_menu, dname) VALUES (1, 1, 'День 1')",
                 "INSERT INTO days (id, id_type_menu, dname) VALUES (2, 1, 'День 2')",
                 "INSERT INTO days (id, id_type_menu, dname) VALUES (4, 3, 'День 1')",
                 "INSERT INTO days (id, id_type_menu, dname) VALUES (5, 3, 'День 2')",
                 "INSERT INTO eating (id, ename) VALUES (1, 'Завтрак')",
                 "INSERT INTO eating (id, ename) VALUES (2, 'Обед')",
                 "INSERT INTO card_recipes (id, cname, number, numRec, calories, protein, fat, carbohyd, id_type_meal) "
                 "VALUES (10, 'Щи', '12', '7', 50, 2, 1, 6, 1)",
                 "INSERT INTO card_recipes (id, cname, number, calories, protein, fat, carbohyd) VALUES (11, 'Чай \"Липа\"', '30', 20, 0, 0, 5)",
                 "INSERT INTO card_recipes (id, cname, number, calories, protein, fat, carbohyd) VALUES (12, 'Каша', '5', 100, 3, 2, 15)",
                 "INSERT INTO products (id, pname) VALUES (100, 'Капуста')",
                 "INSERT INTO products (id, pname) VALUES (101, 'Капуста квашеная')",
                 "INSERT INTO recipes (id, id_card_recipes, id_product, netto, iscard, isvariant, iscomment) VALUES (1, 10, 100, 40, 0, 0, 0)",
                 "INSERT INTO recipes (id, id_card_recipes, id_product, netto, iscard, isvariant, iscomment) VALUES (2, 10, 101, 30, 0, 0, 0)",
                 "INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (7, 'Сад', 'С', -1, 1, 0)",
                 "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 7, 200)",
                 "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (11, 7, 180)",
                 "INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 1, 2, 10, 1)",
                 "INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (2, 1, 1, 11, 2)",
                 "INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (3, 1, 2, 11, 2)",
             })
            m_db.exec(QString::fromUtf8(sql));
    }

    // Every plan_menu line as "id|day|meal|dish|category".
    QStringList lines()
    {
        return rows(QStringLiteral("select id, id_day, id_eating, id_card_recipes, id_type_meal from plan_menu order by id"));
    }
    QStringList rows(const QString& sql) { return m_db.rows(sql); }

    MenuDatabase m_db;
};

const QStringList kStart = {QStringLiteral("1|1|2|10|1"), QStringLiteral("2|1|1|11|2"), QStringLiteral("3|1|2|11|2")};

TEST_F(PlanMenuEditingTest, EachOperationLeavesExactlyItsLines)
{
    struct Case {
        const char* name;
        std::function<long long()> run;
        long long result;
        QStringList added;     // lines after the three of the start, or the whole table when `whole`
        bool whole = false;
    };
    const Case cases[] = {
        {"a dish", [] { return InsertPlanMenuRow(2, 1, 12); }, 4, {QStringLiteral("4|2|1|12|")}},
        {"a meal into another meal and day", [] { return PasteMealLines(1, 2, 2, 1); }, 4,
         {QStringLiteral("4|2|1|10|"), QStringLiteral("5|2|1|11|")}},
        {"a meal after the dishes already there", [] { return PasteMealLines(1, 2, 1, 1); }, 2,
         {QStringLiteral("4|1|1|10|"), QStringLiteral("5|1|1|11|")}},
        {"a day, each dish in its meal", [] { return PasteDayLines(1, 2); }, 4,
         {QStringLiteral("4|2|2|10|"), QStringLiteral("5|2|1|11|"), QStringLiteral("6|2|2|11|")}},
        {"a move to another day keeps the line", [] { return MovePlanMenuDish(3, 11, {0, 0, 1, 2}); }, 3,
         {QStringLiteral("1|1|2|10|1"), QStringLiteral("2|1|1|11|2"), QStringLiteral("3|2|1|11|2")}, true},
        {"a move onto a place without a meal keeps the meal", [] { return MovePlanMenuDish(3, 11, {0, 0, 0, 2}); }, 3,
         {QStringLiteral("1|1|2|10|1"), QStringLiteral("2|1|1|11|2"), QStringLiteral("3|2|2|11|2")}, true},
        {"a drop on a dish of a smaller line exchanges them", [] { return MovePlanMenuDish(3, 11, {1, 10, 2, 1}); }, 1,
         {QStringLiteral("1|1|2|11|1"), QStringLiteral("2|1|1|11|2"), QStringLiteral("3|1|2|10|2")}, true},
        {"a drop on a dish of a larger line moves only", [] { return MovePlanMenuDish(1, 10, {3, 11, 2, 1}); }, 1, {}},
        {"a vanished line changes nothing", [] { return MovePlanMenuDish(99, 10, {0, 0, 1, 2}); }, 0, {}},
        {"a day into another plan-menu by meals", [] { return static_cast<long long>(CopyPlanDayLines(1, 5, true)); }, 3,
         {QStringLiteral("4|5|2|10|1"), QStringLiteral("5|5|1|11|2"), QStringLiteral("6|5|2|11|2")}},
        {"a day by dish categories leaves the meal empty", [] { return static_cast<long long>(CopyPlanDayLines(1, 5, false)); }, 3,
         {QStringLiteral("4|5||10|1"), QStringLiteral("5|5||11|2"), QStringLiteral("6|5||11|2")}},
    };
    for (const Case& c : cases) {
        MenuDatabase fresh;
        SetUp();
        EXPECT_EQ(c.run(), c.result) << c.name;
        EXPECT_EQ(lines(), c.whole ? c.added : kStart + c.added) << c.name;
    }
}

TEST_F(PlanMenuEditingTest, AFailedWriteLeavesNothingHalfDone)
{
    // The second line of the exchange is missing: the first one stays as it was.
    m_db.exec(QStringLiteral("delete from plan_menu where id=2"));
    EXPECT_THROW(MovePlanMenuDish(3, 11, {2, 11, 1, 1}), db::DbError);
    EXPECT_EQ(lines(), (QStringList{kStart[0], kStart[2]}));
    // A copy whose writes fail part-way leaves none of its lines: the database refuses the second dish.
    const QString path = appState().databasePath;
    appState().currentDatabase.reset();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TRIGGER stop_second BEFORE INSERT ON plan_menu WHEN NEW.id_card_recipes=11 "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    appState().currentDatabase = db::Database::open(path, true);
    EXPECT_THROW(PasteDayLines(1, 2), db::DbError);
    EXPECT_THROW(CopyPlanDayLines(1, 5, true), db::DbError);
    EXPECT_EQ(lines(), (QStringList{kStart[0], kStart[2]}));
}

TEST_F(PlanMenuEditingTest, DishQueriesListTheValuesOfAPortion)
{
    auto fetch = [&](const DishQueryRequest& r) {
        return rows(QStringLiteral("select card, pp, ff, car, cal, %1 idcard from (%2)")
                        .arg(r.eaterTypeId != 0 && !(r.mode == DishQueryMode::Search && r.byProduct) ? QStringLiteral("output1,")
                                                                                                     : QString(),
                             BuildDishQuery(r).chopped(1)));
    };
    struct Case {
        const char* name;
        DishQueryRequest request;
        QStringList expected;
    };
    const Case cases[] = {
        {"every dish with its output", DishQuery(DishQueryMode::All, 7),
         {QStringLiteral("Каша - 5||||||12"), QStringLiteral("Чай \"Липа\" - 30|0|0|9|36|180|11"),
          QStringLiteral("Щи - 12 (7)|4|2|12|100|200|10")}},
        {"per 100 g without an eater type", DishQuery(DishQueryMode::Chosen, 0, 10), {QStringLiteral("Щи - 12 (7)|2|1|6|50|10")}},
        {"the chosen dish for another output", DishQuery(DishQueryMode::ChosenForOutput, 7, 10, 150),
         {QStringLiteral("Щи - 12 (7)|3|1,5|9|75|200|10")}},
        {"a quote in the name", DishQuery(DishQueryMode::Search, 7, 0, 0, QStringLiteral("й \"л")), {QStringLiteral("Чай \"Липа\" - 30|0|0|9|36|180|11")}},
        {"by product, each dish once", DishQuery(DishQueryMode::Search, 7, 0, 0, QStringLiteral("КАПУСТ"), true),
         {QStringLiteral("Щи - 12 (7)|4|2|12|100|10")}},
        // What is typed is looked for as it stands: no character is a wildcard.
        {"a typed ? is a question mark", DishQuery(DishQueryMode::Search, 7, 0, 0, QStringLiteral("?")), {}},
        {"a typed * is an asterisk", DishQuery(DishQueryMode::Search, 7, 0, 0, QStringLiteral("*")), {}},
        {"a typed # is a number sign", DishQuery(DishQueryMode::Search, 7, 0, 0, QStringLiteral("#")), {}},
        {"a typed [ is a bracket", DishQuery(DishQueryMode::Search, 7, 0, 0, QStringLiteral("[а-я]")), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fetch(c.request), c.expected) << c.name;
    EXPECT_EQ(DishSelectionCaption(1), QStringLiteral("Осень (осенне-зимний)"));
    EXPECT_EQ(DishSelectionCaption(3), QStringLiteral("Зима (летне-осенний)"));
}

TEST_F(PlanMenuEditingTest, TypedOutputsAreCheckedAndRead)
{
    struct Case {
        const char* typed;
        OutputTextCheck check;
        const char* after;
        long long output;
    };
    const Case cases[] = {
        {"150", OutputTextCheck::Accepted, "150", 150},   {"150.5", OutputTextCheck::Accepted, "150,5", 150},
        {"12abc", OutputTextCheck::Accepted, "12abc", 12}, {"-5", OutputTextCheck::Negative, "-5", -5},
        {"abc", OutputTextCheck::NotANumber, "0", 0},      {"", OutputTextCheck::NotANumber, "0", 0},
        {"0", OutputTextCheck::Accepted, "0", 0},          {"2,5", OutputTextCheck::Accepted, "2,5", 2},
        {"3,5", OutputTextCheck::Accepted, "3,5", 4},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.typed);
        EXPECT_EQ(CheckOutputText(text), c.check) << c.typed;
        EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.typed;
        EXPECT_EQ(OutputFromText(text), c.output) << c.typed;
    }
}

TEST_F(PlanMenuEditingTest, TheDialogsSaveWritesTheLineAndTheOutput)
{
    // A new line, and an output for a dish that had none.
    EXPECT_EQ(SaveDishSelection({0, false, 2, 1, 12, 7, QStringLiteral("150")}), 4);
    // Changing line 1 keeps its id and rewrites the existing output.
    EXPECT_EQ(SaveDishSelection({1, false, 2, 1, 10, 7, QStringLiteral("210")}), 1);
    // A copy adds a line even though one is given; an empty output leaves the output alone.
    EXPECT_EQ(SaveDishSelection({1, true, 1, 1, 10, 7, QString()}), 5);
    // Without an eater type no output is written.
    EXPECT_EQ(SaveDishSelection({0, false, 2, 2, 12, 0, QStringLiteral("90")}), 6);
    // The line to change was deleted meanwhile: nothing is written.
    EXPECT_EQ(SaveDishSelection({99, false, 2, 2, 11, 7, QStringLiteral("500")}), 0);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|2|1|10|1"), kStart[1], kStart[2], QStringLiteral("4|2|1|12|"),
                                    QStringLiteral("5|1|1|10|"), QStringLiteral("6|2|2|12|")}));
    EXPECT_EQ(rows(QStringLiteral("select id_card_recipe, id_type_eating, output1 from output order by id_card_recipe")),
              (QStringList{QStringLiteral("10|7|210"), QStringLiteral("11|7|180"), QStringLiteral("12|7|150")}));
}

TEST_F(PlanMenuEditingTest, CheckRowsAgainstIntervalExactAndMissingNorms)
{
    const PlanMenuNorm interval{350, 400, true};
    const PlanMenuNorm exact{500, 0, false};
    const PlanMenuNorm missing{};
    const PlanMenuNorm shareInterval{20, 25, true};
    const PlanMenuNorm shareExact{25, 0, false};
    struct Case {
        const char* name;
        PlanMenuNorm volume;
        double sum;
        PlanMenuNorm share;
        double energyShare;
        const char* volumeCaption;
        bool volumeRed;
        const char* shareCaption;
        bool shareRed;
    };
    const Case cases[] = {
        {"within an interval", interval, 380, shareInterval, 25, "Суммарный объем (350-400г)", false, "Калорийность (20-25% ±5)", false},
        {"above an interval", interval, 420, shareInterval, 25.5, "Суммарный объем (350-400г)", true, "Калорийность (20-25% ±5)", false},
        // A day's meal share departs from its band by up to 5 points unmarked, as in the distribution analysis.
        {"a share below its band within the allowance", interval, 380, shareInterval, 19.5, "Суммарный объем (350-400г)", false,
         "Калорийность (20-25% ±5)", false},
        {"a share at the allowance above", interval, 380, shareInterval, 30, "Суммарный объем (350-400г)", false,
         "Калорийность (20-25% ±5)", false},
        {"a share beyond the allowance above", interval, 380, shareInterval, 30.1, "Суммарный объем (350-400г)", false,
         "Калорийность (20-25% ±5)", true},
        {"a share beyond the allowance below", interval, 380, shareInterval, 14.9, "Суммарный объем (350-400г)", false,
         "Калорийность (20-25% ±5)", true},
        {"an exact norm is a minimum", exact, 520, shareExact, 25, "Суммарный объем (500г)", false, "Калорийность (25% ±5)", false},
        {"below an exact norm within the allowance", exact, 480, shareExact, 22.5, "Суммарный объем (500г)", true, "Калорийность (25% ±5)",
         false},
        {"below an exact norm beyond the allowance", exact, 480, shareExact, 19.4, "Суммарный объем (500г)", true, "Калорийность (25% ±5)",
         true},
        {"no norm rows", missing, 100, missing, 0, "Суммарный объем (0г)", false, "Калорийность (0% ±5)", false},
        {"no norm rows and some energy", missing, 100, missing, 12.5, "Суммарный объем (0г)", false, "Калорийность (0% ±5)", true},
    };
    // The grid and the distribution analysis' day list judge a day's meal alike.
    for (const Case& c : cases) {
        if (c.share.minimum > 0) {
            EXPECT_EQ(EvaluateMealCheckRows(c.volume, c.sum, c.share, c.energyShare).shareRed,
                      ShareOutsideBand(c.energyShare, c.share.interval ? QStringLiteral("%1 - %2").arg(c.share.minimum).arg(c.share.maximum)
                                                                       : QString::number(c.share.minimum),
                                       kDayMealAllowance))
                << c.name;
        }
    }
    for (const Case& c : cases) {
        const MealCheckRows r = EvaluateMealCheckRows(c.volume, c.sum, c.share, c.energyShare);
        EXPECT_EQ(r.volumeCaption, QString::fromUtf8(c.volumeCaption)) << c.name;
        EXPECT_EQ(r.volumeRed, c.volumeRed) << c.name;
        EXPECT_EQ(r.shareCaption, QString::fromUtf8(c.shareCaption)) << c.name;
        EXPECT_EQ(r.shareRed, c.shareRed) << c.name;
    }
    EXPECT_EQ(MealEnergyShare(true, 200, 800, 100), 25);
    EXPECT_EQ(MealEnergyShare(true, 200, 800, 90), 22.5);
    EXPECT_EQ(MealEnergyShare(true, 900, 800, 100), 100);
    EXPECT_EQ(MealEnergyShare(false, 0, 800, 100), 0);
    EXPECT_EQ(MealEnergyShare(true, 200, 0, 100), 0);
}

TEST_F(PlanMenuEditingTest, TheGridChecksEachMealAndMarksItsDay)
{
    // Обед of day 1: Щи 200 g (100 kcal) and Чай 180 g (36 kcal); Завтрак: Чай 180 g (36 kcal). Day: 172 kcal.
    m_db.exec(QStringLiteral("INSERT INTO sobblud (id_type_eating, id_eating, objemMin, objemMax, status) VALUES (7, 2, 350, 400, -1)"));
    m_db.exec(QStringLiteral("INSERT INTO sobblud (id_type_eating, id_eating, objemMin, objemMax, status) VALUES (7, 1, 200, 0, 0)"));
    m_db.exec(QStringLiteral("INSERT INTO RASPS_CALL (id_eating, status, proz1, proz2, vidTipDovl) VALUES (2, -1, 70, 80, 0)"));
    m_db.exec(QStringLiteral("INSERT INTO RASPS_CALL (id_eating, status, proz1, proz2, vidTipDovl) VALUES (2, -1, 10, 15, -1)"));
    m_db.exec(QStringLiteral("INSERT INTO RASPS_CALL (id_eating, status, proz1, proz2, vidTipDovl) VALUES (1, -1, 20, 25, 0)"));
    m_db.exec(QStringLiteral("UPDATE type_menu SET sumdolpotr=100"));
    const PlanMenuGrid g = BuildPlanMenuGrid(1, 7);
    // Завтрак rows 1..5 (volume 4, share 5), Обед rows 6..12 (volume 11, share 12).
    ASSERT_EQ(g.rowCount, 13);
    EXPECT_EQ(g.cells[4][1].text, QStringLiteral("Суммарный объем (200г)"));
    EXPECT_EQ(g.cells[4][2].text, QStringLiteral("180"));
    EXPECT_TRUE(g.cells[4][2].red);
    EXPECT_EQ(g.cells[5][1].text, QStringLiteral("Калорийность (20-25% ±5)"));
    EXPECT_EQ(g.cells[5][2].text, QStringLiteral("20,9"));
    EXPECT_FALSE(g.cells[5][2].red);
    EXPECT_EQ(g.cells[11][1].text, QStringLiteral("Суммарный объем (350-400г)"));
    EXPECT_EQ(g.cells[11][2].text, QStringLiteral("380"));
    EXPECT_FALSE(g.cells[11][2].red);
    EXPECT_EQ(g.cells[12][2].text, QStringLiteral("79,1"));
    EXPECT_FALSE(g.cells[12][2].red);
    EXPECT_TRUE(g.cells[0][1].red);
    EXPECT_TRUE(g.cells[1][1].red);
    EXPECT_FALSE(g.cells[6][1].red);
    // Day 2 has no dishes: nothing of it is red but its empty volumes below the minimum.
    EXPECT_EQ(g.cells[5][5].text, QStringLiteral("0"));
    // A second fill leaves the stored queries as they were.
    const QString before = appState().currentDatabase->queryDefSql(QStringLiteral("calf"));
    BuildPlanMenuGrid(1, 7);
    EXPECT_EQ(appState().currentDatabase->queryDefSql(QStringLiteral("calf")), before);
    // The ingredient tool tip: per portion, and per 100 g without an eater type.
    int lines = 0;
    EXPECT_EQ(IngredientToolTip(10, 7, &lines), QStringLiteral("Ингредиенты:\r\nКапуста - 80 г\r\nКапуста квашеная - 60 г"));
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(IngredientToolTip(10, 0, &lines), QStringLiteral("Ингредиенты:\r\nКапуста - 40 г\r\nКапуста квашеная - 30 г"));
    EXPECT_EQ(IngredientToolTip(12, 7, &lines), QStringLiteral("Ингредиенты:"));
    EXPECT_EQ(lines, 1);
}

TEST_F(PlanMenuEditingTest, ProductsOfADishExpandNestedDishesOnce)
{
    m_db.exec(QStringLiteral("DELETE FROM ed_izmer"));
    m_db.exec(QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)"));
    m_db.exec(QStringLiteral("UPDATE products SET id_ed_izmer=1"));
    m_db.exec(QStringLiteral("INSERT INTO products (id, pname, id_ed_izmer) VALUES (102, 'Крупа', 1)"));
    // Каша holds Крупа and, nested, Щи at 50 g; Щи holds Каша again, which is not expanded a second time.
    m_db.exec(QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, netto, brutto, iscard, isvariant, iscomment) "
                             "VALUES (3, 12, 102, 80, 80, 0, 0, 0)"));
    m_db.exec(QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, netto, brutto, iscard, isvariant, iscomment) "
                             "VALUES (4, 12, 10, 50, 50, -1, 0, 0)"));
    m_db.exec(QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, netto, brutto, iscard, isvariant, iscomment) "
                             "VALUES (5, 10, 12, 10, 10, -1, 0, 0)"));
    QString text;
    ProductsOfDishSql(12, 12.5f, text);
    EXPECT_EQ(text.count(QStringLiteral("union all SELECT")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("netto*12.5/100/koef")));
    EXPECT_TRUE(text.contains(QStringLiteral("netto*6.25/100/koef")));
    QString runnable = text.mid(QStringLiteral("union all ").size());
    runnable.replace(QStringLiteral(";union all"), QStringLiteral(" union all")).chop(1);
    EXPECT_EQ(rows(QStringLiteral("select pname, neto1 from (") + runnable + QStringLiteral(") order by pname")),
              (QStringList{QStringLiteral("Капуста|0,0025"), QStringLiteral("Капуста квашеная|0,001875"), QStringLiteral("Крупа|0,01")}));
    // The legal act in force picks the layout.
    EXPECT_FALSE(SchoolMenuType(1));
    m_db.exec(QStringLiteral("UPDATE inf SET NewSanpin=3, NewSanpinSCH=0"));
    EXPECT_TRUE(SanpinLayout(PlanMenuLegalActCode(1)));
    m_db.exec(QStringLiteral("UPDATE type_eating SET tip=1"));
    EXPECT_FALSE(SanpinLayout(PlanMenuLegalActCode(1)));
}

TEST_F(PlanMenuEditingTest, TheRouterBringsBackTheLockedPlanMenuWindow)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("1"));
    WindowRouter::unregisterFactory(WindowClass::PlanMenuWindow);
    RegisterPlanMenuWindow();
    auto planMenuWindows = [] {
        int n = 0;
        for (QWidget* w : WindowRouter::loadedWindows())
            n += qobject_cast<PlanMenuWindow*>(w) != nullptr;
        return n;
    };
    appState().windowCode = KindPlanMenu;
    OpenReferenceWindow(false);
    ASSERT_EQ(planMenuWindows(), 1);
    PlanMenuWindow* window = nullptr;
    for (QWidget* w : WindowRouter::loadedWindows())
        if (auto* pm = qobject_cast<PlanMenuWindow*>(w))
            window = pm;
    window->refreshOnActivation();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("План-меню - Закрыт доступ для редактирования"));
    // Asked again, the router finds the window by its class, not by the caption the lock changed.
    appState().windowCode = KindPlanMenu;
    OpenReferenceWindow(false);
    EXPECT_EQ(planMenuWindows(), 1);
    delete window;
    SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("0"));
}

// ---- the window ---------------------------------------------------------------------------------------

// The plan-menu window on "Осень" in the grid for eater type Сад: Завтрак rows 1..5 (its dish at row 2),
// Обед rows 6..12 (dishes at rows 7 and 9); day 1 in columns 1 and 2, day 2 in columns 4 and 5.
class PlanMenuWindowTest : public PlanMenuEditingTest {
protected:
    void SetUp() override
    {
        PlanMenuEditingTest::SetUp();
        SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("0"));
        SaveSetting(QStringLiteral("User"), QStringLiteral("PMPB"), QStringLiteral("0"));
        appState().windowCode = KindPlanMenu;
        m_window = std::make_unique<PlanMenuWindow>();
        m_window->resize(1200, 800);
        m_window->show();
        m_window->menuTypeCombo()->setCurrentIndex(m_window->menuTypeCombo()->findKey(1));
        ASSERT_TRUE(m_window->gridViewMode());
        ASSERT_EQ(m_window->grid()->rowCount(), 13);
    }
    void TearDown() override { m_window.reset(); }
    QTableWidget* grid() { return m_window->grid(); }
    void key(int row, int column, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        grid()->setCurrentCell(row, column);
        QTest::keyClick(grid(), k, modifiers);
    }
    void mouse(QEvent::Type type, int row, int column, Qt::MouseButtons buttons)
    {
        const QPoint at = grid()->visualItemRect(grid()->item(row, column)).center();
        QMouseEvent event(type, at, grid()->viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(grid()->viewport(), &event);
    }
    // Runs `steps` on the dish-selection dialog as soon as it shows; one still open is closed with
    // "Отмена".
    void onDialog(std::function<void(DishSelectionDialog&)> steps)
    {
        QTimer::singleShot(0, [steps] {
            auto* dialog = qobject_cast<DishSelectionDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
            if (dialog->isVisible())
                if (auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Cancel")))
                    cancel->click();
        });
    }
    std::unique_ptr<PlanMenuWindow> m_window;
};

TEST_F(PlanMenuWindowTest, CopyPasteAndCutThroughTheKeys)
{
    // Opening and cutting are offered on a dish only.
    grid()->setCurrentCell(1, 1);
    EXPECT_FALSE(m_window->toolAction(QStringLiteral("keyCut"))->isEnabled());
    EXPECT_FALSE(m_window->toolAction(QStringLiteral("keyFind"))->isEnabled());
    grid()->setCurrentCell(2, 1);
    EXPECT_TRUE(m_window->toolAction(QStringLiteral("keyCut"))->isEnabled());
    EXPECT_TRUE(m_window->toolAction(QStringLiteral("keyFind"))->isEnabled());
    // Copy Чай of Завтрак, day 1, and paste it on an empty place of Обед, day 2.
    key(2, 1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(m_window->copyPending());
    EXPECT_TRUE(m_window->toolAction(QStringLiteral("keyPaste"))->isEnabled());
    key(7, 4, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(m_window->copyPending());
    EXPECT_EQ(lines(), kStart + QStringList{QStringLiteral("4|2|2|11|")});
    EXPECT_EQ(grid()->item(7, 4)->text(), QStringLiteral("Чай \"Липа\" - 30"));
    // The pasted dish is selected again.
    EXPECT_EQ(grid()->currentRow(), 7);
    EXPECT_EQ(grid()->currentColumn(), 4);
    // Pasting the same dish again into that meal is refused by the duplicate check.
    key(7, 4, Qt::Key_F9);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("уже добавлено"));
        key(9, 4, Qt::Key_V, Qt::ShiftModifier);
    }
    EXPECT_EQ(lines().size(), 4);
    // Copy the meal Обед of day 1 (its header's output half) and paste it into Завтрак of day 2.
    key(6, 2, Qt::Key_C, Qt::ControlModifier);
    key(2, 4, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lines().mid(4), (QStringList{QStringLiteral("5|2|1|10|"), QStringLiteral("6|2|1|11|")}));
    // Завтрак has two places now: rows 1..7; Обед rows 8..14 (dishes at rows 9 and 11, volume row 13).
    ASSERT_EQ(grid()->rowCount(), 15);
    // Cutting a meal header, copying a check row and pasting on the fixed column are refused.
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Для вырезания выделите ячейку с блюдом."));
        msgs.expect(QStringLiteral("Для копирования выделите ячейку с блюдом, приемом пищи или плановым днем."));
        key(8, 1, Qt::Key_X, Qt::ControlModifier);
        key(13, 1, Qt::Key_C, Qt::ControlModifier);
    }
    EXPECT_FALSE(m_window->copyPending());
    key(9, 1, Qt::Key_C, Qt::ControlModifier);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выберите ячейку с блюдом, приемом пищи или плановым днем."));
        key(9, 0, Qt::Key_V, Qt::ControlModifier);
    }
    // Esc cancels the pending copy.
    key(9, 1, Qt::Key_Escape);
    EXPECT_FALSE(m_window->copyPending());
    // Cut Щи of Обед, day 1, and paste it on the empty place of Обед, day 2: the line moves, keeping its id.
    key(9, 1, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(m_window->cutPending());
    key(11, 4, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lines().first(), QStringLiteral("1|2|2|10|1"));
    EXPECT_EQ(lines().size(), 6);
}

// Every button of the grid's toolbar does what its key does. «Изменить» and «Добавить» open the dish
// dialog on a dish and on an empty place as Enter and Insert do; «Копировать», «Вырезать», «Вставить»
// and «Удалить», pressed in the order the keys F9, Ctrl+X, Ctrl+V and Delete are, leave the same lines.
TEST_F(PlanMenuWindowTest, EveryToolbarButtonDoesWhatItsKeyDoes)
{
    const auto button = [this](int row, int column, const char* key) {
        grid()->setCurrentCell(row, column);
        m_window->toolAction(QString::fromLatin1(key))->trigger();
        QApplication::processEvents();
    };
    // The dish dialog's place and dish as it opens, cancelled.
    const auto dialogOpened = [this](const std::function<void()>& press) {
        QString seen = QStringLiteral("(no dialog)");
        onDialog([&seen](DishSelectionDialog& d) {
            const AppState& s = appState();
            seen = QStringLiteral("line %1 day %2 meal %3 dish %4 chosen %5")
                       .arg(s.planMenuCellId)
                       .arg(d.dayCombo()->selectedKey(0))
                       .arg(d.mealCombo()->selectedKey(0))
                       .arg(s.planMenuCardId)
                       .arg(d.chosenList()->rowCount());
        });
        press();
        QApplication::processEvents();
        return seen;
    };
    struct Pair {
        const char* button;
        Qt::Key key;
    };
    for (const Pair& p : {Pair{"keyEdit", Qt::Key_Return}, Pair{"keyAdd", Qt::Key_Insert}})
        for (const auto& [row, column] : {std::pair{7, 1}, std::pair{7, 4}}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(QLatin1String(p.button)).arg(row).arg(column).toStdString());
            const QString byKey = dialogOpened([&] { key(row, column, p.key); });
            const QString byButton = dialogOpened([&] { button(row, column, p.button); });
            EXPECT_NE(byKey, QStringLiteral("(no dialog)"));
            EXPECT_EQ(byButton, byKey);
            EXPECT_EQ(lines(), kStart);
        }

    // The same edits by the keys, then from the start again by the buttons.
    struct Step {
        int row;
        int column;
        const char* button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Step steps[] = {
        {2, 1, "keyCopy", Qt::Key_F9, Qt::NoModifier},       // Чай of Завтрак, day 1
        {7, 4, "keyPaste", Qt::Key_V, Qt::ControlModifier},  // onto Обед, day 2
        {7, 1, "keyCut", Qt::Key_X, Qt::ControlModifier},    // Щи of Обед, day 1
        {2, 4, "keyPaste", Qt::Key_V, Qt::ControlModifier},  // onto Завтрак, day 2
        {7, 4, "keyDel", Qt::Key_Delete, Qt::NoModifier},
    };
    const auto restart = [this] {
        m_db.exec(QStringLiteral("delete from plan_menu where id > 3"));
        m_db.exec(QStringLiteral("update plan_menu set id_day=1, id_eating=2 where id=1"));
        m_window->refreshOnActivation();
        QApplication::processEvents();
    };
    QList<QStringList> byKeys, byButtons;
    for (const bool buttons : {false, true}) {
        restart();
        ASSERT_EQ(lines(), kStart);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить выбранное блюдо?"), MsgAnswer::Yes);
        for (const Step& step : steps) {
            if (buttons)
                button(step.row, step.column, step.button);
            else
                key(step.row, step.column, step.key, step.modifiers);
            // The lines as day, meal, dish and category (a line added anew takes the next free id).
            QStringList places;
            for (const QString& line : lines())
                places << line.section(QLatin1Char('|'), 1);
            (buttons ? byButtons : byKeys) << places;
        }
    }
    EXPECT_EQ(byButtons, byKeys);
    EXPECT_TRUE(byKeys.value(1).contains(QStringLiteral("2|2|11|"))) << "Чай pasted onto Обед, day 2";
    EXPECT_NE(byKeys.value(3), byKeys.value(1)) << "the cut dish moved";
}

TEST_F(PlanMenuWindowTest, TheRepeatQuestionGuardsAPasteWhenAsked)
{
    m_window->repeatCheck()->setChecked(true);
    key(2, 1, Qt::Key_C, Qt::ControlModifier);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Все равно добавить?"), MsgAnswer::No);
        key(2, 4, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(lines(), kStart);
    key(2, 1, Qt::Key_C, Qt::ControlModifier);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Все равно добавить?"), MsgAnswer::Yes);
        key(2, 4, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(lines(), kStart + QStringList{QStringLiteral("4|2|1|11|")});
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("PMPB"), QString()), QStringLiteral("1"));
}

// A plan day copied stays to be pasted when another plan-menu is chosen; pasted onto a day that holds
// dishes it asks whether to replace them or to add to them ("Отмена" pastes nothing).
TEST_F(PlanMenuWindowTest, ADayGoesIntoAnotherPlanMenuAndAPastedDayAsksToReplaceOrAdd)
{
    for (const char* sql : {"INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (8, 'Сад', 'З', -1, 3, 0)",
                            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 8, 200)",
                            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (11, 8, 180)",
                            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (12, 8, 150)",
                            "INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (20, 4, 1, 12, 2)",
                            "INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (21, 5, 1, 12, 2)"})
        m_db.exec(QString::fromUtf8(sql));
    const QString dayLines = QStringLiteral("select id_eating, id_card_recipes from plan_menu where id_day=%1 order by id");
    // Day 1 of "Осень" copied by its header; "Зима" chosen: the copy waits to be pasted there.
    key(0, 1, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(m_window->copyPending());
    m_window->menuTypeCombo()->setCurrentIndex(m_window->menuTypeCombo()->findKey(3));
    ASSERT_TRUE(m_window->gridViewMode());
    EXPECT_TRUE(m_window->copyPending());
    EXPECT_TRUE(m_window->toolAction(QStringLiteral("keyPaste"))->isEnabled());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("В плановом дне \"День 1\" уже есть блюда. Заменить их блюдами скопированного дня?"), MsgAnswer::Yes);
        key(0, 1, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(rows(dayLines.arg(4)), (QStringList{QStringLiteral("2|10"), QStringLiteral("1|11"), QStringLiteral("2|11")}));
    // That day copied onto day 2 of "Зима", whose Каша stays with "Нет".
    key(0, 1, Qt::Key_C, Qt::ControlModifier);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("В плановом дне \"День 2\" уже есть блюда."), MsgAnswer::No);
        key(0, 4, Qt::Key_V, Qt::ControlModifier);
    }
    const QStringList added = {QStringLiteral("1|12"), QStringLiteral("2|10"), QStringLiteral("1|11"), QStringLiteral("2|11")};
    EXPECT_EQ(rows(dayLines.arg(5)), added);
    key(0, 1, Qt::Key_C, Qt::ControlModifier);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("В плановом дне \"День 2\" уже есть блюда."), MsgAnswer::Cancel);
        key(0, 4, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(rows(dayLines.arg(5)), added);
    // "Осень" is as it was.
    EXPECT_EQ(rows(QStringLiteral("select id, id_day, id_eating, id_card_recipes, id_type_meal from plan_menu where id_day in (1, 2) order by id")),
              kStart);
}

// A dish moved within its own day stands on the same days as before: the repeat check asks nothing.
TEST_F(PlanMenuWindowTest, ADishMovedWithinItsDayIsNoRepeat)
{
    m_window->repeatCheck()->setChecked(true);
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    // Щи cut from Обед and pasted on the empty place of Завтрак, day 1.
    key(7, 1, Qt::Key_X, Qt::ControlModifier);
    key(3, 1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lines().first(), QStringLiteral("1|1|1|10|1"));
    EXPECT_EQ(lines().size(), 3);
}

TEST_F(PlanMenuWindowTest, DraggingADishOntoAnotherExchangesThem)
{
    // A press and release without moving is a click, not a drag.
    mouse(QEvent::MouseButtonPress, 9, 1, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 9, 1, Qt::NoButton);
    EXPECT_EQ(lines(), kStart);
    EXPECT_EQ(appState().planMenuCellId, 3);
    // Чай (line 3) dragged onto Щи (line 1) of the same meal takes its place.
    mouse(QEvent::MouseButtonPress, 9, 1, Qt::LeftButton);
    mouse(QEvent::MouseMove, 7, 1, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 7, 1, Qt::NoButton);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|1|2|11|1"), kStart[1], QStringLiteral("3|1|2|10|2")}));
    EXPECT_EQ(grid()->item(7, 1)->text(), QStringLiteral("Чай \"Липа\" - 30"));
    // Dragged onto an empty place of day 2, the dish moves there.
    mouse(QEvent::MouseButtonPress, 9, 1, Qt::LeftButton);
    mouse(QEvent::MouseMove, 7, 4, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 7, 4, Qt::NoButton);
    EXPECT_EQ(lines().last(), QStringLiteral("3|2|2|10|2"));
}

TEST_F(PlanMenuWindowTest, TheDishSelectionDialogAddsAndChangesADish)
{
    // Insert on an empty place of Обед, day 2: the dialog opens there, Каша is found, given 150 g and saved.
    onDialog([](DishSelectionDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Осень (осенне-зимний)"));
        EXPECT_EQ(d.eaterLabel()->text(), QStringLiteral("Тип довольствующихся: С"));
        EXPECT_EQ(d.dayCombo()->selectedKey(0), 2);
        EXPECT_EQ(d.mealCombo()->selectedKey(0), 2);
        EXPECT_EQ(d.chosenList()->rowCount(), 0);
        // The columns share the lists' width as the dialog opens: the dish names are not squeezed.
        EXPECT_GT(d.foundList()->columnWidthTwips(2), 2000);
        EXPECT_GT(d.chosenList()->columnWidthTwips(2), 2000);
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Таблица \"Выбранное блюдо\" не заполнена."));
            d.saveDish();
        }
        // A sample no dish has is told in words, by name and by product; one that finds dishes says nothing.
        d.searchBox()->setText(QStringLiteral("пирожное"));
        EXPECT_EQ(d.foundList()->rowCount(), 0);
        EXPECT_FALSE(d.foundNote()->isHidden());
        EXPECT_EQ(d.foundNote()->text(), QStringLiteral("Блюд, в наименовании которых есть «пирожное», не найдено."));
        d.byProductOption()->setChecked(true);
        EXPECT_EQ(d.foundNote()->text(), QStringLiteral("Блюд с продуктом «пирожное» не найдено."));
        d.byNameOption()->setChecked(true);
        d.searchBox()->setText(QStringLiteral("каш"));
        ASSERT_EQ(d.foundList()->rowCount(), 1);
        EXPECT_TRUE(d.foundNote()->isHidden());
        d.foundList()->setCurrentRow(1);
        d.chooseFoundDish();
        EXPECT_TRUE(d.foundList()->isBold(1, 2));
        d.outputBox()->setText(QStringLiteral("150"));
        d.applyTypedOutput();
        EXPECT_EQ(d.chosenList()->text(1, 6), QStringLiteral("150"));
        EXPECT_EQ(d.chosenList()->text(1, 7), QStringLiteral("150"));
        d.saveDish();
    });
    key(7, 4, Qt::Key_Insert);
    EXPECT_EQ(lines(), kStart + QStringList{QStringLiteral("4|2|2|12|")});
    EXPECT_EQ(rows(QStringLiteral("select output1 from output where id_card_recipe=12 and id_type_eating=7")), QStringList{QStringLiteral("150")});
    EXPECT_EQ(grid()->item(7, 4)->text(), QStringLiteral("Каша - 5"));
    EXPECT_EQ(grid()->currentRow(), 7);

    // Enter on Щи of day 1: the dialog shows it; choosing Чай, already in that meal, is refused; Каша is saved
    // into the same line.
    onDialog([](DishSelectionDialog& d) {
        ASSERT_EQ(d.chosenList()->rowCount(), 1);
        EXPECT_EQ(d.chosenList()->text(1, 2), QStringLiteral("Щи - 12 (7)"));
        EXPECT_EQ(d.outputBox()->text(), QStringLiteral("200"));
        d.searchBox()->setText(QStringLiteral("чай"));
        d.foundList()->setCurrentRow(1);
        d.chooseFoundDish();
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("уже добавлено"));
            d.saveDish();
        }
        EXPECT_TRUE(d.isVisible());
        d.searchBox()->clear();
        d.byProductOption()->setChecked(true);
        EXPECT_EQ(d.foundList()->rowCount(), 3);
        d.foundList()->setCurrentRow(1);   // Каша
        d.chooseFoundDish();
        d.saveDish();
    });
    key(7, 1, Qt::Key_Return);
    EXPECT_EQ(lines().first(), QStringLiteral("1|1|2|12|1"));
    // Cancelled, the dialog writes nothing.
    onDialog([](DishSelectionDialog&) {});
    key(7, 1, Qt::Key_Return);
    EXPECT_EQ(lines().size(), 4);
    // With the repeat check on, Чай, planned on day 1, is saved into day 2 only after a second "Да".
    m_window->repeatCheck()->setChecked(true);
    onDialog([](DishSelectionDialog& d) {
        d.searchBox()->setText(QStringLiteral("чай"));
        d.foundList()->setCurrentRow(1);
        d.chooseFoundDish();
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Все равно сохранить?"), MsgAnswer::No);
            d.saveDish();
        }
        EXPECT_TRUE(d.isVisible());
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Все равно сохранить?"), MsgAnswer::Yes);
        d.saveDish();
    });
    key(9, 4, Qt::Key_Insert);
    EXPECT_EQ(lines().last(), QStringLiteral("5|2|2|11|"));
}

TEST_F(PlanMenuWindowTest, TheDishSelectionDialogImportsACardFileAndSearchesAgain)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Запеканка.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<entities><recipe><name>Каша тыквенная</name><number>77</number><type>Каши</type>
 <weight><type>С</type><period>0</period><output1>180</output1><output2>0</output2><output3>0</output3></weight>
 <nutrition><fat>2</fat><protein>3</protein><carbohyd>14</carbohyd><calories>86</calories></nutrition>
 <ingredient><name>Тыква</name><isCard>0</isCard><isComment>0</isComment><isVariant>0</isVariant><brutto>70</brutto><netto>50</netto>
  <product><fat>0.1</fat><protein>1</protein><carbohyd>4.4</carbohyd><calories>22</calories><ed_izmer><ename>кг</ename><koef>1000</koef></ed_izmer></product>
 </ingredient>
 <ingredient><name>Капуста</name><isCard>0</isCard><isComment>0</isComment><isVariant>0</isVariant><brutto>5</brutto><netto>4</netto></ingredient>
</recipe></entities>)");
    out.close();
    const auto chooser = techCardFileChooser();
    techCardFileChooser() = [file](bool save, const QString&) { return save ? QString() : file; };
    onDialog([](DishSelectionDialog& d) {
        d.searchBox()->setText(QStringLiteral("каша"));
        ASSERT_EQ(d.foundList()->rowCount(), 1);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Загружено технологических карт: 1."));
        auto* import = d.findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_NE(import, nullptr);
        ASSERT_TRUE(import->isEnabled());
        QTest::mouseClick(import, Qt::LeftButton);
        // The same search now lists the imported dish with its output for the eater type.
        ASSERT_EQ(d.foundList()->rowCount(), 2);
        QStringList found{d.foundList()->text(1, 2), d.foundList()->text(2, 2)};
        EXPECT_TRUE(found.contains(QStringLiteral("Каша тыквенная - 77"))) << found.join(QLatin1Char(';')).toStdString();
    });
    key(7, 4, Qt::Key_Insert);
    techCardFileChooser() = chooser;
    EXPECT_EQ(lines(), kStart);
    EXPECT_EQ(rows(QStringLiteral("select c.cname, o.output1, o.id_type_eating from card_recipes c, output o where o.id_card_recipe = c.id and "
                                  "c.number = '77'")),
              QStringList{QStringLiteral("Каша тыквенная|180|7")});
    EXPECT_EQ(rows(QStringLiteral("select p.pname, r.brutto, r.netto from recipes r, products p, card_recipes c where r.id_product = p.id and "
                                  "r.id_card_recipes = c.id and c.number = '77' order by r.id")),
              (QStringList{QStringLiteral("Тыква|70|50"), QStringLiteral("Капуста|5|4")}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from products")), QStringList{QStringLiteral("3")});
}

TEST_F(PlanMenuWindowTest, ADayIsCopiedIntoAnotherPlanMenu)
{
    MenuTypeChooser saved = analysisMenuTypeChooser();
    QStringList asked;
    analysisMenuTypeChooser() = [&](const QString& caption, const QString&, const std::vector<MenuTypeChoiceItem>& items, int,
                                    long long& chosen) {
        asked << caption;
        QStringList texts;
        for (const MenuTypeChoiceItem& item : items)
            texts << item.text;
        asked << texts.join(QLatin1Char('/'));
        chosen = asked.size() == 2 ? 3 : 5;
        return true;
    };
    m_window->runToolbarCommand(QStringLiteral("keyTable"));
    ASSERT_FALSE(m_window->gridViewMode());
    m_window->dayList()->setCurrentRow(1);
    m_window->runToolbarCommand(QStringLiteral("keyCopy1"));
    analysisMenuTypeChooser() = saved;
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0], QStringLiteral("Выберите план-меню куда копировать"));
    EXPECT_EQ(asked[2], QStringLiteral("Выберите, в какой день копировать"));
    EXPECT_EQ(asked[3], QStringLiteral("День 1/День 2"));
    EXPECT_EQ(lines().mid(3), (QStringList{QStringLiteral("4|5|2|10|1"), QStringLiteral("5|5|1|11|2"), QStringLiteral("6|5|2|11|2")}));
    // The window follows the target plan-menu with the target day selected.
    EXPECT_EQ(m_window->menuTypeCombo()->selectedKey(0), 3);
    EXPECT_EQ(m_window->dayList()->currentRow(), 2);
    EXPECT_EQ(m_window->dishList()->rowCount(), 3);
    // A day without dishes is not copied.
    m_window->dayList()->setCurrentRow(1);
    m_window->showDayDishes(1);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("На выбранный день нет данных. Копирование невозможно."));
    m_window->runToolbarCommand(QStringLiteral("keyCopy1"));
}

TEST_F(PlanMenuWindowTest, TheEditLockRefusesTheGridsChanges)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("1"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("запрещено редактировать"));
    msgs.expect(QStringLiteral("запрещено редактировать"));
    msgs.expect(QStringLiteral("запрещено редактировать"));
    key(7, 1, Qt::Key_Return);
    key(7, 1, Qt::Key_C, Qt::ControlModifier);
    key(7, 1, Qt::Key_Delete);
    EXPECT_EQ(lines(), kStart);
    // Coming to the front again, the window shows the lock in its caption and its editing buttons.
    m_window->refreshOnActivation();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("План-меню - Закрыт доступ для редактирования"));
    EXPECT_FALSE(m_window->toolAction(QStringLiteral("keyAdd"))->isEnabled());
    SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("0"));
    m_window->refreshOnActivation();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("План-меню"));
    EXPECT_TRUE(m_window->toolAction(QStringLiteral("keyAdd"))->isEnabled());
}

TEST_F(PlanMenuWindowTest, ThePrintsAreHandedTheSelectedDayAndLayout)
{
    // Without a printer installed nothing is offered.
    EXPECT_FALSE(m_window->toolAction(QStringLiteral("PrintV"))->isEnabled());
    EXPECT_FALSE(m_window->printWindow());
    std::vector<PlanMenuPrintJob> jobs;
    planMenuPrinter() = [&](const PlanMenuPrintJob& job) { jobs.push_back(job); };
    // The print question: "Нет" prints by products, "Отмена" nothing.
    m_db.exec(QStringLiteral("UPDATE inf SET NewSanpin=1"));
    grid()->setCurrentCell(7, 4);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать план-меню?"), MsgAnswer::No);
        msgs.expect(QStringLiteral("Печатать план-меню?"), MsgAnswer::Cancel);
        m_window->runToolbarCommand(QStringLiteral("PrintV"));
        m_window->runToolbarCommand(QStringLiteral("PrintV"));
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].kind, PlanMenuPrintKind::Products);
    EXPECT_EQ(jobs[0].dayId, 2);
    EXPECT_EQ(jobs[0].menuTypeId, 1);
    EXPECT_TRUE(jobs[0].sanpinLayout);
    EXPECT_FALSE(jobs[0].schoolSanpin);
    EXPECT_TRUE(jobs[0].gridViewMode);
    // The items of the print menu: the print, its layout, the plan day and the dish of the cell.
    m_db.exec(QStringLiteral("UPDATE inf SET NewSanpin=2"));
    struct Case {
        const char* key;
        PlanMenuPrintKind kind;
        bool sanpin;
    };
    const Case cases[] = {
        {"keyPrintPMP", PlanMenuPrintKind::Grid, false},       {"keyPlan", PlanMenuPrintKind::Dishes, false},
        {"keyPlanCalcS", PlanMenuPrintKind::DishesCosting, true}, {"keyplCalc", PlanMenuPrintKind::ProductsCosting, false},
        {"keyCard", PlanMenuPrintKind::TechCards, false},
    };
    grid()->setCurrentCell(7, 1);
    for (const Case& c : cases) {
        jobs.clear();
        m_window->runToolbarMenuCommand(QString::fromLatin1(c.key));
        ASSERT_EQ(jobs.size(), 1u) << c.key;
        EXPECT_EQ(jobs[0].kind, c.kind) << c.key;
        EXPECT_EQ(jobs[0].sanpinLayout, c.sanpin) << c.key;
        EXPECT_EQ(jobs[0].dayId, 1) << c.key;
        EXPECT_EQ(jobs[0].cardId, 10) << c.key;
    }
    EXPECT_EQ(appState().printOptionPreset, 3);
    jobs.clear();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать Калькуляционную карточку?"), MsgAnswer::Yes);
        m_window->runToolbarMenuCommand(QStringLiteral("keyCalc"));
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].per100Grams);
    // The grid print is not made from the lists.
    m_window->runToolbarCommand(QStringLiteral("keyTable"));
    jobs.clear();
    m_window->runToolbarMenuCommand(QStringLiteral("keyPrintPMP"));
    EXPECT_TRUE(jobs.empty());
    planMenuPrinter() = nullptr;
}

TEST_F(PlanMenuWindowTest, TotalsAndIndicatorsFollowTheSelection)
{
    // The grid's cell indicators: a row per level for the dish cell.
    grid()->setCurrentCell(7, 1);
    ListViewControl& indicators = *m_window->indicatorList();
    EXPECT_EQ(indicators.rowCount(), 5);
    // The list view's totals, for the whole plan-menu and for the selected day.
    m_window->runToolbarCommand(QStringLiteral("keyTable"));
    ListViewControl& totals = *m_window->totalsList();
    EXPECT_GT(totals.rowCount(), 0);
    EXPECT_EQ(m_window->totalsTabs()->tabText(1), QStringLiteral("День 1"));
    m_window->totalsTabs()->setCurrentIndex(1);
    EXPECT_GT(totals.rowCount(), 0);
    // The cost box of one page sets its twin on the other.
    m_window->switchBox(PlanMenuSwitch::ListVitamins)->setChecked(true);
    EXPECT_TRUE(m_window->switchBox(PlanMenuSwitch::GridVitamins)->isChecked());
}

TEST_F(PlanMenuWindowTest, FindingADishOpensTheDishesOnItsCategory)
{
    long long card = -1, group = -1;
    int code = 0;
    WindowRouter::registerFactory(WindowClass::ListWindow, [&](QWidget*) {
        card = appState().gotoProductId;
        group = appState().gotoProductGroupId;
        code = appState().windowCode;
        return new QWidget;
    });
    grid()->setCurrentCell(7, 1);
    m_window->runToolbarMenuCommand(QStringLiteral("keyFind1"));
    WindowRouter::unregisterFactory(WindowClass::ListWindow);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!qobject_cast<PlanMenuWindow*>(w) && w->isVisible() && w->metaObject() == &QWidget::staticMetaObject)
            w->deleteLater();
    EXPECT_EQ(code, KindDishes);
    EXPECT_EQ(card, 10);
    EXPECT_EQ(group, 1);
    EXPECT_FALSE(appState().gotoProductMode);
}

TEST_F(PlanMenuWindowTest, TheListsComeBackAsTheyWereLeft)
{
    m_window->runToolbarCommand(QStringLiteral("keyTable"));
    EXPECT_FALSE(m_window->toolAction(QStringLiteral("keyCut"))->isVisible());
    EXPECT_TRUE(m_window->toolAction(QStringLiteral("keyUp"))->isVisible());
    EXPECT_EQ(m_window->toolAction(QStringLiteral("keyUp"))->toolTip(), QStringLiteral("Переместить блюдо вверх в приеме пищи"));
    // The day names take about half the day list, the dish names at least their minimum.
    QApplication::processEvents();
    const int dayWidth = m_window->dayList()->viewport()->width() * 15;
    EXPECT_GE(m_window->dayList()->columnWidthTwips(2), std::max(dayWidth * 2 / 5, 1000));
    EXPECT_GE(m_window->dishList()->columnWidthTwips(3), 5000);
    ListViewControl& days = *m_window->dayList();
    days.setCurrentRow(2);
    m_window->showDayDishes(2);
    EXPECT_EQ(m_window->dishList()->rowCount(), 0);
    days.setCurrentRow(1);
    m_window->showDayDishes(1);
    QTest::mouseClick(m_window->dishList()->viewport(), Qt::LeftButton, {},
                      m_window->dishList()->visualItemRect(m_window->dishList()->topLevelItem(2)).center());
    m_window->refreshOnActivation();
    EXPECT_EQ(days.currentRow(), 1);
    EXPECT_EQ(m_window->dishList()->rowCount(), 3);
    EXPECT_EQ(m_window->dishList()->currentRow(), 3);
}

TEST_F(PlanMenuWindowTest, TheIngredientsOfTheDishUnderTheMouseShowInATip)
{
    auto* tip = m_window->findChild<QLabel*>(QStringLiteral("Text1"));
    ASSERT_NE(tip, nullptr);
    mouse(QEvent::MouseMove, 7, 1, Qt::NoButton);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), QStringLiteral("Ингредиенты:\nКапуста - 80 г\nКапуста квашеная - 60 г"));
    EXPECT_EQ(tip->height(), 275 * 3 / 15);
    // Over the output column, or a cell without a dish, the tip goes.
    mouse(QEvent::MouseMove, 7, 2, Qt::NoButton);
    EXPECT_FALSE(tip->isVisible());
}

// The main window's two "Действия" menus, as the plan-menu window finds them.
class ActionsHost : public MainWindowHost {
public:
    ActionsHost()
    {
        gridMenu.addAction(QStringLiteral("Открыть рецептуру"));
        listMenu.addAction(QStringLiteral("Новая строка"));
    }
    QWidget* mainWidget() override { return nullptr; }
    QMdiArea* mdiArea() override { return nullptr; }
    void setSearchItemsEnabled(bool) override {}
    QMenu* menu(const QString& name) override
    {
        return name == QLatin1String("keyAct") ? &gridMenu : name == QLatin1String("mnuDeySpr") ? &listMenu : nullptr;
    }
    QMenu gridMenu;
    QMenu listMenu;
};

TEST_F(PlanMenuWindowTest, ARightClickOffersTheActionsOfTheView)
{
    ActionsHost host;
    MainWindowHost::install(&host);
    m_window->refreshOnActivation();
    EXPECT_TRUE(host.gridMenu.menuAction()->isVisible());
    EXPECT_FALSE(host.listMenu.menuAction()->isVisible());
    const QPoint at = grid()->visualItemRect(grid()->item(9, 1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid()->viewport(), &click);
    EXPECT_EQ(grid()->currentRow(), 9);
    EXPECT_EQ(appState().planMenuCellId, 3);
    EXPECT_TRUE(host.gridMenu.isVisible());
    host.gridMenu.hide();
    m_window->runToolbarCommand(QStringLiteral("keyTable"));
    EXPECT_FALSE(host.gridMenu.menuAction()->isVisible());
    EXPECT_TRUE(host.listMenu.menuAction()->isVisible());
    ListViewControl& dishes = *m_window->dishList();
    const QPoint row = dishes.visualItemRect(dishes.topLevelItem(2)).center();
    QContextMenuEvent listClick(QContextMenuEvent::Mouse, row, dishes.viewport()->mapToGlobal(row));
    QApplication::sendEvent(dishes.viewport(), &listClick);
    EXPECT_EQ(dishes.currentRow(), 3);
    EXPECT_TRUE(host.listMenu.isVisible());
    host.listMenu.hide();
    MainWindowHost::install(nullptr);
}

TEST_F(PlanMenuWindowTest, AnalysesThatCannotBeMadeAreRefused)
{
    m_db.exec(QStringLiteral("UPDATE inf SET norms=0"));
    m_db.exec(QStringLiteral("UPDATE type_menu SET status=1 WHERE id=1"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("отключен параметр \"Использовать справочник \"Нормы питания\""));
    msgs.expect(QStringLiteral("можно выполнить только для плана-меню по приемам пищи!"));
    m_window->runToolbarCommand(QStringLiteral("keyAn"));
    m_window->runToolbarMenuCommand(QStringLiteral("keyAnPr"));
    EXPECT_EQ(appState().currentTypeMenuId, 1);
}

TEST_F(PlanMenuWindowTest, TheSectionWidthMovesInStepsOfFifty)
{
    SaveSetting(QStringLiteral("User"), QStringLiteral("minWidthRows"), QStringLiteral("2450"));
    auto* narrower = m_window->findChild<QPushButton*>(QStringLiteral("Вид_0"));
    auto* wider = m_window->findChild<QPushButton*>(QStringLiteral("Вид_1"));
    ASSERT_TRUE(narrower && wider);
    const int output = grid()->columnWidth(5);
    EXPECT_GE(output, 450 / 15);
    narrower->click();
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("minWidthRows"), QString()), QStringLiteral("2450"));
    wider->click();
    wider->click();
    wider->click();
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("minWidthRows"), QString()), QStringLiteral("2600"));
    EXPECT_EQ(grid()->columnWidth(4), 2600 / 15);
    EXPECT_EQ(grid()->columnWidth(5), output);   // the output column keeps its width
    SaveSetting(QStringLiteral("User"), QStringLiteral("minWidthRows"), QStringLiteral("2450"));
}

// The grid keeps the day names and the dish ordinals in its headers, opens at its start, shows every
// output and share in full, scrolls by the wheel, and leaves no "filling" text in the status bar; the
// list view shows every plan day and sorts them by the header.
// The grid shows an eater type only the dishes it is served. A diet type (8) is served none of the shchi its
// diet excludes (output 0) and a copy of it in its place, which the type without the diet (7) is served none
// of; a dish no type has an output of yet (the porridge of day 2) stands in both grids, so that its outputs
// can be set.
TEST_F(PlanMenuWindowTest, TheGridShowsEachEaterTypeOnlyTheDishesItIsServed)
{
    for (const char* sql : {"INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (8, 'Сад (диета)', 'С д', -1, 1, 0)",
                            "INSERT INTO card_recipes (id, cname, number, calories, protein, fat, carbohyd) VALUES (13, 'Щи диетические', '41', 45, 1, 2, 5)",
                            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (13, 8, 200)",
                            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (13, 7, 0)",
                            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 8, 0)",
                            "INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (11, 8, 150)",
                            "INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (4, 1, 2, 13, 1)",
                            "INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (5, 2, 1, 12, 2)"})
        m_db.exec(QString::fromUtf8(sql));
    m_window->menuTypeCombo()->setCurrentIndex(m_window->menuTypeCombo()->findKey(3));
    m_window->menuTypeCombo()->setCurrentIndex(m_window->menuTypeCombo()->findKey(1));
    // What the window shows of an eater type: per day, the dishes with their outputs.
    const auto shown = [this](int eaterType) {
        EXPECT_TRUE(m_window->eaterTypeCombo()->selectKey(eaterType));
        QApplication::processEvents();
        QStringList dishes;
        const PlanMenuGrid& model = m_window->gridModel();
        for (int c = 1; c + 1 < grid()->columnCount(); c += 3)
            for (int r = 1; r < grid()->rowCount(); ++r)
                if (model.rowKinds[size_t(r)] == PlanMenuGridRowKind::Dish && grid()->item(r, c) && !grid()->item(r, c)->text().isEmpty())
                    dishes << grid()->horizontalHeaderItem(c)->text() + QLatin1Char(' ') + grid()->item(r, c)->text() + QLatin1Char('|') +
                                  (grid()->item(r, c + 1) ? grid()->item(r, c + 1)->text() : QString());
        return dishes;
    };
    const QStringList withoutDiet = shown(7), withDiet = shown(8);
    EXPECT_EQ(withoutDiet, QStringList({QStringLiteral("День 1 Чай \"Липа\" - 30|180"), QStringLiteral("День 1 Щи - 12 (7)|200"),
                                        QStringLiteral("День 1 Чай \"Липа\" - 30|180"), QStringLiteral("День 2 Каша - 5|")}))
        << withoutDiet.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(withDiet, QStringList({QStringLiteral("День 1 Чай \"Липа\" - 30|150"), QStringLiteral("День 1 Чай \"Липа\" - 30|150"),
                                     QStringLiteral("День 1 Щи диетические - 41|200"), QStringLiteral("День 2 Каша - 5|")}))
        << withDiet.join(QStringLiteral("; ")).toStdString();
    // The volume row of the diet type's lunch adds up what it is served.
    const PlanMenuGrid& model = m_window->gridModel();
    bool volume = false;
    for (int r = 1; r < model.rowCount; ++r)
        if (model.rowKinds[size_t(r)] == PlanMenuGridRowKind::Volume && model.cells[size_t(r)][2].text == QStringLiteral("350"))
            volume = true;
    EXPECT_TRUE(volume) << "lunch of day 1: 200 g of the diet's shchi and 150 g of tea";
}

TEST_F(PlanMenuWindowTest, TheGridKeepsItsHeadersAndTheListShowsEveryDay)
{
    StatusLog status;
    m_window->menuTypeCombo()->setCurrentIndex(m_window->menuTypeCombo()->findKey(3));
    m_window->menuTypeCombo()->setCurrentIndex(m_window->menuTypeCombo()->findKey(1));
    ASSERT_FALSE(status.texts.isEmpty());
    EXPECT_TRUE(status.texts.contains(QStringLiteral("Идет заполнение планшета.")));
    EXPECT_NE(status.texts.last(), QStringLiteral("Идет заполнение планшета."));

    QTableWidget* g = grid();
    const PlanMenuGrid& model = m_window->gridModel();
    EXPECT_TRUE(g->horizontalHeader()->isVisible());
    EXPECT_TRUE(g->verticalHeader()->isVisible());
    EXPECT_TRUE(g->isRowHidden(0));
    EXPECT_TRUE(g->isColumnHidden(0));
    ASSERT_NE(g->horizontalHeaderItem(1), nullptr);
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), model.cells[0][1].text);
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), model.cells[0][4].text);
    for (int r = 1; r < model.rowCount; ++r)
        EXPECT_EQ(g->verticalHeaderItem(r)->text(), model.cells[r][0].text) << r;
    EXPECT_EQ(g->verticalScrollBar()->value(), 0);
    EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
    // A click on a day's name chooses the day.
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->currentColumn(), 4);
    EXPECT_EQ(ResolveGridCell(model, g->currentRow(), g->currentColumn()).dayId, model.dayIds[4]);

    // Every output, volume and share fits its column.
    for (int c = 2; c < model.columnCount; c += 3) {
        for (int r = 1; r < model.rowCount; ++r) {
            const QTableWidgetItem* item = g->item(r, c);
            if (!item || item->text().isEmpty() || g->isRowHidden(r))
                continue;
            EXPECT_GE(g->columnWidth(c), QFontMetrics(item->font()).horizontalAdvance(item->text()) + 4)
                << "row " << r << " column " << c << ": " << item->text().toStdString();
        }
    }
    auto* wheel = m_window->findChild<GridWheelFilter*>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->hasGrid(g));

    m_window->runToolbarCommand(QStringLiteral("keyTable"));
    QApplication::processEvents();
    ListViewControl& days = *m_window->dayList();
    ASSERT_EQ(days.rowCount(), 2);
    for (int r = 1; r <= days.rowCount(); ++r) {
        const QRect shown = days.visualItemRect(days.topLevelItem(r - 1));
        EXPECT_TRUE(days.viewport()->rect().contains(shown)) << "day " << r << " is on screen " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in " << days.viewport()->width() << "x" << days.viewport()->height();
        EXPECT_GT(shown.width(), days.viewport()->width() / 3) << r;
    }
    // The header sorts the days, a second click the other way round.
    QHeaderView* header = days.header();
    const QPoint dayColumn(header->sectionViewportPosition(1) + 5, 5);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dayColumn);
    EXPECT_EQ(days.text(1, 2), QStringLiteral("День 1"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dayColumn);
    EXPECT_EQ(days.text(1, 2), QStringLiteral("День 2"));
    EXPECT_EQ(days.text(2, 2), QStringLiteral("День 1"));
}

}  // namespace

// Escape in the dish-selection dialog after another dish was chosen asks the question every window
// closed with changes asks: "Отмена" keeps the dialog with the choice, "Нет" closes it and writes
// nothing, "Да" saves the dish into the line. Without a change Escape closes at once.
TEST_F(PlanMenuWindowTest, EscapeWithAnotherDishChosenAsksBeforeTheChoiceIsLost)
{
    const QString question = QStringLiteral("Были внесены изменения. Сохранить и закрыть?");
    const auto chooseKasha = [](DishSelectionDialog& d) {
        d.searchBox()->setText(QStringLiteral("каш"));
        ASSERT_EQ(d.foundList()->rowCount(), 1);
        d.foundList()->setCurrentRow(1);
        d.chooseFoundDish();
    };
    struct Case {
        const char* name;
        bool change;
        QList<MsgAnswer> answers;   // to the question, in turn
        QString firstLine;          // line 1 afterwards
    };
    const Case cases[] = {
        {"no change", false, {}, kStart.first()},
        {"Отмена, then Нет", true, {MsgAnswer::Cancel, MsgAnswer::No}, kStart.first()},
        {"Да", true, {MsgAnswer::Yes}, QStringLiteral("1|1|2|12|1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<bool> openAfter;
        onDialog([&](DishSelectionDialog& d) {
            if (c.change)
                chooseKasha(d);
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            for (const MsgAnswer answer : c.answers)
                msgs.expect(question, answer);
            for (int i = 0; i < std::max<int>(1, static_cast<int>(c.answers.size())); ++i) {
                QTest::keyClick(d.searchBox(), Qt::Key_Escape);
                openAfter << d.isVisible();
            }
            EXPECT_TRUE(msgs.allUsed());
            if (d.isVisible()) {   // the choice stays after "Отмена"
                EXPECT_EQ(d.chosenList()->text(1, 2), QStringLiteral("Каша - 5"));
            }
        });
        key(7, 1, Qt::Key_Return);
        EXPECT_FALSE(openAfter.isEmpty());
        EXPECT_FALSE(openAfter.last());
        if (c.answers.size() > 1) {
            EXPECT_TRUE(openAfter.first());
        }
        EXPECT_EQ(lines().first(), c.firstLine);
        EXPECT_EQ(lines().size(), kStart.size());
    }
}

// A refused output never keeps the dish-selection dialog open: with "-50" typed, "Отмена" and Esc cancel
// at once and nothing is written.
TEST_F(PlanMenuWindowTest, ARefusedOutputNeverStopsCancelling)
{
    const QStringList before = lines();
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Отмена");
        bool closed = false;
        onDialog([byEscape, &closed](DishSelectionDialog& d) {
            ASSERT_EQ(d.chosenList()->rowCount(), 1);
            QLineEdit* output = d.outputBox();
            output->setFocus();
            output->selectAll();
            TypeKeys(output, QStringLiteral("-50"));
            ScriptedMessages none;
            if (byEscape) {
                QTest::keyClick(output, Qt::Key_Escape);
            } else {
                auto* cancel = d.findChild<QPushButton*>(QStringLiteral("Cancel"));
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
            closed = !d.isVisible();
        });
        key(7, 1, Qt::Key_Return);
        EXPECT_TRUE(closed);
        EXPECT_EQ(lines(), before);
    }
}

// The analyses and the forms behind the toolbar's arrows stand in the grid's «Действия» too, so the
// keyboard reaches each (Alt+Д, the menu key), once however often the window comes back.
TEST_F(PlanMenuWindowTest, TheFormsBehindTheArrowsStandInTheActionsMenu)
{
    ActionsHost host;
    MainWindowHost::install(&host);
    m_window->refreshOnActivation();
    m_window->refreshOnActivation();
    QStringList submenus;
    QStringList printed;
    for (QAction* a : host.gridMenu.actions()) {
        if (!a->menu())
            continue;
        submenus << a->text();
        if (a->text() == QStringLiteral("Печать"))
            for (QAction* form : a->menu()->actions())
                printed << form->text();
    }
    EXPECT_EQ(submenus, (QStringList{QStringLiteral("Анализ"), QStringLiteral("Печать")}));
    for (const char* form : {"План-меню (планшет)", "План-меню по блюдам (по СанПиН)", "Технологические карты", "Калькуляционная карточка"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(form))) << form;
    EXPECT_EQ(host.gridMenu.actions().first()->text(), QStringLiteral("Открыть рецептуру"));
    MainWindowHost::install(nullptr);
}

/*
 * Checks the plan menu at two levels against a small database built afresh for every test: the
 * query, edit and grid-building functions called directly, and PlanMenuWindow driven through
 * toolbar commands, key presses and scripted message answers. Both levels reach the database
 * through appState().currentDatabase, so the fixture opens it before a test body runs. The window
 * tests act on the controls and then read the result back from the lists, the grid or plan_menu
 * itself. Expected values follow from the ids inserted in SetUp, so changing a row there shifts
 * expectations in many tests.
 */
#include "MenuDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/planning/PlanMenuGrid.h"
#include "logic/planning/PlanMenuLists.h"
#include "menus/PlanMenuWindowRegistration.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Holds two menu types that differ in status, which selects the grouping: type 1 (status 2) groups
// dishes by meal, type 2 (status 1) by dish category. Type 1 owns days 1 and 2, type 2 owns day 3.
// Day 2 has no plan lines on purpose, to cover the empty day.
class PlanMenuListsTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp and googletest skips the test body, so no test runs without
    // an open database.
    void SetUp() override
    {
        const QString path = m_dir.file(QStringLiteral("work.db"));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, true));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, false));
        appState().currentDatabase = db::Database::open(path, true);
        // The edit lock is a saved setting and EditLockRefusesEveryChange leaves it at "1";
        // resetting it here keeps the other tests able to edit.
        SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("0"));
        SaveSetting(QStringLiteral("User"), QStringLiteral("DG6"), QStringLiteral("0"));
        // These tables are emptied first so that the fixed ids below cannot collide with rows
        // already there, and so that meals and categories are exactly the ones inserted here.
        exec(QStringLiteral("DELETE FROM eating"));
        exec(QStringLiteral("DELETE FROM type_meal"));
        exec(QStringLiteral("DELETE FROM card_recipes"));
        exec(QStringLiteral("INSERT INTO type_menu (id, tname, status, sezon) VALUES (1, 'Осень', 2, 1)"));
        exec(QStringLiteral("INSERT INTO type_menu (id, tname, status, sezon) VALUES (2, 'Школа', 1, 1)"));
        exec(QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (1, 1, 'День 1')"));
        exec(QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (2, 1, 'День 2')"));
        exec(QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (3, 2, 'День 1')"));
        exec(QStringLiteral("INSERT INTO eating (id, ename) VALUES (1, 'Завтрак')"));
        exec(QStringLiteral("INSERT INTO eating (id, ename) VALUES (2, 'Обед')"));
        exec(QStringLiteral("INSERT INTO type_meal (id, tname) VALUES (1, 'Супы')"));
        exec(QStringLiteral("INSERT INTO type_meal (id, tname) VALUES (2, 'Напитки')"));
        // Щи has both number and numRec and is shown as "12 (7)"; Чай has no numRec and is shown
        // as plain "30".
        exec(QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal, number, numRec) VALUES (10, 'Щи', 1, '12', '7')"));
        exec(QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal, number) VALUES (11, 'Чай', 2, '30')"));
        exec(QStringLiteral("INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 1, 2, 10, 1)"));
        exec(QStringLiteral("INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (2, 1, 1, 11, 2)"));
        exec(QStringLiteral("INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (3, 1, 2, 11, 2)"));
        exec(QStringLiteral("INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (4, 3, 1, 11, 2)"));
        exec(QStringLiteral("INSERT INTO plan_menu (id, id_day, id_eating, id_card_recipes, id_type_meal) VALUES (5, 3, 2, 10, 1)"));
    }
    // Runs before the fixture's members are destroyed, so the shared database pointer is dropped
    // while m_dir still exists.
    void TearDown() override { appState().currentDatabase.reset(); }
    void exec(const QString& sql) { appState().currentDatabase->execute(sql); }
    QStringList rows(const QString& sql) { return QueryRows(sql); }
    // Flattens each row to group|dish|number|cardId|lineId, so one comparison covers both the
    // contents and the order of the rows.
    static QStringList texts(const std::vector<PlanDishRow>& lines)
    {
        QStringList out;
        for (const PlanDishRow& l : lines)
            out << l.group + QLatin1Char('|') + l.dish + QLatin1Char('|') + l.number + QLatin1Char('|')
                    + QString::number(l.cardId) + QLatin1Char('|') + QString::number(l.lineId);
        return out;
    }
    TempDir m_dir;
};

TEST_F(PlanMenuListsTest, DishesOfADayByMealOrByCategory)
{
    // By meal: meals in id order, within a meal by line id; the recipe number follows in parentheses.
    EXPECT_EQ(texts(ReadDayDishes(1, 2)),
              (QStringList{QStringLiteral("Завтрак|Чай|30|11|2"), QStringLiteral("Обед|Щи|12 (7)|10|1"),
                           QStringLiteral("Обед|Чай|30|11|3")}));
    // By dish category: the category of each line's tech card.
    EXPECT_EQ(texts(ReadDayDishes(3, 1)),
              (QStringList{QStringLiteral("Супы|Щи|12 (7)|10|5"), QStringLiteral("Напитки|Чай|30|11|4")}));
    // Day 2 exists but has no lines, while day 0 does not exist; both give an empty result rather
    // than an error.
    EXPECT_TRUE(ReadDayDishes(2, 2).empty());
    EXPECT_TRUE(ReadDayDishes(0, 2).empty());
}

TEST_F(PlanMenuListsTest, PlanDaysAndStatus)
{
    const auto days = ReadPlanDays(1);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].name, QStringLiteral("День 1"));
    EXPECT_EQ(days[1].id, 2);
    EXPECT_TRUE(ReadPlanDays(0).empty());
    // The second argument is the fallback: menu type 2 exists and yields its stored status 1,
    // while the unknown type 77 yields the 9 passed in.
    EXPECT_EQ(MenuTypeStatus(2, 9), 1);
    EXPECT_EQ(MenuTypeStatus(77, 9), 9);
}

TEST_F(PlanMenuListsTest, DeletionIsWholeOrNothing)
{
    EXPECT_EQ(DeletePlanMenuLines({1, 3}), 2);
    EXPECT_EQ(rows(QStringLiteral("select id from plan_menu order by id")),
              (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5")}));
    // A database that fails lets its error through to the caller, who reports it.
    appState().currentDatabase->close();
    EXPECT_THROW(DeletePlanMenuLines({2, 4}), db::DbError);
}

// Eater types 1 and 2 have status -1 and get a column each. Type 3 has status 0 and gets none,
// although an output of 300 is stored for it.
TEST_F(PlanMenuListsTest, OutputsViewLooksUpEachEaterTypesOutput)
{
    exec(QStringLiteral("DELETE FROM type_eating"));
    exec(QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu) VALUES (1, 'Ясли', 'Я.1', -1, 1)"));
    exec(QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu) VALUES (2, 'Сад', 'С', -1, 1)"));
    exec(QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu) VALUES (3, 'Гости', 'Г', 0, 1)"));
    exec(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 1, 150)"));
    exec(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 2, 200)"));
    exec(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 3, 300)"));
    exec(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (11, 2, 180)"));
    // This flag in the database is what ShowDishOutputs reads, so it has to be set before the
    // window fills its list.
    exec(QStringLiteral("UPDATE inf SET galka=-1"));
    EXPECT_TRUE(ShowDishOutputs());
    const OutputsView view = BuildOutputsView(1, 1, 2);
    // The dot in the short name "Я.1" becomes an underscore in the caption. Captions count from 0
    // and list columns from 1, so "Я_1" at index 4 is list column 5.
    EXPECT_EQ(view.captions,
              (QStringList{QString(), QStringLiteral("Прием пищи"), QStringLiteral("Блюдо"), QStringLiteral("Номер рецептуры"),
                           QStringLiteral("Я_1"), QStringLiteral("С"), QStringLiteral("cid"), QStringLiteral("p.id")}));

    appState().windowCode = KindPlanMenu;
    PlanMenuWindow window;
    window.show();
    // A menu type grouped by meal opens in the grid, so the window tests that work on the dish
    // list switch to the table view first.
    window.runToolbarCommand(QStringLiteral("keyTable"));
    ListViewControl& dishes = *window.dishList();
    // ASSERT rather than EXPECT, because the checks below read rows that would not exist if the
    // count were wrong.
    ASSERT_EQ(dishes.rowCount(), 3);
    // Завтрак: Чай (no output for "Я.1"); Обед: Щи, Чай.
    EXPECT_EQ(dishes.rowKey(1), QStringLiteral("R2"));
    // A missing output is shown as a single space, not as an empty string. Чай has an output for
    // eater type 2 alone, hence the 180 in the next column.
    EXPECT_EQ(dishes.text(1, 5), QStringLiteral(" "));
    EXPECT_EQ(dishes.text(1, 6), QStringLiteral("180"));
    EXPECT_EQ(dishes.text(2, 3), QStringLiteral("Щи"));
    EXPECT_EQ(dishes.text(2, 4), QStringLiteral("12 (7)"));
    EXPECT_EQ(dishes.text(2, 5), QStringLiteral("150"));
    EXPECT_EQ(dishes.text(2, 6), QStringLiteral("200"));
    // The last column carries the plan_menu id of the line, here 1 for Щи at lunch.
    EXPECT_EQ(dishes.text(2, 8), QStringLiteral("1"));

    // Without the option the plain list comes back.
    exec(QStringLiteral("UPDATE inf SET galka=0"));
    // The option is read again on refresh, so the open window changes layout. With the two output
    // columns gone, the list shrinks from 8 columns to 6 and the line id moves from column 8 to
    // column 6.
    window.ref();
    EXPECT_EQ(dishes.columnCount(), 6);
    EXPECT_EQ(dishes.text(2, 6), QStringLiteral("1"));
}

TEST_F(PlanMenuListsTest, MovingExchangesTwoLinesAndDeletingAPlanMenuKeepsItsDays)
{
    ExchangePlanMenuLines(1, 3);
    EXPECT_EQ(rows(QStringLiteral("select id, id_day, id_eating, id_card_recipes, id_type_meal from plan_menu where id in (1,3) order by id")),
              (QStringList{QStringLiteral("1|1|2|11|2"), QStringLiteral("3|1|2|10|1")}));
    EXPECT_THROW(ExchangePlanMenuLines(1, 99), db::DbError);
    EXPECT_EQ(rows(QStringLiteral("select id_card_recipes from plan_menu where id=1")), QStringList{QStringLiteral("11")});

    EXPECT_EQ(MenuTypeLineCount(1), 3);
    EXPECT_EQ(DeleteMenuTypeLines(1), 3);
    EXPECT_EQ(rows(QStringLiteral("select id from plan_menu order by id")), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from days where id_type_menu=1")), QStringList{QStringLiteral("2")});
}

TEST_F(PlanMenuListsTest, WindowMovesLinesAndDeletesThePlanMenu)
{
    exec(QStringLiteral("UPDATE inf SET galka=0"));
    appState().windowCode = KindPlanMenu;
    PlanMenuWindow window;
    window.show();
    window.runToolbarCommand(QStringLiteral("keyTable"));
    ListViewControl& dishes = *window.dishList();
    ASSERT_EQ(dishes.rowCount(), 3);
    dishes.setCurrentRow(3);
    window.runToolbarCommand(QStringLiteral("keyUp"));
    EXPECT_EQ(dishes.text(2, 3), QStringLiteral("Чай"));
    EXPECT_EQ(dishes.text(3, 3), QStringLiteral("Щи"));
    EXPECT_EQ(dishes.currentRow(), 2);
    // The first line up does nothing.
    dishes.setCurrentRow(1);
    window.runToolbarCommand(QStringLiteral("keyUp"));
    EXPECT_EQ(dishes.text(1, 3), QStringLiteral("Чай"));
    {
        ScriptedMessages msgs;
        // The answer must be queued before the command that raises the question. Cancel has to
        // leave all three lines in place.
        msgs.expect(QStringLiteral("Удалить план-меню \"Осень"), MsgAnswer::Cancel);
        window.runToolbarCommand(QStringLiteral("keyDelAll"));
    }
    EXPECT_EQ(MenuTypeLineCount(1), 3);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить план-меню \"Осень"), MsgAnswer::Ok);
        window.runToolbarCommand(QStringLiteral("keyDelAll"));
    }
    EXPECT_EQ(MenuTypeLineCount(1), 0);
    EXPECT_EQ(dishes.rowCount(), 0);
    {
        ScriptedMessages msgs;
        // The plan is empty by now, so the command gives a notice instead of asking for
        // confirmation.
        msgs.expect(QStringLiteral("Нет данных в выбранном план-меню"));
        window.runToolbarCommand(QStringLiteral("keyDelAll"));
    }
}

TEST_F(PlanMenuListsTest, WindowShowsDaysAndDeletesDishes)
{
    // Removing any earlier registration first proves that RegisterPlanMenuWindow itself makes the
    // window openable.
    WindowRouter::unregisterFactory(WindowClass::PlanMenuWindow);
    RegisterPlanMenuWindow();
    EXPECT_TRUE(WindowRouter::canOpen(KindPlanMenu));
    appState().windowCode = KindPlanMenu;
    PlanMenuWindow window;
    window.show();
    window.runToolbarCommand(QStringLiteral("keyTable"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("План-меню"));
    ASSERT_EQ(window.menuTypeCombo()->count(), 2);
    ListViewControl& days = *window.dayList();
    ListViewControl& dishes = *window.dishList();
    ASSERT_EQ(days.rowCount(), 2);
    EXPECT_EQ(days.text(1, 2), QStringLiteral("День 1"));
    // Bold marks the day whose dishes are on display; it moves to row 2 when the second day is
    // shown further down.
    EXPECT_TRUE(days.isBold(1, 2));
    ASSERT_EQ(dishes.rowCount(), 3);
    EXPECT_EQ(dishes.text(2, 3), QStringLiteral("Щи"));
    EXPECT_EQ(dishes.text(2, 6), QStringLiteral("1"));

    // Delete in the dish list asks, then deletes the selected line only.
    dishes.setCurrentRow(2);
    dishes.setFocus();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::No);
        QTest::keyClick(&dishes, Qt::Key_Delete);
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from plan_menu where id_day=1")), QStringList{QStringLiteral("3")});
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::Yes);
        QTest::keyClick(&dishes, Qt::Key_Delete);
    }
    EXPECT_EQ(rows(QStringLiteral("select id from plan_menu where id_day=1 order by id")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    // The list has to reload by itself after the deletion, since the test does not call ref().
    EXPECT_EQ(dishes.rowCount(), 2);

    // The second day shows no dishes but is marked.
    days.setCurrentRow(2);
    window.showDayDishes(2);
    EXPECT_EQ(dishes.rowCount(), 0);
    EXPECT_TRUE(days.isBold(2, 2));
    EXPECT_FALSE(days.isBold(1, 2));

    // A menu type built by dish categories groups by category.
    window.menuTypeCombo()->setCurrentIndex(window.menuTypeCombo()->findKey(2));
    ASSERT_EQ(days.rowCount(), 1);
    EXPECT_EQ(dishes.columnCaption(2), QStringLiteral("Категория блюда"));
    EXPECT_EQ(dishes.text(1, 2), QStringLiteral("Супы"));
    // SetIds publishes the selected day to the shared state. The 3 is the id of that day, not its
    // row, which is 1.
    window.SetIds();
    EXPECT_EQ(appState().currentRecordId, 3);
}

TEST_F(PlanMenuListsTest, EditLockRefusesEveryChange)
{
    appState().windowCode = KindPlanMenu;
    PlanMenuWindow window;
    window.show();
    window.runToolbarCommand(QStringLiteral("keyTable"));
    // Saved after the window is open, so the test passes only if the lock is looked up when a
    // change is attempted, not remembered from construction.
    SaveSetting(QStringLiteral("User"), QStringLiteral("zapretPlM"), QStringLiteral("1"));
    ListViewControl& dishes = *window.dishList();
    dishes.setCurrentRow(1);
    {
        ScriptedMessages msgs;
        // Two refusals are expected, one for the Delete key and one for keyAdd.
        msgs.expect(QStringLiteral("план-меню запрещено редактировать"));
        msgs.expect(QStringLiteral("план-меню запрещено редактировать"));
        QTest::keyClick(&dishes, Qt::Key_Delete);
        window.runToolbarCommand(QStringLiteral("keyAdd"));
    }
    // Keys with Shift do nothing at all.
    QTest::keyClick(&dishes, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from plan_menu")), QStringList{QStringLiteral("5")});
}

// Each day takes three columns: dish, output and a zero-width one. A meal block has a header row,
// two rows per place (the dish and a spacer) and two closing rows, the first being the volume row.
// That gives 1 + 2 * 1 + 2 = 5 rows for Завтрак and 1 + 2 * 2 + 2 = 7 for Обед; with the day
// header, 13.
TEST_F(PlanMenuListsTest, GridOfDaysByMealsAndItsCells)
{
    exec(QStringLiteral("DELETE FROM type_eating"));
    exec(QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu) VALUES (7, 'Сад', 'С', -1, 1)"));
    exec(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (11, 7, 180)"));
    const PlanMenuGrid g = BuildPlanMenuGrid(1, 7);
    // Two days: 1 + 3 * 2 columns. Meals: Завтрак (1 place) rows 1..5, Обед (2 places) rows 6..12.
    EXPECT_EQ(g.columnCount, 7);
    EXPECT_EQ(g.rowCount, 13);
    EXPECT_EQ(g.cells[0][1].text, QStringLiteral("День 1"));
    EXPECT_EQ(g.cells[0][4].text, QStringLiteral("День 2"));
    EXPECT_EQ(g.columnWidths[3], 0);
    EXPECT_EQ(g.cells[1][1].text, QStringLiteral("Завтрак"));
    EXPECT_EQ(g.cells[2][1].text, QStringLiteral("Чай - 30"));
    EXPECT_EQ(g.cells[2][2].text, QStringLiteral("180"));
    EXPECT_EQ(g.cells[6][1].text, QStringLiteral("Обед"));
    EXPECT_EQ(g.cells[7][1].text, QStringLiteral("Щи - 12 (7)"));
    // Щи has no output for eater type 7; unlike the dish list, which shows a space, the grid
    // leaves the cell text empty.
    EXPECT_EQ(g.cells[7][2].text, QString());
    EXPECT_EQ(g.cells[9][1].text, QStringLiteral("Чай - 30"));
    EXPECT_EQ(g.rowHeights[8], 0);
    EXPECT_EQ(g.cells[11][1].text, QStringLiteral("Суммарный объем (0г)"));
    // The sum of the lunch outputs on day 1: nothing for Щи plus 180 for Чай.
    EXPECT_EQ(g.cells[11][2].text, QStringLiteral("180"));

    // A cell position and the ids it must resolve to; 0 means that the cell does not stand for
    // such an item. A cell with a meal but no line is how a whole meal is addressed.
    struct Case {
        int row, column;
        long long card, meal, day, line;
    };
    const Case cases[] = {
        {7, 1, 10, 2, 1, 1},   // a dish cell
        {7, 2, 10, 2, 1, 1},   // its output cell
        {6, 2, 0, 2, 1, 0},    // the output half of a meal header keeps the meal
        {7, 4, 0, 2, 2, 0},    // an empty place of day 2 resolves to its block's meal
        {3, 5, 0, 1, 2, 0},    // a spacer of an output column walks up to its meal
        {11, 1, 0, 2, 1, 0},   // the volume row
        {0, 1, 0, 0, 1, 0},    // the day header
        {2, 0, 0, 0, 0, 0},    // the fixed column
    };
    // The row and column are streamed into each check because the loop goes on after a failure,
    // and the message would otherwise not tell which case broke.
    for (const Case& c : cases) {
        const PlanMenuCellIds ids = ResolveGridCell(g, c.row, c.column);
        EXPECT_EQ(ids.cardId, c.card) << c.row << "," << c.column;
        EXPECT_EQ(ids.mealId, c.meal) << c.row << "," << c.column;
        EXPECT_EQ(ids.dayId, c.day) << c.row << "," << c.column;
        EXPECT_EQ(ids.lineId, c.line) << c.row << "," << c.column;
    }
    EXPECT_EQ(BuildPlanMenuGrid(1, 7, 3).focusRow, 9);
    EXPECT_EQ(BuildPlanMenuGrid(77, 7).columnCount, 1);
}

TEST_F(PlanMenuListsTest, WindowOpensInTheGridAndDeletesAMeal)
{
    appState().windowCode = KindPlanMenu;
    PlanMenuWindow window;
    window.show();
    ASSERT_TRUE(window.gridViewMode());
    QTableWidget* grid = window.grid();
    ASSERT_EQ(grid->columnCount(), 7);
    grid->setCurrentCell(6, 2);   // the meal header Обед of day 1
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить все блюда из выбранного приема пищи?"), MsgAnswer::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
    }
    EXPECT_EQ(rows(QStringLiteral("select id from plan_menu where id_day=1")), QStringList{QStringLiteral("2")});
    // The corner cell belongs to no meal or dish, so Delete is refused with a notice.
    grid->setCurrentCell(0, 0);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Невозможно выполнить операцию."));
        QTest::keyClick(grid, Qt::Key_Delete);
    }
    // A menu type built by dish categories opens in the list view.
    window.menuTypeCombo()->setCurrentIndex(window.menuTypeCombo()->findKey(2));
    EXPECT_FALSE(window.gridViewMode());
}

}  // namespace

// The list window's "Новая запись", "Ввести на основании" and "Обновить МТ" by window code, against a
// fake list window: the questions and warnings each code shows and what it hands over to.
#include "FlowTest.h"

#include "data/common/WindowCodes.h"
#include "platform/core/Settings.h"
#include "store/flows/NewListRecord.h"

#include <functional>
#include <vector>

namespace {

using Prepare = std::function<void(FlowDatabase&, FakeListWindow&)>;
using Run = void (*)(ListWindow&);

// One row of the table: prepare plants the data, run is called on a fake window of that code,
// boxes scripts the message boxes with their answers, and handedOver is compared with the log. The
// log is compared whole, so an empty handedOver asserts that nothing was opened.
struct DispatchCase {
    const char* name;
    int code;
    Run run;
    Prepare prepare;
    std::vector<std::pair<const char*, MsgAnswer>> boxes;
    QStringList handedOver;
    int windowCodeAfter = -1;   // -1: not checked
};

// Fills the master list with ids from 101 up, so row 2 has id 102, and leaves the group of row 2
// blank for the test that looks further up for one. The parameter selected counts from 1; 0 leaves
// no row chosen.
void rows(FakeListWindow& w, int count, int selected = 0)
{
    for (int i = 1; i <= count; ++i)
        FakeListWindow::addRow(w.masterList(), {QStringLiteral("строка %1").arg(i), i == 2 ? QString() : QStringLiteral("Группа %1").arg(i)},
                               100 + i);
    // Drops whatever choice the filling left behind, so that the cases with no row chosen really
    // start without one.
    w.masterList().clearSelection();
    w.masterList().setCurrentRow(0);
    if (selected)
        FakeListWindow::choose(w.masterList(), {selected});
}

// Makes the preparation for windows filtered by an owner book, such as product groups. key is the
// chosen owner and count the number of owners on offer: owner(0, 3) has groups with none chosen,
// owner(0, 0) an empty book. The last two arguments go on to rows.
Prepare owner(int key, int count = 1, int rowCount = 0, int selected = 0)
{
    // Captured by value, because the lambda runs from the case table after this call has returned
    // and its parameters are gone.
    return [=](FlowDatabase&, FakeListWindow& w) {
        if (key)
            w.filters[0] = key;
        w.filterCounts[0] = count;
        w.filterTexts[0] = QStringLiteral("Овощи");
        rows(w, rowCount, selected);
    };
}

const char* const noGroups =
    "Справочник групп продуктов пуст. Сначала заполните справочник \"Группы продуктов\", после чего можно будет создавать и/или "
    "редактировать справочник продуктов. Открыть справочник групп продуктов?";

// Every reference book a new record's editor needs filled first has a row.
class Dispatch : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        const std::pair<const char*, const char*> books[] = {{"type_meal", "tname"},   {"type_culinary", "cname"}, {"product_group", "pname"},
                                                             {"products", "pname"},    {"vitamin", "vname"},       {"STORAGES", "name"},
                                                             {"receptur", "namev"},    {"eating", "ename"}};
        // Only an empty book gets a row, so data already there stays as it is. The table's cases
        // of an empty owner book set the window's filter count to 0 instead.
        for (const auto& [table, field] : books)
            if (db.count(QStringLiteral("select * from %1").arg(QString::fromLatin1(table))) == 0)
                db.exec(QStringLiteral("insert into %1 (%2) values (\"x\")").arg(QString::fromLatin1(table), QString::fromLatin1(field)));
        db.eaterType(0, QStringLiteral("Дети"));
    }
};

TEST_F(Dispatch, EveryWindowCodeReachesItsFlowOrEditor)
{
    // Reading two rows: "food norms" plants owner 2 and three rows with the second chosen, and
    // expects dialog 8 to get 2 as p2 and 0 as p3. "recipes of a dish" also picks row 2, and its
    // id, 102, arrives in both.
    const std::vector<DispatchCase> cases = {
        {"menu-requirements without day menus", KindMenuRequirements, NewListRecord, {},
         {{"Нет документов меню на день. Создание меню-требования невозможно.", MsgAnswer::Ok}}, {}},
        {"menu-requirements: the day-menu chooser", KindMenuRequirements, NewListRecord,
         [](FlowDatabase& db, FakeListWindow&) { db.dayMenu("5", QDate(2024, 3, 1)); }, {},
         {"choose \"Выберите меню на день:\" from №5 от 01.03.2024"}},
        {"day menus: fill question, then the dialog", KindDayMenus, NewListRecord, {}, {{"Заполнить меню из плана-меню?", MsgAnswer::No}},
         {"plan days"}},
        {"receipts without open orders: a new receipt", KindReceipts, NewListRecord, {}, {}, {"document 24 0"}, KindReceipts},
        {"plan days of an empty menu type: the days made", KindPlanDays, NewListRecord,
         [](FlowDatabase& db, FakeListWindow& w) { w.filters[0] = int(db.menuType("Сад", 2)); }, {}, {"create days", "dialog 31 p2"}},
        {"plan days of a menu type with days: one new day", KindPlanDays, NewListRecord,
         [](FlowDatabase& db, FakeListWindow& w) {
             // With a day already present the flow goes straight to the dialog; for the empty menu
             // type above, the creation of its days comes first.
             const long long type = db.menuType("Сад", 2);
             db.planDay(type, "День 1");
             w.filters[0] = int(type);
         },
         {}, {"dialog 31 p2"}},
        {"plan days without menu types", KindPlanDays, NewListRecord, owner(0, 0),
         {{"Справочник типов меню пуст. Сначала заполните справочник \"Типы меню\", после чего можно будет создавать и/или "
           "редактировать справочник плановых дней. Открыть справочник типов меню?",
           MsgAnswer::No}},
         {}},
        {"menu types", KindMenuTypes, NewListRecord, {}, {}, {"dialog 35 p2 0 p3 0"}},
        {"products of a group", KindProducts, NewListRecord, owner(4), {}, {"window 56 day menu 0 record 0"}},
        {"products, groups but none chosen", KindProducts, NewListRecord, owner(0, 3), {}, {}},
        {"products without groups: Yes opens the groups", KindProducts, NewListRecord, owner(0, 0), {{noGroups, MsgAnswer::Yes}}, {},
         KindProductGroups},
        {"food norms", KindFoodNorms, NewListRecord, owner(2, 1, 3, 2), {}, {"dialog 8 p2 2 p3 0"}},
        {"food norms without eater types", KindFoodNorms, NewListRecord, owner(0, 0),
         {{"Справочник типов довольствующихся пуст или все типы не стоят на довольствии. Сначала заполните и/или измените "
           "справочник \"Типы довольствующихся\"",
           MsgAnswer::No}},
         {}},
        {"vitamin contents of a product", KindVitaminContents, NewListRecord, owner(1, 1, 2, 1), {}, {"dialog 14 p2 0 p3 101"}},
        {"vitamin contents, no product chosen", KindVitaminContents, NewListRecord, owner(1, 1, 2),
         {{"Сначала выберите продукт, для которого необходимо ввести содержание витаминов.", MsgAnswer::Ok}}, {}},
        {"vitamin contents of an empty group", KindVitaminContents, NewListRecord, owner(1, 1),
         {{"Список продуктов для группы продуктов \"Овощи\" пуст.", MsgAnswer::Yes}}, {}, KindProducts},
        {"vitamin contents without groups", KindVitaminContents, NewListRecord, owner(0, 0),
         {{"Списки групп продуктов и продуктов пусты.", MsgAnswer::No}}, {}},
        {"recipes of a dish", KindRecipes, NewListRecord, owner(0, 1, 2, 2), {}, {"dialog 4 p2 102 p3 102"}},
        {"recipes, no dish chosen: nothing opens", KindRecipes, NewListRecord, owner(0, 1, 2),
         {{"Сначала выберите блюдо, для которого необходимо ввести рецептуру.", MsgAnswer::Ok}}, {}},
        {"outputs without dishes", KindOutputs, NewListRecord, owner(0, 1),
         {{"Список блюд пуст. Сначала заполните справочник \"Технологические карты\", после чего можно будет вводить выходы.",
           MsgAnswer::No}},
         {}},
        {"outputs of a dish", KindOutputs, NewListRecord, owner(0, 1, 1, 1), {}, {"dialog 5 p2 101 p3 0"}},
        {"store balances", KindStoreBalances, NewListRecord, owner(3, 1, 1, 1), {}, {"dialog 19 p2 3 p3 101"}},
        {"dishes: a new card", KindDishes, NewListRecord, {}, {}, {"window 54 day menu 0 record 0"}},
        {"units", KindUnits, NewListRecord, {}, {}, {"dialog 30 p2 0 p3 0"}},
        {"entry on an empty journal", KindOrders, EnterOnBasis, {},
         {{"Нет документов для выполнения данной функции. Сначала выберите документ.", MsgAnswer::Ok}}, {}},
        {"entry on a day menu without eaters", KindDayMenus, EnterOnBasis, [](FlowDatabase&, FakeListWindow& w) { rows(w, 1, 1); },
         {{"Сначала введите количество питающихся.", MsgAnswer::Ok}}, {}},
        {"entry on another journal", KindProducts, EnterOnBasis, [](FlowDatabase&, FakeListWindow& w) { rows(w, 1, 1); }, {}, {}},
        {"menu-requirement journal empty", KindMenuRequirements, ReportEmptyMenuRequirementJournal, {},
         {{"Не найдены меню-требования", MsgAnswer::Ok}}, {}},
        {"menu-requirement journal with rows", KindMenuRequirements, ReportEmptyMenuRequirementJournal,
         [](FlowDatabase&, FakeListWindow& w) { rows(w, 1); }, {}, {}},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. The chooser case leaves a day menu and the plan-day cases
        // leave menu types and days, which later cases would otherwise find.
        db.execAll({QStringLiteral("delete from day_menu"), QStringLiteral("delete from type_menu"), QStringLiteral("delete from days")});
        log.clear();
        // Application state outlives a case too; cleared here, a value left by an earlier case
        // cannot satisfy the checks below.
        appState().windowCode = 0;
        appState().typeMenuAddedFromList = false;
        appState().currentDayMenuId = 0;
        FakeListWindow window(c.code);
        // A case that plants nothing has an empty std::function, and calling one throws
        // std::bad_function_call.
        if (c.prepare)
            c.prepare(db, window);
        {
            // Each case has its own script of boxes, confined to this block, so an expected box
            // cannot carry over to the next case.
            ScriptedMessages boxes;
            for (const auto& [text, answer] : c.boxes)
                boxes.expect(QString::fromUtf8(text), answer);
            c.run(window);
        }
        QStringList handed = log;
        // Ids come from the database and cannot stand in the table, so both kinds of entry are cut
        // to a fixed start. What followed is dropped as well: these cases check which dialog
        // opens, not its arguments.
        for (QString& line : handed)   // the menu type's id is not the point
            if (line.startsWith(QStringLiteral("create days")))
                line = QStringLiteral("create days");
            else if (line.startsWith(QStringLiteral("dialog 31")))
                line = QStringLiteral("dialog 31 p2");
        EXPECT_EQ(handed, c.handedOver);
        if (c.windowCodeAfter >= 0)
            EXPECT_EQ(appState().windowCode, c.windowCodeAfter);
        // The flag was cleared before the case, so it must have been set during it.
        if (c.code == KindMenuTypes)
            EXPECT_TRUE(appState().typeMenuAddedFromList);
    }
}

TEST_F(Dispatch, FoodNormsTakeTheGroupOfTheNearestRowAbove)
{
    FakeListWindow window(KindFoodNorms);
    // The rows read "Группа 1", blank, "Группа 3" with the second chosen, so the search must go up
    // and not down.
    owner(2, 1, 3, 2)(db, window);   // row 2 has no group: row 1's is taken
    appState().presetText1.clear();
    NewListRecord(window);
    EXPECT_EQ(appState().presetText1, QStringLiteral("Группа 1"));
}

TEST_F(Dispatch, PlanDaysCreatedReloadTheListAndOpenNoDialog)
{
    FakeListWindow window(KindPlanDays);
    window.filters[0] = int(db.menuType(QStringLiteral("Сад"), 2));
    // In the table's case the same start goes on to dialog 31 after "create days"; with this flag
    // set the days count as made, and the flow ends with a reload of the list.
    daysToCreate = true;
    NewListRecord(window);
    // Only the number of entries is checked, since the entry carries the menu type's id.
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(window.log, QStringList{"ref"});
}

}  // namespace

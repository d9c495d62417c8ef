/*
 * Saves lines of a plan menu and of a day menu through RunSaveSequence on a dialog without a
 * window. Each test fills the tables, sets the application state that tells the save where it is,
 * fills the fields by index and scripts the messages to come. The two kinds treat a dish without
 * outputs differently: the plan menu warns and saves, the day menu refuses. The result is checked
 * by the outcome, the focused field and the stored rows.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "records/saving/SaveSequence.h"

#include <gtest/gtest.h>

namespace {

FakeRecordDialog menuDialog(int kind, int typeMenuStatus)
{
    // Has to come before BuildFieldDescriptors(), which looks the fields up by kind.
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    // The application state is shared between tests, so it is set anew here. Record id 0 without
    // the copy flag means that a new record is being added.
    s.currentRecordId = 0;
    s.copyRecord = false;
    s.windowCode = kind;
    s.typeMenuStatus = typeMenuStatus;
    FakeRecordDialog dialog(kind, BuildFieldDescriptors(kind).fields);
    // Marks the dialog as changed, as typing into it would.
    dialog.modified(true);
    return dialog;
}

// Menu type 1 by meals with day 1, holding soup 10 at lunch 5; soup has an output for eater type 2 of
// menu type 1 and a recipe; tea 11 has neither.
void fillPlanMenu(SavingDatabase& file)
{
    // The ids are fixed so that the combo keys in the tests can name these rows directly.
    file.execAll({QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (1, 'Осень', 2)"),
                  QStringLiteral("INSERT INTO type_eating (id, shname, status, id_type_menu) VALUES (2, 'Сад', -1, 1)"),
                  QStringLiteral("INSERT INTO eating (id, ename) VALUES (5, 'Обед')"),
                  QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (10, 'Суп', 3)"),
                  QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (11, 'Чай', 4)"),
                  QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 2, 200)"),
                  QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto) VALUES (10, 7, 10, 8)"),
                  QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (1, 1, 'День 1')"),
                  QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_type_meal, id_card_recipes) VALUES (1, 5, 0, 10)")});
}

// The keys are card_recipes ids: 10 has outputs and a recipe, 11 has neither. Choosing one or the
// other decides which messages a test must expect.
const QVector<FakeRecordDialog::Item> dishes = {{QStringLiteral("Суп"), 10}, {QStringLiteral("Чай"), 11}};

}  // namespace

// The same day and meal are used twice: with the dish already there the save is refused, with
// another dish it goes through.
TEST(MenuLines, PlanMenuRowOncePerDayAndMeal)
{
    SavingDatabase file;
    fillPlanMenu(file);
    appState().eaterListTypeMenuId = 1;
    {
        FakeRecordDialog dialog = menuDialog(KindPlanMenu, 2);
        dialog.list(0, {{QStringLiteral("Осень"), 1}}, 1).list(1, {{QStringLiteral("День 1"), 1}}, 1)
            .list(2, {{QStringLiteral("Обед"), 5}}, 5).list(3, dishes, 10);
        // Lives in its own block, so this script is finished before the one for the second save
        // begins.
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнение операции невозможно. Блюдо \"Суп\" для Обеда в дне \"День 1\" уже добавлено."));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        // The focus goes to the meal, field 2, and not to the dish in field 3.
        EXPECT_EQ(dialog.focused, 2);
    }
    FakeRecordDialog dialog = menuDialog(KindPlanMenu, 2);
    dialog.list(0, {{QStringLiteral("Осень"), 1}}, 1).list(1, {{QStringLiteral("День 1"), 1}}, 1)
        .list(2, {{QStringLiteral("Обед"), 5}}, 5).list(3, dishes, 11);
    ScriptedMessages messages;
    // Both gaps are reported one after the other, and neither stops the save.
    messages.expect(QStringLiteral("На блюдо \"Чай\" не введены выходы")).expect(QStringLiteral("На блюдо \"Чай\" не введена рецептура"));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    // Sorted by id, so the row that was there comes first and the added one second. The refused
    // attempt left no row.
    EXPECT_EQ(file.rows(QStringLiteral("select id_card_recipes from plan_menu where id_day=1 order by id")),
              (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
}

TEST(MenuLines, DayMenuLineWithItsEaterCount)
{
    SavingDatabase file;
    fillPlanMenu(file);
    // The day menu open in the editor; the menu-requirement context holds another one.
    appState().documentDayMenuId = 4;
    appState().currentDayMenuId = 9;
    FakeRecordDialog dialog = menuDialog(KindDayMenus, 2);
    dialog.list(0, {{QStringLiteral("Обед"), 5}}, 5).list(1, dishes, 11).list(2, {{QStringLiteral("Сад"), 2}}, 2)
        .text(3, QStringLiteral("25"));
    ScriptedMessages messages;
    // Cancel declines only the copying of the count to the rest of the day. The save goes on and
    // reaches the check for outputs, which then refuses the dish.
    messages.expect(QStringLiteral("Скопировать введенное Вами количество на весь день"), MsgAnswer::Cancel)
        .expect(QStringLiteral("Блюдо не добавлено. На блюдо \"Чай\" не введены выходы"));
    // The whole content is compared before and after, so a refusal that leaves a half-written line
    // or count behind would be noticed.
    const QString before = file.dump();
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
    EXPECT_EQ(file.dump(), before);

    // The same dialog is used again, as after a refusal in real use; only the dish changes, while
    // the meal, eater type and count stay.
    dialog.list(1, dishes, 10);
    messages.expect(QStringLiteral("Скопировать введенное Вами количество"), MsgAnswer::Cancel);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    // After a successful save the state holds the id of the new line, which is needed to find the
    // line and its count.
    const long long line = appState().currentRecordId;
    EXPECT_EQ(file.rows(QStringLiteral("select id_day_menu, id_eating, id_card_recipe from day_menu_point where id=%1").arg(line)),
              QStringList{QStringLiteral("4|5|10")});
    // The count is kept in a table of its own, one row per line and eater type: here 25 for type
    // 2.
    EXPECT_EQ(file.rows(QStringLiteral("select id_type_eating, quantity from quantity_eating where id_day_menu_point=%1").arg(line)),
              QStringList{QStringLiteral("2|25")});
}

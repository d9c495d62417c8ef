/*
 * Runs the save sequence of the dish output, category output and food norm dialogs against a small
 * database, using a fake dialog in place of the real window. Each test inserts its rows, fills the
 * dialog fields by index, and where a question or refusal is due, scripts the message with its
 * answer before the save runs. It then checks the outcome and usually the stored rows. The dialog
 * kind, record id and copy flag also travel through the shared AppState, so a dialog has to be
 * built just before it is used.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "records/saving/FoodNormRules.h"
#include "records/saving/SaveSequence.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

// Builds a dialog of the given kind, already marked as modified. The descriptors are registered
// before BuildFieldDescriptors asks for them, and AppState gets the same record and kind as the
// dialog. A recordId of 0 stands for a new record; copy makes a non-zero id the source of a new
// one.
FakeRecordDialog dialogFor(int kind, long long recordId = 0, bool copy = false)
{
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    s.currentRecordId = recordId;
    s.copyRecord = copy;
    s.windowCode = kind;
    FakeRecordDialog dialog(kind, BuildFieldDescriptors(kind).fields);
    dialog.modified(true);
    return dialog;
}

const QVector<FakeRecordDialog::Item> dishes = {{QStringLiteral("Борщ"), 10}, {QStringLiteral("Щи"), 11}};
const QVector<FakeRecordDialog::Item> eaterTypes = {{QStringLiteral("Ясли"), 1}, {QStringLiteral("Сад"), 2}};

}  // namespace

// The pair of dish and eater type is what must be unique, not the dish alone: 10 with 1 is taken
// and refused, while 10 with 2 is saved beside it.
TEST(DishRules, OneOutputPerDishAndEaterType)
{
    SavingDatabase file;
    file.exec(QStringLiteral("INSERT INTO output (id, id_card_recipe, id_type_eating, output1) VALUES (5, 10, 1, 150)"));
    {
        // Record 5 is opened as a copy, so saving would add a second row for dish 10 and eater
        // type 1. Opened for editing, the same values would belong to the row itself.
        FakeRecordDialog dialog = dialogFor(KindOutputs, 5, true);
        dialog.list(0, dishes, 10).list(1, eaterTypes, 1).text(2, QStringLiteral("150")).text(3, QStringLiteral("0")).text(4, QStringLiteral("0"));
        ScriptedMessages messages;
        messages.expect(QStringLiteral("На блюдо \"Борщ\" для типа \"Ясли\" уже добавлен выход."));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
    }
    FakeRecordDialog dialog = dialogFor(KindOutputs);
    dialog.list(0, dishes, 10).list(1, eaterTypes, 2).text(2, QStringLiteral("180")).text(3, QStringLiteral("0")).text(4, QStringLiteral("0"));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    // The new row has to sort after id 5. The single "1|150" also shows that the refused copy
    // stored nothing.
    EXPECT_EQ(file.rows(QStringLiteral("select id_type_eating, output1 from output order by id")),
              (QStringList{QStringLiteral("1|150"), QStringLiteral("2|180")}));
}

// An output of 0 for an eater type an issued day menu counts on the dish is refused, naming the day, both
// for the one dish and for a whole category; another output is saved.
TEST(DishRules, AnOutputOfZeroIsRefusedWhileADayMenuServesTheDishToTheEaterType)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (10, 'Борщ', 3)"),
                  QStringLiteral("INSERT INTO type_eating (id, ename, shname, status) VALUES (1, 'Дети от 1 до 3 лет', 'Ясли', true)"),
                  QStringLiteral("INSERT INTO output (id, id_card_recipe, id_type_eating, output1) VALUES (5, 10, 1, 150)"),
                  QStringLiteral("INSERT INTO day_menu (id, ddate, id_type_menu, nom, status) VALUES (1, #09/01/2026#, 1, '1', -1)"),
                  QStringLiteral("INSERT INTO day_menu_point (id, id_card_recipe, id_day_menu, id_eating) VALUES (7, 10, 1, 1)"),
                  QStringLiteral("INSERT INTO quantity_eating (id_day_menu_point, id_type_eating, quantity) VALUES (7, 1, 4)")});
    const QString refusal = QStringLiteral("Невозможно установить выход 0 г блюда \"Борщ\" для типа \"Ясли\", так как блюдо используется в меню на день "
                                           "01.09.2026 (выполнен расход), где его получал этот тип.");
    {
        FakeRecordDialog dialog = dialogFor(KindOutputs, 5);
        dialog.list(0, dishes, 10).list(1, eaterTypes, 1).text(2, QStringLiteral("0")).text(3, QStringLiteral("0")).text(4, QStringLiteral("0"));
        ScriptedMessages messages;
        messages.expect(refusal);
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        // Field 2 is the output that was entered as 0, so the focus goes back to the value to
        // correct.
        EXPECT_EQ(dialog.focused, 2);
    }
    {
        // No dish is named here, only category 3, yet the message is the same one naming dish 10
        // and its day.
        FakeRecordDialog dialog = dialogFor(KindCategoryOutputs);
        dialog.list(0, {{QStringLiteral("Супы"), 3}}, 3).list(1, eaterTypes, 1).text(2, QStringLiteral("0")).text(3, QString()).text(4, QString());
        ScriptedMessages messages;
        messages.expect(refusal);
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
    }
    // Checked after both refusals, so neither path may have touched the 150 g before it refused.
    EXPECT_EQ(file.rows(QStringLiteral("select id, id_card_recipe, id_type_eating, output1 from output order by id")),
              QStringList{QStringLiteral("5|10|1|150")});
    // Another eater type of the category, which no day menu counts on the dish, takes the output of 0.
    FakeRecordDialog dialog = dialogFor(KindCategoryOutputs);
    dialog.list(0, {{QStringLiteral("Супы"), 3}}, 3).list(1, eaterTypes, 2).text(2, QStringLiteral("0")).text(3, QString()).text(4, QString());
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Будут изменены выходы для всех блюд категории"), MsgAnswer::Yes);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    // Dish 10 had no row for eater type 2, so the save adds one, with an output of 0. The row of
    // type 1 keeps its 150.
    EXPECT_EQ(file.rows(QStringLiteral("select id_card_recipe, id_type_eating, output1 from output order by id")),
              (QStringList{QStringLiteral("10|1|150"), QStringLiteral("10|2|0")}));
}

TEST(DishRules, OutputsOfAWholeCategory)
{
    SavingDatabase file;
    // The three dishes cover three cases: 10 has an output to overwrite, 11 has none and needs a
    // new row, and 12 is in category 4 and must end up without one.
    file.execAll({QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (10, 'Борщ', 3)"),
                  QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (11, 'Щи', 3)"),
                  QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (12, 'Чай', 4)"),
                  QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 2, 100)")});
    FakeRecordDialog dialog = dialogFor(KindCategoryOutputs);
    // A comma and a point both serve as the decimal separator, and an empty field is stored as 0.
    // The values 150.5 and 20.5 are picked for the rounding: they become 150 and 20, where
    // rounding halves up would give 151 and 21.
    dialog.list(0, {{QStringLiteral("Супы"), 3}}, 3).list(1, eaterTypes, 2)
        .text(2, QStringLiteral("150,5")).text(3, QStringLiteral("20.5")).text(4, QString());
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Будут изменены выходы для всех блюд категории \"Супы\" для типа довольствующегося \"Сад\""),
                    MsgAnswer::Yes);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    // Whole grams, halves to the even neighbour.
    EXPECT_EQ(file.rows(QStringLiteral("select id_card_recipe, output1, output2, output3 from output order by id_card_recipe")),
              (QStringList{QStringLiteral("10|150|20|0"), QStringLiteral("11|150|20|0")}));

    // Field 0 gets no list, so no category is chosen. The save is refused with the focus on that
    // field, and the question about changing the whole category is not expected.
    FakeRecordDialog empty = dialogFor(KindCategoryOutputs);
    empty.list(1, eaterTypes, 2);
    messages.expect(QStringLiteral("Необходимо обязательно заполнить категорию блюда."));
    EXPECT_EQ(RunSaveSequence(empty), OkOutcome::Refused);
    EXPECT_EQ(empty.focused, 0);
}

namespace {

const QVector<FakeRecordDialog::Item> products = {{QStringLiteral("Говядина"), 5}, {QStringLiteral("Свинина"), 6},
                                                  {QStringLiteral("Курица"), 7}, {QStringLiteral("Рыба"), 8}};

// Eater type 1: "Мясо" with beef and pork at 50 g, "Птица" with chicken at 20 g; eater type 2: "Мясо" at 70 g.
void fillNorms(SavingDatabase& file)
{
    // The ids are fixed because the tests open norms by them: 1 is beef and 2 is pork. Type 2 has
    // a "Мясо" group of its own, so a change that ignores the eater type shows up in row 4.
    file.execAll({QStringLiteral("INSERT INTO type_eating (id, shname, status) VALUES (1, 'Ясли', -1)"),
                  QStringLiteral("INSERT INTO norms (id, id_type_eating, id_product, gname, norm) VALUES (1, 1, 5, 'Мясо', 50)"),
                  QStringLiteral("INSERT INTO norms (id, id_type_eating, id_product, gname, norm) VALUES (2, 1, 6, 'Мясо', 50)"),
                  QStringLiteral("INSERT INTO norms (id, id_type_eating, id_product, gname, norm) VALUES (3, 1, 7, 'Птица', 20)"),
                  QStringLiteral("INSERT INTO norms (id, id_type_eating, id_product, gname, norm) VALUES (4, 2, 5, 'Мясо', 70)")});
}

// Prepares a norm dialog for eater type 1. An id of 0 gives a new norm; any other id also attaches
// its row as the edited recordset and records list index 0, "Мясо", as the group it was loaded
// with. That suits only rows 1 and 2 of fillNorms.
FakeRecordDialog normDialog(SavingDatabase& file, long long id, const QString& group, long long product, const QString& norm)
{
    FakeRecordDialog dialog = dialogFor(KindFoodNorms, id);
    if (id != 0) {
        dialog.edited = file.database().openRecordset(QStringLiteral("select * from norms where id=%1").arg(id));
        dialog.state().loadedNormGroupIndex = 0;
    }
    // Both groups carry the key 0, so a key cannot tell them apart. The choice is therefore made
    // by index below: 0 for "Мясо", 1 for "Птица", and -1 for a name typed by hand, which exists
    // only as the field's text.
    dialog.list(0, eaterTypes, 1).list(1, {{QStringLiteral("Мясо"), 0}, {QStringLiteral("Птица"), 0}}, 0)
        .list(3, products, product).text(2, norm);
    if (group != QStringLiteral("Мясо"))
        dialog.fields[1].index = group == QStringLiteral("Птица") ? 1 : -1;
    dialog.fields[1].text = group;
    return dialog;
}

const QString normsOfType1 = QStringLiteral("select id_product, gname, norm from norms where id_type_eating=1 order by id");

}  // namespace

// The norm belongs to the pair of group and eater type: "Мясо" shows 50 for type 1 and 70 for type
// 2.
TEST(FoodNorms, GroupNormShownForTheChosenEaterType)
{
    SavingDatabase file;
    fillNorms(file);
    FakeRecordDialog dialog = normDialog(file, 0, QStringLiteral("Мясо"), 5, QString());
    ShowGroupNormOf(dialog);
    EXPECT_EQ(dialog.fieldText(2), QStringLiteral("50"));
    dialog.list(0, eaterTypes, 2);
    ShowGroupNormOf(dialog);
    EXPECT_EQ(dialog.fieldText(2), QStringLiteral("70"));
    // A typed name that matches no group leaves the field alone, so the 70 from the previous step
    // stays.
    dialog.fields[1].index = -1;
    dialog.fields[1].text = QStringLiteral("Новая");
    ShowGroupNormOf(dialog);
    EXPECT_EQ(dialog.fieldText(2), QStringLiteral("70"));
}

// With chained QString::arg calls, a "%2" inside an inserted name would itself be replaced by the
// next argument, and the query would look for another group. The lookup has to find the name
// unchanged and show 45.
TEST(FoodNorms, GroupNameWithAPercentSignIsMatchedAsTyped)
{
    SavingDatabase file;
    fillNorms(file);
    file.execAll({QStringLiteral("INSERT INTO norms (id, id_type_eating, id_product, gname, norm) VALUES (5, 1, 8, 'Рыба %2', 45)")});
    FakeRecordDialog dialog = normDialog(file, 0, QStringLiteral("Рыба %2"), 8, QString());
    // normDialog gives index -1 to a name outside its two groups. The list is replaced and the
    // index set to 0 so that the name counts as picked from the list.
    dialog.list(1, {{QStringLiteral("Рыба %2"), 0}}, 0);
    dialog.fields[1].index = 0;
    ShowGroupNormOf(dialog);
    EXPECT_EQ(dialog.fieldText(2), QStringLiteral("45"));
}

// Only beef, row 1, is open, but answering Yes twice carries the new name and the norm of 55 to
// pork as well. "Птица" and the "Мясо" of eater type 2 stay as they were.
TEST(FoodNorms, TypedNameRenamesTheGroupOfOneEaterType)
{
    SavingDatabase file;
    fillNorms(file);
    FakeRecordDialog dialog = normDialog(file, 1, QStringLiteral("Мясо и субпродукты"), 5, QStringLiteral("55"));
    ScriptedMessages messages;
    // The order matters: the name is settled first, and the norm question already quotes the new
    // name.
    messages.expect(QStringLiteral("Вы ввели новое наименование группы продуктов!"), MsgAnswer::Yes)
        .expect(QStringLiteral("Вы изменили норму для группы продуктов \"Мясо и субпродукты\""), MsgAnswer::Yes);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    EXPECT_EQ(file.rows(normsOfType1), (QStringList{QStringLiteral("5|Мясо и субпродукты|55"),
                                                    QStringLiteral("6|Мясо и субпродукты|55"), QStringLiteral("7|Птица|20")}));
    EXPECT_EQ(file.rows(QStringLiteral("select gname, norm from norms where id_type_eating=2")), QStringList{QStringLiteral("Мясо|70")});
}

TEST(FoodNorms, MovedProductTakesTheNormOfItsNewGroup)
{
    SavingDatabase file;
    fillNorms(file);
    // Pork moves to "Птица" alone; the field shows the new group's norm, so no norm question arises and
    // the former group keeps its norm.
    FakeRecordDialog dialog = normDialog(file, 2, QStringLiteral("Птица"), 6, QStringLiteral("20"));
    ScriptedMessages messages;
    // No keeps the change to the opened row, so beef remains in "Мясо" at 50.
    messages.expect(QStringLiteral("Вы изменили наименование группы продуктов!"), MsgAnswer::No);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    EXPECT_EQ(file.rows(normsOfType1), (QStringList{QStringLiteral("5|Мясо|50"), QStringLiteral("6|Птица|20"),
                                                    QStringLiteral("7|Птица|20")}));
}

// The norm of 25 differs from the 20 of "Птица", so a second question follows the one about the
// name. Cancelling it must also undo the group change already confirmed with Yes, and the dialog
// closes unsaved instead of staying open as after a refusal.
TEST(FoodNorms, NormQuestionCancelledLeavesNoTrace)
{
    SavingDatabase file;
    fillNorms(file);
    // Taken after fillNorms, so the comparison covers the starting rows too.
    const QString before = file.dump();
    FakeRecordDialog dialog = normDialog(file, 2, QStringLiteral("Птица"), 6, QStringLiteral("25"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Вы изменили наименование группы продуктов!"), MsgAnswer::Yes)
        .expect(QStringLiteral("Вы изменили норму для группы продуктов \"Птица\""), MsgAnswer::Cancel);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::ClosedUnsaved);
    EXPECT_EQ(file.dump(), before);

    // Neither a picked group nor a typed name: the index is -1 and the text empty. The save is
    // refused before any question about name or norm.
    FakeRecordDialog empty = normDialog(file, 0, QString(), 8, QStringLiteral("25"));
    messages.expect(QStringLiteral("Необходимо выбрать группу продуктов из списка или ввести новую!"));
    EXPECT_EQ(RunSaveSequence(empty), OkOutcome::Refused);
}

/*
 * Checks how edited lines of a menu-requirement are carried over to the work rows in
 * MENUTR_POINT1. A row keeps an amount per eater and a total, each gross and net, and a change to
 * one figure must keep the others in proportion. The line fields of the application state say
 * which rows a dialog stands for, so fillWork and the tests set them before the save. The
 * recalculation between two fields is also called directly, without saving.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "records/saving/MenuRequirementRules.h"
#include "records/saving/SaveSequence.h"

#include <gtest/gtest.h>

namespace {

// Work menu-requirement 1, soup 10 at meal 5: flour 3 (kg, rule 3) for eater types 1 (10 eaters) and
// 2 (20 eaters), and salt 4 for eater type 1.
void fillWork(SavingDatabase& file)
{
    // The totals follow from amount * eaters / koef: flour for type 1 is 20 * 10 / 1000 = 0.2, for
    // type 2 it is 20 * 20 / 1000 = 0.4. Net works the same way, 16 * 10 / 1000 = 0.16.
    file.execAll({QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (9, 'кг', 1000)"),
                  QStringLiteral("INSERT INTO products (id, pname, id_ed_izmer, rule_okr) VALUES (3, 'Мука', 9, 3)"),
                  QStringLiteral("INSERT INTO products (id, pname, id_ed_izmer, rule_okr) VALUES (4, 'Соль', 9, 4)"),
                  QStringLiteral("INSERT INTO MENUTR_POINT1 (IDM1, id_product, id_type_eating, id_eating, id_card, kol, kolv, kolN, kolNv, output) VALUES (1, 3, 1, 5, 10, 20, 0.2, 16, 0.16, 200)"),
                  QStringLiteral("INSERT INTO MENUTR_POINT1 (IDM1, id_product, id_type_eating, id_eating, id_card, kol, kolv, kolN, kolNv, output) VALUES (1, 3, 2, 5, 10, 20, 0.4, 16, 0.32, 200)"),
                  QStringLiteral("INSERT INTO MENUTR_POINT1 (IDM1, id_product, id_type_eating, id_eating, id_card, kol, kolv, kolN, kolNv, output) VALUES (1, 4, 1, 5, 10, 2, 0.02, 2, 0.02, 200)")});
    AppState& s = appState();
    // Points at the flour line of soup 10 at meal 5; the eater type is left for each test to set.
    s.lineMenuReqId = 1;
    s.lineCardId = 10;
    s.lineEatingId = 5;
    s.lineProductId = 3;
}

FakeRecordDialog lineDialog(int kind)
{
    RegisterBuiltInFieldDescriptors();
    appState().currentRecordId = 0;
    appState().windowCode = kind;
    FakeRecordDialog dialog(kind, BuildFieldDescriptors(kind).fields);
    dialog.modified(true);
    // The caption carries the star that MarkRecordModified() would add, to match the modified
    // flag.
    dialog.setCaption(QStringLiteral("Мука *"));
    return dialog;
}

}  // namespace

TEST(MenuRequirementLines, DishOutputRescalesItsRows)
{
    SavingDatabase file;
    fillWork(file);
    // Limits the change to eater type 1.
    appState().lineTypeEatingId = 1;
    FakeRecordDialog dialog = lineDialog(KindMenuRequirementDishes);
    dialog.text(0, QStringLiteral("150"));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    EXPECT_TRUE(appState().menuReqModified);
    // The output goes from 200 to 150, a factor of 0.75, and both products of the dish follow:
    // flour 20 becomes 15 and 0.2 becomes 0.15, salt 2 becomes 1.5 and 0.02 becomes 0.015.
    EXPECT_EQ(file.rows(QStringLiteral("select id_product, output, kol, kolv from MENUTR_POINT1 where id_type_eating=1 order by id_product")),
              (QStringList{QStringLiteral("3|150|15|0,15"), QStringLiteral("4|150|1,5|0,015")}));
    // The other eater type has its own output, so its flour stays at 20.
    EXPECT_EQ(file.rows(QStringLiteral("select kol from MENUTR_POINT1 where id_type_eating=2")), QStringList{QStringLiteral("20")});
}

TEST(MenuRequirementLines, PartnerFieldRecalculatedForOneEaterType)
{
    SavingDatabase file;
    fillWork(file);
    FakeRecordDialog dialog = lineDialog(KindMenuRequirementProducts);
    dialog.text(1, QStringLiteral("25"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Пересчитать данные поля"), MsgAnswer::Yes);
    // Field 2 is worked out from field 1, for 10 eaters and 1000 small units in a large one: 25 *
    // 10 / 1000 = 0.25.
    RecalcLineQuantityOf(dialog, 2, 1, 2, 10, 1000);
    EXPECT_EQ(dialog.fieldText(2), QStringLiteral("0,25"));
    dialog.text(2, QStringLiteral("0,3"));
    messages.expect(QStringLiteral("Пересчитать данные поля"), MsgAnswer::Yes);
    // The same relation the other way round, with the first two arguments swapped: 0.3 * 1000 / 10
    // = 30.
    RecalcLineQuantityOf(dialog, 1, 2, 2, 10, 1000);
    EXPECT_EQ(dialog.fieldText(1), QStringLiteral("30"));
}

TEST(MenuRequirementLines, ProductLineSpreadOverEaterTypesByShares)
{
    SavingDatabase file;
    fillWork(file);
    AppState& s = appState();
    // Zero means that the line stands for the eater types together, so a typed total has to be
    // divided between them.
    s.lineTypeEatingId = 0;
    s.typeMenuStatus = 2;
    // Shown gross total 0,6: shares of 0,2 and 0,4.
    s.lineValuesB = {QString(), QStringLiteral("33,33333"), QStringLiteral("66,66667")};
    s.lineValuesD = {QString(), QStringLiteral("33,33333"), QStringLiteral("66,66667")};
    FakeRecordDialog dialog = lineDialog(KindMenuRequirementProducts);
    // Fields 1 and 2 are the gross amount and total, fields 4 and 5 the net ones.
    dialog.text(1, QStringLiteral("40")).text(2, QStringLiteral("0,9")).text(4, QStringLiteral("32")).text(5, QStringLiteral("0,6"));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    // The gross total 0.9 splits into 0.3 and 0.6. The amount per eater follows from each part:
    // 0.3 * 1000 / 10 and 0.6 * 1000 / 20 both give 30, so the typed 40 is not what gets stored.
    // Net 0.6 splits into 0.2 and 0.4, which gives 20 for each type.
    EXPECT_EQ(file.rows(QStringLiteral("select id_type_eating, kolv, kol, kolNv, kolN from MENUTR_POINT1 where id_product=3 order by id_type_eating")),
              (QStringList{QStringLiteral("1|0,3|30|0,2|20"), QStringLiteral("2|0,6|30|0,4|20")}));
}

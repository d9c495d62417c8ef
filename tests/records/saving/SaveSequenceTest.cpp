/*
 * Drives RunSaveSequence through a FakeRecordDialog against a SavingDatabase and checks the
 * outcome, the focused field and the stored rows. dialogFor first puts the record id, copy flag
 * and window code into the shared appState(), then builds the dialog; after a successful save the
 * tests read the new record's id back from that same state. Messages a press will show are queued
 * in ScriptedMessages before the press. Refusals are proved by comparing dump() from before and
 * after.
 */
#include "FakeRecordDialog.h"
#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"
#include "records/saving/SaveSequence.h"
#include "records/saving/SavingRules.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A record dialog of window code `kind` with the program's own fields, for a new record.
FakeRecordDialog dialogFor(int kind, long long recordId = 0, bool copy = false)
{
    // Registration comes first because BuildFieldDescriptors below asks for the field list of this
    // window code.
    RegisterBuiltInFieldDescriptors();
    AppState& s = appState();
    s.currentRecordId = recordId;
    s.copyRecord = copy;
    s.windowCode = kind;
    FakeRecordDialog dialog(kind, BuildFieldDescriptors(kind).fields);
    // A copy of a stored record starts as modified, an opened or new one does not: (4, copy) gives
    // true, (4) gives false, and id 0 gives false. Tests that type into a new record therefore set
    // modified(true) themselves.
    dialog.modified(recordId == 0 ? false : copy);
    return dialog;
}

// Status -1 is the base mark; the fixed order lets the result be compared as a list.
const QString bases = QStringLiteral("select namev from valuta where status=-1 order by IDVAL");

}  // namespace

TEST(SaveSequence, PhasesRunInTheirOrder)
{
    const auto& steps = saveSteps();
    // Equal neighbours pass, so several steps may share a phase; only a step back to an earlier
    // phase fails.
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i - 1].phase, steps[i].phase) << "step " << i;
    EXPECT_EQ(steps.front().phase, SavePhase::Prologue);
}

TEST(SaveSequence, NewCurrencyBecomesTheOnlyBase)
{
    SavingDatabase file;
    // Clears whatever currencies the new database holds, so key 1 is free and the list of bases
    // can contain only this test's rows.
    file.exec(QStringLiteral("DELETE FROM valuta"));
    file.exec(QStringLiteral("INSERT INTO valuta (IDVAL, namev, shnamev, status) VALUES (1, 'Рубль', 'руб.', -1)"));
    FakeRecordDialog dialog = dialogFor(KindCurrencies);
    // The spaces around the name must be gone in the stored row, as the comparison below shows.
    // Check box 2 is the base mark, which has to move here from the rouble.
    dialog.text(0, QStringLiteral("  Евро ")).text(1, QStringLiteral("EUR")).check(2, 1).modified(true);
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    EXPECT_EQ(file.rows(bases), QStringList{QStringLiteral("Евро")});
    // The dialog started with id 0, so the state must now hold the key of the row just written.
    EXPECT_EQ(appState().currentRecordId,
              file.rows(QStringLiteral("select IDVAL from valuta where namev='Евро'")).value(0).toLongLong());
    EXPECT_FALSE(dialog.recordModified());
}

TEST(SaveSequence, GenericChecksRefuseAndLeaveNoTrace)
{
    SavingDatabase file;
    // Stored with a capital letter on purpose: the second case types it in lower case and must
    // still count as a duplicate.
    file.exec(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('Кг', 1000)"));
    struct Case {
        const char* name;
        const char* factor;
        const char* message;
        int focus;
    };
    // A name of three blanks counts as empty, and a factor must be above zero, so both 0 and -3
    // are refused with the focus on field 1.
    const Case cases[] = {
        {"   ", "1", "Необходимо обязательно заполнить поле \"Наименование\".", 0},
        {"кг", "1", "Значение \"кг\" поля \"Наименование\" уже имеется в другой строке справочника. Измените введенное значение.", 0},
        {"Литр", "0", "Значение \"0\" поля \"Коэффициент пересчета в граммы\" не корректно. Измените введенное значение.", 1},
        {"Литр", "-3", "Значение \"-3\" поля \"Коэффициент пересчета в граммы\" не корректно. Измените введенное значение.", 1},
    };
    const QString before = file.dump();
    for (const Case& c : cases) {
        // A fresh dialog for each case keeps the focus and texts of the previous refusal from
        // hiding a failure.
        FakeRecordDialog dialog = dialogFor(KindUnits);
        dialog.text(0, QString::fromUtf8(c.name)).text(1, QString::fromUtf8(c.factor)).modified(true);
        ScriptedMessages messages;
        messages.expect(QString::fromUtf8(c.message));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused) << c.name << " " << c.factor;
        EXPECT_EQ(dialog.focused, c.focus) << c.message;
        // The refused text stays in the field so that the user can correct it.
        EXPECT_EQ(dialog.fieldText(1), QString::fromUtf8(c.factor));
        EXPECT_EQ(file.dump(), before) << c.message;
    }
}

TEST(SaveSequence, UnchangedNewRecordClosesWithoutWriting)
{
    SavingDatabase file;
    const QString before = file.dump();
    FakeRecordDialog dialog = dialogFor(KindUnits);
    // The modified flag is false here, so the press ends before the required fields are checked,
    // although none was filled in.
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::ClosedUnsaved);
    EXPECT_EQ(file.dump(), before);
}

TEST(SaveSequence, EditedRowIsUpdatedAndACopyIsAdded)
{
    SavingDatabase file;
    file.exec(QStringLiteral("INSERT INTO replace (id, id_product, id_product_replace, repl_weight, pr_weight) VALUES (4, 1, 2, 10, 12)"));
    const QVector<FakeRecordDialog::Item> products = {{QStringLiteral("Молоко"), 1}, {QStringLiteral("Кефир"), 2},
                                                      {QStringLiteral("Сливки"), 3}};
    {
        FakeRecordDialog dialog = dialogFor(KindReplacements, 4);
        // An edit needs its stored row open in the dialog; the copy further down sets none and is
        // added as a new row.
        dialog.edited = file.database().openRecordset(QStringLiteral("select * from replace where id=4"));
        dialog.list(0, products, 1).list(1, products, 2).text(2, QStringLiteral("12,5")).text(3, QStringLiteral("15")).modified(true);
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    }
    // There is no where clause, so a single result row also proves that the edit added nothing.
    EXPECT_EQ(file.rows(QStringLiteral("select id_product, id_product_replace, repl_weight, pr_weight from replace")),
              QStringList{QStringLiteral("1|2|12,5|15")});
    {
        // A copy with the same pair is refused on the substitute; with itself as substitute too.
        FakeRecordDialog dialog = dialogFor(KindReplacements, 4, true);
        // The pair 1 and 2 is already held by row 4, which counts as another row because a copy is
        // a new record. The modified flag comes from dialogFor.
        dialog.list(0, products, 1).list(1, products, 2).text(2, QStringLiteral("1")).text(3, QStringLiteral("1"));
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Значение \"Кефир\" поля \"Продукт-заменитель\" уже имеется"));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        // The same dialog is pressed again after each refusal. Substitute 1 equals the product,
        // which has its own message; substitute 3 makes the pair new and is saved.
        dialog.list(1, products, 1);
        messages.expect(QStringLiteral("Продукт и продукт-заменитель совпадают."));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        EXPECT_EQ(dialog.focused, 1);
        dialog.list(1, products, 3);
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    }
    // In order of id, the source row keeps its substitute 2 and the copy follows with 3.
    EXPECT_EQ(file.rows(QStringLiteral("select id_product_replace from replace order by id")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(SaveSequence, TextTheColumnCannotTakeNamesTheField)
{
    SavingDatabase file;
    FakeRecordDialog dialog = dialogFor(KindPlanDays);
    // 300 letters against a limit of 255.
    dialog.list(0, {{QStringLiteral("Осень"), 1}}, 1).text(1, QString(300, QChar(0x0434))).modified(true);
    const QString before = file.dump();
    ScriptedMessages messages;
    // The expected text begins at the ellipsis because the message shows a shortened value, not
    // all 300 letters.
    messages.expect(QStringLiteral("...\" поля \"Наименование\" не может быть сохранено: текст длиннее 255 знаков. Измените введенное "
                                   "значение."));
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
    EXPECT_EQ(dialog.focused, 1);
    EXPECT_EQ(file.dump(), before);
}

TEST(SaveSequence, NewMenuTypeGetsItsDaysInTheSamePress)
{
    SavingDatabase file;
    FakeRecordDialog dialog = dialogFor(KindMenuTypes);
    const int days = dialog.FieldIndexByCaption(QStringLiteral("Количество дней"));
    // A caption that is not found would give a negative index, so the test stops before using it
    // to address a field.
    ASSERT_GE(days, 0);
    // The other entries are filled and the number of days is left empty, so that the first press
    // is refused over the days alone.
    dialog.text(0, QStringLiteral("Весна")).list(1, {{QStringLiteral("Весна"), 2}}, 2)
        .list(2, {{QStringLiteral("категориям блюд"), 1}}, 1).text(days, QString()).modified(true);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Введите количество дней план-меню."));
        EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
        EXPECT_EQ(dialog.focused, days);
    }
    dialog.text(days, QStringLiteral("5"));
    // Gives 100 to each checked text field that is still empty. The days must be typed before this
    // loop, or they would become 100 as well.
    for (int i = 0; i < dialog.fieldCount(); ++i)
        if (dialog.descriptor(i).check > 0 && dialog.descriptor(i).controlType == FieldText && dialog.fieldText(i).isEmpty())
            dialog.text(i, QStringLiteral("100"));
    appState().typeMenuAddedFromList = true;
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Saved);
    const long long id = appState().currentRecordId;
    // The typed 5 becomes five rows under the id of the menu type created by the same press.
    EXPECT_EQ(file.rows(QStringLiteral("select count(*) from days where id_type_menu=%1").arg(id)), QStringList{QStringLiteral("5")});
    EXPECT_EQ(file.rows(QStringLiteral("select allDays, status from type_menu where id=%1").arg(id)),
              QStringList{QStringLiteral("-1|1")});
}

TEST(SaveSequence, CancelledEaterTypeCopyRollsBackTheClearing)
{
    SavingDatabase file;
    file.execAll({QStringLiteral("INSERT INTO type_eating (id, shname, ename, status) VALUES (1, 'Ясли', 'Ясли', -1)"),
                  QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (10, 1, 150)")});
    // Rows left behind under the key the new eater type will get.
    const long long next = file.rows(QStringLiteral("select max(id) from type_eating")).value(0).toLongLong() + 1;
    // This leftover sits under max(id) + 1, the key the new type will take, so the save has
    // something to clear before copying.
    file.exec(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1) VALUES (11, %1, 90)").arg(next));
    // Taken after the leftover is inserted, so that row is part of the state that must come back.
    const QString before = file.dump();

    FakeRecordDialog dialog = dialogFor(KindEaterTypes);
    dialog.text(0, QStringLiteral("Школьники")).text(1, QStringLiteral("Школа"))
        .list(3, {{QStringLiteral("Осень"), 1}}, 1).list(6, {{QStringLiteral("Школа"), 1}}, 1).modified(true);
    ScriptedMessages messages;
    // Answering Yes opens a modal chooser, which the timer below closes without a choice.
    messages.expect(QStringLiteral("Скопировать выходы для нового типа довольствующихся"), MsgAnswer::Yes);
    // Must be queued before the press: the chooser blocks RunSaveSequence in its own event loop,
    // and that loop is what fires the timer.
    QTimer::singleShot(0, [] {
        if (QWidget* chooser = QApplication::activeModalWidget())
            chooser->close();
    });
    EXPECT_EQ(RunSaveSequence(dialog), OkOutcome::Refused);
    // Neither the new type nor the clearing may remain, so the leftover of 90 has to be back.
    EXPECT_EQ(file.dump(), before);
}

TEST(SaveSequence, ExactOrIntervalOptions)
{
    SavingDatabase file;
    FakeRecordDialog dialog = dialogFor(KindTotalDishVolumes);
    SavingRules rules;
    const int exact = dialog.FieldIndexByCaption(QStringLiteral("Точно"));
    const int interval = dialog.FieldIndexByCaption(QStringLiteral("Интервал"));
    const int value = dialog.FieldIndexByCaption(QStringLiteral("Объем блюд, г"));
    const int low = dialog.FieldIndexByCaption(QStringLiteral("Объем блюд (min), г"));
    ASSERT_GE(low, 0);
    // Starts with the exact option on, then reports a click on the interval option directly to the
    // rules, without a save.
    dialog.option(exact, true);
    rules.reactToOption(dialog, interval);
    // The two options exclude each other: choosing the interval switches the exact one off, locks
    // its single volume and opens the lower bound.
    EXPECT_FALSE(dialog.optionValue(exact));
    EXPECT_FALSE(dialog.fieldEnabled(value));
    EXPECT_TRUE(dialog.fieldEnabled(low));
    // dialogFor left the flag false for a new record; choosing an option counts as an edit.
    EXPECT_TRUE(dialog.recordModified());
}

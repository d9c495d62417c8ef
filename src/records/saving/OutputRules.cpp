/*
 * Guards and writes the outputs of dishes, which are stored per dish and eater type. The checks
 * refuse a second output for the same pair and an output that ZeroOutputRefusal objects to, and
 * ask before a tech-card number is repeated. Two steps write many rows at once: one sets the
 * outputs of a whole dish category, the other gives a new tech card a row for each eater type. The
 * second also leaves work in the save context's afterCommit list, which opens the follow-up lists
 * once the card is stored.
 */
#include "records/saving/OutputRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/RecordDialog.h"
#include "logic/stock/DayMenuServing.h"
#include "platform/db/JetFunctions.h"

namespace {

// An output typed in the category dialog: "," read as ".", the leading number, 0 when empty.
double typedOutput(const SaveContext& ctx, int i)
{
    const QString t = ctx.text(i);
    return t.isEmpty() ? 0.0 : db::JetFunctions::leadingNumber(t);
}

// OpenReferenceWindow takes no argument and the window is named through the shared code, so the
// code has to be set first.
void openList(int code)
{
    appState().windowCode = code;
    OpenReferenceWindow();
}

}  // namespace

// The row being edited is left out of the search by its id; otherwise saving it unchanged would
// count as a duplicate of itself.
StepResult outputOncePerDishAndEaterType(SaveContext& ctx)
{
    if (DbRecordCount(QStringLiteral("select * from output where id_card_recipe=? and id_type_eating=? and id<>?;"),
                      {ctx.key(0), ctx.key(1), ctx.excludedId()}) == 0)
        return StepResult::Continue;
    return ctx.refuse(QStringLiteral("На блюдо ") + quoted(ctx.text(0)) + QStringLiteral(" для типа ") + quoted(ctx.text(1)) +
                      QStringLiteral(" уже добавлен выход."));
}

StepResult outputKeptWhileServed(SaveContext& ctx)
{
    // An added row cannot take away an output that a dish already had, so only changes to an
    // existing row are checked.
    if (ctx.addsRow())
        return StepResult::Continue;
    const QString refusal = ZeroOutputRefusal(*currentDatabase(), ctx.key(0), ctx.key(1), typedOutput(ctx, 2));
    return refusal.isEmpty() ? StepResult::Continue : ctx.refuse(refusal, 2);
}

// Sets the same three outputs for every dish of a category and one eater type. All dishes are
// checked and the user has confirmed before the first write, so a refusal for one dish leaves the
// others unchanged.
StepResult categoryOutputs(SaveContext& ctx)
{
    // A typed text that names no list row gives no id: it is refused as an empty one.
    if (ctx.text(0).isEmpty() || ctx.dialog.comboIndex(0) < 0)
        return ctx.refuse(QStringLiteral("Необходимо обязательно заполнить категорию блюда."), 0);
    if (ctx.text(1).isEmpty() || ctx.dialog.comboIndex(1) < 0)
        return ctx.refuse(QStringLiteral("Необходимо обязательно заполнить тип довольствующихся."), 1);
    // An output of 0 may not take a dish of the category from the days that served it to the eater type.
    for (auto dishes = currentDatabase()->openRecordset(QStringLiteral("SELECT id from card_recipes where id_type_meal=?;"),
                                                        db::RecordsetType::Snapshot, {ctx.key(0)});
         !dishes->eof(); dishes->moveNext())
        if (const QString refusal = ZeroOutputRefusal(*currentDatabase(), dishes->value(0).toLongLong(), ctx.key(1), typedOutput(ctx, 2));
            !refusal.isEmpty())
            return ctx.refuse(refusal, 2);
    const QString question = QStringLiteral("Внимание! Будут изменены выходы для всех блюд категории ") + quoted(ctx.text(0)) +
                             QStringLiteral(" для типа довольствующегося ") + quoted(ctx.text(1)) +
                             QStringLiteral(". Отменить изменения невозможно! Продолжить?");
    // Declining returns the same result as a finished change, but no output has been written.
    if (Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
        return StepResult::SkipToMarks;
    db::Database& database = *currentDatabase();
    const long long eaterType = ctx.key(1);
    auto dishes = database.openRecordset(QStringLiteral("SELECT * from card_recipes where id_type_meal=?;"),
                                         db::RecordsetType::Snapshot, {ctx.key(0)});
    for (; !dishes->eof(); dishes->moveNext()) {
        const long long dish = dishes->value(QStringLiteral("id")).toLongLong();
        auto output = database.openRecordset(QStringLiteral("SELECT * from output where id_card_recipe=? and id_type_eating=?;"),
                                             db::RecordsetType::Dynaset, {dish, eaterType});
        // A dish without a row for the eater type gets one, and an existing row is edited; running
        // the step again therefore adds no second row.
        if (output->eof()) {
            output->addNew();
            output->setValue(QStringLiteral("id_card_recipe"), dish);
            output->setValue(QStringLiteral("id_type_eating"), eaterType);
        } else {
            output->edit();
        }
        // All three outputs are overwritten, and a field left empty stores 0, not the former
        // value.
        output->setValue(QStringLiteral("output1"), typedOutput(ctx, 2));
        output->setValue(QStringLiteral("output2"), typedOutput(ctx, 3));
        output->setValue(QStringLiteral("output3"), typedOutput(ctx, 4));
        output->update();
    }
    return StepResult::SkipToMarks;
}

// A repeated number is allowed once the user agrees; declining puts the focus on the number and
// keeps the dialog open.
StepResult techCardNumber(SaveContext& ctx)
{
    const QString number = ctx.text(2);
    // Numbers have to differ only within one recipe collection: card 15 of one collection does not
    // clash with card 15 of another. The card's own row is excluded by id.
    const QVariant found = DbLookupValue(QStringLiteral("select count(id) as d from card_recipes where id_receptur=? and id<>? and number=?;"),
                                         QStringLiteral("d"), {ctx.key(6), ctx.excludedId(), number});
    if (db::JetValue::toNumber(found).value_or(0) <= 0)
        return StepResult::Continue;
    const QString question = QStringLiteral("Технологическая карта с номером ") + quoted(number) +
                             QStringLiteral(" из сборника рецептур ") + quoted(ctx.text(6)) +
                             QStringLiteral(" уже добавлена. Продолжить сохранение?");
    if (Messages::show(question, MsgIcon::None, MsgButtons::YesNo) == MsgAnswer::Yes)
        return StepResult::Continue;
    ctx.dialog.focusField(2, true);
    return StepResult::Refused;
}

// Asks for one output and stores it for every eater type, so that the new card starts with a
// complete set of rows that can be corrected later.
StepResult newTechCardOutputs(SaveContext& ctx)
{
    AppState& s = appState();
    // The step acts only in the tech-card window and only when a new card has received its id,
    // which the rows below refer to.
    if (s.windowCode != KindTechCards || !ctx.newTechCardSaved || ctx.savedId == 0)
        return StepResult::Continue;
    Messages::info(QStringLiteral("Вы добавили технологическую карту. Необходимо добавить выходы для каждого типа "
                                  "довольствующихся."));
    const QString typed = Messages::input(QStringLiteral("Введите выход блюда"), QStringLiteral("Выход блюда"), QStringLiteral("0"));
    // Text that is not a number is stored as an output of 0.
    const double output = db::JetValue::textToNumber(typed).value_or(0.0);
    db::Database& database = *currentDatabase();
    auto eaterTypes = database.openRecordset(QStringLiteral("select * from type_eating"), db::RecordsetType::Snapshot);
    auto outputs = database.openRecordset(QStringLiteral("select * from output"));
    // The typed value goes to output1 of each row, while output2 and output3 start at 0.
    for (; !eaterTypes->eof(); eaterTypes->moveNext()) {
        outputs->addNew();
        outputs->setValue(QStringLiteral("id_card_recipe"), ctx.savedId);
        outputs->setValue(QStringLiteral("id_type_eating"), eaterTypes->value(QStringLiteral("id")));
        outputs->setValue(QStringLiteral("output1"), output);
        outputs->setValue(QStringLiteral("output2"), 0);
        outputs->setValue(QStringLiteral("output3"), 0);
        outputs->update();
    }
    // The id is copied for the function below, which runs after this step has returned and must
    // not rely on `ctx`.
    const long long card = ctx.savedId;
    // The lists open once the card and its outputs are stored.
    ctx.afterCommit.push_back([card] {
        AppState& state = appState();
        // The flag stays set while both lists are opened and is cleared after the second.
        state.skipListRefresh = true;
        state.changedCardId = card;
        openList(KindOutputs);
        Messages::info(QStringLiteral("Для корректной работы программы необходимо добавить ингредиенты в справочник "
                                      "\"Рецептуры\"."));
        openList(KindRecipes);
        state.skipListRefresh = false;
        // Set last, after both lists have been opened and the refresh flag is off again.
        state.cardChanged = true;
    });
    return StepResult::Continue;
}

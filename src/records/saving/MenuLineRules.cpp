/*
 * Fills and checks the dialog for a dish line of a day menu and for a row of a plan menu, and
 * stores eater counts. While the dialog is open, the loading functions read counts, categories and
 * lists into its controls, with the shared AppState holding the chosen category and the grouping
 * of the menu. On OK the step functions check the dish, offer to copy a changed count to other
 * lines, and write the line's own count. The count first loaded into the dialog state is what
 * later decides whether copying is offered, and control tags remember which category the dish list
 * was filled for.
 */
#include "records/saving/MenuLineRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/PlanMenuDays.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/RecordDialog.h"
#include "nutrition/ServedDishes.h"

#include <cmath>

namespace {

// Control positions of the day-menu line; a plan-menu row has another layout, and its functions
// use their own numbers.
constexpr int CountField = 3;
constexpr int EaterTypeField = 2;

// Halves go to the even digit, so 2.5 gives 2 and 3.5 gives 4. Text that is no finite number gives
// 0.
long long wholeNumber(const QString& text)
{
    const std::optional<double> v = db::JetValue::textToNumber(text.trimmed());
    return v && std::isfinite(*v) ? static_cast<long long>(db::JetValue::roundHalfEven(*v)) : 0;
}

// Selects the row with the key and notes its index in the tag, so RefillDishesByCategoryOf sees
// the category as unchanged. A key that is not in the list leaves both selection and tag as they
// were.
void selectKey(RecordDialog& d, int field, long long key)
{
    for (int i = 0; i < d.comboCount(field); ++i) {
        if (d.comboItemKey(field, i) == key) {
            d.setComboIndex(field, i);
            d.setTag(field, QString::number(i));
            return;
        }
    }
}

}  // namespace

void LoadEaterCountOf(RecordDialog& dialog)
{
    const QVariant count =
        DbLookupValue(QStringLiteral("select quantity from quantity_eating where id_type_eating=? and "
                                     "id_day_menu_point=?;"),
                      QStringLiteral("quantity"), {dialog.comboKey(EaterTypeField, 0), appState().currentRecordId});
    // Without a stored count the field keeps what it shows, and no starting count is recorded.
    if (!count.isValid() || count.toString().isEmpty())
        return;
    // The former loading flag is put back at the end instead of being cleared, so a call made
    // during a longer load does not end that load early.
    const bool loading = dialog.isLoading();
    dialog.setLoading(true);
    dialog.setFieldText(CountField, db::JetValue::toText(count));
    RecordDialogState& st = dialog.state();
    // Only the first count read becomes the starting value for copyEaterCount; choosing another
    // eater type later shows its count but does not move that value.
    if (!st.eaterCountSaved) {
        st.savedEaterCount = db::JetValue::toNumber(count).value_or(0);
        st.eaterCountSaved = true;
    }
    dialog.setLoading(loading);
}

void RefillDishesByCategoryOf(RecordDialog& dialog)
{
    AppState& s = appState();
    const bool planRow = dialog.dialogKind() == KindPlanMenu;
    // The category and its dishes sit in controls 2 and 3 of a plan-menu row and in controls 0 and
    // 1 otherwise.
    const int category = planRow ? 2 : 0;
    const int dishes = planRow ? 3 : 1;
    if (dialog.comboIndex(category) < 0)
        s.dialogCategoryId = 0;
    // The tag holds the index the dish list was last filled for. The same index means no refill,
    // so the chosen dish is not lost, and the shared category id is left at -1.
    if (dialog.tag(category).toInt() == dialog.comboIndex(category)) {
        s.dialogCategoryId = -1;
        return;
    }
    s.dialogCategoryId = dialog.comboKey(category, 0);
    dialog.setTag(category, QString::number(dialog.comboIndex(category)));
    // Only a menu grouped by dish categories (status 1) narrows the list to the category;
    // otherwise the general dish list is loaded.
    dialog.refillCombo(dishes, s.typeMenuStatus == 1 ? ListCategoryDishes : ListDishes);
}

// Control 2 serves two purposes: its label, its column and its list are switched together, to dish
// categories for status 1 and to meals for status 2. For another status the control stays as it
// is, and only the day list is refilled.
void ApplyPlanMenuTypeOf(RecordDialog& dialog)
{
    AppState& s = appState();
    if (dialog.comboIndex(0) < 0)
        s.typeMenuStatus = 0;
    // The dish is read before the refills, which replace the rows of its list, so that it can be
    // selected again afterwards.
    const long long dish = dialog.comboKey(3, 0);
    const bool loading = dialog.isLoading();
    dialog.setLoading(true);
    if (s.typeMenuStatus == 1) {
        dialog.setLabelText(2, QStringLiteral("Категория блюда"));
        dialog.descriptor(2).name = QStringLiteral("id_type_meal");
        dialog.refillCombo(2, ListDishCategories);
        // The category is taken from the card of the dish, not from the row; without a card it is
        // 0.
        s.dialogCategoryId = static_cast<long long>(db::JetValue::toNumber(
            DbLookupValue(QStringLiteral("SELECT * from card_recipes where id=?;"), QStringLiteral("id_type_meal"),
                          {dish})).value_or(0));
        // The order matters: the category is set, then its dishes are loaded, and only then can
        // the dish be found in the new list.
        selectKey(dialog, 2, s.dialogCategoryId);
        dialog.refillCombo(3, ListCategoryDishes);
        selectKey(dialog, 3, dish);
    } else if (s.typeMenuStatus == 2) {
        dialog.setLabelText(2, QStringLiteral("Прием пищи"));
        dialog.descriptor(2).name = QStringLiteral("id_eating");
        dialog.refillCombo(2, ListMeals);
    }
    dialog.setLoading(loading);
    // The day list depends on the menu type in control 0 and is refilled for every status, after
    // the loading flag has been put back.
    dialog.refillCombo(1, ListMenuTypeDays, static_cast<int>(dialog.comboKey(0, 0)));
}

// Offers a changed count to other lines of the same day menu. Lines that already count the eater
// type are updated; the others get a new row only after two checks, on the dish and on the menu
// the line belongs to. Each way out returns Continue, so the save of the line itself goes on.
StepResult copyEaterCount(SaveContext& ctx)
{
    const long long count = wholeNumber(ctx.text(CountField));
    // The comparison is with the count first loaded, so saving without a change asks nothing.
    if (count == ctx.dialog.state().savedEaterCount)
        return StepResult::Continue;
    const QString scope = appState().typeMenuStatus == 1 ? QStringLiteral("на всю категорию блюд") : QStringLiteral("на весь прием пищи");
    const MsgAnswer answer = Messages::show(QStringLiteral("Скопировать введенное Вами количество на весь день - нажмите \"Да\", ") +
                                                scope + QStringLiteral(" - нажмите \"Нет\", не копировать - нажмите \"Отмена\"?"),
                                            MsgIcon::Question, MsgButtons::YesNoCancel);
    // Cancel here means only "do not copy".
    if (answer == MsgAnswer::Cancel)
        return StepResult::Continue;
    const long long eaterType = ctx.key(EaterTypeField);
    // The columns are read by position below: 0 the line, 1 its dish, 2 how many counts of this
    // eater type it has. The `?` of the inner select comes first in the text, so the eater type
    // leads the parameters.
    QString scopeSql = QStringLiteral("select d.id, d.id_card_recipe, (select count(*) from quantity_eating where id_day_menu_point=d.id "
                                      "and id_type_eating=?) as own from day_menu_point as d where d.id_day_menu=?");
    db::SqlParams scopeKeys{eaterType, appState().documentDayMenuId};
    if (answer == MsgAnswer::No) {
        // "No" narrows the copy to the lines with the meal chosen in control 0; its value goes
        // last, as its condition does.
        scopeSql += QStringLiteral(" and d.id_eating=?");
        scopeKeys.push_back(ctx.key(0));
    }
    // The lines that count the eater type take the count. Lines without a count of it get one, so that
    // the whole day (or meal) is set in one step, but only those of its own menu (counting an eater
    // type of its menu type, or no eater type yet) whose dish it is served: a day menu may hold the
    // menus of several parts of the organisation (a kindergarten's and a school's), and a count on
    // another menu's dish, or on a dish the type gets no output of, would be cooked and issued for nobody.
    db::Database& database = *currentDatabase();
    const QVariant menuType =
        DbLookupValue(QStringLiteral("select id_type_menu from type_eating where id=?;"), QStringLiteral("id_type_menu"), {eaterType});
    // A snapshot keeps the list of lines and their own counts as they were at the start, while the
    // loop writes to quantity_eating.
    auto lines = database.openRecordset(scopeSql + QLatin1Char(';'), db::RecordsetType::Snapshot, scopeKeys);
    for (; !lines->eof(); lines->moveNext()) {
        const long long line = lines->value(0).toLongLong();
        // An existing count is updated without asking whether the dish is served; that check
        // applies only to rows about to be added.
        if (lines->value(2).toLongLong() > 0) {
            database.execute(QStringLiteral("UPDATE quantity_eating SET quantity=? WHERE id_type_eating=? AND id_day_menu_point=?;"),
                             {count, eaterType, line});
            continue;
        }
        if (!DishServedToEaterType(database, lines->value(1).toLongLong(), eaterType))
            continue;
        // A line with no counts at all accepts the eater type. A line counted only for types of
        // menu type 2 is passed over when the chosen type belongs to menu type 1, because the
        // second query then finds 0 rows.
        const long long counted = DbRecordCount(QStringLiteral("select id from quantity_eating where id_day_menu_point=?;"), {line});
        const bool ownMenu =
            counted == 0 ||
            (!menuType.toString().isEmpty() &&
             DbRecordCount(QStringLiteral("select q.id from quantity_eating as q, type_eating as t where q.id_type_eating=t.id and "
                                          "q.id_day_menu_point=? and t.id_type_menu=?;"),
                           {line, menuType}) > 0);
        if (ownMenu)
            database.execute(QStringLiteral("INSERT INTO quantity_eating (id_day_menu_point, id_type_eating, quantity) VALUES (?, ?, ?);"),
                             {line, eaterType, count});
    }
    return StepResult::Continue;
}

// Three checks in a fixed order, each refusing with the dish field: first that an output row
// exists, then that the dish is served to the type, then that it has ingredients. The first comes
// before the second so that a missing row gets its own message and is not reported as an output of
// zero.
StepResult dayMenuLineDish(SaveContext& ctx)
{
    const long long dish = ctx.key(1);
    if (DbRecordCount(QStringLiteral("select * from output where id_card_recipe=? and id_type_eating =?;"),
                      {dish, ctx.key(EaterTypeField)}) == 0)
        return ctx.refuse(QStringLiteral("Блюдо не добавлено. На блюдо ") + quoted(ctx.text(1)) +
                              QStringLiteral(" не введены выходы по типам довольствующихся. Необходимо ввести выходы для "
                                             "корректной работы программы."),
                          1);
    // An output of 0 (or none) while other types have one: the dish is not served to this type, and a
    // count on it would be stored and shown for a portion nobody gets.
    if (!DishServedToEaterType(*currentDatabase(), dish, ctx.key(EaterTypeField)))
        return ctx.refuse(QStringLiteral("Блюдо не добавлено. Блюдо ") + quoted(ctx.text(1)) +
                              QStringLiteral(" не подается типу довольствующихся ") + quoted(ctx.text(EaterTypeField)) +
                              QStringLiteral(": его выход для этого типа равен нулю."),
                          1);
    if (DbRecordCount(QStringLiteral("select * from recipes where id_card_recipes=?;"), {dish}) == 0)
        return ctx.refuse(QStringLiteral("Блюдо не добавлено. На блюдо ") + quoted(ctx.text(1)) +
                              QStringLiteral(" не введена рецептура. Необходимо ввести ингредиенты для корректной работы программы."),
                          1);
    return StepResult::Continue;
}

// Only a dish already placed in the day stops the save; missing outputs or ingredients bring up a
// message and the step still returns Continue.
StepResult planMenuRowDish(SaveContext& ctx)
{
    const long long dish = ctx.key(3);
    if (!CheckDishNotInDay(ctx.key(1), dish, ctx.key(2))) {
        ctx.dialog.focusField(2, true);
        return StepResult::Refused;
    }
    // One output row for any eater type of the menu type is enough to keep the reminder away.
    if (DbRecordCount(QStringLiteral("select * from output where id_card_recipe=? and id_type_eating in (select id from "
                                     "type_eating where id_type_menu=?);"), {dish, appState().eaterListTypeMenuId}) == 0)
        Messages::show(QStringLiteral("На блюдо ") + quoted(ctx.text(3)) +
                           QStringLiteral(" не введены выходы по типам довольствующихся. Необходимо ввести выходы для "
                                          "корректной работы программы."),
                       MsgIcon::Information);
    if (DbRecordCount(QStringLiteral("select * from recipes where id_card_recipes=?;"), {dish}) == 0)
        Messages::show(QStringLiteral("На блюдо ") + quoted(ctx.text(3)) +
                           QStringLiteral(" не введена рецептура. Необходимо ввести ингредиенты для корректной работы программы."),
                       MsgIcon::Information);
    return StepResult::Continue;
}

StepResult writeEaterCount(SaveContext& ctx)
{
    const long long line = appState().currentRecordId;
    // Without a line id there is nothing to attach the count to, and the step passes.
    if (line == 0)
        return StepResult::Continue;
    auto rows = currentDatabase()->openRecordset(QStringLiteral("select * from quantity_eating where id_day_menu_point=? and "
                                                                "id_type_eating=?;"),
                                                                db::RecordsetType::Dynaset, {line, ctx.key(EaterTypeField)});
    // An existing row is edited instead of adding a second one, so the pair of line and eater type
    // keeps one count. The keys are set in both cases because a new row needs them.
    if (rows->eof())
        rows->addNew();
    else
        rows->edit();
    rows->setValue(QStringLiteral("id_day_menu_point"), line);
    rows->setValue(QStringLiteral("quantity"), ctx.trimmed(CountField));
    rows->setValue(QStringLiteral("id_type_eating"), ctx.key(EaterTypeField));
    rows->update();
    return StepResult::Continue;
}

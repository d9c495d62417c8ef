/*
 * Guards and completes the saving of menu types and their plan days. The two check functions
 * return a refusal or nothing, while convertPlanMenu and fillSavedMenuType change data: the first
 * regroups the plan rows a menu type already has, the second gives a newly saved one its days.
 * fillSavedMenuType works with the planning routines through the shared AppState, where the id of
 * the new menu type must be set before they are called.
 */
#include "logic/records/saving/MenuTypeRules.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/PlanMenuDays.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/JetFunctions.h"

#include <cmath>

namespace {

// Returns 0 when no usable number is found, so callers cannot tell a missing row from a stored 0.
// Fractions are cut off, 2.9 giving 2. The finiteness test is needed because converting an
// infinity or NaN to an integer is undefined.
long long lookupNumber(const QString& sql, const QString& field, const std::vector<QVariant>& params = {})
{
    const std::optional<double> value = db::JetValue::toNumber(DbLookupValue(sql, field, params));
    return value && std::isfinite(*value) ? static_cast<long long>(*value) : 0;
}

// Both tables have a column id, which is why the plan row's key is read as "plan_menu.id" further
// down.
const QString PlanMenuRowsSql =
    QStringLiteral("select * from plan_menu,days where plan_menu.id_day=days.id and days.id_type_menu=?;");

}  // namespace

SaveCheck checkPlanDayCount(const QString& dayCountText, int fieldIndex)
{
    // An unreadable text and a zero get the same refusal, which carries the index of the field it
    // concerns.
    const std::optional<double> count = db::JetValue::textToNumber(dayCountText);
    if (count && *count != 0)
        return std::nullopt;
    return SaveRefusal{QStringLiteral("Введите количество дней план-меню."), fieldIndex};
}

// oldStatus is the grouping before the change: 1 by dish category, 2 by meal. A converted row
// keeps one of the two links and has the other set to 0, so it is never grouped both ways.
void convertPlanMenu(long long menuTypeId, int oldStatus)
{
    db::Database* database = currentDatabase();
    // Without plan rows there is nothing to convert, and the user sees no message.
    if (!database || DbRecordCount(PlanMenuRowsSql, {menuTypeId}) == 0)
        return;
    Messages::show(QStringLiteral("Вы изменили статус типа меню. Для корректной работы программа автоматически выполнит "
                                  "преобразование плана-меню."),
                   MsgIcon::Information);
    if (oldStatus == 1) {
        Messages::warning(QStringLiteral("При данном преобразовании Вам необходимо отредактировать информацию в "
                                         "справочнике \"План-меню\", так как все блюда будут внесены в один прием пищи."));
        // Categories say nothing about the meal, so all rows go to the meal with the lowest id, or
        // to 0 when there are no meals.
        const long long firstMeal = lookupNumber(QStringLiteral("select * from eating order by id"), QStringLiteral("id"));
        database->execute(QStringLiteral("UPDATE plan_menu SET id_eating=?, id_type_meal=0 WHERE id_day in (select id "
                                         "from days where id_type_menu=?);"),
                          {firstMeal, menuTypeId});
    } else if (oldStatus == 2) {
        // Each dish goes to its own category; a dish that no longer exists leaves its row without one.
        auto rows = database->openRecordset(PlanMenuRowsSql, db::RecordsetType::Snapshot, {menuTypeId});
        // The category differs from dish to dish, so the rows are updated one at a time. A row
        // whose dish has id_type_meal 3 ends with id_eating 0 and id_type_meal 3. The snapshot
        // keeps the loop independent of the updates it makes.
        for (; !rows->eof(); rows->moveNext()) {
            const long long category =
                lookupNumber(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("id_type_meal"),
                             {rows->value(QStringLiteral("id_card_recipes")).toLongLong()});
            database->execute(
                QStringLiteral("UPDATE plan_menu SET id_eating=0, id_type_meal=? WHERE id=?;"),
                {category, rows->value(QStringLiteral("plan_menu.id")).toLongLong()});
        }
    }
    StatusReporter::current().setStatusText(QStringLiteral("Преобразование плана-меню успешно выполнено."));
}

// Runs after the menu type is saved, since its name and status are read back by id. A copy takes
// precedence over an addition from the list; for a copy, copySourceTypeMenuId must already name
// the source. The result is the flag the planning routines set, and false where none of them runs.
bool fillSavedMenuType(long long menuTypeId, bool isCopy, bool addedFromList, int dayCount)
{
    AppState& state = appState();
    bool openEaterTypes = false;
    auto menuType = [](long long id, const QString& field) {
        return DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), field, {id});
    };
    if (isCopy) {
        // Both statuses come from the database, so the comparison sees the grouping as it was
        // saved.
        const long long sourceStatus = lookupNumber(QStringLiteral("select * from type_menu where id=?;"),
                                                    QStringLiteral("status"), {state.copySourceTypeMenuId});
        const long long newStatus =
            lookupNumber(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {menuTypeId});
        // A copy regrouped in the dialog cannot take the source's plan-menu, nor days of its own.
        if (sourceStatus != newStatus)
            return false;
        const QString sourceName = db::JetValue::toText(menuType(state.copySourceTypeMenuId, QStringLiteral("tname")));
        const QString question = QStringLiteral("Скопировать содержимое ") + sourceName + QStringLiteral(" (блюда, ") +
                                 (sourceStatus == 1 ? QStringLiteral("категории блюд") : QStringLiteral("приемы пищи")) +
                                 QStringLiteral(",дни) в новое план-меню?");
        if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes) {
            state.savedTypeMenuId = menuTypeId;
            // When the copying reports false, control falls through to the same step as the answer
            // "No", and the new menu type gets dayCount days of its own.
            if (CopyPlanMenuDays(openEaterTypes))
                return openEaterTypes;
        }
        CreatePlanDays(menuTypeId, dayCount);
        return openEaterTypes;
    }
    if (addedFromList) {
        const QString name = db::JetValue::toText(menuType(menuTypeId, QStringLiteral("tname")));
        bool filled = false;
        // The count comes first, so the question is not asked when there is no other menu type to
        // take content from.
        if (DbRecordCount(QStringLiteral("select * from type_menu where id<>?;"), {menuTypeId}) > 0 &&
            Messages::show(QStringLiteral("Заполнить новый план-меню \"") + name +
                               QStringLiteral("\" содержимым другого плана-меню?"),
                           MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes) {
            state.savedTypeMenuId = menuTypeId;
            filled = AddDaysFromChosenPlanMenu(openEaterTypes);
        }
        // Covers a refusal, a lone menu type and a filling that did not succeed.
        if (!filled)
            CreatePlanDays(menuTypeId, dayCount);
        // The mark applies to this one addition, so it is cleared once used.
        state.typeMenuAddedFromList = false;
        return openEaterTypes;
    }
    // A menu type added elsewhere gets its days without any question.
    CreatePlanDays(menuTypeId, dayCount);
    return false;
}

// The name must be unique within its menu type, not across all of them. excludedId keeps an edited
// day from clashing with itself.
SaveCheck checkPlanDayName(long long menuTypeId, const QString& menuTypeText, const QString& dayName,
                           long long excludedId)
{
    // ucase compares Cyrillic letters regardless of case.
    if (DbRecordCount(QStringLiteral("select * from days where id_type_menu=? and ucase(dname)=? and id<>?;"),
                      {menuTypeId, dayName.toUpper(), excludedId}) == 0)
        return std::nullopt;
    // The closing 1 is the field to correct, counted from 0: the day's name, second in the form
    // after the menu type.
    return SaveRefusal{QStringLiteral("Для типа меню ") + quoted(menuTypeText) + QStringLiteral(" уже добавлен день ") +
                           quoted(dayName) + QStringLiteral(". Измените выбранные значения."),
                       1};
}

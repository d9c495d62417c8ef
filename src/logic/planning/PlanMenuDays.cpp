/*
 * Fills a menu type with plan days, either copied with their dishes from another menu type or
 * newly created without dishes, and refuses a dish that a day already holds. The two copying
 * routines take their source from the application state or from a chooser dialog; both then go
 * through copyDays and hand the answer to a closing question back in `openEaterTypes`. Ids, dialog
 * results and the editing mode travel through the shared AppState, so its fields must be set
 * before these routines are called.
 */
#include "logic/planning/PlanMenuDays.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"

#include <cmath>

namespace {

const QString noDaysMessage =
    QStringLiteral("У выбранного плана-меню не заполнены плановые дни. Копирование не возможно.");

// Drops any fraction of the value found. A value that is no number or not finite gives 0, so a
// caller cannot tell it from a stored 0. The finite test has to precede the cast, which is
// undefined for infinity and NaN.
long long lookupNumber(const QString& sql, const QString& field, const std::vector<QVariant>& values)
{
    const std::optional<double> value = db::JetValue::toNumber(DbLookupValue(sql, field, values));
    return value && std::isfinite(*value) ? static_cast<long long>(*value) : 0;
}

long long menuTypeStatus(long long menuTypeId)
{
    return lookupNumber(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {menuTypeId});
}

// Adds to `targetTypeMenuId` a day named as each day of `sourceTypeMenuId` (all of them, or only the
// names the target lacks) with the dishes of that day.
void copyDays(long long sourceTypeMenuId, long long targetTypeMenuId, bool skipExistingNames)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    auto sourceDays = database->openRecordset(
        QStringLiteral("select * from days where id_type_menu=? order by id;"),
        db::RecordsetType::Snapshot, {sourceTypeMenuId});
    auto days = database->openRecordset(QStringLiteral("days"));
    auto rows = database->openRecordset(QStringLiteral("plan_menu"));
    for (; !sourceDays->eof(); sourceDays->moveNext()) {
        const QString name = db::JetValue::toText(sourceDays->value(QStringLiteral("dname")));
        // Days are matched by name alone, and a match skips the whole day: if the target has "День
        // 1", the source's "День 1" is passed over and its dishes are not merged into the existing
        // day.
        if (skipExistingNames &&
            DbRecordCount(QStringLiteral("select * from days where id_type_menu=? and dname=?;"), {targetTypeMenuId, name}) > 0)
            continue;
        days->addNew();
        days->setValue(QStringLiteral("id_type_menu"), targetTypeMenuId);
        days->setValue(QStringLiteral("dname"), sourceDays->value(QStringLiteral("dname")));
        // Jet assigns the automatic id at addNew, and after update the new row is not the current
        // one, so the id must be read between the two. The dish lines below need it as their
        // `id_day`.
        const long long newDay = days->value(QStringLiteral("id")).toLongLong();
        days->update();
        // Reading by id gives the copied lines new ids in the same order as in the source day.
        auto dishes = database->openRecordset(
            QStringLiteral("select * from plan_menu where id_day=? order by id;"),
            db::RecordsetType::Snapshot, {sourceDays->value(QStringLiteral("id")).toLongLong()});
        for (; !dishes->eof(); dishes->moveNext()) {
            rows->addNew();
            rows->setValue(QStringLiteral("id_day"), newDay);
            for (const QString& f : {QStringLiteral("id_eating"), QStringLiteral("id_card_recipes"),
                                     QStringLiteral("id_type_meal")})
                rows->setValue(f, dishes->value(f));
            rows->update();
        }
    }
}

// Only asks the question. Opening the reference list is left to whoever receives `openEaterTypes`.
bool offerEaterTypes()
{
    return Messages::show(QStringLiteral("План-меню заполнено. Открыть справочник \"Типы довольствующихся\", чтобы "
                                         "проверить выходы блюд для типов довольствующихся этого плана-меню?"),
                          MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

}  // namespace

// Returns true once copying has run, whatever the user answers to the closing question. Because
// existing day names are skipped, a repeated run adds only the days whose names the target still
// lacks.
bool CopyPlanMenuDays(bool& openEaterTypes)
{
    openEaterTypes = false;
    const AppState& state = appState();
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    const long long source = state.copySourceTypeMenuId;
    const long long target = state.savedTypeMenuId;
    if (DbRecordCount(QStringLiteral("select * from days where id_type_menu=?;"), {source}) == 0) {
        Messages::warning(noDaysMessage);
        return false;
    }
    const long long sourceStatus = menuTypeStatus(source);
    // The target takes over the source's status before it receives the days; equal statuses cause
    // no write.
    if (sourceStatus != menuTypeStatus(target))
        database->execute(
            QStringLiteral("UPDATE type_menu SET status=? WHERE id=?;"), {sourceStatus, target});
    copyDays(source, target, true);
    openEaterTypes = offerEaterTypes();
    return true;
}

// False means that nothing was copied: the dialog was left without a result, no menu type was
// chosen, or the chosen one has no days. `openEaterTypes` is then false as well.
bool AddDaysFromChosenPlanMenu(bool& openEaterTypes)
{
    openEaterTypes = false;
    AppState& state = appState();
    // The value -1 marks "nothing chosen" and is tested after the dialog. Without it a selection
    // left from earlier use of this shared field could be taken for the user's choice.
    state.selectedId = -1;
    state.documentTypeMenuStatus = menuTypeStatus(state.savedTypeMenuId);
    state.windowCode = InputChooseFromList;
    {
        ReportParameterDialog dialog;
        ManualHelp::setChapter(&dialog, ManualChapters::PlanMenu);
        FillList(*dialog.listCombo, ListOtherMenuTypesByStatus);
        if (dialog.listCombo->count() > 0)
            dialog.listCombo->setCurrentIndex(0);
        dialog.prepareChooser(QStringLiteral("Выбор плана-меню"), QString());
        // Cleared right before exec, so that a non-zero result afterwards can only come from this
        // run of the dialog and not from an earlier one.
        state.dialogResult = 0;
        dialog.exec();
    }
    if (state.dialogResult == 0)
        return false;
    if (state.selectedId == -1) {
        Messages::warning(QStringLiteral("Не был выбран план-меню. Заполнение плана-меню невозможно."));
        return false;
    }
    state.documentTypeMenuId = state.selectedId;
    if (DbRecordCount(QStringLiteral("select * from days where id_type_menu=?;"), {state.selectedId}) == 0) {
        Messages::warning(noDaysMessage);
        return false;
    }
    // Names are not compared here, unlike in CopyPlanMenuDays: a source "День 1" is added even if
    // the target already has a day of that name.
    copyDays(state.selectedId, state.savedTypeMenuId, false);
    openEaterTypes = offerEaterTypes();
    return true;
}

void CreatePlanDays(long long menuTypeId, int count)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    // Days are created only for a menu type that has none, so a second call cannot add another
    // series.
    if (DbRecordCount(QStringLiteral("select * from days where id_type_menu=?;"), {menuTypeId}) > 0)
        return;
    // A count of 0 means "ask the user". Any other count is used as given, without the range check
    // below; a negative one creates no days.
    if (count == 0) {
        const QString name = db::JetValue::toText(
            DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("tname"), {menuTypeId}));
        const QString typed = Messages::input(
            QStringLiteral("Введите количество дней плана-меню \"%1\" (например, для 10-дневного меню введите 10).")
                .arg(name),
            Messages::appTitle(), QStringLiteral("10"));
        const std::optional<double> number = db::JetValue::textToNumber(typed);
        // Blank input ends the routine quietly. This test has to come before the range check,
        // which would answer it with a warning.
        if (typed.trimmed().isEmpty())
            return;
        // The range is tested before rounding, so 0.6 is refused, while 10.4 passes and becomes
        // 10. The upper limit also keeps the cast to int within range.
        if (!number || !std::isfinite(*number) || *number < 1 || *number > 366) {
            Messages::warning(QStringLiteral("Количество дней плана-меню должно быть числом от 1 до 366."));
            return;
        }
        count = static_cast<int>(db::JetValue::roundHalfEven(*number));
    }
    auto days = database->openRecordset(QStringLiteral("days"));
    // The days are written in ascending order because their ids define the day order elsewhere. A
    // count of 3 gives "День 1", "День 2" and "День 3".
    for (int i = 1; i <= count; ++i) {
        days->addNew();
        days->setValue(QStringLiteral("id_type_menu"), menuTypeId);
        days->setValue(QStringLiteral("dname"), QStringLiteral("День %1").arg(i));
        days->update();
    }
}

// With a menu status of 2 a dish may stand in several meals of one day but only once in each; with
// other statuses it may stand once in the whole day. A refusal shows a warning and returns false.
bool CheckDishNotInDay(long long dayId, long long dishId, long long mealId)
{
    const AppState& state = appState();
    const bool byMeals = state.typeMenuStatus == 2;
    QString condition = QStringLiteral("id_day=? and id_card_recipes=?");
    std::vector<QVariant> values{dayId, dishId};
    if (byMeals) {
        condition += QStringLiteral(" and id_eating=?");
        values.push_back(mealId);
    }
    if (lookupNumber(QStringLiteral("select count(id)as v from plan_menu where %1;").arg(condition), QStringLiteral("v"), values) == 0)
        return true;
    values.push_back(state.currentRecordId);
    if (!state.copyRecord && DbRecordCount(QStringLiteral("select * from plan_menu where %1 and id<>?;").arg(condition), values) == 0)
        return true;
    const QString dish = db::JetValue::toText(
        DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"), {dishId}));
    const QString day =
        db::JetValue::toText(DbLookupValue(QStringLiteral("select * from days where id=?;"), QStringLiteral("dname"),
                                           {dayId}));
    QString text = QStringLiteral("Выполнение операции невозможно. Блюдо \"") + dish + QStringLiteral("\" ");
    // The added "а" puts the meal name into the genitive after "для": "завтрак" becomes
    // "завтрака".
    if (byMeals)
        text += QStringLiteral("для ") +
                db::JetValue::toText(DbLookupValue(QStringLiteral("select * from eating where id=?;"), QStringLiteral("ename"),
                                                   {mealId})) +
                QStringLiteral("а");
    text += QStringLiteral(" в дне \"") + day + QStringLiteral("\" уже добавлено.");
    Messages::warning(text);
    return false;
}

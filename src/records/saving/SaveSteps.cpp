/*
 * Supplies the checks and follow-up writes that particular windows add to the saving of a record
 * dialog. Each step gets the shared SaveContext, reads the dialog's fields by position or caption,
 * and answers with a StepResult that either lets the press go on or refuses it. Steps hand results
 * forward through the context: the old menu type status, the old cost and facts of a batch and the
 * settled books are taken before the write and used after it. Windows and messages that must wait
 * for a stored press are queued in afterCommit. appendKindSteps ties every step to a save phase
 * and to the window kinds it serves, and its order matters where steps share a phase.
 */
#include "records/saving/SaveSteps.h"

#include "data/schema/ValueLimits.h"
#include "data/common/SqlLiterals.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/views/SearchState.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/records/FieldInputRules.h"
#include "records/SearchDialog.h"
#include "logic/planning/PlanMenuDays.h"
#include "nutrition/CardRecalculation.h"
#include "nutrition/SeasonalPeriod.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/StoredValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/DbError.h"
#include "logic/records/FieldInputRules.h"
#include "logic/records/RecordDialog.h"
#include "records/saving/EaterTypeCopy.h"
#include "records/saving/FieldWrite.h"
#include "records/saving/FoodNormRules.h"
#include "logic/records/saving/GenericFieldChecks.h"
#include "records/saving/MenuLineRules.h"
#include "records/saving/MenuRequirementRules.h"
#include "logic/records/saving/MenuTypeRules.h"
#include "records/saving/OutputRules.h"
#include "logic/records/saving/RecipeRows.h"
#include "logic/records/saving/SmallReferenceRules.h"
#include "records/saving/StoreLineRules.h"
#include "platform/db/JetFunctions.h"
#include "logic/stock/BatchCorrection.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentKinds.h"

#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

using R = StepResult;
// The answer of a step that has no objection, and equally of one that does not apply to the press,
// so skipping a check and passing it look the same to the caller.
const R go = R::Continue;

// Finds a field by its visible caption, so the captions spelled out in this file must match those
// of the dialogs. Callers that can do without the field test the result for a negative index
// first.
int field(const SaveContext& ctx, const QString& caption)
{
    return ctx.dialog.FieldIndexByCaption(caption);
}

// The number of a text field as the validation reads it: "," taken as ".", the leading number.
double number(const SaveContext& ctx, int i)
{
    return db::JetFunctions::leadingNumber(ctx.text(i));
}

// One matching row is enough. The query itself has to leave out the row being edited, otherwise a
// record saved with unchanged keys would find itself and be refused.
bool duplicate(const QString& sql, const db::SqlParams& params)
{
    return DbRecordCount(sql, params) > 0;
}

// ---- Validation of reference records ----

// The taxpayer number and the registration reason code are checked again at saving, as leaving them
// checks them: an OK pressed in the field saves nothing the papers could not print.
R organisationTaxNumber(SaveContext& ctx)
{
    // ИНН is checked before КПП and the first failure ends the step, so the user gets one message
    // at a time with its own field named. A dialog lacking one of the two fields just skips it.
    for (const QString& caption : {QStringLiteral("ИНН"), QStringLiteral("КПП")}) {
        const int i = field(ctx, caption);
        if (i < 0)
            continue;
        const LeaveOutcome out = ApplyLeaveRules(ctx.text(i), ctx.dialog.descriptor(i).numberFormat, CheckNone);
        if (out.failure != LeaveFailure::None)
            return ctx.refuse(LeaveFailureMessage(out.failure), i);
    }
    return go;
}

// Name and season are compared together, so the same name may stand in two seasons. The step acts
// just on a press that adds a row, and needs a chosen season: a combo index below 0 leaves no key
// to compare with.
R menuTypeUniqueInSeason(SaveContext& ctx)
{
    if (!ctx.addsRow() || ctx.dialog.comboIndex(1) < 0)
        return go;
    const QString name = ctx.text(0);
    if (duplicate(QStringLiteral("select * from type_menu where sezon=? and  tname=?;"), {ctx.key(1), name}))
        return ctx.refuse(QStringLiteral("Тип меню с наименованием ") + quoted(name) + QStringLiteral(" для сезона ") +
                              quoted(ctx.text(1)) + QStringLiteral(" уже добавлен в справочник."),
                          0);
    return go;
}

// Allows one line per meal within a norm group. The group is not a field of the dialog: it is the
// document open at the moment, taken from the application state.
R normLinePerMeal(SaveContext& ctx)
{
    if (!ctx.addsRow())
        return go;
    const long long norm = appState().currentDocumentId;
    if (duplicate(QStringLiteral("select * from norms_point where id_eating=? and  id_norms=?;"), {ctx.key(0), norm})) {
        // The group's name is looked up only once a duplicate is found, since nothing but the
        // message needs it.
        const QString group = db::JetValue::toText(
            DbLookupValue(QStringLiteral("select * from norms where id=? ;"), QStringLiteral("gname"), {norm}));
        return ctx.refuse(QStringLiteral("Норма на прием пищи ") + quoted(ctx.text(0)) + QStringLiteral(" уже добавлена в группу ") +
                          quoted(group) + QLatin1Char('.'));
    }
    return go;
}

R vitaminShortName(SaveContext& ctx)
{
    const int i = field(ctx, QStringLiteral("Краткое наименование"));
    if (i < 0 || !ctx.text(i).contains(QLatin1Char('.')))
        return go;
    // This step warns and corrects but does not refuse. The new text is put back into the field
    // itself, so what is read from the dialog later in the press is already changed: "B.1" is
    // saved as "B_1". The short name also serves vitaminRows, which finds a vitamin by it.
    Messages::warning(QStringLiteral("В кратком наименовании витамина обнаружены недопустимые символы. Программа "
                                     "автоматически заменит их на символ \"_\"."));
    QString t = ctx.text(i);
    t.replace(QLatin1Char('.'), QLatin1Char('_'));
    ctx.dialog.setFieldText(i, t);
    return go;
}

// A product may stand once in the norms of an eater type, whichever group it is in. The group is
// not part of the condition, which is why the message has to name the one where the product was
// found.
R foodNormProductOnce(SaveContext& ctx)
{
    const int product = field(ctx, QStringLiteral("Продукт"));
    if (product < 0)
        return go;
    QString sql = QStringLiteral("select * from norms where id_product=? and  id_type_eating=?");
    db::SqlParams params{ctx.key(product), ctx.key(0)};
    // An edited row is kept out of its own search. The condition and its parameter are added
    // together because the placeholders are filled in the order of the list.
    if (!ctx.addsRow()) {
        sql += QStringLiteral(" and id<>?");
        params.push_back(ctx.recordId);
    }
    sql += QLatin1Char(';');
    if (!duplicate(sql, params))
        return go;
    // The query that found the duplicate is run again with the same parameters, so the group named
    // belongs to a row that caused the refusal.
    const QString group = db::JetValue::toText(DbLookupValue(sql, QStringLiteral("gname"), params));
    QString message = QStringLiteral("Продукт ") + quoted(ctx.text(product)) + QStringLiteral(" уже добавлен в нормы в группу ") +
                      quoted(group);
    if (!ctx.addsRow())
        message += QStringLiteral(" для типа довольствующихся ") + quoted(ctx.text(0));
    return ctx.refuse(message + QLatin1Char('.'), product);
}

// Works out field 5 from fields 3 and 4 at each save, replacing whatever the field showed before.
// Nothing is refused here.
R journalTotal(SaveContext& ctx)
{
    const double total = VitaminJournalAmount(number(ctx, 3), number(ctx, 4));
    ctx.dialog.setFieldText(5, NumberText(total));
    return go;
}

// The exact-or-interval checks of the nutrient distribution (percent) and the dish volumes (grams).
R distributionValues(SaveContext& ctx)
{
    // The "Точно" option decides which fields count: with it one value is checked, without it both
    // ends of the interval. Fields of the mode not chosen are not looked at.
    const bool exact = ctx.dialog.optionValue(field(ctx, QStringLiteral("Точно")));
    // A field to check together with its two messages, one for a zero value and one for a value
    // that is too large, so that both modes can go through the same loop.
    struct Bound {
        int field;
        QString zero, over;
    };
    QList<Bound> bounds;
    if (exact)
        bounds << Bound{field(ctx, QString()), QStringLiteral("Введите процент распределения пищевых веществ и энергии."),
                        QStringLiteral("Введите процент распределения пищевых веществ и энергии менее 100%.")};
    else
        bounds << Bound{field(ctx, QStringLiteral("От")),
                        QStringLiteral("Введите процент начала интервала распределения пищевых веществ и энергии."),
                        QStringLiteral("Введите процент начала интервала распределения пищевых веществ и энергии менее 100%.")}
               << Bound{field(ctx, QStringLiteral("До")),
                        QStringLiteral("Введите процент окончания интервала распределения пищевых веществ и энергии."),
                        QStringLiteral("Введите процент окончания интервала распределения пищевых веществ и энергии менее 100%.")};
    // The start of an interval is checked before its end, and the first failure is the one
    // reported. A start of 20 with an end of 0 passes the first round and is refused at the end
    // field; a value of 120 is refused by the second test.
    for (const Bound& b : bounds) {
        const double v = number(ctx, b.field);
        if (v == 0)
            return ctx.refuse(b.zero, b.field);
        if (v > 100)
            return ctx.refuse(b.over, b.field);
    }
    const int meal = field(ctx, QStringLiteral("Прием пищи"));
    QString sql = QStringLiteral("select id_eating  from rasps_call where vidTipDovl=? and id_eating=?");
    // The eater kind is compared as 0 or -1, the numbers Jet uses for False and True. Key 0 stays
    // 0, while any other key, say 3, is searched for as -1.
    db::SqlParams params{ctx.key(0) == 0 ? 0 : -1, ctx.key(meal)};
    // When a row is edited its own idrc is excluded, so saving it without changing the meal is not
    // taken for a second entry.
    if (!ctx.addsRow()) {
        sql += QStringLiteral(" and idrc<>?");
        params.push_back(ctx.recordId);
    }
    if (duplicate(sql + QStringLiteral(" ;"), params))
        return ctx.refuse(QStringLiteral("Распределение пищевых веществ и энергии для приема пищи ") + quoted(ctx.text(meal)) +
                              QStringLiteral(" уже введено. Выберите другой прием пищи."),
                          meal);
    return go;
}

// Works like the distribution check, but on grams: there is no upper limit, and the total volume
// has to be unique for the pair of eater type and meal. The same meal may therefore appear again
// under another eater type.
R dishVolumeValues(SaveContext& ctx)
{
    const bool exact = ctx.dialog.optionValue(field(ctx, QStringLiteral("Точно")));
    QList<std::pair<int, QString>> bounds;
    if (exact)
        bounds << std::pair(field(ctx, QStringLiteral("Объем блюд, г")), QStringLiteral("Введите точное значение объема блюда."));
    else
        bounds << std::pair(field(ctx, QStringLiteral("Объем блюд (min), г")),
                            QStringLiteral("Введите значение начала интервала объема блюда."))
               << std::pair(field(ctx, QStringLiteral("Объем блюд (max), г")),
                            QStringLiteral("Введите значение окончания интервала объема блюда."));
    // Stops at the first value that is zero and refuses with the message paired with that field,
    // so with both ends at zero the user is told about the minimum first.
    for (const auto& [i, message] : bounds)
        if (number(ctx, i) == 0)
            return ctx.refuse(message, i);
    const int meal = field(ctx, QStringLiteral("Прием пищи"));
    QString sql = QStringLiteral("select id_eating  from SOBBLUD where id_type_eating=? and id_eating=?");
    db::SqlParams params{ctx.key(0), ctx.key(meal)};
    if (!ctx.addsRow()) {
        sql += QStringLiteral(" and idso<>?");
        params.push_back(ctx.recordId);
    }
    if (duplicate(sql + QStringLiteral(" ;"), params))
        return ctx.refuse(QStringLiteral("Значение суммарного объема блюд для приема пищи ") + quoted(ctx.text(meal)) +
                              QStringLiteral(" уже введено. Выберите другой прием пищи."),
                          meal);
    return go;
}

// Keeps one planned cost per eater type and day. It looks just at presses that add a row.
R plannedCostOncePerDate(SaveContext& ctx)
{
    if (!ctx.addsRow())
        return go;
    const int dateField = field(ctx, QStringLiteral("Дата"));
    // The time part is dropped, and the date goes to the query as a bound value instead of text,
    // so the comparison does not depend on a date format. The formatted text is used for the
    // message alone.
    const QDate date = ctx.dialog.dateValue(dateField).date();
    if (duplicate(QStringLiteral("select pldate from PLSTOIM where id_type_eating=? and pldate=? ;"), {ctx.key(0), date}))
        return ctx.refuse(QStringLiteral("Плановая стоимость на дату ") + date.toString(QStringLiteral("dd.MM.yyyy")) +
                              QStringLiteral(" уже введена. Измените значение даты."),
                          dateField);
    return go;
}

// An eater type has a single set of physiological norms. For an edited set its own idf is left out
// of the search, so the refusal appears only when the chosen type already has another set.
R physiologicalNormOnce(SaveContext& ctx)
{
    QString sql = QStringLiteral("select id_type_eating  from fnorms where id_type_eating=?");
    db::SqlParams params{ctx.key(0)};
    if (!ctx.addsRow()) {
        sql += QStringLiteral(" and idf<>?");
        params.push_back(ctx.recordId);
    }
    if (duplicate(sql + QStringLiteral(" ;"), params))
        return ctx.refuse(QStringLiteral("Физиологические нормы для типа довольствующегося ") + quoted(ctx.text(0)) +
                              QStringLiteral(" уже введены. Выберите другой тип довольствующегося."),
                          0);
    return go;
}

R eaterTypeMenuMove(SaveContext& ctx)
{
    // A new eater type has no stored menu type it could move away from, so there is nothing to
    // ask.
    if (ctx.addsRow())
        return go;
    // The stored menu type is still the old one here, because validation runs before the row is
    // written. An eater type that had none, or keeps the one it had, passes without a question.
    const QVariant stored = DbLookupValue(QStringLiteral("select * from type_eating where id=?;"),
                                          QStringLiteral("id_type_menu"), {ctx.recordId});
    if (!stored.isValid() || stored.toString().isEmpty())
        return go;
    if (ctx.key(3) == stored.toLongLong())
        return go;
    // Counted in day menus, the eater type moves as a part's eater types move to another season's
    // plan-menu: those day menus keep what they hold; the user is told so and agrees first.
    const QString question = EaterTypeMoveQuestion(*currentDatabase(), ctx.recordId, ctx.text(1), stored.toLongLong(), ctx.key(3));
    // "No" is the preselected answer, and anything but a clear "Yes" stops the press. The refusal
    // carries no message of its own, as the user has just answered the question; the focus simply
    // goes back to the menu type field.
    if (!question.isEmpty() && Messages::show(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        ctx.dialog.focusField(3, true);
        return StepResult::Refused;
    }
    return go;
}

// An empty weight gets its own message. Text that cannot be read as a number is then treated like
// zero or a negative weight, because a recalculation of product weights needs a positive one to
// work from.
R recipeDishWeight(SaveContext& ctx)
{
    const QString t = ctx.text(0).trimmed();
    if (t.isEmpty())
        return ctx.refuse(QStringLiteral("Обязательно введите вес блюда для пересчета весов продуктов!"), 0);
    const std::optional<double> weight = db::JetValue::textToNumber(t);
    if (!weight || *weight <= 0)
        return ctx.refuse(QStringLiteral("Вес блюда для пересчета весов продуктов должен быть больше нуля!"), 0);
    return go;
}

// ---- Print options ----

R printOptionsChosen(SaveContext& ctx)
{
    // Fields 1 to 3 are the choices of what to print, and at least one must be ticked. This part
    // serves both print option windows.
    if (!ctx.ticked(1) && !ctx.ticked(2) && !ctx.ticked(3))
        return ctx.refuse(QStringLiteral("Необходимо выбрать параметр печати в разделе \"Печатать:\"!"));
    // The calculation choice in fields 5 and 6 is asked for in the general print options alone;
    // the card print options share the step but not this section.
    if (ctx.kind == KindPrintOptions && !ctx.ticked(5) && !ctx.ticked(6))
        return ctx.refuse(QStringLiteral("Необходимо выбрать параметр печати в разделе \"Рассчитывать:\"!"));
    return go;
}

R printOptionsWrite(SaveContext& ctx)
{
    // The options are kept in one fixed row of the table. If that row is absent nothing is stored
    // and the press still succeeds, since no row is created here.
    auto inf = currentDatabase()->openRecordset(QStringLiteral("select * from inf where idlu=1;"));
    if (inf->eof())
        return go;
    inf->edit();
    // The first ticked box wins: box 1 gives 1, otherwise box 2 gives 2, and 3 is what remains.
    // The last case relies on printOptionsChosen having refused a press with none of the three
    // ticked.
    inf->setValue(QStringLiteral("allPrint"), ctx.ticked(1) ? 1 : ctx.ticked(2) ? 2 : 3);
    if (ctx.kind == KindPrintOptions) {
        // Yes/no options are stored as -1 and 0, Jet's True and False. These columns are left
        // alone when the card print options are saved, as that window does not decide them.
        inf->setValue(QStringLiteral("vloj"), ctx.ticked(8) ? -1 : 0);
        inf->setValue(QStringLiteral("genVloj"), ctx.ticked(9) ? -1 : 0);
        inf->setValue(QStringLiteral("out"), ctx.ticked(5) ? 1 : 2);
    }
    inf->update();
    return go;
}

// ---- Seasonal losses ----

R seasonalPeriodFree(SaveContext& ctx)
{
    // The months come from the keys of fields 3 and 6. An empty period is refused before the table
    // is searched, so the overlap test below gets only periods that hold something.
    const SeasonalPeriod period = SeasonalPeriod::fromStored(static_cast<int>(ctx.key(3)), static_cast<int>(ctx.key(6)));
    if (period.isEmpty())
        return ctx.refuse(QStringLiteral("Месяц окончания периода не может быть раньше месяца его начала. Измените "
                                         "выбранные значения."),
                          6);
    // All loss periods of the same product are read, apart from the record being saved, and
    // compared one by one in code, because an overlap is a matter of SeasonalPeriod's rules and
    // not of equal values.
    auto rows = currentDatabase()->openRecordset(QStringLiteral("select * from sezon where id_product=? and idsez<>?;"),
                                                 db::RecordsetType::Snapshot, {ctx.key(0), ctx.excludedId()});
    for (; !rows->eof(); rows->moveNext()) {
        const QVariant first = rows->value(QStringLiteral("MES_N"));
        const QVariant last = rows->value(QStringLiteral("MES_O"));
        // A stored row lacking either month describes no period, so it cannot stand in the way of
        // the new one.
        if (first.isNull() || last.isNull())
            continue;
        if (period.overlaps(SeasonalPeriod::fromStored(first.toInt(), last.toInt())))
            return ctx.refuse(QStringLiteral("Для продукта ") + quoted(ctx.text(0)) +
                                  QStringLiteral(" в выбранный период уже введено значение процента потерь. Выберите "
                                                 "другой период."),
                              2);
    }
    return go;
}

// ---- Menu types and plan days ----

R menuTypeDays(SaveContext& ctx)
{
    // A new menu type has its day count checked, if the dialog offers that field. An existing one
    // takes the other path, where nothing is refused and only its former status is noted.
    if (ctx.addsRow()) {
        const int days = field(ctx, QStringLiteral("Количество дней"));
        if (days >= 0)
            return ctx.check(checkPlanDayCount(ctx.text(days), days));
        return go;
    }
    const QVariant stored = DbLookupValue(QStringLiteral("select * from type_menu where id=?;"),
                                          QStringLiteral("status"), {ctx.recordId});
    // This has to happen before the write, after which the old status could no longer be read. A
    // missing status counts as 0. With 0 stored and key 1 chosen, the change is flagged and 0 is
    // kept for menuTypeAfterSave to convert from.
    const int oldStatus = static_cast<int>(db::JetValue::toNumber(stored).value_or(0));
    ctx.menuTypeStatusChanged = ctx.key(2) != oldStatus;
    ctx.oldMenuTypeStatus = oldStatus;
    return go;
}

R menuTypeAfterSave(SaveContext& ctx)
{
    const long long id = appState().currentRecordId;
    // The plan menu is converted only when menuTypeDays saw the status change, and the old status
    // is passed because the row already holds the new one.
    if (ctx.menuTypeStatusChanged)
        convertPlanMenu(id, ctx.oldMenuTypeStatus);
    int dayCount = 0;
    if (ctx.addsRow()) {
        const int days = field(ctx, QStringLiteral("Количество дней"));
        // The text is reduced to its leading number and rounded half to even, so 6.5 gives 6 and
        // 7.5 gives 8. An edited menu type, or a dialog without the field, passes 0 days.
        dayCount = days >= 0 ? static_cast<int>(db::JetValue::roundHalfEven(db::JetFunctions::leadingNumber(ctx.text(days)))) : 0;
    }
    const AppState& s = appState();
    const bool fromList = !ctx.isCopy && s.typeMenuAddedFromList && ctx.modified;
    // The result of the filling decides whether the eater types window follows. It is only queued
    // here, so it opens after the press has been committed.
    if (fillSavedMenuType(id, ctx.isCopy, fromList, dayCount))
        ctx.afterCommit.push_back([] {
            // OpenReferenceWindow takes no argument, so the kind of window wanted has to be put
            // into the shared state before the call.
            appState().windowCode = KindEaterTypes;
            OpenReferenceWindow();
        });
    return go;
}

// The rule itself is in checkPlanDayName; ctx.check turns its outcome into the answer of the step.
// The short steps for replacements, units and vitamin contents below are built the same way.
R planDayName(SaveContext& ctx)
{
    return ctx.check(checkPlanDayName(ctx.key(0), ctx.text(0), ctx.text(1), ctx.excludedId()));
}

// ---- Small reference books ----

R replacement(SaveContext& ctx) { return ctx.check(checkReplacement(ctx.key(0), ctx.key(1))); }
R unitFactor(SaveContext& ctx) { return ctx.check(checkUnitFactor(ctx.text(UnitFactorField))); }
R vitaminContent(SaveContext& ctx)
{
    return ctx.check(checkVitaminContent(ctx.key(0), ctx.key(1), ctx.excludedId(), ctx.text(0), ctx.text(1)));
}
// A currency saved with the base tick takes it away from the others, sparing its own row through
// the excluded id. Without the tick the others stay as they are.
R currencyBeforeWrite(SaveContext& ctx)
{
    if (ctx.ticked(CurrencyBaseField))
        clearOtherBaseCurrencies(ctx.excludedId());
    return go;
}
// Runs after every saved currency, ticked or not, because removing the tick from the base currency
// is as much a reason to settle the base anew as setting it.
R currencyAfterSave(SaveContext&)
{
    ensureBaseCurrency();
    return go;
}

// ---- Recipe rows ----

R recipeNesting(SaveContext& ctx)
{
    const bool comment = ctx.ticked(7);
    // Only a row ticked as a nested dish can close a circle. Comment rows are passed over, whether
    // ticked as such now or loaded as such, except that a copy is judged by its present tick
    // alone.
    if (comment || (ctx.dialog.state().recipeLineIsComment && !ctx.isCopy) || !ctx.ticked(2))
        return go;
    const long long owner = ctx.key(1);
    const long long nested = ctx.key(3);
    if (owner == nested)
        return ctx.refuse(QStringLiteral("Нельзя вложить блюдо в себя!"), 3);
    // Catches the circle that goes through another dish. If dish 5 is to take in dish 9 and dish 9
    // already contains dish 5, each would be part of the other, and working through the
    // ingredients would have no end.
    if (DishContainsDish(nested, owner))
        return ctx.refuse(QStringLiteral("Нельзя вложить блюдо в себя!"));
    return go;
}

// Net weight is what is left of the gross weight once the waste is taken off: it cannot be more.
R recipeNetWithinGross(SaveContext& ctx)
{
    if (ctx.ticked(7) || ctx.dialog.state().recipeLineIsComment)
        return go;
    const std::optional<double> gross = db::JetValue::textToNumber(ctx.trimmed(4));
    const std::optional<double> net = db::JetValue::textToNumber(ctx.trimmed(5));
    // The comparison needs both weights, so a missing or unreadable one is not judged here. Equal
    // weights pass, meaning no waste: 100 g gross with 100 g net is accepted, 100 g with 101 g is
    // refused.
    if (!gross || !net || *net <= *gross)
        return go;
    return ctx.refuse(QStringLiteral("В строке ") + quoted(ctx.trimmed(3)) + QStringLiteral(" технологической карты ") +
                          quoted(ctx.trimmed(1)) + QStringLiteral(" вес нетто (") + ctx.trimmed(5) +
                          QStringLiteral(" г) больше веса брутто (") + ctx.trimmed(4) +
                          QStringLiteral(" г). Вес нетто не может быть больше веса брутто: исправьте одно из значений."),
                      5);
}

// A variant that became a main row takes the place of its former main row or leaves the group; a main
// row that became a variant takes its own variants and comments into its new group.
R variantGroups(SaveContext& ctx)
{
    // The dialog state still tells what the row was when loaded, while the tick in field 6 tells
    // what it is now. Comparing the two shows the direction of the change; if they agree, the
    // group is left alone.
    const RecordDialogState& st = ctx.dialog.state();
    const long long id = appState().currentRecordId;
    db::Database& database = *currentDatabase();
    if (st.loadedIsVariant && !ctx.ticked(6)) {
        const QString question = QStringLiteral("Сделать ") +
                                 (st.recipeLineIsCard ? QStringLiteral("вложенное блюдо") : QStringLiteral("продукт")) +
                                 QStringLiteral(" основным для вариантов или отдельным? \"Да\" - основным, \"Нет\" - отдельным.");
        if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes) {
            // The two updates swap the roles. With main row 10 and variants 11 and 12, making 11
            // the main row first turns 10 into a variant of 11, then moves 12 from 10 to 11. The
            // second update is limited to variants.
            database.execute(QStringLiteral("UPDATE recipes SET isVariant=-1, id_maincard=? WHERE id=?;"),
                             {id, st.loadedMainRecipeId});
            database.execute(QStringLiteral("UPDATE recipes SET id_maincard=? WHERE id_maincard=? AND isvariant=-1;"),
                             {id, st.loadedMainRecipeId});
        } else {
            database.execute(QStringLiteral("UPDATE recipes SET id_maincard=0 WHERE id=?;"), {st.loadedMainRecipeId});
        }
    } else if (!st.loadedIsVariant && ctx.ticked(6)) {
        const long long newMain = ctx.key(8);
        // Whatever pointed at this row now points at its new main row. If row 20 with variants 21
        // and 22 becomes a variant of 30, then 21 and 22 get 30 as well. The row itself is left
        // out by its id. There is no filter on variants here, so attached comments move too.
        database.execute(QStringLiteral("UPDATE recipes SET id_maincard=? WHERE id_maincard=? AND id<>?;"),
                         {newMain, id, id});
    }
    return go;
}

R recipeRecalculation(SaveContext& ctx)
{
    // An untouched row cannot have changed the card. The step stands after variantGroups in the
    // table, so the offer is made once the groups have been rearranged.
    if (!ctx.modified)
        return go;
    OfferCardRecalculation(ctx.text(1), ctx.key(1), appState().cardDialogHasOwner);
    return go;
}

// ---- Exact or interval values ----

R exactOrInterval(SaveContext& ctx)
{
    // Writes into the row that is already open for this press; it neither opens nor updates one
    // itself, so without an open row there is nothing to do.
    if (!ctx.row)
        return go;
    const bool volumes = ctx.kind == KindTotalDishVolumes;
    const bool exact = ctx.dialog.optionValue(field(ctx, QStringLiteral("Точно")));
    const QString low = volumes ? QStringLiteral("objemMin") : QStringLiteral("proz1");
    const QString high = volumes ? QStringLiteral("objemMax") : QStringLiteral("proz2");
    // Status 0 marks an exact value and -1 an interval, and an exact value shares the column of
    // the lower bound. For dish volumes, exactly 250 g gives status 0 with objemMin 250, while 200
    // to 250 g gives status -1 with objemMin 200 and objemMax 250.
    ctx.row->setValue(QStringLiteral("status"), exact ? 0 : -1);
    if (exact) {
        ctx.row->setValue(low, trimmedTextValue(ctx.text(field(ctx, volumes ? QStringLiteral("Объем блюд, г") : QString()))));
    } else {
        ctx.row->setValue(low, trimmedTextValue(ctx.text(field(ctx, volumes ? QStringLiteral("Объем блюд (min), г") : QStringLiteral("От")))));
        ctx.row->setValue(high, trimmedTextValue(ctx.text(field(ctx, volumes ? QStringLiteral("Объем блюд (max), г") : QStringLiteral("До")))));
    }
    return go;
}

// ---- New eater types ----

R eaterTypeCopy(SaveContext& ctx)
{
    if (!ctx.addsRow() || !ctx.newRow)
        return go;
    // The copied data must refer to the new eater type, so its id is read from the row just added.
    // If the copying reports failure the whole press is refused, since the type would otherwise be
    // left without that data.
    const long long newId = ctx.newRow->value(QStringLiteral("id")).toLongLong();
    return copyNewEaterTypeData(newId, ctx.text(1), ctx.isCopy) ? go : R::Refused;
}

// ---- Vitamin rows of products and physiological norms ----

R vitaminRows(SaveContext& ctx)
{
    const bool product = ctx.kind == KindProducts;
    const long long id = appState().currentRecordId;
    // Vitamin rows need the id of the product or norm they belong to, so without a saved parent
    // the step does nothing.
    if (id == 0)
        return go;
    db::Database& database = *currentDatabase();
    // All old rows go first and the dialog's vitamins are written anew, which saves matching them
    // one by one. The refusals further down come after this delete, so the old amounts survive
    // them only if the press is undone as a whole.
    database.execute(product ? QStringLiteral("DELETE * from vitamin_quantity where id_product=?;")
                             : QStringLiteral("DELETE * from fnorms_vit where idf=?;"),
                     {id});
    auto rows = database.openRecordset(product ? QStringLiteral("select * from vitamin_quantity")
                                               : QStringLiteral("select * from fnorms_vit"));
    for (int i = 0; i < ctx.dialog.fieldCount(); ++i) {
        const FieldDescriptor& f = ctx.dialog.descriptor(i);
        // Fields whose name begins with "$" hold vitamin amounts, and the rest of the name is the
        // vitamin's short name: "$B1" is looked up below as "B1". All other fields belong to the
        // parent record.
        if (!f.name.startsWith(QLatin1Char('$')))
            continue;
        const QVariant value = trimmedTextValue(ctx.text(i));
        // A value that is not valid is no error: it passes the format and limit checks and is
        // handed to setValue as it is. Only text that is present but cannot be read as a number is
        // refused.
        const std::optional<double> number = value.isValid() ? db::JetValue::textToNumber(value.toString()) : std::nullopt;
        if (value.isValid() && !number)
            return ctx.refuse(badFormatMessage(ctx.trimmed(i), f.caption), i);
        // Held to what a vitamin amount may be, as every import holds it.
        if (number)
            if (const QString why = ValueLimitReason(product ? QStringLiteral("vitamin_quantity") : QStringLiteral("FNORMS_VIT"),
                                                     product ? QStringLiteral("quantity") : QStringLiteral("kol"), *number);
                !why.isEmpty())
                return ctx.refuse(UnstorableValueMessage(ctx.trimmed(i), f.caption, why), i);
        const QVariant vitamin =
            DbLookupValue(QStringLiteral("select * from vitamin where shname= ?;"), QStringLiteral("id"), {f.name.mid(1)});
        if (!vitamin.isValid() || vitamin.toString().isEmpty())
            continue;   // a vitamin deleted while the dialog was open
        rows->addNew();
        rows->setValue(product ? QStringLiteral("id_product") : QStringLiteral("idf"), id);
        // The column may still reject a value that passed the checks above. The row begun by
        // addNew is then cancelled before the refusal, so the recordset is not left with a
        // half-filled row.
        try {
            rows->setValue(product ? QStringLiteral("quantity") : QStringLiteral("kol"), value);
        } catch (const db::ConversionError& error) {
            rows->cancelUpdate();
            return ctx.refuse(UnstorableValueMessage(ctx.trimmed(i), f.caption, error.reason()), i);
        }
        rows->setValue(QStringLiteral("id_vitamin"), vitamin);
        rows->update();
    }
    return go;
}

// ---- The search dialog ----

R runSearch(SaveContext& ctx)
{
    RecordDialog& d = ctx.dialog;
    const QString sample = d.fieldText(0);
    bool known = false;
    // The sample joins the end of the drop-down list unless it is there already, so searching for
    // the same text twice does not list it twice. The loop stops at the first match.
    for (int i = 0; i < d.comboCount(0) && !known; ++i)
        known = d.comboItemText(0, i) == sample;
    if (!known)
        d.insertComboItem(0, d.comboCount(0), sample, 0);
    SearchState& search = searchState();
    QWidget* searched = nullptr;
    // The window to search is recognised by its title among the windows loaded now, because it may
    // have been closed while the dialog was open. In that case the search is refused before any of
    // the search settings are changed.
    for (QWidget* w : WindowRouter::loadedWindows()) {
        if (w->windowTitle() == search.searchFormCaption) {
            searched = w;
            break;
        }
    }
    if (!searched)
        return ctx.refuse(QStringLiteral("Окно ") + quoted(search.searchFormCaption) +
                          QStringLiteral(" закрыто. Поиск невозможен."));
    // RunSearchStep is called without arguments, so everything it should work with is put into the
    // shared search state before the callback is queued.
    search.searchForm = searched;
    search.searchText = sample;
    search.searchFieldId = static_cast<int>(ctx.key(2));
    search.searchDirection = static_cast<int>(ctx.key(3));
    search.searchAllSections = d.checkValue(5);
    search.searchWholeWord = d.checkValue(4);
    // The search runs once the dialog is hidden; it shows the dialog again when it ends.
    ctx.afterCommit.push_back([searched] {
        searched->raise();
        searched->activateWindow();
        // A zero timer fires when control returns to the event loop, so the search starts after
        // this callback has ended and not inside it.
        QTimer::singleShot(0, [] { RunSearchStep(); });
    });
    return go;
}

// ---- Store documents ----

// The document of a saved line gets its new total in the same press; a day-menu line's is the day menu
// open in the editor.
R documentTotal(SaveContext& ctx)
{
    const AppState& s = appState();
    WriteDocumentTotal(*currentDatabase(), ctx.kind, ctx.kind == KindDayMenus ? s.documentDayMenuId : s.currentDocumentId);
    return go;
}

// The price and quantity of an edited batch before the press writes it.
R batchCostBefore(SaveContext& ctx)
{
    // A new batch has no former price or quantity, so the old values stay unset; the steps after
    // the write take that as a sign that there is nothing to compare.
    if (!ctx.addsRow() && ctx.recordId > 0) {
        const QString sql = QStringLiteral("select cost, quantity from storage where id=?;");
        // Read before the row is overwritten. issuedFromBatch compares it with the price found
        // after the write, and correctedBatch uses the facts taken next.
        ctx.oldBatchCost = db::JetValue::toNumber(DbLookupValue(sql, QStringLiteral("cost"), {ctx.recordId}));

        ctx.oldBatchFacts = BatchStockFacts(*currentDatabase(), ctx.recordId);
        // A kill before the press is stored leaves the batch as it was; the next start of the file says so.
        db::Database& database = *currentDatabase();
        // This wording serves a batch of the store balances. A receipt line replaces it with one
        // naming the number and date of its document, so the user can tell which correction was
        // cut short.
        QString what = QStringLiteral("исправление партии остатков на складе");
        if (ctx.kind == KindReceipts) {
            const long long receipt = appState().currentDocumentId;
            what = QStringLiteral("исправление строки документа «Приход № %1 от %2»")
                       .arg(db::JetValue::toText(DbLookupValue(QStringLiteral("select * from receipt where id=?"), QStringLiteral("№docum"),
                                                               {receipt}))
                                .trimmed(),
                            db::stored::dayOf(DbLookupValue(QStringLiteral("select * from receipt where id=?"), QStringLiteral("rdate"),
                                                            {receipt}))
                                .toString(QStringLiteral("dd.MM.yyyy")));
        }
        // Stored in the context and not in a local variable, so that it lives on after this step
        // while the later phases write.
        ctx.underWay.emplace(what, QStringLiteral("партия, выданные из нее документы и остатки на складе остались прежними"),
                             database.path());
    }
    return go;
}

// A batch's new price reaches the lines issued from it, and nothing else: their documents' totals are
// written again in the same press, and the user is told which changed.
R issuedFromBatch(SaveContext& ctx)
{
    const long long batchId = ctx.recordId;
    // Applies to an edited batch whose former price was known. Without the value noted by
    // batchCostBefore there would be no telling whether the price changed.
    if (ctx.addsRow() || batchId <= 0 || !ctx.oldBatchCost)
        return go;
    const std::optional<double> cost = db::JetValue::toNumber(
        DbLookupValue(QStringLiteral("select cost from storage where id=?;"), QStringLiteral("cost"), {batchId}));
    // Both prices were read from the same column in the same way, so an untouched price compares
    // equal. A price that has since been emptied differs from the old one and goes on to the
    // rewriting.
    if (cost == ctx.oldBatchCost)
        return go;
    const QStringList changed = WriteTotalsOfIssuesFrom(*currentDatabase(), batchId);
    // The message waits for the commit, so the user is not told of new totals that a later step of
    // the same press might still refuse. The list is copied into the callback because it outlives
    // this function.
    if (!changed.isEmpty())
        ctx.afterCommit.push_back([changed] {
            Messages::info(QStringLiteral("Изменилась цена партии: цены и суммы строк, выданных из нее, пересчитаны, итоги "
                                          "документов изменились: %1. Количества в документах не изменились.")
                               .arg(changed.join(QStringLiteral("; "))));
        });
    return go;
}

// A corrected batch, of an approved receipt or of the store balances, keeps what it issued within it:
// the documents that took from it are issued anew in date order in the same press, or the press is
// refused.
R correctedBatch(SaveContext& ctx)
{
    // The id given by this save comes first; an edited batch without one is found by the id it was
    // opened with.
    const long long batchId = ctx.savedId > 0 ? ctx.savedId : ctx.recordId;
    // For an added batch no earlier facts are passed, which sets it apart from a corrected one
    // whose old stock is known.
    const BatchCorrection correction =
        SettleCorrectedBatch(*currentDatabase(), batchId, ctx.addsRow() ? std::nullopt : ctx.oldBatchFacts);
    // The press ends here without a message from this step. The focus goes to the quantity, the
    // field to change before trying again, provided the dialog has it.
    if (correction.refused) {
        const int quantity = ctx.dialog.FieldIndexByCaption(QStringLiteral("Количество"));
        if (quantity >= 0)
            ctx.dialog.focusField(quantity, true);
        return StepResult::Refused;
    }
    if (!correction.reissued.empty())
        ctx.afterCommit.push_back([report = correction.reissued] {
            ShowReportTable(ReissueTable(report, QStringLiteral("Количество партии исправлено. Выданы заново документы:")));
        });
    return go;
}

// What a store line's press may move of the books: a line of a receipt, an expense or a write-off
// from its document's day on (a line edited is first checked to be the document's own); a batch of the
// balances from the earlier of the day it counts from and the delivery day typed. Any day where one of
// them cannot be told.
BooksChange storeLineChange(db::Database& database, const SaveContext& ctx)
{
    if (ctx.kind == KindStoreBalances) {
        // Returned without a date, the change stands for any day. That is the cautious answer for
        // a batch whose starting day is unknown or a delivery date that is not valid.
        BooksChange change;
        QDate from;
        if (!ctx.addsRow()) {
            from = BatchCountsFrom(database, ctx.recordId);
            if (!from.isValid())
                return change;
        }
        const int delivery = ctx.dialog.FieldIndexByCaption(QStringLiteral("Дата поставки"));
        if (delivery >= 0) {
            const QDate typed = ctx.dialog.dateValue(delivery).date();
            if (!typed.isValid())
                return change;
            // The earlier day wins, since a batch moved back in time touches the books from its
            // new day on. Counting from 10 March with 5 March typed gives 5 March; with 20 March
            // typed it stays 10 March. A new batch has just the typed day.
            if (!from.isValid() || typed < from)
                from = typed;
        }
        change.from = from;
        return change;
    }
    const long long document = appState().currentDocumentId;
    const StoreKind* kind = storeKind(ctx.kind);
    if (!kind || document <= 0)
        return {};
    if (!ctx.addsRow() && ctx.recordId > 0) {
        // Table and column names cannot be bound as parameters, so they are put into the text from
        // the program's own description of the store kind; the line's id is still bound.
        const QVariant owner = DbLookupValue(&database, QStringLiteral("select %1 from %2 where %3=?").arg(kind->lineLink, kind->linesTable, kind->lineKey),
                                             kind->lineLink, {ctx.recordId});
        // If the line belongs to another document, the day of the open one says nothing about it,
        // so the answer falls back to any day.
        if (db::stored::whole(owner) != document)
            return {};
    }
    return StoreDocumentChange(database, ctx.kind, document);
}

// The settled books (a new period's balances, settled inventories), before a store line's press
// changes them.
R settledBooksBefore(SaveContext& ctx)
{
    db::Database& database = *currentDatabase();
    // Has to run before the line is written, since it is the state to compare with. It comes last
    // among the kind checks of these windows, after the stock and allowance checks have had their
    // chance to refuse.
    ctx.settled.emplace(database, storeLineChange(database, ctx));
    return go;
}

// A line that changes those books is put to the user before it is kept: "Нет" keeps nothing of it.
R settledBooksAfter(SaveContext& ctx)
{
    // Comes after the totals, the issued lines and the batch correction in the table, so the
    // question covers their effects as well. If no books were noted before the write, there is
    // nothing to ask and the press goes on.
    return !ctx.settled || ctx.settled->keep() ? go : StepResult::Refused;
}

// ---- Menu-requirement lines ----

R menuRequirementMark(SaveContext& ctx)
{
    // The asterisk at the end of the dialog's caption is taken as the sign of a change. The flag
    // is set both ways, so a caption without it clears what an earlier line had set.
    appState().menuReqModified = ctx.dialog.caption().endsWith(QLatin1Char('*'));
    return go;
}

}  // namespace

// Adds this file's steps to the table that drives a save. An entry names the phase, the window
// kinds and the function, so one function can serve several windows, and a window can have several
// steps in one phase.
void appendKindSteps(std::vector<SaveStepEntry>& table)
{
    // Among entries of one phase that share a window kind, the order is part of the rules. An
    // edited receipt line, for instance, gets its document total first, then the totals of
    // documents issued from the batch, then the batch correction, and last the question about
    // settled books, which has to see all of that. Likewise batchCostBefore and settledBooksBefore
    // must stay in a phase that precedes the write. A new step belongs after those whose results
    // it uses.
    const std::vector<SaveStepEntry> steps = {
        {SavePhase::Prologue, {KindStoreBalances}, stockRowGuard},
        // Validation of reference records and store lines, in the order of its steps.
        {SavePhase::Validation, {KindOrganisation}, organisationTaxNumber},
        {SavePhase::Validation, {KindStoreBalances, KindReceipts}, useByDateQuestion},
        {SavePhase::Validation, {KindStoreBalances, KindReceipts}, productionDates},
        {SavePhase::Validation, {KindMenuTypes}, menuTypeUniqueInSeason},
        {SavePhase::Validation, {KindStoreBalances, KindExpense, KindReceipts, KindWriteOffs, KindOrders}, nonZeroQuantity},
        {SavePhase::Validation, {KindNormLines}, normLinePerMeal},
        {SavePhase::Validation, {KindVitamins}, vitaminShortName},
        {SavePhase::Validation, {KindFoodNorms}, foodNormProductOnce},
        {SavePhase::Validation, {KindVitaminisationJournal}, journalTotal},
        {SavePhase::Validation, {KindNutrientDistribution}, distributionValues},
        {SavePhase::Validation, {KindTotalDishVolumes}, dishVolumeValues},
        {SavePhase::Validation, {KindFixedPlannedCost}, plannedCostOncePerDate},
        {SavePhase::Validation, {KindPhysiologicalNorms}, physiologicalNormOnce},
        {SavePhase::Validation, {KindEaterTypes}, eaterTypeMenuMove},
        {SavePhase::Validation, {KindRecipes}, recipeDishWeight},
        {SavePhase::Validation, {KindWriteOffs}, writeOffStock},
        // Print options are checked whether changed or not.
        {SavePhase::Validation, {KindPrintOptions}, printOptionsChosen},
        {SavePhase::MenuTypeDays, {KindMenuTypes}, menuTypeDays},
        {SavePhase::CategoryOutputs, {KindCategoryOutputs}, categoryOutputs},
        // Kind checks, before anything is written.
        {SavePhase::KindChecks, {KindExpense}, expenseStock},
        {SavePhase::KindChecks, {KindUnits}, unitFactor},
        {SavePhase::KindChecks, {KindDayMenus}, copyEaterCount},
        {SavePhase::KindChecks, {KindCardPrintOptions}, printOptionsChosen},
        {SavePhase::KindChecks, {KindReplacements}, replacement},
        {SavePhase::KindChecks, {KindPlanDays}, planDayName},
        {SavePhase::KindChecks, {KindFoodNorms}, foodNormGroup},
        {SavePhase::KindChecks, {KindVitaminContents}, vitaminContent},
        {SavePhase::KindChecks, {KindOutputs}, outputOncePerDishAndEaterType},
        {SavePhase::KindChecks, {KindOutputs}, outputKeptWhileServed},
        {SavePhase::KindChecks, {KindRecipes}, recipeNesting},
        {SavePhase::KindChecks, {KindRecipes}, recipeNetWithinGross},
        {SavePhase::KindChecks, {KindExpense}, expenseAllowance},
        {SavePhase::KindChecks, {KindReceipts, KindStoreBalances}, batchCostBefore},
        {SavePhase::KindChecks, {KindReceipts, KindStoreBalances, KindExpense, KindWriteOffs}, settledBooksBefore},
        {SavePhase::KindChecks, {KindMenuRequirementDishes}, saveDishOutput},
        {SavePhase::KindChecks, {KindMenuRequirementProducts}, saveProductLine},
        {SavePhase::SeasonalLossCheck, {KindSeasonalLosses}, seasonalPeriodFree},
        // Checks once the row is started.
        {SavePhase::KindChecksAfterOpen, {KindDishes}, techCardNumber},
        {SavePhase::KindChecksAfterOpen, {KindReceipts, KindOrders, KindWriteOffs, KindExpense}, storeLineOnce},
        {SavePhase::KindChecksAfterOpen, {KindCurrencies}, currencyBeforeWrite},
        {SavePhase::KindChecksAfterOpen, {KindPlanMenu}, planMenuRowDish},
        {SavePhase::KindChecksAfterOpen, {KindDayMenus}, dayMenuLineDish},
        {SavePhase::OptionValues, {KindNutrientDistribution, KindTotalDishVolumes}, exactOrInterval},
        {SavePhase::EaterTypeCopy, {KindEaterTypes}, eaterTypeCopy},
        {SavePhase::DependentRows, {KindProducts, KindPhysiologicalNorms}, vitaminRows},
        {SavePhase::DependentRows, {KindDayMenus}, writeEaterCount},
        {SavePhase::DependentRows, {KindExpense, KindWriteOffs, KindReceipts, KindOrders, KindDayMenus}, documentTotal},
        {SavePhase::DependentRows, {KindReceipts, KindStoreBalances}, issuedFromBatch},
        {SavePhase::DependentRows, {KindReceipts, KindStoreBalances}, correctedBatch},
        {SavePhase::DependentRows, {KindReceipts, KindStoreBalances, KindExpense, KindWriteOffs}, settledBooksAfter},
        {SavePhase::DependentRows, {KindRecipes}, variantGroups},
        {SavePhase::DependentRows, {KindRecipes}, recipeRecalculation},
        {SavePhase::AfterSaveMarks, {KindMenuRequirementDishes, KindMenuRequirementProducts}, menuRequirementMark},
        {SavePhase::AfterSaveMarks, {KindPrintOptions, KindCardPrintOptions}, printOptionsWrite},
        {SavePhase::MenuTypesAndCurrencies, {KindMenuTypes}, menuTypeAfterSave},
        {SavePhase::MenuTypesAndCurrencies, {KindCurrencies}, currencyAfterSave},
        {SavePhase::Close, {KindSearch}, runSearch},
        {SavePhase::Close, {KindDishes}, newTechCardOutputs},
    };
    // Appended at the end, so entries already in the table keep their place ahead of these.
    table.insert(table.end(), steps.begin(), steps.end());
}

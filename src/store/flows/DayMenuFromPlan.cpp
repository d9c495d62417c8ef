/*
 * Turns chosen plan days into a day menu and opens it for editing. NewDayMenuFromPlanMenus asks
 * the questions, puts the choice into the shared AppState and, if filling was wanted, calls
 * WriteDayMenuFromPlanDays. That writes the header and has fillFromPlanDay add lines and eater
 * counts for each choice, all in one transaction. Left-out dishes gather across the choices and
 * are told in a single message. AppState has to be complete before OpenSelectedRecord is called.
 */
#include "store/flows/DayMenuFromPlan.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/DocumentNumbering.h"
#include "data/common/FailedAction.h"
#include "data/common/Transactions.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/lists/ListWindow.h"
#include "logic/lists/editing/ListEditing.h"
#include "nutrition/ServedDishes.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/JetValue.h"
#include "store/flows/DayMenuCreationDialog.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace {

// Reads the field from the first row only. No row, a null and a non-number all give 0, which the
// caller takes as "not found".
long long numberOf(db::Database& database, const QString& sql, const QString& field, const db::SqlParams& params)
{
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    return rs->eof() ? 0 : static_cast<long long>(db::JetValue::toNumber(rs->value(field)).value_or(0));
}

// Counts by walking the rows; the callers only compare the result with zero.
long long countOf(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);

    long long n = 0;
    for (; !rs->eof(); rs->moveNext())
        ++n;
    return n;
}

// The dishes of plan day `dayId` of menu type `typeMenuId` as lines of day menu `dayMenuId`. A line
// made earlier in the same run for the same dish and meal is shared: it only gains the eater counts.
void fillFromPlanDay(db::Database& database, long long dayMenuId, long long typeMenuId, long long dayId, SkippedDishes& skipped)
{
    const QVariant status =
        DbLookupValue(&database, QStringLiteral("select  * from type_menu where id=?;"), QStringLiteral("status"),
                      {typeMenuId});
    // Status 1 means the menu is planned by dish categories, so the lines take id_type_meal
    // instead of id_eating. A missing or non-numeric status counts as 2, planning by meals.
    const bool byCategories = db::JetValue::toNumber(status).value_or(2) == 1;
    QList<long long> eaterTypes;
    {
        // Read once ahead of the dishes, since the same eater types apply to the whole plan day.
        auto rs = database.openRecordset(
            QStringLiteral("select * from type_eating where status=-1 and id_type_menu=?;"), db::RecordsetType::Snapshot,
            {typeMenuId});
        for (; !rs->eof(); rs->moveNext())
            eaterTypes << rs->value(QStringLiteral("id")).toLongLong();
    }
    auto plan = database.openRecordset(QStringLiteral("select * from plan_menu where id_day=? order by  id_eating,plan_menu.id;"),
                                       db::RecordsetType::Snapshot, {dayId});
    auto lines = database.openRecordset(QStringLiteral("day_menu_point"));
    auto counts = database.openRecordset(QStringLiteral("quantity_eating"));
    for (; !plan->eof(); plan->moveNext()) {
        const long long dish = plan->value(QStringLiteral("id_card_recipes")).toLongLong();
        // One output for an eater type of this menu type is enough to keep the dish; which types
        // really get a count is settled line by line further down.
        const bool outputs =
            countOf(database, QStringLiteral("select * from output where id_card_recipe=? and id_type_eating in (select id "
                                             "from type_eating where not status=0 and id_type_menu=?);"),
                    {dish, typeMenuId}) > 0;
        if (!outputs || countOf(database, QStringLiteral("select * from recipes where id_card_recipes=?;"), {dish}) == 0) {
            const QString name =
                DbLookupValue(&database, QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"),
                              {dish}).toString();
            // Each name goes in with a leading comma, which SkippedDishesMessage strips from the
            // first. A dish planned for two meals is named and counted twice, and a dish without a
            // name is passed over silently.
            if (!name.isEmpty()) {
                skipped.names += QStringLiteral(",\"") + name + QLatin1Char('"');
                ++skipped.count;
            }
            continue;
        }
        const long long meal = plan->value(byCategories ? QStringLiteral("id_type_meal") : QStringLiteral("id_eating")).toLongLong();
        // If two chosen plan days both have dish 7 at meal 2, the first creates the line and the
        // second finds its id here and adds only its own eater types. This needs each line to be
        // written with update() before the next lookup.
        long long lineId =
            numberOf(database,
                     QStringLiteral("select * from day_menu_point where id_day_menu=? and id_card_recipe = ? and id_eating=?;"),
                     QStringLiteral("id"), {dayMenuId, dish, meal});
        if (lineId == 0) {
            lines->addNew();
            // The id is read between addNew and update because the eater counts below refer to the
            // line by it.
            lineId = lines->value(QStringLiteral("id")).toLongLong();
            lines->setValue(QStringLiteral("id_card_recipe"), dish);
            lines->setValue(QStringLiteral("id_eating"), meal);
            lines->setValue(QStringLiteral("id_day_menu"), dayMenuId);
            lines->update();
        }
        // An eater type the dish is not served to gets no count on its line (a diet's dish, a dish its
        // diet leaves out): a line with no output for it would be cooked and issued for nobody.
        QHash<long long, double> outputOf;
        // The largest output is taken over all eater types of the dish, including those of other
        // menu types, as the query does not filter by menu type. ServedToEaterType gets it next to
        // the type's own output.
        double largest = 0;
        {
            auto rs = database.openRecordset(QStringLiteral("select id_type_eating, output1 from output where id_card_recipe=?;"),
                                             db::RecordsetType::Snapshot, {dish});
            for (; !rs->eof(); rs->moveNext()) {
                const double output = db::JetValue::toNumber(rs->value(QStringLiteral("output1"))).value_or(0);
                outputOf.insert(rs->value(QStringLiteral("id_type_eating")).toLongLong(), output);
                largest = std::max(largest, output);
            }
        }
        for (long long eaterType : eaterTypes) {
            // An eater type without an output row is looked up as 0.
            if (!ServedToEaterType(outputOf.value(eaterType), largest))
                continue;
            counts->addNew();
            counts->setValue(QStringLiteral("id_type_eating"), eaterType);
            counts->setValue(QStringLiteral("quantity"), 0);
            counts->setValue(QStringLiteral("id_day_menu_point"), lineId);
            counts->update();
        }
    }
}

// The list of pairs, the writing and the flow below share this test, so the pairs stored in the
// header are the ones whose dishes were written.
bool usable(const PlanDayChoice& c)
{
    return c.typeMenuId > 0 && c.dayId > 0;
}

}  // namespace

// Pairs (3, 15) and (4, 22) give "3*15/4*22"; a pair such as (0, 5) is left out. The result is
// empty when no pair is usable, which NewDayMenuFromPlanMenus relies on.
QString DayMenuTypeList(const QList<PlanDayChoice>& choices)
{
    QStringList pairs;
    for (const PlanDayChoice& c : choices)
        if (usable(c))
            pairs << QStringLiteral("%1*%2").arg(c.typeMenuId).arg(c.dayId);
    return pairs.join(QLatin1Char('/'));
}

// The unusable pairs are dropped before the transaction begins, so an empty choice returns 0
// without touching the database. Any exception after that rolls back header, lines and counts
// together.
long long WriteDayMenuFromPlanDays(db::Database& database, const QList<PlanDayChoice>& choices, SkippedDishes& skipped, const QDate& today)
{
    QList<PlanDayChoice> used;
    for (const PlanDayChoice& c : choices)
        if (usable(c))
            used << c;
    if (used.isEmpty())
        return 0;
    long long dayMenuId = 0;
    database.beginTrans();
    try {
        auto header = database.openRecordset(QStringLiteral("day_menu"));
        header->addNew();
        // Needed before the header is written out, since every line refers to it.
        dayMenuId = header->value(QStringLiteral("id")).toLongLong();
        // The day goes in with a zero time fixed as UTC, so the value does not depend on the
        // machine's time zone.
        header->setValue(QStringLiteral("ddate"), QDateTime(today, QTime(0, 0), Qt::UTC));
        // The header has room for one menu type and takes the first usable one; the full list of
        // pairs goes into idd_tm.
        header->setValue(QStringLiteral("id_type_menu"), used.first().typeMenuId);
        header->setValue(QStringLiteral("SUM"), 0);
        header->setValue(QStringLiteral("nom"), NextDayMenuNumber(today));
        header->setValue(QStringLiteral("idd_tm"), DayMenuTypeList(used));
        header->update();
        for (const PlanDayChoice& c : used)
            fillFromPlanDay(database, dayMenuId, c.typeMenuId, c.dayId, skipped);
        database.commitTrans();
    } catch (const std::exception& error) {
        database.rollback();
        // The dishes noted so far belong to a menu that no longer exists, so the caller must not
        // report them.
        skipped = SkippedDishes();
        // The file refused the writes (a full disk, a read-only or removed file): whoever began the
        // action tells the file and the cause.
        if (db::isFileFailure(error))
            throw;
        return 0;
    }
    return dayMenuId;
}

// The count picks the Russian endings: 1 gives "Блюдо ... не добавлено ... рецептуре", 2 gives
// "Блюда ... не добавлены ... рецептурах".
QString SkippedDishesMessage(const SkippedDishes& skipped)
{
    if (skipped.names.isEmpty())
        return QString();
    QString names = skipped.names.mid(1);
    if (names.size() > 800)
        names = names.right(800) + QStringLiteral("...");
    const bool one = skipped.count == 1;
    return (one ? QStringLiteral("Блюдо ") : QStringLiteral("Блюда ")) + names + QStringLiteral(" не добавлен")
        + (one ? QStringLiteral("о") : QStringLiteral("ы")) + QStringLiteral(", так как нет данных о выходах и рецептур")
        + (one ? QStringLiteral("е") : QStringLiteral("ах")) + QLatin1Char('.');
}

// The filling is asked about first, but the plan days are chosen either way. Cancelling the choice
// ends the flow silently before AppState is touched, while OK with nothing ticked gets a warning.
void NewDayMenuFromPlanMenus(ListWindow& window)
{
    AppState& s = appState();
    const bool fill = Messages::show(QStringLiteral("Заполнить меню из плана-меню?"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No)
        == MsgAnswer::Yes;
    // A hook set in documentFlowHooks() takes the place of the dialog, with the same meaning of
    // nullopt and an empty list.
    const auto choose = documentFlowHooks().choosePlanDays ? documentFlowHooks().choosePlanDays : ChoosePlanDaysInDialog;
    const std::optional<QList<PlanDayChoice>> choices = choose();
    if (!choices)
        return;
    StatusReporter& status = StatusReporter::current();
    if (choices->isEmpty()) {
        Messages::warning(QStringLiteral("Не были выбраны план-меню. Меню на день не создано."));
        return;
    }
    // A plan-menu of a season its part's eater types are not attached to serves nobody: it says which
    // menu they belong to and offers to move them, before its dishes are taken by eater type.
    for (const PlanDayChoice& c : *choices)
        if (usable(c))
            OfferEaterTypesForMenuType(c.typeMenuId);
    status.setStatusText(QStringLiteral("Идет заполнение меню на день..."));
    // Whatever way the filling ends, the status bar no longer says it is going on.
    struct StatusDone {
        StatusReporter& status;
        ~StatusDone() { status.setStatusText(QStringLiteral("Готово")); }
    } done{status};
    s.dayMenuTypeMenuIds = DayMenuTypeList(*choices);
    s.currentRecordId = 0;
    s.currentDocumentId = 0;
    s.copyRecord = false;
    // With several usable pairs the last one stays in these two fields; the complete choice is in
    // dayMenuTypeMenuIds.
    for (const PlanDayChoice& c : *choices)
        if (usable(c)) {
            s.documentTypeMenuId = c.typeMenuId;
            s.selectedId = c.dayId;
        }
    // Everything before the first "*" is the first menu type: "3*15/4*22" gives "3". With no pair
    // in the list the status falls back to 2 without a lookup.
    const QString firstType = s.dayMenuTypeMenuIds.section(QLatin1Char('*'), 0, 0);
    const QVariant firstStatus = s.dayMenuTypeMenuIds.contains(QLatin1Char('*'))
        ? DbLookupValue(QStringLiteral("select * from type_menu where id=?;"), QStringLiteral("status"), {firstType.toLongLong()})

        : QVariant(2);
    s.typeMenuStatus = static_cast<int>(db::JetValue::toNumber(firstStatus).value_or(2));
    // The filled menu is held for its editor: left without saving, it goes as if never written.
    std::optional<HeldForEditor> held;
    if (fill) {
        db::Database* database = currentDatabase();
        // The hold begins before anything is written, and both failure paths below discard it
        // before telling the user.
        if (database)
            held.emplace(*database);
        SkippedDishes skipped;
        long long dayMenuId = 0;
        try {
            // Without a database the result is 0, the same as a failed write, so both end in the
            // warning below.
            dayMenuId = database ? WriteDayMenuFromPlanDays(*database, *choices, skipped) : 0;
        } catch (const std::exception& error) {
            if (held)
                held->discard();
            if (!FailedAction::tellFileFailure(error))
                Messages::warning(QStringLiteral("Не удалось записать меню на день. Меню на день не создано."));
            return;
        }
        // A zero with an empty pair list only means that nothing was usable; the flow then goes on
        // and opens a new record with id 0.
        if (dayMenuId == 0 && !s.dayMenuTypeMenuIds.isEmpty()) {
            if (held)
                held->discard();
            Messages::warning(QStringLiteral("Не удалось записать меню на день. Меню на день не создано."));
            return;
        }
        if (const QString message = SkippedDishesMessage(skipped); !message.isEmpty())
            Messages::info(message);
        window.ref();
        s.currentRecordId = dayMenuId;
        // The editor removes the filled menu again when the user leaves it without saving.
        s.documentJustMade = true;
    }
    // The filling is over before the menu opens: its window is not the filling.
    status.setStatusText(QStringLiteral("Готово"));
    OpenSelectedRecord(window, ListWindow::Which::Master);
    // Cleared once the call returns, so that a document opened later is not taken for one just
    // made.
    s.documentJustMade = false;
    if (held) {
        // Ended explicitly so that the hold is over before window.ref() runs; left to the end of
        // the function it would outlast that call.
        held.reset();
        window.ref();
    }
}

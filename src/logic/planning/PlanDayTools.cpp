/*
 * Looks up the plan days of a menu type as a ring ordered by id and checks a dish against the days
 * around a given day. GetAdjacentPlanDays stores up to four neighbour ids in one process-wide
 * structure that FindDishDays reads, so it must run first, for the same day and for the menu type
 * held in the application state. PlanDayIdAfter uses none of that shared state and reads the days
 * afresh.
 */
#include "logic/planning/PlanDayTools.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <cmath>
#include <exception>

namespace {

using db::stored::whole;

// Reads the "id" of the first two rows of `sql` into `first` and `second`; a failing query leaves both.
// The values of its `?` marks are `values`.
void readTwoIds(const QString& sql, const db::SqlParams& values, long long& first, long long& second)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot, values);
        if (!rs->eof()) {
            first = whole(rs->value(QStringLiteral("id")));
            rs->moveNext();
            if (!rs->eof())
                second = whole(rs->value(QStringLiteral("id")));
        }
        CloseRecordset(rs);
    } catch (const std::exception&) {
    }
}

}  // namespace

PlanDayNeighbours& planDayNeighbours()
{
    static PlanDayNeighbours neighbours;
    return neighbours;
}

void GetAdjacentPlanDays(long long typeMenuId, long long dayId)
{
    PlanDayNeighbours& n = planDayNeighbours();
    // readTwoIds writes only the ids it finds. Without this reset an id from the previous call
    // would survive and keep the tests for 0 below from wrapping around.
    n = PlanDayNeighbours{};

    // The inner select takes the two nearest later days and the outer one turns them round, so
    // afterA is the farther day. With days 1 to 5, day 3 gives afterA 5 and afterB 4, while day 4
    // gives afterA 5 and leaves afterB at 0.
    if (dayId > 0)
        readTwoIds(QStringLiteral("select * from (select top 2 id from days where id_type_menu=? and id >? order by id ) order by id desc"),
                   {typeMenuId, dayId}, n.afterA, n.afterB);
    else
        readTwoIds(QStringLiteral("select top 2 id from days where id_type_menu=? ORDER BY id desc"), {typeMenuId}, n.afterA, n.afterB);
    // Nothing follows the last day, so it takes the first two: day 5 of 1 to 5 gets afterA 2 and
    // afterB 1.
    if (n.afterA == 0)
        readTwoIds(QStringLiteral("select * from (select top 2 id from days where id_type_menu=? order by id asc) order by id desc"),
                   {typeMenuId}, n.afterA, n.afterB);
    // One later day was found and the first day completes the pair: day 4 of 1 to 5 gets 5 and 1.
    if (n.afterB == 0)
        n.afterB = whole(DbLookupValue(QStringLiteral("select top 1 id from days where id_type_menu=? order by id asc"), QStringLiteral("id"),
                                       {typeMenuId}));

    // The mirror image for the days before: with days 1 to 5, day 3 gives 1 and 2, day 2 gives 1
    // and wraps to 5, and day 1 gives 5 and 4.
    if (dayId > 0)
        readTwoIds(QStringLiteral("select * from (select top 2 id from days where id_type_menu=? and id <? order by id desc ) order by id asc"),
                   {typeMenuId, dayId}, n.beforeA, n.beforeB);
    else
        readTwoIds(QStringLiteral("select top 2 id from days where id_type_menu=? ORDER BY id asc"), {typeMenuId}, n.beforeA, n.beforeB);
    if (n.beforeA == 0)
        readTwoIds(QStringLiteral("select top 2 id from days where id_type_menu=? order by id desc"), {typeMenuId}, n.beforeA, n.beforeB);
    if (n.beforeB == 0)
        n.beforeB = whole(DbLookupValue(QStringLiteral("select top 1 id from days where id_type_menu=? order by id desc"), QStringLiteral("id"),
                                        {typeMenuId}));
}

bool FindDishDays(long long dishId, long long dayId, bool includeEditedLine, bool sameDayTwice)
{
    const PlanDayNeighbours& n = planDayNeighbours();
    const AppState& state = appState();
    const QString base = QStringLiteral("select dname, d.id from plan_menu as p, days as d where d.id=p.id_day and "
                                        "id_card_recipes=? and id_type_menu=?");
    // The line being edited is left out when asked: its values follow the days'.
    const bool excluding = !includeEditedLine && state.planMenuCellId > 0;
    const QString exclusion = excluding ? QStringLiteral(" and p.id<>?") : QString();
    // The values must follow the order of the ? marks: dish, menu type, day ids, and last the
    // excluded line, whose condition is appended after the days.
    auto count = [&](const QString& days, const db::SqlParams& dayIds) {
        db::SqlParams values{dishId, state.currentTypeMenuId};
        values.insert(values.end(), dayIds.begin(), dayIds.end());
        if (excluding)
            values.push_back(state.planMenuCellId);
        return DbRecordCount(base + days + exclusion + QStringLiteral(" order by d.id"), values);
    };
    auto onEither = [&](long long a, long long b) { return count(QStringLiteral(" and (d.id=? or d.id=?) "), {a, b}) >= 1; };
    if (onEither(n.beforeA, n.beforeB))
        return true;
    if (onEither(n.afterA, n.afterB))
        return true;
    // On the day itself sameDayTwice tolerates one line with the dish, so a count of 1 gives false
    // and 2 gives true.
    const long long onDay = count(QStringLiteral(" and (d.id=? ) "), {dayId});
    return onDay >= (sameDayTwice ? 2 : 1);
}

long long PlanDayIdAfter(long long startDayId, long long offset, long long typeMenuId)
{
    if (offset < 0)
        return 0;
    db::Database* database = currentDatabase();
    if (!database)
        return 0;
    try {
        auto rs = database->openRecordset(
            QStringLiteral("select * from days where id_type_menu=? order by id;"),
            db::RecordsetType::Snapshot, {typeMenuId});
        // Ids may have gaps, so the days are counted by rows. With days 11, 12 and 15, day 12 and
        // offset 1 give 15, while offset 2 runs off the end and gives 0. An unknown start leaves
        // the recordset at its end, so the next loop takes no step.
        for (; !rs->eof(); rs->moveNext())
            if (whole(rs->value(QStringLiteral("id"))) == startDayId)
                break;
        for (long long step = 0; step < offset && !rs->eof(); ++step)
            rs->moveNext();
        const long long result = rs->eof() ? 0 : whole(rs->value(QStringLiteral("id")));
        CloseRecordset(rs);
        return result;
    } catch (const std::exception&) {
        return 0;
    }
}

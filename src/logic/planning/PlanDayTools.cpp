#include "logic/planning/PlanDayTools.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <cmath>
#include <exception>

namespace {

using db::stored::whole;

// Reads the "id" of the first two rows of `sql` into `first` and `second`; a failing query leaves both.
void readTwoIds(const QString& sql, long long& first, long long& second)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot);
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

QString dayText(const QString& sql, long long typeMenuId, long long dayId = 0)
{
    QString text = sql;
    text.replace(QStringLiteral("%1"), QString::number(typeMenuId));
    return text.replace(QStringLiteral("%2"), QString::number(dayId));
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
    n = PlanDayNeighbours{};

    if (dayId > 0)
        readTwoIds(dayText(QStringLiteral("select * from (select top 2 id from days where id_type_menu=%1 and id >%2 "
                                          "order by id ) order by id desc"),
                           typeMenuId, dayId),
                   n.afterA, n.afterB);
    else
        readTwoIds(dayText(QStringLiteral("select top 2 id from days where id_type_menu=%1 ORDER BY id desc"), typeMenuId),
                   n.afterA, n.afterB);
    if (n.afterA == 0)
        readTwoIds(dayText(QStringLiteral("select * from (select top 2 id from days where id_type_menu=%1 order by id "
                                          "asc) order by id desc"),
                           typeMenuId),
                   n.afterA, n.afterB);
    if (n.afterB == 0)
        n.afterB = whole(DbLookupValue(
            dayText(QStringLiteral("select top 1 id from days where id_type_menu=%1 order by id asc"), typeMenuId),
            QStringLiteral("id")));

    if (dayId > 0)
        readTwoIds(dayText(QStringLiteral("select * from (select top 2 id from days where id_type_menu=%1 and id <%2 "
                                          "order by id desc ) order by id asc"),
                           typeMenuId, dayId),
                   n.beforeA, n.beforeB);
    else
        readTwoIds(dayText(QStringLiteral("select top 2 id from days where id_type_menu=%1 ORDER BY id asc"), typeMenuId),
                   n.beforeA, n.beforeB);
    if (n.beforeA == 0)
        readTwoIds(dayText(QStringLiteral("select top 2 id from days where id_type_menu=%1 order by id desc"), typeMenuId),
                   n.beforeA, n.beforeB);
    if (n.beforeB == 0)
        n.beforeB = whole(DbLookupValue(
            dayText(QStringLiteral("select top 1 id from days where id_type_menu=%1 order by id desc"), typeMenuId),
            QStringLiteral("id")));
}

bool FindDishDays(long long dishId, long long dayId, bool includeEditedLine, bool sameDayTwice)
{
    const PlanDayNeighbours& n = planDayNeighbours();
    const AppState& state = appState();
    const QString base = QStringLiteral(
                             "select dname, d.id from plan_menu as p, days as d where d.id=p.id_day and "
                             "id_card_recipes=%1 and id_type_menu=%2")
                             .arg(QString::number(dishId), QString::number(state.currentTypeMenuId));
    QString exclusion;
    if (!includeEditedLine && state.planMenuCellId > 0)
        exclusion = QStringLiteral(" and p.id<>%1").arg(state.planMenuCellId);

    auto onEither = [&](long long a, long long b) {
        return DbRecordCount(base + QStringLiteral(" and (d.id=%1 or d.id=%2) ").arg(QString::number(a), QString::number(b)) + exclusion +
                             QStringLiteral(" order by d.id")) >= 1;
    };
    if (onEither(n.beforeA, n.beforeB))
        return true;
    if (onEither(n.afterA, n.afterB))
        return true;
    const long long onDay =
        DbRecordCount(base + QStringLiteral(" and (d.id=%1 ) ").arg(dayId) + exclusion + QStringLiteral(" order by d.id"));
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

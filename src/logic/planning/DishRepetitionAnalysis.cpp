/*
 * Lists the dishes of a plan-menu, or the days of one dish, and marks those where the day search
 * finds the dish again nearby. Both lists put the same question, for one dish on one day, to a
 * helper that works through the shared current menu type, so building a list changes that shared
 * value. The general row reading used by other analyses also lives here. Database errors do not
 * reach the callers of the two lists: they get the rows finished so far.
 */
#include "logic/planning/DishRepetitionAnalysis.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/PlanDayTools.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <cmath>
#include <exception>

namespace {

using db::stored::whole;

// FindDishDays searches the plan-menu of the shared current menu type; the analysis sets it for its run.
bool repeatedAround(long long typeMenuId, long long dishId, long long dayId)
{
    // The current menu type is left at this value afterwards. The neighbouring days are worked out
    // for the same day before the search, so keep the two calls together and in this order.
    appState().currentTypeMenuId = typeMenuId;
    GetAdjacentPlanDays(typeMenuId, dayId);
    return FindDishDays(dishId, dayId, true, true);
}

}  // namespace

QString AnalysisCellText(const QVariant& value)
{
    QString text = value.isNull() ? QString() : db::JetValue::toText(value);
    // Only the pair is replaced; a lone CR or LF stays in the text.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

void ForEachAnalysisRow(const QString& sql, const std::function<void(db::Recordset&)>& visit)
{
    ForEachAnalysisRow(sql, {}, visit);
}

// Only the opening is guarded. An exception thrown by `visit` or while moving on reaches the
// caller, and the expense issue depends on that to roll back its transaction.
void ForEachAnalysisRow(const QString& sql, const db::SqlParams& values, const std::function<void(db::Recordset&)>& visit)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(sql, db::RecordsetType::Snapshot, values);
    } catch (const std::exception&) {
        return;
    }
    // The loop does the moving, so `visit` should only read the current row.
    for (; !rs->eof(); rs->moveNext())
        visit(*rs);
    CloseRecordset(rs);
}

AnalysisRows DishRepeatRows(long long typeMenuId)
{
    AnalysisRows rows;
    db::Database* database = currentDatabase();
    if (!database)
        return rows;
    try {
        // `distinct` gives a dish placed on several days one row, while the id in the column list
        // keeps two dishes of the same name apart. Number 45 with recipe number 12 reads "45/12",
        // and "45" when the recipe number is Null.
        auto dishes = database->openRecordset(
            QStringLiteral("Select distinct cname, number & iif(numrec is null,\"\",\"/\" & numrec) as numrec_number, c.id "
                           "from plan_menu as p,days as d, card_recipes as c where d.id=p.id_day and  "
                           "c.id=p.id_card_recipes and id_type_menu=? order by cname"),
            db::RecordsetType::Snapshot, {typeMenuId});
        for (; !dishes->eof(); dishes->moveNext()) {
            AnalysisRow row;
            const long long dishId = whole(dishes->value(QStringLiteral("id")));
            bool repeated = false;
            // Guarded on its own, so a failing search leaves this dish unmarked but still listed,
            // and the remaining dishes are read.
            try {
                auto placements = database->openRecordset(
                    QStringLiteral("SELECT * from plan_menu as p, days as d where d.id=p.id_day and id_type_menu=? and "
                                   "id_card_recipes=?"),
                    db::RecordsetType::Snapshot, {typeMenuId, dishId});
                // One repeated placement is enough to mark the dish, so the search stops at the
                // first.
                for (; !placements->eof() && !repeated; placements->moveNext())
                    repeated = repeatedAround(typeMenuId, dishId, whole(placements->value(QStringLiteral("id_day"))));
                CloseRecordset(placements);
            } catch (const std::exception&) {
            }
            row.cell(1).text = AnalysisCellText(dishes->value(QStringLiteral("numrec_number")));
            row.cell(2).text = AnalysisCellText(dishes->value(QStringLiteral("cname")));
            row.cell(3).text = AnalysisCellText(dishes->value(QStringLiteral("id")));
            // Three is the number of cells just filled; a larger count would create empty marked
            // cells.
            if (repeated)
                row.markRed(3);
            rows.push_back(std::move(row));
        }
        CloseRecordset(dishes);
    } catch (const std::exception&) {
    }
    return rows;
}

AnalysisRows DishDayRows(long long typeMenuId, long long dishId)
{
    AnalysisRows rows;
    db::Database* database = currentDatabase();
    if (!database)
        return rows;
    try {
        // Without `distinct`, a dish standing twice on one day gives two rows.
        auto days = database->openRecordset(
            QStringLiteral("select dname, d.id from plan_menu as p, days as d where d.id=p.id_day and id_card_recipes=? "
                           "and id_type_menu=? order by d.id"),
            db::RecordsetType::Snapshot, {dishId, typeMenuId});
        for (; !days->eof(); days->moveNext()) {
            AnalysisRow row;
            row.cell(1).text = AnalysisCellText(days->value(QStringLiteral("dname")));
            // Every day is tested by itself, so some rows may be marked and others not. There is
            // no inner guard here: a failure ends the list before the day being tested.
            if (repeatedAround(typeMenuId, dishId, whole(days->value(QStringLiteral("id")))))
                row.markRed(1);
            rows.push_back(std::move(row));
        }
        CloseRecordset(days);
    } catch (const std::exception&) {
    }
    return rows;
}

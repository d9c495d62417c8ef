#include "logic/planning/DishRepetitionAnalysis.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/PlanDayTools.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <cmath>
#include <exception>

namespace {

long long idOf(const QVariant& value)
{
    const std::optional<double> number = db::JetValue::toNumber(value);
    return number && std::isfinite(*number) ? static_cast<long long>(*number) : 0;
}

// FindDishDays searches the plan-menu of the shared current menu type; the analysis sets it for its run.
bool repeatedAround(long long typeMenuId, long long dishId, long long dayId)
{
    appState().currentTypeMenuId = typeMenuId;
    GetAdjacentPlanDays(typeMenuId, dayId);
    return FindDishDays(dishId, dayId, true, true);
}

}  // namespace

QString AnalysisCellText(const QVariant& value)
{
    QString text = value.isNull() ? QString() : db::JetValue::toText(value);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

void ForEachAnalysisRow(const QString& sql, const std::function<void(db::Recordset&)>& visit)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(sql, db::RecordsetType::Snapshot);
    } catch (const std::exception&) {
        return;
    }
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
        auto dishes = database->openRecordset(
            QStringLiteral("Select distinct cname, number & iif(numrec is null,\"\",\"/\" & numrec) as numrec_number, c.id "
                           "from plan_menu as p,days as d, card_recipes as c where d.id=p.id_day and  "
                           "c.id=p.id_card_recipes and id_type_menu=%1 order by cname")
                .arg(typeMenuId),
            db::RecordsetType::Snapshot);
        for (; !dishes->eof(); dishes->moveNext()) {
            AnalysisRow row;
            const long long dishId = idOf(dishes->value(QStringLiteral("id")));
            bool repeated = false;
            try {
                auto placements = database->openRecordset(
                    QStringLiteral("SELECT * from plan_menu as p, days as d where d.id=p.id_day and id_type_menu=%1 and "
                                   "id_card_recipes=%2")
                        .arg(QString::number(typeMenuId), QString::number(dishId)),
                    db::RecordsetType::Snapshot);
                for (; !placements->eof() && !repeated; placements->moveNext())
                    repeated = repeatedAround(typeMenuId, dishId, idOf(placements->value(QStringLiteral("id_day"))));
                CloseRecordset(placements);
            } catch (const std::exception&) {
            }
            row.cell(1).text = AnalysisCellText(dishes->value(QStringLiteral("numrec_number")));
            row.cell(2).text = AnalysisCellText(dishes->value(QStringLiteral("cname")));
            row.cell(3).text = AnalysisCellText(dishes->value(QStringLiteral("id")));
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
        auto days = database->openRecordset(
            QStringLiteral("select dname, d.id from plan_menu as p, days as d where d.id=p.id_day and id_card_recipes=%1 "
                           "and id_type_menu=%2 order by d.id")
                .arg(QString::number(dishId), QString::number(typeMenuId)),
            db::RecordsetType::Snapshot);
        for (; !days->eof(); days->moveNext()) {
            AnalysisRow row;
            row.cell(1).text = AnalysisCellText(days->value(QStringLiteral("dname")));
            if (repeatedAround(typeMenuId, dishId, idOf(days->value(QStringLiteral("id")))))
                row.markRed(1);
            rows.push_back(std::move(row));
        }
        CloseRecordset(days);
    } catch (const std::exception&) {
    }
    return rows;
}

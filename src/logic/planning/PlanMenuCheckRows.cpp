/*
 * Computes the energies, norms and red marks for the check rows of the plan-menu.
 * CreateEnergyQueries has to run first for the wanted menu type and eater type, because
 * ReadPlanMenuEnergies opens the stored queries by name and takes no ids. The energies it returns
 * supply the input of MealEnergyShare, and that share, the output sum and the two norms meet in
 * EvaluateMealCheckRows, which reads no database. A DbError is swallowed and leaves a norm at its
 * defaults or energies absent.
 */
#include "logic/planning/PlanMenuCheckRows.h"
#include "logic/planning/DistributionAnalysis.h"

#include "data/common/AppState.h"
#include "nutrition/ListTableModel.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

namespace {

QString number(double value)
{
    return ListNumber(value, -1);
}

// Jet stores a true Yes/No value as -1, so the test is for non-zero and not for 1. Null counts as
// false.
bool isTrue(const QVariant& value)
{
    return !value.isNull() && value.toLongLong() != 0;
}

// Takes the first row only, so the sort order in `sql` decides between several. With a true
// status, 350 and 400 become an interval; otherwise the maximum field is not read and `maximum`
// stays 0. Without a database or a row the norm is all zeros, and no output sum of 0 or more is
// marked red against it.
PlanMenuNorm readNorm(const QString& sql, const db::SqlParams& values, const char* minField, const char* maxField)
{
    PlanMenuNorm norm;
    db::Database* d = currentDatabase();
    if (!d)
        return norm;
    try {
        auto rs = d->openRecordset(sql, db::RecordsetType::Snapshot, values);
        if (!rs->eof()) {
            if (isTrue(rs->value(QStringLiteral("status")))) {
                norm.maximum = rs->value(QLatin1String(maxField)).toDouble();
                norm.interval = true;
            }
            norm.minimum = rs->value(QLatin1String(minField)).toDouble();
        }
    } catch (const db::DbError&) {
    }
    return norm;
}

}  // namespace

void CreateEnergyQueries(long long menuTypeId, long long eaterTypeId)
{
    db::Database* d = currentDatabase();
    if (!d)
        return;
    // Energy is output1 times calories per 100: an output of 200 with calories of 150 adds 300.
    // The conditions on `t` and `days` drop the rows that the left joins would otherwise keep with
    // nulls.
    const QString dayQuery =
        QStringLiteral("select t.id,t.shname,  round(sum(output1*calories/100),1) as calf, round(sum(output1*protein/100),1) AS "
                       "prot,round(sum(output1*fat/100),1) AS fatt,round(sum(output1*carbohyd/100),1) AS carb, "
                       "days.id_type_menu,days.id  From ((((plan_menu as pl left join card_recipes as c on "
                       "pl.id_card_recipes=c.id) left join output as o on c.id=o.id_card_recipe) left join days on "
                       "days.id=pl.id_day ) left join type_eating as t on t.id=o.id_type_eating)  where  "
                       "t.id_type_menu=days.id_type_menu  and not t.status=0  and t.id=?  and  days.id_type_menu=? and  t.id_type_menu=? "
                       "group by t.id,shname,  days.id_type_menu,days.id order by shname");
    // One row per plan-menu line, with the energy left unrounded because ReadPlanMenuEnergies sums
    // it per meal. The menu type mark stands before the eater type here, the reverse of the day
    // query; both are plain ids, so swapped values would raise no error and just select other
    // rows.
    const QString lineQuery =
        QStringLiteral("SELECT t.id, t.shname, eating.ename, eating.id, output1*calories/100 AS cal, output1,calories, "
                       "id_card_recipes, days.id  FROM ((((plan_menu AS pl LEFT JOIN card_recipes AS c ON "
                       "pl.id_card_recipes=c.id) LEFT JOIN [output] AS o ON c.id=o.id_card_recipe) LEFT JOIN days ON "
                       "days.id=pl.id_day) LEFT JOIN type_eating AS t ON t.id=o.id_type_eating) LEFT JOIN eating ON "
                       "eating.id=pl.id_eating  Where t.id_type_menu = days.id_type_menu And Not t.status = 0 And "
                       "days.id_type_menu = ? And t.ID = ? ORDER BY t.shname;");
    // The grid is refilled after every edit: a stored query is rewritten only when its text changes. A
    // stored query holds its values in its text: the database layer writes them in.
    const std::pair<QString, QString> queries[] = {
        {QStringLiteral("calfIt"), db::FillJetParameters(dayQuery, {eaterTypeId, menuTypeId, menuTypeId})},
        {QStringLiteral("calf"), db::FillJetParameters(lineQuery, {menuTypeId, eaterTypeId})}};
    // Each query has its own try block, so a DbError on the first still lets the second be
    // renewed.
    for (const auto& [name, sql] : queries) {
        try {
            if (d->queryDefSql(name) != sql)
                d->createQueryDef(name, sql);
        } catch (const db::DbError&) {
        }
    }
}

PlanMenuEnergies ReadPlanMenuEnergies()
{
    PlanMenuEnergies energies;
    db::Database* d = currentDatabase();
    if (!d)
        return energies;
    try {
        auto rs = d->openRecordset(QStringLiteral("select * From calfIt"), db::RecordsetType::Snapshot);
        // The query is limited to one eater type and grouped by day, so a day comes once and plain
        // assignment is enough.
        for (; !rs->eof(); rs->moveNext())
            energies.days[rs->value(QStringLiteral("days.id")).toLongLong()] = rs->value(QStringLiteral("calf")).toDouble();
    } catch (const db::DbError&) {
    }
    try {
        auto rs = d->openRecordset(QStringLiteral("SELECT * from calf"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant cal = rs->value(QStringLiteral("cal"));
            // Skipping a null before the map is touched keeps a meal without any known energy out
            // of `meals`, which tells it apart from a meal whose energy is 0.
            if (cal.isNull())
                continue;
            energies.meals[{rs->value(QStringLiteral("days.id")).toLongLong(), rs->value(QStringLiteral("eating.id")).toLongLong()}] +=
                cal.toDouble();
        }
    } catch (const db::DbError&) {
    }
    return energies;
}

PlanMenuNorm ReadVolumeNorm(long long eaterTypeId, long long mealId)
{
    return readNorm(QStringLiteral("select  * from sobblud where id_type_eating =? and id_eating = ?;"), {eaterTypeId, mealId}, "objemMin",
                    "objemMax");
}

PlanMenuNorm ReadShareNorm(int institutionKind, long long mealId)
{
    // The distribution rows of the kindergarten (0) or of the school (-1).
    return readNorm(QStringLiteral("select * from RASPS_CALL where id_eating=? and vidTipDovl=? order by IDRC;"),
                    {mealId, institutionKind == 0 ? 0 : -1}, "proz1", "proz2");
}

// `dailyShareTotal` is the percentage that the whole day's energy stands for. A meal of 412.34 in
// a day of 1800 is first rounded to 412.3, then gives 22.9 with a total of 100 and 17.2 with a
// total of 75. The early return also prevents a division by zero.
double MealEnergyShare(bool hasMealEnergy, double mealEnergy, double dayEnergy, double dailyShareTotal)
{
    if (!hasMealEnergy || dayEnergy == 0)
        return 0;
    // The day energy in "calfIt" is rounded to one decimal by the query, so the meal sum is
    // brought to the same precision before the division.
    const double meal = db::JetValue::roundHalfEven(mealEnergy, 1);
    const double share = db::JetValue::roundHalfEven(meal / dayEnergy * dailyShareTotal, 1);
    return share > 100 ? 100 : share;
}

MealCheckRows EvaluateMealCheckRows(const PlanMenuNorm& volume, double outputSum, const PlanMenuNorm& share, double energyShare)
{
    MealCheckRows rows;
    rows.volumeCaption = QStringLiteral("Суммарный объем (") + number(volume.minimum);
    if (volume.maximum != 0 && volume.interval)
        rows.volumeCaption += QStringLiteral("-") + number(volume.maximum);
    rows.volumeCaption += QStringLiteral("г)");
    rows.volumeValue = number(outputSum);
    // Both bounds belong to the norm: for 350 to 400, sums of 350 and 400 pass while 349 and 401
    // are red. Without an interval the maximum is ignored and only a sum below the minimum is red.
    rows.volumeRed = (volume.interval && outputSum > volume.maximum) || outputSum < volume.minimum;
    rows.shareCaption = QStringLiteral("Калорийность (") + number(share.minimum);
    // No test of `interval` is needed for norms from readNorm, which leaves the maximum at 0 when
    // there is none.
    if (share.maximum != 0)
        rows.shareCaption += QStringLiteral("-") + number(share.maximum);
    // A day's meal is judged as the distribution analysis judges it, and the caption says by how much
    // it may depart.
    rows.shareCaption += QStringLiteral("% ±") + number(kDayMealAllowance) + QStringLiteral(")");
    rows.shareValue = number(energyShare);
    // The allowance passed here must stay the one printed in the caption, or the red mark would
    // contradict the text beside it.
    rows.shareRed = ShareOutsideNorm(energyShare, share.minimum, share.maximum, share.interval, kDayMealAllowance);
    return rows;
}

#include "logic/planning/PlanProductQueries.h"
#include "logic/planning/AnalysisRows.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NestingPath.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <functional>

namespace {

QString& accumulated()
{
    return nutritionState().accumulatedSql;
}

const QString kDigits = QStringLiteral("iif(rule_okr>0,rule_okr-1,3)");

const QString kPlanFrom = QStringLiteral(
    " FROM products AS p, recipes AS r, plan_menu AS pm, type_eating AS t, card_recipes AS c, days AS d, [output] AS o, "
    "type_menu Where iscomment<>-1 and iscard=0 and isvariant<>-1 and t.status=-1 and r.id_product = p.id And "
    "r.id_card_recipes = pm.id_card_recipes And pm.id_card_recipes = c.id And pm.id_day = d.id And o.id_card_recipe = c.id "
    "And type_menu.id = t.id_type_menu And d.id_type_menu = type_menu.id and o.id_type_eating=t.id and t.id= ? And type_menu.id = ?");

const QString kNestedFrom = QStringLiteral(
    " FROM card_recipes AS p, recipes AS r, plan_menu AS pm, type_eating AS t, card_recipes AS c, days AS d, [output] AS o, "
    "type_menu Where iscomment<>-1 and iscard=-1 and isvariant<>-1 and t.status=-1 and r.id_product = p.id And "
    "r.id_card_recipes = pm.id_card_recipes And pm.id_card_recipes = c.id And pm.id_day = d.id And o.id_card_recipe = c.id "
    "And type_menu.id = t.id_type_menu And d.id_type_menu = type_menu.id and o.id_type_eating=t.id and t.id= ? And type_menu.id = ?");

const QString kCountFrom = QStringLiteral(
    "select count(r.id) as w FROM recipes AS r, plan_menu AS pm, type_eating as t, days AS d, type_menu Where iscomment<>-1 "
    "and iscard=-1 and isvariant<>-1 and r.id_card_recipes = pm.id_card_recipes And pm.id_day = d.id And type_menu.id = "
    "t.id_type_menu And d.id_type_menu = type_menu.id and t.status=-1 and t.id= ? And type_menu.id = ?");

// Over all the days nothing in the conditions leads the engine to the plan's lines: given the eater type as
// a value, it would start from the type's outputs, one for every card of the catalogue, and look each card
// up in the plan. With the eater type and the outputs' type compared as expressions, the engine starts from
// the menu type's days and their plan lines and finds each planned dish's outputs by its card.
QString fromThePlanLines(QString from)
{
    return from.replace(QStringLiteral("o.id_type_eating=t.id"), QStringLiteral("o.id_type_eating+0=t.id"))
        .replace(QStringLiteral("and t.id= ?"), QStringLiteral("and t.id+0= ?"));
}

// Over all the days, rows alike in everything they are ordered by stay in the order of their dish's output,
// recipe row and plan line, the order they have always been written in: the sums over them add them in it.
const QString kAllDaysTies = QStringLiteral("o.id, r.id, pm.id");

bool countAboveZero(const QString& sql, const db::SqlParams& values)
{
    return db::stored::number(DbLookupValue(sql, QStringLiteral("w"), values)) > 0;
}

// The parts of the stored query "cc" hold their values in their text: the database layer writes them in.
QString withValues(const QString& sql, const db::SqlParams& values)
{
    return db::FillJetParameters(sql, values);
}

// The two forms of the nested-dish part: per plan line, or summed per product.
enum class Form { Lines, Totals };

void appendSubDish(Form form, long long dish, double weight, long long eaterType, const QString& tail, NestingPath& path)
{
    const QVariant w = float(weight);
    // The eater type stands in the rows as a text.
    const QVariant type = QString::number(eaterType);
    if (form == Form::Lines)
        accumulated() += withValues(QStringLiteral(";union all select ?,p.id, p.pname, round(round(netto/100,") + kDigits +
                                        QStringLiteral(")*?,") + kDigits + QStringLiteral(") AS plano,"),
                                    {type, w}) +
                         tail;
    else
        accumulated() += withValues(QStringLiteral("UNION ALL SELECT ?,p.id, p.pname, sum(round(round(netto/100,2)*?,") + kDigits +
                                        QStringLiteral(")) AS plano,"),
                                    {type, w}) +
                         tail;
    accumulated() += withValues(QStringLiteral(" FROM products AS p, recipes AS r Where iscomment<>-1 and iscard=0 and isvariant<>-1 and "
                                               "r.id_product = p.id and r.id_card_recipes=?") +
                                    (form == Form::Lines ? QStringLiteral(" ") : QStringLiteral(" group by p.id, p.pname;")),
                                {dish});
    if (!countAboveZero(QStringLiteral("select count(id) as w from recipes where iscard=-1 and iscomment=0 and isvariant=0 and "
                                       "id_card_recipes=?;"),
                        {dish}))
        return;
    const int places = form == Form::Lines ? 4 : 2;
    path.insert(dish);
    ForEachAnalysisRow(QStringLiteral("SELECT id_product,round(round(netto/100,?)*?,?) as nettto FROM recipes Where id_card_recipes = ? And "
                                      "isCard=-1 and iscomment=0 and isvariant=0;"),
                       {places, w, places, dish},
                       [&](db::Recordset& rs) {
                           const long long nested = static_cast<long long>(db::stored::number(rs.value(QStringLiteral("id_product"))));
                           if (MayExpandNested(nested, dish, path))
                               appendSubDish(form, nested, db::stored::number(rs.value(QStringLiteral("nettto"))), eaterType, tail, path);
                       });
    path.remove(dish);
}

QString without(QString text)
{
    return text.remove(QLatin1Char('"'));
}

}  // namespace

QString PlanRowTail(const QString& dayName, const QString& shortName, long long mealId, const QString& menuTypeName,
                    long long dayId)
{
    return withValues(QStringLiteral("?,?,?,?,?"), {dayName, without(shortName), mealId, without(menuTypeName), dayId});
}

void BuildPlanProductsSql(long long menuTypeId, long long eaterTypeId, const QString& condition)
{
    const db::SqlParams ids{eaterTypeId, menuTypeId};
    // The days' condition is the caller's text, its values already written in.
    const QString c = condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition;
    const bool allDays = condition.isEmpty();
    accumulated() = withValues(QStringLiteral("SELECT t.id,p.id, p.pname, round((r.netto*output1/100),") + kDigits +
                                   QStringLiteral(") AS plano, d.dname, t.shname, pm.id_eating, type_menu.tname,d.id") +
                                   (allDays ? fromThePlanLines(kPlanFrom) : kPlanFrom) + QStringLiteral(" And r.id_card_recipes=c.id "),
                               ids) +
                    c + QStringLiteral(" ORDER BY d.id, pm.id_eating, pname") + (allDays ? QStringLiteral(", ") + kAllDaysTies : QString());
    if (countAboveZero(kCountFrom + QStringLiteral(" ") + c + QStringLiteral(";"), ids)) {
        ForEachAnalysisRow(QStringLiteral("select p.id,round((r.netto*output1/100),4) as w,d.dname,t.shname,pm.id_eating,type_menu.tname,d.id,"
                                          "c.id as cid") +
                               (allDays ? fromThePlanLines(kNestedFrom) : kNestedFrom) + QStringLiteral(" And r.id_card_recipes=c.id ") + c +
                               (allDays ? QStringLiteral(" ORDER BY ") + kAllDaysTies : QString()) + QStringLiteral(";"),
                           ids,
                           [&](db::Recordset& rs) {
                               const long long nested = static_cast<long long>(db::stored::number(rs.value(0)));
                               const QString tail = PlanRowTail(
                                   db::JetValue::toText(rs.value(QStringLiteral("dname"))), db::JetValue::toText(rs.value(QStringLiteral("shname"))),
                                   static_cast<long long>(db::stored::number(rs.value(QStringLiteral("id_eating")))),
                                   db::JetValue::toText(rs.value(QStringLiteral("tname"))), static_cast<long long>(db::stored::number(rs.value(6))));
                               const long long dish = static_cast<long long>(db::stored::number(rs.value(QStringLiteral("cid"))));
                               NestingPath path{dish};
                               if (MayExpandNested(nested, dish, path))
                                   appendSubDish(Form::Lines, nested, db::stored::number(rs.value(QStringLiteral("w"))), eaterTypeId, tail, path);
                           });
    }
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

void BuildPlanProductTotalsSql(long long menuTypeId, long long eaterTypeId)
{
    const db::SqlParams ids{eaterTypeId, menuTypeId};
    accumulated() = withValues(QStringLiteral("SELECT t.id,p.id, p.pname, sum(round((r.netto*output1/100),") + kDigits +
                                   QStringLiteral(")) AS plano,  t.shname") + kPlanFrom +
                                   QStringLiteral(" And r.id_card_recipes=c.id group by pm.id_eating, pname,t.id,p.id, p.pname, t.shname,  "
                                                  "type_menu.tname ORDER BY  pm.id_eating, pname;"),
                               ids);
    if (countAboveZero(kCountFrom + QStringLiteral(";"), ids)) {
        ForEachAnalysisRow(QStringLiteral("select p.id,round((r.netto*output1/100),2) as w,d.dname,t.shname,pm.id_eating,type_menu.tname,d.id,"
                                          "c.id as cid") +
                               kNestedFrom + QStringLiteral(" And r.id_card_recipes=c.id;"),
                           ids,
                           [&](db::Recordset& rs) {
                               const long long nested = static_cast<long long>(db::stored::number(rs.value(0)));
                               const QString tail = withValues(QStringLiteral("?"), {db::JetValue::toText(rs.value(QStringLiteral("shname")))});
                               const long long dish = static_cast<long long>(db::stored::number(rs.value(QStringLiteral("cid"))));
                               NestingPath path{dish};
                               if (MayExpandNested(nested, dish, path))
                                   appendSubDish(Form::Totals, nested, db::stored::number(rs.value(QStringLiteral("w"))), eaterTypeId, tail, path);
                           });
    }
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

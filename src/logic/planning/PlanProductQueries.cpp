#include "logic/planning/PlanProductQueries.h"
#include "logic/planning/AnalysisRows.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NestingPath.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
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
    "And type_menu.id = t.id_type_menu And d.id_type_menu = type_menu.id and o.id_type_eating=t.id and t.id= ");

const QString kNestedFrom = QStringLiteral(
    " FROM card_recipes AS p, recipes AS r, plan_menu AS pm, type_eating AS t, card_recipes AS c, days AS d, [output] AS o, "
    "type_menu Where iscomment<>-1 and iscard=-1 and isvariant<>-1 and t.status=-1 and r.id_product = p.id And "
    "r.id_card_recipes = pm.id_card_recipes And pm.id_card_recipes = c.id And pm.id_day = d.id And o.id_card_recipe = c.id "
    "And type_menu.id = t.id_type_menu And d.id_type_menu = type_menu.id and o.id_type_eating=t.id and t.id= ");

const QString kCountFrom = QStringLiteral(
    "select count(r.id) as w FROM recipes AS r, plan_menu AS pm, type_eating as t, days AS d, type_menu Where iscomment<>-1 "
    "and iscard=-1 and isvariant<>-1 and r.id_card_recipes = pm.id_card_recipes And pm.id_day = d.id And type_menu.id = "
    "t.id_type_menu And d.id_type_menu = type_menu.id and t.status=-1 and t.id= ");

bool countAboveZero(const QString& sql)
{
    return db::stored::number(DbLookupValue(sql, QStringLiteral("w"))) > 0;
}

// The two forms of the nested-dish part: per plan line, or summed per product.
enum class Form { Lines, Totals };

void appendSubDish(Form form, long long dish, double weight, long long eaterType, const QString& tail, NestingPath& path)
{
    const QString w = SqlSingle(float(weight));
    const QString id = SqlInteger(dish);
    if (form == Form::Lines)
        accumulated() += QStringLiteral(";union all select \"") + SqlInteger(eaterType) +
                         QStringLiteral("\",p.id, p.pname, round(round(netto/100,") + kDigits + QStringLiteral(")*") + w +
                         QStringLiteral(",") + kDigits + QStringLiteral(") AS plano,") + tail;
    else
        accumulated() += QStringLiteral("UNION ALL SELECT \"") + SqlInteger(eaterType) +
                         QStringLiteral("\",p.id, p.pname, sum(round(round(netto/100,2)*") + w + QStringLiteral(",") + kDigits +
                         QStringLiteral(")) AS plano,") + tail;
    accumulated() += QStringLiteral(" FROM products AS p, recipes AS r Where iscomment<>-1 and iscard=0 and isvariant<>-1 and "
                                    "r.id_product = p.id and r.id_card_recipes=") +
                     id + (form == Form::Lines ? QStringLiteral(" ") : QStringLiteral(" group by p.id, p.pname;"));
    if (!countAboveZero(QStringLiteral("select count(id) as w from recipes where iscard=-1 and iscomment=0 and isvariant=0 and "
                                       "id_card_recipes=") +
                        id + QStringLiteral(";")))
        return;
    const int places = form == Form::Lines ? 4 : 2;
    path.insert(dish);
    ForEachAnalysisRow(QStringLiteral("SELECT id_product,round(round(netto/100,%1)*").arg(places) + w +
                   QStringLiteral(",%1) as nettto FROM recipes Where id_card_recipes = ").arg(places) + id +
                   QStringLiteral(" And isCard=-1 and iscomment=0 and isvariant=0;"),
               [&](db::Recordset& rs) {
                   const long long nested = static_cast<long long>(db::stored::number(rs.value(QStringLiteral("id_product"))));
                   if (MayExpandNested(nested, dish, path))
                       appendSubDish(form, nested, db::stored::number(rs.value(QStringLiteral("nettto"))), eaterType, tail, path);
               });
    path.remove(dish);
}

QString quotedWithout(QString text)
{
    return QStringLiteral("\"") + text.remove(QLatin1Char('"')) + QStringLiteral("\"");
}

}  // namespace

QString PlanRowTail(const QString& dayName, const QString& shortName, long long mealId, const QString& menuTypeName,
                    long long dayId)
{
    return QStringLiteral("\"") + SqlEscape(dayName) + QStringLiteral("\",") + quotedWithout(shortName) + QStringLiteral(",") +
           SqlInteger(mealId) + QStringLiteral(",") + quotedWithout(menuTypeName) + QStringLiteral(",") + SqlInteger(dayId);
}

void BuildPlanProductsSql(long long menuTypeId, long long eaterTypeId, const QString& condition)
{
    const QString e = SqlInteger(eaterTypeId);
    const QString m = SqlInteger(menuTypeId);
    const QString c = condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition;
    accumulated() = QStringLiteral("SELECT t.id,p.id, p.pname, round((r.netto*output1/100),") + kDigits +
                    QStringLiteral(") AS plano, d.dname, t.shname, pm.id_eating, type_menu.tname,d.id") + kPlanFrom + e +
                    QStringLiteral(" And type_menu.id = ") + m + QStringLiteral(" And r.id_card_recipes=c.id ") + c +
                    QStringLiteral(" ORDER BY d.id, pm.id_eating, pname");
    if (countAboveZero(kCountFrom + e + QStringLiteral(" And type_menu.id = ") + m + QStringLiteral(" ") + c + QStringLiteral(";"))) {
        ForEachAnalysisRow(QStringLiteral("select p.id,round((r.netto*output1/100),4) as w,d.dname,t.shname,pm.id_eating,type_menu.tname,d.id,"
                                  "c.id as cid") +
                       kNestedFrom + e + QStringLiteral(" And type_menu.id = ") + m + QStringLiteral(" And r.id_card_recipes=c.id ") +
                       c + QStringLiteral(";"),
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
    const QString e = SqlInteger(eaterTypeId);
    const QString m = SqlInteger(menuTypeId);
    accumulated() = QStringLiteral("SELECT t.id,p.id, p.pname, sum(round((r.netto*output1/100),") + kDigits +
                    QStringLiteral(")) AS plano,  t.shname") + kPlanFrom + e + QStringLiteral(" And type_menu.id = ") + m +
                    QStringLiteral(" And r.id_card_recipes=c.id group by pm.id_eating, pname,t.id,p.id, p.pname, t.shname,  "
                                   "type_menu.tname ORDER BY  pm.id_eating, pname;");
    if (countAboveZero(kCountFrom + e + QStringLiteral(" And type_menu.id = ") + m + QStringLiteral(";"))) {
        ForEachAnalysisRow(QStringLiteral("select p.id,round((r.netto*output1/100),2) as w,d.dname,t.shname,pm.id_eating,type_menu.tname,d.id,"
                                  "c.id as cid") +
                       kNestedFrom + e + QStringLiteral(" And type_menu.id = ") + m + QStringLiteral(" And r.id_card_recipes=c.id;"),
                   [&](db::Recordset& rs) {
                       const long long nested = static_cast<long long>(db::stored::number(rs.value(0)));
                       const QString tail = QStringLiteral("\"") + SqlEscape(db::JetValue::toText(rs.value(QStringLiteral("shname")))) +
                                            QStringLiteral("\"");
                       const long long dish = static_cast<long long>(db::stored::number(rs.value(QStringLiteral("cid"))));
                       NestingPath path{dish};
                       if (MayExpandNested(nested, dish, path))
                           appendSubDish(Form::Totals, nested, db::stored::number(rs.value(QStringLiteral("w"))), eaterTypeId, tail, path);
                   });
    }
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

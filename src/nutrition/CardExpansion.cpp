#include "nutrition/CardExpansion.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/NestingPath.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "nutrition/VitaminLists.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QSet>
#include <functional>

namespace {

using Path = NestingPath;

QString& accumulated()
{
    return nutritionState().accumulatedSql;
}

// A stored query takes no parameters: the texts the builders store keep their values, written by the
// database layer as the literals of their types, as a bound value would be.
QString withValues(const QString& sql, const db::SqlParams& values)
{
    return db::FillJetParameters(sql, values);
}

const QString kNestedCount = QStringLiteral(
    "select count(id) as w from recipes where iscard=-1 and iscomment=0 and isvariant=0 and id_card_recipes=?;");

bool hasNestedRows(const QString& countSql, const db::SqlParams& values)
{
    return db::stored::number(DbLookupValue(countSql, QStringLiteral("w"), values)) > 0;
}

// Walks the rows of `sql`, calling `visit` for each; a query that cannot be opened visits nothing.
void forEachRow(const QString& sql, const db::SqlParams& values, const std::function<void(db::Recordset&)>& visit)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(sql, db::RecordsetType::Snapshot, values);
    } catch (...) {
        return;
    }
    for (; !rs->eof(); rs->moveNext())
        visit(*rs);
    CloseRecordset(rs);
}

// Runs `expand` with `card` on the path.
template <class F>
void below(Path& path, long long card, F expand)
{
    path.insert(card);
    expand();
    path.remove(card);
}

// --- the card products builder -------------------------------------------------------------------

void appendCardProducts(long long card, double f, double f1, Path& path)
{
    const QVariant sf = float(f);
    const QVariant sf1 = float(f1);
    accumulated() += withValues(QStringLiteral("union all select pname,rule_okr,p.id,brutto*?/100 as w,brutto*?/koef/100 as w1,netto*?/100 as n,"
                                               "netto*?/koef/100 as n1 from recipes as r,products as p,ed_izmer as e where r.id_product=p.id and "
                                               "p.id_ed_izmer=e.id and iscard=0 and iscomment<>-1 and isvariant<>-1 and r.id_card_recipes=?;"),
                                {sf, sf1, sf, sf1, card});
    if (!hasNestedRows(kNestedCount, {card}))
        return;
    below(path, card, [&] {
        forEachRow(QStringLiteral("SELECT id_product,iscard,id, netto*?/100 as nettto,netto*?/100 as nettto1 FROM recipes AS r Where "
                                  "id_card_recipes = ? And isCard=-1 and iscomment=0 and isvariant=0 order by id_card_recipes desc;"),
                   {sf, sf1, card},
                   [&](db::Recordset& rs) {
                       const long long nested = rs.value(QStringLiteral("id_product")).toLongLong();
                       if (MayExpandNested(nested, card, path))
                           appendCardProducts(nested, float(db::stored::number(rs.value(QStringLiteral("nettto")))),
                                              float(db::stored::number(rs.value(QStringLiteral("nettto1")))), path);
                   });
    });
}

// --- the plan order and day menu builders ---------------------------------------------------------

// The two menu builders differ only in their branch: the plan order's gross weights with the eater
// count and an empty rounding rule, the day menu's gross and net weights with the count as text.
enum class MenuBranch { PlanOrder, DayMenu };

void appendMenuSubCard(MenuBranch kind, long long card, double f, long long eaterType, long long eaterCount, Path& path)
{
    const QVariant sf = float(f);
    // The eater type (and the day menu's count) stand in the rows as texts.
    if (kind == MenuBranch::PlanOrder)
        accumulated() += withValues(QStringLiteral("union all select id_product,brutto*?/100,?,id_card_recipes,?,null from recipes where "
                                                   "iscard=0 and iscomment<>-1 and isvariant<>-1 and id_card_recipes=?;"),
                                    {sf, QString::number(eaterType), eaterCount, card});
    else
        accumulated() += withValues(QStringLiteral("union all select id_product,brutto*?/100,netto*?/100,?,id_card_recipes,\"\",? from recipes "
                                                   "where iscard=0 and iscomment<>-1 and isvariant<>-1 and id_card_recipes=?;"),
                                    {sf, sf, QString::number(eaterType), QString::number(eaterCount), card});
    if (!hasNestedRows(kNestedCount, {card}))
        return;
    below(path, card, [&] {
        forEachRow(QStringLiteral("SELECT id_product,netto*?/100 as nettto FROM recipes Where id_card_recipes = ? And isCard=-1 and iscomment=0 "
                                  "and isvariant=0;"),
                   {sf, card},
                   [&](db::Recordset& rs) {
                       const long long nested = rs.value(QStringLiteral("id_product")).toLongLong();
                       if (MayExpandNested(nested, card, path))
                           appendMenuSubCard(kind, nested, float(db::stored::number(rs.value(QStringLiteral("nettto")))), eaterType, eaterCount,
                                             path);
                   });
    });
}

// --- the nutrient builder ------------------------------------------------------------------------

// The loss columns of the calculation's vitamins, for the card of each row (`card` 0: the column c.id)
// or for one card; their values go to `values` in the order of their marks.
QString vitaminLossColumns(const QStringList& vitamins, long long card, bool named, db::SqlParams& values)
{
    QString text;
    for (const QString& v : vitamins) {
        text += (named ? QStringLiteral(", ") : QStringLiteral(",")) +
                (card > 0 ? QStringLiteral("(SELECT KOLpr from card_vitamin,vitamin where vitamin.id=card_vitamin.id_vitamin and id_card_recipes=? "
                                           "and shname=? )")
                          : QStringLiteral("(SELECT KOLpr from card_vitamin,vitamin where vitamin.id=card_vitamin.id_vitamin and "
                                           "id_card_recipes=c.id and shname=? )"));
        if (card > 0)
            values.push_back(card);
        values.push_back(v);
        if (named)
            text += QStringLiteral(" as [pr_") + v + QStringLiteral("]");
    }
    return text;
}

void appendCardNutrients(long long card, double net, double gross, Path& path)
{
    const QStringList vitamins = CalculationVitaminShortNames();
    db::SqlParams values{net, gross};
    const QString losses = vitaminLossColumns(vitamins, 0, false, values);
    values.push_back(card);
    accumulated() += withValues(QStringLiteral("union all select pname,p.id,round(netto*?/100,3) as w,round(brutto*?/100,3) as w1,"
                                               "id_card_recipes,pr_fat,pr_protein,pr_carbohyd,pr_calories") +
                                    losses +
                                    QStringLiteral(" from recipes as r,products as p,card_recipes as c where r.id_product=p.id and "
                                                   "r.id_card_recipes=c.id and iscard=0 and iscomment<>-1 and isVariant<>-1 and "
                                                   "r.id_card_recipes=? order by id_card_recipes;"),
                                values);
    if (!hasNestedRows(kNestedCount, {card}))
        return;
    below(path, card, [&] {
        forEachRow(QStringLiteral("SELECT id_product,iscard,id, netto*?/100 as nettto, brutto*?/100 as bruttto FROM recipes AS r Where "
                                  "id_card_recipes = ? And isCard=-1 and iscomment=0 and isvariant=0 order by id_card_recipes desc;"),
                   {net, net, card},
                   [&](db::Recordset& rs) {
                       const long long nested = rs.value(QStringLiteral("id_product")).toLongLong();
                       if (MayExpandNested(nested, card, path))
                           appendCardNutrients(nested, db::stored::number(rs.value(QStringLiteral("nettto"))),
                                               db::stored::number(rs.value(QStringLiteral("bruttto"))), path);
                   });
    });
}

// The top level of a builder: the nested rows of the first branch, each expanded below the top card.
void expandTopLevel(long long topCard, const QString& countSql, const db::SqlParams& countValues, const QString& rowsSql,
                    const db::SqlParams& rowsValues, const std::function<void(db::Recordset&, long long nested, Path&)>& expand)
{
    if (!hasNestedRows(countSql, countValues))
        return;
    Path path;
    if (topCard > 0)
        path.insert(topCard);
    forEachRow(rowsSql, rowsValues, [&](db::Recordset& rs) {
        const long long nested = rs.value(0).toLongLong();
        if (topCard > 0 && !MayExpandNested(nested, topCard, path))
            return;
        if (topCard <= 0) {
            // A menu's dish: the row's own dish is the top of its path.
            const long long dish = rs.hasField(QStringLiteral("id_card_recipes")) ? rs.value(QStringLiteral("id_card_recipes")).toLongLong() : 0;
            Path dishPath;
            dishPath.insert(dish);
            if (!MayExpandNested(nested, dish, dishPath))
                return;
            expand(rs, nested, dishPath);
            return;
        }
        expand(rs, nested, path);
    });
}

// A product whose unit has no gram factor (0 or empty) counts 0 in the quantities per unit: said in
// the log, once per product of the expansion.
void logUnusableUnits()
{
    forEachRow(QStringLiteral("select distinct pname from cc where w1 is null or n1 is null"), {}, [](db::Recordset& rs) {
        WriteLog(QStringLiteral("Расчет продуктов: у продукта \"%1\" нет коэффициента единицы измерения, количество в единицах принято за 0")
                     .arg(rs.value(QStringLiteral("pname")).toString()));
    });
}

}  // namespace

bool ReplaceStoredQuery(const QString& name, const QString& sql)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    // A query that already holds the text stays: replacing it would change nothing but would make the
    // layer translate anew every statement that reads it.
    QString wanted = sql.trimmed();
    while (wanted.endsWith(QLatin1Char(';')))
        wanted = wanted.left(wanted.size() - 1).trimmed();
    try {
        if (database->hasQueryDef(name) && database->queryDefSql(name) == wanted)
            return true;
    } catch (...) {
    }
    // The old text goes and the new one comes in one step; inside a calculation's own transaction this
    // costs nothing more.
    CalculationTransaction transaction(database);
    try {
        database->deleteQueryDef(name);
    } catch (...) {
    }
    try {
        database->createQueryDef(name, sql);
    } catch (...) {
        transaction.commit();   // the old query stays deleted, as a refused text leaves it
        return false;
    }
    return transaction.commit();
}

QString BuildCardProductsQuery(long long cardId, long long eaterTypeId, double eaterCount)
{
    const long long n = static_cast<long long>(eaterCount);
    const QString link = QStringLiteral(" and o.id_card_recipe=r.id_card_recipes and o.id_type_eating=? and o.id_card_recipe=?;");
    accumulated() = withValues(QStringLiteral("select pname,rule_okr,p.id,brutto*output1/100 as w,brutto*output1*?/koef/100 as w1,"
                                              "netto*output1/100 as n,netto*output1*?/koef/100 as n1 from recipes as r,output as o,products as p,"
                                              "ed_izmer as e where r.id_product=p.id and p.id_ed_izmer=e.id and iscard=0 and iscomment<>-1 and "
                                              "isvariant<>-1") +
                                   link,
                               {n, n, eaterTypeId, cardId});
    const QString nestedFrom = QStringLiteral(" from recipes as r,output as o,card_recipes as p where r.id_product=p.id and iscard=-1 "
                                              "and iscomment<>-1 and isvariant<>-1") +
                               link;
    expandTopLevel(cardId, QStringLiteral("select count(r.id) as w") + nestedFrom, {eaterTypeId, cardId},
                   QStringLiteral("select p.id,\" \",netto*output1/100 as w,netto*output1*?/100 as w1") + nestedFrom, {n, eaterTypeId, cardId},
                   [](db::Recordset& rs, long long nested, Path& path) {
                       appendCardProducts(nested, float(db::stored::number(rs.value(QStringLiteral("w")))),
                                          float(db::stored::number(rs.value(QStringLiteral("w1")))), path);
                   });
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
    logUnusableUnits();
    return QStringLiteral("select d.rule_okr,p.id,ww, ww1, nn,nn1,products.pname from (select pname,rule_okr,p.id,sum(w) as ww,"
                          "sum(w1) as ww1,sum(n) as nn,sum(n1) as nn1 from cc group by p.id,pname,rule_okr) as d, products where "
                          "d.id=products.id  order by products.pname;");
}

void BuildPlanOrderQuery(const QString& daysCondition, long long eaterTypeId, long long eaterCount, long long menuTypeId)
{
    // The days' condition is the caller's text of names and Jet expressions; it reaches the stored query as it stands.
    accumulated() = withValues(QStringLiteral("select p.id, (brutto*output1/100) AS kol1, t.id AS tid,pm.id_card_recipes,? as koltip, rule_okr "
                                              "FROM plan_menu AS pm, type_eating AS t, recipes AS r, output AS o,  products AS p "
                                              "Where  iscomment<>-1 and isvariant<>-1 and iscard=0 and not t.status=0 And t.id = o.id_type_eating "
                                              "And pm.id_card_recipes = r.id_card_recipes And pm.id_card_recipes = o.id_card_recipe  And t.id = ? "
                                              "And p.id = r.id_product and ("),
                               {eaterCount, eaterTypeId}) +
                    daysCondition + QStringLiteral(");");
    expandTopLevel(
        0,
        QStringLiteral("select count(r.id) as w FROM plan_menu AS pm, type_eating AS t, recipes AS r, output AS o,  card_recipes AS p "
                       "Where  iscomment<>-1 and isvariant<>-1 and iscard=-1  And t.id = o.id_type_eating And pm.id_card_recipes = "
                       "r.id_card_recipes And pm.id_card_recipes = o.id_card_recipe  And t.id =? And p.id = r.id_product and (") +
            daysCondition + QStringLiteral(");"),
        {eaterTypeId},
        QStringLiteral("select r.id_product,netto*output1/100 as w,r.id_card_recipes FROM plan_menu AS pm, type_eating AS t, recipes AS r, "
                       "output AS o Where iscomment<>-1 and isvariant<>-1 and iscard=-1 And t.id = o.id_type_eating And "
                       "pm.id_card_recipes = r.id_card_recipes and not t.status=0 And pm.id_card_recipes = o.id_card_recipe  And t.id =? "
                       "and t.id_type_menu=? and (") +
            daysCondition + QStringLiteral(");"),
        {eaterTypeId, menuTypeId},
        [&](db::Recordset& rs, long long nested, Path& path) {
            appendMenuSubCard(MenuBranch::PlanOrder, nested, float(db::stored::number(rs.value(QStringLiteral("w")))), eaterTypeId, eaterCount, path);
        });
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

void BuildDayMenuProductsQuery(long long dayMenuId, long long eaterTypeId)
{
    accumulated() = withValues(
        QStringLiteral("select p.id, brutto*output1/100 AS kol1,netto*output1/100 AS kol1N, t.id AS tid,dmp.id_card_recipe,"
                       "brutto*output1/100 as brut,qe.quantity FROM quantity_eating AS qe, type_eating AS t, recipes AS r, output AS o, "
                       "day_menu_point AS dmp, products AS p Where qe.quantity>0 and iscomment<>-1 and isvariant<>-1 and iscard=0 and "
                       "qe.id_day_menu_point=dmp.id And qe.id_type_eating = t.id And t.id = o.id_type_eating And dmp.id_card_recipe = "
                       "r.id_card_recipes and not t.status=0 And dmp.id_card_recipe = o.id_card_recipe And dmp.id_day_menu = ? And t.id = ? "
                       "And p.id = r.id_product;"),
        {dayMenuId, eaterTypeId});
    const QString from = QStringLiteral(" FROM quantity_eating AS qe, type_eating AS t, recipes AS r, output AS o, day_menu_point AS dmp Where "
                                        "qe.quantity>0 and iscomment<>-1 and isvariant<>-1");
    const QString links = QStringLiteral(" and qe.id_day_menu_point=dmp.id And qe.id_type_eating = t.id And t.id = o.id_type_eating And "
                                         "dmp.id_card_recipe = r.id_card_recipes");
    const QString tail = QStringLiteral(" And dmp.id_card_recipe = o.id_card_recipe And dmp.id_day_menu = ? And t.id = ?;");
    expandTopLevel(0, QStringLiteral("select count(r.id) as w") + from + QStringLiteral(" and iscard=-1") + links + tail, {dayMenuId, eaterTypeId},
                   QStringLiteral("select r.id_product,netto*output1/100 as w,qe.quantity,r.id_card_recipes") + from +
                       QStringLiteral(" and not t.status=0 and iscard=-1") + links + tail,
                   {dayMenuId, eaterTypeId},
                   [&](db::Recordset& rs, long long nested, Path& path) {
                       appendMenuSubCard(MenuBranch::DayMenu, nested, float(db::stored::number(rs.value(QStringLiteral("w")))), eaterTypeId,
                                         rs.value(QStringLiteral("quantity")).toLongLong(), path);
                   });
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

void CardNutrientsSql(long long cardId)
{
    const QStringList vitamins = CalculationVitaminShortNames();
    db::SqlParams values;
    const QString losses = vitaminLossColumns(vitamins, cardId, true, values);
    values.push_back(cardId);
    accumulated() = withValues(QStringLiteral("select pname,p.id,netto as w,brutto as w1,id_card_recipes,pr_fat,pr_protein,pr_carbohyd,pr_calories") +
                                   losses +
                                   QStringLiteral(" from recipes as r,products as p,card_recipes as c where r.id_product=p.id and "
                                                  "r.id_card_recipes=c.id and iscard=0 and iscomment<>-1 and isVariant<>-1  and "
                                                  "r.id_card_recipes=? order by id_card_recipes;"),
                               values);
    expandTopLevel(cardId,
                   QStringLiteral("select count(r.id) as w FROM recipes AS r Where  iscomment<>-1 and isvariant<>-1 and iscard=-1 and "
                                  "r.id_card_recipes=  ? ;"),
                   {cardId},
                   QStringLiteral("select r.id_product,netto as w ,brutto as w1 from recipes as r,card_recipes as p where "
                                  "r.id_card_recipes=p.id and iscard=-1 and iscomment<>-1 and isvariant<>-1  and p.id=?;"),
                   {cardId},
                   [](db::Recordset& rs, long long nested, Path& path) {
                       appendCardNutrients(nested, db::stored::number(rs.value(QStringLiteral("w"))), db::stored::number(rs.value(QStringLiteral("w1"))),
                                           path);
                   });
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

QString AppendCardProductsSql(long long cardId, double factor, double totalFactor)
{
    Path path;
    appendCardProducts(cardId, float(factor), float(totalFactor), path);
    return accumulated();
}

QString AppendPlanSubCardSql(long long cardId, double factor, long long eaterTypeId, long long eaterCount)
{
    Path path;
    appendMenuSubCard(MenuBranch::PlanOrder, cardId, float(factor), eaterTypeId, eaterCount, path);
    return accumulated();
}

QString AppendDayMenuSubCardSql(long long cardId, double factor, long long eaterTypeId, long long eaterCount)
{
    Path path;
    appendMenuSubCard(MenuBranch::DayMenu, cardId, float(factor), eaterTypeId, eaterCount, path);
    return accumulated();
}

QString AppendCardNutrientsSql(long long cardId, double netFactor, double grossFactor)
{
    Path path;
    appendCardNutrients(cardId, netFactor, grossFactor, path);
    return accumulated();
}

void SplitUnionQuery(const QString& text, int& counter)
{
    const int limit = 7300;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (rest.size() <= limit) {
            ++counter;
            ReplaceStoredQuery(QStringLiteral("zapr") + QString::number(counter), rest);
            return;
        }
        const QStringList parts = rest.split(QStringLiteral("union all"));
        QString piece;
        QStringList remaining;
        for (const QString& part : parts) {
            if (remaining.isEmpty() && piece.size() <= limit)
                piece += (piece.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" union all ")) + part;
            else
                remaining << part;
        }
        ++counter;
        ReplaceStoredQuery(QStringLiteral("zapr") + QString::number(counter), piece);
        rest = remaining.join(QStringLiteral(" union all "));
    }
}

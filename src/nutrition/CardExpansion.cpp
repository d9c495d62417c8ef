#include "nutrition/CardExpansion.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/NestingPath.h"
#include "nutrition/NutritionState.h"
#include "data/common/SqlLiterals.h"
#include "nutrition/SqlNumber.h"
#include "nutrition/VitaminLists.h"
#include "platform/db/Database.h"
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

const QString kNestedCount = QStringLiteral(
    "select count(id) as w from recipes where iscard=-1 and iscomment=0 and isvariant=0 and id_card_recipes=");

bool hasNestedRows(const QString& countSql)
{
    return db::stored::number(DbLookupValue(countSql, QStringLiteral("w"))) > 0;
}

// Walks the rows of `sql`, calling `visit` for each; a query that cannot be opened visits nothing.
void forEachRow(const QString& sql, const std::function<void(db::Recordset&)>& visit)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(sql, db::RecordsetType::Snapshot);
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
    const QString sf = SqlSingle(f);
    const QString sf1 = SqlSingle(f1);
    const QString id = SqlInteger(card);
    accumulated() += QStringLiteral("union all select pname,rule_okr,p.id,brutto*") + sf + QStringLiteral("/100 as w,brutto*") +
                     sf1 + QStringLiteral("/koef/100 as w1,netto*") + sf + QStringLiteral("/100 as n,netto*") + sf1 +
                     QStringLiteral("/koef/100 as n1 from recipes as r,products as p,ed_izmer as e where r.id_product=p.id and "
                                    "p.id_ed_izmer=e.id and iscard=0 and iscomment<>-1 and isvariant<>-1 and r.id_card_recipes=") +
                     id + QStringLiteral(";");
    if (!hasNestedRows(kNestedCount + id + QStringLiteral(";")))
        return;
    below(path, card, [&] {
        forEachRow(QStringLiteral("SELECT id_product,iscard,id, netto*") + sf + QStringLiteral("/100 as nettto,netto*") + sf1 +
                       QStringLiteral("/100 as nettto1 FROM recipes AS r Where id_card_recipes = ") + id +
                       QStringLiteral(" And isCard=-1 and iscomment=0 and isvariant=0 order by id_card_recipes desc;"),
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
    const QString sf = SqlSingle(f);
    const QString id = SqlInteger(card);
    const QString where = QStringLiteral(" from recipes where iscard=0 and iscomment<>-1 and isvariant<>-1 and id_card_recipes=") + id +
                          QStringLiteral(";");
    if (kind == MenuBranch::PlanOrder)
        accumulated() += QStringLiteral("union all select id_product,brutto*") + sf + QStringLiteral("/100,\"") + SqlInteger(eaterType) +
                         QStringLiteral("\",id_card_recipes,") + SqlInteger(eaterCount) + QStringLiteral(",null") + where;
    else
        accumulated() += QStringLiteral("union all select id_product,brutto*") + sf + QStringLiteral("/100,netto*") + sf +
                         QStringLiteral("/100,\"") + SqlInteger(eaterType) + QStringLiteral("\",id_card_recipes,\"\",\"") +
                         SqlInteger(eaterCount) + QStringLiteral("\"") + where;
    if (!hasNestedRows(kNestedCount + id + QStringLiteral(";")))
        return;
    below(path, card, [&] {
        forEachRow(QStringLiteral("SELECT id_product,netto*") + sf + QStringLiteral("/100 as nettto FROM recipes Where id_card_recipes = ") +
                       id + QStringLiteral(" And isCard=-1 and iscomment=0 and isvariant=0;"),
                   [&](db::Recordset& rs) {
                       const long long nested = rs.value(QStringLiteral("id_product")).toLongLong();
                       if (MayExpandNested(nested, card, path))
                           appendMenuSubCard(kind, nested, float(db::stored::number(rs.value(QStringLiteral("nettto")))), eaterType, eaterCount,
                                             path);
                   });
    });
}

// --- the nutrient builder ------------------------------------------------------------------------

QString vitaminLossColumns(const QStringList& vitamins, const QString& cardRef, bool named)
{
    QString text;
    for (const QString& v : vitamins) {
        text += (named ? QStringLiteral(", ") : QStringLiteral(",")) +
                QStringLiteral("(SELECT KOLpr from card_vitamin,vitamin where vitamin.id=card_vitamin.id_vitamin and id_card_recipes=") +
                cardRef + QStringLiteral(" and shname=\"") + SqlEscape(v) + QStringLiteral("\" )");
        if (named)
            text += QStringLiteral(" as [pr_") + v + QStringLiteral("]");
    }
    return text;
}

void appendCardNutrients(long long card, double net, double gross, Path& path)
{
    const QString id = SqlInteger(card);
    const QStringList vitamins = CalculationVitaminShortNames();
    accumulated() += QStringLiteral("union all select pname,p.id,round(netto*") + SqlDouble(net) +
                     QStringLiteral("/100,3) as w,round(brutto*") + SqlDouble(gross) +
                     QStringLiteral("/100,3) as w1,id_card_recipes,pr_fat,pr_protein,pr_carbohyd,pr_calories") +
                     vitaminLossColumns(vitamins, QStringLiteral("c.id"), false) +
                     QStringLiteral(" from recipes as r,products as p,card_recipes as c where r.id_product=p.id and r.id_card_recipes=c.id "
                                    "and iscard=0 and iscomment<>-1 and isVariant<>-1 and r.id_card_recipes=") +
                     id + QStringLiteral(" order by id_card_recipes;");
    if (!hasNestedRows(kNestedCount + id + QStringLiteral(";")))
        return;
    const QString sn = SqlDouble(net);
    below(path, card, [&] {
        forEachRow(QStringLiteral("SELECT id_product,iscard,id, netto*") + sn + QStringLiteral("/100 as nettto, brutto*") + sn +
                       QStringLiteral("/100 as bruttto FROM recipes AS r Where id_card_recipes = ") + id +
                       QStringLiteral(" And isCard=-1 and iscomment=0 and isvariant=0 order by id_card_recipes desc;"),
                   [&](db::Recordset& rs) {
                       const long long nested = rs.value(QStringLiteral("id_product")).toLongLong();
                       if (MayExpandNested(nested, card, path))
                           appendCardNutrients(nested, db::stored::number(rs.value(QStringLiteral("nettto"))),
                                               db::stored::number(rs.value(QStringLiteral("bruttto"))), path);
                   });
    });
}

// The top level of a builder: the nested rows of the first branch, each expanded below the top card.
void expandTopLevel(long long topCard, const QString& countSql, const QString& rowsSql,
                    const std::function<void(db::Recordset&, long long nested, Path&)>& expand)
{
    if (!hasNestedRows(countSql))
        return;
    Path path;
    if (topCard > 0)
        path.insert(topCard);
    forEachRow(rowsSql, [&](db::Recordset& rs) {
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
    forEachRow(QStringLiteral("select distinct pname from cc where w1 is null or n1 is null"), [](db::Recordset& rs) {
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
    const QString id = SqlInteger(cardId);
    const QString t = SqlInteger(eaterTypeId);
    const QString n = SqlInteger(static_cast<long long>(eaterCount));
    const QString link = QStringLiteral(" and o.id_card_recipe=r.id_card_recipes and o.id_type_eating=") + t +
                         QStringLiteral(" and o.id_card_recipe=") + id + QStringLiteral(";");
    accumulated() = QStringLiteral("select pname,rule_okr,p.id,brutto*output1/100 as w,brutto*output1*") + n +
                    QStringLiteral("/koef/100 as w1,netto*output1/100 as n,netto*output1*") + n +
                    QStringLiteral("/koef/100 as n1 from recipes as r,output as o,products as p,ed_izmer as e where r.id_product=p.id "
                                   "and p.id_ed_izmer=e.id and iscard=0 and iscomment<>-1 and isvariant<>-1") +
                    link;
    const QString nestedFrom = QStringLiteral(" from recipes as r,output as o,card_recipes as p where r.id_product=p.id and iscard=-1 "
                                              "and iscomment<>-1 and isvariant<>-1") +
                               link;
    expandTopLevel(cardId, QStringLiteral("select count(r.id) as w") + nestedFrom,
                   QStringLiteral("select p.id,\" \",netto*output1/100 as w,netto*output1*") + n + QStringLiteral("/100 as w1") + nestedFrom,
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
    const QString t = SqlInteger(eaterTypeId);
    accumulated() = QStringLiteral("select p.id, (brutto*output1/100) AS kol1, t.id AS tid,pm.id_card_recipes,") + SqlInteger(eaterCount) +
                    QStringLiteral(" as koltip, rule_okr FROM plan_menu AS pm, type_eating AS t, recipes AS r, output AS o,  products AS p "
                                   "Where  iscomment<>-1 and isvariant<>-1 and iscard=0 and not t.status=0 And t.id = o.id_type_eating "
                                   "And pm.id_card_recipes = r.id_card_recipes And pm.id_card_recipes = o.id_card_recipe  And t.id = ") +
                    t + QStringLiteral(" And p.id = r.id_product and (") + daysCondition + QStringLiteral(");");
    expandTopLevel(
        0,
        QStringLiteral("select count(r.id) as w FROM plan_menu AS pm, type_eating AS t, recipes AS r, output AS o,  card_recipes AS p "
                       "Where  iscomment<>-1 and isvariant<>-1 and iscard=-1  And t.id = o.id_type_eating And pm.id_card_recipes = "
                       "r.id_card_recipes And pm.id_card_recipes = o.id_card_recipe  And t.id =") +
            t + QStringLiteral(" And p.id = r.id_product and (") + daysCondition + QStringLiteral(");"),
        QStringLiteral("select r.id_product,netto*output1/100 as w,r.id_card_recipes FROM plan_menu AS pm, type_eating AS t, recipes AS r, "
                       "output AS o Where iscomment<>-1 and isvariant<>-1 and iscard=-1 And t.id = o.id_type_eating And "
                       "pm.id_card_recipes = r.id_card_recipes and not t.status=0 And pm.id_card_recipes = o.id_card_recipe  And t.id =") +
            t + QStringLiteral(" and t.id_type_menu=") + SqlInteger(menuTypeId) + QStringLiteral(" and (") + daysCondition +
            QStringLiteral(");"),
        [&](db::Recordset& rs, long long nested, Path& path) {
            appendMenuSubCard(MenuBranch::PlanOrder, nested, float(db::stored::number(rs.value(QStringLiteral("w")))), eaterTypeId, eaterCount, path);
        });
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

void BuildDayMenuProductsQuery(long long dayMenuId, long long eaterTypeId)
{
    const QString m = SqlInteger(dayMenuId);
    const QString t = SqlInteger(eaterTypeId);
    accumulated() =
        QStringLiteral("select p.id, brutto*output1/100 AS kol1,netto*output1/100 AS kol1N, t.id AS tid,dmp.id_card_recipe,"
                       "brutto*output1/100 as brut,qe.quantity FROM quantity_eating AS qe, type_eating AS t, recipes AS r, output AS o, "
                       "day_menu_point AS dmp, products AS p Where qe.quantity>0 and iscomment<>-1 and isvariant<>-1 and iscard=0 and "
                       "qe.id_day_menu_point=dmp.id And qe.id_type_eating = t.id And t.id = o.id_type_eating And dmp.id_card_recipe = "
                       "r.id_card_recipes and not t.status=0 And dmp.id_card_recipe = o.id_card_recipe And dmp.id_day_menu = ") +
        m + QStringLiteral(" And t.id = ") + t + QStringLiteral(" And p.id = r.id_product;");
    const QString from = QStringLiteral(" FROM quantity_eating AS qe, type_eating AS t, recipes AS r, output AS o, day_menu_point AS dmp Where "
                                        "qe.quantity>0 and iscomment<>-1 and isvariant<>-1");
    const QString links = QStringLiteral(" and qe.id_day_menu_point=dmp.id And qe.id_type_eating = t.id And t.id = o.id_type_eating And "
                                         "dmp.id_card_recipe = r.id_card_recipes");
    const QString tail = QStringLiteral(" And dmp.id_card_recipe = o.id_card_recipe And dmp.id_day_menu = ") + m +
                         QStringLiteral(" And t.id = ") + t + QStringLiteral(";");
    expandTopLevel(0, QStringLiteral("select count(r.id) as w") + from + QStringLiteral(" and iscard=-1") + links + tail,
                   QStringLiteral("select r.id_product,netto*output1/100 as w,qe.quantity,r.id_card_recipes") + from +
                       QStringLiteral(" and not t.status=0 and iscard=-1") + links + tail,
                   [&](db::Recordset& rs, long long nested, Path& path) {
                       appendMenuSubCard(MenuBranch::DayMenu, nested, float(db::stored::number(rs.value(QStringLiteral("w")))), eaterTypeId,
                                         rs.value(QStringLiteral("quantity")).toLongLong(), path);
                   });
    ReplaceStoredQuery(QStringLiteral("cc"), accumulated());
}

void CardNutrientsSql(long long cardId)
{
    const QString id = SqlInteger(cardId);
    const QStringList vitamins = CalculationVitaminShortNames();
    accumulated() = QStringLiteral("select pname,p.id,netto as w,brutto as w1,id_card_recipes,pr_fat,pr_protein,pr_carbohyd,pr_calories") +
                    vitaminLossColumns(vitamins, id, true) +
                    QStringLiteral(" from recipes as r,products as p,card_recipes as c where r.id_product=p.id and r.id_card_recipes=c.id "
                                   "and iscard=0 and iscomment<>-1 and isVariant<>-1  and r.id_card_recipes=") +
                    id + QStringLiteral(" order by id_card_recipes;");
    expandTopLevel(cardId,
                   QStringLiteral("select count(r.id) as w FROM recipes AS r Where  iscomment<>-1 and isvariant<>-1 and iscard=-1 and "
                                  "r.id_card_recipes=  ") +
                       id + QStringLiteral(" ;"),
                   QStringLiteral("select r.id_product,netto as w ,brutto as w1 from recipes as r,card_recipes as p where "
                                  "r.id_card_recipes=p.id and iscard=-1 and iscomment<>-1 and isvariant<>-1  and p.id=") +
                       id + QStringLiteral(";"),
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

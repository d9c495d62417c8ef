#include "nutrition/DishCost.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NestingPath.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SeasonalLosses.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QSet>
#include <vector>

namespace {

constexpr int kExpandLimit = 3000;

// A nested dish's share of its parent, as the expansion writes it: to two decimals.
double numberFactor(double value)
{
    return db::JetValue::roundHalfEven(value, 2);
}

// The stored query the cost is read through keeps its values in its text (a stored query takes no
// parameters): the database layer writes each as the literal of its type.
QString appendSubCard(long long card, const QVariant& factor, long long parent, NestingPath& path)
{
    NutritionState& state = nutritionState();
    if (++state.cardExpandCount > kExpandLimit)
        return QString();
    state.accumulatedSql += db::FillJetParameters(
        QStringLiteral("union all SELECT iscard,r.id,r.id_product,round(r.brutto*?/100,2) as bruttto,round(r.netto*?/100,2) as nettto, rule_okr,? ,? "
                       "FROM recipes AS r, products as p  Where  p.id=r.id_product and r.id_card_recipes = ? and isCard<>-1 And iscomment<>-1 "
                       "and isvariant<>-1;"),
        {factor, factor, parent, card, card});
    if (db::stored::number(DbLookupValue(QStringLiteral("select count(id) as w from recipes where iscard=-1 and id_card_recipes=?;"),
                                         QStringLiteral("w"), {card})) > 0) {
        std::vector<std::pair<long long, double>> nested;
        try {
            auto rs = currentDatabase()->openRecordset(QStringLiteral("SELECT iscard,r.id,r.id_product,r.netto*?/100 as nettto FROM recipes AS r, "
                                                                      "card_recipes as p  Where  p.id=r.id_product and  r.id_card_recipes = ? "
                                                                      "And isCard=-1 And iscomment<>-1 and isvariant<>-1;"),
                                                       db::RecordsetType::Snapshot, {factor, card});
            for (; !rs->eof(); rs->moveNext())
                nested.emplace_back(rs->value(QStringLiteral("id_product")).toLongLong(), db::stored::number(rs->value(QStringLiteral("nettto"))));
        } catch (...) {
        }
        path.insert(card);
        for (const auto& [n, netto] : nested) {
            if (MayExpandNested(n, card, path))
                appendSubCard(n, numberFactor(netto), parent, path);
        }
        path.remove(card);
    }
    return state.accumulatedSql;
}

// The nested-dish rows text and the product rows text of a mode, with the values of their marks.
struct LineQueries {
    QString nested;
    QString products;
    db::SqlParams values;
};

LineQueries lineQueries(long long id, long long eaterType, PlanMenuCostMode mode, long long x, long long card)
{
    const QString a = QStringLiteral(
        "SELECT iscard,r.id,r.id_product,r.brutto*output1/100 as bruttto,r.netto*output1/100 as nettto,p.id_card_recipes FROM recipes AS "
        "r,output as o,plan_menu as p,days as d Where d.id=p.id_day and r.id_card_recipes =p.id_card_recipes and d.id_type_menu=?");
    const QString b = QStringLiteral(
        "SELECT iscard,r.id,r.id_product,Round(r.brutto*output1/100, 2) as bruttto,r.netto*output1/100 as nettto,\"1\",r.id_card_recipes "
        "as sIdCard,r.id_card_recipes FROM recipes AS r,output as o,plan_menu as p,days as d Where d.id=p.id_day and r.id_card_recipes "
        "=p.id_card_recipes and d.id_type_menu=?");
    const QString c = QStringLiteral(
        "SELECT iscard,r.id,r.id_product,r.brutto*output1/100 as bruttto,r.netto*output1/100 as nettto,p.id_card_recipes FROM recipes AS "
        "r,output as o,plan_menu as p Where r.id_card_recipes =p.id_card_recipes and p.id_day=?");
    const QString d = QStringLiteral(
        "SELECT iscard,r.id,r.id_product,Round(r.brutto*output1/100, 2) as bruttto,r.netto*output1/100 as nettto,\"1\",r.id_card_recipes "
        "as sIdCard,r.id_card_recipes FROM recipes AS r,output as o,plan_menu as p Where r.id_card_recipes =p.id_card_recipes and p.id_day=?");
    const QString e = QStringLiteral(" and o.id_card_recipe=p.id_card_recipes and o.id_type_eating=?");
    const QString fgh = QStringLiteral(" and (p.id_eating=? or p.id_type_meal=?) and o.id_card_recipe=p.id_card_recipes and o.id_type_eating=?");
    const QString j = QStringLiteral(" and p.id_card_recipes=?");
    const QString k = QStringLiteral(" and r.id_card_recipes=?");
    const QString l = QStringLiteral(" and isCard=-1 And iscomment<>-1 and isvariant<>-1;");
    const QString m = QStringLiteral(" and isCard<>-1 And iscomment<>-1 and isvariant<>-1;");
    switch (mode) {
    case PlanMenuCostMode::WholeMenu:
        return {a + e + l, b + e + m, {id, eaterType}};
    case PlanMenuCostMode::Day:
        return {c + e + l, d + e + m, {id, eaterType}};
    case PlanMenuCostMode::Meal:
        return {c + fgh + l, d + fgh + m, {id, x, x, eaterType}};
    case PlanMenuCostMode::Dish:
    default:
        return {c + fgh + j + l, d + fgh + k + m, {id, x, x, eaterType, card}};
    }
}

void replacePriceQueries(const QString& products, const QDate& today)
{
    const QString batchDate = QStringLiteral("iif(s.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)");
    ReplaceStoredQuery(QStringLiteral("cc2"), products);
    ReplaceStoredQuery(QStringLiteral("dateMax2"),
                       QStringLiteral("SELECT s.id_product, max(") + batchDate +
                           QStringLiteral(") AS dd FROM ((cc2 LEFT JOIN storage AS s ON cc2.[id_product]=s.id_product) LEFT JOIN receipt AS r ON "
                                          "r.id=s.id_receipt) LEFT JOIN ed_izmer AS e ON e.id=s.id_ed_izmer Where IIf(s.Status = -1, s.Status, "
                                          "r.Status) = -1 and iscard<>-1 and ") +
                           db::FillJetParameters(batchDate + QStringLiteral("<=? GROUP BY cc2.[id_product], s.id_product;"), {today}));
    ReplaceStoredQuery(
        QStringLiteral("dateCost2"),
        QStringLiteral("select max(st1) as st,pid from (SELECT distinct s.id_product AS pid, (s.cost/e.koef) AS st1 FROM ((((dateMax2 LEFT JOIN "
                       "storage AS s ON dateMax2.[id_product]=s.id_product) LEFT JOIN ed_izmer AS e ON e.id=s.id_ed_izmer) left join products "
                       "as pr on pr.id=s.id_product) left join receipt as r on r.id=s.id_receipt) left join ed_izmer as ee on "
                       "pr.id_ed_izmer=ee.id Where not (s.cost / e.koef) is Null and IIf(s.Status = -1, s.Status, r.Status) = -1 and "
                       "IIf(s.Status = -1,iif(not rddate is null,rddate,#01/01/1990#),rdate)=dd  GROUP BY s.id_product, s.cost, "
                       "e.koef,pr.plpris, ee.koef) group by pid"));
    ReplaceStoredQuery(QStringLiteral("dateCost3"),
                       QStringLiteral("select max(st11) as st1,pid from (SELECT distinct p.id AS pid, (iif(p.plpris is null,0,p.plpris)/ee.koef) "
                                      "AS st11 FROM products as p left join ed_izmer as ee on p.id_ed_izmer=ee.id    GROUP BY p.id,p.plpris, "
                                      "ee.koef) group by pid"));
}

}  // namespace

QString AppendSubCardSql(long long cardId, const QString& factor, long long parentCardId)
{
    NestingPath path;
    path.insert(parentCardId);
    // The factor comes as the text of a number, with either decimal mark.
    QString number = factor;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    return appendSubCard(cardId, number.toDouble(), parentCardId, path);
}

double PlanMenuCost(long long id, long long eaterTypeId, PlanMenuCostMode mode, long long mealOrCategoryId, long long cardId,
                    const QDate& today)
{
    NutritionState& state = nutritionState();
    state.cardExpandCount = 0;
    state.costTotal = 0.0;
    db::Database* database = currentDatabase();
    if (!database)
        return 0.0;
    const LineQueries queries = lineQueries(id, eaterTypeId, mode, mealOrCategoryId, cardId);
    // The product rows go into the stored query with their values written in.
    QString productSql = db::FillJetParameters(queries.products, queries.values);
    std::vector<std::tuple<long long, double, long long>> nested;
    try {
        auto rs = database->openRecordset(queries.nested, db::RecordsetType::Snapshot, queries.values);
        for (; !rs->eof(); rs->moveNext())
            nested.emplace_back(rs->value(QStringLiteral("id_product")).toLongLong(), db::stored::number(rs->value(QStringLiteral("nettto"))),
                                rs->value(QStringLiteral("id_card_recipes")).toLongLong());
    } catch (...) {
    }
    for (const auto& [card, netto, dish] : nested) {
        state.accumulatedSql.clear();
        NestingPath path;
        path.insert(dish);
        if (card == dish)
            continue;   // a dish that names itself adds no branch
        productSql += appendSubCard(card, numberFactor(netto), dish, path);
    }

    CalculationTransaction transaction(database);
    replacePriceQueries(productSql, today);
    const bool seasonal = SeasonalLossesSwitchedOn();
    double actual = 0.0;
    double planned = 0.0;
    const int digits = appState().roundingDigits;
    try {
        auto rs = database->openRecordset(QStringLiteral("select * FROM (cc2 LEFT JOIN dateCost2 ON cc2.id_product=dateCost2.pid) left join "
                                                         "datecost3 on cc2.id_product=datecost3.pid"),
                                          db::RecordsetType::Snapshot);
        QSet<long long> logged;
        SeasonalLossTable seasons(today);
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant st = rs->value(QStringLiteral("st"));
            const QVariant st1 = rs->value(QStringLiteral("st1"));
            const long long product = rs->value(QStringLiteral("id_product")).toLongLong();
            if ((st1.isNull() || !st1.isValid()) && !logged.contains(product)) {
                logged.insert(product);
                WriteLog(QStringLiteral("Расчет стоимости блюд: у продукта %1 нет единицы измерения с ненулевым коэффициентом, "
                                        "плановая цена принята за 0")
                             .arg(product));
            }
            const double gross = db::stored::number(rs->value(QStringLiteral("bruttto")));
            if (seasonal) {
                const double q = seasons.apply(product, gross);
                actual += db::JetValue::roundHalfEven(q * db::stored::number(st), digits);
                planned += db::JetValue::roundHalfEven(q * db::stored::number(st1), digits);
            } else if (!st1.isNull() && st1.isValid()) {
                actual += db::JetValue::roundHalfEven(gross * db::stored::number(st), digits);
                planned += db::JetValue::roundHalfEven(gross * db::stored::number(st1), digits);
            }
        }
    } catch (...) {
        actual = 0.0;
        planned = 0.0;
    }
    transaction.commit();
    state.costTotal = planned;
    return actual;
}

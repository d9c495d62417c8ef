#include "logic/stock/menureq/MenuReqDishCost.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/DishCost.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SeasonalLosses.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using db::stored::number;

using db::JetValue;

bool isEmpty(const QVariant& value)
{
    return !value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// The output as the recipe expansion takes it: a Single's text, with a point.
QString outputText(double output)
{
    return QString::number(static_cast<double>(static_cast<float>(output)), 'g', 7);
}

// The product rows of the dish's recipe and nested dishes for `output` grams.
QString recipeRows(long long cardId, double output)
{
    const QString text = AppendSubCardSql(cardId, outputText(output), cardId);
    return text.mid(10);   // the leading "union all "
}

// Starts a calculation over the card expansion: nothing accumulated yet.
void resetExpansion()
{
    NutritionState& state = nutritionState();
    state.accumulatedSql.clear();
    state.cardExpandCount = 0;
}

bool seasonalLossesOn()
{
    return number(DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("Sezonnost"))) != 0;
}

template <class F>
void eachRow(const QString& sql, F&& onRow)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    try {
        auto rs = database->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            onRow(*rs);
    } catch (...) {
    }
}

} // namespace

float DishCostByPlannedPrice(long long cardId, double output, bool applySeasonalLoss, const QDate& onDate,
                             bool fromSavedLines, long long menuRequirementId, long long typeEatingId, bool fromWorkTables)
{
    resetExpansion();
    CalculationTransaction transaction(currentDatabase());
    QString rows;
    if (!fromSavedLines) {
        rows = recipeRows(cardId, output);
    } else {
        // The rows become a stored query, which holds no bound values: the layer writes the keys in.
        rows = db::FillJetParameters(QStringLiteral("select distinct id_product ,id_type_eating,id_card,output, kol as bruttto from %1 "
                                                    "where %2=? and id_card= ? and id_type_eating = ?;")
                                         .arg(fromWorkTables ? QStringLiteral("menutr_point1") : QStringLiteral("menutr_point"),
                                              fromWorkTables ? QStringLiteral("idm1") : QStringLiteral("idm")),
                                     {menuRequirementId, cardId, typeEatingId});
    }
    if (rows.trimmed().isEmpty())
        return 0.0f;
    // Only the query this cost is made of is replaced: other windows keep their own work queries.
    if (!ReplaceStoredQuery(QStringLiteral("cc2"), rows))
        return 0.0f;

    // Quantities of menu-requirement lines carry the season already; a second loss would overstate them.
    if (applySeasonalLoss && !fromSavedLines && seasonalLossesOn()) {
        double sum = 0.0;
        eachRow(QStringLiteral("select cc2.id_product, cc2.bruttto, products.plpris, ed_izmer.koef FROM products, cc2,ed_izmer "
                               "where products.id=cc2.id_product and ed_izmer.id=products.id_ed_izmer order by pname"),
                [&](db::Recordset& rs) {
                    const double factor = number(rs.value(3));
                    if (isEmpty(rs.value(2)) || factor == 0)
                        return;
                    const long long product = static_cast<long long>(number(rs.value(0)));
                    sum += ApplySeasonalLoss(onDate, product, number(rs.value(1)) / factor) * number(rs.value(2));
                });
        transaction.commit();
        return static_cast<float>(sum);
    }
    const int digits = appState().roundingDigits;
    const QVariant cost = DbLookupValue(
        QStringLiteral("SELECT round(sum(iif(not (plpris*(cc2.bruttto/koef)) is null,round((plpris/koef)*cc2.bruttto, ?),0)),?) AS stoim "
                       "FROM cc2, products,ed_izmer where products.id=cc2.id_product and ed_izmer.id=products.id_ed_izmer;"),
        QStringLiteral("stoim"), {digits, digits});
    transaction.commit();
    return static_cast<float>(number(cost));
}

float DishCostByLastReceipt(long long storeId, long long cardId, double output, const QDate& onDate, bool fromSavedLines,
                            long long menuRequirementId, long long typeEatingId)
{
    resetExpansion();
    CalculationTransaction transaction(currentDatabase());
    // The rows and the queries over them are stored queries, which hold no bound values: the layer
    // writes the keys, the store and the date in.
    const QString rows = fromSavedLines
                             ? db::FillJetParameters(QStringLiteral("select * from menutr_point where idm=? and id_card= ? and "
                                                                    "id_type_eating=? order by id_eating;"),
                                                     {menuRequirementId, cardId, typeEatingId})
                             : recipeRows(cardId, output);
    if (rows.trimmed().isEmpty() || !ReplaceStoredQuery(QStringLiteral("cc2"), rows))
        return 0.0f;

    const QString store = storeId != 0 ? db::FillJetParameters(QStringLiteral(" and s.idss = ?"), {storeId}) : QString();
    QString last = QStringLiteral(
        "SELECT s.id_product, max(iif(s.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)) AS dd FROM ((cc2 "
        "LEFT JOIN storage AS s ON cc2.[id_product]=s.id_product) LEFT JOIN receipt AS r ON r.id=s.id_receipt) LEFT "
        "JOIN ed_izmer AS e ON e.id=s.id_ed_izmer Where IIf(s.Status = -1, s.Status, r.Status) = -1 and "
        "iif(s.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)<=?");
    if (!fromSavedLines)
        last += QStringLiteral(" and iscard<>-1  %1").arg(store);
    else if (storeId == 0)
        last += QStringLiteral(" ");
    else
        last += store;
    last += QStringLiteral(" GROUP BY cc2.[id_product], s.id_product;");
    ReplaceStoredQuery(QStringLiteral("dateMax2"), db::FillJetParameters(last, {onDate}));
    ReplaceStoredQuery(QStringLiteral("dateCost2"),
                       QStringLiteral("select max(st1) as st,pid from (SELECT distinct s.id_product AS pid,(s.cost/koef) AS st1 FROM "
                                      "((dateMax2 LEFT JOIN storage AS s ON dateMax2.[id_product]=s.id_product) LEFT JOIN ed_izmer "
                                      "AS e ON e.id=s.id_ed_izmer) left join receipt as r on r.id=s.id_receipt  Where not (s.cost / "
                                      "koef) is Null and IIf(s.Status = -1, s.Status, r.Status) = -1 and IIf(s.Status = "
                                      "-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)=dd ") +
                           store + QStringLiteral(" GROUP BY s.id_product, s.cost, koef) group by pid"));

    const bool seasonal = !fromSavedLines && seasonalLossesOn();
    const int digits = appState().roundingDigits;
    double sum = 0.0;
    std::optional<QVariant> meal;   // the meal of the first priced saved line
    SeasonalLossTable losses(onDate);
    eachRow(QStringLiteral("select * FROM cc2 LEFT JOIN dateCost2 ON cc2.id_product=dateCost2.pid") +
                (fromSavedLines ? QStringLiteral(" order by cc2.id_eating, cc2.idmp") : QString()),
            [&](db::Recordset& rs) {
                const QVariant price = rs.value(QStringLiteral("st"));
                if (isEmpty(price))
                    return;
                const double st = number(price);
                double term = 0.0;
                if (fromSavedLines) {
                    const QVariant rowMeal = rs.value(QStringLiteral("id_eating"));
                    if (!meal)
                        meal = rowMeal;
                    else if (number(*meal) != number(rowMeal) || isEmpty(*meal) != isEmpty(rowMeal))
                        return;
                    term = st * number(rs.value(QStringLiteral("kol")));
                } else {
                    const double grams = number(rs.value(QStringLiteral("bruttto")));
                    const long long product = static_cast<long long>(number(rs.value(QStringLiteral("id_product"))));
                    term = st * (seasonal ? losses.apply(product, grams) : grams);
                }
                sum += JetValue::roundHalfEven(term, digits);
            });
    transaction.commit();
    return static_cast<float>(sum);
}

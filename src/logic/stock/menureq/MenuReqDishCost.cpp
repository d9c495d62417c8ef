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
#include "logic/stock/LatestReceiptPrices.h"

#include <QSet>

#include <algorithm>
#include <map>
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

std::vector<float> DishCostsByLastReceipt(long long storeId, const std::vector<DishPortion>& portions, const QDate& onDate)
{
    std::vector<float> costs(portions.size(), 0.0f);
    db::Database* database = currentDatabase();
    if (!database || portions.empty())
        return costs;
    // Each distinct portion is expanded once into its product rows (grams of each product); a day menu
    // lists the same dish for many eater types.
    struct Row {
        long long product;
        double grams;
    };
    std::map<std::pair<long long, double>, std::vector<Row>> rowsOf;
    QList<long long> products;
    QSet<long long> seen;
    CalculationTransaction transaction(database);
    for (const DishPortion& portion : portions) {
        const std::pair<long long, double> key{portion.cardId, portion.output};
        if (rowsOf.count(key))
            continue;
        std::vector<Row>& rows = rowsOf[key];
        resetExpansion();
        const QString text = recipeRows(portion.cardId, portion.output);
        if (text.trimmed().isEmpty() || !ReplaceStoredQuery(QStringLiteral("cc2"), text))
            continue;
        eachRow(QStringLiteral("select id_product, bruttto from cc2"), [&](db::Recordset& rs) {
            const long long product = static_cast<long long>(number(rs.value(0)));
            rows.push_back({product, number(rs.value(1))});
            if (!seen.contains(product)) {
                seen.insert(product);
                products << product;
            }
        });
    }
    // The prices of every product of every portion at once.
    QHash<long long, double> prices;
    try {
        prices = LatestReceiptPrices(*database, products, storeId, onDate, true);
    } catch (...) {
    }
    const bool seasonal = seasonalLossesOn();
    const int digits = appState().roundingDigits;
    SeasonalLossTable losses(onDate);
    std::map<std::pair<long long, double>, float> costOf;
    for (auto& [key, rows] : rowsOf) {
        double sum = 0.0;
        for (const Row& row : rows) {
            const auto price = prices.constFind(row.product);
            if (price == prices.constEnd())
                continue;
            sum += JetValue::roundHalfEven(*price * (seasonal ? losses.apply(row.product, row.grams) : row.grams), digits);
        }
        costOf[key] = static_cast<float>(sum);
    }
    transaction.commit();
    for (size_t i = 0; i < portions.size(); ++i)
        costs[i] = costOf[{portions[i].cardId, portions[i].output}];
    return costs;
}

float DishCostByLastReceipt(long long storeId, long long cardId, double output, const QDate& onDate, bool fromSavedLines,
                            long long menuRequirementId, long long typeEatingId)
{
    if (!fromSavedLines)
        return DishCostsByLastReceipt(storeId, {DishPortion{cardId, output}}, onDate).front();
    db::Database* database = currentDatabase();
    if (!database)
        return 0.0f;
    // The dish's saved lines of the eater type: grams per eater of each product, by meal.
    struct Line {
        long long product;
        QVariant meal;
        double grams;
    };
    std::vector<Line> lines;
    QList<long long> products;
    eachRow(db::FillJetParameters(QStringLiteral("select id_product, id_eating, kol from menutr_point where idm=? and id_card=? and "
                                                 "id_type_eating=? order by id_eating, idmp"),
                                  {menuRequirementId, cardId, typeEatingId}),
            [&](db::Recordset& rs) {
                const long long product = static_cast<long long>(number(rs.value(0)));
                lines.push_back({product, rs.value(1), number(rs.value(2))});
                if (!products.contains(product))
                    products << product;
            });
    QHash<long long, double> prices;
    try {
        prices = LatestReceiptPrices(*database, products, storeId, onDate, true);
    } catch (...) {
    }
    const int digits = appState().roundingDigits;
    double sum = 0.0;
    std::optional<QVariant> meal;   // the meal of the first priced line: only its lines count
    for (const Line& line : lines) {
        const auto price = prices.constFind(line.product);
        if (price == prices.constEnd())
            continue;
        if (!meal)
            meal = line.meal;
        else if (number(*meal) != number(line.meal) || isEmpty(*meal) != isEmpty(line.meal))
            continue;
        sum += JetValue::roundHalfEven(*price * line.grams, digits);
    }
    return static_cast<float>(sum);
}

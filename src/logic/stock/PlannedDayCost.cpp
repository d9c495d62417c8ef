#include "logic/stock/PlannedDayCost.h"

#include "data/common/DbAccess.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/LatestReceiptPrices.h"
#include "logic/stock/WholeUnits.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <map>

std::optional<double> PlannedDayCost::priceOf(long long productId) const
{
    const auto it = prices.constFind(productId);
    return it == prices.constEnd() ? std::nullopt : std::optional<double>(*it);
}

double PlannedDayCost::costOf(long long eaterTypeId) const
{
    double cost = 0;
    for (auto it = typeSums.cbegin(); it != typeSums.cend(); ++it)
        if (it.key().second == eaterTypeId)
            cost += *it;
    return db::JetValue::roundMoney(cost);
}

namespace {

// The day menu's price mode (day_menu.filtr), none when the day menu has none.
std::optional<long long> priceModeOf(db::Database& database, long long dayMenuId)
{
    try {
        auto rs = database.openRecordset(QStringLiteral("select filtr from day_menu where id=?"), db::RecordsetType::Snapshot, {dayMenuId});
        if (rs->eof() || rs->value(0).isNull())
            return std::nullopt;
        return static_cast<long long>(db::stored::number(rs->value(0)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QHash<long long, double> plannedPrices(db::Database& database, const QList<long long>& products)
{
    QHash<long long, double> prices;
    for (long long id : products) {
        const QVariant price = DbLookupValue(&database, QStringLiteral("select plpris from products where id=?"), QStringLiteral("plpris"), {id});
        if (price.isValid() && !price.isNull() && !price.toString().isEmpty())
            prices.insert(id, db::JetValue::toNumber(price).value_or(0.0));
    }
    return prices;
}

}  // namespace

PlannedDayCost PlannedDayCostOf(db::Database& database, long long dayMenuId, const QDate& date, long long storeId, const DayNeed& need)
{
    PlannedDayCost cost;
    // Each product's eater types in ascending order, and its need added up in that order, so that a
    // figure is the same number on every run.
    std::map<long long, std::vector<long long>> typesOf;
    for (auto it = need.cbegin(); it != need.cend(); ++it)
        typesOf[it.key().first].push_back(it.key().second);
    QList<long long> products;
    for (auto& [product, types] : typesOf) {
        std::sort(types.begin(), types.end());
        products << product;
        double all = 0;
        for (long long type : types)
            all += need.value({product, type});
        cost.quantities.insert(product, all);
    }
    const std::optional<long long> mode = priceModeOf(database, dayMenuId);
    const DayMenuCostBasis basis = DayMenuCostBasisOf(StoreAccountingOn(&database), mode.value_or(0));
    if (basis == DayMenuCostBasis::LatestReceipts) {
        cost.basis = DayMenuCostCaption(DayMenuCostBasis::LatestReceipts, date);
        try {
            cost.prices = LatestReceiptPrices(database, products, storeId, date, false);
        } catch (const std::exception&) {
            // Unreadable: nothing is priced, and the papers say so by their empty prices.
        }
    } else {
        // The tech cards' planned cost prices no product: the day is priced at the products' planned prices.
        cost.basis = DayMenuCostCaption(DayMenuCostBasis::PlannedPrices, date);
        if (basis == DayMenuCostBasis::CardCost)
            cost.basis += QStringLiteral(" (расчет по плановой цене тех.карт для меню-требования неприменим)");
        cost.prices = plannedPrices(database, products);
    }
    for (long long product : products) {
        const auto price = cost.priceOf(product);
        if (!price)
            continue;
        const double sum = StoreLineSum(cost.quantities.value(product), *price);
        cost.sums.insert(product, sum);
        cost.total += sum;
        // The product's sum shared among its eater types by their need, in kopecks.
        const std::vector<long long>& types = typesOf[product];
        std::vector<double> exact;
        const double all = cost.quantities.value(product);
        const long long kopecks = std::llround(sum * 100);
        for (long long type : types)
            exact.push_back(all != 0 ? static_cast<double>(kopecks) * need.value({product, type}) / all : 0.0);
        const std::vector<long long> whole = InWholeUnits(exact, kopecks);
        for (size_t i = 0; i < types.size(); ++i)
            cost.typeSums.insert({product, types[i]}, static_cast<double>(whole[i]) / 100.0);
    }
    cost.total = db::JetValue::roundMoney(cost.total);
    return cost;
}

DayNeed DayNeedOf(const std::vector<DayNeedLine>& lines)
{
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::pair(lines[a].card, lines[a].type) < std::pair(lines[b].card, lines[b].type);
    });
    DayNeed need;
    for (const size_t i : order)
        need[qMakePair(lines[i].product, lines[i].type)] += lines[i].gross;
    return need;
}

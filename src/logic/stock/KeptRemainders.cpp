#include "logic/stock/KeptRemainders.h"

#include "platform/db/Database.h"

namespace batchbalance {

std::shared_ptr<KeptRemainders> keptRemaindersOf(db::Database& database)
{
    std::shared_ptr<KeptRemainders> kept = std::dynamic_pointer_cast<KeptRemainders>(database.rowWatch());
    if (!kept) {
        kept = std::make_shared<KeptRemainders>();
        database.setRowWatch(kept);
    }
    return kept;
}

}  // namespace batchbalance

using namespace batchbalance;

std::map<long long, double> BatchBalance::keptRemainders(db::Database& database)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return {};
    return kept->remainders();
}

std::optional<QList<long long>> BatchBalance::latestReceivedBatches(db::Database& database, const QList<long long>& productIds,
                                                                   long long storeId, const QDate& date)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return std::nullopt;
    QList<long long> ids;
    for (long long product : productIds)
        ids << kept->latestReceived(product, storeId, date.isValid() ? date : QDate::currentDate());
    return ids;
}

std::optional<int> BatchBalance::receivedBatchCount(db::Database& database, long long productId, long long storeId, long long unitId,
                                                   const QDate& date)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return std::nullopt;
    return kept->receivedCount(productId, storeId, unitId, date.isValid() ? date : QDate::currentDate());
}

void BatchBalance::keepRemainders(db::Database& database)
{
    keptRemaindersOf(database)->bringUpToDate(database);
}

std::set<std::pair<long long, long long>> BatchBalance::receivedProductUnits(db::Database& database, long long storeId,
                                                                          const QDate& date)
{
    const QDate day = date.isValid() ? date : QDate::currentDate();
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (kept->bringUpToDate(database))
        return kept->productUnits(storeId, day);
    std::set<std::pair<long long, long long>> result;
    BalanceScope scope;
    scope.date = day;
    scope.storeId = storeId;
    for (const BatchStock& stock : compute(database, scope))
        result.insert({stock.productId, stock.unitId});
    return result;
}

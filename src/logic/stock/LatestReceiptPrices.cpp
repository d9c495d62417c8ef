/*
 * Finds, for each requested product, a price taken from the batches received on its latest receipt
 * day up to a given date. Batch ids from BatchBalance are used when it can supply them; otherwise
 * a nested query works out the latest day itself. Both paths build their SQL from the same price
 * expression and null test, run in parts of the id list, and add their rows to one shared hash
 * through readPrices.
 */
#include "logic/stock/LatestReceiptPrices.h"

#include "logic/stock/BatchBalance.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"

#include <optional>

namespace {

// The date a batch counts from: its receipt's date, or its own delivery date when it was entered as a
// balance (01.01.1990 without one).
QString batchDate(const QString& s, const QString& r)
{
    // A batch with another status and no receipt gets a null date, so it fails any date
    // comparison.
    return QStringLiteral("iif(%1.status=-1,iif(not %1.rddate is null,%1.rddate,#01/01/1990#),%2.rdate)").arg(s, r);
}

void readPrices(db::Database& database, const QString& sql, const db::SqlParams& values, QHash<long long, double>& prices)
{
    // Column 0 must be the product id and column 1 the price. A row without a number is skipped,
    // while a price of 0 is kept.
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, values);
    for (; !rs->eof(); rs->moveNext())
        if (const std::optional<double> st = db::JetValue::toNumber(rs->value(1)))
            prices.insert(rs->value(0).toLongLong(), *st);
}

}  // namespace

// A product with no usable price is missing from the result, so callers must tell that apart from
// a price of 0.
QHash<long long, double> LatestReceiptPrices(db::Database& database, const QList<long long>& productIds, long long storeId,
                                             const QDate& date, bool perGram)
{
    QHash<long long, double> prices;
    if (productIds.isEmpty())
        return prices;
    // With cost 500, batch unit koef 1000 and product unit koef 50, this gives 500/1000 = 0.5 per
    // gram, or 500*50/1000 = 25 per product unit.
    const QString price = perGram ? QStringLiteral("s.cost/e.koef") : QStringLiteral("s.cost*e2.koef/e.koef");
    const QString known = perGram ? QStringLiteral("not (s.cost/e.koef) is null") : QStringLiteral("not s.cost is null");
    // An empty list still counts as an answer and does not lead to the query below.
    if (const std::optional<QList<long long>> latest = BatchBalance::latestReceivedBatches(database, productIds, storeId, date)) {
        const QString priced = QStringLiteral("select s.id_product, max(%1) as st from ((storage as s left join ed_izmer as e on "
                                              "e.id=s.id_ed_izmer) left join products as p on p.id=s.id_product) left join ed_izmer as "
                                              "e2 on e2.id=p.id_ed_izmer where %2 and s.id in ")
                                   .arg(price, known);
        db::ForEachIdPart(*latest, [&](const QList<long long>& part) {
            db::SqlParams values;
            const QString list = db::IdParameterList(part, values);
            readPrices(database, priced + list + QStringLiteral(" group by s.id_product"), values, prices);
        });
        return prices;
    }
    // Without the kept remainders the latest day of each product is found by the query.
    const bool oneStore = storeId != 0;
    db::ForEachIdPart(productIds, [&](const QList<long long>& part) {
        db::SqlParams values;
        const QString list = db::IdParameterList(part, values);
        // Parameters are positional: ids, date and store of the inner query come first, because
        // its text precedes the outer conditions.
        values.push_back(date);
        if (oneStore)
            values.push_back(storeId);
        // Cost is not tested here, so a latest day without costs yields no price rather than an
        // older one.
        const QString latestDates =
            QStringLiteral("select s0.id_product as pid, max(%1) as dd from storage as s0 left join receipt as r0 on r0.id=s0.id_receipt "
                           "where s0.id_product in %2 and iif(s0.status=-1,s0.status,r0.status)=-1 and %1<=?%3 group by s0.id_product")
                .arg(batchDate(QStringLiteral("s0"), QStringLiteral("r0")), list, oneStore ? QStringLiteral(" and s0.idss=?") : QString());
        const QString sql =
            QStringLiteral("select m.pid, max(%1) as st from (((((%2) as m inner join storage as s on s.id_product=m.pid) left join "
                           "receipt as r on r.id=s.id_receipt) left join ed_izmer as e on e.id=s.id_ed_izmer) left join products as p "
                           "on p.id=s.id_product) left join ed_izmer as e2 on e2.id=p.id_ed_izmer where %3 and "
                           "iif(s.status=-1,s.status,r.status)=-1 and %4=m.dd%5 group by m.pid")
                .arg(price, latestDates, known, batchDate(QStringLiteral("s"), QStringLiteral("r")),
                     oneStore ? QStringLiteral(" and s.idss=?") : QString());
        // The store is bound again for the outer query; otherwise another store's batch of the
        // same day could set the maximum.
        if (oneStore)
            values.push_back(storeId);
        readPrices(database, sql, values, prices);
    });
    return prices;
}

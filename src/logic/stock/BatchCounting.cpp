#include "logic/stock/BatchCounting.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <algorithm>

namespace batchbalance {

QHash<long long, Issued> issuedPerBatch(db::Database& database, const IssueTable& t, const BalanceScope& scope,
                                        const QDate& day)
{
    const QString lines = QString::fromLatin1(t.lines);
    db::SqlParams params;
    if (scope.documentKind == t.kind && scope.documentId > 0)
        params.push_back(scope.documentId);
    QString approved = QStringLiteral("d.status=-1");
    if (!scope.issuesOfAnyDate) {
        approved += QStringLiteral(" and d.%1<=?").arg(QString::fromLatin1(t.dateField));
        params.push_back(day);
    }
    QString counted = QStringLiteral("(%1)").arg(approved);
    if (scope.documentKind == t.kind && scope.documentId > 0)
        counted = QStringLiteral("(d.id=? or %1)").arg(counted);
    QString sql = QStringLiteral("select l.id_storage, sum(l.quantity) as q, max(iif(d.%5 is null,#12/31/9999#,d.%5)) as dl, "
                                 "sum(iif(l.quantity>0,l.quantity,0)) as qp from %1 as l inner join %2 as d on l.%3=d.id where %4")
                      .arg(lines, QString::fromLatin1(t.header), QString::fromLatin1(t.documentKey), counted,
                           QString::fromLatin1(t.dateField));
    if (t.kind == kExpenseKind) {
        QList<long long> leftOut = scope.leftOutExpenseIds;
        if (scope.leftOutExpenseId > 0)
            leftOut << scope.leftOutExpenseId;
        if (!leftOut.isEmpty())
            sql += QStringLiteral(" and d.id not in ") + db::IdParameterList(leftOut, params);
    }
    if (scope.leftOutLineKind == t.kind && scope.leftOutLineId > 0) {
        sql += QStringLiteral(" and l.id<>?");
        params.push_back(scope.leftOutLineId);
    }
    // Named batches are read through their lines alone: a product's or a store's batches would match
    // their whole history, and the engine might choose them instead. The sums of batches outside the
    // scope are never asked for.
    if (!scope.batchIds.isEmpty())
        sql += QStringLiteral(" and l.id_storage in ") + db::IdParameterList(scope.batchIds, params);
    else if (!scope.productIds.isEmpty())
        sql += QStringLiteral(" and l.id_storage in (select id from storage where id_product in %1)")
                   .arg(db::IdParameterList(scope.productIds, params));
    else if (scope.storeId > 0) {
        sql += QStringLiteral(" and l.id_storage in (select id from storage where IDSS=?)");
        params.push_back(scope.storeId);
    }
    sql += QStringLiteral(" group by l.id_storage");

    // Read as it comes: a count of the whole history is tens of thousands of rows, never kept.
    QHash<long long, Issued> sums;
    auto rs = database.openRecordset(sql, db::RecordsetType::ForwardOnly, params);
    for (; !rs->eof(); rs->moveNext())
        sums.insert(whole(rs->value(0)), {number(rs->value(1)), number(rs->value(3)), dayOf(rs->value(2))});
    return sums;
}

std::vector<BatchStock> counted(db::Database& database, const BalanceScope& scope, QHash<long long, IssuedOfKinds>* issued)
{
    std::vector<BatchStock> result;
    const QDate day = scope.date.isValid() ? scope.date : QDate::currentDate();
    const bool page = scope.limit > 0 && scope.batchIds.isEmpty();
    db::SqlParams params;
    if (page)
        params.push_back(scope.limit);
    params.push_back(day);
    QString sql = (page ? QStringLiteral("select top ?") : QStringLiteral("select")) + QStringLiteral(
                      " s.id, s.id_product, s.IDSS, s.quantity, s.id_ed_izmer, e.koef, %2 from (storage as s left join "
                      "receipt as r on s.id_receipt=r.id) left join ed_izmer as e on e.id=s.id_ed_izmer where "
                      "iif(s.status=-1,s.status,r.status)=-1 and %2<=? and %1")
                      .arg(kStoreExists, kReceivedOn);
    // Named batches are found by their keys, the product and store asked of each here: the engine
    // might otherwise go through every batch of the products instead.
    const bool named = !scope.batchIds.isEmpty();
    const QSet<long long> products(scope.productIds.cbegin(), scope.productIds.cend());
    if (named) {
        sql += QStringLiteral(" and s.id in ") + db::IdParameterList(scope.batchIds, params);
    } else {
        if (scope.storeId > 0) {
            // The batches of named products are found through their product: offered the store's key
            // too, the engine would go through every batch the store ever received, a page in the order
            // of their ids included. The store is compared as a figure, which no key answers.
            sql += scope.productIds.isEmpty() ? QStringLiteral(" and s.IDSS=?") : QStringLiteral(" and s.IDSS+0=?");
            params.push_back(scope.storeId);
        }
        if (!scope.productIds.isEmpty())
            sql += QStringLiteral(" and s.id_product in ") + db::IdParameterList(scope.productIds, params);
        if (scope.afterBatchId > 0) {
            sql += QStringLiteral(" and s.id>?");
            params.push_back(scope.afterBatchId);
        }
    }
    sql += QStringLiteral(" order by s.id");
    auto rs = database.openRecordset(sql, db::RecordsetType::ForwardOnly, params);
    for (; !rs->eof(); rs->moveNext()) {
        if (named && ((scope.storeId > 0 && whole(rs->value(2)) != scope.storeId)
                      || (!products.isEmpty() && !products.contains(whole(rs->value(1))))))
            continue;
        BatchStock stock;
        stock.batchId = whole(rs->value(0));
        stock.productId = whole(rs->value(1));
        stock.storeId = whole(rs->value(2));
        stock.received = number(rs->value(3));
        stock.unitId = whole(rs->value(4));
        stock.unitFactor = number(rs->value(5));
        stock.receivedOn = dayOf(rs->value(6));
        result.push_back(stock);
    }
    rs.reset();
    if (result.empty())
        return result;
    // A page's lines are read for its own batches: the product's or the store's would be its whole history.
    BalanceScope lines = scope;
    if (page) {
        lines.batchIds.clear();
        for (const BatchStock& stock : result)
            lines.batchIds << stock.batchId;
    }
    const QHash<long long, Issued> expensed = issuedPerBatch(database, kExpenses, lines, day);
    const QHash<long long, Issued> writtenOff = issuedPerBatch(database, kWriteOffs, lines, day);
    for (BatchStock& stock : result) {
        // A negative sum (a correcting line) never adds stock, as the stock lists count it.
        const Issued e = expensed.value(stock.batchId);
        const Issued w = writtenOff.value(stock.batchId);
        stock.expensed = std::max(0.0, e.quantity);
        stock.writtenOff = std::max(0.0, w.quantity);
        stock.lastIssuedOn = std::max(e.latest, w.latest);
        if (issued)
            issued->insert(stock.batchId, {e, w});
    }
    return result;
}

void countedWhole(db::Database& database, const std::function<void(const BatchStock&, const IssuedOfKinds&)>& each)
{
    // The sums of each kind's approved lines per batch, as issuedPerBatch counts them for every date,
    // each grouped by the engine along the lines' index of their batch (one statement per kind: joined
    // to the batches, the sums would be kept and searched by the engine once more).
    // Each kind's sums kept by batch in one sorted block (the engine gives them by batch already), so
    // that tens of thousands of them cost an append each and one search per batch.
    using Sums = std::vector<std::pair<long long, Issued>>;
    Sums issued[2];
    for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
        const QString sql =
            QStringLiteral("select l.id_storage, sum(l.quantity) as q, max(iif(d.%4 is null,#12/31/9999#,d.%4)) as dl, "
                           "sum(iif(l.quantity>0,l.quantity,0)) as qp from %1 as l inner join %2 as d on l.%3=d.id "
                           "where (d.status=-1) group by l.id_storage")
                .arg(QString::fromLatin1(t->lines), QString::fromLatin1(t->header), QString::fromLatin1(t->documentKey),
                     QString::fromLatin1(t->dateField));
        Sums& sums = issued[t == &kExpenses ? 0 : 1];
        database.eachRow(sql, {}, [&](const db::RowValues& row) {
            sums.push_back({row.whole(0), Issued{row.number(1), row.number(3), row.day(2)}});
        });
        const auto byBatch = [](const Sums::value_type& a, const Sums::value_type& b) { return a.first < b.first; };
        if (!std::is_sorted(sums.cbegin(), sums.cend(), byBatch))
            std::stable_sort(sums.begin(), sums.end(), byBatch);
    }
    const auto issuedBy = [&](int kind, long long batchId) {
        const Sums& sums = issued[kind];
        const auto it = std::lower_bound(sums.cbegin(), sums.cend(), batchId,
                                         [](const Sums::value_type& a, long long id) { return a.first < id; });
        return it != sums.cend() && it->first == batchId ? it->second : Issued{};
    };
    const QString sql = QStringLiteral("select s.id, s.id_product, s.IDSS, s.quantity, s.id_ed_izmer, %2 from storage as s left join "
                                       "receipt as r on s.id_receipt=r.id where iif(s.status=-1,s.status,r.status)=-1 and %2<=? and %1")
                            .arg(kStoreExists, kReceivedOn);
    database.eachRow(sql, {QDate(9999, 12, 31)}, [&](const db::RowValues& row) {
        BatchStock stock;
        stock.batchId = row.whole(0);
        stock.productId = row.whole(1);
        stock.storeId = row.whole(2);
        stock.received = row.number(3);
        stock.unitId = row.whole(4);
        stock.receivedOn = row.day(5);
        const IssuedOfKinds kinds{issuedBy(0, stock.batchId), issuedBy(1, stock.batchId)};
        // A negative sum (a correcting line) never adds stock, as the stock lists count it.
        stock.expensed = std::max(0.0, kinds.first.quantity);
        stock.writtenOff = std::max(0.0, kinds.second.quantity);
        stock.lastIssuedOn = std::max(kinds.first.latest, kinds.second.latest);
        each(stock, kinds);
    });
}

QSet<long long> idsOf(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    QSet<long long> ids;
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    for (; !rs->eof(); rs->moveNext())
        ids.insert(whole(rs->value(0)));
    return ids;
}

QSet<long long> idsOfEach(db::Database& database, const QString& sql, const QSet<long long>& ids)
{
    QSet<long long> found;
    inParts(ids, [&](const QList<long long>& part) {
        db::SqlParams params;
        const QString marks = db::IdParameterList(part, params);
        found.unite(idsOf(database, sql.arg(marks), params));
    });
    return found;
}

}  // namespace batchbalance

double BatchStock::remainder() const
{
    return db::JetValue::roundHalfEven(received - expensed - writtenOff, 3);
}

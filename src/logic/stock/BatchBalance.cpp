#include "logic/stock/BatchBalance.h"

#include "logic/stock/BatchCounting.h"
#include "logic/stock/KeptRemainders.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace batchbalance {
namespace {

// The batches that may hold something at the scope's date: those the kept remainders name (see
// KeptRemainders::mayHold), and those the scope counts otherwise than the kept remainders do (the
// lines of the document it counts as approved, of the expenses and the line it leaves out), received by
// that date. Every other batch holds nothing at the date, or is not received by it.
struct Candidates {
    // The batches whose kept figures are their count at the date (see KeptRemainders::settledBy), by id,
    // their units' factors set: none of their lines is left out or dated the day or after it, so the
    // documents need not be read for them (a long-lived batch would be read line by line otherwise).
    std::vector<BatchStock> settled;
    QList<long long> toCount;   // the others, in the order of their ids, counted from the documents
};

// The candidates of the scope; nothing when the kept remainders cannot be had.
std::optional<Candidates> holdingCandidates(db::Database& database, const BalanceScope& scope)
{
    const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
    if (!kept->bringUpToDate(database))
        return std::nullopt;
    const QDate date = scope.date.isValid() ? scope.date : QDate::currentDate();
    QSet<long long> ids = kept->mayHold(scope.productIds, scope.storeId, date, scope.issuesOfAnyDate);
    QSet<long long> others;
    for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
        const QString from = QStringLiteral("select distinct l.id_storage from %1 as l inner join %2 as d on l.%3=d.id where ")
                                 .arg(QString::fromLatin1(t->lines), QString::fromLatin1(t->header), QString::fromLatin1(t->documentKey));
        if (scope.documentKind == t->kind && scope.documentId > 0)
            others.unite(idsOf(database, from + QStringLiteral("d.id=?"), {scope.documentId}));
        if (scope.leftOutLineKind == t->kind && scope.leftOutLineId > 0)
            others.unite(idsOf(database, from + QStringLiteral("l.id=?"), {scope.leftOutLineId}));
        if (t->kind == kExpenseKind) {
            QList<long long> leftOut = scope.leftOutExpenseIds;
            if (scope.leftOutExpenseId > 0)
                leftOut << scope.leftOutExpenseId;
            // An expense dated after the day is counted by the kept remainders' dates already.
            if (!leftOut.isEmpty()) {
                db::SqlParams params;
                QString sql = from + QStringLiteral("d.id in ") + db::IdParameterList(leftOut, params);
                if (!scope.issuesOfAnyDate) {
                    sql += QStringLiteral(" and not d.ddate>?");
                    params.push_back(date);
                }
                others.unite(idsOf(database, sql, params));
            }
        }
    }
    for (long long id : others)
        if (kept->receivedBy(id, date))
            ids.insert(id);
    if (!scope.batchIds.isEmpty())
        ids.intersect(QSet<long long>(scope.batchIds.cbegin(), scope.batchIds.cend()));
    Candidates candidates;
    for (long long id : ids) {
        if (!others.contains(id))
            if (std::optional<BatchStock> stock = kept->settledBy(id, date, scope.issuesOfAnyDate)) {
                candidates.settled.push_back(*stock);
                continue;
            }
        candidates.toCount << id;
    }
    std::sort(candidates.toCount.begin(), candidates.toCount.end());
    std::sort(candidates.settled.begin(), candidates.settled.end(),
              [](const BatchStock& a, const BatchStock& b) { return a.batchId < b.batchId; });
    if (!candidates.settled.empty()) {
        QHash<long long, double> factors;
        auto rs = database.openRecordset(QStringLiteral("select id, koef from ed_izmer"), db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            factors.insert(whole(rs->value(0)), number(rs->value(1)));
        for (BatchStock& stock : candidates.settled)
            stock.unitFactor = factors.value(stock.unitId);
    }
    return candidates;
}

}  // namespace
}  // namespace batchbalance

using namespace batchbalance;

std::vector<BatchStock> BatchBalance::compute(db::Database& database, const BalanceScope& scope)
{
    std::vector<BatchStock> result;
    try {
        if (!scope.holdingOnly)
            return counted(database, scope);
        // A few batches named are counted as they are; else only those that may hold something.
        BalanceScope narrowed = scope;
        const bool broad = scope.batchIds.isEmpty() || scope.batchIds.size() > 200;
        // With issues of any date counted and nothing counted otherwise, the kept remainders are the
        // answer themselves, whatever the date: only what a batch received by then depends on it.
        if (broad && scope.issuesOfAnyDate && scope.documentId <= 0 && scope.leftOutLineId <= 0 && scope.leftOutExpenseId <= 0
            && scope.leftOutExpenseIds.isEmpty()) {
            const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
            if (kept->bringUpToDate(database)) {
                QHash<long long, double> factors;
                auto rs = database.openRecordset(QStringLiteral("select id, koef from ed_izmer"), db::RecordsetType::Snapshot);
                for (; !rs->eof(); rs->moveNext())
                    factors.insert(whole(rs->value(0)), number(rs->value(1)));
                return kept->holding(scope, scope.date.isValid() ? scope.date : QDate::currentDate(), factors);
            }
        }
        std::vector<BatchStock> settled;
        if (broad) {
            if (std::optional<Candidates> candidates = holdingCandidates(database, scope)) {
                for (const BatchStock& stock : candidates->settled)
                    if (stock.remainder() != 0)
                        settled.push_back(stock);
                if (candidates->toCount.isEmpty())
                    return settled;
                narrowed.batchIds = candidates->toCount;
            }
        }
        const auto keepHolding = [&](const BalanceScope& part) {
            for (const BatchStock& stock : counted(database, part))
                if (stock.remainder() != 0)
                    result.push_back(stock);
        };
        if (narrowed.batchIds.isEmpty()) {
            keepHolding(narrowed);
        } else {
            // A long list of batches is counted a thousand at a time.
            const QList<long long> ids = narrowed.batchIds;
            inParts(ids, [&](const QList<long long>& part) {
                narrowed.batchIds = part;
                keepHolding(narrowed);
            });
        }
        // The kept and the counted together, in the order of their ids as the count gives them.
        if (!settled.empty()) {
            std::vector<BatchStock> both;
            both.reserve(settled.size() + result.size());
            std::merge(settled.begin(), settled.end(), result.begin(), result.end(), std::back_inserter(both),
                       [](const BatchStock& a, const BatchStock& b) { return a.batchId < b.batchId; });
            result = std::move(both);
        }
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

std::optional<BatchStock> BatchBalance::ofBatch(db::Database& database, long long batchId, BalanceScope scope)
{
    scope.batchIds = {batchId};
    const std::vector<BatchStock> stocks = compute(database, scope);
    if (stocks.empty())
        return std::nullopt;
    return stocks.front();
}

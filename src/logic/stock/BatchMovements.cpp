// The movements of batches within a period: receipts, expense lines and write-off lines, by date.
#include "logic/stock/BatchBalance.h"

#include "logic/stock/BatchCounting.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/KeptRemainders.h"

#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <tuple>

using namespace batchbalance;

std::vector<BatchMovement> BatchBalance::movements(db::Database& database, const MovementScope& scope)
{
    std::vector<BatchMovement> result;
    const QDate to = scope.to.isValid() ? scope.to : QDate::currentDate();
    // The batches `compute` counts: received by an approved receipt or entered as a balance, in a store
    // that exists. The store and the products are checked on the rows read, not in the statements: an
    // index on either would lead the search through every batch of the history, where the documents'
    // dates keep it to the period.
    const QString batches = QStringLiteral("iif(s.status=-1,s.status,r.status)=-1 and ") + kStoreExists;
    const QSet<long long> products(scope.productIds.cbegin(), scope.productIds.cend());
    const auto wanted = [&](const BatchMovement& m) {
        return (scope.storeId <= 0 || m.storeId == scope.storeId) && (products.isEmpty() || products.contains(m.productId));
    };
    // The condition of the period on `dateField`, its dates added to `params`.
    const auto period = [&](const QString& dateField, db::SqlParams& params) {
        QString where = QStringLiteral(" and %1<=?").arg(dateField);
        params.push_back(to);
        if (scope.from.isValid()) {
            where += QStringLiteral(" and %1>=?").arg(dateField);
            params.push_back(scope.from);
        }
        return where;
    };
    try {
        const auto read = [&](const QString& sql, const db::SqlParams& params,
                              const std::function<void(db::Recordset&, BatchMovement&)>& dateAndNumber) {
            auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
            for (; !rs->eof(); rs->moveNext()) {
                BatchMovement m;
                m.batchId = whole(rs->value(0));
                m.productId = whole(rs->value(1));
                m.storeId = whole(rs->value(2));
                m.quantity = number(rs->value(3));
                dateAndNumber(*rs, m);
                if (wanted(m))
                    result.push_back(m);
            }
        };
        // The batches received in the period: those the kept remainders date in it, read by their keys
        // (else every batch, dated as it is read).
        const QString received = QStringLiteral("select s.id, s.id_product, s.IDSS, s.quantity, %1, s.status, r.[№docum], s.cost, r.id from "
                                                "storage as s left join receipt as r on s.id_receipt=r.id where %2")
                                     .arg(kReceivedOn, batches);
        const auto dateAndNumber = [&](db::Recordset& rs, BatchMovement& m) {
            m.date = dayOf(rs.value(4));
            if (number(rs.value(5)) == 0) {
                m.documentNumber = db::JetValue::toText(rs.value(6));
                m.documentId = whole(rs.value(8));
            }
            m.sum = StoreLineSum(m.quantity, number(rs.value(7)));
        };
        const std::shared_ptr<KeptRemainders> kept = keptRemaindersOf(database);
        if (kept->bringUpToDate(database)) {
            QList<long long> ids = kept->receivedBetween(scope.from, scope.to.isValid() ? scope.to : QDate::currentDate());
            std::sort(ids.begin(), ids.end());
            db::ForEachIdPart(ids, [&](const QList<long long>& part) {
                db::SqlParams params;
                const QString where = period(kReceivedOn, params);
                read(received + where + QStringLiteral(" and s.id in ") + db::IdParameterList(part, params), params, dateAndNumber);
            });
        } else {
            db::SqlParams params;
            const QString where = period(kReceivedOn, params);
            read(received + where, params, dateAndNumber);
        }
        // The issue lines of the period: its approved documents found by their dates, then their lines by
        // the documents' keys.
        for (const IssueTable* t : {&kExpenses, &kWriteOffs}) {
            const QString dateField = QStringLiteral("d.") + QString::fromLatin1(t->dateField);
            QHash<long long, std::pair<QDate, QString>> documents;
            QList<long long> ids;
            db::SqlParams headParams;
            const QString headPeriod = period(dateField, headParams);
            auto heads = database.openRecordset(QStringLiteral("select d.id, %1, d.[№docum] from %2 as d where d.status=-1%3")
                                                    .arg(dateField, QString::fromLatin1(t->header), headPeriod),
                                                db::RecordsetType::Snapshot, headParams);
            for (; !heads->eof(); heads->moveNext()) {
                ids << whole(heads->value(0));
                documents.insert(ids.back(), {dayOf(heads->value(1)), db::JetValue::toText(heads->value(2))});
            }
            heads.reset();
            db::ForEachIdPart(ids, [&](const QList<long long>& part) {
                db::SqlParams lineParams;
                const QString documentIds = db::IdParameterList(part, lineParams);
                auto lines = database.openRecordset(
                    QStringLiteral("select l.id, s.id, s.id_product, s.IDSS, l.quantity, l.%1, s.cost from (%2 as l inner join storage as s "
                                   "on s.id=l.id_storage) left join receipt as r on s.id_receipt=r.id where l.%1 in %3 and %4")
                        .arg(QString::fromLatin1(t->documentKey), QString::fromLatin1(t->lines), documentIds, batches),
                    db::RecordsetType::Snapshot, lineParams);
                std::vector<BatchMovement> read;
                std::vector<StoreLineFigures> figures;
                for (; !lines->eof(); lines->moveNext()) {
                    BatchMovement m;
                    m.kind = t->kind == kExpenseKind ? BatchMovement::Expense : BatchMovement::WriteOff;
                    m.lineId = whole(lines->value(0));
                    m.batchId = whole(lines->value(1));
                    m.productId = whole(lines->value(2));
                    m.storeId = whole(lines->value(3));
                    m.quantity = number(lines->value(4));
                    m.documentId = whole(lines->value(5));
                    const std::pair<QDate, QString>& document = documents[m.documentId];
                    m.date = document.first;
                    m.documentNumber = document.second;
                    if (!wanted(m))
                        continue;
                    read.push_back(m);
                    figures.push_back({m.quantity, number(lines->value(6)), m.batchId, m.lineId, m.documentId});
                }
                // A part holds whole documents, and a batch is wanted or not with all its lines.
                const std::vector<double> sums = StoreLineSums(figures);
                for (size_t i = 0; i < read.size(); ++i) {
                    read[i].sum = sums[i];
                    result.push_back(read[i]);
                }
            });
        }
    } catch (const std::exception&) {
        result.clear();
    }
    std::stable_sort(result.begin(), result.end(), [](const BatchMovement& a, const BatchMovement& b) {
        return std::tie(a.date, a.kind, a.batchId, a.lineId) < std::tie(b.date, b.kind, b.batchId, b.lineId);
    });
    return result;
}

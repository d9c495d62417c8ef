/*
 * Finds batches past their use-by date that still hold stock and, if the user agrees, books them
 * in one write-off document. The checks go from cheap to costly: a plain look at the storage
 * table, then the summed balances, then the question, and only then the list batch by batch. The
 * balance queries must be built before anything reads ostatokStorA. kExpiredTail ends in an open
 * "where", so each query using it has to append its own condition.
 */
#include "store/menureq/ExpiredStock.h"

#include "data/common/DocumentNumbering.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/BatchBalance.h"
#include "store/DocumentTotal.h"
#include "store/ExpiredWriteOff.h"
#include "store/menureq/StockBalanceQueries.h"

#include <QDateTime>
#include <vector>

namespace {

// The batches of `ostatokStorA` (with their store) whose use-by date is before `date`, each with
// its positive balance to the thousandth, in product-name order.
const QString kExpiredTail = QStringLiteral(
    " FROM ((((ostatokStorA  left join storage  on ostatokStorA.id = storage.id) left join  products  on products.id = "
    "storage.id_product ) left join ed_izmer on storage.id_ed_izmer =  ed_izmer.id) left join receipt  on  "
    "storage.id_receipt=receipt.id) where ");

} // namespace

// Returns the id of the new document, or 0 when nothing is expired, the user refuses or the
// balances round to nothing. Database errors reach the caller as exceptions.
long long WriteOffExpiredStock(db::Database& database, const QDate& today)
{
    // In the first query the iif lets a batch through when either its own status or that of its
    // receipt is -1. The query reads storage.quantity rather than the balance, so a batch already
    // used up may pass; the balances below decide.
    const QString t = BatchBalance::dateLiteral(today);
    // Received batches past their use-by date at all.
    if (database.openRecordset(QStringLiteral("SELECT s.* from storage as s left join receipt as r on r.id=s.id_receipt where "
                                              "iif(s.status=-1,s.status,r.status)=-1 and date_realization < %1 and quantity>0;")
                                   .arg(t),
                               db::RecordsetType::Snapshot)
            ->eof())
        return 0;
    menureq::BalanceQueryRequest request;
    request.family = menureq::BalanceFamily::Expired;
    request.date = today;
    menureq::BuildBalanceQueries(database, request);
    // An aggregate without grouping yields one row even when no batch matches. Its sum is then
    // Null, which value_or turns into 0.
    const double total = db::JetValue::toNumber(
                             database.openRecordset(QStringLiteral("SELECT  sum(ostatok) as ost") + kExpiredTail +
                                                        QStringLiteral("date_realization<%1 and ostatok>0").arg(t),
                                                    db::RecordsetType::Snapshot)
                                 ->value(0))
                             .value_or(0.0);
    // Rounding comes before the comparison so that a leftover such as 0.0004 counts as nothing and
    // does not bring up the question.
    if (!(db::JetValue::roundHalfEven(total, 3) > 0))
        return 0;
    if (!Messages::askYesNo(QStringLiteral("На складе имеются продукты, у которых вышел срок годности. Необходимо утвердить "
                                           "документ списания! \"Да\" - выполнить, \"Нет\" - не выполнять списание.")))
        return 0;

    // Only a use-by date before today counts as expired, in the list as in the check.
    request.withStoreColumn = true;
    // The family and the date carry over from the first build, so the list covers the same day as
    // the total the user was asked about.
    menureq::BuildBalanceQueries(database, request);
    std::vector<std::pair<long long, double>> expired;
    {
        // Grouping by storage.id gives one row per batch. The outer "ost>0" works on the rounded
        // balance: of two batches with 0.0004 and 2.5, the first passes "ostatok>0" but rounds to
        // 0 and gets no line.
        auto rs = database.openRecordset(
            QStringLiteral("select * from (SELECT pname, ename, round(iif(sum(ostatok)<>0,sum(ostatok),0),3)  as "
                           "ost,storage.quantity,storage.cost,storage.id,storage.IDSS") +
                kExpiredTail +
                QStringLiteral("ostatok>0 and date_realization<%1 GROUP BY ed_izmer.id, products.id, pname, "
                               "ename,storage.quantity,storage.cost,date_realization,rdate,№docum,rdate,storage.id_receipt,storage."
                               "id,storage.IDSS order by pname) where ost>0;")
                    .arg(t),
            db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            expired.emplace_back(static_cast<long long>(db::JetValue::toNumber(rs->value(QStringLiteral("id"))).value_or(0)),
                                 db::JetValue::toNumber(rs->value(QStringLiteral("ost"))).value_or(0));
    }
    // Possible even after a positive total: two batches of 0.0004 add up to 0.0008, which rounds
    // to 0.001, yet each alone rounds to 0. Leaving here avoids a document without lines.
    if (expired.empty())
        return 0;

    // Header, lines and total form one transaction, so a failure part way leaves no header without
    // its lines.
    database.beginTrans();
    try {
        long long id = 0;
        {
            auto header = database.openRecordset(QStringLiteral("spisanie"), db::RecordsetType::Dynaset);
            header->addNew();
            header->setValue(QStringLiteral("wdate"), db::JetValue::toJetDate(today));
            // The time and sum columns are filled only where the table has them.
            if (header->hasField(QStringLiteral("wtime")))
                header->setValue(QStringLiteral("wtime"), db::JetValue::toJetTime(QTime::currentTime()));
            if (header->hasField(QStringLiteral("SUM")))
                header->setValue(QStringLiteral("SUM"), 0);
            header->setValue(QStringLiteral("№docum"), NextDocumentNumber(25, today));
            header->setValue(QStringLiteral("status"), -1);
            // Read before update() because Jet assigns the counter value as soon as the record is
            // added. Every line below needs it as id_spisanie.
            id = static_cast<long long>(db::JetValue::toNumber(header->value(QStringLiteral("id"))).value_or(0));
            header->update();
        }
        auto lines = database.openRecordset(QStringLiteral("spisanie_point"), db::RecordsetType::Dynaset);
        for (const auto& [batchId, balance] : expired) {
            lines->addNew();
            lines->setValue(QStringLiteral("id_storage"), batchId);
            lines->setValue(QStringLiteral("quantity"), balance);
            lines->setValue(QStringLiteral("id_spisanie"), id);
            lines->setValue(QStringLiteral("why"), ExpiredWriteOff::reason);
            lines->update();
        }
        // The lines' recordset is released before the total of the same document is worked out.
        lines.reset();
        WriteDocumentTotal(database, 25, id);
        database.commitTrans();
        return id;
    } catch (...) {
        // The original exception goes on to the caller once the partial document is undone.
        database.rollback();
        throw;
    }
}

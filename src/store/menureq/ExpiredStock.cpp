#include "store/menureq/ExpiredStock.h"

#include "data/common/DocumentNumbering.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/BatchBalance.h"
#include "store/DocumentTotal.h"

#include <QDateTime>
#include <vector>

long long WriteOffExpiredStock(db::Database& database, const QDate& today)
{
    // The received batches whose use-by date is before today, with what is left of them today.
    QList<long long> expiredIds;
    {
        auto rs = database.openRecordset(QStringLiteral("select id from storage where date_realization<%1")
                                             .arg(BatchBalance::dateLiteral(today)),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            expiredIds << static_cast<long long>(db::JetValue::toNumber(rs->value(0)).value_or(0));
    }
    if (expiredIds.isEmpty())
        return 0;
    BalanceScope scope;
    scope.date = today;
    scope.batchIds = expiredIds;
    std::vector<std::pair<long long, double>> expired;
    for (const BatchStock& stock : BatchBalance::compute(database, scope))
        if (stock.remainder() > 0)
            expired.emplace_back(stock.batchId, stock.remainder());
    if (expired.empty())
        return 0;
    if (!Messages::askYesNo(QStringLiteral("На складе имеются продукты, у которых вышел срок годности. Необходимо утвердить "
                                           "документ списания! \"Да\" - выполнить, \"Нет\" - не выполнять списание.")))
        return 0;

    database.beginTrans();
    try {
        long long id = 0;
        {
            auto header = database.openRecordset(QStringLiteral("spisanie"), db::RecordsetType::Dynaset);
            header->addNew();
            header->setValue(QStringLiteral("wdate"), db::JetValue::toJetDate(today));
            if (header->hasField(QStringLiteral("wtime")))
                header->setValue(QStringLiteral("wtime"), db::JetValue::toJetTime(QTime::currentTime()));
            if (header->hasField(QStringLiteral("SUM")))
                header->setValue(QStringLiteral("SUM"), 0);
            header->setValue(QStringLiteral("№docum"), NextDocumentNumber(25, today));
            header->setValue(QStringLiteral("status"), -1);
            id = static_cast<long long>(db::JetValue::toNumber(header->value(QStringLiteral("id"))).value_or(0));
            header->update();
        }
        auto lines = database.openRecordset(QStringLiteral("spisanie_point"), db::RecordsetType::Dynaset);
        for (const auto& [batchId, balance] : expired) {
            lines->addNew();
            lines->setValue(QStringLiteral("id_storage"), batchId);
            lines->setValue(QStringLiteral("quantity"), balance);
            lines->setValue(QStringLiteral("id_spisanie"), id);
            lines->setValue(QStringLiteral("why"), QStringLiteral("Истек срок реализации"));
            lines->update();
        }
        lines.reset();
        WriteDocumentTotal(database, 25, id);
        database.commitTrans();
        return id;
    } catch (...) {
        database.rollback();
        throw;
    }
}

#include "store/menureq/ExpiredStock.h"

#include "data/common/DocumentNumbering.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "store/BatchBalance.h"
#include "store/DocumentTotal.h"
#include "store/ExpiredWriteOff.h"

#include <QDateTime>
#include <vector>

long long WriteOffExpiredStock(db::Database& database, const QDate& today)
{
    // The expired lines, without the batches that expire only today: only a use-by date before today
    // counts as expired here.
    std::vector<std::pair<long long, double>> expired;
    {
        QList<long long> expiringToday;
        for (const ExpiredWriteOff::Line& line : ExpiredWriteOff::lines(database, today))
            expired.emplace_back(line.batchId, line.quantity);
        if (expired.empty())
            return 0;
        QStringList ids;
        for (const auto& e : expired)
            ids << QString::number(e.first);
        auto rs = database.openRecordset(QStringLiteral("select id from storage where id in (%1) and date_realization>=%2")
                                             .arg(ids.join(QLatin1Char(',')), BatchBalance::dateLiteral(today)),
                                         db::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            expiringToday << static_cast<long long>(db::JetValue::toNumber(rs->value(0)).value_or(0));
        std::erase_if(expired, [&](const auto& e) { return expiringToday.contains(e.first); });
    }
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
            lines->setValue(QStringLiteral("why"), ExpiredWriteOff::reason);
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

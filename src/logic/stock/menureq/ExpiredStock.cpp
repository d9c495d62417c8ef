/*
 * Finds the expired batches that still hold stock, asks the user once per store and calendar day
 * whether to write them off, and on a yes writes the document. The list of expired batches is read
 * once at the start and feeds both the store lookup and the document's lines. A saved user setting
 * carries the stores already asked about from one call to the next. Header, lines and total are
 * written in one transaction, which is committed only after the settled books check agrees.
 */
#include "logic/stock/menureq/ExpiredStock.h"
#include "platform/db/JetParameters.h"

#include "data/common/DocumentNumbering.h"
#include "platform/core/Settings.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/ExpiredWriteOff.h"
#include "logic/stock/SettledBooksCheck.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <vector>

long long WriteOffExpiredStock(db::Database& database, const QDate& today, const QDate& askedOn)
{
    // The same batches, with the same remainders, as the write-off a user opens would offer.
    const std::vector<ExpiredWriteOff::Line> expired = ExpiredWriteOff::lines(database, today);
    if (expired.empty())
        return 0;
    // The stores asked about on the day of asking, for this file: "day|file|store,store". Documents of
    // other days opened the same day ask no more.
    std::vector<long long> batchIds;
    for (const ExpiredWriteOff::Line& line : expired)
        batchIds.push_back(line.batchId);
    QStringList stores;
    db::SqlParams batches;
    auto rs = database.openRecordset(QStringLiteral("select distinct IDSS from storage where id in %1").arg(db::IdParameterList(batchIds, batches)),
                                     db::RecordsetType::Snapshot, batches);
    for (; !rs->eof(); rs->moveNext())
        stores << db::JetValue::toText(rs->value(0));
    // Lets go of the recordset before the question is shown and the transaction begins.
    rs.reset();
    const QString prefix = askedOn.toString(Qt::ISODate) + QLatin1Char('|') + database.path() + QLatin1Char('|');
    const QString remembered = GetSetting(QStringLiteral("User"), QStringLiteral("ExpiredStockAsked"));
    // A value saved on another day or for another database file does not match the prefix, so the
    // list starts empty and the save below replaces it.
    QStringList asked = remembered.startsWith(prefix) ? remembered.mid(prefix.size()).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    // With 4 remembered and expired batches in 4 and 7, this is false, the user is asked and "4,7"
    // is saved; a later call that finds only 7 returns 0.
    const bool allAsked = std::all_of(stores.begin(), stores.end(), [&](const QString& s) { return asked.contains(s); });
    if (allAsked)
        return 0;
    for (const QString& store : stores)
        if (!asked.contains(store))
            asked << store;
    // Saved before the question is shown, so a "no" also counts as asked.
    SaveSetting(QStringLiteral("User"), QStringLiteral("ExpiredStockAsked"), prefix + asked.join(QLatin1Char(',')));
    if (!Messages::askYesNo(QStringLiteral("На складе имеются продукты, у которых вышел срок годности. Необходимо утвердить "
                                           "документ списания! \"Да\" - выполнить, \"Нет\" - не выполнять списание.")))
        return 0;

    database.beginTrans();
    try {
        // A write-off on a settled inventory's day (or in a carried period) is put to the user first.
        BooksChange change;
        change.from = today;
        for (const QString& store : stores)
            change.stores.insert(store.toLongLong());
        // Constructed before the first row is written; its verdict is taken by keep() once the
        // total is in place.
        SettledBooksCheck settled(database, change);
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
            // The id is read while the new row is still being edited, since after update() the
            // recordset need not stand on that row.
            id = static_cast<long long>(db::JetValue::toNumber(header->value(QStringLiteral("id"))).value_or(0));
            header->update();
        }
        auto lines = database.openRecordset(QStringLiteral("spisanie_point"), db::RecordsetType::Dynaset);
        for (const ExpiredWriteOff::Line& line : expired) {
            lines->addNew();
            lines->setValue(QStringLiteral("id_storage"), line.batchId);
            lines->setValue(QStringLiteral("quantity"), line.quantity);
            lines->setValue(QStringLiteral("id_spisanie"), id);
            lines->setValue(QStringLiteral("why"), ExpiredWriteOff::reason);
            lines->update();
        }
        lines.reset();
        WriteDocumentTotal(database, 25, id);
        // A refusal here undoes the header, the lines and the total together.
        if (!settled.keep()) {
            database.rollback();
            return 0;
        }
        database.commitTrans();
        return id;
    } catch (...) {
        database.rollback();
        throw;
    }
}
